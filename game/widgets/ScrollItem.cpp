/*
 * Runs one cell of a side-panel list, from its table row to the object dragged out of it. The
 * icon's touch hooks drive the gesture: one notes the touched icon, one lets the list scroll or
 * starts a drag-out, and one settles a tap, a hit or a miss. During a drag the icon is an
 * invisible guide that the object in its user-object slot follows, while a copy rests in the cell.
 * The list stays paused for that time, and the hooks read this pause as the sign of a running
 * drag. A miss flies the icon and its object back; a hit leaves the object to the scene.
 */
#include "game/widgets/ScrollItem.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Integer.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/NotificationCenter.h"
#include "engine/input/Touch.h"
#include "engine/render/ParticleSystem.h"
#include "framework/layout/QZLayerJsonPreload.h"
#include "framework/lists/QZScrollLayer.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/shell/PUtils.h"
#include "game/shell/TipDialog.h"
#include "game/tables/ScrollItemTemplate.h"
#include "game/widgets/DecorSprite.h"
#include "game/widgets/ScrollLayer.h"

using engine::Node;
using engine::Vec2;

ScrollItem* ScrollItem::create(ScrollLayer* panel, const char* prefix, int index, ScrollDragDir dir,
                               bool clickable) {
    return engine::createWith<ScrollItem>(
        [&](ScrollItem* cell) { return cell->init(panel, prefix, index, dir, clickable); });
}

// Rows are counted from 1 here, while init takes an index from 0 and adds 1, so both reach the
// same keys: a count of 3 covers prefix + 001 to 003. The two frame pictures are listed even when
// no row is found.
std::vector<std::string> ScrollItem::getPreloadPictures(const char* prefix, int count) {
    std::vector<std::string> pictures;
    if (!prefix) return pictures;
    pictures = {kFrameFile, kSelectedFrameFile};
    auto add = [&pictures](const std::string& file) {
        if (!file.empty() && std::find(pictures.begin(), pictures.end(), file) == pictures.end())
            pictures.push_back(file);
    };
    for (int index = 1; index <= count; ++index) {
        const ScrollItemTemplate* row =
            ConfigDataTemplate<ScrollItemTemplate>::Tem(QZUtils::stringAddInt(prefix, index, 3));
        if (!row) continue;
        // Matches init, where a cancel cell shows the shared cancel picture whatever icon its row
        // names.
        add(row->cancelItem ? kCancelIconFile : row->itemIconFile);
        // A skeleton's item file is the base name of its skeleton, not a picture.
        if (!row->cancelItem && row->dragOutType != kDragoutSkeleton) add(row->itemFilePath);
    }
    return pictures;
}

std::vector<std::pair<std::string, std::string>> ScrollItem::getPreloadSkeletons(const char* prefix,
                                                                                 int count) {
    std::vector<std::pair<std::string, std::string>> skeletons;
    if (!prefix) return skeletons;
    for (int index = 1; index <= count; ++index) {
        const ScrollItemTemplate* row =
            ConfigDataTemplate<ScrollItemTemplate>::Tem(QZUtils::stringAddInt(prefix, index, 3));
        // Cancel cells are never dragged out, so a skeleton named in such a row would not be
        // loaded.
        if (!row || row->cancelItem || row->dragOutType != kDragoutSkeleton || row->itemFilePath.empty())
            continue;
        // The files getItem reads: the item file is the skeleton's base name.
        std::pair<std::string, std::string> files(row->itemFilePath + ".json", row->itemFilePath + ".atlas");
        if (std::find(skeletons.begin(), skeletons.end(), files) == skeletons.end())
            skeletons.push_back(files);
    }
    return skeletons;
}

void ScrollItem::asyncPreload(const char* prefix, int count) {
    if (!prefix) return;
    QZLayerJsonPreload::getInstance()->asyncPreloadImages(getPreloadPictures(prefix, count), nullptr,
                                                          nullptr);
}

ScrollItem::ScrollItem() = default;

ScrollItem::~ScrollItem() {
    // onExit has already removed the selection observer; this also takes out others registered
    // under the cell, whose callbacks could otherwise reach a destroyed object.
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
}

