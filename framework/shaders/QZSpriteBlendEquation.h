#pragma once
// A framework sprite drawn with another GL blend equation: add (the default), subtract
// (source − destination) or reverse subtract (destination − source). The equation applies to the
// sprite and its children and is set back to add right after them. Main thread.

#include "framework/nodes/QZSprite.h"

class QZSpriteBlendEquation : public QZSprite {
  public:
    static constexpr int kBlendAdd = 0;
    static constexpr int kBlendSubtract = 1;
    static constexpr int kBlendReverseSubtract = 2;

    // Autoreleased; null when the image cannot be loaded.
    static QZSpriteBlendEquation* create(const char* file);

    void setBlendGlFuncAdd() { _blendMode = kBlendAdd; }
    void setBlendGlFuncSubtract() { _blendMode = kBlendSubtract; }
    void setBlendGlFuncReverseSutract() { _blendMode = kBlendReverseSubtract; }
    int getBlendMode() const { return _blendMode; }

    // Run from the render queue before and after the sprite and its children.
    virtual void onBeforeVisitScissor();
    virtual void onAfterVisitScissor();

    void visit(engine::Renderer* renderer, const engine::Mat4& parentTransform,
               uint32_t parentFlags) override;
    using engine::Node::visit;

  protected:
    int _blendMode = kBlendAdd;
};
