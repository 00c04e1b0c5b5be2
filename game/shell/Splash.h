#pragma once
// The first engine scene of a launch. It shows nothing of its own: on its first frame it asks the
// hub's preload (its layout's pictures and skeleton data, read by the preloader's workers), and
// once that is done (at the latest 2000 ms after the start) it builds the next engine scene (the
// hub through the scene registry, or the test menu when the hub is not in the build or the test
// menu is switched on): so the build finds its files read and no splash frame carries them all.
// What the workers cannot make, the item table and the star counter's font faces, the splash makes
// at the launch, before its first frame.
// Until the switch it draws the prepared scene into an off-screen picture, one small part a frame
// (subtrees of a few nodes, hidden ones left out): the renderer's first use of the pictures and of
// the GL programs and states the scene needs (on llvmpipe, compiling its shader variants) then
// falls in the splash's idle frames instead of the one frame that shows the hub. Nothing of it is
// seen and the prepared scene does not run meanwhile.
// It replaces itself with that scene, without a transition, no earlier than 3000 ms after it
// started; then it tells the Java side (action 14).
// This is the only scene change that does not go through the loading curtain. Main thread only.

#include <cstdint>

#include "engine/core/Layer.h"
#include "game/shell/GameNumber.h"
#include "game/shell/SceneWarmer.h"

namespace engine {
class Scene;
}

class Splash : public engine::Layer {
  public:
    static constexpr int64_t kMinShowMs = 3000;
    static constexpr int kSplashEndAction = 14;
    // The build waits for the preload no longer than this after the start.
    static constexpr int64_t kBuildByMs = 2000;
    // The warm-up's parts a frame.
    static constexpr int kWarmUnitsPerFrame = 1;

    // An engine scene holding a new splash (its start time taken now).
    static engine::Scene* createScene();
    ENGINE_CREATE_FUNC(Splash)
    ~Splash() override;
    bool init() override;
    void onEnterTransitionDidFinish() override;

    // Starts the hub's preload; the build follows in the first frame that finds it done.
    void onPreloadNextScene(float elapsed);
    // Builds the next scene and schedules the switch.
    void onCreateNextScene(float elapsed);
    // Draws the next part of the prepared scene into the off-screen picture (see above); every
    // frame from the build until the switch or the last part.
    void onWarmPreparedScene(float elapsed);
    // Runs the prepared scene, sends Java action 14 and lets the prepared scene go.
    void onGotoNextScene(float elapsed);

    // A game number to open through the test menu's path once the splash has ended (0: none); the
    // desktop host's --scene option sets it.
    static void setStartGameNumber(int number) { s_startGameNumber = number; }
    static int getStartGameNumber() { return s_startGameNumber; }

    int64_t getStartTime() const { return _startTime; }
    engine::Scene* getPreparedScene() const { return _preparedScene; }

  private:
    int64_t _startTime = 0;
    engine::Scene* _preparedScene = nullptr;  // retained until shown
    bool _switched = false;
    bool _preloadAsked = false;
    SceneWarmer _warmer;
    static int s_startGameNumber;
};
