/*
 * Draws one rectangle of a texture as a single quad, kept up to date in _quad and handed to the
 * renderer by draw. The init variants find a texture or frame and lead to the three-argument
 * initWithTexture, which resets the look, takes the texture and then sets the rectangle.
 * setTexture chooses blend and colour mode, setTextureRect fills in the corners' texture
 * coordinates and positions, and updateColor their colours. The texture has to be in place before
 * the rectangle, because the coordinates are divided by its pixel size.
 */
#include "engine/render/Sprite.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

Sprite* Sprite::create() {
    return createAndInit<Sprite>();
}

Sprite* Sprite::create(const std::string& filename) {
    return createWith<Sprite>([&](Sprite* s) { return s->initWithFile(filename); });
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    return createWith<Sprite>([&](Sprite* s) { return s->initWithFile(filename, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return createWith<Sprite>([&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return createWith<Sprite>([&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return createWith<Sprite>([&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    return createWith<Sprite>([&](Sprite* s) { return s->initWithSpriteFrameName(frameName); });
}

Sprite::Sprite() {
    _anchorPoint = Vec2(0.5f, 0.5f);
}

Sprite::~Sprite() {
    safeRelease(_texture);
    safeRelease(_programState);
}

bool Sprite::init() {
    // A sprite without a texture is valid: it has an empty rectangle until one is set, and draw
    // substitutes the white texture.
    return initWithTexture(nullptr, Rect(), false);
}

bool Sprite::initWithFile(const std::string& filename) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture) {
        Log::print("sprite", "%s: sprite picture could not be loaded", filename.c_str());
        return false;
    }
    return initWithTexture(texture, Rect(Vec2(), texture->getContentSize()), false);
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture) {
        Log::print("sprite", "%s: sprite picture could not be loaded", filename.c_str());
        return false;
    }
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) {
        Log::print("sprite", "sprite from a null texture");
        return false;
    }
    return initWithTexture(texture, Rect(Vec2(), texture->getContentSize()), false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    return initWithTexture(texture, rect, false);
}

// Brings a reused sprite back to its starting look, so that flips, offset, colour and opacity from
// an earlier picture do not leak into the next. A program state set before is kept.
void Sprite::resetForInit() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _flippedX = _flippedY = false;
    _unflippedOffsetPositionFromCenter = Vec2();
    Node::setColor(Color3B::white());
    Node::setOpacity(255);
    _blendFunc = BlendFunc::alphaPremultiplied();
    _opacityModifyRGB = true;
}

// The common end of the init variants. It accepts a null texture, unlike the one-argument version,
// which needs a texture to take the size from.
bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    resetForInit();
    setTexture(texture);
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        Log::print("sprite", "sprite from a null sprite frame");
        return false;
    }
    bool ok = initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated());
    // Has to follow initWithTexture, which zeroes the trim offset and uses the trimmed size as
    // content size; this call puts in the frame's own offset and original size.
    setSpriteFrame(frame);
    return ok;
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        Log::print("sprite", "sprite frame \"%s\" not in the cache", frameName.c_str());
        return false;
    }
    return initWithSpriteFrame(frame);
}

// On a failed load the old texture and rectangle stay as they are. On success the rectangle is
// reset to the whole new picture, unlike the pointer version, which leaves it alone.
void Sprite::setTexture(const std::string& filename) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture) {
        Log::print("sprite", "%s: sprite picture could not be loaded", filename.c_str());
        return;
    }
    setTexture(texture);
    setTextureRect(Rect(Vec2(), texture->getContentSize()));
}

void Sprite::setTexture(Texture2D* texture) {
    if (texture != _texture) {
        // The new texture is retained before the old one is released, so it cannot be lost if the
        // old one held the last reference to something it depends on.
        safeRetain(texture);
        safeRelease(_texture);
        _texture = texture;
    }
    // Runs even for an unchanged texture, so each call replaces the current blend function and
    // colour mode with the texture's defaults.
    updateBlendFromTexture();
}

