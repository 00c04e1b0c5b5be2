#pragma once
// The engine fixture with the shell's process-wide state put back to its start and an in-process
// Java side that records every request: the bridge started, no click debounce entries, no finger
// owning a node, the shared back-key time stamp and the sound controller reset, a fixed random
// seed. Helpers tap nodes where the player sees them, press the back key and read what reached
// the Java side and which sound keys played.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "components/YQModalDialog.h"
#include "components/YQToolbar.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/TextureCache.h"
#include "framework/base/QZBase.h"
#include "framework/shaders/QZSpriteShader.h"
#include "framework/utils/QZRenderTargetPool.h"
#include "framework/utils/QZUtils.h"
#include "framework/utils/QZUtilsTimer.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "java/InProcessJavaPort.h"
#include "java/JavaBridge.h"
#include "support/EngineFixture.h"

class ShellServicesTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        // Singletons never released: created before the fixture counts objects.
        QZUtilsTimer::getInstance();
        GameManager::getInstance();
        EngineTest::SetUp();
        resetShared();
        QZUtils::randomizeWithSeed(7);
        engine::JavaBridge::setPort(&port);
        QZUtils::start();
    }
    void TearDown() override {
        scene()->removeAllChildrenWithCleanup(true);
        QZUtils::releaseLastScreenShot();
        QZRenderTargetPool::releaseAll();
        QZSpriteShader::releaseAllShaders();
        engine::TextureCache::destroyInstance();
        engine::GLProgramCache::destroyInstance();
        engine::JavaBridge::setPort(nullptr);
        resetShared();
        EngineTest::TearDown();
    }
    static void resetShared() {
        QZUtils::resetBridgeForTests();
        QZUtils::resetServicesForTests();
        QZUtils::resetSoundForTests();
        QZUtils::resetClickDebounce();
        QZBase::globalMovingTouchId = -1;
        YQToolbar::resetSharedStateForTests();
        Common::sound.reset();
        GameManager::resetForTests();
    }

    // A press and release on the middle of `node` (or on `local`, in its space), as a finger
    // would; the wall clock moves on first so that debounces and double clicks stay apart.
    void tap(engine::Node* node) {
        ASSERT_NE(node, nullptr);
        tapAt(node->convertToWorldSpace(
            engine::Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2)));
    }
    void tapAt(const engine::Vec2& world) {
        advanceWall(1000);
        touchBegin(1, world);
        touchEnd(1, world);
    }
    void back() {
        advanceWall(1000);
        key(engine::EventKeyboard::KeyCode::KEY_BACK);
    }

    // The writable folder, where photos and crafts are stored.
    static std::string folder() { return GameManager::getInstance()->getAtlasSavePath(); }
    // `dialog` added to the scene above everything and shown with the zoom; null stays null.
    template <class Dialog>
    Dialog* showDialog(Dialog* dialog) {
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return nullptr;
        scene()->addChild(dialog, 9999);
        dialog->show(kYQModalDialogAnimationZoom);
        stepTime(0.6f);
        return dialog;
    }

    std::vector<engine::InProcessJavaPort::Call> callsOf(int action) const {
        std::vector<engine::InProcessJavaPort::Call> out;
        for (const auto& c : port.calls())
            if (c.action == action) out.push_back(c);
        return out;
    }
    int countOf(int action) const { return static_cast<int>(callsOf(action).size()); }

    // The audio id of the last effect a sound key started; -1 while it never played. Comparing
    // two readings tells whether the key played in between.
    static int effectOf(const std::string& key) {
        const auto* param = Common::sound.findConParam(key);
        return param ? param->effectId : -1;
    }

    engine::InProcessJavaPort port;
};
