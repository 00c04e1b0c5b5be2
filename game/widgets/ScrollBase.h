#pragma once
// The hook hub and undo store of the side-panel item lists, mixed in as the second base class of
// every panel (ScrollLayer, ScrollDoubleLayer) and every cell (ScrollItem and its subclasses).
//
// Hooks: twelve std::function members, each with a virtual firing method that a subclass may
// answer without the hook. Every hook takes (node, touch event, list): the cell (the panel for the
// show end), the touch record of the gesture (null where there is none; valid for the call only)
// and the framework list holding the cell (null where there is none). Scenes set hooks on a panel
// only; the panel binds every cell's hooks to its own firing methods, so a cell event climbs
// cell -> panel -> scene and the panel's defaults (the stack rules) run on the way.
//
// Stacks: eleven stacks of placed sprites, one of them current (setStackIndex), so that a scene
// can undo what the player put into it; the list's cancel cell pops the newest one. Each stack
// holds a reference to its sprites, so an entry stays valid after the scene drops the sprite;
// an undo skips entries that have left the scene. Main thread only.

#include <array>
#include <deque>
#include <functional>
#include <initializer_list>
#include <type_traits>

#include "engine/base/Ref.h"
#include "engine/base/RefVector.h"

namespace engine {
class Node;
}
class QZScrollLayer;
class QZSprite;
class QZTouchEvent;

class ScrollBase {
  public:
    template <typename R>
    using Hook = std::function<R(engine::Node*, QZTouchEvent*, QZScrollLayer*)>;
    using QueryHook = Hook<bool>;
    using EventHook = Hook<void>;
    using NodeHook = Hook<engine::Node*>;

    static constexpr int kStackCount = 11;
    static constexpr int kDefaultStackMax = 100;
    // Posted with an engine integer holding the selected cell's item index.
    static constexpr const char* kSelectItemNotification = "selectItem";
    // The user string of a decoration sprite being flung away by an undo.
    static constexpr const char* kThrowUserString = "runningThrowAction";
    static constexpr const char* kDeleteSound = "Common:017";

    // --- hook setters (each replaces the stored hook) ---
    void setScrollItemTouchAbleEvent(const QueryHook& hook) { _touchAble = hook; }
    void setScrollItemMovingCollisionEvent(const QueryHook& hook) { _movingCollision = hook; }
    void setScrollItemDragOutCallBack(const EventHook& hook) { _dragOut = hook; }
    void setScrollItemCollisonEndedEvent(const EventHook& hook) { _collisionEnded = hook; }
    void setClickScrollItemEvent(const EventHook& hook) { _click = hook; }
    void setSelectScrollItemEvent(const EventHook& hook) { _select = hook; }
    void setClickCancelItemEvent(const EventHook& hook) { _clickCancel = hook; }
    void setFailedSelectItemEvent(const EventHook& hook) { _failed = hook; }
    void setScrollItemTouchEndedEvent(const EventHook& hook) { _touchEnded = hook; }
    void setScrollLayerShowEndCallBack(const EventHook& hook) { _showEnd = hook; }
    void setScrollDragOutInitNodeCallBack(const NodeHook& hook) { _dragOutFactory = hook; }
    void setScrollItemUsedAbleBeforeUse(const QueryHook& hook) { _usedAble = hook; }
    // The five hooks of a scene that decorates from the list, each to the scene's method of that
    // name: onClickItem, onDragOut, onMovingCollision (-> bool), onCollisionEnded, onCancel.
    template <class Scene>
    void setDecoratingHooks(Scene* scene) {
        setClickScrollItemEvent(
            [scene](engine::Node* n, QZTouchEvent* e, QZScrollLayer* l) { scene->onClickItem(n, e, l); });
        setScrollItemDragOutCallBack(
            [scene](engine::Node* n, QZTouchEvent* e, QZScrollLayer* l) { scene->onDragOut(n, e, l); });
        setScrollItemMovingCollisionEvent([scene](engine::Node* n, QZTouchEvent* e, QZScrollLayer* l) {
            return scene->onMovingCollision(n, e, l);
        });
        setScrollItemCollisonEndedEvent([scene](engine::Node* n, QZTouchEvent* e, QZScrollLayer* l) {
            scene->onCollisionEnded(n, e, l);
        });
        setClickCancelItemEvent(
            [scene](engine::Node* n, QZTouchEvent* e, QZScrollLayer* l) { scene->onCancel(n, e, l); });
    }

