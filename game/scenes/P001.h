#pragma once
// The wardrobe room (game 1, hub room 1). The heroine stands in a room wider than the screen that
// the player drags sideways and flicks; a two-level side panel offers six menus of clothes, one
// per item kind (the menu index is the MakeItemType). A tapped cell, or one dragged out of the
// panel and dropped on the heroine, dresses her, and the model saves the outfit; tapping the worn
// accessory, cape, crown or gloves (or their cancel cell) takes it off again, the dress and the
// hair are never taken off. The last cell of every menu but the hair is the gift of a daily-bonus
// day. No stars, no progress bar, no Next button: the player leaves with the home button.
//
// On entry a room at least 100 points wider than the screen tours from one end to the middle
// before the room objects take clicks, the panel slides in and the room becomes draggable.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Rect.h"
#include "game/shell/PBase.h"
#include "game/shell/PreloadedPictures.h"
#include "game/widgets/MakeItemType.h"

namespace engine {
class Node;
}
class PrincessModel;
class QZScrollLayer;
class QZTouchEvent;
class ScrollDoubleLayer;
class ScrollItem;

class P001 : public PBase {
  public:
    static constexpr const char* kLayoutFile = "game/json/p001.json";
    static constexpr const char* kPrincessSkeletonFile = "game/skeleton/tavimo/princess.json";
    static constexpr const char* kPrincessAtlasFile = "game/skeleton/tavimo/princess.atlas";
    static constexpr const char* kMenuPrefix = "P001_left_";
    static constexpr int kMenuCount = 6;
    static constexpr const char* kGiftIconFile = "game/03_minigame/p001/ui/icon/dailybonus.png";
    // The action tag of the room's flick.
    static constexpr int kFlickActionTag = 151224;
    static constexpr int kPanelZOrder = 600;
    // The panel's slide-in distance and delay after the entry.
    static constexpr float kPanelShowDistance = 165;
    static constexpr float kPanelShowDelay = 0.5f;
    // The drag's clamp keeps this far inside the room's ends; a flick beyond an end stops this far
    // inside the clamp.
    static constexpr float kRoomEdgeMargin = 80;
    // A flick: released within this many milliseconds after the press, moved further than this.
    static constexpr int64_t kFlickMaxMs = 299;
    static constexpr float kFlickMinDistance = 30;
    // The entry tour runs when the room is at least this much wider than the visible width.
    static constexpr float kTourMinExtraWidth = 100;
    static constexpr float kStandbyInterval = 15;
    static constexpr const char* kChangeSound = "P001:001";
    static constexpr const char* kClothSound = "P001:002";
    static constexpr const char* kStandbySound = "P001:005";
    static constexpr const char* kClickModelSound = "P001:006";
    static constexpr const char* kSofaSound = "P001:008";

    // The scene node for the curtain; the room reads no parameter.
    static engine::Node* createSceneNode(void* parameter);
    // Queues the room's layout on the layout preloader and the heroine's skeleton on the skeleton
    // data cache, both without a callback.
    static void asyncLoadSceneResource();

    // The daily-bonus day whose gift is the last cell of a menu; -1 for the hair and outside the six.
    static int giftDayOfMenu(int menuIndex);
    // The x the room flicks to, or false when the release is no flick: `elapsedMs` from the press,
    // `dx` the release's world x offset from the press, `roomX` where the room stands, `moveRect`
    // its drag clamp. The distance is the offset times 200 / elapsedMs (whole-number quotient); a
    // target beyond an end stops kRoomEdgeMargin inside it. Only a positive duration counts: a
    // clock that went back would otherwise fling the room the wrong way.
    static bool getFlickTargetX(int64_t elapsedMs, float dx, float roomX, const engine::Rect& moveRect,
                                float* targetX);
    // The drop rectangle and drop point of `kind` on a heroine whose skeleton covers `content`
    // (world space); false (outputs untouched) outside the six kinds.
    static bool getDropRectAndPoint(int kind, const engine::Rect& content, engine::Rect* rect,
                                    engine::Vec2* point);
    // Every panel hint plays again, as at the start of a run of the app.
    static void resetHintsForTests();
    // Whether an opened menu's outfit pictures are read ahead (on unless a benchmark turns it off
    // to take the taps without it).
    static void setOutfitReadAhead(bool on);
    // The pictures the cells of menu `kind` put on the heroine, in cell order, each once, then the
    // picture that empties a slot when the menu's items can be taken off; none for the hair and
    // outside the six kinds.
    static std::vector<std::string> getMenuPictures(int kind);

