#include "ListWidgetFixture.h"

#include <gtest/gtest.h>

#include "audio/AudioEngine.h"
#include "engine/core/Node.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "framework/base/QZBase.h"
#include "framework/shaders/QZSpriteShader.h"
#include "framework/skeleton/QZSkeletonDataCache.h"
#include "framework/utils/QZUtils.h"
#include "framework/utils/QZUtilsTimer.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/PUtils.h"
#include "game/shell/SoundTable.h"

void ListWidgetFixture::SetUp() {
    // Singletons that are never released: made before the fixture counts objects.
    QZUtilsTimer::getInstance();
    GameManager::getInstance();
    EngineTest::SetUp();
    QZBase::globalMovingTouchId = -1;
    QZUtils::resetClickDebounce();
    QZUtils::randomizeWithSeed(7);
    QZUtils::resetSoundForTests();
    Common::sound.reset();
    GameManager::resetForTests();
    PUtils::s_prePlayParticleIndex = -1;
}

void ListWidgetFixture::TearDown() {
    Common::sound.reset();
    QZUtils::resetSoundForTests();
    QZSkeletonDataCache::getInstance()->removeAllSkeletonData();
    QZSpriteShader::releaseAllShaders();
    engine::SpriteFrameCache::destroyInstance();
    engine::TextureCache::destroyInstance();
    engine::GLProgramCache::destroyInstance();
    EngineTest::TearDown();
}

int ListWidgetFixture::soundingCount(const std::string& key) {
    const SoundTemplate* row = YQAudioTable<SoundTemplate>::find(key);
    if (!row) return 0;
    std::vector<std::string> files;
    YQAudioController::split(row->files, ":", files);
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    int count = 0;
    for (int id : audio->getAudioIds()) {
        for (const std::string& file : files)
            if (audio->getFile(id) == file && QZUtils::isEffectPlayingOrPaused(id)) ++count;
    }
    return count;
}

engine::Vec2 ListWidgetFixture::worldOf(const engine::Node* node) {
    const engine::Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

void ListWidgetFixture::tap(int id, const engine::Vec2& point) {
    touchBegin(id, point);
    touchEnd(id, point);
}

void ListWidgetFixture::dragTo(int id, const engine::Vec2& from, const engine::Vec2& to, int steps) {
    touchBegin(id, from);
    for (int i = 1; i <= steps; ++i) {
        stepFrames(1);
        touchMove(id, from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
    }
}
