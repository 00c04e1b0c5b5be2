#pragma once
// A bar that shows a share of a sprite: percentage 0 ... 100 of the sprite's picture, cut by
// a rectangle that grows from the midpoint (a fraction of the size, (0.5, 0) is the bottom
// middle) along the axes whose bar change rate is 1 (an axis with rate 0 always shows whole).
// Only the bar form is drawn. The sprite is retained and drawn as the timer's child; the timer
// takes its content size and picture rectangle when it is given. Main thread only.

#include "engine/core/Node.h"
#include "engine/math/Rect.h"

namespace engine {

class Sprite;

class ProgressTimer : public Node {
  public:
    enum class Type { BAR };

    // Null for a null sprite.
    static ProgressTimer* create(Sprite* sprite);
    bool initWithSprite(Sprite* sprite);

    void setType(Type type) { _type = type; }
    Type getType() const { return _type; }
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return _midpoint; }
    // Each axis 0 (whole) or 1 (follows the percentage); values between mix the two.
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return _rate; }
    // Clamped to 0 ... 100.
    void setPercentage(float percentage);
    float getPercentage() const { return _percentage; }
    Sprite* getSprite() const { return _sprite; }

    // The shown part as fractions of the size, y up: x, y the lower left corner.
    static Rect shownFraction(const Vec2& midpoint, const Vec2& rate, float percentage);

    ~ProgressTimer() override;

  private:
    void updateBar();

    Sprite* _sprite = nullptr;  // retained child
    Rect _fullRect;             // the sprite's picture rectangle when given
    Type _type = Type::BAR;
    Vec2 _midpoint{0.5f, 0.5f};
    Vec2 _rate{1, 1};
    float _percentage = 0;
};

}  // namespace engine
