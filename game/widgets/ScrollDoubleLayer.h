#pragma once
// The two-level side panel: a column of category cells (ScrollMenuItem, rows prefix + 001 ...
// count of the item table for their look and of the two-level table for their category) beside
// the item list of ScrollLayer. A tap on a category shrinks the item list, rebuilds it from the
// category's row (its item prefix, count and click-ability; the items always drag out to the
// left) and grows it again; the deal-cancel index follows the open category. The item list is
// hidden until a category is chosen. "showScroll" / "hideScroll" tell the tutorial finger when a
// list comes into or leaves view.
//
// Hints: the caller's array of flags, which must outlive the panel (scenes pass static arrays, so
// each hint plays once per run): element 1 is the category column's scroll hint, element i + 2 the
// item list's hint of category i; element 0 is not read. The panel clears an element once its hint
// is armed; elements beyond the array's length read as false. Main thread only.

#include <cstddef>
#include <string>
#include <vector>

#include "game/widgets/ScrollLayer.h"

class ScrollMenuItem;

class ScrollDoubleLayer : public ScrollLayer {
  public:
    static constexpr const char* kMenuFrameFile = "game/03_minigame/common/ui/frame004.png";
    static constexpr const char* kShowScroll = "showScroll";
    static constexpr const char* kHideScroll = "hideScroll";
    static constexpr int kMenuActionTag = 6599;
    // The slide-in distance of a switch-tab tap.
    static constexpr float kDoubleSwitchShowDistance = 165;

    // Autoreleased; null (logged) when a menu row is missing from either table or a picture from
    // the pack. `dir` and `clickable` are not used (the category rows decide). `hints` may be null.
    static ScrollDoubleLayer* create(const char* prefix, ScrollDragDir dir, int count, bool clickable,
                                     bool* hints, size_t hintCount);
    template <size_t N>
    static ScrollDoubleLayer* create(const char* prefix, ScrollDragDir dir, int count, bool clickable,
                                     bool (&hints)[N]) {
        return create(prefix, dir, count, clickable, hints, N);
    }

    // The pictures of the item cells of every category `prefix` 1 ... `count` (each category's
    // ScrollItem::getPreloadPictures, every picture once), which a category tap builds; for a scene
    // to decode them ahead of the tap. Missing rows are passed over.
    static std::vector<std::string> itemPictures(const char* prefix, int count);

    ScrollDoubleLayer();
    ~ScrollDoubleLayer() override;
    virtual bool init(const char* prefix, ScrollDragDir dir, int count, bool clickable, bool* hints,
                      size_t hintCount);
    using ScrollLayer::init;

    virtual int getPreSelectMenuIndex() const { return _menuIndex; }
    virtual void setPreSelectMenuIndex(int index) { _menuIndex = index; }
    // A category tap on the cell at `index` without a touch (no show end, no hint); an index outside
    // the categories is logged and ignored.
    virtual void initScrollLayerAgain(int index);
    virtual void creatMenuScrollItem(engine::Vector<QZScrollItem*>& items, int count, const char* prefix);
    virtual void initMenuClickScroll(const char* prefix, int count);
    // "hideScroll"; the item list's frame at 0.01 of its size and invisible.
    virtual void initScrollLayerHide();
    // A category cell's click.
    virtual void _doEventMenuScrollItemClick(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    virtual void playScrollLayerActionWhenClickMenuItem(ScrollMenuItem* cell, QZTouchEvent* event,
                                                        QZScrollLayer* list);
    virtual void resetSrollLayerWhenClickMenuItem(ScrollMenuItem* cell, QZTouchEvent* event,
                                                  QZScrollLayer* list);
    // The open category, and the deal-cancel flag that governs the stack rules.
    virtual void changeSelectMenuIndex(int index);
    virtual void setMenuItemSelected(ScrollMenuItem* cell);
    virtual void doEventClickMenuScrollCallBack(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    virtual void doEventClickMenuScrollCallBackBeforeAction(engine::Node* node, QZTouchEvent* event,
                                                            QZScrollLayer* list);
    // With `run`: endShowLayer(1.0) (status shown, the item list's hint, the menu hint).
    virtual void playClickMenuItemRunScrollAction(bool run);
    // The category column's one-time hint; the scene's show-end hook is not called.
    void doEventScrollLayerShowEndCallBack(engine::Node* node, QZTouchEvent* event,
                                           QZScrollLayer* list) override;

    void beginShowLayer() override;
    // Every category unmarked, then the panel's show.
    void show(float delay, float distance) override;
    // "showScroll", then the panel's show by 165 points; the marks stay.
    void onClickHideSwitch() override;
    // "hideScroll", then the panel's tab step.
    void onClickShowSwtich() override;

    // Fired after a category tap has been handled / at its start.
    void setClickMenuScrollItemEvent(const EventHook& hook) { _clickMenu = hook; }
    void setClickMenuScrollItemEventBeforeAction(const EventHook& hook) { _beforeClickMenu = hook; }
    // Outside the categories: logged and ignored.
    void setMenuItemSelectIndex(int index);
    void setNoneMenuItemSelect();
    engine::Size getMenuScrollSize() const;
    // Shrinks and hides the item list after `delay` seconds; "hideScroll" at once.
    void hideLeve2LayerOnly(float delay);

    QZVScrollLayer* getMenuList() const { return _menuList; }
    const std::vector<ScrollMenuItem*>& getMenuItems() const { return _menuItems; }
    bool getHint(size_t index) const;

  protected:
    void clearHint(size_t index);
    ScrollMenuItem* menuCell(int index) const;

    bool* _hints = nullptr;  // the caller's, not owned
    size_t _hintCount = 0;
    int _menuIndex = -1;
    EventHook _clickMenu;
    EventHook _beforeClickMenu;
    QZVScrollLayer* _menuList = nullptr;      // child
    QZSprite* _menuFrame = nullptr;           // child
    std::vector<ScrollMenuItem*> _menuItems;  // held by the menu list
};
