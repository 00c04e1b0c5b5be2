#pragma once
// The tutorial hand: a finger picture that slides from one world point to another to show what to
// drag, a number of times or forever, optionally after a delay; any stop leaves it idle and
// transparent. It stops itself on "hideScroll"/"showScroll" (which also hide/show it) and, while
// in a scene, on "gameStartPhoto". Main thread only.

#include "engine/math/Vec2.h"
#include "framework/nodes/QZLayer.h"

class QZSprite;

class NoviceFinger : public QZLayer {
  public:
    static constexpr int kActionTagMove = 9988;
    static constexpr int kUserTagShowing = 4996;
    static constexpr int kUserTagIdle = 4997;
    static constexpr int kFingerZOrder = 10;
    static constexpr float kPointsPerSecond = 300.0f;
    static constexpr const char* kFingerFile = "game/03_minigame/common/ui/finger_001.png";

    ENGINE_CREATE_FUNC(NoviceFinger)
    ~NoviceFinger() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;

    // Points are world positions. times > 0: that many passes; 0: forever; < 0: nothing starts.
    void startMoveFingerTips(const engine::Vec2& from, const engine::Vec2& to, int times, float pause);
    void startMoveFingerTipsForever(const engine::Vec2& from, const engine::Vec2& to, float pause);
    // Stops any hint, then starts one after `delay` seconds.
    void delayStartMoveFingerTips(const engine::Vec2& from, const engine::Vec2& to, int times, float pause,
                                  float delay);
    // Stops any hint; after `delay` seconds two passes, repeated every delay + 2 slides.
    void delayStartMoveFingerTipsForever(const engine::Vec2& from, const engine::Vec2& to, float pause,
                                         float delay);
    // `times` passes now, then forever: wait delay + times slides and run two passes.
    void firstDelayMoveFingerForever(const engine::Vec2& from, const engine::Vec2& to, int times, float pause,
                                     float delay);
    void stopMoveFingerTips();
    // Owned by the layer; never null after a successful init.
    QZSprite* getFingerSprite() const { return _finger; }

  private:
    QZSprite* _finger = nullptr;
};
