/*
 * Each slot caches one render target, made on first request and reused while the same GL context
 * is current. A taker gets the cached target if nobody else uses it, otherwise a temporary one
 * that the cache never records. Calling prepare early moves the creation cost away from the first
 * take.
 */
#include "game/shell/TalkRenderTargets.h"

#include <new>

#include "engine/render/GLContext.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

namespace {

void smoothSampling(engine::RenderTexture* target) {
    if (target && target->getTexture()) target->getTexture()->setAntiAliasTexParameters();
}

}  // namespace

TalkRenderTargets::~TalkRenderTargets() {
    clear();
}

void TalkRenderTargets::prepare() {
    for (int slot = 0; slot < kSlotCount; ++slot) kept(static_cast<Slot>(slot));
}

engine::RenderTexture* TalkRenderTargets::kept(Slot slot) {
    engine::GLContext* context = engine::GLContext::current();
    if (!context || slot < 0 || slot >= kSlotCount) return nullptr;
    Kept& kept = _kept[slot];
    // A changed serial means a new context, so the target is replaced even though the pointer is
    // still set.
    if (kept.target && kept.contextSerial == context->getSerial()) return kept.target;
    // Its GL objects belonged to the context that made it.
    engine::safeRelease(kept.target);
    auto* target = new (std::nothrow) engine::RenderTexture();
    if (!target) return nullptr;
    if (!target->initWithWidthAndHeight(kWidth, kHeight, engine::RenderTexture::DepthStencil::None)) {
        target->release();
        return nullptr;
    }
    smoothSampling(target);
    // The reference from new becomes the slot's own, which is why a count of 1 in take means that
    // no one else holds the target.
    kept.target = target;
    kept.contextSerial = context->getSerial();
    return target;
}

engine::RenderTexture* TalkRenderTargets::take(Slot slot) {
    engine::RenderTexture* target = kept(slot);
    if (target && !target->getParent() && target->getReferenceCount() == 1) {
        // The previous taker may have left it fading or hidden, so actions, visibility and opacity
        // are reset. The drawn pixels are not cleared here.
        target->stopAllActions();
        target->setVisible(true);
        if (engine::Sprite* sprite = target->getSprite()) {
            sprite->setOpacity(255);
            sprite->setVisible(true);
        }
        return target;
    }
    // Still shown or held elsewhere: a target of its own for this taker, let go when it is done.
    engine::RenderTexture* fresh = engine::RenderTexture::create(kWidth, kHeight);
    smoothSampling(fresh);
    return fresh;
}

engine::RenderTexture* TalkRenderTargets::peek(Slot slot) const {
    // Neither creates a target nor compares the context, so the result may be null or belong to an
    // earlier context.
    return slot >= 0 && slot < kSlotCount ? _kept[slot].target : nullptr;
}

size_t TalkRenderTargets::heldBytes() const {
    size_t bytes = 0;
    for (const Kept& kept : _kept) {
        if (!kept.target) continue;
        // The frame buffer's target texture and the copy its sprite shows.
        bytes += 2 * static_cast<size_t>(kept.target->getPixelsWide()) *
                 static_cast<size_t>(kept.target->getPixelsHigh()) * 4;
    }
    return bytes;
}

void TalkRenderTargets::clear() {
    for (Kept& kept : _kept) {
        engine::safeRelease(kept.target);
        kept.contextSerial = 0;
    }
}
