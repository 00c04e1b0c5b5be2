/*
 * Runs a two-level panel: a column of category cells beside the one item list inherited from
 * ScrollLayer, which is rebuilt for the chosen category. A tap fires the before-hook, marks the
 * cell and shrinks the frame; the list is swapped while the frame is tiny, the after-hook fires,
 * and the frame grows back. The caller's hint array steers the one-time hints: slot 1 belongs to
 * the column, slot n + 2 to the list of category n. init must have succeeded before other calls,
 * since the frame sprite is used without a null check.
 */
#include "game/widgets/ScrollDoubleLayer.h"

#include <algorithm>
#include <memory>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/input/NotificationCenter.h"
#include "framework/lists/QZScrollItem.h"
#include "framework/lists/QZVScrollLayer.h"
#include "framework/nodes/QZSprite.h"
#include "framework/utils/QZUtils.h"
#include "game/tables/ScrollDoubleTemplate.h"
#include "game/tables/ScrollItemTemplate.h"
#include "game/widgets/ScrollItem.h"
#include "game/widgets/ScrollMenuItem.h"

using engine::Node;
using engine::Rect;
using engine::Vec2;

namespace {
const Rect kMenuViewport(122, 70, 110, 375);
const Vec2 kMenuListPosition(173, 100);
const Vec2 kMenuFramePosition(112, 37);
constexpr int kMenuFrameZOrder = 10;
constexpr int kMenuListZOrder = 50;

void post(const char* name) {
    engine::NotificationCenter::getInstance()->postNotification(name);
}

// Every menu row must name a look in the item table and a category in the two-level table.
bool hasMenuRows(const char* prefix, int count) {
    for (int i = 0; i < count; ++i) {
        const std::string key = QZUtils::stringAddInt(prefix ? prefix : "", i + 1, 3);
        if (!ConfigDataTemplate<ScrollItemTemplate>::Tem(key) ||
            !ConfigDataTemplate<ScrollDoubleTemplate>::Tem(key)) {
            engine::Log::print("QZUtils", "%s: %s %s", "ScrollDoubleLayer", "no menu row for the key",
                               key.c_str());
            return false;
        }
    }
    // A count of zero or less skips the loop and is refused here, so init can rely on a first
    // category.
    return count > 0;
}
}  // namespace

std::vector<std::string> ScrollDoubleLayer::itemPictures(const char* prefix, int count) {
    std::vector<std::string> pictures;
    if (!prefix) return pictures;
    for (int i = 1; i <= count; ++i) {
        const ScrollDoubleTemplate* row =
            ConfigDataTemplate<ScrollDoubleTemplate>::Tem(QZUtils::stringAddInt(prefix, i, 3));
        // A category without items is allowed (choosing it hides the list), so it is passed over
        // without a log line.
        if (!row || row->itemCount <= 0) continue;
        // Every list starts with the same cell frames, and lists share pictures: each once.
        for (std::string& picture : ScrollItem::getPreloadPictures(row->itemPrefix.c_str(), row->itemCount))
            if (std::find(pictures.begin(), pictures.end(), picture) == pictures.end())
                pictures.push_back(std::move(picture));
    }
    return pictures;
}

ScrollDoubleLayer* ScrollDoubleLayer::create(const char* prefix, ScrollDragDir dir, int count, bool clickable,
                                             bool* hints, size_t hintCount) {
    return engine::createWith<ScrollDoubleLayer>([&](ScrollDoubleLayer* panel) {
        return panel->init(prefix, dir, count, clickable, hints, hintCount);
    });
}

ScrollDoubleLayer::ScrollDoubleLayer() = default;

ScrollDoubleLayer::~ScrollDoubleLayer() = default;

// The drag direction and the clickable flag are not used: the item list always gets
// kScrollDragLeft, and its clickability comes from the category's row.
bool ScrollDoubleLayer::init(const char* prefix, ScrollDragDir, int count, bool, bool* hints,
                             size_t hintCount) {
    // The pointer is kept, not the contents: the array must outlive the panel, and clearHint
    // writes into it.
    _hints = hints;
    _hintCount = hints ? hintCount : 0;
    if (!hasMenuRows(prefix, count)) return false;
    // A copy, so the prefix pointer passed to ScrollLayer::init stays valid for the whole call.
    const ScrollDoubleTemplate first =
        *ConfigDataTemplate<ScrollDoubleTemplate>::Tem(QZUtils::stringAddInt(prefix, 1, 3));
    if (!ScrollLayer::init(first.itemPrefix.c_str(), kScrollDragLeft, first.itemCount, first.itemClickAble,
                           getHint(2)))
        return false;
    // The list of category 0 is built above and then hidden, so the panel opens with the column
    // alone. A column that could not be built shows as a null _menuList, which makes init fail.
    initMenuClickScroll(prefix, count);
    initScrollLayerHide();
    return _menuList != nullptr;
}

