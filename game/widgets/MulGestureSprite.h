#pragma once
// The two-glove rub gesture of the snowman: an empty sprite (it draws nothing itself) holding an
// all-at-once touch listener that, while the gesture is visible, receives every touch on the
// screen without a hit test. A move inside the left rect counts a rub at most once per 500 ms
// ("L"), else one inside the right rect at most once per 500 ms ("R"), so rubbing both sides
// counts up to two rubs per 500 ms. Counted rubs 2 to 6 each fire the interval listener and play
// "P003:014"; once the count passes 5 the touch listener fires once, on the next frame. The gloves
// are layout sprites the gesture shows, hides and animates; it does not own them. Main thread only.

#include <functional>

#include "engine/math/Rect.h"
#include "engine/math/Vec2.h"
#include "engine/render/Sprite.h"

namespace engine {
class Event;
class EventListenerTouchAllAtOnce;
class Touch;
}  // namespace engine

class MulGestureSprite : public engine::Sprite {
  public:
    using FloatListener = std::function<void(float)>;
    using PointListener = std::function<void(const engine::Vec2&, int)>;
    using IntervalListener = std::function<void()>;

    static constexpr const char* kTwistParticle = "twist.plist";
    static constexpr const char* kRubSound = "P003:014";
    static constexpr int kFinishCount = 5;
    static constexpr int kParticleZOrder = 100;

    // Autoreleased; null when a glove is missing.
    static MulGestureSprite* create(engine::Sprite* leftGlove, engine::Sprite* rightGlove);

    ~MulGestureSprite() override;
    // Both gloves hidden, the listener disabled.
    virtual bool init(engine::Sprite* leftGlove, engine::Sprite* rightGlove);
    // Also removes the touch listener.
    void onExit() override;
    void onEnter() override;

    virtual void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event);
    virtual void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event);
    virtual void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event);

    // Fired once, with the frame time, when the count passes 5.
    virtual const FloatListener& getTouchListener() const { return _touchListener; }
    virtual void setTouchListener(const FloatListener& listener) { _touchListener = listener; }
    // Stored only: the gesture never calls the move, began and end listeners.
    virtual const PointListener& getTouchMoveListener() const { return _moveListener; }
    virtual void setTouchMoveListener(const PointListener& listener) { _moveListener = listener; }
    virtual const PointListener& getTouchBegenListener() const { return _beganListener; }
    virtual void setTouchBegenListener(const PointListener& listener) { _beganListener = listener; }
    virtual const PointListener& getTouchEndListener() const { return _endListener; }
    virtual void setTouchEndListener(const PointListener& listener) { _endListener = listener; }
    // Fired on counted rubs 2 to 6.
    virtual const IntervalListener& getTouchIntervalListenver() const { return _intervalListener; }
    virtual void setTouchIntervalListenver(const IntervalListener& listener) { _intervalListener = listener; }

    // World rectangles of the two sides.
    void setTouchRect(const engine::Rect& leftRect, const engine::Rect& rightRect);
    // Shows both gloves, enables the listener and starts the hint loop; or the reverse (the gloves
    // back at their places).
    void setGuestureVisible(bool visible);
    bool isGuestureVisible() const;
    int getRubCount() const { return _count; }
    engine::EventListenerTouchAllAtOnce* getEventListener() const { return _listener; }

  private:
    // The hint loop of both gloves: fade in, six vertical strokes, fade out, a 5 s rest.
    void runAnimationRM();
    void playTwist(const engine::Vec2& worldPoint);
    void checkFinished(float dt);

    engine::EventListenerTouchAllAtOnce* _listener = nullptr;  // retained
    FloatListener _touchListener;
    PointListener _moveListener;
    PointListener _beganListener;
    PointListener _endListener;
    IntervalListener _intervalListener;
    engine::Sprite* _leftGlove = nullptr;  // the layout's
    engine::Sprite* _rightGlove = nullptr;
    engine::Vec2 _leftHome;
    engine::Vec2 _rightHome;
    int _count = 0;
    engine::Rect _leftRect;
    engine::Rect _rightRect;
};
