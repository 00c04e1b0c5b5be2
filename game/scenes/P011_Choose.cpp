/*
 * Shows the numbered pictures and opens the drawing scene for the one that is tapped. init binds
 * one tap handler to all of them, and the waving and the welcome sound start when the intro talk
 * ends. A tap goes through onChooseItem, which stops input, plays its effects and leaves the scene
 * change to a delayed action.
 */
#include "game/scenes/P011_Choose.h"

#include <cstdint>

#include "framework/base/QZBase.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"
#include "game/shell/PUtils.h"

namespace {

const PLoader s_loader(GameP011Choose, P011_Choose::createSceneNode, nullptr);

const char* const kPicturePrefix = "photo";
const char* const kSoundWelcome = "P011:015";
const char* const kSoundTap = "P011:016";
const char* const kSoundTapVoice = "P011:020";
const char* const kTapParticle = "magic.plist";
constexpr int kTapParticleZ = 1000;
constexpr float kWaveEvery = 2.0f;
constexpr float kWelcomeDelay = 2.0f;

}  // namespace

engine::Node* P011_Choose::createSceneNode(void* parameter) {
    return createWithParameter<P011_Choose>(parameter);
}

bool P011_Choose::init() {
    if (!PBase::init()) return false;
    initSceneJson(kLayoutFile);
    PUtils::addListenerWithKey(
        _layout, kPicturePrefix, 1, kPictures, nullptr, nullptr, nullptr,
        [this](engine::Node* node, QZTouchEvent* event) { onChooseItem(node, event); });
    initPlayNpcAni();
    return true;
}

engine::Node* P011_Choose::getPicture(int number) const {
    return _layout ? _layout->getSubNode(QZUtils::stringAddInt(kPicturePrefix, number, 3).c_str()) : nullptr;
}

void P011_Choose::onNpcTalkEndCallBack() {
    PBase::onNpcTalkEndCallBack();
    runActionRepeatForever(kWaveEvery, [this] {
        // Picture numbers start at 1, hence the + 1; a number without a node skips that wave.
        if (engine::Node* picture = getPicture(QZUtils::randomInt(kPictures) + 1))
            PUtils::playNodeWaveEffect(picture, 2);
    });
    runActionDelay(kWelcomeDelay, [] { Common::playSound(kSoundWelcome); });
}

void P011_Choose::onChooseItem(engine::Node* node, QZTouchEvent* /*event*/) {
    QZBase* picture = QZBase::convertToQZBase(node);
    if (!picture) return;
    // Copied out of the node now, so the delayed action holds a plain integer and needs neither
    // node nor event.
    const intptr_t number = static_cast<intptr_t>(picture->getUserTag());
    // Input goes off before the wait, so a second tap cannot queue another scene change.
    setEnabled(false, true);
    Common::playSound(kSoundTap);
    Common::playSound(kSoundTapVoice);
    PUtils::playParticle(kTapParticle, node->getParent(), node->getPosition(), kTapParticleZ, -1);
    PUtils::playNodeWaveEffect(node, 2);
    runActionDelay(kChangeDelay,
                   [number] { Loading::gotoScene(GameP011Draw, reinterpret_cast<void*>(number)); });
}
