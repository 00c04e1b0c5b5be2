#pragma once
// One cell of a side-panel list: a frame with an icon, built from one row of the item table
// (key = prefix + index + 1 in three digits), from which the player taps an item or drags a new
// object out of the list into the scene. The icon takes the touches; the cell turns them into the
// hook events of ScrollBase, which its panel binds to its own firing methods:
//   tap        bounce, used-able test, select (panel: select index, "selectItem", scene hook),
//              click (scene hook unless the panel's stack rule refuses);
//   drag-out   once the drag passes the drag-out test along the cell's direction: the object of
//              the drag-out type (or the scene's factory) grows from 0.01 at z 2000 in the panel's
//              parent and follows the finger; moving collision on every later move; on release
//              collision ended (object left for the scene's hook) or failed (the object flies
//              back in 0.35 s and goes);
//   cancel     the cancel cell's tap goes to the click-cancel firing (the panel's undo).
// A cell leaving the scene in the middle of a drag (its list rebuilt) takes the dragged object
// out of the scene with it. Main thread only.

#include <string>
#include <utility>
#include <vector>

#include "engine/math/Vec2.h"
#include "framework/nodes/QZLayer.h"
#include "game/widgets/DragoutType.h"
#include "game/widgets/ScrollBase.h"
#include "game/widgets/ScrollDragDir.h"

class QZSprite;
class ScrollLayer;
class TipDialog;

class ScrollItem : public QZLayer, public ScrollBase {
  public:
    static constexpr const char* kFrameFile = "game/03_minigame/common/ui/frame005.png";
    static constexpr const char* kCancelIconFile = "game/03_minigame/common/ui/cancel.png";
    // The frame's selected look (setItemSelect).
    static constexpr const char* kSelectedFrameFile = "game/03_minigame/common/ui/frame005_l.png";
    static constexpr const char* kHintParticleFile = "particles/warn02.plist";
    static constexpr const char* kDragOutSound = "Common:036";
    static constexpr const char* kCancelSound = "Common:button";
    static constexpr int kIconTag = 5668;
    static constexpr int kHintParticleTag = 3679;
    static constexpr int kHintParticleZOrder = 1000;
    // The z-order of a dragged-out object in the panel's parent.
    static constexpr int kDragOutZOrder = 2000;
    // The action tag of the special cells' timers.
    static constexpr int kTimerActionTag = 5569;
    // The z-order of the special cells' dialogs in the running scene.
    static constexpr int kDialogZOrder = 9999;
    static constexpr float kTapBounceSeconds = 0.15f;
    // The drag-out test: along the direction beyond this many points, ...
    static constexpr float kDragOutDistance = 10.0f;
    // ... while the largest offset across it stays below this, with this slope (over the same).
    static constexpr float kDragOutCross = 20.0f;
    static constexpr float kDragOutRatio = 20.0f;

    // Autoreleased; null (logged) when the row of the key is missing or a picture cannot be loaded.
    static ScrollItem* create(ScrollLayer* panel, const char* prefix, int index, ScrollDragDir dir,
                              bool clickable);

    // The pictures a list of the cells `prefix` 1 ... `count` shows or hands out: the frame in both
    // looks, each row's icon and, for the cells that drag out a picture, that picture. Rows that
    // are missing are passed over (the build logs them).
    static std::vector<std::string> getPreloadPictures(const char* prefix, int count);
    // The skeletons (skeleton file, atlas file) the cells `prefix` 1 ... `count` drag out.
    static std::vector<std::pair<std::string, std::string>> getPreloadSkeletons(const char* prefix,
                                                                                int count);
    // Has the preloader's workers load getPreloadPictures, so that a list built later, or a cell
    // tapped or dragged out, decodes none of them on its frame. Call it while the scene is idle;
    // the pictures stay only in the texture cache until then.
    static void asyncPreload(const char* prefix, int count);

    ScrollItem();
    ~ScrollItem() override;
    virtual bool init(ScrollLayer* panel, const char* prefix, int index, ScrollDragDir dir, bool clickable);
    using QZLayer::init;

    // Observe "selectItem" while in the running scene.
    void onEnter() override;
    void onExit() override;
    void onEnterTransitionDidFinish() override;

    QZSprite* getFrameSprite() const { return _frameSprite; }
    // The icon touched in the current gesture (the dragged one during a drag-out).
    QZSprite* getMovingSprite() const { return _movingSprite; }
    QZSprite* getItemIconSprite() const { return _iconSprite; }

