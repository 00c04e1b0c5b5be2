#pragma once
// The engine fixture plus the framework's process-wide state put back to its start: no finger
// owns a node, no click debounce entries, a fixed random seed. The deferred-call timer singleton is
// created before the engine fixture counts live objects, since it is never released.

#include "QZTestHost.h"
#include "engine/core/Scene.h"
#include "framework/base/QZBase.h"
#include "framework/utils/QZUtils.h"
#include "framework/utils/QZUtilsTimer.h"
#include "support/EngineFixture.h"

class FrameworkTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        QZUtilsTimer::getInstance();
        EngineTest::SetUp();
        QZBase::globalMovingTouchId = -1;
        QZUtils::resetClickDebounce();
        QZUtils::randomizeWithSeed(7);
    }

    // A host of `size` at `position` (anchor (0, 0)) added to the running scene.
    QZTestHost* addHost(const engine::Vec2& position, const engine::Size& size = engine::Size(100, 100),
                        engine::Node* parent = nullptr) {
        QZTestHost* host = QZTestHost::create(size);
        host->setPosition(position);
        (parent ? parent : scene())->addChild(host);
        return host;
    }

    // A press and release at the same point.
    void tap(int id, const engine::Vec2& p) {
        touchBegin(id, p);
        touchEnd(id, p);
    }
};
