#pragma once
// The fixture of every play-through: the engine fixture (virtual clock, a sandboxed writable folder
// and an empty user-default store), the framework's and the shell's process-wide state put back to
// its start, a Java side scripted with the play-throughs' defaults (in-process, or the project's
// Java test class in the embedded JVM, see makeJavaSide), a fixed random seed and
// a window of the chosen size. launch() starts the game as the host does (the real splash first);
// relaunch() starts it again over what the first run stored, as a second launch of the app would.
// Failed waits of the driver are test failures that name what was awaited.

#include <gtest/gtest.h>

#include <memory>

#include "game/shell/AppShell.h"
#include "game/shell/GameNumber.h"
#include "support/EngineFixture.h"
#include "support/PlayDriver.h"
#include "support/PlayJavaSide.h"

namespace testing_support {

class PlayTest : public EngineTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The window the game runs in (design height 768; 1536 x 768 gives the 2:1 bars).
    virtual float frameWidth() const { return 1363; }
    virtual float frameHeight() const { return 768; }
    // The Java side: the in-process port; a fixture that links qz_play_jvm may answer
    // makeJvmPlayJavaSide() for the project's Java test class in the embedded JVM.
    virtual std::unique_ptr<PlayJavaSide> makeJavaSide();
    static constexpr long kSeed = 7;

    // The application's launch: the splash runs (its first frame done); the seed is set again
    // afterwards, since the launch seeds from the clock.
    void launch();
    // The app ended and started again: scenes, caches, sounds and every in-memory state gone; the
    // writable folder and the user-default file kept.
    void relaunch();
    // Waits through the splash until the hub's scene layer runs.
    bool launchToHub();

    // Registers a stand-in scene (the pack's fixture layout "fixtures/shell/scene.json") for
    // `number` unless a real scene is registered under it; returns whether the stand-in is used.
    static bool standIn(GameNumber number);

    PlayDriver& play() { return *_driver; }
    PlayJavaSide& java() { return *_java; }
    AppShell* app() const { return _app.get(); }

  private:
    void resetShared();
    void endApp();

    std::unique_ptr<PlayJavaSide> _java;
    std::unique_ptr<PlayDriver> _driver;
    std::unique_ptr<AppShell> _app;
};

// The same at the 2:1 window.
class WidePlayTest : public PlayTest {
  protected:
    float frameWidth() const override { return 1536; }
};

}  // namespace testing_support
