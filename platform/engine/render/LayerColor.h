#pragma once
// A layer filled with one colour. Vertex colours are straight (not premultiplied) and blend
// (SRC_ALPHA, ONE_MINUS_SRC_ALPHA) by default. Its content size defaults to the visible size.

#include "engine/core/Layer.h"
#include "engine/math/BlendFunc.h"
#include "engine/render/Vertex.h"

namespace engine {

class LayerColor : public Layer {
  public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    bool init() override;
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);

    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);

    void setBlendFunc(const BlendFunc& blend) { _blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }

    void setContentSize(const Size& size) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

  protected:
    virtual void updateColor();
    void updateVertices();

    BlendFunc _blendFunc = BlendFunc::alphaNonPremultiplied();
    V3F_C4B_T2F_Quad _quad;
};

}  // namespace engine
