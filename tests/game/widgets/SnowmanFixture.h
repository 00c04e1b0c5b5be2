#pragma once
// The snowman scene's widgets over the pack's layout "game/json/p003.json": a scene base holding the
// layout (with its progress stars and Next button), the Snowman layer and its Tools, as the snowman
// scene builds them, and the finger moves that drive the shovel, the rub gesture and the panel.

#include "ListPanelFixture.h"
#include "engine/math/Rect.h"
#include "engine/math/Vec2.h"

namespace engine {
class Texture2D;
}
class PBase;
class QZSkeletonAnimation;
class QZLayerJson;
class Snowman;
class Tools;

class SnowmanFixture : public ListPanelFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The texture a skeleton slot shows now, and the cached texture of a picture file.
    static engine::Texture2D* slotTextureOf(const QZSkeletonAnimation* skeleton, const char* slot);
    static engine::Texture2D* textureOf(const char* file);
    // The node's world box.
    static engine::Rect worldBox(const engine::Node* node);
    // The shovel slides in and is ready.
    void slideShovelIn();
    // Drags the shovel by `by` (finger `id` stays down); true when it took snow.
    bool dragShovel(const engine::Vec2& by, int id = 1);
    // Drags the ready shovel onto the drift, then onto the pile, releases it and waits until the
    // pour has ended.
    void pourOnce();
    // Five pours; the shovel leaves and the gloves show.
    void buildPile();
    // Moves finger `id` inside the left or right rub rect (a press, one move, a release).
    void rub(bool left, int id = 1);
    // Rubs until the snowman is finished and the rubbish can be dragged (1 star).
    void finishSnowman();
    // Drags a rubbish piece onto the box (or by `by` when not onto it) and lets go.
    void throwRubbish(int piece, bool ontoBox);
    // The snowman skeleton walks in and the decoration panel is shown.
    void walkToDecoration();

    PBase* base = nullptr;
    QZLayerJson* p003 = nullptr;
    Snowman* snowman = nullptr;
    Tools* tools = nullptr;
};