// The index counts from 0 and the row key from 1, so index 0 reads prefix + 001. A missing row or
// picture makes init fail, and no cell is created.
bool ScrollItem::init(ScrollLayer* panel, const char* prefix, int index, ScrollDragDir dir, bool clickable) {
    if (!QZLayer::init()) return false;
    _panel = panel;
    _dragDir = dir;
    _itemIndex = index;
    _itemClickAble = clickable;
    _primievalKey = prefix ? prefix : "";
    _itemKey = QZUtils::stringAddInt(_primievalKey.c_str(), index + 1, 3);
    const ScrollItemTemplate* row = ConfigDataTemplate<ScrollItemTemplate>::Tem(_itemKey);
    if (!row) {
        engine::Log::print("QZUtils", "%s: %s %s", "ScrollItem::init", "no item row for the key",
                           _itemKey.c_str());
        return false;
    }
    _type = static_cast<DragoutType>(row->dragOutType);
    _scaleTo = row->itemScaleTo;
    _rotateTo = row->itemRotateTo;
    _itemFile = row->itemFilePath;
    _cancelItem = row->cancelItem;
    _itemMoveAble = row->itemMoveAble;
    _bgScale = row->itemBgScale;
    _iconFile = row->itemIconFile;
    _iconScale = row->itemIconScale;

    _frameSprite = QZSprite::create(kFrameFile, true);
    QZSprite* icon = QZSprite::create(_cancelItem ? kCancelIconFile : _iconFile.c_str(), true);
    if (!_frameSprite || !icon) {
        engine::Log::print("QZUtils", "%s: %s %s", "ScrollItem::init", "a picture is missing for",
                           _itemKey.c_str());
        return false;
    }
    // The frame's unscaled size becomes the cell's size, so the row's background scale changes the
    // look but not the space the cell takes.
    const engine::Size frameSize = _frameSprite->getContentSize();
    _frameSprite->setPosition(Vec2(frameSize.width / 2, frameSize.height / 2));
    _frameSprite->setScale(_bgScale);
    addChild(_frameSprite);

    icon->setPosition(Vec2(frameSize.width / 2, frameSize.height / 2));
    icon->setScale(_iconScale);
    // Must follow the position and scale above: flyBack returns to the saved position, the copy
    // made at a drag-out is placed there, and the bounce ends at the saved scale.
    icon->saveCurrentProperties();
    icon->setTag(kIconTag);
    addChild(icon);
    _iconSprite = icon;

    setContentSize(frameSize);
    // With the anchor in the middle and honoured, getPosition() is the cell's centre, which the
    // view test and the particle effects rely on.
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(false);

    icon->setClickAble(clickable);
    wireIcon(icon);
    icon->setMoveAble(_itemMoveAble);
    // A cancel cell is served by this click hook alone; _onScrollItemTouchEnded returns early for
    // it, so one tap is not handled twice.
    if (_cancelItem) icon->setOnClick([this](Node* n, QZTouchEvent* e) { _onClickCancelItem(n, e); });
    return true;
}

// Shared by init and creatNewSpriteOnScrollSide: a copy without these hooks would leave the cell
// dead after its first drag-out.
void ScrollItem::wireIcon(QZSprite* icon) {
    icon->noClickMoveEffect();
    // The touch is passed on so that the list can scroll with the same finger until a drag-out
    // begins.
    icon->setTouchSwallowsTouches(false);
    icon->setOnTouchAble([this](Node* n, QZTouchEvent* e) { return _onScrollItemTouchAble(n, e); });
    icon->setOnWillMoveTo([this](Node* n, QZTouchEvent* e) { return _onScrollItemWillMoveTo(n, e); });
    icon->setOnTouchEnded([this](Node* n, QZTouchEvent* e) { _onScrollItemTouchEnded(n, e); });
}

// ---------------------------------------------------------------- lifecycle

void ScrollItem::onEnter() {
    QZLayer::onEnter();
    engine::NotificationCenter::getInstance()->addObserver(
        this, [this](engine::Ref* object) { onSelectScrollItemNotification(object); },
        kSelectItemNotification);
}

