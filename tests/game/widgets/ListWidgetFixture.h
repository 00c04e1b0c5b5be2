#pragma once
// The engine fixture for the side-panel widgets and custom actions: the stand-in asset pack with a
// headless GL context (pictures are real textures), the framework's process-wide touch and click
// state put back, the sound controller and the game state emptied, and the picture caches dropped
// after every test so that the leak check sees only what the test kept.

#include <string>

#include "engine/math/Vec2.h"
#include "support/EngineFixture.h"

namespace engine {
class Node;
}

class ListWidgetFixture : public testing_support::EngineTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // How many sounds of the row `key` are playing now (0 for a key without a row).
    static int soundingCount(const std::string& key);
    static bool sounding(const std::string& key) { return soundingCount(key) > 0; }
    // The node's position in world space.
    static engine::Vec2 worldOf(const engine::Node* node);
    // A press and release at one point.
    void tap(int id, const engine::Vec2& point);
    // A press at `from`, moves in `steps` equal steps to `to` (one frame between moves), no release.
    void dragTo(int id, const engine::Vec2& from, const engine::Vec2& to, int steps);
};
