#include "support/PlayTest.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "audio/AudioEngine.h"
#include "components/YQToolbar.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/NotificationCenter.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/UserDefault.h"
#include "framework/base/QZBase.h"
#include "framework/layout/QZLayerJsonPreload.h"
#include "framework/shaders/QZSpriteShader.h"
#include "framework/skeleton/QZSkeletonDataCache.h"
#include "framework/utils/QZRenderTargetPool.h"
#include "framework/utils/QZUtils.h"
#include "framework/utils/QZUtilsTimer.h"
#include "game/shell/AppShell.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/widgets/CreateSnowman.h"
#include "game/widgets/SpriteWithHue.h"
#include "java/JavaBridge.h"
#include "skeleton/Atlas.h"
#include "skeleton/EngineTextureLoader.h"
#include "skeleton/SlotTextureRegistry.h"
#include "support/StandInScene.h"

namespace testing_support {

using engine::Director;

void PlayTest::SetUp() {
    // Singletons kept for the whole run: made before the fixture counts objects.
    QZUtilsTimer::getInstance();
    QZSkeletonDataCache::getInstance();
    GameManager::getInstance();
    CreateSnowman::getInstance();
    QZLayerJsonPreload::getInstance();
    EngineTest::SetUp();
    _java = makeJavaSide();
    ASSERT_NE(_java, nullptr) << "no Java side (the embedded JVM did not start?)";
    _java->reset();
    _java->scriptDefaults();
    resetShared();
    engine::JavaBridge::setPort(_java->port());
    QZUtils::start();  // as the launch does: advertisement requests end the app without it
    Director::getInstance()->getOpenGLView()->setFrameSize(frameWidth(), frameHeight());
    _driver = std::make_unique<PlayDriver>(_java.get());
    _driver->setFailHandler([](const std::string& message) { ADD_FAILURE() << message; });
}

std::unique_ptr<PlayJavaSide> PlayTest::makeJavaSide() {
    return std::make_unique<InProcessPlayJavaSide>();
}

void PlayTest::TearDown() {
    endApp();
    _driver.reset();
    engine::JavaBridge::setPort(nullptr);
    _java.reset();
    EngineTest::TearDown();
}

void PlayTest::resetShared() {
    skel::Atlas::setDefaultTextureLoader(skel::EngineTextureLoader::create());
    QZBase::globalMovingTouchId = -1;
    QZUtils::resetBridgeForTests();
    QZUtils::resetServicesForTests();
    QZUtils::resetClickDebounce();
    QZUtils::resetSoundForTests();
    QZUtils::randomizeWithSeed(kSeed);
    srand48(kSeed);
    Common::sound.reset();
    GameManager::resetForTests();
    CreateSnowman::resetForTests();
    YQToolbar::resetSharedStateForTests();
    Loading::s_isLoading = false;
}

// Everything a process keeps in memory goes; what it stored on disk stays.
void PlayTest::endApp() {
    if (engine::Scene* running = Director::getInstance()->getRunningScene())
        running->removeAllChildrenWithCleanup(true);
    drainPool();
    // The preloader and its workers outlive the app here: loads asked for ahead of a build that
    // never came (pictures, skeleton data) finish first, or their results would hold engine
    // objects past the end. No scene runs by now; most often nothing is pending and no frame runs.
    QZLayerJsonPreload* preload = QZLayerJsonPreload::getInstance();
    for (int i = 0; i < 5000 && !preload->isIdle(); ++i) {
        Director::getInstance()->stepFrame(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    drainPool();
    _app.reset();
    QZUtils::releaseLastScreenShot();
    QZRenderTargetPool::releaseAll();
    GameManager::resetForTests();
    Common::sound.reset();
    QZSkeletonDataCache::getInstance()->removeAllSkeletonData();
    skel::SlotTextureRegistry::getInstance().clear();
    skel::Atlas::setDefaultTextureLoader(skel::AtlasTextureLoader());
    QZSpriteShader::releaseAllShaders();
    SpriteWithHue::releaseAllShaders();  // the hue pens' programs
    engine::SpriteFrameCache::destroyInstance();
    engine::TextureCache::destroyInstance();
    engine::GLProgramCache::destroyInstance();
    QZUtils::resetBridgeForTests();
    QZUtils::resetServicesForTests();
    drainPool();
}

void PlayTest::launch() {
    _app = std::make_unique<AppShell>();
    EXPECT_TRUE(_app->applicationDidFinishLaunching());
    QZUtils::randomizeWithSeed(kSeed);
    srand48(kSeed);
    play().step();  // the splash enters
    play().sounds().start();
}

void PlayTest::relaunch() {
    endApp();
    engine::UserDefault::resetForTests();  // read again from the file the first run flushed
    engine::AudioEngine::getInstance()->reset();
    engine::NotificationCenter::getInstance()->reset();
    resetShared();
    engine::JavaBridge::setPort(_java->port());
    _java->clearCalls();
    launch();
}

bool PlayTest::launchToHub() {
    launch();
    return play().enterScene(GameHome, 6.0f);
}

bool PlayTest::standIn(GameNumber number) {
    return StandInScene::registerFor(number);
}

}  // namespace testing_support
