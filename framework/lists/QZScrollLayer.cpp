/*
 * Drives a list of cells along one axis, picked by isHScrollbox, by moving the list node itself
 * behind a fixed viewport. A build method fills _items, tags cells with their index and measures
 * the content; pages and limits then follow from _firstPagePosition, the content length and
 * _scrollRect. A touch stops the running scroll, a drag passes through doEventWillMoveTo for
 * damping, and the release reaches updateScrollPosition, which turns a page or flings and settles.
 * Insertions and removals change _items and tags at once but finish the content length in a
 * scheduled step. _scrollRect is in the parent's coordinates, cell extents in the list's own.
 */
#include "framework/lists/QZScrollLayer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/input/Touch.h"
#include "framework/lists/QZTrackBar.h"
#include "framework/utils/QZUtils.h"

using engine::Node;
using engine::Rect;
using engine::Vec2;

// Shared by all lists: it numbers the scheduled step of each insertion and removal, so that two
// edits in flight do not use the same key.
int QZScrollLayer::s_scheduleNo = 0;

namespace {
const char* const kResumeKey = "onResumeScrollTimer";
}

// Both kinds of list start with horizontal movement, since isHScrollbox called from this
// constructor would not reach a subclass's override. onResumeScrollTimer sets the two flags by the
// real axis.
QZScrollLayer::QZScrollLayer() {
    setMoveAble(true);
    setRelativeMove(false);
    setClickAble(false);
    setMoveEffect(false);
    setTouchSwallowsTouches(true);
    setHorizontalMove(true);
    setVerticalMove(false);
}

QZScrollLayer::~QZScrollLayer() {
    _onItemClick = nullptr;
    _onPageChange = nullptr;
    _onScrollStoped = nullptr;
    _items.clear();
}

// Entering again leaves the list where it was: showPage sets _firstPageLoaded, and a rebuild
// clears it.
void QZScrollLayer::onEnter() {
    QZLayer::onEnter();
    loadFirstPageOnce(true, false);
}

// ---------------------------------------------------------------- axis helpers

float QZScrollLayer::itemLength(const QZScrollItem* item) const {
    return isHScrollbox() ? item->getWidth() : item->getHeight();
}

float QZScrollLayer::axisScale() const {
    return isHScrollbox() ? getScaleX() : getScaleY();
}

float QZScrollLayer::viewportLength() const {
    return isHScrollbox() ? _scrollRect.size.width : _scrollRect.size.height;
}

float QZScrollLayer::axisPosition() const {
    return isHScrollbox() ? getPositionX() : getPosition().y;
}

Vec2 QZScrollLayer::axisPoint(float value) const {
    const Vec2 p = getPosition();
    return isHScrollbox() ? Vec2(value, p.y) : Vec2(p.x, value);
}

Vec2 QZScrollLayer::touchInParent(engine::Touch* touch) const {
    const Vec2 w = touch->getLocation();
    return getParent() ? getParent()->convertToNodeSpace(w) : w;
}

// A remainder of up to a twentieth of the viewport makes no page of its own. With a viewport of
// 500, content of 1020 gives 2.04 and so 2 pages, while 1040 gives 2.08 and so 3. An empty
// viewport gives 0 pages instead of a division by zero.
void QZScrollLayer::computePageCount() {
    const float viewport = viewportLength();
    if (viewport <= 0) {
        _pageCount = 0;
        return;
    }
    const float q = (isHScrollbox() ? _contentWidth : _contentHeight) / viewport;
    const float n = std::floor(q);
    _pageCount = q - n > 0.05f ? n + 1 : n;
}

// The shared tag keeps one scroll running at a time: a new one replaces the old, and
// doEventTouchAble can stop it when a finger lands.
void QZScrollLayer::runScrollAction(engine::Action* action) {
    stopActionByTag(kScrollActionTag);
    action->setTag(kScrollActionTag);
    runAction(action);
}

// ---------------------------------------------------------------- building

