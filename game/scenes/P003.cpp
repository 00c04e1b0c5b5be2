/*
 * Hosts the snowman building and carries its result to the photo scene. The layout is loaded
 * first, then the snowman is made from it and the tools from both, and the shovel appears when the
 * intro talk ends. Next stores the parts, queues the stars and changes scene after a delay, in
 * that order.
 */
#include "game/scenes/P003.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/layout/QZLayerJsonPreload.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/GameSaveStarCommand.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"
#include "game/shell/PUtils.h"
#include "game/shell/ProgressBar.h"
#include "game/shell/SoundTable.h"
#include "game/widgets/CreateSnowman.h"
#include "game/widgets/MarkDeco.h"
#include "game/widgets/Snowman.h"
#include "game/widgets/Tools.h"

namespace {

const char* const kTag = "P003";
const PLoader g_loader(GameP003, &P003::createSceneNode, nullptr);

}  // namespace

engine::Node* P003::createSceneNode(void* parameter) {
    return createWithParameter<P003>(parameter);
}

void P003::asyncLoadSceneResource() {
    QZLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, nullptr);
}

bool P003::init() {
    if (!PBase::init()) return false;
    initSceneJson(kLayoutFile);
    initEvent();
    initPlayNpcAni();
    return true;
}

void P003::initEvent() {
    // This sits ahead of the layout check, so the bar gets its order even when nothing else can be
    // built.
    if (_progressBar) _progressBar->setLocalZOrder(kProgressBarZOrder);
    if (!_layout) {
        engine::Log::print(kTag, "initEvent: no layout from %s, nothing to build on", kLayoutFile);
        return;
    }
    _snowman = Snowman::create(_layout, this);
    if (!_snowman) return;
    addChild(_snowman);
    _tools = Tools::create(_layout, _snowman);
    if (_tools) addChild(_tools);
    // Tools receives the snowman at creation, so the link back can only be made afterwards. It is
    // null when the tools could not be built.
    _snowman->setTools(_tools);
}

void P003::onNpcTalkEndCallBack() {
    PBase::onNpcTalkEndCallBack();
    if (_layout) PUtils::playParticelFromNodeCenter(kBackParticle, _layout, kBackParticleZOrder, -1);
    if (_tools) _tools->setShovelVisible(true, kShovelDelay);
    Common::playSound(kIntroEndSound);
}

void P003::onClickNextButton(engine::Node* node, QZTouchEvent* event) {
    PBase::onClickNextButton(node, event);
    // The scene lives on for another second before the change, so input goes off first; a second
    // press would queue the stars again.
    setEnabled(false, true);
    // Every part in storage order; a part never placed is written with index -1.
    if (_snowman) {
        const MarkDeco* parts[CreateSnowman::kPartCount] = {};
        for (int i = 0; i < CreateSnowman::kPartCount; ++i) parts[i] = _snowman->getMark(i, true);
        // The slot has to be written before the scene change, because the photo scene reads this
        // same slot while it is being set up.
        CreateSnowman::getInstance()->writeSnowmanInfo(parts, CreateSnowman::kCurrentSlot);
    }
    GameSaveStarCommand* stars = GameSaveStarCommand::create();
    if (stars) {
        stars->setStarNum(getProgressStarNum());
        GameManager::getInstance()->pushGameCommandIntoGame(stars, true);
    }
    PUtils::delayPlayFunc(this,
                          engine::CallFunc::create([] { Loading::gotoScene(GameP003TakePhotoes, nullptr); }),
                          kNextSceneDelay);
}
