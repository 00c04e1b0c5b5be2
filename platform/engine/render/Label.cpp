/*
 * Renders a string with a TTF, system or bitmap font into one texture and draws that texture as a
 * single quad. Setters store a value and call rebuild(), which picks the font, lays out the text,
 * paints it, uploads the pixels and fits the quad. The create functions fill the fields directly
 * and leave the font setter for last, so a new label is rendered once with all its settings in
 * place. Colour and opacity changes from the node tree only rewrite the quad's vertex colours, and
 * draw() only submits the finished quad.
 */
#include "engine/render/Label.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/BitmapFont.h"
#include "engine/render/FontFaceCache.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextLayout.h"
#include "engine/render/Texture2D.h"
#include "engine/storage/FileUtils.h"

namespace engine {

Label* Label::create() {
    return createAndInit<Label>();
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    return createWith<Label>([&](Label* l) {
        if (!l->init()) return false;
        l->_boxWidth = dimensions.width;
        l->_boxHeight = dimensions.height;
        l->_hAlign = hAlign;
        l->_vAlign = vAlign;
        l->_text = text;
        TTFConfig config;
        config.fontFilePath = fontFile;
        config.fontSize = fontSize;
        return l->setTTFConfig(config);
    });
}

Label* Label::createWithTTF(const TTFConfig& config, const std::string& text, TextHAlignment hAlign,
                            float maxLineWidth) {
    return createWith<Label>([&](Label* l) {
        if (!l->init()) return false;
        l->_hAlign = hAlign;
        l->_maxLineWidth = maxLineWidth;
        l->_text = text;
        return l->setTTFConfig(config);
    });
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    return createWith<Label>([&](Label* l) {
        if (!l->init()) return false;
        l->_boxWidth = dimensions.width;
        l->_boxHeight = dimensions.height;
        l->_hAlign = hAlign;
        l->_vAlign = vAlign;
        l->_text = text;
        // The size has to be stored before setSystemFontName(), which renders straight away.
        l->_systemFontSize = fontSize;
        l->setSystemFontName(font);
        // setSystemFontName() returns nothing, so an empty resolved path is the sign that the font
        // failed.
        return !l->_resolvedFontFile.empty();
    });
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlign,
                               float maxLineWidth) {
    return createWith<Label>([&](Label* l) {
        if (!l->init()) return false;
        l->_hAlign = hAlign;
        l->_maxLineWidth = maxLineWidth;
        l->_text = text;
        return l->setBMFontFilePath(fntFile);
    });
}

Label::Label() {
    _anchorPoint = Vec2(0.5f, 0.5f);
}

Label::~Label() {
    safeRelease(_texture);
}

bool Label::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _cascadeColorEnabled = true;
    _cascadeOpacityEnabled = true;
    return true;
}

// Nothing is stored until the face has loaded, so a failed call leaves the earlier font and
// picture in place.
bool Label::setTTFConfig(const TTFConfig& config) {
    std::string full = FileUtils::getInstance()->existingFullPath(config.fontFilePath);
    if (full.empty() || !FontFaceCache::getInstance().face(full)) {
        Log::print("label", "%s: TTF font could not be loaded", config.fontFilePath.c_str());
        return false;
    }
    _ttfConfig = config;
    // Layout and font lookup read _outlineSize, not the config. A config with outline 0 therefore
    // keeps an outline set earlier: after enableOutline(color, 2) it stays at 2.
    if (config.outlineSize > 0) _outlineSize = config.outlineSize;
    _fontType = FontType::TTF;
    _resolvedFontFile = full;
    rebuild();
    return true;
}

bool Label::setBMFontFilePath(const std::string& fntFile) {
    // This load only tests the file; rebuild() asks for the font again by its path.
    if (!BitmapFont::load(fntFile)) return false;
    _bmFontPath = fntFile;
    _fontType = FontType::BMFont;
    rebuild();
    return true;
}

// The name is stored even when the lookup fails, while the font type changes only on success.
void Label::setSystemFontName(const std::string& font) {
    _systemFontName = font;
    std::string file = FontFaceCache::findSystemFont(font);
    if (!FontFaceCache::getInstance().face(file)) {
        Log::print("label", "system font \"%s\" unavailable", font.c_str());
        _resolvedFontFile.clear();
        return;
    }
    _resolvedFontFile = file;
    _fontType = FontType::System;
    rebuild();
}

void Label::setSystemFontSize(float size) {
    _systemFontSize = size;
    // With another font type the size is just kept until a system font is chosen.
    if (_fontType == FontType::System) rebuild();
}

void Label::setString(const std::string& text) {
    // Equal text skips a full layout and upload; the other setters rebuild even for an unchanged
    // value.
    if (text == _text) return;
    _text = text;
    rebuild();
}

void Label::setTextColor(const Color4B& color) {
    _textColor = color;
    rebuild();
}

// The size is kept twice, here and in the TTF config, so that getTTFConfig() agrees with what is
// drawn. A negative size becomes 0, meaning no outline.
void Label::enableOutline(const Color4B& color, int size) {
    _outlineColor = color;
    _outlineSize = std::max(0, size);
    _ttfConfig.outlineSize = _outlineSize;
    rebuild();
}

void Label::enableShadow(const Color4B& color, const Size& offset, int blur) {
    _shadow = true;
    _shadowColor = color;
    _shadowOffset = offset;
    _shadowBlur = blur;
    rebuild();
}