    GameNumber getGameNumber() override { return GameP001; }
    bool init() override;
    // The layout, then the room on it: anchored at its bottom left at (0, 0), dragged sideways only,
    // clamped so that its x stays between V - C + 80 and 0 (V the visible width, C its width).
    void initSceneJson(const char* file) override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onSnapshotBefore() override;
    void onSnapshotClosed() override;

    // The heroine at the layout's "princess" node, with her standby reactions and sounds.
    void initModel();
    // The panel off the right edge, hidden until the entry shows it.
    void initScrollLayer();
    // The sofa and the six clothes sprites take clicks.
    void initEvent();
    // The cell index of the item worn of the panel's current kind (the saved key's number less
    // one); -1 when nothing is worn or no menu is open.
    int getDressUpSelectIndex();
    void initScrollLayerSelectedIndex();
    // The current kind's drop rectangle and point on the heroine (world space); false without a
    // heroine or an open menu.
    bool getModelRectAndMiddlePoint(engine::Node* cell, engine::Rect* rect, engine::Vec2* point);
    // Takes off the worn accessory, cape, crown or gloves (`key` names the worn row); false, with
    // nothing changed, for the dress, the hair and outside the six kinds.
    bool cleanItem(MakeItemType kind, const std::string& key);
    // Dresses the heroine in `key` as the player's choice (sound, save, reaction).
    void changeNewItem(MakeItemType kind, const std::string& key);
    // Reads the pictures of menu `kind`'s outfits ahead on the preloader's workers and holds them
    // while the menu stays open, so that a tap or drop does not decode them on the frame thread;
    // the menu opened before lets its pictures go (those worn stay with the skeleton).
    void readAheadMenu(int kind);
    // The pictures held for the open menu so far (0 before one opens, or with none to read).
    size_t getMenuPicturesHeld() const { return _menuPictures ? _menuPictures->heldCount() : 0; }
    // Puts a gift-aware cell in the place of every cell of the open list.
    void replaceItemToDressUpItem(engine::Node* menuCell, QZTouchEvent* event, QZScrollLayer* list);

    // --- panel hooks (list: the framework list of a real touch, null for an applied drop) ---
    void onClickMenuScrollItemCallBack(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    void onClickScrollItemCallBack(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    bool onScrollItemMovingCollision(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    void onScrollItemCollisonEnded(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    void onClickCancelItemCallBack(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    // The end of a dropped picture's flight onto the heroine: it goes, and the cell is applied for
    // `kind`, the kind it was dropped as.
    void onNewSpriteMoveEnded(engine::Node* node, ScrollItem* cell, int kind);

    // --- room hooks ---
    bool onScnenJsonTouchAble(engine::Node* node, QZTouchEvent* event);
    bool onSceneWillMoveTo(engine::Node* node, QZTouchEvent* event);
    void onSceneJsonTouchEnded(engine::Node* node, QZTouchEvent* event);
    // Shows a hidden panel, rocks the clothes and plays their sound.
    void onClickCloth(engine::Node* node, QZTouchEvent* event);

    PrincessModel* getPrincessModel() const { return _princessModel; }
    ScrollDoubleLayer* getScrollLayer() const { return _scrollLayer; }
    // The room's drag clamp, parent space.
    engine::Rect getRoomMoveRect() const;

  private:
    // A cell click for `kind`: the worn item comes off (deselected with a real touch), another is
    // put on.
    void applyCell(ScrollItem* cell, int kind, QZScrollLayer* list);
    // The panel's cell of the worn item no longer looks selected.
    void deselectCell(int index);
    // The entry's last steps: clicks, the panel, the layout's timelines, and a draggable room when
    // `draggable`.
    void startRoom(bool draggable);
    // The current menu's kind; -1 without a panel or outside the six.
    int currentKind() const;

    PrincessModel* _princessModel = nullptr;    // child of the room, or null
    ScrollDoubleLayer* _scrollLayer = nullptr;  // child, or null
    // The open menu's outfit pictures; only that menu's are held, whatever the room's item count.
    std::unique_ptr<PreloadedPictures> _menuPictures;
    int _menuPicturesKind = -1;
};
