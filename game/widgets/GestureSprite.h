#pragma once
// The garland's finishing swipe: an invisible sprite whose one-by-one touch listener (scene-graph
// priority, off until the scissors have gone) watches a touch for 0.3 s. When the finger has come
// more than 30 points to the right and more than 80 points down by then, the garland rolls up into
// a wreath. The layout's arrow blinks as the invitation while the swipe is on. Main thread.

#include <functional>

#include "engine/math/Vec2.h"
#include "engine/render/Sprite.h"

namespace engine {
class Event;
class EventListenerTouchOneByOne;
class Touch;
}  // namespace engine

class GarlandLayer;

class GestureSprite : public engine::Sprite {
  public:
    static constexpr float kCheckDelay = 0.3f;

    using CheckCallback = std::function<void(float)>;

    // Null for a null garland layer; the arrow may be null.
    static GestureSprite* create(GarlandLayer* garland, engine::Sprite* arrow);
    ~GestureSprite() override;

    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);
    virtual engine::EventListenerTouchOneByOne* getTouchListener() const { return _listener; }
    virtual void setTouchListener(engine::EventListenerTouchOneByOne* listener) { _listener = listener; }
    virtual bool init(GarlandLayer* garland, engine::Sprite* arrow);
    using engine::Sprite::init;
    // Also takes the listener off the dispatcher.
    void onExit() override;

    // The arrow's visibility and the listener's state; a visible arrow blinks.
    void setGuestureVisible(bool visible);
    // Runs after every check with the check's time step.
    void setTouchListener(const CheckCallback& callback) { _checkCallback = callback; }
    void doEventTouchCallBack(float dt);
    void funCallback(float dt);

    const engine::Vec2& getStartPoint() const { return _start; }
    const engine::Vec2& getCurrentPoint() const { return _current; }

  private:
    engine::EventListenerTouchOneByOne* _listener = nullptr;  // retained
    CheckCallback _checkCallback;
    GarlandLayer* _garland = nullptr;  // not owned
    engine::Sprite* _arrow = nullptr;  // the layout's; not owned
    engine::Vec2 _start;
    engine::Vec2 _current;
    float _right = 30;
    float _down = 80;
};
