/*
 * Turns a tap on one of the numbered pictures into the parameter of the drawing scene. init hooks
 * the touch callbacks to the pictures, the end of the talk starts the repeating pulse and sounds,
 * and onClickPicture locks the scene, plays its effects and changes scene after a delay. The
 * number travels by value from the picture's user tag.
 */
#include "game/scenes/P009_Choose.h"

#include <cstdint>
#include <cstdio>

#include "framework/base/QZBase.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"
#include "game/shell/PUtils.h"
#include "game/shell/SoundTable.h"

namespace {

const PLoader s_loader(GameP009Choose, P009_Choose::createSceneNode, nullptr);

const char* const kPicturePrefix = "photo";
const char* const kSoundTap = "P009:019";
const char* const kSoundIdle = "P009:008";
const char* const kSoundWelcome = "P009:007";
const char* const kTapParticle = "magic.plist";
constexpr int kTapParticleZ = 100;
constexpr float kPulseEvery = 3.0f;
constexpr float kIdleSoundEvery = 15.0f;
constexpr float kWelcomeDelay = 2.0f;

}  // namespace

engine::Node* P009_Choose::createSceneNode(void* parameter) {
    return createWithParameter<P009_Choose>(parameter);
}

bool P009_Choose::init() {
    if (!PBase::init()) return false;
    initSceneJson(kLayoutFile);
    PUtils::addListenerWithKey(
        _layout, kPicturePrefix, 1, kPictures, [](engine::Node*, QZTouchEvent*) { return true; },
        // The pictures stay where they are.
        [](engine::Node*, QZTouchEvent*) { return false; }, [](engine::Node*, QZTouchEvent*) {},
        [this](engine::Node* node, QZTouchEvent* event) { onClickPicture(node, event); });
    initPlayNpcAni();
    return true;
}

engine::Node* P009_Choose::getPicture(int number) const {
    if (!_layout) return nullptr;
    char name[16];
    // Number 3 gives "photo003", the same prefix and numbering that init hands to
    // addListenerWithKey.
    std::snprintf(name, sizeof name, "%s%03d", kPicturePrefix, number);
    return _layout->getSubNode(name);
}

void P009_Choose::onNpcTalkEndCallBack() {
    PBase::onNpcTalkEndCallBack();
    runActionRepeatForever(kPulseEvery, [this] {
        // The added 1 turns a draw counted from 0 into a picture number, 1 to 5. Each round draws
        // afresh, so the same picture can pulse twice running.
        PUtils::playNodeScaleAni(getPicture(QZUtils::randomInt(kPictures) + 1), 1, 1.5f);
    });
    runActionRepeatForever(kIdleSoundEvery, [] { Common::playSound(kSoundIdle); });
    runActionDelay(kWelcomeDelay, [] { Common::playSound(kSoundWelcome); });
}

void P009_Choose::onClickPicture(engine::Node* node, QZTouchEvent* /*event*/) {
    QZBase* picture = QZBase::convertToQZBase(node);
    if (!picture) return;
    const intptr_t number = static_cast<intptr_t>(picture->getUserTag());
    // Locked before the delay starts; otherwise a second tap within that second would queue
    // another scene change.
    setEnabled(false, true);
    Common::playSound(kSoundTap);
    PUtils::playParticle(kTapParticle, node->getParent(), node->getPosition(), kTapParticleZ, -1);
    PUtils::playNodeScaleAniWithMaxScale(node, 1, 0, 1.05f);
    // The lambda captures the number and not the node, so it does not depend on the picture still
    // existing. P009_Line::pictureNumberOf turns the pointer back into a number.
    runActionDelay(kChangeDelay,
                   [number] { Loading::gotoScene(GameP009Line, reinterpret_cast<void*>(number)); });
}
