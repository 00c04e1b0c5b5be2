#include "framework/utils/QZRenderTargetPool.h"

#include <new>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vec2.h"
#include "engine/render/GLContext.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

namespace {

struct Kept {
    engine::RenderTexture* target;  // retained
    bool depthStencil;
    // What a new target holds of its texture (its frame buffer and its sprite): more means the
    // picture is shown or cached somewhere.
    unsigned textureHolders;
    engine::Vec2 anchor;
    bool ignoreAnchor;
    unsigned long contextSerial;  // the GL context its objects belong to
};

std::vector<Kept>& kept() {
    static std::vector<Kept> k;
    return k;
}

// Lets go of the targets made on another context than the current one (all of them without a
// context): their GL names mean nothing there, and a target drawn into would show nothing.
void dropStale() {
    const engine::GLContext* context = engine::GLContext::current();
    std::vector<Kept>& all = kept();
    for (auto it = all.begin(); it != all.end();) {
        if (context && it->contextSerial == context->getSerial()) {
            ++it;
            continue;
        }
        engine::RenderTexture* stale = it->target;
        it = all.erase(it);
        stale->release();  // a holder keeps its own for as long as it needs it
    }
}

bool sameKind(const Kept& k, int width, int height, bool depthStencil) {
    return k.depthStencil == depthStencil && k.target->getPixelsWide() == width &&
           k.target->getPixelsHigh() == height;
}

bool unused(const Kept& k) {
    const engine::RenderTexture* t = k.target;
    const engine::Texture2D* texture = t->getTexture();
    return t->getReferenceCount() == 1 && !t->getParent() && !t->isBegun() && texture &&
           texture->getReferenceCount() == k.textureHolders && t->getSprite() &&
           t->getSprite()->getTexture() == texture;
}

// A reused target stands as a new one does: callers place, scale, filter, fade and shade it each
// their own way (a talk fades its blurred copy out and runs a blur program on its sharp one).
void standAsNew(const Kept& k) {
    engine::RenderTexture* t = k.target;
    t->stopAllActions();
    t->setPosition(engine::Vec2(0, 0));
    t->setScale(1);
    t->setRotation(0);
    t->setAnchorPoint(k.anchor);
    t->setIgnoreAnchorPointForPosition(k.ignoreAnchor);
    t->setVisible(true);
    t->setOpacity(255);
    t->setColor(engine::Color3B::white());
    t->setTag(engine::Node::INVALID_TAG);
    t->setImmediateMode(false);
    t->getTexture()->setTexParameters(engine::Texture2D::TexParams());
    // Its sprite as the render texture sets it up: centred on the node, flipped in Y, blended as
    // premultiplied, through the shared default program.
    engine::Sprite* sprite = t->getSprite();
    sprite->stopAllActions();
    sprite->setPosition(engine::Vec2(0, 0));
    sprite->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    sprite->setScale(1);
    sprite->setRotation(0);
    sprite->setVisible(true);
    sprite->setOpacity(255);
    sprite->setColor(engine::Color3B::white());
    sprite->setFlippedX(false);
    sprite->setFlippedY(true);
    sprite->setBlendFunc(engine::BlendFunc::alphaPremultiplied());
    sprite->setGLProgramState(nullptr);
}

engine::RenderTexture* make(int width, int height, bool depthStencil) {
    // Not autoreleased: a target given back within the frame it was made in is free at once.
    auto* target = new (std::nothrow) engine::RenderTexture();
    const auto kind = depthStencil ? engine::RenderTexture::DepthStencil::Depth24Stencil8
                                   : engine::RenderTexture::DepthStencil::None;
    if (!target || !target->initWithWidthAndHeight(width, height, kind)) {
        delete target;
        return nullptr;
    }
    const engine::GLContext* context = engine::GLContext::current();
    if (context && kept().size() < QZRenderTargetPool::kMaxKept) {
        target->retain();
        kept().push_back(Kept{target, depthStencil, target->getTexture()->getReferenceCount(),
                              target->getAnchorPoint(), target->isIgnoreAnchorPointForPosition(),
                              context->getSerial()});
    }
    return target;
}

}  // namespace

engine::RenderTexture* QZRenderTargetPool::take(int width, int height, bool depthStencil) {
    dropStale();
    for (const Kept& k : kept()) {
        if (!sameKind(k, width, height, depthStencil) || !unused(k)) continue;
        standAsNew(k);
        k.target->retain();
        return k.target;
    }
    return make(width, height, depthStencil);
}

bool QZRenderTargetPool::prepare(int width, int height, bool depthStencil, size_t free) {
    if (freeCount(width, height, depthStencil) >= free || kept().size() >= kMaxKept) return false;
    engine::RenderTexture* target = make(width, height, depthStencil);
    if (!target) return false;
    target->release();  // only the pool's
    return true;
}

size_t QZRenderTargetPool::keptCount(int width, int height, bool depthStencil) {
    dropStale();
    size_t n = 0;
    for (const Kept& k : kept())
        if (sameKind(k, width, height, depthStencil)) ++n;
    return n;
}

size_t QZRenderTargetPool::freeCount(int width, int height, bool depthStencil) {
    dropStale();
    size_t n = 0;
    for (const Kept& k : kept())
        if (sameKind(k, width, height, depthStencil) && unused(k)) ++n;
    return n;
}

size_t QZRenderTargetPool::heldBytes() {
    size_t bytes = 0;
    for (const Kept& k : kept()) {
        const size_t pixels =
            static_cast<size_t>(k.target->getPixelsWide()) * static_cast<size_t>(k.target->getPixelsHigh());
        bytes += pixels * 4 * (k.depthStencil ? 3 : 2);
    }
    return bytes;
}

void QZRenderTargetPool::releaseAll() {
    std::vector<Kept> all;
    all.swap(kept());
    for (Kept& k : all) k.target->release();
}