void ScrollItem::onExit() {
    engine::NotificationCenter::getInstance()->removeObserver(this, kSelectItemNotification);
    // A drag or a flight back cannot end once the cell has left the scene (its list rebuilt, the
    // panel gone): its object leaves the scene now instead of following a vanished icon.
    if (_movingSprite && _movingSprite->getUserObject()) {
        dropFollower(_movingSprite, true);
        // The drag had paused the list, and the touch end that normally resumes it can no longer
        // be relied on.
        if (QZScrollLayer* list = getList()) list->resumeScroll();
        resetGesture();
    }
    // This empties the icons' user-object slots, so if a flight goes on after the cell enters
    // again, its own drop finds nothing to do.
    for (QZSprite* icon : _returningIcons) dropFollower(icon, true);
    _returningIcons.clear();
    // Objects dropped on a target follow their spent icon until the scene takes them over; they
    // stay in the scene but stop following.
    for (Node* child : getChildren()) {
        auto* object = dynamic_cast<Node*>(child->getUserObject());
        QZBase* base = object ? QZBase::convertToQZBase(object) : nullptr;
        // An object that the scene has meanwhile set to follow another node is left alone.
        if (base && base->getFollowingNode() == child) base->followNode(nullptr, Vec2(), true, true);
    }
    QZLayer::onExit();
}

void ScrollItem::onEnterTransitionDidFinish() {
    QZLayer::onEnterTransitionDidFinish();
}

// ---------------------------------------------------------------- accessors and looks

QZScrollLayer* ScrollItem::getList() const {
    return dynamic_cast<QZScrollLayer*>(getParent());
}

// Yields an object from the drag-out in _onScrollItemWillMoveTo until takeDragObject or
// resetGesture. A plain touch sets _movingSprite too, but its icon carries no object.
Node* ScrollItem::getDragObject() const {
    if (!_movingSprite || _type < kDragoutSprite || _type > kDragoutDecorSprite) return nullptr;
    return dynamic_cast<Node*>(_movingSprite->getUserObject());
}

// Hands the dragged object over to a hook: it stops following, keeps its parent in the scene, and
// the spent icon goes.
Node* ScrollItem::takeDragObject() {
    Node* object = getDragObject();
    if (!object) return nullptr;
    if (QZBase* base = QZBase::convertToQZBase(object)) base->followNode(nullptr);
    QZSprite* icon = _movingSprite;
    // The touch callback may still be working on this icon, so it has to survive its removal until
    // the autorelease pool is drained.
    icon->retain();
    icon->autorelease();
    icon->setUserObject(nullptr);
    icon->removeFromParent();
    return object;
}

void ScrollItem::setItemSelect(bool selected) {
    _itemSelected = selected;
    showSuffixLook(_frameSprite, "l", selected);
}

void ScrollItem::showSuffixLook(QZSprite* sprite, const char* letter, bool on) {
    if (!sprite) return;
    if (on)
        sprite->loadSpriteTextureAddSuffix("_", letter, false);
    else
        sprite->loadSpriteTextureRemoveSuffix("_", false);
}

// The running scene owns the dialog once it is added. Null is returned when no scene runs or the
// layout gives no dialog.
TipDialog* ScrollItem::addDialogToRunningScene(const char* layout) {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    TipDialog* dialog = running ? TipDialog::create(layout) : nullptr;
    if (!dialog) {
        engine::Log::print("QZUtils", "%s: %s %s", "ScrollItem", "the dialog cannot be shown:", layout);
        return nullptr;
    }
    running->addChild(dialog, kDialogZOrder);
    return dialog;
}

// One broadcast moves the mark: index 2 marks cell 2 and unmarks the other cells of a shown panel.
// Cells of a hidden panel keep their marks.
void ScrollItem::onSelectScrollItemNotification(engine::Ref* object) {
    auto* index = dynamic_cast<engine::Integer*>(object);
    if (!index || !_panel || !_panel->getScrollIsShowed()) return;
    setItemSelect(index->getValue() == _itemIndex);
}

// The count is the number of removeParticle calls the hint survives before it goes: with 2, the
// first call leaves it and the second removes it.
void ScrollItem::addParticleIntoItem(int count) {
    _particleNum = count;
    // One hint at a time: arming it again only renews the count.
    if (getChildByTag(kHintParticleTag) || !_iconSprite) return;
    engine::ParticleSystem* particles = PUtils::playParticle(
        kHintParticleFile, this, _iconSprite->getPosition(), kHintParticleZOrder, kHintParticleTag);
    // Relative, so that particles already emitted move along with the cell when the list scrolls.
    if (particles) particles->setPositionType(engine::ParticleSystem::PositionType::RELATIVE);
}

// Extra calls take the count below zero, which does no harm because the next addParticleIntoItem
// sets it afresh.
void ScrollItem::removeParticle() {
    --_particleNum;
    if (_particleNum <= 0 && getChildByTag(kHintParticleTag)) removeChildByTag(kHintParticleTag, true);
}