void QZScrollLayer::initWithItems(const engine::Vector<QZScrollItem*>& items, const Rect& scrollRect,
                                  const Rect* touchRect, bool lazyLoading, uint8_t effectOpacity,
                                  const engine::Color3B& effectColor, bool clickable, bool itemTouchRect,
                                  bool clip, float spacing, float startOffset) {
    _builtFromSubNodes = false;
    _scrollRect = scrollRect;
    _touchRect = touchRect ? *touchRect : scrollRect;
    _lazyLoading = lazyLoading;
    _preSelectedItem = -2;
    _selectedItem = -1;
    setCustomizeTouchRect(_touchRect, true);
    _spacing = spacing < 0 ? 0 : spacing;
    // Opaque white would change nothing on the cell, so it stands for having no click effect at
    // all.
    const bool plainEffect =
        effectOpacity == 255 && effectColor.r == 255 && effectColor.g == 255 && effectColor.b == 255;
    // Selection happens in onItemClick, which a cell that takes no clicks would not reach.
    if (itemSelectMode) clickable = true;

    // The new records and their cells are held across the removal of the old children: a rebuild
    // from the list's own records would otherwise free cells whose only owner is the list.
    const engine::Vector<QZScrollItem*> newItems = items;
    std::vector<engine::RefPtr<Node>> keep;
    for (QZScrollItem* item : newItems) keep.emplace_back(item->getContentNode());
    _items = newItems;
    removeAllChildrenWithCleanup(true);
    // The background was a child too and went with the others, so the pointer must not outlive
    // that removal.
    _background = nullptr;
    if (_items.empty()) return;

    if (clip) setClipArea(_scrollRect, true);

    const bool horizontal = isHScrollbox();
    // Two cursors: x runs right from the viewport's left edge, y runs down from its top, both
    // moved inward by startOffset. A viewport from 0 to 400 with an offset of 10 puts the first
    // cell's top at 390.
    float x = _scrollRect.origin.x + startOffset;
    float y = _scrollRect.origin.y + _scrollRect.size.height - startOffset;
    if (horizontal) {
        _contentWidth = 0;
        _contentHeight = _scrollRect.size.height;
    } else {
        _contentWidth = _scrollRect.size.width;
        _contentHeight = 0;
    }
    for (size_t i = 0; i < _items.size(); ++i) {
        QZScrollItem* item = _items.at(i);
        Node* n = item->getContentNode();
        QZBase* b = item->getContentBase();
        if (!n) {
            engine::Log::print("QZScrollLayer", "cell %zu has no node: skipped", i);
            continue;
        }
        n->setTag(static_cast<int>(i));
        float offset;
        // With spacing, the anchor is forced to the cell's leading edge and the cursor is its
        // position. Without it the anchor stays and the offset makes up for it: a cell 100 wide
        // anchored at 0.5 stands 50 past the cursor.
        if (horizontal) {
            if (_spacing > 0) {
                n->setAnchorPoint(Vec2(0, n->getAnchorPoint().y));
                offset = 0;
            } else {
                offset = item->getWidth() * n->getAnchorPoint().x;
            }
            n->setPosition(Vec2(x + offset, n->getPosition().y));
            x += item->getWidth() + _spacing;
            _contentWidth += item->getWidth() + _spacing;
        } else {
            if (_spacing > 0) {
                n->setAnchorPoint(Vec2(n->getAnchorPoint().x, 1));
                offset = 0;
            } else {
                offset = item->getHeight() * (1 - n->getAnchorPoint().y);
            }
            n->setPosition(Vec2(n->getPosition().x, y - offset));
            y -= item->getHeight() + _spacing;
            _contentHeight += item->getHeight() + _spacing;
        }

        b->saveCurrentProperties();
        // A cell that swallowed its touch would keep it from the list, which needs it for
        // dragging. The mix-in cannot be null here, because the node was reached through it.
        b->setTouchSwallowsTouches(false);
        // A list priority of 0 leaves the cells' own priorities alone; otherwise theirs is one
        // lower, so -10 gives them -11.
        if (getTouchPriority() != 0) b->setTouchPriority(getTouchPriority() - 1);
        b->setClickAble(clickable);
        if (plainEffect) {
            b->noClickMoveEffect();
        } else {
            b->setEffectOpacity(effectOpacity);
            b->setEffectColor(effectColor);
        }
        if (_selectedSuffix1 || _selectedSuffix2)
            b->setSelectedSpriteSuffix(_selectedSuffix1, _selectedSuffix2, false);
        if (itemTouchRect && QZBase::nodeQZInstanceType(n) == kInstanceLayer) {
            const Vec2 p = n->getPosition();
            const Rect area =
                horizontal
                    ? Rect(-offset, _touchRect.origin.y - p.y, item->getWidth(), _touchRect.size.height)
                    : Rect(_touchRect.origin.x - p.x, -offset, _touchRect.size.width, item->getHeight());
            b->setCustomizeTouchRect(area, true);
        }
        if (clickable) b->setOnClick([this](Node* cell, QZTouchEvent* e) { onItemClick(cell, e); });
        addChild(n);
    }
    // Lengths were summed in the list's own units and are now scaled to match _scrollRect. Three
    // cells of 100 with spacing 10 at scale 0.5 give 165; the spacing after the last cell counts.
    // This must come before computePageCount, which divides by the unscaled viewport.
    _contentWidth *= getScaleX();
    _contentHeight *= getScaleY();
    computePageCount();
    _currentPage = 0;
    _lastPage = 0;
    _firstPageLoaded = false;
}

