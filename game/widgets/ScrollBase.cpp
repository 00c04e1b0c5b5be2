/*
 * Passes a scroll list's events on to the callbacks set by its user and keeps the undo stacks of
 * placed sprites. Most events go straight through; selection first records the cell's index and
 * posts it, while clicks, collisions and cancels first look at the current stack and its
 * auto-cancel flag. The stack index and the flag index are set separately, so callers must keep
 * them in step. Stack entries are counted references, so a sprite stays valid until its entry is
 * dropped, even after it has left the scene.
 */
#include "game/widgets/ScrollBase.h"

#include <algorithm>

#include "engine/base/Integer.h"
#include "engine/base/Log.h"
#include "engine/core/Node.h"
#include "engine/input/NotificationCenter.h"
#include "framework/lists/QZScrollLayer.h"
#include "framework/nodes/QZSprite.h"
#include "game/shell/Common.h"
#include "game/shell/GameManager.h"
#include "game/widgets/DecorSprite.h"
#include "game/widgets/ScrollItem.h"

using engine::Node;

ScrollBase::ScrollBase() = default;

ScrollBase::~ScrollBase() = default;

// ---------------------------------------------------------------- firing methods

void ScrollBase::_doEventSelectWhenDragOutFromScrollLayer(Node* node) {
    // Anything but a ScrollItem leaves the selected index as it was and posts nothing.
    auto* cell = dynamic_cast<ScrollItem*>(node);
    if (!cell) {
        engine::Log::print("QZUtils", "%s: %s", "_doEventSelectWhenDragOutFromScrollLayer",
                           "not a list cell");
        return;
    }
    // Set before the notification, so an observer reading the index back gets the new one.
    setSelectIndex(cell->getItemIndex());
    engine::NotificationCenter::getInstance()->postNotification(
        kSelectItemNotification, engine::Integer::create(cell->getItemIndex()));
}

bool ScrollBase::doEventScrollItemTouchAble(Node* node, QZTouchEvent* event, QZScrollLayer* list) {
    return ask(_touchAble, node, event, list);
}

// Takes both a full stack and the flag. With a maximum of 3 and 3 sprites placed, events are
// refused only when the flag is on; with it off they still reach the callbacks, though
// addNodeIntoStack turns a fourth sprite down.
bool ScrollBase::isCurrentStackRefusing() const {
    return getPutIntoStackNodeNumber() >= _stackMax && _autoDealCancel[static_cast<size_t>(_dealCancelIndex)];
}

// A refusing stack answers false without asking the callback.
bool ScrollBase::doEventScrollItemMovingCollision(Node* node, QZTouchEvent* event, QZScrollLayer* list) {
    if (isCurrentStackRefusing()) return false;
    return ask(_movingCollision, node, event, list);
}

void ScrollBase::doEventScrollItemDragOutCallBack(Node* node, QZTouchEvent* event, QZScrollLayer* list) {
    fire(_dragOut, node, event, list);
}

void ScrollBase::doEventScrollItemCollisonEnded(Node* node, QZTouchEvent* event, QZScrollLayer* list) {
    fire(_collisionEnded, node, event, list);
}

void ScrollBase::doEventScrollItemClick(Node* node, QZTouchEvent* event, QZScrollLayer* list) {
    if (isCurrentStackRefusing()) return;
    fire(_click, node, event, list);
}

// The index is recorded and posted before the callback runs, so the callback can rely on it. The
// callback fires even for a node that is no list cell.
void ScrollBase::doEventSelectScrollItem(Node* node, QZTouchEvent* event, QZScrollLayer* list) {
    _doEventSelectWhenDragOutFromScrollLayer(node);
    fire(_select, node, event, list);
}

// With the flag on, a cancel undoes the newest sprite and the cancel callback is not fired.
void ScrollBase::doEventClickCancelItem(Node* node, QZTouchEvent* event, QZScrollLayer* list) {
    if (_autoDealCancel[static_cast<size_t>(_dealCancelIndex)]) {
        deleteNodeFromStackTop(true);
        return;
    }
    fire(_clickCancel, node, event, list);
}

void ScrollBase::doEventFailedScrollItem(Node* node, QZTouchEvent* event, QZScrollLayer* list) {
    fire(_failed, node, event, list);
}

void ScrollBase::doEventScrollItemTouchEnded(Node* node, QZTouchEvent* event, QZScrollLayer* list) {
    fire(_touchEnded, node, event, list);
}

void ScrollBase::doEventScrollLayerShowEndCallBack(Node* node, QZTouchEvent* event, QZScrollLayer* list) {
    fire(_showEnd, node, event, list);
}

Node* ScrollBase::doEventScrollDragOutInitNodeCallBack(Node* node, QZTouchEvent* event, QZScrollLayer* list) {
    // Null when no factory is set, so the caller must cope with getting no node.
    return _dragOutFactory ? _dragOutFactory(node, event, list) : nullptr;
}

bool ScrollBase::doEventScrollItemCheckUsedAble(Node* node, QZTouchEvent* event, QZScrollLayer* list) {
    return ask(_usedAble, node, event, list);
}

namespace {
// Stacks and flags share this range. The check has to come before the casts to size_t, which would
// turn -1 into a huge index.
bool isStackIndex(int index) {
    return index >= 0 && index < ScrollBase::kStackCount;
}
}  // namespace

// A bad index is logged and the former stack stays current.
void ScrollBase::setStackIndex(int index) {
    if (!isStackIndex(index)) {
        engine::Log::print("QZUtils", "%s: %s %d", "setStackIndex", "no such stack:", index);
        return;
    }
    _stackIndex = index;
}