// Leaves _iconFile as it was, which is what lets restoreItemIcon bring the cell's own picture
// back.
void ScrollItem::changeItemIcon(const char* file) {
    if (_iconSprite) _iconSprite->initWithFile(file, true);
}

void ScrollItem::restoreItemIcon() {
    changeItemIcon(_iconFile.c_str());
}

bool ScrollItem::isInViewOfShownPanel() const {
    QZScrollLayer* list = getList();
    if (!list || !list->isEnabled()) return false;
    // The cell's position is in the list's space and the scroll rect in that of the list's parent,
    // so the point goes through world space. It is the centre that counts: a cell showing less
    // than half of itself at the edge is not in view.
    const Vec2 inList = list->convertToWorldSpace(getPosition());
    const Vec2 place = list->getParent() ? list->getParent()->convertToNodeSpace(inList) : inList;
    return list->getScrollRect().containsPoint(place) && _panel && _panel->getScrollIsShowed();
}

void ScrollItem::startRefreshTimer(const std::function<void()>& step) {
    stopActionByTag(kTimerActionTag);
    engine::Action* timer = engine::RepeatForever::create(
        engine::Sequence::create(engine::DelayTime::create(0.2f), engine::CallFunc::create(step)));
    timer->setTag(kTimerActionTag);
    runAction(timer);
}

void ScrollItem::playParticleAtCell(const char* file) {
    // Added to the cell's parent, one level above the cell, so the effect is drawn over it and is
    // not scaled with it.
    engine::ParticleSystem* particles =
        PUtils::playParticle(file, getParent(), getPosition(), getLocalZOrder() + 1, -1);
    if (particles) particles->setAutoRemoveOnFinish(true);
}

// Copies the scene's hooks and the placing, but not the table data, the selection or a running
// gesture. A hook added to the class must be added here too, or the other cell will lack it.
void ScrollItem::cloneEventTo(ScrollItem* other) {
    if (!other) return;
    other->_touchAble = _touchAble;
    other->_movingCollision = _movingCollision;
    other->_dragOut = _dragOut;
    other->_collisionEnded = _collisionEnded;
    other->_failed = _failed;
    other->_click = _click;
    other->_select = _select;
    other->_clickCancel = _clickCancel;
    other->_touchEnded = _touchEnded;
    other->_dragOutFactory = _dragOutFactory;
    other->setPosition(getPosition());
    other->setScale(getScaleX(), getScaleY());
    other->setRotationSkewX(getRotationSkewX());
    other->setRotationSkewY(getRotationSkewY());
    other->setLocalZOrder(getLocalZOrder());
    other->setAnchorPoint(getAnchorPoint());
    other->setName(getName());
}

// ---------------------------------------------------------------- gesture helpers

bool ScrollItem::isScrollDragOut(QZTouchEvent* event, ScrollDragDir dir, float ratio, float crossLimit) {
    if (!event) return false;
    switch (dir) {
        case kScrollDragLeft:
            return event->isDragOutLeft(ratio, crossLimit, kDragOutDistance);
        case kScrollDragRight:
            return event->isDragOutRight(ratio, crossLimit, kDragOutDistance);
        case kScrollDragUp:
            return event->isDragOutUp(ratio, crossLimit, kDragOutDistance);
        case kScrollDragDown:
            return event->isDragOutDown(ratio, crossLimit, kDragOutDistance);
        // kScrollDragNone ends here, so such a cell never starts a drag-out.
        default:
            return false;
    }
}

// A nudge of 30 points in the drag direction, which sets the object off from the finger. Up is
// positive because y grows upwards.
Vec2 ScrollItem::movePointWhenDragOut(ScrollDragDir dir) {
    switch (dir) {
        case kScrollDragLeft:
            return Vec2(-30, 0);
        case kScrollDragRight:
            return Vec2(30, 0);
        case kScrollDragUp:
            return Vec2(0, 30);
        case kScrollDragDown:
            return Vec2(0, -30);
        default:
            return Vec2();
    }
}

