/*
 * Converts text by decoding each sequence to one code point and encoding that in the other form.
 * Input that does not decode becomes U+FFFD and sets a flag, and the conversion carries on, so the
 * caller gets a complete result either way.
 */
#include "java/JavaText.h"

namespace engine {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

// The thresholds pick the shortest form: U+20AC is below 0x10000 and takes three bytes, E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        // Leaves 20 bits, ten for each surrogate: U+1F600 becomes 0xF600, which splits into D83D
        // and DE00.
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}
}  // namespace

std::u16string JavaText::toUtf16(const std::string& utf8, bool* malformed) {
    std::u16string out;
    // Enough for any input, since no sequence yields more UTF-16 units than it has bytes.
    out.reserve(utf8.size());
    bool bad = false;
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        int extra = 0;
        char32_t c = 0;
        char32_t min = 0;
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            // min is the smallest value that needs this length. C0 80 decodes to 0, below 0x80,
            // and is refused as overlong.
            extra = 1, c = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, c = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, c = b & 0x07, min = 0x10000;
        } else {
            // A stray continuation byte or an invalid lead byte.
            out.push_back(static_cast<char16_t>(kReplacement));
            bad = true;
            ++i;
            continue;
        }
        size_t j = i + 1;
        int got = 0;
        // Stops at the first byte that is not a continuation and leaves it for the next pass: E2
        // 82 41 gives one U+FFFD and then the letter A.
        while (got < extra && j < n && (static_cast<unsigned char>(utf8[j]) & 0xC0) == 0x80) {
            c = (c << 6) | (static_cast<unsigned char>(utf8[j]) & 0x3F);
            ++j;
            ++got;
        }
        if (got < extra || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(static_cast<char16_t>(kReplacement));
            bad = true;
        } else {
            appendUtf16(out, c);
        }
        i = j;
    }
    if (malformed) *malformed = bad;
    return out;
}

std::string JavaText::toUtf8(const char16_t* utf16, size_t length, bool* malformed) {
    std::string out;
    out.reserve(length);
    bool bad = false;
    for (size_t i = 0; i < length; ++i) {
        char32_t c = utf16[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            // Undoes the split: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The extra ++i
            // skips the low half already used.
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
            bad = true;
        }
        appendUtf8(out, c);
    }
    if (malformed) *malformed = bad;
    return out;
}

std::string JavaText::toUtf8(const std::u16string& utf16, bool* malformed) {
    return toUtf8(utf16.data(), utf16.size(), malformed);
}

}  // namespace engine
