#include "framework/utils/QZRenderTargetPool.h"

#include <new>
#include <vector>

#include "engine/math/Vec2.h"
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
};

std::vector<Kept>& kept() {
    static std::vector<Kept> k;
    return k;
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

// A reused target stands as a new one does: callers place, scale and filter it each their own way.
void standAsNew(const Kept& k) {
    engine::RenderTexture* t = k.target;
    t->setPosition(engine::Vec2(0, 0));
    t->setScale(1);
    t->setRotation(0);
    t->setAnchorPoint(k.anchor);
    t->setIgnoreAnchorPointForPosition(k.ignoreAnchor);
    t->setVisible(true);
    t->setTag(engine::Node::INVALID_TAG);
    t->setImmediateMode(false);
    t->getTexture()->setTexParameters(engine::Texture2D::TexParams());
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
    if (kept().size() < QZRenderTargetPool::kMaxKept) {
        target->retain();
        kept().push_back(Kept{target, depthStencil, target->getTexture()->getReferenceCount(),
                              target->getAnchorPoint(), target->isIgnoreAnchorPointForPosition()});
    }
    return target;
}

}  // namespace

engine::RenderTexture* QZRenderTargetPool::take(int width, int height, bool depthStencil) {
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
    size_t n = 0;
    for (const Kept& k : kept())
        if (sameKind(k, width, height, depthStencil)) ++n;
    return n;
}

size_t QZRenderTargetPool::freeCount(int width, int height, bool depthStencil) {
    size_t n = 0;
    for (const Kept& k : kept())
        if (sameKind(k, width, height, depthStencil) && unused(k)) ++n;
    return n;
}

void QZRenderTargetPool::releaseAll() {
    std::vector<Kept> all;
    all.swap(kept());
    for (Kept& k : all) k.target->release();
}
