/*
 * Shows _starNum on the replaying scene's progress bar; without a scene the chain still continues.
 */
#include "game/shell/GameSaveStarCommand.h"

#include "game/shell/PBase.h"

void GameSaveStarCommand::execute(PBase* scene, const CompletedCallback& completed) {
    GameCommand::execute(scene, completed);
    if (scene) scene->setProgressStarNum(_starNum, false, false);
    gotoNextCommand(scene, completed);
}
