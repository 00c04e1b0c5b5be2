/*
 * Scrolls the layout to the party room's node, shows the craft stored under _diySaveKey in a
 * viewer and, once that is closed, flies its picture into the node. The steps are joined by
 * callbacks: execute starts the scroll, its end calls openViewer, the close calls
 * onDiyDialogClosed, and the landing starts the next command. When a node, the viewer or the
 * picture is missing, the command ends early instead of leaving the chain waiting.
 */
#include "game/shell/GameShowDiyCommand.h"

#include "components/YQModalDialog.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZSprite.h"
#include "game/shell/Common.h"
#include "game/shell/PBase.h"
#include "game/shell/PUtils.h"
#include "game/shell/ShowDiyDialog.h"

namespace {

const char* const kTag = "GameShowDiyCommand";

}  // namespace

void GameShowDiyCommand::execute(PBase* scene, const CompletedCallback& completed) {
    GameCommand::execute(scene, completed);
    QZLayerJson* layout = scene ? scene->getLayerJson() : nullptr;
    engine::Node* room = layout ? layout->getSubNode(kRoomNode) : nullptr;
    // An empty key means there is nothing to show and is passed over silently; only a missing room
    // is logged.
    if (_diySaveKey.empty() || !room) {
        if (!_diySaveKey.empty()) engine::Log::print(kTag, "no %s in the scene's layout: skipped", kRoomNode);
        gotoNextCommand(scene, completed);
        return;
    }
    // The layout scrolls so that the party room comes into view.
    const float half = engine::Director::getInstance()->getVisibleSize().height / 2;
    layout->runAction(engine::Sequence::create(
        engine::EaseExponentialOut::create(engine::MoveTo::create(
            0.5f, engine::Vec2(layout->getPositionX(), PUtils::getPositionWorld(room, layout).y + half))),
        engine::CallFunc::create([this] { openViewer(); })));
}

void GameShowDiyCommand::openViewer() {
    ShowDiyDialog* viewer = ShowDiyDialog::create(kViewerFile, _diySaveKey, _diyType);
    if (!viewer) {
        engine::Log::print(kTag, "no craft viewer for %s: skipped", _diySaveKey.c_str());
        commandCompletedCallBack();
        return;
    }
    Common::playSound("Common:038");
    _scene->addChild(viewer, kViewerZOrder);
    // The modal close path runs once on every close, by button, back key or code.
    viewer->setOnDialogClose([this](YQModalDialog* dialog) { onDiyDialogClosed(dialog); });
    // Shown only after the close callback is set, so no close can go unnoticed and leave the chain
    // waiting.
    viewer->show(kYQModalDialogAnimationZoom);
}

void GameShowDiyCommand::onDiyDialogClosed(YQModalDialog* dialog) {
    QZLayerJson* layout = _scene ? _scene->getLayerJson() : nullptr;
    engine::Node* room = layout ? layout->getSubNode(kRoomNode) : nullptr;
    auto* viewer = dynamic_cast<ShowDiyDialog*>(dialog);
    engine::Node* picture = viewer ? viewer->getDiySprite() : nullptr;
    if (!room || !picture || !picture->getParent()) {
        commandCompletedCallBack();
        return;
    }
    // The picture moves into the layout where it stands and flies into the party room's icon.
    const engine::Vec2 at = PUtils::getPositionWorld(picture, layout);
    // The old parent may hold the only reference, so without this one the picture could be
    // destroyed between its removal and addChild.
    engine::RefPtr<engine::Node> keep(picture);
    picture->removeFromParentAndCleanup(false);
    picture->setPosition(at);
    layout->addChild(picture, kFlightZOrder);
    PUtils::playParticelFromNodeCenter("fly.plist", picture, kFlightZOrder + 1, -1);

    // Copied so that the callback, 0.6 seconds later, continues with the scene and callback of
    // this run whatever the members hold by then.
    PBase* scene = _scene;
    const CompletedCallback completed = _completedCallback;
    // The chain goes on at the landing; the fade, the hiding and the removal of the picture follow
    // while the next command may already be running.
    picture->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::ScaleTo::create(0.6f, 0.2f),
                              engine::MoveTo::create(0.6f, PUtils::getPositionWorld(room, layout)),
                              engine::RotateBy::create(0.6f, 2440)),
        engine::CallFunc::create([this, room, scene, completed] {
            Common::playSound("Common:022");
            PUtils::playParticelFromNodeCenter("saves.plist", room, kFlightZOrder + 1, -1);
            gotoNextCommand(scene, completed);
        }),
        engine::FadeOut::create(0.15f), engine::Hide::create(), engine::RemoveSelf::create()));
}
