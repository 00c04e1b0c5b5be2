/*
 * Turns UTF-8 text into wrapped, measured lines and paints them into an RGBA buffer with
 * premultiplied alpha. setText decodes the text, wraps each paragraph and stores the lines, their
 * widths and the content size; paint then draws shadow, outline and fill from those results, one
 * pass over all the glyphs for each. setText must therefore run before paint, and again when a
 * style value that affects wrapping or size changes. Measuring and painting take glyphs from the
 * same cache and add the same kerning, which keeps the drawn lines as wide as the measured ones.
 */
#include "engine/render/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace engine {

namespace {

// The lead byte gives the sequence length and the first bits of the code point. Bytes that cannot
// start a sequence each become U+FFFD, so damaged text still shows that something was there.
std::u32string decodeUtf8(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        size_t n;
        if (c < 0x80) {
            cp = c;
            n = 1;
        } else if ((c >> 5) == 6) {
            cp = c & 0x1F;
            n = 2;
        } else if ((c >> 4) == 14) {
            cp = c & 0x0F;
            n = 3;
        } else if ((c >> 3) == 30) {
            cp = c & 0x07;
            n = 4;
        } else {
            ++i;
            out.push_back(0xFFFD);
            continue;
        }
        // A sequence cut off by the end of the text becomes a single U+FFFD and ends decoding,
        // which keeps the loop below from reading past the string.
        if (i + n > s.size()) {
            out.push_back(0xFFFD);
            break;
        }
        // Each further byte adds its low six bits: E2 82 AC starts as 2, becomes 0x82 and ends as
        // 0x20AC.
        for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

// A pixel coordinate from a layout position. Positions come from font metrics and sizes the
// caller chose; clamping keeps absurd ones (a damaged font) from overflowing the conversion and
// the sums after it, and places them off the picture.
int toPixel(float v) {
    constexpr float kFar = 1 << 28;
    // Written as a negated comparison so that NaN is caught here too and lands far off the
    // picture.
    if (!(v > -kFar)) return -(1 << 28);
    if (v > kFar) return 1 << 28;
    return static_cast<int>(std::round(v));
}

// Composites premultiplied (r, g, b, a) scaled by coverage onto the buffer ("over").
inline void blendPixel(unsigned char* dst, float r, float g, float b, float a) {
    // White at half coverage on an empty pixel gives 127.5 + 0.5 = 128 in each channel; on opaque
    // white the sum is 255.5, which the limit holds at 255.
    float inv = 1 - a;
    dst[0] = static_cast<unsigned char>(std::min(255.0f, r * 255 + dst[0] * inv + 0.5f));
    dst[1] = static_cast<unsigned char>(std::min(255.0f, g * 255 + dst[1] * inv + 0.5f));
    dst[2] = static_cast<unsigned char>(std::min(255.0f, b * 255 + dst[2] * inv + 0.5f));
    dst[3] = static_cast<unsigned char>(std::min(255.0f, a * 255 + dst[3] * inv + 0.5f));
}

// Separable box blur of premultiplied RGBA, radius in pixels.
void boxBlur(std::vector<unsigned char>& px, int w, int h, int radius) {
    // The first pass blurs the rows from px into tmp, the second the columns from tmp back into
    // px, so the result ends in the caller's buffer. Blurring in place would feed already blurred
    // pixels into their neighbours.
    std::vector<unsigned char> tmp(px.size());
    const int span = 2 * radius + 1;
    for (int pass = 0; pass < 2; ++pass) {
        const bool horizontal = pass == 0;
        const std::vector<unsigned char>& src = horizontal ? px : tmp;
        std::vector<unsigned char>& dst = horizontal ? tmp : px;
        const int lines = horizontal ? h : w, length = horizontal ? w : h;
        for (int l = 0; l < lines; ++l) {
            for (int i = 0; i < length; ++i) {
                int sum[4] = {0, 0, 0, 0};
                for (int k = -radius; k <= radius; ++k) {
                    // Past the border the edge pixel is counted again, so the divisor is always
                    // the full span. With radius 1, pixel 0 averages pixels 0, 0 and 1.
                    int j = std::clamp(i + k, 0, length - 1);
                    int x = horizontal ? j : l, y = horizontal ? l : j;
                    const unsigned char* p = &src[(static_cast<size_t>(y) * w + x) * 4];
                    for (int c = 0; c < 4; ++c) sum[c] += p[c];
                }
                int x = horizontal ? i : l, y = horizontal ? l : i;
                unsigned char* d = &dst[(static_cast<size_t>(y) * w + x) * 4];
                for (int c = 0; c < 4; ++c) d[c] = static_cast<unsigned char>(sum[c] / span);
            }
        }
    }
}

// Blends one glyph bitmap in `color` with its top-left corner at pixel (x0, y0), clipped.
void drawBitmap(const TextLayout::Bitmap& b, int x0, int y0, const Color4B& color,
                std::vector<unsigned char>& pixels, int w, int h) {
    const float cr = color.r / 255.0f, cg = color.g / 255.0f, cb = color.b / 255.0f, ca = color.a / 255.0f;
    // With x0 = -3 the first three bitmap columns are skipped. A glyph wholly outside gets an
    // empty range, and the limits in toPixel keep these sums within int.
    const int yBegin = std::max(0, -y0), yEnd = std::min(b.height, h - y0);
    const int xBegin = std::max(0, -x0), xEnd = std::min(b.width, w - x0);
    for (int y = yBegin; y < yEnd; ++y) {
        for (int x = xBegin; x < xEnd; ++x) {
            unsigned char* d = &pixels[(static_cast<size_t>(y0 + y) * w + (x0 + x)) * 4];
            if (b.rgba) {
                const unsigned char* s = &b.pixels[(static_cast<size_t>(y) * b.width + x) * 4];
                // Coloured glyphs are already premultiplied, so the colour tints their channels
                // and only its alpha scales them further.
                float a = s[3] / 255.0f * ca;
                if (a <= 0) continue;
                blendPixel(d, s[0] / 255.0f * cr * ca, s[1] / 255.0f * cg * ca, s[2] / 255.0f * cb * ca, a);
            } else {
                // A plain glyph holds one coverage byte per pixel; multiplying the colour by the
                // resulting alpha is what premultiplies it.
                float cov = b.pixels[static_cast<size_t>(y) * b.width + x] / 255.0f;
                float a = cov * ca;
                if (a <= 0) continue;
                blendPixel(d, cr * a, cg * a, cb * a, a);
            }
        }
    }
}

}  // namespace

const TextLayout::Glyph& TextLayout::glyphFor(char32_t cp) {
    // Each code point is asked of the font once; measuring, wrapping and all the paint passes then
    // reuse it.
    auto it = _glyphs.find(cp);
    if (it != _glyphs.end()) return it->second;
    return _glyphs.emplace(cp, _font.glyph(cp)).first->second;
}

float TextLayout::measure(const std::u32string& line) {
    float w = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        // Kerning belongs to a pair, so the first character has none. paintPass advances its pen
        // in the same way; the two must stay in step or aligned lines shift.
        if (i > 0) w += _font.kerning(line[i - 1], line[i]);
        w += glyphFor(line[i]).advance;
    }
    return w;
}

