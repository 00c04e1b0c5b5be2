#pragma once
// A decoration sprite that can be flung away: every touch start remembers where the sprite stood
// and when, and PlayBezierAction throws it from there by the speed of that drag, fades it and
// removes it. A flung sprite is gone afterwards and must not be used again. Main thread only.

#include <cstdint>
#include <string>

#include "engine/math/Vec2.h"
#include "framework/nodes/QZSprite.h"

class DecorSprite : public QZSprite {
  public:
    // The slowest fling, points per unit of flight time.
    static constexpr float kMinFlingSpeed = 200.0f;
    static constexpr float kFlingSeconds = 0.7f;
    static constexpr float kFadeSeconds = 0.5f;

    // Autoreleased; null (logged by the engine) when the picture cannot be loaded.
    static DecorSprite* create(const std::string& file);
    // No picture (draws a white rectangle until given one).
    static DecorSprite* create();

    // A new decoration sprite with the same picture, file state, properties and children.
    QZBase* clone(bool withEvents, bool deep) override;

    bool doEventTouchAble(engine::Node* node, QZTouchEvent* event) override;
    bool doEventWillMoveTo(engine::Node* node, QZTouchEvent* event) override;
    void doEventTouchEnded(engine::Node* node, QZTouchEvent* event) override;

    // Flings the sprite from its last drag start through its position (speed: flingSpeed), then
    // fades it out and removes it from its parent with cleanup. A sprite never touched flings from
    // (0, 0) at the slowest speed.
    void PlayBezierAction();

    // 320 x points per millisecond of the drag, at least kMinFlingSpeed; an elapsed time of 0 or
    // less (a drag within one millisecond, a clock set back) gives kMinFlingSpeed too.
    static float flingSpeed(float distance, int64_t elapsedMs);

    const engine::Vec2& getDragStartPosition() const { return _dragStartPosition; }
    int64_t getDragStartTime() const { return _dragStartTime; }

  private:
    engine::Vec2 _dragStartPosition;
    int64_t _dragStartTime = 0;  // QZUtils::millisecond
};