// Blend function and vertex colours must agree: premultiplied textures need colours already scaled
// by opacity, others the plain colour. No texture counts as premultiplied.
void Sprite::updateBlendFromTexture() {
    bool premultiplied = !_texture || _texture->hasPremultipliedAlpha();
    _blendFunc = premultiplied ? BlendFunc::alphaPremultiplied() : BlendFunc::alphaNonPremultiplied();
    _opacityModifyRGB = premultiplied;
    updateColor();
}

void Sprite::setTextureRect(const Rect& rect) {
    setTextureRect(rect, false, rect.size);
}

// The rect is the part stored in the texture, untrimmedSize the picture's size before transparent
// margins were cut off. The latter becomes the content size, so layout and anchor ignore the
// trimming. The rect is given in the upright picture's width and height even when it is stored
// rotated.
void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    // The flag, content size and _rect are stored first because setTextureCoords and
    // updatePositions read them.
    _rectRotated = rotated;
    setContentSize(untrimmedSize);
    _untrimmedSize = untrimmedSize;
    _rect = rect;
    setTextureCoords(rect);
    updatePositions();
}

// Places the trimmed rectangle inside the content size. Size 100x80, rect 60x40 and offset (5,
// -10) give 5 + 20 = 25 and -10 + 20 = 10. Flipped in x it is -5 + 20 = 15, which equals the
// former right margin of 100 - 25 - 60, so the margins mirror along with the picture.
void Sprite::updatePositions() {
    Vec2 relative = _unflippedOffsetPositionFromCenter;
    if (_flippedX) relative.x = -relative.x;
    if (_flippedY) relative.y = -relative.y;
    _offsetPosition.x = relative.x + (_contentSize.width - _rect.size.width) / 2;
    _offsetPosition.y = relative.y + (_contentSize.height - _rect.size.height) / 2;
    setVertexRect(_rect);
}

// Takes only the size from the rect, whose origin is a place in the texture; the position comes
// from _offsetPosition.
void Sprite::setVertexRect(const Rect& rect) {
    float x1 = _offsetPosition.x, y1 = _offsetPosition.y;
    float x2 = x1 + rect.size.width, y2 = y1 + rect.size.height;
    _quad.bl.vertices = {x1, y1, 0};
    _quad.br.vertices = {x2, y1, 0};
    _quad.tl.vertices = {x1, y2, 0};
    _quad.tr.vertices = {x2, y2, 0};
}

// Flipping is done here by swapping coordinates, not by a negative scale, so children are not
// mirrored.
void Sprite::setTextureCoords(const Rect& rect) {
    float w = _texture ? static_cast<float>(_texture->getPixelsWide()) : 1;
    float h = _texture ? static_cast<float>(_texture->getPixelsHigh()) : 1;
    if (!_texture) {
        // The white placeholder: any coordinates inside it.
        for (V3F_C4B_T2F* v : {&_quad.bl, &_quad.br, &_quad.tl, &_quad.tr}) v->texCoords = {0.5f, 0.5f};
        return;
    }
    // A rotated picture occupies its height across the texture and its width down it. Origin (10,
    // 20) and size 60x40 in a 200x100 texture give left 0.05, right 50/200 = 0.25, top 0.2 and
    // bottom 80/100 = 0.8.
    if (_rectRotated) {
        float left = rect.origin.x / w, right = (rect.origin.x + rect.size.height) / w;
        float top = rect.origin.y / h, bottom = (rect.origin.y + rect.size.width) / h;
        // The sprite's x axis runs down the texture here, so a horizontal flip swaps top and
        // bottom, and a vertical one left and right.
        if (_flippedX) std::swap(top, bottom);
        if (_flippedY) std::swap(left, right);
        _quad.bl.texCoords = {left, top};
        _quad.br.texCoords = {left, bottom};
        _quad.tl.texCoords = {right, top};
        _quad.tr.texCoords = {right, bottom};
    } else {
        // The texture's v coordinate grows downwards while node y grows upwards, so the upper
        // corners get the smaller v.
        float left = rect.origin.x / w, right = (rect.origin.x + rect.size.width) / w;
        float top = rect.origin.y / h, bottom = (rect.origin.y + rect.size.height) / h;
        if (_flippedX) std::swap(left, right);
        if (_flippedY) std::swap(top, bottom);
        _quad.bl.texCoords = {left, bottom};
        _quad.br.texCoords = {right, bottom};
        _quad.tl.texCoords = {left, top};
        _quad.tr.texCoords = {right, top};
    }
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        Log::print("sprite", "sprite frame \"%s\" not in the cache", frameName.c_str());
        return;
    }
    setSpriteFrame(frame);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // Set before setTextureRect, which works out the corner positions from it.
    _unflippedOffsetPositionFromCenter = frame->getOffset();
    // Frames from the same texture skip setTexture, so stepping through them keeps a blend
    // function set by hand.
    if (frame->getTexture() != _texture) setTexture(frame->getTexture());
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

