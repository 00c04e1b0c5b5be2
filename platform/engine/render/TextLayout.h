#pragma once
// Lays a text out for a label and paints it into one picture: explicit line breaks, greedy
// wrapping at spaces (a word wider than the line breaks anywhere), horizontal and vertical
// alignment in the box, then shadow, outline and fill passes blended "over" into premultiplied
// RGBA, rows top-first. Glyphs come from a `Font` (a FreeType face or a bitmap font). Any thread,
// one layout per thread.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Size.h"
#include "engine/render/TextAlignment.h"

namespace engine {

class TextLayout {
  public:
    // One glyph's pixels: 8-bit coverage placed from the pen on the baseline (TTF), or
    // premultiplied RGBA placed from the line top (bitmap fonts).
    struct Bitmap {
        int width = 0, height = 0;
        int left = 0, top = 0;
        std::vector<unsigned char> pixels;
        bool rgba = false;
    };
    struct Glyph {
        float advance = 0;
        Bitmap fill, outline;
    };
    // Where glyphs come from. Sizes in pixels; a character the font lacks gives an empty glyph.
    class Font {
      public:
        virtual ~Font() = default;
        virtual Glyph glyph(char32_t cp) const = 0;
        virtual float kerning(char32_t first, char32_t second) const = 0;
        virtual float lineHeight() const = 0;
        // From the line top to the baseline (coverage glyphs only).
        virtual float ascender() const = 0;
    };
    struct Style {
        float maxLineWidth = 0;             // wrap width; 0: the box width, or no wrapping
        float boxWidth = 0, boxHeight = 0;  // 0: fit the text on that axis
        float lineSpacing = 0;              // extra pixels between lines
        TextHAlignment hAlign = TextHAlignment::LEFT;
        TextVAlignment vAlign = TextVAlignment::TOP;
        int outline = 0;  // pixels of outline padding (the font renders the outline itself)
        Color4B textColor = Color4B::white();
        Color4B outlineColor;
        bool shadow = false;
        Color4B shadowColor;
        Size shadowOffset;   // points, y up
        int shadowBlur = 0;  // box blur radius in pixels, at most 32
    };

    // Pictures wider or taller than this are not painted (no GL texture can hold them).
    static constexpr int kMaxPictureSide = 16384;

    // The font must outlive the layout.
    TextLayout(const Font& font, const Style& style) : _font(font), _style(style) {}

    // Breaks UTF-8 text (malformed bytes become U+FFFD) into lines and measures them.
    void setText(const std::string& utf8);
    // Lines of a non-empty text (0 for an empty one).
    size_t getLineCount() const { return _text.empty() ? 0 : _lines.size(); }
    // The box when set, else the text's size with the outline padding and the shadow offset.
    const Size& getContentSize() const { return _contentSize; }
    // Paints the laid-out text into `pixels` (width x height RGBA). False, with nothing painted,
    // for an empty text, a content size under one pixel, or one too large to be a picture.
    bool paint(std::vector<unsigned char>& pixels, int& width, int& height);

  private:
    const Glyph& glyphFor(char32_t cp);
    float measure(const std::u32string& line);
    void wrapParagraph(const std::u32string& paragraph, float wrap);
    void wrapLongWord(const std::u32string& word, float wrap, std::u32string& line);
    void paintPass(int pass, std::vector<unsigned char>& pixels, int width, int height);

    const Font& _font;
    Style _style;
    std::map<char32_t, Glyph> _glyphs;
    std::u32string _text;
    std::vector<std::u32string> _lines;
    std::vector<float> _widths;
    float _textHeight = 0;
    Size _contentSize;
};

}  // namespace engine
