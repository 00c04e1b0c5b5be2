#pragma once
// The framework layer: the engine layer with the interaction mix-in. It adds
// - a clip area drawn with the GL scissor test (nested clip areas intersect; screen captures read
//   the capture state of QZUtils so that the picture is clipped like the screen);
// - a protected child container, drawn between the negative-z children and the others but kept
//   out of the child list;
// - the content rectangle of its framework children, texture loads and suffix swaps forwarded to
//   them, and cloning.
// Opacity and colour cascading are on, so the press effect and the fades change the layer as one
// unit. Content size: the visible size (engine layer default). Main thread only.

#include "engine/core/Layer.h"
#include "engine/math/Rect.h"
#include "framework/base/QZBase.h"

namespace engine {
class Renderer;
}

class QZLayer : public engine::Layer, public QZBase {
  public:
    // Null when allocation or initialisation fails; otherwise autoreleased.
    ENGINE_CREATE_FUNC(QZLayer)
    QZLayer();
    ~QZLayer() override;
    // The engine layer's initialisation; subclasses call it from theirs.
    bool init() override;

    int getQZInstanceType() const override { return kInstanceLayer; }
    using engine::Layer::update;

    // --- lifecycle (each forwards to the protected node after the engine step) ---
    void onEnter() override;
    void onExit() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void cleanup() override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const engine::Color3B& parentColor) override;
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;

    void visit(engine::Renderer* renderer, const engine::Mat4& parentTransform,
               uint32_t parentFlags) override;
    using engine::Layer::visit;

    // --- clipping ---
    // Switches clipping on with `rect` in the layer's own space, or in its parent's space.
    void setClipArea(const engine::Rect& rect, bool inParentSpace = false);
    // Switches clipping without changing the rectangle.
    void setClipEnabled(bool enabled) { _clipEnabled = enabled; }
    bool isClipAreaEnabled() const { return _clipEnabled; }
    const engine::Rect& getClipRect() const { return _clipRect; }
    bool isClipInParentSpace() const { return _clipInParentSpace; }
    // The scissor box (screen pixels) applied by the last normal (non-capture) draw; (0, 0, 0, 0)
    // when the clip area missed the enclosing one.
    const engine::Rect& getScissorBox() const { return _scissorBox; }

    // --- protected node ---
    bool hasProtectedNode() const { return _protectedNode != nullptr; }
    // Created on first use (a plain node with cascading on, retained by the layer, no parent). It
    // enters and leaves only with the layer: made while the layer runs, it enters at the next enter.
    engine::Node* getProtectedNode();

    // --- content rectangles ---
    // Hook to widen the content rectangle (world space); the layer's own version changes nothing.
    virtual void initContentRectInWorldEdge(float* minX, float* minY, float* maxX, float* maxY);
    // Shows the layer, then every framework child loads.
    void loadSpriteTexture(bool async) override;
    // Hides the layer, then every framework child unloads.
    void unloadSpriteTexture() override;
    engine::Size getContentScaleSize() override;
    // Bounding box of the framework children in world space (widened by the hook); the layer's own
    // rectangle when there are none.
    engine::Rect getContentRectInWorld() override;
    engine::Rect getContentRectInNode() override;
    virtual engine::Rect getSelfRectInWorld();
    // (0, 0, content size).
    virtual engine::Rect getSelfRectInNode();

    // A new layer with the content size, anchor setting, mix-in properties, protected children and
    // children of this one; null (logged) when the new layer cannot be made.
    QZBase* clone(bool withEvents, bool deep) override;

    // Forwarded to every framework child with the same arguments.
    void loadSpriteTextureAddSuffix(const char* suffix, const char* fileName, bool async) override;
    void loadSpriteTextureRemoveSuffix(const char* suffix, bool async) override;

  protected:
    void disableCascadeOpacity() override;
    void disableCascadeColor() override;

    // The two scissor steps, run by the renderer at the layer's place in the queue.
    void onBeforeDrawScissor();
    void onAfterDrawScissor();
    // The protected node sits between the layer's own drawing and its children of z >= 0.
    void visitAfterDraw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;

    bool _clipEnabled = false;
    engine::Rect _clipRect;
    bool _clipInParentSpace = false;
    engine::Rect _scissorBox;
    bool _enclosingScissorOn = false;
    engine::Rect _enclosingScissorBox;
    // The viewport in force at the before-draw step; a capture draws into a render texture whose
    // viewport is not the screen's, so that is the one to put back after the children.
    int _enclosingViewport[4] = {0, 0, 0, 0};
    bool _drawingCapture = false;
    engine::Node* _protectedNode = nullptr;  // retained
};