    // --- firing methods (slot 0 sets the select index and posts "selectItem") ---
    virtual void _doEventSelectWhenDragOutFromScrollLayer(engine::Node* node);
    // The hook's answer; true when unset.
    virtual bool doEventScrollItemTouchAble(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    // False while the current stack is full and its deal-cancel flag is set; else the hook (true).
    virtual bool doEventScrollItemMovingCollision(engine::Node* node, QZTouchEvent* event,
                                                  QZScrollLayer* list);
    virtual void doEventScrollItemDragOutCallBack(engine::Node* node, QZTouchEvent* event,
                                                  QZScrollLayer* list);
    virtual void doEventScrollItemCollisonEnded(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    // Nothing while the current stack is full and its deal-cancel flag is set; else the hook.
    virtual void doEventScrollItemClick(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    // Slot 0 with the node, then the hook.
    virtual void doEventSelectScrollItem(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    // With the deal-cancel flag set the newest placed sprite is undone here; else the hook.
    virtual void doEventClickCancelItem(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    virtual void doEventFailedScrollItem(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    virtual void doEventScrollItemTouchEnded(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);
    virtual void doEventScrollLayerShowEndCallBack(engine::Node* node, QZTouchEvent* event,
                                                   QZScrollLayer* list);
    // The factory's node; null when unset.
    virtual engine::Node* doEventScrollDragOutInitNodeCallBack(engine::Node* node, QZTouchEvent* event,
                                                               QZScrollLayer* list);
    // The hook's answer; true when unset.
    virtual bool doEventScrollItemCheckUsedAble(engine::Node* node, QZTouchEvent* event, QZScrollLayer* list);

    virtual int getSelectIndex() const { return _selectIndex; }
    virtual void setSelectIndex(int index) { _selectIndex = index; }
    virtual int getStackMaxNum() const { return _stackMax; }
    virtual void setStackMaxNum(int count) { _stackMax = count; }
    virtual int getStackIndex() const { return _stackIndex; }
    // Outside 0 ... kStackCount - 1: logged and ignored.
    virtual void setStackIndex(int index);
    virtual int getDealCancelIndex() const { return _dealCancelIndex; }
    // Outside 0 ... kStackCount - 1: logged and ignored.
    virtual void setDealCancelIndex(int index);

    // --- the current stack ---
    // False, pushing nothing, for null or when the stack already holds the stack maximum.
    bool addNodeIntoStack(QZSprite* sprite);
    int getPutIntoStackNodeNumber() const;
    // The newest sprite, or null.
    QZSprite* getStackTopSprite() const;
    // Undoes the newest sprite still in the scene (entries that left it are dropped first):
    // "Common:017", pop, playDecorSpriteAction, then unused skeleton data and textures released.
    // Nothing (no sound) when no such sprite is left.
    void deleteNodeFromStackTop(bool throwAway);
    // On a non-empty stack: "Common:017", playDecorSpriteAction(sprite), then every entry of the
    // sprite leaves the stack (the others keep their order). Null is ignored.
    void deleteNodeFromInStack(QZSprite* sprite, bool throwAway);
    // deleteNodeFromStackTop(false) until the stack is empty.
    void cleanWholeNodeFromStack();
    // Empties the stack without any other effect.
    void setStackEmptyOnly();
    // Without throwAway nothing. With it a DecorSprite is disabled, marked kThrowUserString and
    // flung away; any other sprite is hidden and removed from its parent at once.
    void playDecorSpriteAction(QZSprite* sprite, bool throwAway);

    // Sets the flags named by the integer arguments after the first (which is not read), up to a
    // -1; indices outside 0 ... kStackCount - 1 are logged and skipped. Flags are never cleared.
    template <typename... Indices>
    void setAutoDealCancel(int first, Indices... indices) {
        static_assert((std::is_integral<Indices>::value && ...), "setAutoDealCancel takes flag indices");
        (void)first;
        setAutoDealCancelFlags({static_cast<int>(indices)...});
    }
    // Sets flag 0.
    void setAutoDealCancel() { setAutoDealCancelFlags({0}); }
    bool getAutoDealCancel(int index) const;

    // --- cells ---
    // The cell at `index`; null outside the vector.
    engine::Node* getItemFromIndex(int index) const;
    int getItemChildCount() const { return static_cast<int>(_items.size()); }
    // Puts `replacement` in the vector in the place of `cell` (releasing it, retaining the new
    // one) and, when `cell` sits in a framework list, in its place in that list's records too.
    // An unknown cell changes nothing.
    void replaceScrollItem(engine::Node* cell, engine::Node* replacement);
    // Selects the cell's look and fires the select firing for it (null event, its list); nothing
    // outside the vector.
    virtual void initItemSelectFromIndex(int index);
    int getItemSelectIndex() const { return _selectIndex; }

  protected:
    ScrollBase();
    // Not virtual: the mix-in is destroyed only as part of its cell or panel.
    ~ScrollBase();
    ScrollBase(const ScrollBase&) = delete;
    ScrollBase& operator=(const ScrollBase&) = delete;

    // A query hook's answer, true when it is unset; an event hook's call when it is set.
    static bool ask(const QueryHook& hook, engine::Node* node, QZTouchEvent* event, QZScrollLayer* list) {
        return hook ? hook(node, event, list) : true;
    }
    static void fire(const EventHook& hook, engine::Node* node, QZTouchEvent* event, QZScrollLayer* list) {
        if (hook) hook(node, event, list);
    }
    void setAutoDealCancelFlags(std::initializer_list<int> indices);
    bool isCurrentStackRefusing() const;
    std::deque<engine::RefPtr<QZSprite>>& currentStack() { return _stacks[static_cast<size_t>(_stackIndex)]; }
    const std::deque<engine::RefPtr<QZSprite>>& currentStack() const {
        return _stacks[static_cast<size_t>(_stackIndex)];
    }

    QueryHook _touchAble;
    QueryHook _movingCollision;
    EventHook _dragOut;
    EventHook _collisionEnded;
    EventHook _click;
    EventHook _select;
    EventHook _clickCancel;
    EventHook _failed;
    EventHook _touchEnded;
    EventHook _showEnd;
    NodeHook _dragOutFactory;
    QueryHook _usedAble;

    // Newest at the back.
    std::array<std::deque<engine::RefPtr<QZSprite>>, kStackCount> _stacks;
    std::array<bool, kStackCount> _autoDealCancel{};
    // The list's cells in list order (ScrollItem nodes), retained.
    engine::Vector<engine::Node*> _items;
    int _selectIndex = -1;
    int _stackMax = kDefaultStackMax;
    int _stackIndex = 0;
    int _dealCancelIndex = 0;
};
