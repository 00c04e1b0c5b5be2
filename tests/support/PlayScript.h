#pragma once
// The play-through scripts of the built scenes, one per scene, each registered by its own source
// file in tests/support/scripts/ with a static PlayScript. The scene tests run them at both window
// shapes; the host's tour runs them one after another and pictures each scene. A scene's script
// starts with its scene entered (the hub's starts at the launch, with the splash running) and
// calls driver.shot(name) where the scene looks most like itself; the tour pictures the end when
// it never does.

#include <vector>

#include "game/shell/GameNumber.h"

namespace testing_support {

class PlayDriver;

class PlayScript {
  public:
    using Play = void (*)(PlayDriver& driver);

    // Registers the script (the object must live for the run: a static).
    PlayScript(GameNumber number, const char* name, Play play);
    PlayScript(const PlayScript&) = delete;
    PlayScript& operator=(const PlayScript&) = delete;

    // Every registered script, in game-number order (the hub first).
    static std::vector<const PlayScript*> all();
    // The script of `number`, or null.
    static const PlayScript* find(GameNumber number);

    GameNumber number() const { return _number; }
    const char* name() const { return _name; }
    void run(PlayDriver& driver) const { _play(driver); }

  private:
    GameNumber _number;
    const char* _name;
    Play _play;
};

}  // namespace testing_support
