#include "game/shell/P004BottleCommand.h"

#include "engine/base/Log.h"
#include "engine/core/Node.h"
#include "framework/layout/QZLayerJson.h"
#include "game/shell/PBase.h"

void P004BottleCommand::execute(PBase* scene, const CompletedCallback& completed) {
    GameCommand::execute(scene, completed);
    QZLayerJson* layout = scene ? scene->getLayerJson() : nullptr;
    if (!_bottle || !layout || !layout->getSubNode(kBottleNode)) {
        engine::Log::print("P004BottleCommand", "no bottle or no \"%s\" in the scene's layout: skipped",
                           kBottleNode);
    } else {
        // The bottle may still hang in the game's layout when that scene is still around; it leaves
        // without clean-up, so its actions and updates carry on in the show.
        if (_bottle->getParent()) _bottle->removeFromParentAndCleanup(false);
        layout->replaceSubNode(kBottleNode, _bottle.get(), true);
    }
    _bottle.reset();
    gotoNextCommand(scene, completed);
}
