// Bitmap-font descriptions of both variants (text and XML): what a damaged one is refused for, the
// page the glyphs must fit, the cache the director purges, and the text layout's bound on the
// picture a font can ask for.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "RenderNodeFixture.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/BitmapFont.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/render/TextLayout.h"

using namespace engine;

namespace {

// The lines shared by the text fonts: line height 10 and one page of 16 x 8. It holds no char
// line, so by itself it doubles as the "no glyphs" case.
const std::string kHeader =
    "info face=\"test\" size=8\n"
    "common lineHeight=10 base=8 scaleW=16 scaleH=8 pages=1\n"
    "page id=0 file=\"font.png\"\n";

std::string fontWith(const std::string& lines) {
    return kHeader + lines;
}

// The XML variant of kHeader, with `chars` and `kernings` inside their lists.
std::string xmlFontWith(const std::string& chars, const std::string& kernings = "") {
    // The count attribute stays 1 whatever `chars` holds. The XML comparison below passes three
    // glyphs and expects three back, so the parser must go by the elements and not by the count.
    return "<?xml version=\"1.0\"?>\n<font>\n"
           "  <info face=\"test\" size=\"8\"/>\n"
           "  <common lineHeight=\"10\" base=\"8\" scaleW=\"16\" scaleH=\"8\" pages=\"1\"/>\n"
           "  <pages><page id=\"0\" file=\"font.png\"/></pages>\n"
           "  <chars count=\"1\">" +
           chars + "</chars>\n  <kernings>" + kernings + "</kernings>\n</font>\n";
}

// Provides the render fixture with a quiet log and a font cache that starts empty for the next
// test. Its tests either hand text straight to BitmapFont::parse or write real files with
// writeFont and go through BitmapFont::load.
class BitmapFontTest : public render_test::RenderNodeTest {
  protected:
    void SetUp() override {
        RenderNodeTest::SetUp();
        // Most of the refusals tested here log a line on purpose. The tests read those lines
        // through Log::contains, so the echo would only clutter the output.
        Log::setEchoToStderr(false);
    }
    void TearDown() override {
        // The cache is reached through static calls and outlives the fixture, so a font left in it
        // could be served to a later test or spoil its cachedCount.
        BitmapFont::purgeCache();
        Log::setEchoToStderr(true);
        RenderNodeTest::TearDown();
    }
    // A 16 x 8 page beside a .fnt file holding `text`; returns the .fnt path.
    std::string writeFont(const std::string& text) {
        // The description names its page as plain "font.png", so both files go into the directory
        // that writePng chose. Another call in the same test overwrites both, which the tests rely
        // on to start afresh.
        std::string page = writePng("font.png", 16, 8, [](int, int) { return Color4B::white(); });
        std::string fnt = page.substr(0, page.find_last_of('/') + 1) + "font.fnt";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a caller loads it.
        std::ofstream(fnt) << text;
        return fnt;
    }
};

TEST_F(BitmapFontTest, DamagedDescriptionsAreRefusedWithALogLine) {
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        // Each of these once hung, ran out of memory, aborted or overflowed while laying out text.
        {"a glyph of two billion pixels a side",
         fontWith("char id=65 x=0 y=0 width=2000000000 height=2000000000\n")},
        {"a negative glyph size", fontWith("char id=65 x=0 y=0 width=-8 height=8 xadvance=9\n")},
        {"a glyph position near the integer limit",
         fontWith("char id=65 x=2147483647 y=0 width=8 height=8\n")},
        {"a number beyond every integer type",
         fontWith("char id=65 x=0 y=0 width=99999999999999999999 height=1\n")},
        {"an advance that overflows the pen",
         fontWith("char id=65 x=0 y=0 width=8 height=8 xadvance=2000000000\n")},
        {"an offset far outside the line",
         fontWith("char id=65 x=0 y=0 width=8 height=8 yoffset=-2000000000\n")},
        {"a character beyond Unicode", fontWith("char id=-1 x=0 y=0 width=8 height=8\n")},
        {"a kerning amount out of range",
         fontWith("char id=65 width=8 height=8\nkerning first=65 second=65 amount=3000000000\n")},
        {"a line height of a billion pixels",
         "common lineHeight=1000000000 base=8\npage id=0 file=\"font.png\"\nchar id=65 width=8 height=8\n"},
        {"no glyphs", kHeader},
        {"no page", "common lineHeight=10 base=8\nchar id=65 width=8 height=8\n"},
        {"not a description at all", "this is not a font description\n"},
        {"XML that is not well-formed", xmlFontWith("<char id=\"65\" width=\"8\" height=\"8\">")},
        {"XML without its <font> root", "<?xml version=\"1.0\"?><chars><char id=\"65\"/></chars>"},
        {"an XML glyph of two billion pixels a side",
         xmlFontWith("<char id=\"65\" width=\"2000000000\" height=\"2000000000\"/>")},
        {"an XML kerning amount out of range",
         xmlFontWith("<char id=\"65\" width=\"8\" height=\"8\"/>",
                     "<kerning first=\"65\" second=\"65\" amount=\"3000000000\"/>")},
        {"XML with no glyphs", xmlFontWith("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case; otherwise the line logged for an earlier case would satisfy the
        // check for this one.
        Log::clear();
        std::string page;
        // No file of this name is written here. The text goes in directly, and the name is what
        // the log line must carry so that a reader can find the culprit.
        EXPECT_EQ(BitmapFont::parse(c.text, "damaged.fnt", page), nullptr);
        EXPECT_TRUE(Log::contains("damaged.fnt"));
    }
}

TEST_F(BitmapFontTest, GlyphsMustLieInsideTheirPage) {
    // The glyph starts at x = 8 and is 9 wide, so it ends at 17, one pixel past the 16-pixel page.
    const std::string fnt = writeFont(fontWith("char id=65 x=8 y=0 width=9 height=8 xadvance=9\n"));
    EXPECT_EQ(BitmapFont::load(fnt), nullptr);
    EXPECT_TRUE(Log::contains("outside its 16 x 8 page"));
    // The label factory has to pass the refusal on as null instead of handing out a label without
    // a usable font.
    EXPECT_EQ(Label::createWithBMFont(fnt, "A"), nullptr);
}

TEST_F(BitmapFontTest, ReadsGlyphsAndKerningAndTheDirectorPurgesTheCache) {
    const std::string fnt =
        writeFont(fontWith("char id=65 x=0 y=0 width=8 height=8 xoffset=1 yoffset=-2 xadvance=9\n"
                           "char id=66 x=8 y=0 width=8 height=8 xadvance=5\n"
                           "kerning first=65 second=66 amount=-2\n"));
    std::shared_ptr<const BitmapFont> font = BitmapFont::load(fnt);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->lineHeight(), 10);
    EXPECT_EQ(font->getBase(), 8);
    EXPECT_EQ(font->chars().size(), 2u);
    // Kerning belongs to an ordered pair: it is stored for A followed by B, and the "BA" layout
    // further down shows that the reverse order gets none.
    EXPECT_EQ(font->kerning(U'A', U'B'), -2);
    TextLayout::Glyph a = font->glyph(U'A');
    EXPECT_EQ(a.advance, 9);
    EXPECT_EQ(a.fill.left, 1);
    EXPECT_EQ(a.fill.top, -2);
    // The glyph's picture is cut out of the page as 8 x 8 pixels of four bytes each.
    EXPECT_EQ(a.fill.pixels.size(), 8u * 8 * 4);
    // Comparing shared pointers tests identity: the second load must return the same object, not
    // an equal copy.
    EXPECT_EQ(BitmapFont::load(fnt), font) << "cached by full path";

    Label* label = Label::createWithBMFont(fnt, "AB");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), Size(12, 10));  // 9 - 2 + 5
    EXPECT_EQ(BitmapFont::cachedCount(), 1u);
    // The purge drops the count to zero even though `font` and the label still hold the font;
    // those references stay usable.
    Director::getInstance()->purgeCachedData();
    EXPECT_EQ(BitmapFont::cachedCount(), 0u);
    // The width becomes 5 + 9 = 14, without the -2 that "AB" gets. The new layout also has to
    // bring the font back into the cache, which the count below checks.
    label->setString("BA");  // lays out again with the font checked against its files
    EXPECT_EQ(label->getContentSize(), Size(14, 10));
    EXPECT_NE(label->getTexture(), nullptr);
    EXPECT_EQ(BitmapFont::cachedCount(), 1u);
    // The same object comes back although the count had fallen to zero, so a purge must leave a
    // way to find a font that is still in use.
    EXPECT_EQ(BitmapFont::load(fnt), font) << "unchanged files: the parsed font is kept";
}