// Breaks a word wider than the line; the last piece starts the next line.
void TextLayout::wrapLongWord(const std::u32string& word, float wrap, std::u32string& line) {
    std::u32string piece;
    for (char32_t c : word) {
        // A piece always takes its first character, even one wider than the line, so breaking
        // moves forward at any width. With 10 pixel characters and wrap 30, "abcdefg" stores "abc"
        // and "def" and leaves "g" for the words that follow.
        if (!piece.empty() && measure(piece + c) > wrap) {
            _lines.push_back(piece);
            piece.clear();
        }
        piece += c;
    }
    line = piece;
}

void TextLayout::wrapParagraph(const std::u32string& paragraph, float wrap) {
    // No wrap width means the paragraph stays one line, however long.
    if (wrap <= 0) {
        _lines.push_back(paragraph);
        return;
    }
    std::u32string line;
    size_t i = 0;
    while (i < paragraph.size()) {
        size_t end = paragraph.find(U' ', i);
        if (end == std::u32string::npos) end = paragraph.size();
        std::u32string word = paragraph.substr(i, end - i);
        std::u32string candidate = line.empty() ? word : line + U' ' + word;
        // Words are added while the line with its joining space still fits; an empty line takes
        // the next word in any case, or a wide one could never be placed.
        if (measure(candidate) <= wrap || line.empty()) {
            if (measure(candidate) > wrap && line.empty()) {
                wrapLongWord(word, wrap, line);
            } else {
                line = candidate;
            }
        } else {
            _lines.push_back(line);
            line = word;
        }
        i = end + 1;
    }
    // Stores the last line even when it is empty, so a blank line in the text keeps its height.
    _lines.push_back(line);
}

