/*
 * Flies the earned stars as separate sprites, whose action sequences all start within one call and
 * are spread out only by their leading delays. The start and end points are worked out once,
 * before the loop, and shared by every star. The last star's sequence carries the step that hands
 * the chain on, so execute normally returns while the stars are still in flight.
 */
#include "game/shell/GameStarCommand.h"

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZSprite.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/PBase.h"
#include "game/shell/PUtils.h"
#include "game/shell/Star.h"

void GameStarCommand::execute(PBase* scene, const CompletedCallback& completed) {
    GameCommand::execute(scene, completed);
    // A count of 0 would never reach the end of the chain and leave the hub disabled.
    if (!scene || _starNum <= 0) {
        gotoNextCommand(scene, completed);
        return;
    }
    _gameRoomStr = GameManager::getInstance()->getLastRoomNodeName();

    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const engine::Vec2 centre(win.width / 2, win.height / 2);
    engine::Vec2 target = centre;
    Star* counter = scene->getStar();
    if (counter && counter->getStarSprite()) {
        engine::Node* sprite = counter->getStarSprite();
        target = PUtils::getPositionWorld(sprite, scene);
    }
    engine::Vec2 start = centre;
    if (QZLayerJson* layout = scene->getLayerJson()) {
        // An action still moving the layout would carry the room away from the start point read
        // next.
        layout->stopAllActions();
        if (engine::Node* room = layout->getSubNode(_gameRoomStr.c_str())) {
            start = PUtils::getPositionWorld(room, scene);
        }
    }

    for (int i = 0; i < _starNum; ++i) {
        QZSprite* star = QZSprite::create(kStarFile, true);
        if (!star) continue;
        star->setPosition(start);
        star->setScale(0.01f);
        scene->addChild(star, kStarZOrder);
        const bool last = i == _starNum - 1;
        // Star i lands 0.3 * i + 0.6 s after the start: of three stars, the last waits 0.6 s, has
        // grown by 0.9 s, lands at 1.2 s and has faded by 1.5 s.
        std::vector<engine::FiniteTimeAction*> steps = {
            engine::DelayTime::create(kStagger * static_cast<float>(i)),
            engine::Spawn::create(engine::ScaleTo::create(0.3f, 0.4f), engine::RotateBy::create(0.3f, 360)),
            engine::MoveTo::create(0.3f, target),
            engine::CallFunc::create([scene] {
                // The total rises on landing, one star at a time, in step with the sound and
                // sparkle.
                Common::playSound("Common:008");
                Star::addStar(1);
                if (Star* counterNow = scene->getStar()) counterNow->playParticle();
            }),
            engine::FadeOut::create(0.3f),
            engine::Hide::create(),
        };
        if (last)
            steps.push_back(
                engine::CallFunc::create([this, scene] { gotoNextCommand(scene, _completedCallback); }));
        steps.push_back(engine::RemoveSelf::create());
        star->runAction(engine::Sequence::create(steps));
    }
}