TEST_F(BitmapFontTest, AFontWhoseFilesChangedSinceThePurgeIsReadAgain) {
    const std::string glyph = "char id=65 x=0 y=0 width=8 height=8 xadvance=9\n";
    struct Case {
        const char* what;
        // Alters the files between the purge and the next load. The callbacks capture by reference
        // because some of them call the fixture's own writePng.
        std::function<void(const std::string& fnt, const std::string& page)> change;
        int advance;  // of 'A' after the change; 0: the font no longer loads
    };
    const Case cases[] = {
        {"a description of another size",
         [&](const std::string& fnt, const std::string&) {
             // Writing 12 in place of 9 makes the file one byte longer, so its size alone gives
             // the change away.
             std::ofstream(fnt) << fontWith("char id=65 x=0 y=0 width=8 height=8 xadvance=12\n");
         },
         12},
        {"a description of the same size written later",
         [&](const std::string& fnt, const std::string&) {
             // 7 replaces 9, so the length stays the same and the modification time is the only
             // outward sign of the change.
             std::ofstream(fnt) << fontWith("char id=65 x=0 y=0 width=8 height=8 xadvance=7\n");
             // A rewrite inside one tick of the file system's clock would keep its time.
             const timespec later[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 10, 0}};
             // UTIME_OMIT leaves the access time alone while the modification time moves ten
             // seconds ahead. A failing ASSERT here returns from the lambda only, and the test
             // body carries on.
             ASSERT_EQ(utimensat(AT_FDCWD, fnt.c_str(), later, 0), 0);
         },
         7},
        {"a page picture changed",
         [&](const std::string&, const std::string&) {
             // The description is left untouched and still gives an advance of 9, so this case
             // shows that a changed page alone is enough for a new read.
             writePng("font.png", 16, 16, [](int, int) { return Color4B::white(); });
         },
         9},
        {"the description removed",
         [&](const std::string& fnt, const std::string&) { ASSERT_EQ(std::remove(fnt.c_str()), 0); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Writes both files again for each case, which undoes the change or removal made by the
        // case before.
        const std::string fnt = writeFont(fontWith(glyph));
        const std::string page = fnt.substr(0, fnt.find_last_of('/') + 1) + "font.png";
        // Held until the end of the pass. While `before` is alive, a newly read font cannot be
        // given its address, so the inequality below really means another object.
        std::shared_ptr<const BitmapFont> before = BitmapFont::load(fnt);
        ASSERT_NE(before, nullptr);
        Director::getInstance()->purgeCachedData();
        c.change(fnt, page);
        Log::clear();
        std::shared_ptr<const BitmapFont> after = BitmapFont::load(fnt);
        if (c.advance == 0) {
            EXPECT_EQ(after, nullptr);
            // The log must name the description, since it is the file that has gone missing.
            EXPECT_TRUE(Log::contains("font.fnt"));
            continue;
        }
        ASSERT_NE(after, nullptr);
        EXPECT_NE(after, before) << "read again";
        EXPECT_EQ(after->glyph(U'A').advance, c.advance);
        // The replacement must be stored in turn; otherwise each load after a change would read
        // the files again.
        EXPECT_EQ(BitmapFont::load(fnt), after) << "and cached again";
    }
}

// Feeds the same three glyphs and one kerning pair through both readers and compares the results
// field by field. The id 20013 lies far outside the Latin range, so a reader limited to byte-sized
// characters would fail here.
TEST_F(BitmapFontTest, TheXmlVariantReadsAsTheTextOne) {
    const std::string text = fontWith(
        "chars count=3\n"
        "char id=65 x=0 y=0 width=8 height=8 xoffset=1 yoffset=-2 xadvance=9 page=0 chnl=15\n"
        "char id=66 x=8 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=5 page=0 chnl=15\n"
        "char id=20013 x=8 y=4 width=4 height=4 xoffset=-1 yoffset=3 xadvance=6 page=0 chnl=15\n"
        "kernings count=1\n"
        "kerning first=65 second=66 amount=-2\n");
    // As XML writers lay it out, after a byte-order mark.
    const std::string xml =
        "\xEF\xBB\xBF" +
        xmlFontWith(
            "\n    <char id=\"65\" x=\"0\" y=\"0\" width=\"8\" height=\"8\" xoffset=\"1\" yoffset=\"-2\" "
            "xadvance=\"9\" page=\"0\" chnl=\"15\" />"
            "\n    <char id=\"66\" x=\"8\" y=\"0\" width=\"8\" height=\"8\" xoffset=\"0\" yoffset=\"0\" "
            "xadvance=\"5\" page=\"0\" chnl=\"15\" />"
            "\n    <char id=\"20013\" x=\"8\" y=\"4\" width=\"4\" height=\"4\" xoffset=\"-1\" yoffset=\"3\" "
            "xadvance=\"6\" page=\"0\" chnl=\"15\" />\n  ",
            "<kerning first=\"65\" second=\"66\" amount=\"-2\" />");
    std::string textPage, xmlPage;
    std::shared_ptr<BitmapFont> fromText = BitmapFont::parse(text, "text.fnt", textPage);
    std::shared_ptr<BitmapFont> fromXml = BitmapFont::parse(xml, "xml.fnt", xmlPage);
    ASSERT_NE(fromText, nullptr);
    ASSERT_NE(fromXml, nullptr);
    EXPECT_EQ(xmlPage, textPage);
    EXPECT_EQ(fromXml->lineHeight(), fromText->lineHeight());
    EXPECT_EQ(fromXml->getBase(), fromText->getBase());
    // With both sizes fixed at three, walking the text font's glyphs is enough: an extra glyph in
    // the XML font could not slip through.
    ASSERT_EQ(fromXml->chars().size(), 3u);
    ASSERT_EQ(fromText->chars().size(), 3u);
    for (const auto& entry : fromText->chars()) {
        SCOPED_TRACE(static_cast<unsigned>(entry.first));
        // An ASSERT, because at() below would throw for a missing glyph.
        ASSERT_EQ(fromXml->chars().count(entry.first), 1u);
        const BitmapFont::Char& a = entry.second;
        const BitmapFont::Char& b = fromXml->chars().at(entry.first);
        // Packing the seven fields into vectors lets a single failure print all of them side by
        // side.
        EXPECT_EQ(std::vector<int>({b.x, b.y, b.width, b.height, b.xoffset, b.yoffset, b.xadvance}),
                  std::vector<int>({a.x, a.y, a.width, a.height, a.xoffset, a.yoffset, a.xadvance}));
    }
    EXPECT_EQ(fromXml->kerning(U'A', U'B'), -2);

    // The parse calls above bypass the file system; this sends the XML, byte-order mark included,
    // through a file and the label as well.
    Label* label = Label::createWithBMFont(writeFont(xml), "AB");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), Size(12, 10));  // 9 - 2 + 5
    EXPECT_NE(label->getTexture(), nullptr);
}

TEST_F(BitmapFontTest, TextTooLargeForAPictureIsLaidOutButNotPainted) {
    std::string page;
    std::shared_ptr<BitmapFont> font =
        BitmapFont::parse(fontWith("char id=65 width=0 height=0 xadvance=4096\n"), "wide.fnt", page);
    ASSERT_NE(font, nullptr);
    TextLayout layout(*font, TextLayout::Style());
    layout.setText(std::string(5, 'A'));
    EXPECT_EQ(layout.getContentSize(), Size(5 * 4096, 10));
    std::vector<unsigned char> pixels;
    int w = 0, h = 0;
    EXPECT_FALSE(layout.paint(pixels, w, h));
    // A refusal must come before the buffer is sized, so the caller's vector stays empty.
    EXPECT_TRUE(pixels.empty());
    EXPECT_TRUE(Log::contains("too large to paint"));
}

}  // namespace
