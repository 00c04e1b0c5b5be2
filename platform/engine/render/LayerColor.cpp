/*
 * Draws a rectangle of one colour as a single quad over a white texture, so the vertex colours
 * alone decide what is seen. The corners follow the content size and the colours follow the
 * displayed colour and opacity; each is rewritten when its source changes, leaving draw() only to
 * submit the quad. Subclasses shade the rectangle differently by overriding updateColor().
 */
#include "engine/render/LayerColor.h"

#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

namespace engine {

LayerColor* LayerColor::create() {
    return createAndInit<LayerColor>();
}

LayerColor* LayerColor::create(const Color4B& color) {
    return createWith<LayerColor>([&](LayerColor* l) { return l->initWithColor(color); });
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return createWith<LayerColor>([&](LayerColor* l) { return l->initWithColor(color, width, height); });
}

bool LayerColor::init() {
    return initWithColor(Color4B(0, 0, 0, 0));
}

bool LayerColor::initWithColor(const Color4B& color) {
    // Layer::init() has to run before the content size is read, since that size becomes the
    // rectangle.
    if (!Layer::init()) return false;
    return initWithColor(color, getContentSize().width, getContentSize().height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    _blendFunc = BlendFunc::alphaNonPremultiplied();
    // Real and displayed values are set together, so updateColor() below sees the new colour
    // without waiting for a parent to pass one down.
    _realColor = _displayedColor = Color3B(color.r, color.g, color.b);
    _realOpacity = _displayedOpacity = color.a;
    // All corners sample the middle of the texture; these coordinates stay the same at any size.
    for (V3F_C4B_T2F* v : {&_quad.bl, &_quad.br, &_quad.tl, &_quad.tr}) v->texCoords = {0.5f, 0.5f};
    setContentSize(Size(width, height));
    updateColor();
    return true;
}

void LayerColor::changeWidth(float width) {
    setContentSize(Size(width, _contentSize.height));
}
void LayerColor::changeHeight(float height) {
    setContentSize(Size(_contentSize.width, height));
}
void LayerColor::changeWidthAndHeight(float width, float height) {
    setContentSize(Size(width, height));
}

void LayerColor::setContentSize(const Size& size) {
    // The base call comes first because updateVertices() reads _contentSize.
    Layer::setContentSize(size);
    updateVertices();
}

// The origin is the bottom-left corner with y up: a 200 x 100 layer has its top-right vertex at
// (200, 100).
void LayerColor::updateVertices() {
    float w = _contentSize.width, h = _contentSize.height;
    _quad.bl.vertices = {0, 0, 0};
    _quad.br.vertices = {w, 0, 0};
    _quad.tl.vertices = {0, h, 0};
    _quad.tr.vertices = {w, h, 0};
}

void LayerColor::updateDisplayedColor(const Color3B& parentColor) {
    Layer::updateDisplayedColor(parentColor);
    updateColor();
}

void LayerColor::updateDisplayedOpacity(uint8_t parentOpacity) {
    Layer::updateDisplayedOpacity(parentOpacity);
    updateColor();
}

// The colour stays straight, as the default blend function multiplies by alpha itself.
void LayerColor::updateColor() {
    Color4B c(_displayedColor, _displayedOpacity);
    _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = c;
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (!renderer) return;
    QuadCommand cmd;
    cmd.globalZOrder = _globalZOrder;
    cmd.texture = TextureCache::getInstance()->getWhiteTexture();
    cmd.blendFunc = _blendFunc;
    cmd.quads = &_quad;
    cmd.quadCount = 1;
    cmd.modelView = transform;
    renderer->addCommand(cmd);
}

}  // namespace engine
