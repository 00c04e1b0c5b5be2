#pragma once
// The sand-bottle show (game 7): the finished bottle that the game handed over through its
// P004BottleCommand stands in place of the layout's "layer_bottle"; the player picks one of four
// particle effects around it from the panel "P004_particle_" (a pair each, one in front of the
// bottle and one behind it) and ends with the star dialog, which stores the bottle as a sand-bottle
// craft. The scene parameter is a heap int with the star count (freed here). Main thread only.

#include <string>

#include "game/shell/PBase.h"

namespace engine {
class Node;
}
class QZScrollLayer;
class QZSkeletonAnimation;
class ScrollLayer;

class P004_Show : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/p004_show.json";
    static constexpr int kParticlePairs = 4;

    static engine::Node* createSceneNode(void* parameter);

    // The plists of pair `index` (0 ... 3) in front of and behind the bottle; empty outside.
    static std::string frontParticle(int index);
    static std::string backParticle(int index);
    // The click animation a bottle click plays with the skeleton's user tag before the click
    // ("aniClick1" for 1, else "aniClick2"), and the tag it leaves.
    static const char* clickAnimation(float tagBefore) { return tagBefore == 1 ? "aniClick1" : "aniClick2"; }
    static float nextClickTag(float tagBefore) { return tagBefore == 1 ? 0 : 1; }

    GameNumber getGameNumber() override { return GameP004Show; }
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onClickNextButton(engine::Node* node, QZTouchEvent* event) override;

    void initBottleLayer();
    void initScrollLayer();
    void onParticleOnclick(engine::Node* cell, QZTouchEvent* event, QZScrollLayer* panel);
    void onClickBottle(engine::Node* node, QZTouchEvent* event);

    ScrollLayer* getPanel() const { return _panel; }
    engine::Node* getBottleLayer() const { return _bottleLayer; }
    QZSkeletonAnimation* getBottleSkeleton() const { return _bottleSkeleton; }
    // The shown pair, -1 before the first.
    int getShownPair() const { return _shownPair; }

  private:
    // Shows the system `name` of the layout (or a new one at z-order `z`) and returns it.
    void showParticle(const std::string& name, int z);

    ScrollLayer* _panel = nullptr;                   // child of the layout
    engine::Node* _bottleLayer = nullptr;            // the handed-over bottle in the layout
    QZSkeletonAnimation* _bottleSkeleton = nullptr;  // child of the bottle layer
    int _shownPair = -1;
};