// Fills the gap in the cell while the old icon is away. Position and scale come from the saved
// values, since the old icon is already moving towards the finger.
void ScrollItem::creatNewSpriteOnScrollSide(QZSprite* icon, QZScrollLayer*, ScrollDragDir, float) {
    QZBase* cloned = icon ? icon->clone(true, true) : nullptr;
    auto* copy = dynamic_cast<QZSprite*>(cloned);
    if (!copy || !icon->getParent()) {
        engine::Log::print("QZUtils", "%s: %s", "creatNewSpriteOnScrollSide", "the icon cannot be copied");
        return;
    }
    wireIcon(copy);
    copy->setPosition(icon->getSavedPosition());
    // The copy will be the icon of the next drag-out, so it needs saved values of its own to fly
    // back to.
    copy->saveCurrentPosition();
    copy->saveCurrentZOrder();
    copy->setTag(icon->getTag());
    copy->setUserTag(icon->getUserTag());
    copy->setScale(icon->getSavedScale());
    copy->saveCurrentScale();
    // The caller hid the original before this call, and the clone may have taken that over.
    copy->setVisible(true);
    icon->getParent()->addChild(copy, icon->getLocalZOrder());
    // From now on picture changes, hints and bounces reach the copy; the dragged icon is known
    // through _movingSprite.
    _iconSprite = copy;
}

// Swings around the saved scale, not the current one, so a tap during a bounce cannot make the
// size drift: a saved 0.5 goes through 0.6, 0.4, 0.55 and 0.45 back to 0.5. The result is the
// length, four steps of t and one of 0.667 t, so 1.4 s for t = 0.3. It is returned even when the
// node cannot bounce, and `then` is not called in that case.
float ScrollItem::playItemBounceEffect(Node* node, float t, const std::function<void()>& then) {
    if (QZBase* base = QZBase::convertToQZBase(node)) {
        const float s = base->getSavedScale();
        std::vector<engine::FiniteTimeAction*> steps = {
            engine::ScaleTo::create(t, 1.2f * s), engine::ScaleTo::create(t, 0.8f * s),
            engine::ScaleTo::create(t, 1.1f * s), engine::ScaleTo::create(t, 0.9f * s),
            engine::ScaleTo::create(0.667f * t, s)};
        if (then) steps.push_back(engine::CallFunc::create(then));
        node->runAction(engine::Sequence::create(steps));
    }
    return 4.667f * t;
}

// Forgets the gesture and nothing more; the icon and the object stay where they are.
void ScrollItem::resetGesture() {
    _movingSprite = nullptr;
    _movingCollide = false;
    _itemUserData = nullptr;
}

void ScrollItem::dropFollower(QZSprite* icon, bool cleanup) {
    auto* object = dynamic_cast<Node*>(icon->getUserObject());
    if (!object) return;
    // Emptying the slot and leaving the parent can each give up the last reference while the
    // object is still in use below.
    const engine::RefPtr<Node> keep(object);
    icon->setUserObject(nullptr);
    QZBase* base = QZBase::convertToQZBase(object);
    if (base && base->getFollowingNode() == icon) base->followNode(nullptr, Vec2(), true, true);
    if (object->getParent()) object->removeFromParentAndCleanup(cleanup);
}

void ScrollItem::flyBack(QZSprite* icon) {
    icon->setEnabled(false, false);
    // The 0.1 s move to the finger may still be running and would pull against the flight.
    icon->stopAllActions();
    // Listed so that onExit can find the flight. The callback takes the pointer out before
    // RemoveSelf, so the list does not keep an icon that is gone.
    _returningIcons.push_back(icon);
    icon->runAction(engine::Sequence::create(
        engine::MoveTo::create(_failedMoveSeconds, icon->getSavedPosition()),
        engine::CallFunc::create([this, icon] {
            dropFollower(icon, false);
            _returningIcons.erase(std::remove(_returningIcons.begin(), _returningIcons.end(), icon),
                                  _returningIcons.end());
        }),
        // The spent icon has nothing left to show or carry.
        engine::RemoveSelf::create(true)));
}

// ---------------------------------------------------------------- touches of the icon

bool ScrollItem::_onScrollItemTouchAble(Node* icon, QZTouchEvent* event) {
    // A scene's hook may rebuild the list and release this cell, so it is held until the method
    // returns; the other touch handlers do the same.
    const engine::RefPtr<Node> keep(this);
    QZScrollLayer* list = getList();
    // Icons scrolled out of the list's window must not react. The pause test also keeps a second
    // finger from replacing _movingSprite during a drag.
    if (!list || !event || !list->containsTouchLocation(event->touch) || list->isScrollPaused()) return false;
    _movingSprite = dynamic_cast<QZSprite*>(icon);
    _movingCollide = false;
    return doEventScrollItemTouchAble(this, event, list);
}