bool ScrollDoubleLayer::getHint(size_t index) const {
    return _hints && index < _hintCount && _hints[index];
}

void ScrollDoubleLayer::clearHint(size_t index) {
    if (_hints && index < _hintCount) _hints[index] = false;
}

ScrollMenuItem* ScrollDoubleLayer::menuCell(int index) const {
    if (index < 0 || index >= static_cast<int>(_menuItems.size())) {
        engine::Log::print("QZUtils", "%s: %s %d", "ScrollDoubleLayer", "no such category:", index);
        return nullptr;
    }
    return _menuItems[static_cast<size_t>(index)];
}

// ---------------------------------------------------------------- the category column

void ScrollDoubleLayer::initMenuClickScroll(const char* prefix, int count) {
    if (_menuList) {
        _menuList->removeFromParentAndCleanup(true);
        _menuList = nullptr;
    }
    if (_menuFrame) {
        _menuFrame->removeFromParentAndCleanup(true);
        _menuFrame = nullptr;
    }
    engine::Vector<QZScrollItem*> items;
    creatMenuScrollItem(items, count, prefix);

    _menuList = engine::createAndInit<QZVScrollLayer>();
    _menuFrame = QZSprite::create(kMenuFrameFile, true);
    // Neither node has been added to the panel yet, so clearing both pointers is enough to leave
    // no half-built column.
    if (!_menuList || !_menuFrame) {
        engine::Log::print("QZUtils", "%s: %s", "ScrollDoubleLayer", "the category column cannot be built");
        _menuList = nullptr;
        _menuFrame = nullptr;
        return;
    }
    _menuList->pageMode = false;
    _menuList->initWithItems(items, kMenuViewport, nullptr, false, 0, engine::Color3B::white(), false, false,
                             true, 0, 0);
    _menuList->setPosition(kMenuListPosition);
    addChild(_menuList, kMenuListZOrder);

    _menuFrame->setAnchorPoint(Vec2(0, 0));
    _menuFrame->setIgnoreAnchorPointForPosition(false);
    _menuFrame->setPosition(kMenuFramePosition);
    addChild(_menuFrame, kMenuFrameZOrder);
    // The column takes the size of its frame picture, which is also what getMenuScrollSize
    // reports.
    _menuList->setContentSize(_menuFrame->getContentSize());
    // With the column hint pending, the column waits disabled at its maximum position;
    // doEventScrollLayerShowEndCallBack slides it to the minimum and enables it.
    if (getHint(1)) {
        _menuList->setEnabled(false, true);
        _menuList->setPosition(Vec2(_menuList->getPositionX(), _menuList->getMaxPosition()));
    }
}