// Makes a list of children that are already in place: nothing is moved, and each record's extent
// is derived from the gaps between neighbours. The viewport is the list's own bounding box.
void QZScrollLayer::initWithSubNodes(bool clip) {
    _builtFromSubNodes = true;
    _scrollRect = getBoundingBox();
    if (clip) setClipArea(_scrollRect, true);
    _touchRect = _scrollRect;
    setCustomizeTouchRect(_touchRect, true);
    _preSelectedItem = -2;
    _selectedItem = -1;
    _items.clear();

    const bool horizontal = isHScrollbox();
    // Sorting a copy leaves the child order of the node as it is. Vertical lists are reversed
    // afterwards because the first cell is the topmost, the one with the largest y.
    std::vector<Node*> sorted(getChildren().begin(), getChildren().end());
    if (horizontal) {
        std::stable_sort(sorted.begin(), sorted.end(), compareNodeByPositionX);
    } else {
        std::stable_sort(sorted.begin(), sorted.end(), compareNodeByPositionY);
        std::reverse(sorted.begin(), sorted.end());
    }

    const engine::Size s = getContentSize();
    int index = 0;
    Node* previous = nullptr;
    float rightmost = 0;
    float lowest = 99999;
    for (size_t i = 0; i < sorted.size(); ++i) {
        Node* c = sorted[i];
        QZBase* b = QZBase::convertToQZBase(c);
        if (!b) continue;
        b->setTouchSwallowsTouches(false);
        if (getTouchPriority() != 0) b->setTouchPriority(getTouchPriority() - 1);
        const Rect r = c->getBoundingBox();
        Node* next = i + 1 < sorted.size() ? sorted[i + 1] : nullptr;
        QZScrollItem* item;
        if (horizontal) {
            // Neighbours share the gap between them half and half; the first cell also takes the
            // space from 0, and the last ends at its own edge. Cells at 10..110 and 130..230 get
            // widths 120 and 110, which add up to the rightmost edge, 230.
            const float start = previous ? (previous->getBoundingBox().getMaxX() + r.getMinX()) * 0.5f : 0;
            const float end = next ? (r.getMaxX() + next->getBoundingBox().getMinX()) * 0.5f : r.getMaxX();
            item = QZScrollItem::create(b, end - start, s.height);
        } else {
            // The same split, going down from the content height: at height 400, cells at 300..380
            // and 200..280 meet at 290 and get 110 and 90.
            const float start =
                previous ? (previous->getBoundingBox().getMinY() + r.getMaxY()) * 0.5f : s.height;
            const float end = next ? (r.getMinY() + next->getBoundingBox().getMaxY()) * 0.5f : r.getMinY();
            item = QZScrollItem::create(b, s.width, start - end);
        }
        // Counts records, not children: a child without the mix-in is skipped, and the tag must
        // still equal the record's index in _items, since getItem looks cells up by it.
        c->setTag(index++);
        _items.pushBack(item);
        rightmost = std::max(rightmost, r.getMaxX());
        lowest = std::min(lowest, r.getMinY());
        previous = c;
    }
    if (horizontal) {
        _contentWidth = rightmost * getScaleX();
        _contentHeight = _scrollRect.size.height;
    } else {
        _contentWidth = _scrollRect.size.width;
        // Content reaches from the viewport's top down to the lowest cell, so a lowest edge of
        // -200 under a viewport of 400 makes 600 at scale 1.
        _contentHeight = _scrollRect.size.height - lowest * getScaleY();
    }
    // Where the list stands now becomes its rest position, from which pages and both limits are
    // measured.
    _firstPagePosition = getPosition();
    computePageCount();
    _currentPage = 0;
    _lastPage = 0;
    _firstPageLoaded = false;
}

void QZScrollLayer::setScrollRect(const Rect& rect) {
    _scrollRect = rect;
    // The clip rect is brought up to date even while clipping is off, so the flag is read first
    // and put back afterwards.
    const bool clipOn = isClipAreaEnabled();
    setClipArea(rect, true);
    setClipEnabled(clipOn);
    _touchRect = rect;
    setCustomizeTouchRect(rect, true);
    updateScrollPosition(0, 0);
}

// The rest position has to be set first: setScrollRect ends by settling the list against limits
// that are derived from it.
void QZScrollLayer::resetScrollRectWithBoundingBox() {
    _firstPagePosition = getPosition();
    setScrollRect(getBoundingBox());
}

void QZScrollLayer::setScrollFirstLastSpace(float firstSpace, float lastSpace) {
    _firstSpace = firstSpace;
    _lastSpace = lastSpace;
    updateScrollPosition(0, 0);
}

// Takes a length that is already scaled, as refreshScrollContent passes it.
void QZScrollLayer::setScrollContentLength(float length) {
    if (isHScrollbox())
        _contentWidth = length;
    else
        _contentHeight = length;
}

// Measures the content again from the records after cells were added, removed or resized, then
// brings the list back within its limits. A paused list gets the new length but is not moved.
void QZScrollLayer::refreshScrollContent() {
    float length = 0;
    for (QZScrollItem* item : _items) length += itemLength(item) + _spacing;
    setScrollContentLength(length * axisScale());
    if (!_scrollPaused) updateScrollPosition(0, 0);
}

// Turns the limits into a fixed rect for dragging, with the other axis left wide open. Limits of
// -300 and 0 with extraMin 20 and extraMax 10 allow -320 to 10. The rect is worked out once, so
// call this again after the content or the end spaces change. While it is on, drags are not damped
// and flings do not overshoot.
void QZScrollLayer::setLimitScroll(bool limit, float extraMax, float extraMin) {
    _limitScroll = limit;
    if (!limit) {
        setMoveAbleRect(Rect());
        return;
    }
    const float lo = getMinPosition();
    const float hi = getMaxPosition();
    const float length = hi - lo + extraMin + extraMax;
    setMoveAbleRect(isHScrollbox() ? Rect(lo - extraMin, -10000, length, 20000)
                                   : Rect(-10000, lo - extraMin, 20000, length));
}

