/*
 * Builds a side panel of item cells and slides it in and out at the right of the screen. Building
 * goes from the frame and its tab to the cells, then to the vertical list that holds them; a
 * rebuild repeats the steps after the frame. Each cell's hooks are bound to the panel's own firing
 * methods, so a touch on a cell ends up in the handlers set on the panel. The slides are action
 * sequences whose callbacks move _status on, and show, hide, reInit and the tab read _status to
 * decide whether a call is accepted. Slide targets are screen points converted through the parent,
 * so the panel should be attached before it is shown.
 */
#include "game/widgets/ScrollLayer.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/input/NotificationCenter.h"
#include "framework/lists/QZScrollItem.h"
#include "framework/lists/QZVScrollLayer.h"
#include "framework/nodes/QZSprite.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/tables/ScrollItemTemplate.h"
#include "game/widgets/ScrollItem.h"

using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {
const Vec2 kSwitchPosition(-16, 420);
constexpr int kSwitchZOrder = -100;
constexpr int kListZOrder = 50;

// Keys count from one and have three digits: prefix "ab" with count 2 asks for "ab001" and
// "ab002". The first missing row ends the test, and a count of zero passes.
bool hasRows(const char* prefix, int count) {
    for (int i = 0; i < count; ++i) {
        const std::string key = QZUtils::stringAddInt(prefix ? prefix : "", i + 1, 3);
        if (!ConfigDataTemplate<ScrollItemTemplate>::Tem(key)) {
            engine::Log::print("QZUtils", "%s: %s %s", "ScrollLayer", "no item row for the key", key.c_str());
            return false;
        }
    }
    return true;
}
}  // namespace

ScrollLayer* ScrollLayer::create(const char* prefix, ScrollDragDir dir, int count, bool clickable,
                                 bool hint) {
    return engine::createWith<ScrollLayer>(
        [&](ScrollLayer* panel) { return panel->init(prefix, dir, count, clickable, hint); });
}

ScrollLayer::ScrollLayer() = default;

ScrollLayer::~ScrollLayer() {
    // onExit drops the two photo observers; this takes out whatever is still registered for the
    // panel, because the callbacks hold a bare pointer to it.
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
}

bool ScrollLayer::init(const char* prefix, ScrollDragDir dir, int count, bool clickable, bool hint) {
    // The rows are tested first, so a bad prefix fails before any picture is loaded. initBgSprite
    // must come before the list is built, since it sets the content size from which the list takes
    // its viewport.
    if (!QZLayer::init() || !hasRows(prefix, count) || !initBgSprite()) return false;
    initScrollLayer(prefix, dir, count, clickable, hint);
    return true;
}

// ---------------------------------------------------------------- building

bool ScrollLayer::initBgSprite() {
    _frameSprite = QZSprite::create(kFrameFile, true);
    _switchSprite = QZSprite::create(kSwitchHiddenFile, true);
    // Tested before either sprite is attached, so a failed init leaves no half-built frame under
    // the panel.
    if (!_frameSprite || !_switchSprite) {
        engine::Log::print("QZUtils", "%s: %s", "ScrollLayer::initBgSprite",
                           "the panel pictures are missing");
        return false;
    }
    const Size size = _frameSprite->getContentSize();
    _frameSprite->setPosition(Vec2(size.width / 2, size.height / 2));
    addChild(_frameSprite, 0);

    _switchSprite->setPosition(kSwitchPosition);
    _switchSprite->noClickMoveEffect();
    _switchSprite->setOnClick([this](Node* node, QZTouchEvent* event) { onClickSwitchSprite(node, event); });
    // As a child of the frame the tab travels with the panel, and its z-order of -100 keeps it
    // below the list at 50.
    _frameSprite->addChild(_switchSprite, kSwitchZOrder);

    setContentSize(size);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(false);
    // Only a first place: show() and rebuildAndShow() set their own starting point before they
    // slide.
    setPosition(Vec2(size.width + 200, size.height * 0.5f - 80));
    return true;
}