    virtual ScrollLayer* getPScrollLayer() const { return _panel; }
    virtual void setPScrollLayer(ScrollLayer* panel) { _panel = panel; }
    virtual ScrollDragDir getDragDir() const { return _dragDir; }
    virtual void setDragDir(ScrollDragDir dir) { _dragDir = dir; }
    virtual bool getItemMoveAble() const { return _itemMoveAble; }
    virtual void setItemMoveAble(bool on) { _itemMoveAble = on; }
    virtual bool getItemClickAble() const { return _itemClickAble; }
    virtual void setItemClickAble(bool on) { _itemClickAble = on; }
    virtual DragoutType getType() const { return _type; }
    virtual void setType(DragoutType type) { _type = type; }
    virtual bool getMovingCollide() const { return _movingCollide; }
    virtual void setMovingCollide(bool on) { _movingCollide = on; }
    virtual bool getCalcelItem() const { return _cancelItem; }
    virtual void setCalcelItem(bool on) { _cancelItem = on; }
    virtual float getItemScaleTo() const { return _scaleTo; }
    virtual void setItemScaleTo(float scale) { _scaleTo = scale; }
    virtual float getItemRotateTo() const { return _rotateTo; }
    virtual void setItemRotateTo(float degrees) { _rotateTo = degrees; }
    virtual float getItemBgScale() const { return _bgScale; }
    virtual void setItemBgScale(float scale) { _bgScale = scale; }
    virtual bool getItemIsSelected() const { return _itemSelected; }
    virtual void setItemIsSelected(bool selected) { _itemSelected = selected; }
    virtual const std::string& getPrimievalKey() const { return _primievalKey; }
    virtual void setPrimievalKey(const std::string& key) { _primievalKey = key; }
    virtual const std::string& getItemIconFile() const { return _iconFile; }
    virtual void setItemIconFile(const std::string& file) { _iconFile = file; }
    virtual float getItemIconScale() const { return _iconScale; }
    virtual void setItemIconScale(float scale) { _iconScale = scale; }
    virtual int getItemIndex() const { return _itemIndex; }
    virtual void setItemIndex(int index) { _itemIndex = index; }
    virtual int getParticleNum() const { return _particleNum; }
    virtual void setParticleNum(int count) { _particleNum = count; }
    virtual const engine::Vec2& getOffsetWhenDragOut() const { return _dragOutOffset; }
    virtual void setOffsetWhenDragOut(const engine::Vec2& offset) { _dragOutOffset = offset; }
    virtual const std::string& getScrollItemKey() const { return _itemKey; }
    virtual void setScrollItemKey(const std::string& key) { _itemKey = key; }
    virtual const std::string& getItemFilePath() const { return _itemFile; }
    virtual void setItemFilePath(const std::string& file) { _itemFile = file; }
    virtual void* getItemUserData() const { return _itemUserData; }
    virtual void setItemUserData(void* data) { _itemUserData = data; }
    virtual float getItemMovingTimeFailed() const { return _failedMoveSeconds; }
    virtual void setItemMovingTimeFailed(float seconds) { _failedMoveSeconds = seconds; }

    // The drag-out test along `dir` (none: never).
    virtual bool isScrollDragOut(QZTouchEvent* event, ScrollDragDir dir, float ratio, float crossLimit);
    // The icon's lead over the finger when a drag-out starts: 30 points along the direction.
    virtual engine::Vec2 movePointWhenDragOut(ScrollDragDir dir);
    // Puts a fresh copy of `icon` in its saved place; it becomes the cell's icon.
    virtual void creatNewSpriteOnScrollSide(QZSprite* icon, QZScrollLayer* list, ScrollDragDir dir,
                                            float scale);
    // Scales a framework node through 1.2, 0.8, 1.1, 0.9 and 1 times its saved scale, then runs
    // `then` (may be empty); other nodes are left alone. Returns 4.667 t either way.
    virtual float playItemBounceEffect(engine::Node* node, float t, const std::function<void()>& then);

