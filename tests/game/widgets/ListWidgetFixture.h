#pragma once
// The widgets fixture (the stand-in pack with real textures, the framework's touch and click state
// put back, the sound controller and game state emptied, the caches dropped afterwards) for the
// side-panel lists and the custom actions, with the particle choice and the sprite shaders put back
// too and the measures their tests read.

#include <string>

#include "WidgetsTest.h"
#include "engine/math/Vec2.h"

namespace engine {
class Node;
}

class ListWidgetFixture : public widgets_test::WidgetsTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // How many sounds of the row `key` are playing now (0 for a key without a row).
    static int soundingCount(const std::string& key);
    static bool sounding(const std::string& key) { return soundingCount(key) > 0; }
    // The node's position in world space.
    static engine::Vec2 worldOf(const engine::Node* node);
};
