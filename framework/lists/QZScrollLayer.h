#pragma once
// The framework's scrolling list: a layer whose children are cells (one QZScrollItem record each,
// the cell's index as its tag) laid out along one axis inside a viewport rectangle. The list moves
// as a whole under the finger; on release it flings (with an overshoot and bounce), springs back
// into range or, in page mode, snaps to a page. It can load only the cells near the shown page,
// animate insertions and removals, keep a selected cell, drive a page indicator and keep layout
// background pieces centred in the viewport.
//
// Abstract: QZHScrollLayer (cells left to right, moving forward is a smaller x) and QZVScrollLayer
// (cells top to bottom from the viewport's top edge, moving forward is a larger y). Create with
// engine::createAndInit<QZHScrollLayer>() (or the vertical one). Positions are the list's own position on its
// axis, in its parent's space; durations in seconds unless named otherwise. Main thread only.

#include <functional>

#include "engine/base/RefVector.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "framework/lists/QZScrollItem.h"
#include "framework/nodes/QZLayer.h"

class QZTrackBar;

class QZScrollLayer : public QZLayer {
  public:
    using ItemClickCallback = std::function<void(engine::Node*, QZTouchEvent*)>;
    // (list, new page, old page)
    using PageChangeCallback = std::function<void(engine::Node*, int, int)>;
    using ScrollCallback = std::function<void(QZScrollLayer*)>;

    static constexpr int kScrollActionTag = 3101;
    static constexpr int kCentredBackgroundTag = 32020;
    static constexpr float kPageThreshold = 100;
    static constexpr float kOvershoot = 50;
    static constexpr float kFlingMinDistance = 30;
    static constexpr long long kFlingMaxMs = 299;

    // Shared counter behind the "scrollInsertItemKey" / "scrollRemoveItemKey" scheduler keys.
    static int s_scheduleNo;

    QZScrollLayer();
    ~QZScrollLayer() override;

    void onEnter() override;
    // Keeps the tag-32020 pieces of the protected node centred (switched on by
    // lockLayerJsonBackground).
    void update(float seconds) override;
    using QZLayer::update;

    // --- building ---
    // Lays `items` out from the viewport's start (replacing the cells and all children). A null
    // touch rectangle means the scroll rectangle. Negative spacing counts as 0. Cells get the
    // press effect (plain when opacity 255 and white), clickability and, with itemTouchRect, a
    // touch area spanning the whole touch rectangle across the axis.
    void initWithItems(const engine::Vector<QZScrollItem*>& items, const engine::Rect& scrollRect,
                       const engine::Rect* touchRect, bool lazyLoading, uint8_t effectOpacity,
                       const engine::Color3B& effectColor, bool clickable, bool itemTouchRect, bool clip,
                       float spacing, float startOffset);
    // Turns the present children with a mix-in into cells, splitting the gaps between neighbours.
    void initWithSubNodes(bool clip);
    void setScrollRect(const engine::Rect& rect);
    const engine::Rect& getScrollRect() const { return _scrollRect; }
    const engine::Rect& getTouchRect() const { return _touchRect; }
    void resetScrollRectWithBoundingBox();
    void setScrollFirstLastSpace(float firstSpace, float lastSpace);
    // Stores the content length on the axis only (nothing is recomputed).
    void setScrollContentLength(float length);
    // Recomputes the content length from the cells (the page count stays); settles unless paused.
    void refreshScrollContent();
    // On: drags are clamped to [min - extraMin, max + extraMax] on the axis, no rubber band and no
    // fling overshoot. Off: no clamp.
    void setLimitScroll(bool limit, float extraMax, float extraMin);
    bool isLimitScroll() const { return _limitScroll; }
    // Replaces the background (a child at z -1000, forgotten when the children are removed).
    void setBackground(QZBase* background, float x, float y);
    QZBase* getBackground() const { return _background; }
    // The texts are kept as pointers until the next initWithItems.
    void setSpriteItemSelectedSuffix(const char* suffix, const char* fileName);
    void lockLayerJsonBackground();

    // --- pages and positions ---
    // Cells of `page`: first (-1 when none) and last index, and the list position showing the first.
    virtual void getPageItems(float page, int* first, int* last, float* position);
    float getPageFromPosition(float position) const;
    float getCurrentPage();
    QZScrollItem* getCurrentPageFirstItem();
    float getPageCount() const { return _pageCount; }
    float getMinPosition() const;
    float getMaxPosition() const;
    virtual float getItemScrollPosition(int index) = 0;
    const engine::Vec2& getFirstPagePosition() const { return _firstPagePosition; }
    engine::Vec2 getLastPagePosition() const;
    void showPage(float page, bool async, bool animated);
    void showCurrPage(bool animated);
    void showNextPage();
    void showPrevPage();
    void loadFirstPageOnce(bool async, bool animated);
    void showPageAndHideOther(float page);
    void showLast(bool async, bool animated);
    void lazyLoadPage(float page, bool async);
    // Settles the list after a drag of `distance` (axis, world points) lasting `milliseconds`;
    // (0, 0) just settles it.
    void updateScrollPosition(float distance, long long milliseconds);