void TextLayout::setText(const std::string& utf8) {
    _text = decodeUtf8(utf8);
    _lines.clear();
    _widths.clear();
    // An explicit line width takes precedence over the box width; with neither, wrap is 0 and only
    // line breaks split the text.
    const float wrap =
        _style.maxLineWidth > 0 ? _style.maxLineWidth : (_style.boxWidth > 0 ? _style.boxWidth : 0);
    std::u32string current;
    for (char32_t c : _text) {
        if (c == U'\n') {
            wrapParagraph(current, wrap);
            current.clear();
        } else {
            current += c;
        }
    }
    // The text after the last line break has no break of its own to store it.
    wrapParagraph(current, wrap);

    float textWidth = 0;
    for (const auto& l : _lines) {
        // _widths runs parallel to _lines, and paintPass indexes both with the same number.
        _widths.push_back(measure(l));
        textWidth = std::max(textWidth, _widths.back());
    }
    const float lineHeight = _font.lineHeight();
    const float step = lineHeight + _style.lineSpacing;
    // The line spacing counts only between lines: three lines of height 20 with spacing 4 take 20
    // + 24 * 2 = 68.
    _textHeight = _lines.empty() ? 0 : lineHeight + step * (_lines.size() - 1);
    const float pad = static_cast<float>(_style.outline);
    const float shadowX = _style.shadow ? std::ceil(std::fabs(_style.shadowOffset.width)) : 0;
    const float shadowY = _style.shadow ? std::ceil(std::fabs(_style.shadowOffset.height)) : 0;
    // A fixed box size wins. Otherwise the outline adds room on both sides and the shadow on one:
    // text 100 wide with outline 2 and shadow offset 3.5 gives 100 + 4 + 4 = 108.
    _contentSize = Size(_style.boxWidth > 0 ? _style.boxWidth : textWidth + 2 * pad + shadowX,
                        _style.boxHeight > 0 ? _style.boxHeight : _textHeight + 2 * pad + shadowY);
}

