/*
 * Sets up the engine, the skeleton loader and the game's singletons for widget tests, and offers
 * helpers that tap, look up sounds and read skeleton slots. SetUp installs the texture loader once
 * the engine fixture is up, then resets input, random and game state. TearDown drops the game
 * state and sounds first, then the skeleton and texture caches, and ends with the engine fixture.
 */
#include "WidgetsTest.h"

#include "engine/render/GLProgramCache.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/UserDefault.h"
#include "framework/base/QZBase.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/skeleton/QZSkeletonDataCache.h"
#include "framework/utils/QZUtils.h"
#include "framework/utils/QZUtilsTimer.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/widgets/CreateSnowman.h"
#include "skeleton/Atlas.h"
#include "skeleton/EngineTextureLoader.h"
#include "skeleton/RegionAttachment.h"
#include "skeleton/SlotTextureRegistry.h"

namespace widgets_test {

void WidgetsTest::SetUp() {
    QZUtilsTimer::getInstance();
    QZSkeletonDataCache::getInstance();
    GameManager::getInstance();
    CreateSnowman::getInstance();
    EngineTest::SetUp();
    skel::EngineTextureLoader::install();
    QZBase::globalMovingTouchId = -1;
    QZUtils::resetClickDebounce();
    QZUtils::randomizeWithSeed(7);
    QZUtils::resetSoundForTests();
    Common::sound.reset();
    GameManager::resetForTests();
    CreateSnowman::resetForTests();
}

void WidgetsTest::TearDown() {
    CreateSnowman::resetForTests();
    Common::sound.reset();
    QZUtils::resetSoundForTests();
    QZSkeletonDataCache::getInstance()->removeAllSkeletonData();
    skel::SlotTextureRegistry::getInstance().clear();
    // Replaces the loader SetUp installed with a default-constructed one, so the installed one
    // does not stay set after the test.
    skel::Atlas::setDefaultTextureLoader(skel::AtlasTextureLoader());
    engine::SpriteFrameCache::destroyInstance();
    engine::TextureCache::destroyInstance();
    engine::GLProgramCache::destroyInstance();
    EngineTest::TearDown();
}

void WidgetsTest::tap(int id, const engine::Vec2& point) {
    touchBegin(id, point);
    touchEnd(id, point);
}

// Reads the id the sound controller recorded for the key; a key without a record gives -1, which
// played() takes as not played.
int WidgetsTest::lastSoundId(const std::string& key) {
    const YQAudioController::ConParam* param = Common::sound.findConParam(key);
    return param ? param->effectId : -1;
}

std::string WidgetsTest::slotPicture(const QZSkeletonAnimation* skeleton, const char* slot) {
    const skel::Slot* found = skeleton ? skeleton->findSlot(slot) : nullptr;
    const skel::Attachment* attachment = found ? found->getAttachment() : nullptr;
    // Only a region attachment may be cast below; other types, an empty slot, an unknown slot or a
    // null skeleton give "".
    if (!attachment || attachment->getType() != skel::Attachment::Type::Region) return "";
    const auto* region = static_cast<const skel::RegionAttachment*>(attachment);
    if (!region->rendererObject) return "";
    // An attachment named "qzattachment" is told by its page, whose name is the picture's file;
    // for others the region's name inside the atlas is the answer.
    if (region->getName() == "qzattachment") return region->rendererObject->page->name;
    return region->rendererObject->name;
}

void WidgetsTest::relaunch() {
    engine::UserDefault::resetForTests();
}

}  // namespace widgets_test