    // --- cells, selection and callbacks ---
    const engine::Vector<QZScrollItem*>& getItems() const { return _items; }
    // `index` must lie in 0 ... count - 1.
    QZScrollItem* getItem(int index) const;
    int getItemCount() const { return static_cast<int>(_items.size()); }
    int getItemIndex(engine::Node* cell) const;
    // `cell` must be a listed cell.
    QZScrollItem* getItem(engine::Node* cell) const;
    void setSelectedItem(int index);
    int getSelectedItem() const { return _selectedItem; }
    int getPreSelectedItem() const { return _preSelectedItem; }
    void onItemClick(engine::Node* cell, QZTouchEvent* event);
    // Inserts at `index` (clamped into 0 ... count); the following cells slide over after `delay`
    // during `duration`; the new cell joins the list when they are done, then `completion` runs.
    // Returns where the new cell will stand (list space).
    engine::Vec2 insertItem(int index, QZScrollItem* item, float duration, const ScrollCallback& completion,
                            float delay);
    engine::Vec2 addItem(QZScrollItem* item, float duration, const ScrollCallback& completion, float delay);
    // Nothing happens (and `completion` never runs) for an index, record or node that is not listed.
    void removeItem(int index, float duration, bool removeNode, const ScrollCallback& completion);
    void removeItem(QZScrollItem* item, float duration, bool removeNode, const ScrollCallback& completion);
    void removeItem(engine::Node* cell, float duration, bool removeNode, const ScrollCallback& completion);
    void setOnItemClick(const ItemClickCallback& callback) { _onItemClick = callback; }
    void setOnPageChange(const PageChangeCallback& callback) { _onPageChange = callback; }
    void setOnScrollStoped(const ScrollCallback& callback) { _onScrollStoped = callback; }
    // Fires the scroll-stopped callback with the list itself.
    virtual void doEventScrollStoped(engine::Node* node);
    void onScrollActionEndCallback();
    // Not retained: the bar must outlive the list or be detached with null.
    void setPageChangedTrackbar(QZTrackBar* trackBar);
    QZTrackBar* getPageChangedTrackbar() const { return _trackBar; }
    // No dragging until resumeScroll (which takes effect 0.1 s later).
    void pauseScroll();
    void resumeScroll();
    void onResumeScrollTimer(float seconds);
    bool isScrollPaused() const { return _scrollPaused; }
    // Off: the list neither follows the finger nor settles, and paging wraps around.
    void setIsPageScrollAni(bool animated);
    bool getIsPageScrollAni() const { return _pageScrollAni; }
    void setFirstPageLoaded(bool loaded) { _firstPageLoaded = loaded; }
    bool isFirstPageLoaded() const { return _firstPageLoaded; }
    bool isLazyLoading() const { return _lazyLoading; }
    float getSpacing() const { return _spacing; }
    float getContentWidth() const { return _contentWidth; }
    float getContentHeight() const { return _contentHeight; }

    static bool compareNodeByPositionX(engine::Node* a, engine::Node* b);
    static bool compareNodeByPositionY(engine::Node* a, engine::Node* b);

    virtual bool isHScrollbox() const = 0;

    // --- mix-in overrides ---
    bool doEventTouchAble(engine::Node* node, QZTouchEvent* event) override;
    bool doEventWillMoveTo(engine::Node* node, QZTouchEvent* event) override;
    void doEventMoveEnded(engine::Node* node, QZTouchEvent* event) override;
    // A custom rectangle in node-space mode is tested in the parent's space (the viewport's).
    bool containsTouchLocation(engine::Touch* touch) override;

    // Paging instead of free scrolling.
    bool pageMode = false;
    // Every cell clickable; a click selects it.
    bool itemSelectMode = false;

  protected:
    // The record's extent along the axis and the list's scale on it.
    float itemLength(const QZScrollItem* item) const;
    float axisScale() const;
    float viewportLength() const;
    float axisPosition() const;
    // `value` on the axis, the present coordinate across it.
    engine::Vec2 axisPoint(float value) const;
    void computePageCount();
    // The page scan on one axis: true (and the offset of the first cell) when a first cell exists.
    bool scanPageItems(float page, float viewport, float scale, float (*lengthOf)(const QZScrollItem*),
                       int* first, int* last, float* offset) const;
    void runScrollAction(engine::Action* action);
    engine::Vec2 touchInParent(engine::Touch* touch) const;

    bool _lazyLoading = false;
    engine::Vector<QZScrollItem*> _items;
    bool _builtFromSubNodes = false;
    float _contentWidth = 0;
    float _contentHeight = 0;
    float _pageCount = 0;
    float _currentPage = 0;
    float _lastPage = 0;
    engine::Rect _scrollRect;
    engine::Rect _touchRect;
    int _selectedItem = -1;
    int _preSelectedItem = -2;
    float _spacing = 0;
    QZTrackBar* _trackBar = nullptr;  // not retained
    QZBase* _background = nullptr;    // a child of the list
    ItemClickCallback _onItemClick;
    PageChangeCallback _onPageChange;
    ScrollCallback _onScrollStoped;
    bool _pageScrollAni = true;
    bool _firstPageLoaded = false;
    const char* _selectedSuffix1 = nullptr;
    const char* _selectedSuffix2 = nullptr;
    bool _scrollPaused = false;
    bool _limitScroll = false;
    engine::Vec2 _firstPagePosition;
    engine::Vec2 _lastTouchPoint;
    float _firstSpace = 0;
    float _lastSpace = 0;
};
