#pragma once
// A guest or an animal of the character-model table (models 2 ... 9). It idles on "aniIdle" and
// returns to it after each reaction. A tap on its skeleton (once setModelClickEvent is on) plays an
// animal's first click sound, at most once per 2000 ms per model number, or else a standby
// reaction. Main thread only.

#include "engine/math/Vec2.h"
#include "game/widgets/ModelBase.h"

class GuestModel : public ModelBase {
  public:
    static constexpr const char* kLoveParticle = "particles/love.plist";

    // Autoreleased; null (with the reason logged) when the model cannot be built, so that no
    // caller is handed a model without a skeleton.
    static GuestModel* create(int number, bool playIdle);

    bool init() override;
    // Brings track 1 back to the channel-1 animation when a reaction on it has played once.
    void onCompletedListener(int track, int loopCount) override;
    void onEnter() override;
    void onExit() override;
    // Starts the idle loop (when play idle is on).
    void onEnterTransitionDidFinish() override;

    // "aniIdle" looping on track 1 when play idle is on.
    void playGuestIdleAni();
    // The skeleton becomes click-able (onClickGuestModel), lets the touch through and shows no
    // press effect.
    void setModelClickEvent();
    void onClickGuestModel(engine::Node* node, QZTouchEvent* event);
    // "particles/love.plist" at (point x + 681, point y + 734) in the model, z 2000.
    void playParticleWithFace(const engine::Vec2& point);
    // Plays the animation only while nothing plays on the track.
    void playAniWithNotPlayingOther(const char* name, bool loop, int track);
};