// A null background just takes the old one away. The low z order draws it behind the cells, and as
// a child it scrolls with them.
void QZScrollLayer::setBackground(QZBase* background, float x, float y) {
    if (_background) {
        if (Node* old = _background->nodeInstance()) old->removeFromParentAndCleanup(true);
        _background = nullptr;
    }
    if (!background || !background->nodeInstance()) return;
    _background = background;
    Node* n = background->nodeInstance();
    n->setPosition(Vec2(x, y));
    addChild(n, -1000);
}

// The pair is handed to the cells by initWithItems, so set it before building; cells already in
// place are not touched.
void QZScrollLayer::setSpriteItemSelectedSuffix(const char* suffix, const char* fileName) {
    _selectedSuffix1 = suffix;
    _selectedSuffix2 = fileName;
}

void QZScrollLayer::lockLayerJsonBackground() {
    if (hasProtectedNode()) scheduleUpdate();
}

// Keeps the tagged background still on screen while the list moves: the viewport centre goes from
// the parent's space through world space into the list's. At scale 1, with its origin at its
// position, a list at x -200 and a centre of 160 put the background at 360.
void QZScrollLayer::update(float seconds) {
    engine::Layer::update(seconds);
    if (!_transformUpdated || !hasProtectedNode()) return;
    const Vec2 centre(_scrollRect.getMidX(), _scrollRect.getMidY());
    const Vec2 world = getParent() ? getParent()->convertToWorldSpace(centre) : centre;
    const Vec2 local = convertToNodeSpace(world);
    for (Node* child : getProtectedNode()->getChildren()) {
        if (child->getTag() == kCentredBackgroundTag) child->setPosition(local);
    }
}

// ---------------------------------------------------------------- pages and positions

bool QZScrollLayer::scanPageItems(float page, float viewport, float scale,
                                  float (*lengthOf)(const QZScrollItem*), int* first, int* last,
                                  float* offset) const {
    // Finds the cells of one page, which may be fractional. The first is the one with more than
    // half its length past the page's start; the last is the one reaching its end, with one point
    // of slack for rounding. Cells of 100 without spacing and a viewport of 300 give page 1 the
    // range 300 to 599, so cells 3 to 5 and offset 300.
    const float start = viewport * page;
    const float end = viewport * (page + 1) - 1;
    int firstIndex = -1;
    int lastIndex = -1;
    float withSpacing = 0;
    float withoutSpacing = 0;
    for (size_t i = 0; i < _items.size(); ++i) {
        const float length = lengthOf(_items.at(i));
        withSpacing += (length + _spacing) * scale;
        withoutSpacing += length * scale;
        if (firstIndex == -1 && withoutSpacing - start > length * scale * 0.5f) {
            firstIndex = static_cast<int>(i);
            *offset = withSpacing - (length + _spacing) * scale;
        }
        if (withSpacing >= end) {
            lastIndex = static_cast<int>(i);
            break;
        }
    }
    // On a short last page no cell reaches the end, so the final cell closes it. An empty list
    // gives -1 for both.
    if (lastIndex == -1) lastIndex = static_cast<int>(_items.size()) - 1;
    if (first) *first = firstIndex;
    if (last) *last = lastIndex;
    return firstIndex != -1;
}

// This version measures along x. The position is the distance to scroll, so showPage negates it: a
// rest x of 20 and an offset of 300 give 280 and then a target of -280. Without a first cell,
// position keeps the caller's value.
void QZScrollLayer::getPageItems(float page, int* first, int* last, float* position) {
    float offset = 0;
    if (scanPageItems(
            page, _scrollRect.size.width, getScaleX(),
            [](const QZScrollItem* item) { return item->getWidth(); }, first, last, &offset) &&
        position) {
        *position = offset - _firstPagePosition.x;
    }
}

// Gives a fractional page: from rest 0 with a viewport of 320, x -480 is page 1.5. An empty
// viewport divides to infinity or NaN and counts as page 0. The upper end is capped but the lower
// is not, so a list pulled back before its start gives a negative page.
float QZScrollLayer::getPageFromPosition(float position) const {
    float page = isHScrollbox() ? (_firstPagePosition.x - position) / _scrollRect.size.width
                                : (position - _firstPagePosition.y) / _scrollRect.size.height;
    if (!std::isfinite(page)) page = 0;
    if (page >= _pageCount) page = _pageCount - 1;
    return page;
}

// In page mode the answer is the page last shown, so it does not change during a drag.
float QZScrollLayer::getCurrentPage() {
    return pageMode ? _currentPage : getPageFromPosition(axisPosition());
}

QZScrollItem* QZScrollLayer::getCurrentPageFirstItem() {
    int first = -1;
    int last = -1;
    float position = 0;
    getPageItems(getCurrentPage(), &first, &last, &position);
    return first >= 0 && first < getItemCount() ? _items.at(first) : nullptr;
}

