#pragma once
// The five cake-pop sticks chosen in the making scene carried into the show: the show's sprites
// "s001" ... "s005" take, in order, the item picture of the stick rows "P012_stick_" + the chosen
// number as three digits. Queued by the making scene with the queue cleared, replayed once by the
// show.

#include <vector>

#include "game/shell/GameCommand.h"

class GameSugarShowCommand : public GameCommand {
  public:
    static constexpr const char* kStickRowPrefix = "P012_stick_";
    static constexpr const char* kStickSpritePrefix = "s";
    static constexpr int kStickCount = 5;

    ENGINE_CREATE_FUNC(GameSugarShowCommand)

    // The chosen stick numbers, in the order of the making scene's sticks 1 ... 5.
    void setSticks(const std::vector<int>& sticks) { _sticks = sticks; }
    const std::vector<int>& getSticks() const { return _sticks; }

    // A stick without a table row or a sprite (logged) leaves that sprite as it is; the chain goes on.
    void execute(PBase* scene, const CompletedCallback& completed) override;

  private:
    std::vector<int> _sticks;
};
