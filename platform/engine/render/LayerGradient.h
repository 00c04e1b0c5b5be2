#pragma once
// A colour layer shaded from a start colour to an end colour along a direction vector (default
// (0, -1): start at the top, end at the bottom). With compressed interpolation (the default) the
// full range is used for any direction, not only along the axes.

#include "engine/render/LayerColor.h"

namespace engine {

class LayerGradient : public LayerColor {
  public:
    static LayerGradient* create();
    static LayerGradient* create(const Color4B& start, const Color4B& end);
    static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& vector);

    bool init() override;
    bool initWithColor(const Color4B& start, const Color4B& end);
    bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector);

    void setStartColor(const Color3B& color);
    const Color3B& getStartColor() const { return _startColor; }
    void setEndColor(const Color3B& color);
    const Color3B& getEndColor() const { return _endColor; }
    void setStartOpacity(uint8_t opacity);
    uint8_t getStartOpacity() const { return _startOpacity; }
    void setEndOpacity(uint8_t opacity);
    uint8_t getEndOpacity() const { return _endOpacity; }
    void setVector(const Vec2& vector);
    const Vec2& getVector() const { return _alongVector; }
    void setCompressedInterpolation(bool compressed);
    bool isCompressedInterpolation() const { return _compressed; }

  protected:
    void updateColor() override;

    Color3B _startColor, _endColor;
    uint8_t _startOpacity = 255, _endOpacity = 255;
    Vec2 _alongVector{0, -1};
    bool _compressed = true;
};

}  // namespace engine
