#pragma once
// A text node. TTF fonts are rendered with FreeType, system fonts are found by family name through
// fontconfig (falling back to DejaVu Sans), bitmap fonts come from .fnt text files with their page
// pictures. The text is laid out (explicit line breaks, wrapping at the maximum line width or the
// box width, alignment in the box) and rendered into one premultiplied texture, drawn as a quad
// like a sprite: the node's colour and opacity tint the text colour. The content size is the
// text's size (or the dimensions when set). A font that cannot be loaded leaves the label empty
// with a log line; create functions then return null. Fonts come from FontFaceCache and
// BitmapFont, the lines and pixels from TextLayout. Main thread.

#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/math/BlendFunc.h"
#include "engine/render/TextAlignment.h"
#include "engine/render/TextLayout.h"
#include "engine/render/Vertex.h"

namespace engine {

class Texture2D;

struct TTFConfig {
    std::string fontFilePath;
    float fontSize = 12;
    // Outline thickness in pixels (0: none).
    int outlineSize = 0;
};

class Label : public Node {
  public:
    enum class FontType { None, TTF, System, BMFont };

    static Label* create();
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size(), TextHAlignment hAlign = TextHAlignment::LEFT,
                                TextVAlignment vAlign = TextVAlignment::TOP);
    static Label* createWithTTF(const TTFConfig& config, const std::string& text,
                                TextHAlignment hAlign = TextHAlignment::LEFT, float maxLineWidth = 0);
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size(),
                                       TextHAlignment hAlign = TextHAlignment::LEFT,
                                       TextVAlignment vAlign = TextVAlignment::TOP);
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment hAlign = TextHAlignment::LEFT, float maxLineWidth = 0);

    Label();
    ~Label() override;
    bool init() override;

    // False with a log line when the font cannot be loaded (the label then draws nothing).
    bool setTTFConfig(const TTFConfig& config);
    const TTFConfig& getTTFConfig() const { return _ttfConfig; }
    bool setBMFontFilePath(const std::string& fntFile);
    const std::string& getBMFontFilePath() const { return _bmFontPath; }
    void setSystemFontName(const std::string& font);
    const std::string& getSystemFontName() const { return _systemFontName; }
    void setSystemFontSize(float size);
    float getSystemFontSize() const { return _systemFontSize; }
    FontType getFontType() const { return _fontType; }

    void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    int getStringNumLines() const { return static_cast<int>(_lineCount); }

    // Colour of the glyphs (RGBA, straight).
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }
    // Outline of `size` pixels in `color` (TTF and system fonts).
    void enableOutline(const Color4B& color, int size = 1);
    // A copy of the text under it, moved by `offset` points (y up), softened by a box blur of
    // `blur` pixels (at most 32).
    void enableShadow(const Color4B& color = Color4B(0, 0, 0, 128), const Size& offset = Size(2, -2),
                      int blur = 0);
    void disableEffect();
    // The effects as set (outline size 0 and no shadow when off).
    int getOutlineSize() const { return _outlineSize; }
    const Color4B& getOutlineColor() const { return _outlineColor; }
    bool isShadowEnabled() const { return _shadow; }
    const Color4B& getShadowColor() const { return _shadowColor; }
    const Size& getShadowOffset() const { return _shadowOffset; }
    int getShadowBlurRadius() const { return _shadowBlur; }

    // A fixed box; zero width or height means "fit the text" on that axis.
    void setDimensions(float width, float height);
    Size getDimensions() const { return Size(_boxWidth, _boxHeight); }
    void setWidth(float width) { setDimensions(width, _boxHeight); }
    void setHeight(float height) { setDimensions(_boxWidth, height); }
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return _maxLineWidth; }
    void setAlignment(TextHAlignment h);
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h) { setAlignment(h, _vAlign); }
    void setVerticalAlignment(TextVAlignment v) { setAlignment(_hAlign, v); }
    TextHAlignment getHorizontalAlignment() const { return _hAlign; }
    TextVAlignment getVerticalAlignment() const { return _vAlign; }
    // Extra pixels between lines.
    void setLineSpacing(float spacing);

    void setBlendFunc(const BlendFunc& blend) { _blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    // The rendered text (null while empty or without a GL context).
    Texture2D* getTexture() const { return _texture; }

    void updateDisplayedColor(const Color3B& parentColor) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

  private:
    void rebuild();
    TextLayout::Style layoutStyle() const;
    void updateQuadColor();

    FontType _fontType = FontType::None;
    TTFConfig _ttfConfig;
    std::string _systemFontName;
    float _systemFontSize = 12;
    std::string _resolvedFontFile;  // TTF file behind the current font
    std::string _bmFontPath;
    std::string _text;
    Color4B _textColor = Color4B::white();
    Color4B _outlineColor;
    int _outlineSize = 0;
    bool _shadow = false;
    Color4B _shadowColor;
    Size _shadowOffset;
    int _shadowBlur = 0;
    float _boxWidth = 0, _boxHeight = 0;
    float _maxLineWidth = 0;
    float _lineSpacing = 0;
    TextHAlignment _hAlign = TextHAlignment::LEFT;
    TextVAlignment _vAlign = TextVAlignment::TOP;
    size_t _lineCount = 0;

    BlendFunc _blendFunc = BlendFunc::alphaPremultiplied();
    Texture2D* _texture = nullptr;  // owned (retained)
    V3F_C4B_T2F_Quad _quad;
};

}  // namespace engine