void ScrollBase::setDealCancelIndex(int index) {
    if (!isStackIndex(index)) {
        engine::Log::print("QZUtils", "%s: %s %d", "setDealCancelIndex", "no such flag:", index);
        return;
    }
    _dealCancelIndex = index;
}

// ---------------------------------------------------------------- stacks

bool ScrollBase::addNodeIntoStack(QZSprite* sprite) {
    if (!sprite || getPutIntoStackNodeNumber() >= _stackMax) return false;
    currentStack().emplace_back(sprite);
    return true;
}

// Also counts sprites that have already left the scene, as long as their entries remain.
int ScrollBase::getPutIntoStackNodeNumber() const {
    return static_cast<int>(currentStack().size());
}

QZSprite* ScrollBase::getStackTopSprite() const {
    return currentStack().empty() ? nullptr : currentStack().back().get();
}

// Undoes the newest sprite still on the scene. If A, B and C are stacked and B and C have lost
// their parent, both entries are dropped silently and A is undone. With throwAway false the entry
// goes but the sprite stays where it is.
void ScrollBase::deleteNodeFromStackTop(bool throwAway) {
    auto& stack = currentStack();
    // A sprite the scene removed by other means has nothing left to undo.
    while (!stack.empty() && !stack.back()->getParent()) stack.pop_back();
    if (stack.empty()) return;
    // This copy holds a reference past pop_back; without it the sprite could be freed before
    // playDecorSpriteAction uses it.
    const engine::RefPtr<QZSprite> top = stack.back();
    Common::sound.play(kDeleteSound);
    stack.pop_back();
    playDecorSpriteAction(top.get(), throwAway);
    GameManager::getInstance()->removeUnusedDataAndTextureNotScreenShot();
}

// Takes a sprite out at any depth, not just the top, and removes every entry that points to it.
void ScrollBase::deleteNodeFromInStack(QZSprite* sprite, bool throwAway) {
    auto& stack = currentStack();
    if (!sprite || stack.empty()) return;
    // Keeps the sprite alive while it leaves its parent and the stack, either of which may hold
    // the last other reference.
    const engine::RefPtr<QZSprite> keep(sprite);
    Common::sound.play(kDeleteSound);
    playDecorSpriteAction(sprite, throwAway);
    stack.erase(
        std::remove_if(stack.begin(), stack.end(),
                       [sprite](const engine::RefPtr<QZSprite>& entry) { return entry.get() == sprite; }),
        stack.end());
}

// Each pass drops at least one entry, so the loop ends. The sprites stay on the scene, and the
// delete sound is played for each one that still has a parent.
void ScrollBase::cleanWholeNodeFromStack() {
    while (!currentStack().empty()) deleteNodeFromStackTop(false);
}

// Forgets the entries without sound or animation and leaves the sprites on the scene.
void ScrollBase::setStackEmptyOnly() {
    currentStack().clear();
}

// A DecorSprite is disabled, marked with the throw string and sent off on its curve while still a
// child of its parent; other sprites are hidden and removed at once.
void ScrollBase::playDecorSpriteAction(QZSprite* sprite, bool throwAway) {
    if (!throwAway || !sprite) return;
    if (auto* decor = dynamic_cast<DecorSprite*>(sprite)) {
        decor->setEnabled(false, true);
        decor->setUserString(kThrowUserString);
        decor->PlayBezierAction();
        return;
    }
    sprite->setVisible(false);
    sprite->removeFromParent();
}

// Only switches flags on. -1 ends the list early, so {0, -1, 1} sets flag 0 alone; other bad
// indices are logged and skipped.
void ScrollBase::setAutoDealCancelFlags(std::initializer_list<int> indices) {
    for (int index : indices) {
        if (index == -1) break;
        if (!isStackIndex(index)) {
            engine::Log::print("QZUtils", "%s: %s %d", "setAutoDealCancel", "no such flag:", index);
            continue;
        }
        _autoDealCancel[static_cast<size_t>(index)] = true;
    }
}

bool ScrollBase::getAutoDealCancel(int index) const {
    return isStackIndex(index) && _autoDealCancel[static_cast<size_t>(index)];
}

// ---------------------------------------------------------------- cells

Node* ScrollBase::getItemFromIndex(int index) const {
    if (index < 0 || index >= getItemChildCount()) return nullptr;
    return _items.at(static_cast<size_t>(index));
}

// Call it while the old cell is still in the list, since the framework list is found through the
// cell's parent. A cell not among the items changes nothing.
void ScrollBase::replaceScrollItem(Node* cell, Node* replacement) {
    if (!cell || !replacement) return;
    const long index = _items.getIndex(cell);
    if (index < 0) return;
    // The framework list keeps an unretained record of its cells: left pointing at the old cell,
    // it would read a freed node once the scene removes that cell.
    if (auto* list = dynamic_cast<QZScrollLayer*>(cell->getParent())) {
        for (QZScrollItem* record : list->getItems()) {
            if (record->getContentNode() != cell) continue;
            if (QZBase* base = QZBase::convertToQZBase(replacement)) {
                record->setContentBase(base);
                // The replacement takes over the old cell's tag, so lookups by tag find it in the
                // same place.
                replacement->setTag(cell->getTag());
            }
        }
    }
    // Comes last because the steps above still read the old cell, which this may release.
    _items.replace(static_cast<size_t>(index), replacement);
}

// Selects a cell from code as if it had been tapped. The select callback then gets a null event,
// and a null list if the cell's parent is not a QZScrollLayer.
void ScrollBase::initItemSelectFromIndex(int index) {
    auto* cell = dynamic_cast<ScrollItem*>(getItemFromIndex(index));
    if (!cell) return;
    cell->setItemSelect(true);
    doEventSelectScrollItem(cell, nullptr, dynamic_cast<QZScrollLayer*>(cell->getParent()));
}
