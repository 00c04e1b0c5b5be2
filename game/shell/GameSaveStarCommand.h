#pragma once
// Progress stars carried into the next scene of the same mini-game: the replaying scene's progress
// bar shows the count, without sound or particles.

#include "game/shell/GameStarCommand.h"

class GameSaveStarCommand : public GameStarCommand {
  public:
    ENGINE_CREATE_FUNC(GameSaveStarCommand)

    void execute(PBase* scene, const CompletedCallback& completed) override;
};