// Only the shadow flag and the outline size are reset; the colours, shadow offset and blur keep
// their values.
void Label::disableEffect() {
    _shadow = false;
    _outlineSize = 0;
    _ttfConfig.outlineSize = 0;
    rebuild();
}

void Label::setDimensions(float width, float height) {
    _boxWidth = std::max(0.0f, width);
    _boxHeight = std::max(0.0f, height);
    rebuild();
}

void Label::setMaxLineWidth(float width) {
    _maxLineWidth = std::max(0.0f, width);
    rebuild();
}

void Label::setAlignment(TextHAlignment h) {
    setAlignment(h, _vAlign);
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    _hAlign = h;
    _vAlign = v;
    rebuild();
}

void Label::setLineSpacing(float spacing) {
    _lineSpacing = spacing;
    rebuild();
}

// Collects all settings the layout sees besides the font and the text, so a new text setting has
// no effect on the picture until it is copied here.
TextLayout::Style Label::layoutStyle() const {
    TextLayout::Style style;
    style.maxLineWidth = _maxLineWidth;
    style.boxWidth = _boxWidth;
    style.boxHeight = _boxHeight;
    style.lineSpacing = _lineSpacing;
    style.hAlign = _hAlign;
    style.vAlign = _vAlign;
    // Bitmap fonts have no outline: their glyphs are pictures.
    style.outline = _fontType == FontType::BMFont ? 0 : _outlineSize;
    style.textColor = _textColor;
    style.outlineColor = _outlineColor;
    style.shadow = _shadow;
    style.shadowColor = _shadowColor;
    style.shadowOffset = _shadowOffset;
    style.shadowBlur = _shadowBlur;
    return style;
}

// The old texture goes first, so each early return below leaves the label without a picture
// instead of with an outdated one.
void Label::rebuild() {
    safeRelease(_texture);
    _lineCount = 0;
    if (_fontType == FontType::None) {
        setContentSize(Size(_boxWidth, _boxHeight));
        return;
    }
    // These two own the font while the layout works through the plain pointer: bitmap fonts are
    // shared, faces belong to this call. They must outlive `layout`.
    std::shared_ptr<const BitmapFont> bitmapFont;
    std::unique_ptr<TextLayout::Font> face;
    const TextLayout::Font* font = nullptr;
    if (_fontType == FontType::BMFont) {
        bitmapFont = BitmapFont::load(_bmFontPath);
        font = bitmapFont.get();
    } else {
        const float size = _fontType == FontType::TTF ? _ttfConfig.fontSize : _systemFontSize;
        face = FontFaceCache::getInstance().font(_resolvedFontFile, size, _outlineSize);
        font = face.get();
    }
    // Without a font the content size keeps its previous value.
    if (!font) return;

    TextLayout layout(*font, layoutStyle());
    layout.setText(_text);
    _lineCount = layout.getLineCount();
    const Size content = layout.getContentSize();
    // Set before painting, so the node has the measured size even when there is nothing to paint
    // or the texture cannot be made.
    setContentSize(content);
    std::vector<unsigned char> pixels;
    int w = 0, h = 0;
    if (!layout.paint(pixels, w, h)) return;

    auto* texture = new (std::nothrow) Texture2D();
    if (!texture || !texture->initWithData(pixels.data(), w, h, true)) {
        delete texture;
        return;
    }
    // The label takes over the reference that came with `new`, hence no retain; the destructor or
    // the next rebuild releases it.
    _texture = texture;
    // The quad covers the content, while texture coordinates are fractions of the painted w by h
    // picture, which may differ in size. Content of 100 x 20 in a 128 x 32 picture ends at u =
    // 0.78125 and v = 0.625. The top corners take v = 0 because the first pixel row is the top
    // one.
    _quad.tl = {{0, content.height, 0}, {}, {0, 0}};
    _quad.bl = {{0, 0, 0}, {}, {0, content.height / h}};
    _quad.tr = {{content.width, content.height, 0}, {}, {content.width / w, 0}};
    _quad.br = {{content.width, 0, 0}, {}, {content.width / w, content.height / h}};
    // The assignments above blanked the vertex colours, so the tint has to be written after them.
    updateQuadColor();
}

void Label::updateQuadColor() {
    // Premultiplied to match the texture and the default blend function: white at opacity 128
    // gives (128, 128, 128, 128). The text colour is not involved, being already painted into the
    // pixels.
    const Color4B c = premultipliedColor(_displayedColor, _displayedOpacity);
    _quad.tl.colors = _quad.bl.colors = _quad.tr.colors = _quad.br.colors = c;
}

void Label::updateDisplayedColor(const Color3B& parentColor) {
    // The base call works out _displayedColor, which the quad then copies.
    Node::updateDisplayedColor(parentColor);
    updateQuadColor();
}

void Label::updateDisplayedOpacity(uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    updateQuadColor();
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (!renderer || !_texture) return;
    QuadCommand cmd;
    cmd.globalZOrder = _globalZOrder;
    cmd.texture = _texture;
    cmd.blendFunc = _blendFunc;
    // The command points at the label's own quad, not at a copy made here.
    cmd.quads = &_quad;
    cmd.quadCount = 1;
    cmd.modelView = transform;
    renderer->addCommand(cmd);
}

}  // namespace engine