    // The icon's touch callbacks.
    virtual bool _onScrollItemTouchAble(engine::Node* icon, QZTouchEvent* event);
    virtual bool _onScrollItemWillMoveTo(engine::Node* icon, QZTouchEvent* event);
    virtual void _onScrollItemTouchEnded(engine::Node* icon, QZTouchEvent* event);
    virtual void _onClickCancelItem(engine::Node* icon, QZTouchEvent* event);
    // "selectItem": while the panel is shown the cell looks selected exactly when the posted index
    // is its own.
    virtual void onSelectScrollItemNotification(engine::Ref* object);
    // The scene's factory object, else getItem(icon).
    virtual engine::Node* _doEventWhenDragOutItemFromScrollLayer(QZSprite* icon, QZTouchEvent* event,
                                                                 QZScrollLayer* list);
    // The used-able firing (the hook through the panel; true by default).
    virtual bool checkItemUsedAbleBeforeUse(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    virtual bool checkItemMovingAbleWhenMoving(engine::Node* node, QZTouchEvent* event);

    // The cell's own hooks only: no stack rule, select index or "selectItem" (the panel applies
    // those when the hook reaches it).
    bool doEventScrollItemMovingCollision(engine::Node* node, QZTouchEvent* event,
                                          QZScrollLayer* list) override;
    void doEventScrollItemClick(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list) override;
    void doEventSelectScrollItem(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list) override;
    void doEventClickCancelItem(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list) override;

    // A new object by the drag-out type: a sprite or decoration sprite of the item file (the icon
    // file when it is empty), a skeleton of the item file as base name; null (logged) for another
    // type or a file that cannot be loaded. The argument is not read.
    virtual engine::Node* getItem(QZSprite* icon);

    // The object being dragged out in the current gesture; null outside one.
    engine::Node* getDragObject() const;
    // Hands the dragged-out object over to the scene (from the collision-ended hook): it stops
    // following and stays where it is, the spent icon leaves the list (kept alive to the end of the
    // frame, since its touch is still being delivered). Null outside a drag.
    engine::Node* takeDragObject();
    // The selected look: the frame's picture with "_l" before its extension, or without it.
    void setItemSelect(bool selected);
    // The hint particles at the icon (tag 3679, z 1000), kept until removeParticle has been called
    // `count` times.
    void addParticleIntoItem(int count);
    void removeParticle();
    void changeItemIcon(const char* file);
    void restoreItemIcon();
    // Gives `other` this cell's hooks (but the show-end and used-able ones) and its place: position,
    // scale, rotation, local z-order, anchor and name.
    void cloneEventTo(ScrollItem* other);

  protected:
    // The framework list holding the cell, or null.
    QZScrollLayer* getList() const;
    // True while the cell stands inside its list's viewport, the list takes touches and the panel
    // is shown: when the special cells may play their effects.
    bool isInViewOfShownPanel() const;
    // Runs `step` every 0.2 s on the cell under kTimerActionTag until that action is stopped.
    void startRefreshTimer(const std::function<void()>& step);
    // A particle system at the cell's place in the cell's parent, one z-order above the cell,
    // removed when it has finished.
    void playParticleAtCell(const char* file);
    // The look of a picture with "_" + `letter` before its extension (on) or without it (off).
    static void showSuffixLook(QZSprite* sprite, const char* letter, bool on);
    // A game dialog from `layout` over the running scene at z 9999, not shown yet; null (logged)
    // when there is no running scene or the layout cannot be loaded.
    static TipDialog* addDialogToRunningScene(const char* layout);
    // The three touch callbacks of an icon, without press effect or swallowing.
    void wireIcon(QZSprite* icon);
    // Ends a gesture's per-gesture state.
    void resetGesture();
    // A failed drop: the spent icon flies back with its object, which then leaves the scene.
    void flyBack(QZSprite* icon);
    // The dragged object of `icon` stops following it and leaves the scene; with cleanup its
    // actions stop too (an object discarded mid-growth would otherwise stay held by them).
    static void dropFollower(QZSprite* icon, bool cleanup);

    QZSprite* _frameSprite = nullptr;   // child
    QZSprite* _movingSprite = nullptr;  // child (or a spent icon, child too)
    QZSprite* _iconSprite = nullptr;    // child
    ScrollLayer* _panel = nullptr;      // not retained: the panel holds the cell
    ScrollDragDir _dragDir = kScrollDragLeft;
    bool _itemMoveAble = true;
    bool _itemClickAble = false;
    DragoutType _type = kDragoutSprite;
    bool _movingCollide = false;
    bool _cancelItem = false;
    float _scaleTo = 1.0f;
    float _rotateTo = 0;
    float _bgScale = 1.0f;
    bool _itemSelected = false;
    std::string _primievalKey;
    std::string _iconFile;
    float _iconScale = 1.0f;
    int _itemIndex = -1;
    int _particleNum = 0;
    engine::Vec2 _dragOutOffset;
    std::string _itemKey;
    std::string _itemFile;
    void* _itemUserData = nullptr;
    float _failedMoveSeconds = 0.35f;
    // Spent icons whose dropped object is still flying back to them.
    std::vector<QZSprite*> _returningIcons;
};
