#pragma once
// The side panel: a frame sliding in from the right edge of the screen with one vertical list of
// item cells built from a key prefix of the item table, and a switch tab that slides it in and
// out. Scenes set their hooks on the panel (ScrollBase); the panel binds every cell's hooks to its
// own firing methods. States (ScrollLayerStatus): hidden after creation; show slides in (showing,
// then shown); hide slides out (hiding, then hidden); reInit slides out, rebuilds with another
// prefix and slides in again. A list built with the hint flag shows scrolled to its end while it
// slides in and scrolls back to its start once, after which it takes touches. While in the
// running scene the panel hides itself around snapshots ("gameStartPhoto", "gameEndPhoto").
// Calls in the wrong state are ignored. Main thread only.
//
// Node tree: panel -> frame (z 0) -> switch (z -100) and list (z 50) -> one cell per row.

#include <string>

#include "engine/base/RefVector.h"
#include "engine/math/Vec2.h"
#include "framework/nodes/QZLayer.h"
#include "game/widgets/ScrollBase.h"
#include "game/widgets/ScrollDragDir.h"
#include "game/widgets/ScrollLayerStatus.h"

class QZScrollItem;
class QZSprite;
class QZVScrollLayer;

class ScrollLayer : public QZLayer, public ScrollBase {
  public:
    static constexpr const char* kFrameFile = "game/03_minigame/common/ui/frame003.png";
    static constexpr const char* kSwitchHiddenFile = "game/03_minigame/common/ui/down.png";
    static constexpr const char* kSwitchShownFile = "game/03_minigame/common/ui/up.png";
    static constexpr const char* kShowSound = "Common:003";
    static constexpr const char* kShowSoundDebounce = "playScrollShowSound";
    static constexpr int kShowSoundMs = 500;
    static constexpr const char* kSwitchSound = "Common:button";
    static constexpr const char* kGameStartPhoto = "gameStartPhoto";
    static constexpr const char* kGameEndPhoto = "gameEndPhoto";
    static constexpr int kMoveOutActionTag = 5596;
    static constexpr float kSlideSeconds = 0.5f;
    // The slide-in distance of a switch-tab tap.
    static constexpr float kSwitchShowDistance = 65;

    // Autoreleased; null (logged) when a row prefix + 001 ... count is missing from the item table
    // or a picture cannot be loaded.
    static ScrollLayer* create(const char* prefix, ScrollDragDir dir, int count, bool clickable, bool hint);

    ScrollLayer();
    ~ScrollLayer() override;
    virtual bool init(const char* prefix, ScrollDragDir dir, int count, bool clickable, bool hint);
    using QZLayer::init;

    void onEnter() override;
    // Rebinds every cell's hooks, then the layer's step.
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    virtual bool getCanReInit() const { return _canReInit; }
    virtual void setCanReInit(bool on) { _canReInit = on; }
    virtual ScrollLayerStatus getLayerStatus() const { return _status; }
    virtual void setLayerStatus(ScrollLayerStatus status) { _status = status; }
    virtual QZSprite* getSwitchSprite() const { return _switchSprite; }
    virtual void setSwitchSprite(QZSprite* sprite) { _switchSprite = sprite; }

    // The frame and the switch; the panel takes the frame's size and its first place.
    virtual bool initBgSprite();
    // (Re)builds the list from the rows prefix + 001 ... count; rows that are missing are logged
    // and skipped.
    virtual void initScrollLayer(const char* prefix, ScrollDragDir dir, int count, bool clickable, bool hint);
    // The cells (replacing the old ones) and one framework record each; then the hooks are bound.
    virtual void creatScrollItem(engine::Vector<QZScrollItem*>& items, int count, const char* prefix,
                                 ScrollDragDir dir, bool clickable);
    virtual void beginShowLayer();
    virtual void showEnded();
    // Shown; the hint of a list built with it after `delay`; the show-end firing.
    virtual void endShowLayer(float delay);
    virtual void beginHideLayer();
    virtual void endHideLayer();
    virtual void onClickSwitchSprite(engine::Node* node, QZTouchEvent* event);
    virtual void resetSwitchSpritePicture();
    virtual void removeScroll();
    virtual void onGameStartPhotoNotification(engine::Ref* object);
    virtual void onGameEndPhotoNotification(engine::Ref* object);
    // The tab tapped while the panel is hidden: show(0, 65).
    virtual void onClickHideSwitch();
    // The tab tapped while the panel is shown: "Common:button", hide(0, true).
    virtual void onClickShowSwtich();
    // Hidden only: slides in after `delay` seconds to `distance` points left of the right edge.
    virtual void show(float delay, float distance);
    // Shown only: enables or disables the panel, then slides it out after `delay` seconds.
    virtual void hide(float delay, bool enabled);
    // From any state, unless one runs already: disabled, slides beyond the window after `delay`,
    // then enabled or disabled.
    void moveOutSideScene(float delay, bool enabled);
    // Shown: slides out after hideDelay, rebuilds, slides in after showDelay to `distance` left of
    // the window's right edge. Hidden: rebuilds at once and shows. Otherwise nothing.
    void reInit(const char* prefix, ScrollDragDir dir, int count, bool clickable, bool hint, float hideDelay,
                bool enabled, float showDelay, float distance);
    // Fires the select firing for the cell at `index` (its look follows "selectItem"); nothing
    // outside 0 ... cell count - 1.
    void initItemSelectFromIndex(int index) override;
    bool getScrollIsShowed() const { return _status == kScrollLayerShown; }
    // The layer into which dragged objects are put: the panel's parent.
    engine::Node* getSceneJson() const { return getParent(); }
    // Sets every cell's twelve hooks to the panel's firing methods of the same slots.
    void registScrollItemEvent();

    QZSprite* getFrameSprite() const { return _frameSprite; }
    QZVScrollLayer* getScrollList() const { return _list; }
    bool hasScrollHint() const { return _scrollHint; }

  protected:
    // The right edge of the play area in screen points.
    static float rightEdge();
    // A screen point in the panel's parent space.
    engine::Vec2 toParent(const engine::Vec2& screenPoint) const;
    // The slide in after a rebuild of reInit.
    void rebuildAndShow(const std::string& prefix, ScrollDragDir dir, int count, bool clickable, bool hint,
                        float showDelay, float distance);
    // The list at its highest position (scrolled to its end).
    void moveListToEnd();

    QZSprite* _frameSprite = nullptr;  // child
    QZVScrollLayer* _list = nullptr;   // child of the frame
    bool _scrollHint = false;
    bool _canReInit = false;
    ScrollLayerStatus _status = kScrollLayerHidden;
    QZSprite* _switchSprite = nullptr;  // child of the frame
};
