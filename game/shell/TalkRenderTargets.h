#pragma once
// The intro talk's two window-sized render targets (the sharp copy of the scene and its blurred
// copy), kept across talks and drawn into again. Making such a target cost the frame thread up to
// 8 ms on llvmpipe, most of it the new texture storage and its first touch, twice in every talk's
// change; the application holds them for the run instead and makes them at launch.
//
// What it holds: two render textures of 1363 x 768, each a frame buffer's target texture and its
// shown copy, RGBA8888: four textures of 4 MB, about 16.8 MB in all.
//
// A target is handed out only while nothing else holds it: a talk that still shows its blurred
// copy (fading out at its end) keeps it, and a second talk at that time gets a new one of its own.
// Targets made on an earlier GL context (its serial differs) are let go and made again. A target
// handed out keeps its previous picture: the taker clears what it draws over. Main thread only.

#include <cstddef>

namespace engine {
class RenderTexture;
}

class TalkRenderTargets {
  public:
    enum Slot { kSharp = 0, kBlurred = 1, kSlotCount = 2 };

    static constexpr int kWidth = 1363;
    static constexpr int kHeight = 768;

    TalkRenderTargets() = default;
    ~TalkRenderTargets();
    TalkRenderTargets(const TalkRenderTargets&) = delete;
    TalkRenderTargets& operator=(const TalkRenderTargets&) = delete;

    // Makes every slot's target that is missing or from an earlier context, now (at launch, so
    // that no talk's frame pays for it). Nothing without a GL context.
    void prepare();
    // The slot's kept target when nothing else holds it (no parent, no other reference): its
    // actions stopped, its sprite shown at full opacity. Otherwise a new target of the same size,
    // which the slot keeps when it had none that could be used. Smooth sampling either way. Null
    // (logged by the engine) without a GL context. The caller retains what it keeps.
    engine::RenderTexture* take(Slot slot);
    // The slot's kept target, or null; nothing is made or handed out.
    engine::RenderTexture* peek(Slot slot) const;
    // The bytes of texture storage the kept targets hold.
    size_t heldBytes() const;
    void clear();

  private:
    // The slot's target, made again when missing or from an earlier context.
    engine::RenderTexture* kept(Slot slot);

    struct Kept {
        engine::RenderTexture* target = nullptr;  // owned: one reference, not autoreleased
        unsigned long contextSerial = 0;          // the GL context it was made on
    };
    Kept _kept[kSlotCount];
};