// Horizontal content scrolls towards smaller x, so the minimum shows its end: rest 0, content
// 1000, viewport 300 and last space 20 give -720. The inner min keeps content shorter than the
// viewport at rest. A vertical list scrolls upwards, so its minimum is the start.
float QZScrollLayer::getMinPosition() const {
    if (isHScrollbox()) {
        const float x = _firstPagePosition.x;
        return std::min(x - (_contentWidth - _scrollRect.size.width), x) - _lastSpace;
    }
    return _firstPagePosition.y - _firstSpace;
}

// The mirror of the minimum: vertically, rest 0, content 1000, viewport 400 and last space 20 give
// 620.
float QZScrollLayer::getMaxPosition() const {
    if (isHScrollbox()) return _firstPagePosition.x + _firstSpace;
    const float y = _firstPagePosition.y;
    return std::max(y + _contentHeight - _scrollRect.size.height, y) + _lastSpace;
}

Vec2 QZScrollLayer::getLastPagePosition() const {
    return isHScrollbox() ? Vec2(getMinPosition(), getPosition().y) : Vec2(getPositionX(), getMaxPosition());
}

void QZScrollLayer::showPage(float page, bool async, bool animated) {
    // Out of range, an animated list stops at its ends while an unanimated one wraps round. With 5
    // pages, page 5 becomes 4 in the first case and 0 in the second.
    if (page < 0) page = _pageScrollAni ? 0 : _pageCount - 1;
    if (page >= _pageCount) page = _pageScrollAni ? _pageCount - 1 : 0;
    _currentPage = page;
    int first = -1;
    int last = -1;
    float position = 0;
    getPageItems(page, &first, &last, &position);
    // Loading goes before the movement so that the cells scrolling into view are already visible.
    if (_lazyLoading) lazyLoadPage(page, async);

    const float target = isHScrollbox() ? -position : position;
    // A jump reports the stop before this method returns; an animated move reports it from the end
    // of its sequence, so a touch that stops the action also drops that report.
    if (!_pageScrollAni || !animated) {
        if (first != -1) setPosition(axisPoint(target));
        doEventScrollStoped(this);
    } else if (first != -1) {
        runScrollAction(engine::Sequence::create(
            engine::EaseSineOut::create(engine::MoveTo::create(0.3f, axisPoint(target))),
            engine::CallFunc::create([this] { onScrollActionEndCallback(); })));
    }

    // The change is announced when the move begins, not when it ends, and showing the same page
    // again announces nothing.
    if (_currentPage != _lastPage) {
        if (_trackBar) _trackBar->setSelectIndex(static_cast<int>(_currentPage));
        if (_onPageChange) _onPageChange(this, static_cast<int>(_currentPage), static_cast<int>(_lastPage));
    }
    _lastPage = _currentPage;
    _firstPageLoaded = true;
}

void QZScrollLayer::showCurrPage(bool animated) {
    showPage(_currentPage, true, animated);
}

void QZScrollLayer::showNextPage() {
    showPage(_currentPage + 1, true, true);
}

void QZScrollLayer::showPrevPage() {
    showPage(_currentPage - 1, true, true);
}

void QZScrollLayer::loadFirstPageOnce(bool async, bool animated) {
    if (!_firstPageLoaded) showPage(_currentPage, async, animated);
}

void QZScrollLayer::showPageAndHideOther(float page) {
    showPage(page, _lazyLoading, false);
    int first = -1;
    int last = -1;
    float position = 0;
    // Asks for _currentPage, not the argument, because showPage may have capped or wrapped it. The
    // hidden cells are made visible again by lazyLoadPage, which runs when lazy loading is on.
    getPageItems(_currentPage, &first, &last, &position);
    for (int i = 0; i < getItemCount(); ++i) {
        if (i >= first && i <= last) continue;
        if (Node* n = _items.at(i)->getContentNode()) n->setVisible(false);
    }
}

void QZScrollLayer::showLast(bool async, bool animated) {
    if (pageMode) {
        showPage(_pageCount - 1, async, animated);
        return;
    }
    // Free scrolling jumps straight to the end and ignores both flags; the call after it loads the
    // cells there and reports the stop.
    setPosition(axisPoint(isHScrollbox() ? getMinPosition() : getMaxPosition()));
    updateScrollPosition(0, 0);
}

// Shows the page with its neighbours and hides the rest, so a short drag does not uncover blank
// cells. With three cells to a page, page 1 covers cells 0 to 8. Textures of hidden cells are not
// released here.
void QZScrollLayer::lazyLoadPage(float page, bool async) {
    int first = -1;
    int last = -1;
    float position = 0;
    getPageItems(page, &first, &last, &position);
    int ignored = -1;
    if (page > 0) getPageItems(page - 1, &first, &ignored, &position);
    if (page < _pageCount - 1) getPageItems(page + 1, &ignored, &last, &position);
    for (int i = 0; i < getItemCount(); ++i) {
        QZScrollItem* item = _items.at(i);
        Node* n = item->getContentNode();
        if (!n) continue;
        if (i >= first && i <= last) {
            item->getContentBase()->loadSpriteTexture(async);
            n->setVisible(true);
        } else {
            n->setVisible(false);
        }
    }
}

