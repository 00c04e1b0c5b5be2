/*
 * Builds the garland scene from its layout and joins its two widgets: init loads the layout,
 * initEvent makes the garland and then the scissors that work on it, and the end of the intro talk
 * shows the scissors' still cut after a delay and plays the intro line.
 */
#include "game/scenes/P006_Garland.h"

#include "engine/base/Log.h"
#include "framework/layout/QZLayerJsonPreload.h"
#include "game/shell/Common.h"
#include "game/shell/PLoader.h"
#include "game/shell/SoundTable.h"
#include "game/widgets/GarlandLayer.h"
#include "game/widgets/Scissor.h"

namespace {

const char* const kTag = "P006_Garland";
const PLoader g_loader(GameP006Garland, &P006_Garland::createSceneNode, nullptr);

}  // namespace

engine::Node* P006_Garland::createSceneNode(void* parameter) {
    return createWithParameter<P006_Garland>(parameter);
}

void P006_Garland::asyncLoadSceneResource() {
    QZLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, nullptr);
}

bool P006_Garland::init() {
    if (!PBase::init()) return false;
    initSceneJson(kLayoutFile);
    initEvent();
    initPlayNpcAni();
    return true;
}

void P006_Garland::initEvent() {
    if (_garland || !_layout) return;
    _garland = GarlandLayer::create(_layout, this);
    if (!_garland) {
        engine::Log::print(kTag, "initEvent: no garland in %s", kLayoutFile);
        return;
    }
    addChild(_garland, kGarlandZOrder);
    _scissor = Scissor::create(_layout, _garland);
    // The scissors are made from the garland, so they come second; if they cannot be made, the
    // garland stays without them and the end of the talk skips them.
    if (!_scissor) return;
    addChild(_scissor);
    _garland->setScissor(_scissor);
}

void P006_Garland::onNpcTalkEndCallBack() {
    PBase::onNpcTalkEndCallBack();
    if (_scissor) _scissor->setStaticCutVisible(true, kScissorsDelay);
    // The intro line is optional: without its row the intro ends silently.
    Common::playSound(kIntroSound);
}
