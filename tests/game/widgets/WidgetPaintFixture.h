#pragma once
// The painting fixture for the game's widgets: the framework's painting fixture (headless GL,
// pictures written on demand, read-back) plus the game state the widgets touch put back after
// every test: the hue programs, the sound controller and the particle choice.

#include <initializer_list>
#include <string>

#include "framework/painting/PaintTestFixture.h"

namespace engine {
class Node;
}

class WidgetPaintFixture : public PaintTestFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Whether a sound of the file (such as "sound/P008_015.mp3") is playing now.
    static bool sounding(const std::string& file);
    // How many sounds of the file are playing now.
    static int soundingCount(const std::string& file);
    // Whether a file of the sound table's row `key` is playing now (false for a key without a row).
    static bool soundingKey(const std::string& key);

    // A piece a widget keeps as its child: its z-order and whether it shows.
    struct Piece {
        const char* what;
        engine::Node* node;
        int z;
        bool visible;
    };
    static void expectPieces(engine::Node* parent, std::initializer_list<Piece> pieces);
    // The particle systems among the node's children.
    static int particleCount(engine::Node* node);
};
