#pragma once
// The nail salon (game 12). Nearly all play happens in the hand (HandLayer): choosing a nail,
// painting it, decorating it, putting bracelets on the wrist. The scene hosts the hand built on its
// layout layer "layer", offers the nail-shape list "P008_style_", keeps the bracelet bin
// "bandrecycle" (invisible until the first bracelet is worn; a tap, or the wrist dragged onto it,
// sends every bracelet flying into it), turns the hand's star count into progress stars and the
// Next button, and ends with the star dialog without a craft. Main thread only.

#include "game/shell/PBase.h"

namespace engine {
class Node;
}
class HandLayer;
class QZSprite;
class QZScrollLayer;
class QZTouchEvent;
class ScrollLayer;

class P008 : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/p008.json";
    static constexpr const char* kStylePrefix = "P008_style_";
    static constexpr int kStyleCount = 6;
    static constexpr int kStyleClickMs = 500;
    static constexpr int kHandZ = 500;
    static constexpr int kStyleListZ = 600;
    // Below the layout's: the off-screen panels' check runs before they are drawn.
    static constexpr int kOffScreenPanelsZ = -1;
    // A bracelet flying into the bin rises this far above its z-order on the wrist.
    static constexpr int kFlyingZ = 500;
    static constexpr float kFlySeconds = 0.25f;
    // Each bracelet starts this much after the one before, the start capped.
    static constexpr float kFlyStagger = 0.02f;
    static constexpr float kFlyStaggerMax = 1.5f;

    // Whether the next style list shows its first-show scroll hint: set at program start, cleared
    // once the first list is built, so the hint shows on the first visit of a run only.
    static bool s_styleHint;

    static engine::Node* createSceneNode(void* parameter);
    // Queues the layout, and the pictures of the shape list and the hand's build, on the
    // preloader.
    static void asyncLoadSceneResource();
    // The start delay of bracelet i (0-based) on its way into the bin, in seconds.
    static float braceletFlyDelay(int i);

    GameNumber getGameNumber() override { return GameP008; }
    bool init() override;
    // What the shapes and the hand's play show later (HandLayer::getPlayPictures).
    std::vector<std::string> getLaterPictures() override;
    void onNpcTalkEndCallBack() override;
    void onClickNextButton(engine::Node* node, QZTouchEvent* event) override;
    void onSnapshotBefore() override;
    void onSnapshotClosed() override;

    // The hand's reports.
    void setStarNumWhenMakeNail(int stars);
    // Also called by the hand when the wrist is dragged close to the bin.
    void onClickBandrecycle(engine::Node* node, QZTouchEvent* event);

    void onClickStyle(engine::Node* cell, QZTouchEvent* event, QZScrollLayer* list);
    void onHandNailTapped(engine::Node* nail, QZTouchEvent* event);
    void onWristChosen(engine::Node* cell, QZTouchEvent* event);

    HandLayer* getHand() const { return _hand; }
    ScrollLayer* getStyleList() const { return _styleList; }
    QZSprite* getBin() const { return _bin; }

  private:
    // Touch back on the hand, the bin, the wrist and its list once the last bracelet is in the bin.
    void onBraceletsBinned();

    HandLayer* _hand = nullptr;         // in the layout
    ScrollLayer* _styleList = nullptr;  // in the layout
    QZSprite* _bin = nullptr;           // in the layout
};
