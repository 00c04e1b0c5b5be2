#include "game/shell/GameCommand.h"

#include <vector>

#include "game/shell/GameManager.h"
#include "game/shell/PBase.h"

void GameCommand::execute(PBase* scene, const CompletedCallback& completed) {
    _scene = scene;
    _completedCallback = completed;
}

void GameCommand::gotoNextCommand(PBase* scene, const CompletedCallback& completed) {
    if (_nextCommand) {
        _nextCommand->execute(scene, completed);
        return;
    }
    // The end of the chain. The queue is taken out before the callback runs, so that a command the
    // callback queues for later survives; the taken commands (this one among them) are released
    // only when this function returns.
    std::vector<engine::RefPtr<GameCommand>> finished = GameManager::getInstance()->takeAllGameCommands();
    for (auto& command : finished) command->setNextCommand(nullptr);
    const CompletedCallback callback = completed;  // may be this command's own member
    if (callback) callback();
    if (scene) scene->setEnabled(true, true);
}

void GameCommand::commandCompletedCallBack() {
    gotoNextCommand(_scene, _completedCallback);
}
