#pragma once
// The hand of the nail salon, built over the scene's hand layout layer: five nails (NailLayer,
// "nail1" ... "nail5"), a wrist that collects bracelets, the tools (colour brush, eraser, back and
// apply-to-all buttons) and two side lists: the two-level list "P008_left_" (colour, pattern and
// decoration menus) and the bracelet list "P008_bracelet_". Tapping a nail zooms the hand onto it;
// the menus decide what goes on the nail; the back button zooms out. After each change that can
// matter the hand reports the scene's stars.
//
// The hand's parent is the scene's layout (holding "band" and "bandrecycle"); the tools, buttons
// and lists are added to it. The nail-salon scene takes the hand's reports through setSceneHooks.
// Main thread.

#include <functional>
#include <string>
#include <vector>

#include "engine/math/Vec2.h"
#include "framework/nodes/QZLayer.h"

namespace engine {
class Touch;
}

class NailLayer;
class QZButton;
class QZScrollLayer;
class QZSprite;
class QZTouchEvent;
class ScrollDoubleLayer;
class ScrollItem;
class ScrollLayer;

enum HandLayerState {
    kHandStateWhole = 0,       // nails can be tapped, the wrist can be dragged
    kHandStateZoomingIn = 1,   // zooming onto a nail
    kHandStateColour = 2,      // colour menu: brush, glitter and eraser
    kHandStatePattern = 3,     // pattern menu
    kHandStateDecorate = 4,    // decoration menu
    kHandStateZoomingOut = 5,  // zooming back to the whole hand
};

class HandLayer : public QZLayer {
  public:
    static constexpr int kBraceletTag = 8669;
    static constexpr int kBraceletMax = 30;
    static constexpr float kBinDistance = 150;
    static constexpr float kBlankShareMarked = 0.2f;
    // Nails whose render targets are made in one step behind a change's curtain.
    static constexpr size_t kNailsPerTargetStep = 2;
    static constexpr const char* kMenuPrefix = "P008_left_";
    static constexpr int kMenuCount = 3;
    static constexpr const char* kBraceletPrefix = "P008_bracelet_";
    static constexpr int kBraceletCount = 11;

    using TouchCallback = std::function<void(engine::Node*, QZTouchEvent*)>;
    // What the hand asks of the nail-salon scene.
    struct SceneHooks {
        std::function<void(int stars)> setStarNumWhenMakeNail;
        std::function<void(engine::Node* bin, QZTouchEvent* event)> onClickBandrecycle;
        // The scene's progress stars (reported while no nail is decorated).
        std::function<int()> getProgressStarNum;
    };

    // Six hint flags for a run of the app (element 1: the menu column; 2 ... 4: the three item
    // lists; 5: the bracelet list), all set at the start.
    static bool s_hints[6];

    // Null (logged) when the layout layer lacks its nails or a list cannot be built.
    static HandLayer* create(QZLayer* handLayoutLayer);
    // What the hand's build shows or draws with: its tools and buttons, the nails' pieces, the
    // icons of the menu column, the first menu's cells and the bracelet cells. A scene has them decoded
    // while its curtain is down, so that the build does not decode them itself.
    static std::vector<std::string> getBuildPictures();
    // What the play shows later: what the cells put on the nails and the wrist, the other menus'
    // cells, the colour brushes, the cells' dragged icons and the effects of painting, decorating
    // and the bracelets.
    static std::vector<std::string> getPlayPictures();
    // The icons that the cells of the list rows `prefix` 001 ... `count` show.
    static std::vector<std::string> getCellIcons(const char* prefix, int count);
    ~HandLayer() override;
    virtual HandLayerState getHandstate() const { return _handstate; }
    virtual void setHandstate(HandLayerState state) { _handstate = state; }
    virtual bool init(QZLayer* handLayoutLayer);
    using QZLayer::init;
    void onEnterTransitionDidFinish() override;

    void setSceneHooks(const SceneHooks& hooks) { _sceneHooks = hooks; }
    void setClickNormalNailCallBack(const TouchCallback& callback) { _clickNormalNail = callback; }
    void setChooseWristCallBack(const TouchCallback& callback) { _chooseWrist = callback; }
    void doEventClickNormalNailCallBack(engine::Node* node, QZTouchEvent* event);

    // --- called by the scene ---
    void resetBandSpritePosition();
    // Nothing without nails; nail -1: every nail.
    void changeNewStyleNail(int style, int nail);
    // The number of the first nail whose sprite's world box holds the dragged icon, or -1.
    int checkStyleCalculateAABBInWorld(engine::Node* cell);
    void onSnapshotBefore();
    void onSnapshotClosed();
    QZLayer* getWristLayer() const { return _wristLayer; }
    ScrollLayer* getWristScrollLayer() const { return _braceletList; }
    ScrollDoubleLayer* getDoubleScrollLayer() const { return _twoLevelList; }
    // Presses the back button.
    void gotoWristBandMode();
    NailLayer* getRandomHandNailLayer() const;
    void controlHandWristVisible(bool visible);