void TextLayout::paintPass(int pass, std::vector<unsigned char>& pixels, int w, int h) {
    const Style& s = _style;
    // Padding and shadow room are worked out here just as setText does for the content size; a
    // change to one has to be made in the other.
    const int pad = s.outline;
    const float shadowX = s.shadow ? std::ceil(std::fabs(s.shadowOffset.width)) : 0;
    const float shadowY = s.shadow ? std::ceil(std::fabs(s.shadowOffset.height)) : 0;
    // The shadow moves down-right for a (positive, negative) offset; the text keeps clear of it.
    const float originX = pad + (s.shadow && s.shadowOffset.width < 0 ? shadowX : 0);
    const float originY = pad + (s.shadow && s.shadowOffset.height > 0 ? shadowY : 0);
    // What remains for the text once outline and shadow have their room. Text taller than this
    // gets a negative share when centred, so it overhangs evenly and drawBitmap clips it.
    const float innerW = _contentSize.width - 2 * pad - shadowX;
    const float innerH = _contentSize.height - 2 * pad - shadowY;
    float top = originY;
    if (s.vAlign == TextVAlignment::CENTER)
        top += (innerH - _textHeight) / 2;
    else if (s.vAlign == TextVAlignment::BOTTOM)
        top += innerH - _textHeight;
    const float dx = pass == 0 ? s.shadowOffset.width : 0;
    // Offsets count upwards while buffer rows count downwards, hence the sign.
    const float dy = pass == 0 ? -s.shadowOffset.height : 0;
    const float step = _font.lineHeight() + s.lineSpacing;
    const Color4B& color = pass == 0 ? s.shadowColor : (pass == 1 ? s.outlineColor : s.textColor);
    for (size_t li = 0; li < _lines.size(); ++li) {
        const std::u32string& line = _lines[li];
        const float lineTop = top + step * li;
        const float baseline = lineTop + _font.ascender();
        float penX = originX;
        if (s.hAlign == TextHAlignment::CENTER)
            penX += (innerW - _widths[li]) / 2;
        else if (s.hAlign == TextHAlignment::RIGHT)
            penX += innerW - _widths[li];
        for (size_t i = 0; i < line.size(); ++i) {
            if (i > 0) penX += _font.kerning(line[i - 1], line[i]);
            const Glyph& g = glyphFor(line[i]);
            // With an outline, the shadow is cast from the outline's shape, so it matches the
            // whole letter as drawn; glyphs without an outline bitmap use their fill.
            const Bitmap& b = pass == 1   ? g.outline
                              : pass == 2 ? g.fill
                                          : (pad > 0 && !g.outline.pixels.empty() ? g.outline : g.fill);
            const int x0 = toPixel(penX + b.left + dx);
            // Coloured bitmaps measure `top` down from the line's top, the others up from the
            // baseline.
            const int y0 = b.rgba ? toPixel(lineTop + b.top + dy) : toPixel(baseline - b.top + dy);
            drawBitmap(b, x0, y0, color, pixels, w, h);
            penX += g.advance;
        }
    }
}

bool TextLayout::paint(std::vector<unsigned char>& pixels, int& width, int& height) {
    const float contentW = _contentSize.width, contentH = _contentSize.height;
    // The negated comparisons refuse NaN sizes as well as those below one pixel. On failure the
    // caller's buffer and sizes are left untouched.
    if (_text.empty() || !(contentW >= 1) || !(contentH >= 1)) return false;
    if (contentW > kMaxPictureSide || contentH > kMaxPictureSide) {
        Log::print("label", "text of %.0f x %.0f pixels is too large to paint (at most %d a side)", contentW,
                   contentH, kMaxPictureSide);
        return false;
    }
    // Rounding up keeps a partly covered last column or row: a content width of 107.2 gives 108
    // pixels.
    width = static_cast<int>(std::ceil(contentW));
    height = static_cast<int>(std::ceil(contentH));
    // The buffer must start transparent, since each pass composites over what is already there.
    pixels.assign(static_cast<size_t>(width) * height * 4, 0);
    // Passes: shadow, outline, fill.
    for (int pass = 0; pass < 3; ++pass) {
        if (pass == 0 && !_style.shadow) continue;
        if (pass == 1 && _style.outline <= 0) continue;
        paintPass(pass, pixels, width, height);
        // The shadow is drawn first, alone in the buffer, so it can be softened in place.
        if (pass == 0 && _style.shadowBlur > 0)
            boxBlur(pixels, width, height, std::min(_style.shadowBlur, 32));
    }
    return true;
}

}  // namespace engine