// Called on each move; true lets the icon go with the finger. Until the drag-out the list is not
// paused and the answer is false. The move that passes the threshold sets the drag up, and later
// ones find the list paused and test for a collision.
bool ScrollItem::_onScrollItemWillMoveTo(Node* icon, QZTouchEvent* event) {
    const engine::RefPtr<Node> keep(this);
    QZScrollLayer* list = getList();
    auto* iconSprite = dynamic_cast<QZSprite*>(icon);
    if (!list || !iconSprite || !event || !event->touch) return false;
    if (_cancelItem || !checkItemMovingAbleWhenMoving(this, event)) return false;
    const bool paused = list->isScrollPaused();
    if (paused || !isScrollDragOut(event, _dragDir, kDragOutRatio, kDragOutCross)) {
        if (paused) {
            // The answer of the last move stands when the finger lifts and decides between hit and
            // miss.
            _movingCollide = doEventScrollItemMovingCollision(this, event, list);
            if (!_movingCollide && getUserData() != 0) setUserData(0);
        }
        // During a drag-out the icon follows the finger; before it the list scrolls instead.
        return paused;
    }

    // The drag-out begins.
    if (!checkItemUsedAbleBeforeUse(this, event, list)) {
        // Without this, further moves past the threshold would ask again, and a wardrobe cell
        // opens a dialog when asked.
        iconSprite->cancelThisTouch(event->touch);
        return false;
    }
    Node* sceneLayer = _panel ? _panel->getSceneJson() : nullptr;
    // Held here because a hook may return a node that already has a parent, and taking it out
    // below could free it.
    const engine::RefPtr<Node> object(
        sceneLayer ? _doEventWhenDragOutItemFromScrollLayer(iconSprite, event, list) : nullptr);
    if (!object) {
        // An unknown drag-out type, a picture that cannot be loaded or a panel outside any layer:
        // nothing to drag, and the list stays as it was.
        engine::Log::print("QZUtils", "%s: %s %s", "ScrollItem", "nothing to drag out of", _itemKey.c_str());
        iconSprite->cancelThisTouch(event->touch);
        return false;
    }
    // Nothing before this point needs undoing. After it, _onScrollItemTouchEnded or onExit has to
    // resume the list, or its cells would refuse further touches.
    list->pauseScroll();
    list->updateScrollPosition(0, 0);

    Node* iconParent = icon->getParent();
    // The move runs in the space of the icon's parent: a touch at (200, 100) there, dragged out to
    // the left with no extra offset, sends the icon to (170, 100).
    const Vec2 touchInParent = iconParent->convertToNodeSpace(event->touch->getLocation());
    icon->runAction(
        engine::MoveTo::create(0.1f, touchInParent + movePointWhenDragOut(_dragDir) + _dragOutOffset));

    if (object->getParent()) object->removeFromParentAndCleanup(false);
    object->setScale(0.01f);
    object->setRotation(_rotateTo);
    object->runAction(engine::ScaleTo::create(0.2f, _scaleTo));
    // Where the icon is now, until the follow step moves it on the next frame.
    object->setPosition(sceneLayer->convertToNodeSpace(PUtils::getPositionWorld(icon)));
    sceneLayer->addChild(object.get(), kDragOutZOrder);
    if (QZBase* base = QZBase::convertToQZBase(object.get())) base->followNode(icon, Vec2(), false, false);

    icon->setVisible(false);
    icon->setUserObject(object.get());
    Common::sound.play(kDragOutSound);
    // Comes before the callbacks, so a hook that changes the cell's picture reaches the resting
    // copy and not the dragged icon.
    creatNewSpriteOnScrollSide(iconSprite, list, _dragDir, _scaleTo);
    doEventScrollItemDragOutCallBack(this, event, list);
    _doEventSelectWhenDragOutFromScrollLayer(this);
    return false;
}