// Settles the list after a release, or with zeros after a change of geometry. Page mode turns one
// page if the finger went further than kPageThreshold and otherwise snaps back; free mode flings,
// returns to the nearest limit or stays. With _pageScrollAni off it does nothing at all, lazy
// loading included.
void QZScrollLayer::updateScrollPosition(float distance, long long milliseconds) {
    if (!_pageScrollAni) return;
    const bool horizontal = isHScrollbox();
    if (pageMode) {
        // A finger moving left asks for the next horizontal page, but one moving down asks for the
        // previous vertical page.
        if (distance < -kPageThreshold) {
            if (horizontal)
                showNextPage();
            else
                showPrevPage();
        } else if (distance > kPageThreshold) {
            if (horizontal)
                showPrevPage();
            else
                showNextPage();
        } else {
            showCurrPage(true);
        }
        return;
    }

    const float c = axisPosition();
    const float lo = getMinPosition();
    const float hi = getMaxPosition();
    auto moveTo = [this](float seconds, float value) {
        return engine::MoveTo::create(seconds, axisPoint(value));
    };
    auto end = [this] { return engine::CallFunc::create([this] { onScrollActionEndCallback(); }); };
    engine::Action* action = nullptr;
    float final = c;
    if (milliseconds >= 1 && milliseconds <= kFlingMaxMs && std::fabs(distance) > kFlingMinDistance) {
        // Whole-number division makes quick flicks go further: 60 ms gives a factor of 3, so a
        // flick of -80 from -100 aims at -340. The test for at least 1 ms above keeps the divisor
        // from being zero.
        const long long factor = 200 / milliseconds;
        const engine::Size win = engine::Director::getInstance()->getWinSize();
        const float window = horizontal ? win.width : win.height;
        const float t = std::clamp(c + static_cast<float>(factor) * distance, lo - window, hi + window);
        if (t < lo || t > hi) {
            const float edge = t < lo ? lo : hi;
            const float beyond = t < lo ? lo - kOvershoot : hi + kOvershoot;
            // A fling past a limit runs a little beyond it and eases back. With limited scrolling,
            // an empty delay takes the place of the first step.
            engine::FiniteTimeAction* overshoot =
                _limitScroll ? static_cast<engine::FiniteTimeAction*>(engine::DelayTime::create(0))
                             : engine::EaseSineIn::create(moveTo(0.1f, beyond));
            action =
                engine::Sequence::create(overshoot, engine::EaseSineOut::create(moveTo(0.3f, edge)), end());
            final = edge;
        } else {
            action = engine::Sequence::create(engine::EaseSineOut::create(moveTo(0.3f, t)), end());
            final = t;
        }
    } else if (c < lo || c > hi) {
        final = c < lo ? lo : hi;
        action = engine::Sequence::create(engine::EaseSineOut::create(moveTo(0.2f, final)), end());
    } else {
        // Nothing will run, so the stop is reported now.
        doEventScrollStoped(this);
    }
    // Loads for the place where the list will come to rest, before it starts moving.
    if (_lazyLoading) lazyLoadPage(getPageFromPosition(final), true);
    if (action) runScrollAction(action);
}

// ---------------------------------------------------------------- cells, selection and callbacks

QZScrollItem* QZScrollLayer::getItem(int index) const {
    assert(index >= 0 && index < getItemCount() &&
           "QZScrollLayer::getItem: the index must name a listed cell");
    return _items.at(static_cast<size_t>(index));
}

// Relies on tags matching the order of _items, which insertItem and removeItem keep up by shifting
// the tags of later cells.
int QZScrollLayer::getItemIndex(Node* cell) const {
    return cell->getTag();
}

QZScrollItem* QZScrollLayer::getItem(Node* cell) const {
    return getItem(cell->getTag());
}

// An index outside the list, such as -1, just clears the selection. The old cell is released
// first, so choosing the same cell twice leaves it selected.
void QZScrollLayer::setSelectedItem(int index) {
    _preSelectedItem = _selectedItem;
    if (_selectedItem >= 0 && _selectedItem < getItemCount())
        _items.at(_selectedItem)->getContentBase()->setIsSelected(false);
    _selectedItem = index;
    if (index >= 0 && index < getItemCount()) _items.at(index)->getContentBase()->setIsSelected(true);
}

void QZScrollLayer::onItemClick(Node* cell, QZTouchEvent* event) {
    if (!event || !event->touch) return;
    // Cells can reach beyond the viewport, and a tap on such a part must not count.
    if (!_touchRect.containsPoint(touchInParent(event->touch))) return;
    // Selecting first lets the callback see the new selection.
    if (itemSelectMode) setSelectedItem(cell->getTag());
    if (_onItemClick) _onItemClick(cell, event);
}

