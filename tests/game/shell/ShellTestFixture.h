#pragma once
// The engine fixture for the game shell's scenes and dialogs: the in-process Java side, the
// framework's and the shell's process-wide state put back to its start (bridge, click debounce,
// sounds, game state, back key, the curtain's flag, a fixed random seed), the singletons made before
// the fixture counts objects, and the caches that layouts fill emptied after every test so that the
// leak check sees only what the test kept.

#include <string>
#include <vector>

#include "TestScene.h"
#include "components/YQToolbar.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "framework/base/QZBase.h"
#include "framework/skeleton/QZSkeletonDataCache.h"
#include "framework/utils/QZRenderTargetPool.h"
#include "framework/utils/QZUtils.h"
#include "framework/utils/QZUtilsTimer.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"
#include "java/InProcessJavaPort.h"
#include "java/JavaBridge.h"
#include "skeleton/Atlas.h"
#include "skeleton/EngineTextureLoader.h"
#include "skeleton/SlotTextureRegistry.h"
#include "support/EngineFixture.h"

class ShellTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        QZUtilsTimer::getInstance();
        QZSkeletonDataCache::getInstance();
        GameManager::getInstance();
        EngineTest::SetUp();
        skel::Atlas::setDefaultTextureLoader(skel::EngineTextureLoader::create());
        QZBase::globalMovingTouchId = -1;
        QZUtils::resetBridgeForTests();
        QZUtils::resetServicesForTests();
        QZUtils::resetClickDebounce();
        QZUtils::resetSoundForTests();
        QZUtils::randomizeWithSeed(7);
        Common::sound.reset();
        GameManager::resetForTests();
        YQToolbar::resetSharedStateForTests();
        Loading::s_isLoading = false;
        // The shell's changes run on the virtual clock; the scenes' listed files would load on the
        // preloader's workers in real time. A test of that path turns them on.
        PLoader::setScenePreloadsEnabled(false);
        engine::JavaBridge::setPort(&port);
        QZUtils::start();  // the advertisement requests end the app without it
    }

    void TearDown() override {
        // The running scene: a test may have replaced the fixture's.
        if (engine::Scene* running = engine::Director::getInstance()->getRunningScene())
            running->removeAllChildrenWithCleanup(true);
        drainPool();
        QZUtils::releaseLastScreenShot();
        QZRenderTargetPool::releaseAll();
        GameManager::resetForTests();
        Common::sound.reset();
        QZSkeletonDataCache::getInstance()->removeAllSkeletonData();
        skel::SlotTextureRegistry::getInstance().clear();
        skel::Atlas::setDefaultTextureLoader(skel::AtlasTextureLoader());
        engine::SpriteFrameCache::destroyInstance();
        engine::TextureCache::destroyInstance();
        engine::GLProgramCache::destroyInstance();
        engine::JavaBridge::setPort(nullptr);
        QZUtils::resetBridgeForTests();
        QZUtils::resetServicesForTests();
        PLoader::setScenePreloadsEnabled(true);
        EngineTest::TearDown();
    }

    // A stand-in scene built as its registered create function would, added to the fixture's
    // scene and entered.
    template <GameNumber N>
    TestScene<N>* openScene(void* parameter = nullptr) {
        auto* node = TestScene<N>::createSceneNode(parameter);
        scene()->addChild(node);
        stepFrames(1);
        return static_cast<TestScene<N>*>(node);
    }
    void dispatch(const char* event) {
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(event);
    }
    // A press and release at the same point.
    void tap(const engine::Vec2& p, int id = 1) {
        touchBegin(id, p);
        touchEnd(id, p);
    }
    // The recorded requests with `action`.
    std::vector<std::string> sent(int action) const {
        std::vector<std::string> texts;
        for (const auto& call : port.calls())
            if (call.action == action) texts.push_back(call.text);
        return texts;
    }

    engine::InProcessJavaPort port;
};
