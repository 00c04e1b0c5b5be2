#pragma once
// A framework sprite that plays a frame animation made of numbered picture files
// (prefix + zero-padded number + ".png"). The running animation carries the action tag
// kAniActionTag, so starting another or stopping it finds it. Main thread only.

#include "framework/nodes/QZSprite.h"

namespace engine {
class Action;
class Animation;
}  // namespace engine

class QZSpriteAni : public QZSprite {
  public:
    static constexpr int kAniActionTag = 1331;

    // Shows `file` (its own picture). Autoreleased; null when the file cannot be loaded.
    static QZSpriteAni* create(const char* file);
    ~QZSpriteAni() override;

    // Stops every action of the sprite and builds the animation from the files prefix + (first + i,
    // at least `digits` digits) + ".png", i < count, each shown `delay` seconds, played `loops`
    // times; with `restore` the picture from before the start comes back at the end. A file that
    // cannot be loaded is logged and left out: false then (and no animation when none loaded).
    bool initAni(const char* prefix, int count, float delay, unsigned int loops, bool restore, int first,
                 int digits);
    // Stops the running animation (stopAni(restoreFirst)), then runs the animation, backwards with
    // `reverse`, repeated without end with `forever`. Returns the running action; null (logged)
    // without an animation.
    engine::Action* playAni(bool forever, bool restoreFirst, bool reverse);
    // Stops the running animation (stopAni(restoreFirst)), then runs `action` under the animation
    // tag and returns it; null (logged) for a null action.
    engine::Action* playAni(engine::Action* action, bool restoreFirst);
    // Stops the action under the animation tag; with `restore` shows the sprite's own picture.
    void stopAni(bool restore);
    // Shows the sprite's own picture again (initialised anew from its file).
    void restoreToOriginalFrame();
    // Null before initAni.
    engine::Animation* getAnimation() const { return _animation; }

  private:
    engine::Animation* _animation = nullptr;  // retained
};
