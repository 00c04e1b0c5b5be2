#pragma once
// A stand-in for a scene that is not built yet: the scene base around the pack's fixture layout
// "fixtures/shell/scene.json" (a background, "room001" ... "room012", "craft"), under any game
// number, so that a play-through can follow the game into it and back (home button, back key).

#include <memory>

#include "game/shell/GameNumber.h"
#include "game/shell/PBase.h"

class PLoader;

namespace testing_support {

class StandInScene : public PBase {
  public:
    static constexpr const char* kLayoutFile = "fixtures/shell/scene.json";

    // Registers the stand-in under `number` unless a scene is registered there already (the entry
    // is never freed, as the registry asks); true when the stand-in is the one registered.
    static bool registerFor(GameNumber number);
    // Whether the stand-in is the scene registered under `number`.
    static bool isRegisteredFor(GameNumber number);

    // Puts the stand-in in the place of whatever scene is registered under `number` for as long as
    // it lives, and the old entry back after: for the driver's own tests, now that every game
    // number has its real scene.
    class Override {
      public:
        explicit Override(GameNumber number);
        ~Override();
        Override(const Override&) = delete;
        Override& operator=(const Override&) = delete;

      private:
        GameNumber _number;
        PLoader* _previous = nullptr;
        std::unique_ptr<PLoader> _standIn;
    };

    GameNumber getGameNumber() override { return _number; }
    bool init() override;

    // The registry's create function for game number N.
    template <int N>
    static engine::Node* create(void* parameter);

  private:
    GameNumber _number = GameHome;
};

}  // namespace testing_support