Vec2 QZScrollLayer::insertItem(int index, QZScrollItem* item, float duration,
                               const ScrollCallback& completion, float delay) {
    assert(item && item->getContentNode() && "QZScrollLayer::insertItem: the record needs a cell node");
    // Clamped, so -3 inserts at the front and 99 in a list of 5 appends. The record joins _items
    // now, the node only after delay + duration; the returned point is its future place, which a
    // caller can use to fly it there.
    const int i = index < 0 ? 0 : std::min(index, getItemCount());
    _items.insert(static_cast<size_t>(i), item);
    engine::RefPtr<Node> node(item->getContentNode());
    const bool horizontal = isHScrollbox();

    float left = 0;
    float top = 0;
    if (horizontal) {
        // The start edge depends on how the list was built: children taken in place are laid out
        // from the list's own content box, given items from the viewport.
        left = _builtFromSubNodes ? 0 : _scrollRect.origin.x;
    } else {
        top = _builtFromSubNodes ? getContentSize().height : _scrollRect.origin.y + _scrollRect.size.height;
    }
    float widths = 0;
    float heights = 0;
    for (int j = 0; j < i; ++j) {
        widths += _items.at(j)->getWidth();
        heights += _items.at(j)->getHeight();
    }
    const engine::Size s = item->getContentBase()->getContentScaleSize();
    Vec2 p;
    // The first cell is set against the start of its extent, the last against the end, the others
    // in the middle. For an extent of 120, content 100 wide and 240 before it, the last lands at
    // 310 and a middle one at 300. These points are for a centred anchor.
    if (i == 0) {
        p = Vec2(left + s.width * 0.5f, top - s.height * 0.5f);
    } else if (i == getItemCount() - 1) {
        p = Vec2(left + widths + item->getWidth() - s.width * 0.5f,
                 top - heights - item->getHeight() + s.height * 0.5f);
    } else {
        p = Vec2(left + widths + item->getWidth() * 0.5f, top - heights - item->getHeight() * 0.5f);
    }
    if (horizontal)
        p.y = node->getPosition().y;
    else
        p.x = node->getPosition().x;

    node->setTag(i);
    const Vec2 shift = horizontal ? Vec2(item->getWidth(), 0) : Vec2(0, -item->getHeight());
    for (int j = i + 1; j < getItemCount(); ++j) {
        Node* n = _items.at(j)->getContentNode();
        QZBase* b = _items.at(j)->getContentBase();
        if (!n) continue;
        // Tags change at once, to agree with _items while the cells are still sliding; their
        // positions are saved only when the slide ends.
        n->setTag(n->getTag() + 1);
        n->runAction(engine::Sequence::create(engine::DelayTime::create(delay),
                                              engine::MoveBy::create(duration, shift),
                                              engine::CallFunc::create([b] { b->saveCurrentPosition(); })));
    }

    ++s_scheduleNo;
    const std::string key = QZUtils::stringAddInt("scrollInsertItemKey", s_scheduleNo, 1);
    // The node is held by the scheduled step until it joins the list.
    scheduleOnce(
        [this, node, p, horizontal, completion](float) {
            Node* n = node.get();
            if (n->getParent() != this) {
                // The node may still be flying under another parent. It is detached without
                // cleanup, which would end its actions, and the captured reference keeps it alive
                // until addChild.
                if (n->getParent()) n->removeFromParentAndCleanup(false);
                addChild(n);
            }
            const Vec2 now = n->getPosition();
            n->setPosition(horizontal ? Vec2(p.x, now.y) : Vec2(now.x, p.y));
            if (QZBase* b = QZBase::convertToQZBase(n)) b->saveCurrentPosition();
            refreshScrollContent();
            if (completion) completion(this);
        },
        delay + duration, key);
    return p;
}

Vec2 QZScrollLayer::addItem(QZScrollItem* item, float duration, const ScrollCallback& completion,
                            float delay) {
    return insertItem(getItemCount(), item, duration, completion, delay);
}

void QZScrollLayer::removeItem(int index, float duration, bool removeNode, const ScrollCallback& completion) {
    // Leaves without calling completion.
    if (index < 0 || index >= getItemCount()) return;
    QZScrollItem* removed = _items.at(index);
    const float length = itemLength(removed) + _spacing;
    const Vec2 shift = isHScrollbox() ? Vec2(-length, 0) : Vec2(0, length);
    for (int j = index + 1; j < getItemCount(); ++j) {
        Node* n = _items.at(j)->getContentNode();
        QZBase* b = _items.at(j)->getContentBase();
        if (!n) continue;
        n->setTag(n->getTag() - 1);
        n->runAction(engine::Sequence::create(engine::MoveBy::create(duration, shift),
                                              engine::CallFunc::create([b] { b->saveCurrentPosition(); })));
    }
    if (removeNode) {
        // The record does not own its cell and may itself go with the erase below, so the node is
        // fetched first. With removeNode false the cell stays a child of the list.
        if (Node* n = removed->getContentNode()) n->removeFromParentAndCleanup(true);
    }
    _items.erase(static_cast<size_t>(index));

    ++s_scheduleNo;
    const std::string key = QZUtils::stringAddInt("scrollRemoveItemKey", s_scheduleNo, 1);
    scheduleOnce(
        [this, completion](float) {
            // The new length waits until the cells have closed the gap, so the list does not
            // settle while they move.
            refreshScrollContent();
            if (completion) completion(this);
        },
        duration, key);
}