// Describes what is shown now, with the unflipped offset; flips are not part of the frame.
SpriteFrame* Sprite::getSpriteFrame() const {
    if (!_texture) return nullptr;
    return SpriteFrame::createWithTexture(_texture, _rect, _rectRotated, _unflippedOffsetPositionFromCenter,
                                          _contentSize);
}

// Compares texture and rectangle exactly; rotation, offset and original size are not looked at.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    if (!frame) return false;
    const Rect& r = frame->getRect();
    return frame->getTexture() == _texture && r.origin.x == _rect.origin.x && r.origin.y == _rect.origin.y &&
           r.size.width == _rect.size.width && r.size.height == _rect.size.height;
}

void Sprite::setFlippedX(bool flipped) {
    if (_flippedX == flipped) return;
    _flippedX = flipped;
    // Both the texture coordinates and the trim offset depend on the flip, so the whole rectangle
    // is set again with its current values.
    setTextureRect(_rect, _rectRotated, _contentSize);
}

void Sprite::setFlippedY(bool flipped) {
    if (_flippedY == flipped) return;
    _flippedY = flipped;
    setTextureRect(_rect, _rectRotated, _contentSize);
}

void Sprite::setGLProgramState(GLProgramState* state) {
    // Retaining first keeps the state alive when the same one is set again. Null returns the
    // sprite to the default program.
    safeRetain(state);
    safeRelease(_programState);
    _programState = state;
}

// The fallback is returned but not stored, so asking for the state does not change what draw
// submits.
GLProgramState* Sprite::getGLProgramState() const {
    if (_programState) return _programState;
    return GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
}

void Sprite::setGLProgram(GLProgram* program) {
    // The shared state keeps sprites of one program batching together.
    setGLProgramState(program ? GLProgramState::getOrCreateWithGLProgram(program) : nullptr);
}

GLProgram* Sprite::getGLProgram() const {
    GLProgramState* state = getGLProgramState();
    return state ? state->getGLProgram() : nullptr;
}

void Sprite::setOpacityModifyRGB(bool value) {
    _opacityModifyRGB = value;
    updateColor();
}

void Sprite::updateDisplayedOpacity(uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    updateColor();
}

void Sprite::updateDisplayedColor(const Color3B& parentColor) {
    Node::updateDisplayedColor(parentColor);
    updateColor();
}

// Writes the displayed colour, which already includes the parents' share, into all four corners.
// It must run after any change of colour, opacity or _opacityModifyRGB.
void Sprite::updateColor() {
    const Color4B c = _opacityModifyRGB ? premultipliedColor(_displayedColor, _displayedOpacity)
                                        : Color4B(_displayedColor, _displayedOpacity);
    _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = c;
}

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (!renderer) return;
    QuadCommand cmd;
    cmd.globalZOrder = _globalZOrder;
    // The white texture leaves just the vertex colour visible, so an untextured sprite draws as a
    // plain coloured rectangle.
    cmd.texture = _texture ? _texture : TextureCache::getInstance()->getWhiteTexture();
    cmd.programState = _programState;
    cmd.blendFunc = _blendFunc;
    cmd.quads = &_quad;
    cmd.quadCount = 1;
    cmd.modelView = transform;
    renderer->addCommand(cmd);
}

}  // namespace engine