// Shared by init and both paths of reInit. The old list goes first, and if no new one can be made
// _list stays null, which the methods using it later test for.
void ScrollLayer::initScrollLayer(const char* prefix, ScrollDragDir dir, int count, bool clickable,
                                  bool hint) {
    removeScroll();
    _scrollHint = hint;
    engine::Vector<QZScrollItem*> items;
    creatScrollItem(items, count, prefix, dir, clickable);

    _list = engine::createAndInit<QZVScrollLayer>();
    if (!_list) return;
    _list->pageMode = false;
    const Size size = getContentSize();
    // The viewport starts at 35 and is 70 shorter than the panel, which leaves 35 free at the top
    // and the bottom: a panel 600 high gets a list 530 high.
    _list->initWithItems(items, Rect(0, 35, size.width, size.height - 70), nullptr, false, 0,
                         engine::Color3B::white(), false, false, true, 0, 0);
    _list->setPosition(Vec2(size.width / 2, size.height / 2));
    _frameSprite->addChild(_list, kListZOrder);
    // The hint starts with the list locked at its far end; endShowLayer later scrolls it back and
    // unlocks it.
    if (_scrollHint) {
        _list->setEnabled(false, true);
        moveListToEnd();
    }
    QZUtils::setNodeAnchorPoint(_frameSprite, Vec2(1, 0.5f));
    _frameSprite->saveCurrentProperties();
}

// Fills two collections in the same order: _items, through which the panel reaches its cells, and
// the caller's wrappers for the list. A cell that cannot be made is left out of both.
void ScrollLayer::creatScrollItem(engine::Vector<QZScrollItem*>& items, int count, const char* prefix,
                                  ScrollDragDir dir, bool clickable) {
    _items.clear();
    for (int i = 0; i < count; ++i) {
        ScrollItem* cell = ScrollItem::create(this, prefix, i, dir, clickable);
        if (!cell) continue;  // logged by the cell
        _items.pushBack(cell);
        const ScrollItemTemplate* row = ConfigDataTemplate<ScrollItemTemplate>::Tem(cell->getScrollItemKey());
        // The slot is the cell's height plus the row's spacing, so a cell 120 high with spacing 10
        // takes 130. The row needs no null test because a cell is created only when its row
        // exists.
        items.pushBack(QZScrollItem::create(cell, 0, cell->getContentSize().height + row->itemSpacing));
        if (QZUtils::isSmallScreen()) cell->setOffsetWhenDragOut(row->offsetWhenDragOut);
    }
    registScrollItemEvent();
}

