#include "game/shell/GameCommand.h"

void GameCommand::execute(PBase* scene, const CompletedCallback& completed) {
    _scene = scene;
    _completedCallback = completed;
}