// A tap returns early, without the touch-ended hook. A drag ends as a hit or a miss, and a touch
// that did neither, such as a scroll, goes straight to the touch-ended hook.
void ScrollItem::_onScrollItemTouchEnded(Node* icon, QZTouchEvent* event) {
    const engine::RefPtr<Node> keep(this);
    if (_cancelItem) return;
    QZScrollLayer* list = getList();
    QZBase* iconBase = QZBase::convertToQZBase(icon);
    auto* dragged = dynamic_cast<Node*>(icon->getUserObject());

    // The pause test keeps the end of a drag from counting as a tap, and the location test drops a
    // finger lifted outside the list.
    if (iconBase && iconBase->isClickAble() && iconBase->isClick() && list && event &&
        list->containsTouchLocation(event->touch) && !list->isScrollPaused()) {
        playItemBounceEffect(icon, kTapBounceSeconds, nullptr);
        // Asked after the bounce, so a cell that cannot be used still answers the finger.
        if (!checkItemUsedAbleBeforeUse(this, event, list)) return;
        doEventSelectScrollItem(this, event, list);
        doEventScrollItemClick(this, event, list);
        GameManager::getInstance()->removeUnusedDataAndTexture();
        return;
    }

    if (dragged) {
        if (list) {
            list->resumeScroll();
            list->updateScrollPosition(0, 0);
        }
        if (_movingCollide) {
            // Selection is reported for a hit and for a tap, but not for a miss.
            doEventSelectScrollItem(this, event, list);
            doEventScrollItemCollisonEnded(this, event, list);
        } else {
            doEventFailedScrollItem(this, event, list);
            // Follows the failure hook, which can still reach the object through getDragObject.
            if (auto* spent = dynamic_cast<QZSprite*>(icon)) flyBack(spent);
        }
    }
    doEventScrollItemTouchEnded(this, event, list);
    GameManager::getInstance()->removeUnusedDataAndTexture();
    // Comes last because the hooks above find the dragged object through _movingSprite.
    resetGesture();
}

// The usable check is not asked here, and the hook receives a null list if the cell is outside
// one.
void ScrollItem::_onClickCancelItem(Node* icon, QZTouchEvent* event) {
    const engine::RefPtr<Node> keep(this);
    Common::sound.play(kCancelSound);
    playItemBounceEffect(icon, kTapBounceSeconds, nullptr);
    doEventClickCancelItem(this, event, getList());
}

// A node supplied by the hook wins over the one the table row describes, whatever the row's type.
Node* ScrollItem::_doEventWhenDragOutItemFromScrollLayer(QZSprite* icon, QZTouchEvent* event,
                                                         QZScrollLayer* list) {
    Node* object = doEventScrollDragOutInitNodeCallBack(this, event, list);
    return object ? object : getItem(icon);
}

// Taps and drag-outs both ask here, so one override of doEventScrollItemCheckUsedAble governs the
// two.
bool ScrollItem::checkItemUsedAbleBeforeUse(Node* node, QZTouchEvent* event, QZScrollLayer* list) {
    return doEventScrollItemCheckUsedAble(node, event, list);
}

// Asked before and during a drag. An override that answers false holds the icon still and skips
// the collision test, so the previous hit or miss stands.
bool ScrollItem::checkItemMovingAbleWhenMoving(Node*, QZTouchEvent*) {
    return true;
}

// ---------------------------------------------------------------- the cell's own hooks

bool ScrollItem::doEventScrollItemMovingCollision(Node* node, QZTouchEvent* event, QZScrollLayer* list) {
    return ask(_movingCollision, node, event, list);
}

void ScrollItem::doEventScrollItemClick(Node* node, QZTouchEvent* event, QZScrollLayer* list) {
    fire(_click, node, event, list);
}

void ScrollItem::doEventSelectScrollItem(Node* node, QZTouchEvent* event, QZScrollLayer* list) {
    fire(_select, node, event, list);
}

void ScrollItem::doEventClickCancelItem(Node* node, QZTouchEvent* event, QZScrollLayer* list) {
    fire(_clickCancel, node, event, list);
}

Node* ScrollItem::getItem(QZSprite*) {
    // A row without an item file drags out its icon's picture. A skeleton cannot fall back like
    // that and uses the item file alone.
    const std::string& file = _itemFile.empty() ? _iconFile : _itemFile;
    switch (_type) {
        case kDragoutSprite:
            return QZSprite::create(file.c_str(), true);
        case kDragoutSkeleton:
            return QZSkeletonAnimation::createWithFile(_itemFile.c_str(), 1);
        case kDragoutDecorSprite:
            return DecorSprite::create(file);
        default:
            engine::Log::print("QZUtils", "%s: %s %d", "ScrollItem::getItem", "unknown drag-out type", _type);
            // Null makes the drag-out cancel the touch before the list is paused.
            return nullptr;
    }
}
