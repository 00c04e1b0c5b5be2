/*
 * Checks the conversion between UTF-8 and the UTF-16 of Java strings, both ways. Well-formed text
 * must survive a round trip unchanged, while malformed input must give U+FFFD and raise the
 * optional flag instead of failing.
 */
#include <gtest/gtest.h>

#include "java/JavaText.h"

using engine::JavaText;

namespace {

TEST(JavaTextTest, WellFormedTextRoundTrips) {
    const std::string cases[] = {
        "",
        "plain ASCII, 123",
        "Grüße, 你好, こんにちは, Привет",
        "emoji \xF0\x9F\x8E\x88 outside the BMP",
        std::string("NUL\0inside", 10),
        "\xEF\xBF\xBF and \xF4\x8F\xBF\xBF (the highest code points)",
    };
    for (const std::string& text : cases) {
        // Starts as true to prove that a clean conversion resets the flag and does not just leave
        // it alone.
        bool bad = true;
        const std::u16string utf16 = JavaText::toUtf16(text, &bad);
        EXPECT_FALSE(bad) << text;
        EXPECT_EQ(JavaText::toUtf8(utf16, &bad), text);
        EXPECT_FALSE(bad) << text;
    }
    // Fixed values, since a round trip alone would miss an error that both directions share.
    // U+1F388 lies above U+FFFF and takes two units, D83C DF88.
    EXPECT_EQ(JavaText::toUtf16("\xF0\x9F\x8E\x88"), std::u16string(u"\U0001F388"));
    EXPECT_EQ(JavaText::toUtf16("\xE4\xBD\xA0"), std::u16string(u"\u4F60"));
}

// One replacement stands for a whole bad sequence, not for each byte: the three bytes ED A0 80
// give a single U+FFFD.
TEST(JavaTextTest, MalformedUtf8BecomesReplacementCharacters) {
    struct Case {
        std::string in;
        std::u16string out;
    } cases[] = {
        {"a\x80z", u"a\uFFFDz"},          // stray continuation byte
        {"a\xFFz", u"a\uFFFDz"},          // invalid lead byte
        {"a\xE4\xB8z", u"a\uFFFDz"},      // cut-off sequence keeps the next character
        {"end\xE4\xB8", u"end\uFFFD"},    // cut off at the end
        {"\xC0\xAF", u"\uFFFD"},          // overlong "/"
        {"\xED\xA0\x80", u"\uFFFD"},      // a surrogate code point
        {"\xF4\x90\x80\x80", u"\uFFFD"},  // above U+10FFFF
        {"\xC0\x80", u"\uFFFD"},          // modified UTF-8's NUL is not UTF-8
    };
    for (const Case& c : cases) {
        bool bad = false;
        EXPECT_EQ(JavaText::toUtf16(c.in, &bad), c.out) << c.in;
        EXPECT_TRUE(bad) << c.in;
    }
}

TEST(JavaTextTest, UnpairedSurrogatesFromJavaBecomeReplacementCharacters) {
    struct Case {
        std::u16string in;
        std::string out;
    } cases[] = {
        {u"a\xD800z", "a\xEF\xBF\xBDz"},
        {u"a\xDC00", "a\xEF\xBF\xBD"},
        {std::u16string(u"\xDC00\xD800", 2), "\xEF\xBF\xBD\xEF\xBF\xBD"},  // reversed pair
    };
    for (const Case& c : cases) {
        bool bad = false;
        EXPECT_EQ(JavaText::toUtf8(c.in, &bad), c.out);
        EXPECT_TRUE(bad);
    }
}

}  // namespace
