#pragma once
// The dream-catcher craft (game 2, hub room 2). The craft itself is the dream-catcher widget
// (CircleLayer over the layout's eight hoop styles); this scene hosts it with one side panel whose
// list follows the stage: a hoop, its colour, drops on the hoop's anchors, ornaments. Next moves
// to the following stage; after the ornaments it opens the star dialog, which saves the current
// style as a dream-catcher craft. While the ornaments are chosen an idle voice plays every 7 s.
// Main thread only.

#include <string>

#include "game/shell/PBase.h"
#include "game/widgets/ScrollLayerStatus.h"

class CircleLayer;
class QZScrollLayer;
class ScrollItem;
class ScrollLayer;

class P002 : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/p002.json";
    static constexpr const char* kBackgroundParticle = "background.plist";
    static constexpr const char* kIdleVoice = "P002:012";
    static constexpr float kIdleVoiceSeconds = 7;
    static constexpr float kNextPauseSeconds = 2;
    static constexpr int kPanelZOrder = 100;
    static constexpr int kCircleZOrder = 100;

    enum Stage { kStageHoop = 0, kStageColour = 1, kStageDrops = 2, kStageOrnaments = 3 };

    static engine::Node* createSceneNode(void* parameter);
    static void asyncLoadSceneResource();

    // --- the rules, without a scene ---
    // The list of a stage: its key prefix and cell count. The colour list follows the hoop style
    // chosen (0 ... 7); stages outside 0 ... 3 have none (an empty prefix, 0 cells).
    struct StageList {
        std::string prefix;
        int cells;
    };
    static StageList stageList(int stage, int styleIndex);
    // Next moves on only while the panel stands still, in or out of view.
    static bool panelAllowsNext(ScrollLayerStatus status) {
        return status == kScrollLayerHidden || status == kScrollLayerShown;
    }
    // Whether the idle voice plays at this count of seconds (it then counts again from 0). At or
    // past the mark: a count that ran past it (the scene left in the very frame it got there)
    // still gives the voice instead of silencing it for the rest of the run.
    static bool isIdleVoiceDue(float seconds) { return seconds >= kIdleVoiceSeconds; }

    GameNumber getGameNumber() override { return GameP002; }
    bool init() override;
    void onClickNextButton(engine::Node* node, QZTouchEvent* event) override;
    void onNpcTalkEndCallBack() override;

    void initEvent();
    void initScrollLayer();
    void onClickItem(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    void onDragOut(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    bool onMovingCollision(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    void onCollisionEnded(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    void onCancel(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);

    int getStage() const { return _stage; }
    ScrollLayer* getPanel() const { return _panel; }
    CircleLayer* getCircleLayer() const { return _circle; }
    // The idle voice's seconds, shared by every dream-catcher scene of the run.
    static float getIdleSeconds() { return s_idleSeconds; }

  private:
    // The object a tapped or dropped cell hands to the craft by stage.
    void placeObject(ScrollItem* cell, engine::Node* object, bool tapped);
    void rebuildPanel(int stage);
    void startIdleVoice();
    void stopIdleVoice();

    ScrollLayer* _panel = nullptr;   // child of the layout, or null
    CircleLayer* _circle = nullptr;  // child, or null
    int _stage = kStageHoop;
    static float s_idleSeconds;
};