void ScrollDoubleLayer::creatMenuScrollItem(engine::Vector<QZScrollItem*>& items, int count,
                                            const char* prefix) {
    _menuItems.clear();
    for (int i = 0; i < count; ++i) {
        ScrollMenuItem* cell = ScrollMenuItem::create(this, prefix, i, kScrollDragNone, true);
        if (!cell) continue;  // logged by the cell
        // Category taps go to the category handler and not to the item click path with its stack
        // rules.
        cell->setClickScrollItemEvent(
            [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { _doEventMenuScrollItemClick(n, e, l); });
        if (i == 0) cell->setItemSelect(true);
        const ScrollItemTemplate* row = ConfigDataTemplate<ScrollItemTemplate>::Tem(cell->getScrollItemKey());
        // The slot is the cell's height plus the row's spacing: a cell 80 high with a spacing of
        // 10 takes 90.
        items.pushBack(QZScrollItem::create(cell, 0, cell->getContentSize().height + row->itemSpacing));
        _menuItems.push_back(cell);
    }
}

void ScrollDoubleLayer::initScrollLayerHide() {
    post(kHideScroll);
    // The same scale at which a category change swaps the list, so the first choice grows the
    // frame from here. Being invisible is what the tap handler takes as closed.
    _frameSprite->setScale(0.01f);
    _frameSprite->setVisible(false);
}

// ---------------------------------------------------------------- category taps

void ScrollDoubleLayer::_doEventMenuScrollItemClick(Node* node, QZTouchEvent* event, QZScrollLayer* list) {
    auto* cell = dynamic_cast<ScrollMenuItem*>(node);
    const ScrollDoubleTemplate* row =
        cell ? ConfigDataTemplate<ScrollDoubleTemplate>::Tem(cell->getScrollItemKey()) : nullptr;
    if (!row) {
        engine::Log::print("QZUtils", "%s: %s", "_doEventMenuScrollItemClick", "not a category cell");
        return;
    }
    // Read before the hook runs, so the row is not touched again after scene code. The before-hook
    // fires for every valid category tap, even one on the open category.
    const int itemCount = row->itemCount;
    doEventClickMenuScrollCallBackBeforeAction(cell, event, list);
    // Visibility counts as well as the index: after hideLeve2LayerOnly has finished, a tap on the
    // same category takes the full path and brings the list back.
    if (cell->getItemIndex() == _menuIndex && _frameSprite->isVisible()) {
        // The open category tapped again.
        if (itemCount == 0) doEventClickMenuScrollCallBack(cell, event, list);
        return;
    }
    setMenuItemSelected(cell);
    playScrollLayerActionWhenClickMenuItem(cell, event, list);
}

void ScrollDoubleLayer::playScrollLayerActionWhenClickMenuItem(ScrollMenuItem* cell, QZTouchEvent* event,
                                                               QZScrollLayer* list) {
    post(kShowScroll);
    _frameSprite->setVisible(true);
    // Drops a change still under way, together with its pending swap, so two sequences never scale
    // the frame at once.
    _frameSprite->stopAllActions();
    // The touch record lives for its dispatch only: the rebuild, 0.3 s later, hands the scene a
    // copy of its points without the finished touch.
    std::shared_ptr<QZTouchEvent> record;
    // A null event, as from initScrollLayerAgain, stays null through the delay; the rebuild then
    // skips endShowLayer.
    if (event) {
        record = std::make_shared<QZTouchEvent>(*event);
        record->touch = nullptr;
        record->owner = nullptr;
    }
    // The cell and the list are held because the column may be rebuilt before the callback runs;
    // the list may be null.
    const engine::RefPtr<ScrollMenuItem> holdCell(cell);
    const engine::RefPtr<QZScrollLayer> holdList(list);
    // The swap comes at 0.3 s, when the frame is at its smallest; after a 0.15 s pause it is full
    // size again at 0.75 s.
    engine::Action* change = engine::Sequence::create(
        engine::ScaleTo::create(0.3f, 0.01f), engine::CallFunc::create([this, holdCell, holdList, record] {
            resetSrollLayerWhenClickMenuItem(holdCell.get(), record.get(), holdList.get());
        }),
        engine::DelayTime::create(0.15f), engine::ScaleTo::create(0.3f, 1));
    change->setTag(kMenuActionTag);
    _frameSprite->runAction(change);
}

void ScrollDoubleLayer::resetSrollLayerWhenClickMenuItem(ScrollMenuItem* cell, QZTouchEvent* event,
                                                         QZScrollLayer* list) {
    const int index = cell->getItemIndex();
    // Set before the rebuild and the after-hook, so that both already see the new category.
    changeSelectMenuIndex(index);
    const ScrollDoubleTemplate* found =
        ConfigDataTemplate<ScrollDoubleTemplate>::Tem(cell->getScrollItemKey());
    if (!found) return;
    const ScrollDoubleTemplate row = *found;
    if (row.itemCount == 0) {
        // This runs inside the frame's own sequence, so stopping it cancels the pause and the
        // growing. The frame stays at 0.01, hidden, until another category change shows and grows
        // it.
        _frameSprite->stopAllActions();
        _frameSprite->setVisible(false);
        removeScroll();
    } else {
        // Category 3 reads slot 5. The slot is cleared once the list is built, so the category's
        // next rebuild comes without the hint.
        const size_t hint = static_cast<size_t>(index) + 2;
        initScrollLayer(row.itemPrefix.c_str(), kScrollDragLeft, row.itemCount, row.itemClickAble,
                        getHint(hint));
        clearHint(hint);
    }
    playClickMenuItemRunScrollAction(event != nullptr);
    doEventClickMenuScrollCallBack(cell, event, list);
}

void ScrollDoubleLayer::changeSelectMenuIndex(int index) {
    _menuIndex = index;
    // Each category uses the undo flag of its own index. There are eleven flags, so from index 11
    // on the call is logged and the previous flag index stays.
    setDealCancelIndex(index);
}

void ScrollDoubleLayer::setMenuItemSelected(ScrollMenuItem* cell) {
    // Clearing all marks first keeps at most one category marked; a null cell leaves none.
    setNoneMenuItemSelect();
    if (cell) cell->setItemSelect(true);
}

void ScrollDoubleLayer::setNoneMenuItemSelect() {
    for (ScrollMenuItem* cell : _menuItems) cell->setItemSelect(false);
}

void ScrollDoubleLayer::setMenuItemSelectIndex(int index) {
    // Changes the mark only: the list, _menuIndex and the hooks are left alone.
    // initScrollLayerAgain is the call that also changes the list.
    if (ScrollMenuItem* cell = menuCell(index)) setMenuItemSelected(cell);
}

void ScrollDoubleLayer::initScrollLayerAgain(int index) {
    // Takes the same path as a tap, so both menu hooks fire, here with a null event and list.
    if (ScrollMenuItem* cell = menuCell(index)) _doEventMenuScrollItemClick(cell, nullptr, nullptr);
}

void ScrollDoubleLayer::doEventClickMenuScrollCallBack(Node* node, QZTouchEvent* event, QZScrollLayer* list) {
    fire(_clickMenu, node, event, list);
}

void ScrollDoubleLayer::doEventClickMenuScrollCallBackBeforeAction(Node* node, QZTouchEvent* event,
                                                                   QZScrollLayer* list) {
    fire(_beforeClickMenu, node, event, list);
}

void ScrollDoubleLayer::playClickMenuItemRunScrollAction(bool run) {
    if (run) endShowLayer(1.0f);
}

// ---------------------------------------------------------------- showing

void ScrollDoubleLayer::doEventScrollLayerShowEndCallBack(Node*, QZTouchEvent*, QZScrollLayer*) {
    if (!getHint(1) || !_menuList) return;
    // Cleared before the slide starts, so later showings leave the column where it is.
    clearHint(1);
    _menuList->stopAllActions();
    QZVScrollLayer* menu = _menuList;
    _menuList->runAction(
        engine::Sequence::create(engine::DelayTime::create(0.5f),
                                 engine::EaseSineOut::create(engine::MoveTo::create(
                                     kSlideSeconds, Vec2(menu->getPositionX(), menu->getMinPosition()))),
                                 engine::CallFunc::create([menu] { menu->setEnabled(true, true); })));
}

void ScrollDoubleLayer::beginShowLayer() {
    ScrollLayer::beginShowLayer();
    // A showing that begins while the hint is still pending puts the column back at the start of
    // its slide.
    if (getHint(1) && _menuList)
        _menuList->setPosition(Vec2(_menuList->getPositionX(), _menuList->getMaxPosition()));
}

void ScrollDoubleLayer::show(float delay, float distance) {
    // A fresh showing starts with no category marked. onClickHideSwitch calls ScrollLayer::show
    // directly, so there the marks survive.
    setNoneMenuItemSelect();
    ScrollLayer::show(delay, distance);
}

void ScrollDoubleLayer::onClickHideSwitch() {
    post(kShowScroll);
    ScrollLayer::show(0, kDoubleSwitchShowDistance);
}

void ScrollDoubleLayer::onClickShowSwtich() {
    post(kHideScroll);
    ScrollLayer::onClickShowSwtich();
}

engine::Size ScrollDoubleLayer::getMenuScrollSize() const {
    return _menuList ? _menuList->getContentSize() : engine::Size();
}

void ScrollDoubleLayer::hideLeve2LayerOnly(float delay) {
    // Also cancels a category change in progress, so its swap and after-hook do not happen. With a
    // delay of 1 the frame is hidden at 1.3 s, while the notification below goes out at once.
    _frameSprite->stopAllActions();
    _frameSprite->runAction(engine::Sequence::create(
        engine::DelayTime::create(delay), engine::ScaleTo::create(0.3f, 0.01f), engine::Hide::create()));
    post(kHideScroll);
}
