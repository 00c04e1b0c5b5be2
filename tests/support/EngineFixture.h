#pragma once
// A fresh engine for every test: the Director's services rebuilt, the virtual engine clock at its
// start, a GL view of the design size (1363 x 768, fixed height, one point per pixel), a running
// empty scene, an empty log sink, a temporary writable folder and an empty user-default store.
// TearDown ends the scene and checks that every engine object created by the test is gone.

#include <gtest/gtest.h>

#include <string>

#include "engine/input/EventKeyboard.h"
#include "engine/math/Vec2.h"

namespace engine {
class Scene;
}

namespace testing_support {

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Runs n frames of dt seconds each (clock, scheduler, actions, visit, pool drain).
    void stepFrames(int n, float dt = 1.0f / 60.0f);
    // Runs 1/60 s frames until `seconds` have passed (the last frame may be shorter).
    void stepTime(float seconds);
    // Moves wall time alone (time spent in the background).
    void advanceWall(long long millis);
    // Injects a touch through the GL view; points are world (GL) points.
    void touchBegin(int id, const engine::Vec2& worldPoint);
    void touchMove(int id, const engine::Vec2& worldPoint);
    void touchEnd(int id, const engine::Vec2& worldPoint);
    void touchCancel(int id, const engine::Vec2& worldPoint);
    // A press followed by a release of `code`.
    void key(engine::EventKeyboard::KeyCode code);
    void drainPool();

    engine::Scene* scene() const { return _scene; }
    const std::string& writablePath() const { return _writablePath; }

    // Off for tests that deliberately keep objects past TearDown.
    bool checkLeaks = true;

  private:
    engine::Scene* _scene = nullptr;
    std::string _writablePath;
    int _liveAtStart = 0;
};

}  // namespace testing_support
