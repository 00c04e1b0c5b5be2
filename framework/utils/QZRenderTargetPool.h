#pragma once
// Render targets kept for the run, so that a tap or a talk that needs a picture of the window's
// size (the photo card, the screenshot for sharing, the intro talk's sharp and blurred copies)
// draws into one made earlier instead of making its own: a new target costs llvmpipe two textures
// (and a depth and stencil buffer) to allocate, touch and clear, several milliseconds of the
// frame thread each. At most kMaxKept are kept; a target is handed out again only while nothing
// but the pool holds it or its texture (no parent, no sprite, no cache entry), so a picture still
// shown (also one fading out) is never drawn over. Targets made on an earlier GL context are let
// go and made again. Its content is what was last drawn: the caller clears it. The application
// lets the pool go at its end. Main thread, GL.

#include <cstddef>

namespace engine {
class RenderTexture;
}

class QZRenderTargetPool {
  public:
    // The capture's and the screenshot's (1363 x 768 with depth and stencil, 12.6 MB each), the
    // talk's two (1363 x 768, 8.4 MB each) and the album's (1024 x 768, 6.3 MB).
    static constexpr size_t kMaxKept = 5;

    // A target of width x height (with depth and stencil when asked) that nothing else uses: a kept
    // one, put back to how a new one stands (place, scale, opacity, colour, actions, sampling, its
    // sprite), or a new one, kept while there is room. The caller owns one reference. Null (logged
    // by the render texture) when none can be made.
    static engine::RenderTexture* take(int width, int height, bool depthStencil);
    // Makes one more target of that kind when fewer than `free` are unused and there is room: for
    // a frame with time to spare before a tap that will take them. True when one was made.
    static bool prepare(int width, int height, bool depthStencil, size_t free);
    // How many of that kind are kept, and how many of those nothing else uses.
    static size_t keptCount(int width, int height, bool depthStencil);
    static size_t freeCount(int width, int height, bool depthStencil);
    // The bytes of GL storage the kept targets hold: each one's texture, the copy its sprite
    // shows, and its depth and stencil buffer.
    static size_t heldBytes();
    // Lets go of every kept target; those still in use live on with their holders (the
    // application's end, tests).
    static void releaseAll();
};