    // --- the hand's own steps (public for the scene's and the tests' sake) ---
    void onClickNormalNail(engine::Node* nail, QZTouchEvent* event);
    void ClickNormalNailEnded(NailLayer* nail);
    void onClickBackButton(engine::Node* node, QZTouchEvent* event);
    void onClickUsedWholeButton(engine::Node* node, QZTouchEvent* event);
    void onClickApplyToAll();
    void putWristIntoHand(engine::Node* cell);
    void setGameStarNum();
    void checkNailLayerColor();
    // The first nail open for colour, pattern or decorations.
    NailLayer* getSelectNailLayer() const;
    const std::vector<NailLayer*>& getNails() const { return _nails; }
    QZSprite* getColorTool() const { return _colorTool; }
    QZSprite* getEraser() const { return _eraser; }
    QZButton* getBackButton() const { return _backButton; }
    QZButton* getApplyButton() const { return _applyButton; }

    // --- the lists' hooks, the painting and the tools (the scene and tests drive them too) ---
    void onClickMenuScrollItemCallBack(engine::Node* cell, QZTouchEvent* event, QZScrollLayer* list);
    void onClickScrollItemCallBack(engine::Node* cell, QZTouchEvent* event, QZScrollLayer* list);
    void onClickCancelItemCallBack(engine::Node* cell, QZTouchEvent* event, QZScrollLayer* list);
    bool onScrollItemTouchAble(engine::Node* cell, QZTouchEvent* event, QZScrollLayer* list);
    void onScrollItemDragOutCallBack(engine::Node* cell, QZTouchEvent* event, QZScrollLayer* list);
    bool onScrollItemMovingCollision(engine::Node* cell, QZTouchEvent* event, QZScrollLayer* list);
    void onScrollItemTouchEnded(engine::Node* cell, QZTouchEvent* event, QZScrollLayer* list);
    void onScrollItemCollisonEnded(engine::Node* cell, QZTouchEvent* event, QZScrollLayer* list);
    void onFailedSelectItemCallBack(engine::Node* cell, QZTouchEvent* event, QZScrollLayer* list);
    void onClickWristStyleScrollItem(engine::Node* cell, QZTouchEvent* event, QZScrollLayer* list);
    bool onScrollWristMovingCollision(engine::Node* cell, QZTouchEvent* event, QZScrollLayer* list);
    void onScrollWristCollisonEndedEvent(engine::Node* cell, QZTouchEvent* event, QZScrollLayer* list);
    void onClickScrollColorItem(int k, bool pulse);

    void onNailCanvasTouchBegan(engine::Node* tool, int k, const engine::Vec2& tipOffset,
                                engine::Touch* touch);
    void onNailCanvasTouchMoved(int k, engine::Touch* touch);
    void onNailCanvasTouchEnded(int k, engine::Touch* touch);

    bool onColorToolTouchAble(engine::Node* node, QZTouchEvent* event);
    bool onColorToolWillMoveTo(engine::Node* node, QZTouchEvent* event);
    void onColorToolTouchEnded(engine::Node* node, QZTouchEvent* event);
    bool onEarseTouchAble(engine::Node* node, QZTouchEvent* event);
    bool onEarseWillMoveTo(engine::Node* node, QZTouchEvent* event);
    void onEarseTouchEnded(engine::Node* node, QZTouchEvent* event);
    bool onWristLayerTouchAble(engine::Node* node, QZTouchEvent* event);
    bool onWristLayerWillMoveTo(engine::Node* node, QZTouchEvent* event);
    void onWristLayerTouchEnded(engine::Node* node, QZTouchEvent* event);

  private:
    // False when a nail cannot be built (or, outside a change, make its targets).
    bool initNailLayer();
    // Takes a nail that could not make its render targets off the hand.
    void dropNail(NailLayer* nail);
    void initTools(engine::Node* layoutParent);
    void initLists(engine::Node* layoutParent);
    engine::Vec2 toLayoutParent(const engine::Vec2& world) const;
    void setNailAndFingerVisibleExceptDrawingNail(NailLayer* nail, bool visible);
    void restoreSavedPositionAndScale();
    void onRestoreSavedPosEnd();
    void setEarseSpriteHide();
    void resetColorTool();
    void playFirstDecorSpriteSound();
    void reportStars(int stars);

    TouchCallback _clickNormalNail;
    TouchCallback _chooseWrist;
    SceneHooks _sceneHooks;
    QZLayer* _handNode = nullptr;  // child
    HandLayerState _handstate = kHandStateWhole;
    ScrollDoubleLayer* _twoLevelList = nullptr;  // in the layout's parent
    ScrollLayer* _braceletList = nullptr;        // in the layout's parent
    QZButton* _backButton = nullptr;             // in the layout's parent
    QZSprite* _eraser = nullptr;                 // in the layout's parent
    QZSprite* _colorTool = nullptr;              // in the layout's parent
    QZButton* _applyButton = nullptr;            // in the layout's parent
    QZSprite* _braceletTemplate = nullptr;       // child
    int _braceletZOrder = 100;
    QZLayer* _wristLayer = nullptr;  // child
    bool _firstDecorationPlayed = false;
    bool _returnedOnce = false;
    std::vector<NailLayer*> _nails;  // retained, in nail-number order
    bool _targetsPending = false;    // the nails' targets wait for a step behind the curtain
    bool _targetsMissing = false;    // a nail could not make its targets
    int _paintIndex = -1;            // the colour index of the stroke under way
};
