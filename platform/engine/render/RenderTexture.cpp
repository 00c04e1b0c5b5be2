/*
 * Redirects drawing into a frame buffer between begin() and end(), and draws the result through a
 * sprite. In queue mode the pair opens and closes a renderer group whose callbacks bind and unbind
 * the buffer when the queue runs; in immediate mode, or without a renderer, they do it on the
 * spot. Both calls must take the same branch, and _begun guards that pairing along with the pushed
 * matrix.
 */
#include "engine/render/RenderTexture.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/FrameBuffer.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLInternal.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {
Renderer* renderer() {
    return Director::getInstance()->getRenderer();
}
}  // namespace

RenderTexture* RenderTexture::create(int width, int height, DepthStencil depthStencil) {
    return createWith<RenderTexture>(
        [&](RenderTexture* rt) { return rt->initWithWidthAndHeight(width, height, depthStencil); });
}

bool RenderTexture::initWithWidthAndHeight(int width, int height, DepthStencil depthStencil) {
    if (!Node::init()) return false;
    _frameBuffer = FrameBuffer::create(width, height, depthStencil == DepthStencil::Depth24Stencil8);
    if (!_frameBuffer) return false;
    _frameBuffer->retain();
    Sprite* sprite = Sprite::createWithTexture(_frameBuffer->getTexture());
    if (!sprite) return false;
    sprite->setFlippedY(true);
    sprite->setBlendFunc(BlendFunc::alphaPremultiplied());
    setSprite(sprite);
    // Content replaced from a picture of another size: the sprite shows all of it.
    _frameBuffer->setRecreatedCallback([this] {
        // A replacement sprite that shows some other texture keeps its own rectangle.
        if (_sprite && _sprite->getTexture() == getTexture())
            _sprite->setTextureRect(Rect(Vec2(), getTexture()->getContentSize()));
    });
    return true;
}

RenderTexture::~RenderTexture() {
    if (_begun) Log::print("render", "render texture destroyed between begin() and end()");
    // Queued group callbacks may keep the frame buffer alive longer than this node, and the
    // recreated callback holds a plain `this`, so it is removed here.
    if (_frameBuffer) _frameBuffer->setRecreatedCallback(nullptr);
    safeRelease(_sprite);
    safeRelease(_frameBuffer);
}

void RenderTexture::setSprite(Sprite* sprite) {
    // Retained before the old one is released, so that setting the current sprite again cannot
    // destroy it when this is its last reference.
    safeRetain(sprite);
    safeRelease(_sprite);
    _sprite = sprite;
}

Texture2D* RenderTexture::getTexture() const {
    return _frameBuffer ? _frameBuffer->getTexture() : nullptr;
}
int RenderTexture::getPixelsWide() const {
    return _frameBuffer ? _frameBuffer->getWidth() : 0;
}
int RenderTexture::getPixelsHigh() const {
    return _frameBuffer ? _frameBuffer->getHeight() : 0;
}

void RenderTexture::setImmediateMode(bool immediate) {
    // A switch here would make end() take the other branch: a group pushed by begin() would stay
    // open, or a bound buffer would stay bound.
    if (_begun) {
        Log::print("render", "render texture mode cannot change between begin() and end()");
        return;
    }
    _immediate = immediate;
}

void RenderTexture::begin() {
    beginInternal(false, Color4F(), 1, 0);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    beginInternal(true, Color4F(r, g, b, a), 1, 0);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depth, int stencil) {
    beginInternal(true, Color4F(r, g, b, a), depth, stencil);
}

void RenderTexture::beginInternal(bool clear, const Color4F& color, float depth, int stencil) {
    if (_begun) {
        Log::print("render", "render texture begin() twice without end()");
        return;
    }
    Renderer* r = renderer();
    _begun = true;
    if (r) {
        // The matrix changes now rather than when the queue runs, because quads and triangles are
        // transformed as they are queued. end() pops it in either mode.
        r->pushMatrix(MatrixStack::ModelView);
        r->loadMatrix(MatrixStack::ModelView, Mat4());
    }
    FrameBuffer* fb = _frameBuffer;
    if (_immediate || !r) {
        // Draws what was queued earlier while the previous target is still bound; otherwise it
        // would land in this picture.
        if (r) r->render();
        // _begun stays set and the matrix stays pushed, so end() must still be called; it checks
        // for the context again itself.
        if (!GLContext::current()) return;
        fb->bind(r);
        if (clear) fb->clear(color, depth, stencil);
        return;
    }
    // The group's callbacks hold the frame buffer until the queue has run or been dropped, so a
    // render texture released before render() is still safe.
    RefPtr<FrameBuffer> keep(fb);
    GroupCommand group;
    group.globalZOrder = _globalZOrder;
    // The clear values are captured by copy, since this runs inside render(), after
    // beginInternal() has returned.
    group.onBegin = [keep, r, clear, color, depth, stencil] {
        keep->bind(r);
        if (clear) keep->clear(color, depth, stencil);
    };
    group.onEnd = [keep, r] { keep->unbind(r); };
    r->pushGroup(group);
}

void RenderTexture::end() {
    if (!_begun) {
        Log::print("render", "render texture end() without begin()");
        return;
    }
    _begun = false;
    Renderer* r = renderer();
    if (r) r->popMatrix(MatrixStack::ModelView);
    FrameBuffer* fb = _frameBuffer;
    if (_immediate || !r) {
        // Commands queued since begin() must run before the unbind, or they would draw into the
        // target bound next.
        if (r) r->render();
        if (GLContext::current()) fb->unbind(r);
        return;
    }
    r->popGroup();
}

void RenderTexture::clear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a);
    end();
}

Image* RenderTexture::newImage(bool flipImage) const {
    return _frameBuffer->newImage(flipImage);
}

bool RenderTexture::readInto(Image* image) const {
    return _frameBuffer->readInto(image);
}

bool RenderTexture::saveToFile(const std::string& path, bool isRGB) const {
    // Read-back gives the bottom row first, while picture files start at the top, hence the flip.
    // The image comes with one reference, which is released below whether or not the save worked.
    Image* image = newImage(true);
    if (!image) {
        Log::print("render", "%s: nothing read back to save", path.c_str());
        return false;
    }
    bool ok = image->saveToFile(path, isRGB);
    image->release();
    return ok;
}

void RenderTexture::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // The sprite is not a child, so the node's own visit does not reach it; it is visited here
    // with this node's transform as parent.
    if (_sprite) _sprite->visit(renderer, transform, flags);
}

}  // namespace engine
