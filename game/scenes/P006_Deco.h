#pragma once
// The wreath (game 10, after the garland): the garland becomes a wreath, first with flowers on its
// five places, then with small decorations on the flowers, from one side panel whose list changes
// on Next. A second Next opens the star dialog, which saves the wreath ("flowers") as a garland
// craft. The wreath's rules are the wreath widget's (DecoFlower); the scene routes the panel to it
// by stage and keeps the decorations to at most 99. On entry it replays the star the garland
// queued. Main thread only.

#include <string>

#include "game/shell/PBase.h"

class DecoFlower;
class QZScrollLayer;
class ScrollItem;
class ScrollLayer;

class P006_Deco : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/p006_deco.json";
    static constexpr const char* kWreathLayer = "flowers";
    static constexpr int kMaxDecorations = 99;
    static constexpr int kStackMax = 100;
    static constexpr int kPanelZOrder = 9999;

    enum Stage { kStageFlowers = 0, kStageDecorations = 1, kStageFinished = 2 };

    static engine::Node* createSceneNode(void* parameter);
    static void asyncLoadSceneResource();

    // --- the rules, without a scene ---
    // The list of a stage: its key prefix and cell count; none (empty, 0) past the decorations.
    struct StageList {
        std::string prefix;
        int cells;
    };
    static StageList stageList(int stage);
    // Whether one more decoration may join a wreath holding `count`.
    static bool acceptsDecoration(int count) { return count <= kMaxDecorations; }

    GameNumber getGameNumber() override { return GameP006Deco; }
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onClickNextButton(engine::Node* node, QZTouchEvent* event) override;

    void initEvent();
    void initScrollLayer();
    void onDragOut(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    void onClickItem(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    bool onMovingCollision(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    void onCollisionEnded(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    void onCancel(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);

    int getStage() const { return _stage; }
    ScrollLayer* getPanel() const { return _panel; }
    DecoFlower* getWreath() const { return _wreath; }

  private:
    ScrollLayer* _panel = nullptr;  // child of the layout, or null
    DecoFlower* _wreath = nullptr;  // child, or null
    int _stage = kStageFlowers;
};
