#pragma once
// Composition on render textures, shared by the painting widgets (colouring layer, star line,
// nail). Each step opens a render texture in the engine's immediate mode, draws nodes into it and
// closes it, which draws at once: the picture is ready in the same frame and can be read back.
// Hidden nodes (masks, canvases, pattern layers) are shown only for the moment they are drawn.
// Main thread; must not run while the renderer executes its queue.

#include <initializer_list>

#include "engine/math/BlendFunc.h"
#include "engine/math/Rect.h"
#include "engine/math/Size.h"

namespace engine {
class Node;
class RenderTexture;
}  // namespace engine

class QZSprite;

class PaintComposer {
  public:
    PaintComposer() = delete;

    // (destination alpha, zero): the source survives only where what is below is opaque.
    static constexpr engine::BlendFunc kMaskMultiply{engine::blend::DST_ALPHA, engine::blend::ZERO};
    // (zero, source alpha): what is below survives only where the source is opaque.
    static constexpr engine::BlendFunc kKeepWhereOpaque{engine::blend::ZERO, engine::blend::SRC_ALPHA};
    // (zero, destination alpha).
    static constexpr engine::BlendFunc kOverlayDarken{engine::blend::ZERO, engine::blend::DST_ALPHA};

    // A transparent w x h texture (sizes truncated) set up by initRenderProperties; null (logged).
    static engine::RenderTexture* createTexture(const engine::Size& size);
    // Anchor in the middle, kept for positioning, at half the size; anti-aliased texture.
    static void initRenderProperties(engine::RenderTexture* texture, const engine::Size& size);
    // Shows the node, draws it into the render texture that is open, hides it again.
    static void visitNode(engine::Node* node);
    // Opens `target` at once (cleared to transparent first when asked), draws each node with
    // visitNode, closes it. Null nodes are skipped; nothing happens without a target.
    static void drawInto(engine::RenderTexture* target, bool clear,
                         std::initializer_list<engine::Node*> nodes);
    // The same limited to `box` (pixels of the target, y up): the clear and the drawing leave the
    // rest of the target as it was. An empty box (after clipping to the target) draws nothing.
    static void drawInto(engine::RenderTexture* target, bool clear,
                         std::initializer_list<engine::Node*> nodes, const engine::Rect& box);
    // `target` becomes a picture of `source` alone; whether `source` shows is kept.
    static void copyInto(engine::Node* source, engine::RenderTexture* target);
    static void clear(engine::RenderTexture* target);
    // A framework-sprite copy of a layout node, for masks and pictures drawn into textures
    // (autoreleased); null for a node without the mix-in or one that is no sprite.
    static QZSprite* cloneSprite(engine::Node* node);
};