// Runs after each build and again when the enter transition has finished, so whatever is added
// here must bear being repeated. The lambdas hold the panel by bare pointer, so a cell must not
// fire its hooks after the panel is gone.
void ScrollLayer::registScrollItemEvent() {
    for (Node* node : _items) {
        auto* cell = dynamic_cast<ScrollItem*>(node);
        if (!cell) continue;
        // This hook and those for moving collision, the drag-out node and the used-able test hand
        // a result back to the cell, so their lambdas must return what the panel's firing gives.
        cell->setScrollItemTouchAbleEvent([this](Node* n, QZTouchEvent* e, QZScrollLayer* l) {
            return doEventScrollItemTouchAble(n, e, l);
        });
        cell->setScrollItemMovingCollisionEvent([this](Node* n, QZTouchEvent* e, QZScrollLayer* l) {
            return doEventScrollItemMovingCollision(n, e, l);
        });
        cell->setScrollItemDragOutCallBack([this](Node* n, QZTouchEvent* e, QZScrollLayer* l) {
            doEventScrollItemDragOutCallBack(n, e, l);
        });
        cell->setScrollItemCollisonEndedEvent(
            [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { doEventScrollItemCollisonEnded(n, e, l); });
        cell->setClickScrollItemEvent(
            [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { doEventScrollItemClick(n, e, l); });
        cell->setSelectScrollItemEvent(
            [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { doEventSelectScrollItem(n, e, l); });
        cell->setClickCancelItemEvent(
            [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { doEventClickCancelItem(n, e, l); });
        cell->setFailedSelectItemEvent(
            [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { doEventFailedScrollItem(n, e, l); });
        cell->setScrollItemTouchEndedEvent(
            [this](Node* n, QZTouchEvent* e, QZScrollLayer* l) { doEventScrollItemTouchEnded(n, e, l); });
        cell->setScrollLayerShowEndCallBack([this](Node* n, QZTouchEvent* e, QZScrollLayer* l) {
            doEventScrollLayerShowEndCallBack(n, e, l);
        });
        cell->setScrollDragOutInitNodeCallBack([this](Node* n, QZTouchEvent* e, QZScrollLayer* l) {
            return doEventScrollDragOutInitNodeCallBack(n, e, l);
        });
        cell->setScrollItemUsedAbleBeforeUse([this](Node* n, QZTouchEvent* e, QZScrollLayer* l) {
            return doEventScrollItemCheckUsedAble(n, e, l);
        });
    }
}

void ScrollLayer::removeScroll() {
    if (!_list) return;
    _list->removeFromParentAndCleanup(true);
    // Cleared so that a second call does nothing. _items still holds the old cells until
    // creatScrollItem clears it.
    _list = nullptr;
}

void ScrollLayer::moveListToEnd() {
    if (_list) _list->setPosition(Vec2(_list->getPositionX(), _list->getMaxPosition()));
}

// Selects a cell from code through the same firing a tap reaches. Select handlers must therefore
// accept a null event, and a null list too when the cell's parent is not a list.
void ScrollLayer::initItemSelectFromIndex(int index) {
    Node* cell = getItemFromIndex(index);
    if (!cell) return;
    doEventSelectScrollItem(cell, nullptr, dynamic_cast<QZScrollLayer*>(cell->getParent()));
}

// ---------------------------------------------------------------- lifecycle

void ScrollLayer::onEnter() {
    QZLayer::onEnter();
    engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
    // Paired with the removals in onExit, so the panel reacts to the photo notifications only
    // while it is in the running scene.
    centre->addObserver(
        this, [this](engine::Ref* object) { onGameStartPhotoNotification(object); }, kGameStartPhoto);
    centre->addObserver(
        this, [this](engine::Ref* object) { onGameEndPhotoNotification(object); }, kGameEndPhoto);
}

void ScrollLayer::onEnterTransitionDidFinish() {
    // The hooks are bound before the base call, so they are in place for anything that call sets
    // off.
    registScrollItemEvent();
    QZLayer::onEnterTransitionDidFinish();
}

void ScrollLayer::onExit() {
    engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
    centre->removeObserver(this, kGameStartPhoto);
    centre->removeObserver(this, kGameEndPhoto);
    QZLayer::onExit();
}

void ScrollLayer::onGameStartPhotoNotification(engine::Ref*) {
    // Only the visibility changes. _status and the position are left alone, so the panel reappears
    // wherever its slide has brought it.
    setVisible(false);
}

void ScrollLayer::onGameEndPhotoNotification(engine::Ref*) {
    setVisible(true);
}

// ---------------------------------------------------------------- slides

float ScrollLayer::rightEdge() {
    engine::Director* director = engine::Director::getInstance();
    // On wide screens the edge is that of a strip 1363 wide centred in the window: a window of
    // 1600 gives 118.5 + 1363 = 1481.5.
    if (Common::isWideScreenDevice()) return (director->getWinSize().width - 1363) / 2 + 1363;
    return director->getVisibleOrigin().x + director->getVisibleSize().width;
}

Vec2 ScrollLayer::toParent(const Vec2& screenPoint) const {
    // Without a parent the screen point is returned unchanged. Callers convert when they build a
    // slide, so moving the parent afterwards does not shift a target already set.
    return getParent() ? getParent()->convertToNodeSpace(screenPoint) : screenPoint;
}

void ScrollLayer::show(float delay, float distance) {
    // The status stays hidden until the delay has run out, so a second call within the delay is
    // accepted and restarts the slide with its own values.
    if (_status != kScrollLayerHidden) return;
    resetSwitchSpritePicture();
    const float right = rightEdge();
    const float middle = engine::Director::getInstance()->getWinSize().height / 2;
    setPosition(toParent(Vec2(right + 300, middle)));
    saveCurrentPosition();
    if (_scrollHint) moveListToEnd();
    stopAllActions();
    // With a right edge of 1481.5 and a distance of 100, the panel's centre travels from 1781.5 to
    // 1381.5.
    runAction(engine::Sequence::create(engine::DelayTime::create(delay),
                                       engine::CallFunc::create([this] { beginShowLayer(); }),
                                       engine::EaseBackOut::create(engine::MoveTo::create(
                                           kSlideSeconds, toParent(Vec2(right - distance, middle)))),
                                       engine::CallFunc::create([this] { showEnded(); })));
}

void ScrollLayer::beginShowLayer() {
    _status = kScrollLayerShowing;
    // One slide sound for panels that come in together.
    if (QZUtils::canClick(kShowSoundDebounce, kShowSoundMs)) Common::sound.play(kShowSound);
}

void ScrollLayer::showEnded() {
    endShowLayer(0.5f);
}

// The delay holds back only the hint scroll. The show-end hook fires at once, while that scroll
// may still be waiting.
void ScrollLayer::endShowLayer(float delay) {
    _status = kScrollLayerShown;
    _canReInit = true;
    if (_scrollHint && _list) {
        // Locked again here because the rebuild path enables the panel just before this call.
        _list->setEnabled(false, true);
        _list->stopAllActions();
        // The callback keeps this very list, so a rebuild that replaces _list cannot make it
        // unlock the new one.
        QZVScrollLayer* list = _list;
        _list->runAction(engine::Sequence::create(
            engine::DelayTime::create(delay),
            engine::EaseSineOut::create(
                engine::MoveTo::create(kSlideSeconds, Vec2(_list->getPositionX(), _list->getMinPosition()))),
            engine::CallFunc::create([list] { list->setEnabled(true, true); })));
        // The hint plays once for each build; later shows skip it until initScrollLayer sets the
        // flag again.
        _scrollHint = false;
    }
    doEventScrollLayerShowEndCallBack(this, nullptr, nullptr);
}

void ScrollLayer::hide(float delay, bool enabled) {
    if (_status != kScrollLayerShown) return;
    // Takes effect at once, before the delay, and is not undone at the end. After a hide with
    // false the caller has to enable the panel itself, as show() does not.
    setEnabled(enabled, true);
    resetSwitchSpritePicture();
    const float middle = engine::Director::getInstance()->getWinSize().height / 2;
    stopAllActions();
    // The target is for the panel's centre, so a strip can stay in view: a panel 200 wide, centred
    // 50 beyond the edge, still reaches 50 into the screen.
    runAction(engine::Sequence::create(engine::DelayTime::create(delay),
                                       engine::CallFunc::create([this] { beginHideLayer(); }),
                                       engine::EaseBackIn::create(engine::MoveTo::create(
                                           kSlideSeconds, toParent(Vec2(rightEdge() + 50, middle)))),
                                       engine::CallFunc::create([this] { endHideLayer(); })));
}

void ScrollLayer::beginHideLayer() {
    _status = kScrollLayerHiding;
}

void ScrollLayer::endHideLayer() {
    _status = kScrollLayerHidden;
}

void ScrollLayer::moveOutSideScene(float delay, bool enabled) {
    // Unlike hide(), this is accepted in whatever status the panel has, even in the middle of a
    // slide. The tag alone keeps a second call from restarting a move out that is under way.
    if (getActionByTag(kMoveOutActionTag)) return;
    // Touches are off for the whole way out; the caller's choice is applied by the last step of
    // the sequence.
    setEnabled(false, true);
    stopAllActions();
    const Size win = engine::Director::getInstance()->getWinSize();
    engine::Action* out = engine::Sequence::create(
        engine::DelayTime::create(delay), engine::CallFunc::create([this] { beginHideLayer(); }),
        engine::EaseBackIn::create(
            engine::MoveTo::create(kSlideSeconds, toParent(Vec2(win.width + 150, win.height / 2)))),
        engine::CallFunc::create([this] { endHideLayer(); }),
        engine::CallFunc::create([this, enabled] { setEnabled(enabled, true); }));
    out->setTag(kMoveOutActionTag);
    runAction(out);
}

void ScrollLayer::reInit(const char* prefix, ScrollDragDir dir, int count, bool clickable, bool hint,
                         float hideDelay, bool enabled, float showDelay, float distance) {
    // A hidden panel is rebuilt on the spot and shown, with hideDelay and enabled unused. A shown
    // one first slides out and is rebuilt out there; in the other statuses the call is dropped.
    if (_status == kScrollLayerHidden) {
        _canReInit = false;
        initScrollLayer(prefix, dir, count, clickable, hint);
        show(showDelay, distance);
        return;
    }
    if (_status != kScrollLayerShown) return;
    _canReInit = false;
    setEnabled(enabled, true);
    resetSwitchSpritePicture();
    stopAllActions();
    const Size win = engine::Director::getInstance()->getWinSize();
    // Copied because the rebuild runs after the delay and the slide, when the caller's characters
    // may be gone. A null prefix becomes an empty one.
    const std::string keyPrefix = prefix ? prefix : "";
    runAction(engine::Sequence::create(
        engine::DelayTime::create(hideDelay), engine::CallFunc::create([this] { beginHideLayer(); }),
        engine::EaseBackIn::create(
            engine::MoveTo::create(kSlideSeconds, toParent(Vec2(win.width + 50, win.height / 2)))),
        engine::CallFunc::create(
            [=] { rebuildAndShow(keyPrefix, dir, count, clickable, hint, showDelay, distance); })));
}

void ScrollLayer::rebuildAndShow(const std::string& prefix, ScrollDragDir dir, int count, bool clickable,
                                 bool hint, float showDelay, float distance) {
    // While this status lasts, through the whole of showDelay, show, hide, reInit and taps on the
    // tab are all refused.
    _status = kScrollLayerRebuilding;
    initScrollLayer(prefix.c_str(), dir, count, clickable, hint);
    // If building the cells led to a change of status, the slide in is given up and the panel is
    // left to whatever changed it.
    if (_status != kScrollLayerRebuilding) return;
    resetSwitchSpritePicture();
    // The rebuilt panel comes in from the window's edge, not from the play area's.
    const Size win = engine::Director::getInstance()->getWinSize();
    setPosition(toParent(Vec2(win.width + 300, win.height / 2)));
    saveCurrentPosition();
    if (_scrollHint) moveListToEnd();
    stopAllActions();
    // Enabling comes before showEnded on purpose: with a hint, showEnded locks the list for its
    // scroll, and the reverse order would unlock it too early.
    runAction(engine::Sequence::create(
        engine::DelayTime::create(showDelay), engine::CallFunc::create([this] { beginShowLayer(); }),
        engine::EaseBackOut::create(
            engine::MoveTo::create(kSlideSeconds, toParent(Vec2(win.width - distance, win.height / 2)))),
        engine::CallFunc::create([this] { setEnabled(true, true); }),
        engine::CallFunc::create([this] { showEnded(); })));
}

// ---------------------------------------------------------------- switch tab

void ScrollLayer::onClickSwitchSprite(Node*, QZTouchEvent*) {
    // The two handlers are named after the state they find, not the one they bring about: a hidden
    // panel is shown and a shown one hidden. In the statuses between, a tap does nothing.
    if (_status == kScrollLayerHidden)
        onClickHideSwitch();
    else if (_status == kScrollLayerShown)
        onClickShowSwtich();
}

void ScrollLayer::onClickHideSwitch() {
    // No sound here, since beginShowLayer plays the slide sound; hiding has none of its own, so
    // the other handler plays one.
    show(0, kSwitchShowDistance);
}

void ScrollLayer::onClickShowSwtich() {
    Common::sound.play(kSwitchSound);
    hide(0, true);
}

// Goes by the status at the moment of the call, so a caller has to think about whether it runs
// before or after a status change. While the panel is moving or being rebuilt the picture stays as
// it is.
void ScrollLayer::resetSwitchSpritePicture() {
    if (!_switchSprite) return;
    if (_status == kScrollLayerHidden)
        _switchSprite->loadSpriteTexture(kSwitchHiddenFile, false, true);
    else if (_status == kScrollLayerShown)
        _switchSprite->loadSpriteTexture(kSwitchShownFile, false, true);
}