void QZScrollLayer::removeItem(QZScrollItem* item, float duration, bool removeNode,
                               const ScrollCallback& completion) {
    removeItem(static_cast<int>(_items.getIndex(item)), duration, removeNode, completion);
}

void QZScrollLayer::removeItem(Node* cell, float duration, bool removeNode,
                               const ScrollCallback& completion) {
    // A tag alone does not make a cell: any node may carry a number in the index range.
    if (!cell) return;
    const int index = cell->getTag();
    if (index < 0 || index >= getItemCount() || _items.at(index)->getContentNode() != cell) return;
    removeItem(index, duration, removeNode, completion);
}

void QZScrollLayer::doEventScrollStoped(Node*) {
    if (_onScrollStoped) _onScrollStoped(this);
}

void QZScrollLayer::onScrollActionEndCallback() {
    doEventScrollStoped(this);
}

// The page count is read here, so attach the bar after building; showPage later moves only its
// index. A single page hides the bar, and null detaches it.
void QZScrollLayer::setPageChangedTrackbar(QZTrackBar* trackBar) {
    _trackBar = trackBar;
    if (!trackBar) return;
    trackBar->setCount(static_cast<int>(_pageCount));
    trackBar->setSelectIndex(static_cast<int>(getCurrentPage()));
    trackBar->setVisible(_pageCount > 1);
}

void QZScrollLayer::pauseScroll() {
    // A resume still pending from an earlier release must not end this pause.
    unschedule(kResumeKey);
    _scrollPaused = true;
    setHorizontalMove(false);
    setVerticalMove(false);
    setEnabled(false, false);
}

// Waits a moment before the list moves again; pauseScroll cancels the wait through the same key.
void QZScrollLayer::resumeScroll() {
    scheduleOnce([this](float seconds) { onResumeScrollTimer(seconds); }, 0.1f, kResumeKey);
}

void QZScrollLayer::onResumeScrollTimer(float) {
    _scrollPaused = false;
    setHorizontalMove(isHScrollbox());
    setVerticalMove(!isHScrollbox());
    setEnabled(true, false);
}

// Off also stops dragging, and showPage then jumps and wraps round.
void QZScrollLayer::setIsPageScrollAni(bool animated) {
    _pageScrollAni = animated;
    setMoveAble(animated);
}

bool QZScrollLayer::compareNodeByPositionX(Node* a, Node* b) {
    return a->getPositionX() < b->getPositionX();
}

bool QZScrollLayer::compareNodeByPositionY(Node* a, Node* b) {
    return a->getPosition().y < b->getPosition().y;
}

// ---------------------------------------------------------------- mix-in overrides

bool QZScrollLayer::doEventTouchAble(Node* node, QZTouchEvent* event) {
    // Catches a moving list under the finger and notes the point from which the first drag step is
    // measured.
    stopActionByTag(kScrollActionTag);
    if (event && event->touch) _lastTouchPoint = touchInParent(event->touch);
    return QZBase::doEventTouchAble(node, event);
}

bool QZScrollLayer::doEventWillMoveTo(Node* node, QZTouchEvent* event) {
    if (!_limitScroll && event && event->touch) {
        const Vec2 p = touchInParent(event->touch);
        const bool horizontal = isHScrollbox();
        // The step since the last move, not the whole drag, so the point is stored on every move,
        // even within the limits.
        const float d = horizontal ? p.x - _lastTouchPoint.x : p.y - _lastTouchPoint.y;
        _lastTouchPoint = p;
        const float c = axisPosition();
        const float lo = getMinPosition();
        const float hi = getMaxPosition();
        if (c < lo || c > hi) {
            const float edge = c < lo ? lo : hi;
            // The further past the limit, the less the list follows: at a distance of kOvershoot
            // it moves half as far as the finger.
            const float damped = c + d * kOvershoot / (std::fabs(c - edge) + kOvershoot);
            if (horizontal)
                event->point.x = damped;
            else
                event->point.y = damped;
        }
    }
    return QZBase::doEventWillMoveTo(node, event);
}

void QZScrollLayer::doEventMoveEnded(Node* node, QZTouchEvent* event) {
    QZBase::doEventMoveEnded(node, event);
    // A disabled or paused list is left where it was released.
    if (!event || !isEnabled() || _scrollPaused) return;
    updateScrollPosition(isHScrollbox() ? event->offsetWorld.x : event->offsetWorld.y, event->elapsedMs);
}

bool QZScrollLayer::containsTouchLocation(engine::Touch* touch) {
    if (!touch) return false;
    if (_customTouchRectOn) {
        // A rect in the parent's space stays put while the list scrolls through it; without a
        // custom rect, the touch area is the list's own content and moves with it.
        return _customTouchRect.containsPoint(_customTouchRectInNode ? touchInParent(touch)
                                                                     : touch->getLocation());
    }
    return getContentRectInNode().containsPoint(convertToNodeSpace(touch->getLocation()));
}
