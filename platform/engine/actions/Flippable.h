#pragma once
// Implemented by nodes that can mirror their picture without touching their scale (sprites).
// FlipX / FlipY reach a target through dynamic_cast to this interface; a node without it ignores
// them.

namespace engine {

class Flippable {
  public:
    virtual ~Flippable() = default;
    virtual void setFlippedX(bool flipped) = 0;
    virtual void setFlippedY(bool flipped) = 0;
    virtual bool isFlippedX() const = 0;
    virtual bool isFlippedY() const = 0;
};

}  // namespace engine
