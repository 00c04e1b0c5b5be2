// The touch pipeline of QZBase: registration, hit test, the one-finger state machine, two-finger
// zoom and rotation, stopping a touch from code and the press effect.
#include "framework/base/QZBase.h"

#include <cmath>
#include <memory>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Node.h"
#include "engine/core/Scheduler.h"
#include "engine/input/EventCustom.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerCustom.h"
#include "engine/input/EventListenerTouchAllAtOnce.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "framework/utils/QZUtils.h"

using engine::Node;
using engine::RefPtr;
using engine::Touch;
using engine::Vec2;

// Finger id of the latest touch a node accepted, -1 for none. Nodes write it whether or not
// _touchOneNodeOnce is set, but that flag decides who is refused by it. A node clears it only
// while it still equals its own _currentTouchId.
int QZBase::globalMovingTouchId = -1;
// Makes the key of each scheduled end-touch call different, so that two calls on one node do not
// share a key.
int QZBase::endTouchCounter = 0;

namespace {

const char* const kFreeStartedEvent = "_yqGetFreeStartedQZBase";
// A finger that is off by (14, 14) is still a click; one off by (15, 0) is not.
constexpr float kClickTolerance = 15.0f;  // world units, per axis, strict
// World units within one move step; a step of 20 or less keeps the direction seen before.
constexpr float kDirectionThreshold = 20.0f;

engine::EventDispatcher* dispatcher() {
    return engine::Director::getInstance()->getEventDispatcher();
}
engine::Scheduler* scheduler() {
    return engine::Director::getInstance()->getScheduler();
}

// Each record lives for one dispatch step only.
using EventPtr = std::unique_ptr<QZTouchEvent>;

}  // namespace

QZBase::QZBase() = default;

QZBase::~QZBase() {
    followNode(nullptr, Vec2(), true, true);
    // Listeners and the pending end-touch call hold this pointer, so they must not outlive the
    // mix-in (auto register off and fixed priorities would otherwise keep them registered).
    removeTouchEventListener();
    if (engine::Scheduler* s = scheduler()) s->unscheduleAllForTarget(this);
    // Uses the cached pointer because a dynamic_cast made in this destructor sees just the QZBase
    // part and gives null. The node part must still exist here, so a class has to list its node
    // base before QZBase.
    if (_associatedNode) _associatedNode->removeAssociatedSchedulerTarget(this);
    engine::safeRelease(_userRef);
}

// ---------------------------------------------------------------- cross-casts

Node* QZBase::nodeInstance() const {
    // A cross-cast from the mix-in to the node side of the same object; it is null when the object
    // is no Node, hence the checks in the callers.
    return dynamic_cast<Node*>(const_cast<QZBase*>(this));
}

QZBase* QZBase::convertToQZBase(Node* node) {
    return node ? dynamic_cast<QZBase*>(node) : nullptr;
}

int QZBase::nodeQZInstanceType(Node* node) {
    QZBase* base = convertToQZBase(node);
    return base ? base->getQZInstanceType() : kInstanceOther;
}

void QZBase::associateWithNode() {
    // Done once. The calls that endThisTouch schedules have the mix-in, not the node, as their
    // target, so the node is told about this second target; the destructor takes the link back.
    if (_associatedNode) return;
    _associatedNode = nodeInstance();
    if (_associatedNode) _associatedNode->addAssociatedSchedulerTarget(this);
}

// ---------------------------------------------------------------- firing operations

bool QZBase::doEventTouchAble(Node* node, QZTouchEvent* event) {
    // No callback means yes, so a node without one accepts its touches. doEventWillMoveTo answers
    // the same way.
    return _onTouchAble ? _onTouchAble(node, event) : true;
}

void QZBase::doEventClick(Node* node, QZTouchEvent* event) {
    if (_onClick) _onClick(node, event);
}

void QZBase::doEventDblClick(Node* node, QZTouchEvent* event) {
    if (_onDoubleClick) _onDoubleClick(node, event);
}

bool QZBase::doEventWillMoveTo(Node* node, QZTouchEvent* event) {
    return _onWillMoveTo ? _onWillMoveTo(node, event) : true;
}

void QZBase::doEventMoving(Node* node, QZTouchEvent* event) {
    if (_onMoving) _onMoving(node, event);
}

void QZBase::doEventMoveEnded(Node* node, QZTouchEvent* event) {
    if (_onMoveEnded) _onMoveEnded(node, event);
}

void QZBase::doEventSelected(Node* node, bool selected) {
    if (_onSelected) _onSelected(node, selected);
}

void QZBase::doEventTouchEnded(Node* node, QZTouchEvent* event) {
    if (_onTouchEnded) _onTouchEnded(node, event);
}

void QZBase::doEventTouchCancelled(Node* node, QZTouchEvent* event) {
    if (_onTouchCancelled) _onTouchCancelled(node, event);
}

// ---------------------------------------------------------------- callbacks

void QZBase::setOnTouchAble(const TouchQuery& callback) {
    _onTouchAble = callback;
}

void QZBase::setOnWillMoveTo(const TouchQuery& callback) {
    _onWillMoveTo = callback;
    // The ability follows the three move callbacks: setting one turns moving on, and clearing the
    // last one turns it off even after an explicit setMoveAble(true).
    setMoveAble(_onMoving || _onWillMoveTo || _onMoveEnded);
}

void QZBase::setOnMoving(const TouchCallback& callback) {
    _onMoving = callback;
    setMoveAble(_onMoving || _onWillMoveTo || _onMoveEnded);
}

void QZBase::setOnMoveEnded(const TouchCallback& callback) {
    _onMoveEnded = callback;
    setMoveAble(_onMoving || _onWillMoveTo || _onMoveEnded);
}

void QZBase::setOnClick(const TouchCallback& callback) {
    _onClick = callback;
    // As with moving, the two click callbacks decide: clearing both turns clicking off, even if
    // setZoomAble or setRotateAble had turned it on.
    setClickAble(_onClick || _onDoubleClick);
}

void QZBase::setOnDoubleClick(const TouchCallback& callback) {
    _onDoubleClick = callback;
    setClickAble(_onClick || _onDoubleClick);
}

void QZBase::setOnTouchEnded(const TouchCallback& callback) {
    _onTouchEnded = callback;
}

void QZBase::setOnTouchCancelled(const TouchCallback& callback) {
    _onTouchCancelled = callback;
}

void QZBase::setOnSelected(const SelectedCallback& callback) {
    _onSelected = callback;
}

// ---------------------------------------------------------------- abilities and settings

namespace {
// The setters register listeners on a running node only; for a node not yet on stage doOnEnter
// does it.
bool isNodeRunning(const QZBase* base) {
    const Node* node = base->nodeInstance();
    return node && node->isRunning();
}
}  // namespace

void QZBase::setClickAble(bool on) {
    // Switching off leaves a registered listener in place; touchBegan then refuses the touch by
    // the flags.
    _clickAble = on;
    if (on && isNodeRunning(this)) autoAddTouchEventListener();
}

void QZBase::setMoveAble(bool on) {
    _moveAble = on;
    if (on && isNodeRunning(this)) autoAddTouchEventListener();
}

void QZBase::setZoomAble(bool on, bool atCentre) {
    _zoomAble = on;
    // Two-finger steps work only inside a touch opened by touchBegan, and the one-finger listener
    // is registered only for a node that can be clicked or moved.
    if (on) _clickAble = true;
    _pinchAtCentre = atCentre;
    if (on && isNodeRunning(this)) autoAddTouchEventListener();
}

void QZBase::setRotateAble(bool on, bool atCentre) {
    _rotateAble = on;
    if (on) _clickAble = true;
    // Shared with setZoomAble: the later of the two calls decides for both gestures.
    _pinchAtCentre = atCentre;
    if (on && isNodeRunning(this)) autoAddTouchEventListener();
}

void QZBase::setCustomizeTouchRect(const engine::Rect& rect, bool inNodeSpace) {
    _customTouchRect = rect;
    // True: the rect is in the node's own space and follows its scale and rotation. False: it is
    // compared with world coordinates.
    _customTouchRectInNode = inNodeSpace;
    _customTouchRectOn = true;
}

void QZBase::setEnabled(bool enabled, bool recursive) {
    // A touch in progress goes on when the node is disabled, but touchEnded then gives no click.
    _enabled = enabled;
    if (!recursive) return;
    Node* node = nodeInstance();
    if (!node) return;
    for (Node* child : node->getChildren()) {
        // The descent passes through framework nodes only: below a plain child nothing is changed.
        if (QZBase* base = convertToQZBase(child)) base->setEnabled(enabled, true);
    }
}

// Priority 0 stands for scene-graph order and other values for a fixed priority. To go from the
// first kind to the second, call this before the listeners are registered.
void QZBase::setTouchPriority(int priority) {
    // A listener registered in scene-graph order keeps that order.
    if (_touchPriority == 0 && (_singleListener || _multiListener)) return;
    _touchPriority = priority;
    engine::EventDispatcher* d = dispatcher();
    if (!d) return;
    if (_singleListener) d->setPriority(_singleListener, priority);
    if (_multiListener) d->setPriority(_multiListener, priority);
}

void QZBase::setTouchSwallowsTouches(bool swallow) {
    if (swallow == _swallowTouches) return;
    _swallowTouches = swallow;
    if (_singleListener) _singleListener->setSwallowTouches(swallow);
}

void QZBase::setAutoRegisterTouchEventListener(bool on, bool recursive) {
    _autoRegister = on;
    if (!recursive) return;
    Node* node = nodeInstance();
    if (!node) return;
    for (Node* child : node->getChildren()) {
        if (QZBase* base = convertToQZBase(child)) base->setAutoRegisterTouchEventListener(on, true);
    }
}

// ---------------------------------------------------------------- registration

void QZBase::doOnEnter() {
    autoAddTouchEventListener();
}

void QZBase::doOnExit() {
    // With auto register off, the listeners and a touch in progress survive leaving the stage;
    // whoever turned it off also has to call removeTouchEventListener, which otherwise happens in
    // the destructor.
    if (!_autoRegister) return;
    resetVariable();
    removeTouchEventListener();
}

void QZBase::autoAddTouchEventListener() {
    // Clicks and moves need the one-finger listener, zoom and rotation the two-finger one.
    if (_autoRegister) addTouchEventListener(_clickAble || _moveAble, _zoomAble || _rotateAble);
}

void QZBase::addTouchEventListener(bool single, bool multi) {
    Node* node = nodeInstance();
    engine::EventDispatcher* d = dispatcher();
    // A listener that is already there is kept, so a repeated call adds just the kind not yet
    // registered.
    if (!node || !d) return;
    associateWithNode();
    // Every handler holds the node for the whole step: a callback may remove the node, and the
    // rest of the step still reads this mix-in.
    if (single && !_singleListener) {
        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(_swallowTouches);
        listener->onTouchBegan = [this](Touch* t, engine::Event* e) {
            RefPtr<Node> hold(nodeInstance());
            return touchBegan(t, e);
        };
        listener->onTouchMoved = [this](Touch* t, engine::Event* e) {
            RefPtr<Node> hold(nodeInstance());
            touchMoved(t, e);
        };
        listener->onTouchEnded = [this](Touch* t, engine::Event* e) {
            RefPtr<Node> hold(nodeInstance());
            touchEnded(t, e);
        };
        listener->onTouchCancelled = [this](Touch* t, engine::Event* e) {
            RefPtr<Node> hold(nodeInstance());
            touchCancelled(t, e);
        };
        const bool added = _touchPriority != 0
                               ? d->addEventListenerWithFixedPriority(listener, _touchPriority)
                               : d->addEventListenerWithSceneGraphPriority(listener, node);
        if (added) {
            // This reference keeps the pointer valid until removeTouchEventListener drops it. When
            // adding failed the member stays null, and a later call tries again.
            listener->retain();
            _singleListener = listener;
            // Registered and dropped together with the one-finger listener, because what it ends
            // is a touch opened there.
            _touchEndingListener = d->addCustomEventListener(kFreeStartedEvent, [this](engine::EventCustom*) {
                RefPtr<Node> hold(nodeInstance());
                onFreeStartedEvent();
            });
            engine::safeRetain(_touchEndingListener);
        }
    }
    // This listener opens no touch itself: its handlers do nothing until touchBegan has set
    // _touching.
    if (multi && !_multiListener) {
        auto* listener = engine::EventListenerTouchAllAtOnce::create();
        listener->onTouchesBegan = [this](const std::vector<Touch*>& t, engine::Event* e) {
            RefPtr<Node> hold(nodeInstance());
            touchesBegan(t, e);
        };
        listener->onTouchesMoved = [this](const std::vector<Touch*>& t, engine::Event* e) {
            RefPtr<Node> hold(nodeInstance());
            touchesMoved(t, e);
        };
        listener->onTouchesEnded = [this](const std::vector<Touch*>& t, engine::Event* e) {
            RefPtr<Node> hold(nodeInstance());
            touchesEnded(t, e);
        };
        listener->onTouchesCancelled = [this](const std::vector<Touch*>& t, engine::Event* e) {
            RefPtr<Node> hold(nodeInstance());
            touchesCancelled(t, e);
        };
        const bool added = _touchPriority != 0
                               ? d->addEventListenerWithFixedPriority(listener, _touchPriority)
                               : d->addEventListenerWithSceneGraphPriority(listener, node);
        if (added) {
            listener->retain();
            _multiListener = listener;
        }
    }
}

void QZBase::removeTouchEventListener() {
    // Without its listeners the touch in progress can never end, so its finger id must not stay
    // owned (every node with touch-one-node-once would refuse that id afterwards).
    if (_touching) resetVariable();
    engine::EventDispatcher* d = dispatcher();
    // The generic lambda serves three listener types and takes the member by reference in order to
    // null it. The dispatcher must let go first, since the release may drop the last reference.
    auto drop = [d](auto*& listener) {
        if (!listener) return;
        if (d) d->removeEventListener(listener);
        listener->release();
        listener = nullptr;
    };
    drop(_touchEndingListener);
    drop(_singleListener);
    drop(_multiListener);
}

void QZBase::resetVariable() {
    // Compared before _currentTouchId is cleared, or the global id could not be recognised as this
    // node's. With _touching false, a late touchEnded returns at once.
    if (globalMovingTouchId == _currentTouchId) globalMovingTouchId = -1;
    _currentTouchId = -1;
    _touching = false;
    _pinched = false;
    _multiTouch = false;
    _lastPinchDistance = 0;
    _lastPinchAngle = 0;
}

bool QZBase::containsTouchLocation(Touch* touch) {
    Node* node = nodeInstance();
    if (!node || !touch) return false;
    if (_customTouchRectOn) {
        const Vec2 p =
            _customTouchRectInNode ? node->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
        return _customTouchRect.containsPoint(p);
    }
    // The finger is converted to node space, so a scaled or rotated node is hit where it is drawn.
    return getContentRectInNode().containsPoint(node->convertToNodeSpace(touch->getLocation()));
}

// ---------------------------------------------------------------- records

QZTouchEvent* QZBase::newTouchEvent(Touch* touch) {
    // The caller owns the record and wraps it in an EventPtr. Building one also updates
    // _maxOffsetWorld, and it must happen before the last points move on, because deltaWorld is
    // measured from them. On a movable node, a finger that starts at x 100, goes to 130 and then
    // to 120 gets offset 20, maximum 30 and delta -10.
    auto* e = new QZTouchEvent();
    Node* node = nodeInstance();
    const Vec2 w = touch ? touch->getLocation() : _lastWorldPoint;
    Node* parent = node ? node->getParent() : nullptr;
    // Without a parent there is no space to convert to, so the last known parent point is used.
    const Vec2 p = parent ? parent->convertToNodeSpace(w) : _lastParentPoint;
    e->point = p;
    e->offset = p - _startParentPoint;
    e->offsetWorld = w - _startWorldPoint;
    _maxOffsetWorld.x = std::max(_maxOffsetWorld.x, std::fabs(e->offsetWorld.x));
    _maxOffsetWorld.y = std::max(_maxOffsetWorld.y, std::fabs(e->offsetWorld.y));
    e->maxOffsetWorld = _maxOffsetWorld;
    e->deltaWorld = w - _lastWorldPoint;
    e->turnOffsetWorld = w - _turnWorldPoint;
    e->elapsedMs = QZUtils::millisecond() - _touchStartTime;
    e->touch = touch;
    e->owner = this;
    return e;
}

// ---------------------------------------------------------------- one finger

namespace {
// A press look needs an ability together with its effect flag or a suffix; a suffix counts for
// clicking and moving alike.
bool pressLookApplies(const QZBase* b) {
    const bool suffix = b->getSelectedSpriteSuffix() != nullptr;
    return (b->isClickAble() && (b->getClickEffect() || suffix)) ||
           (b->isMoveAble() && (b->getMoveEffect() || suffix));
}
}  // namespace

bool QZBase::touchBegan(Touch* touch, engine::Event*) {
    Node* node = nodeInstance();
    // Returning true claims the finger for this node. The refusals come first and change no state;
    // from the id assignment on, every way out must either keep the touch open or undo it.
    if (!node || !touch) return false;
    if (!_clickAble && !_moveAble) return false;
    if (!_enabled) return false;
    if (!_invisibleTouchAble && !QZUtils::isVisibleInParent(node)) return false;
    // The same finger id passes, so a node may still join a finger that another node has already
    // accepted.
    if (_touchOneNodeOnce && globalMovingTouchId != -1 && globalMovingTouchId != touch->getID()) return false;
    // One touch at a time: a second finger on this node is the business of touchesBegan.
    if (_touching || _pinched) return false;
    if (!containsTouchLocation(touch)) return false;

    // _firstTouchId keeps its value after the touch, while _currentTouchId goes back to -1.
    _currentTouchId = globalMovingTouchId = _firstTouchId = touch->getID();
    _secondTouchId = -1;
    _touchStopped = false;
    _touching = true;

    const Vec2 w = touch->getLocation();
    _startNodePosition = node->getPosition();
    _startWorldPoint = _lastWorldPoint = w;
    if (Node* parent = node->getParent())
        _startParentPoint = _lastParentPoint = parent->convertToNodeSpace(w);
    else
        _startParentPoint = _lastParentPoint;
    _maxOffsetWorld = Vec2();
    _lastPinchDistance = 0;
    _lastPinchAngle = 0;
    _turnWorldPoint = w;
    _touchStartTime = QZUtils::millisecond();
    // The stored directions still come from an earlier touch, so the first move step must not
    // count as a turn.
    _firstMove = true;
    _isClick = true;

    bool answer;
    {
        EventPtr record(newTouchEvent(touch));
        // Asked after the whole state is set up, so the callback gets a valid record and may stop
        // the touch itself.
        answer = doEventTouchAble(node, record.get());
    }
    if (!answer || _touchStopped) {
        // Only give up the global id while it is still this touch's (a callback may have passed
        // ownership on).
        if (globalMovingTouchId == _currentTouchId) globalMovingTouchId = -1;
        _currentTouchId = -1;
        _touching = false;
        _pinched = false;
        // A yes whose touch was stopped inside the callback still returns true: the finger stays
        // claimed, but with _touching false touchEnded ignores it.
        return answer;
    }
    if (pressLookApplies(this)) setEffect(true);
    return true;
}

void QZBase::touchMoved(Touch* touch, engine::Event*) {
    Node* node = nodeInstance();
    if (!node || !touch) return;
    const Vec2 w = touch->getLocation();
    Node* parent = node->getParent();
    const Vec2 p = parent ? parent->convertToNodeSpace(w) : _lastParentPoint;

    // During a pinch or after a stop the step is skipped, but the last points below still move on:
    // touchesMoved measures the second finger against _lastWorldPoint.
    if (!_multiTouch && !_touchStopped) {
        if (_isClick) {
            // Once false it stays false for this touch, even if the finger comes back to its
            // start.
            _isClick = !_pinched && std::fabs(w.x - _startWorldPoint.x) < kClickTolerance &&
                       std::fabs(w.y - _startWorldPoint.y) < kClickTolerance;
        }
        bool pressStep = true;
        if (_moveAble) {
            EventPtr record(newTouchEvent(touch));
            const float dx = w.x - _lastWorldPoint.x;
            const float dy = w.y - _lastWorldPoint.y;
            // True means upwards. A step of +25 sets it, -25 clears it, and +5 keeps the last
            // value, so jitter does not count as a turn.
            const bool vertical = dy > kDirectionThreshold
                                      ? true
                                      : (dy < -kDirectionThreshold ? false : _lastVerticalDirection);
            const bool horizontal = dx > kDirectionThreshold
                                        ? true
                                        : (dx < -kDirectionThreshold ? false : _lastHorizontalDirection);
            if (!_firstMove &&
                (vertical != _lastVerticalDirection || horizontal != _lastHorizontalDirection)) {
                // The turn lies at the previous point, the last one before the new direction;
                // turnOffsetWorld in later records counts from there.
                _turnWorldPoint = _lastWorldPoint;
            }
            _lastVerticalDirection = vertical;
            _lastHorizontalDirection = horizontal;
            _firstMove = false;

            bool moves = true;
            if (!_horizontalMove && !_verticalMove) {
                // With both axes locked the node stays put: the will-move query is not asked, and
                // the moving callback gets the finger's point in parent space.
                record->point = p;
                moves = false;
            } else {
                Vec2 target;
                const Vec2 pos = node->getPosition();
                // Relative mode adds the last step to the present position; the other mode adds
                // the whole way to the start position. Take a node at x 50 limited to 60 and a
                // finger going from 10 to 40 and back to 15: both modes stop at 60, then the
                // relative one goes to 35 and the other to 55.
                if (_relativeMove) {
                    target.x = _horizontalMove ? pos.x + (p.x - _lastParentPoint.x) : pos.x;
                    target.y = _verticalMove ? pos.y + (p.y - _lastParentPoint.y) : pos.y;
                } else {
                    target.x = _horizontalMove ? _startNodePosition.x + (p.x - _startParentPoint.x)
                                               : _startNodePosition.x;
                    target.y = _verticalMove ? _startNodePosition.y + (p.y - _startParentPoint.y)
                                             : _startNodePosition.y;
                }
                const engine::Rect& r = _moveAbleRect;
                // A rect of zero width and height means no limit. If one of them is zero, that
                // axis is pinned to the rect's origin.
                if (r.size.width != 0 || r.size.height != 0) {
                    if (target.x < r.origin.x)
                        target.x = r.origin.x;
                    else if (target.x > r.origin.x + r.size.width)
                        target.x = r.origin.x + r.size.width;
                    if (target.y < r.origin.y)
                        target.y = r.origin.y;
                    else if (target.y > r.origin.y + r.size.height)
                        target.y = r.origin.y + r.size.height;
                }
                record->point = target;
            }
            if (moves) {
                // The callback may change record->point, which is read back below and is not
                // limited again. It may also turn moving off or stop the touch, so both are
                // checked after it.
                const bool allowed = doEventWillMoveTo(node, record.get());
                if (!allowed || !_moveAble || _touchStopped) {
                    // A refused step also skips the moving callback.
                    pressStep = false;
                } else {
                    node->setPosition(record->point);
                }
            }
            // Runs after setPosition, so the callback sees the node in its new place.
            if (pressStep) doEventMoving(node, record.get());
        }
        if (pressStep && _clickAble && !_isClick && !_moveAble && (_clickEffect || _selectedSuffix)) {
            // A pure click node loses its pressed look as soon as the finger leaves the tolerance.
            setEffect(_selected);
        }
    }
    // Stored last, because the record and the target above need the previous points.
    _lastParentPoint = p;
    _lastWorldPoint = w;
}

void QZBase::touchEnded(Touch* touch, engine::Event*) {
    Node* node = nodeInstance();
    if (!node || !touch) return;
    // Also catches the real finger-up that follows a touch already ended or cancelled from code.
    if (_touchStopped || !_touching) return;
    // Back to the resting look, which is the pressed one for a selected node, before a callback
    // can change it.
    if (pressLookApplies(this)) setEffect(_selected);

    EventPtr record(newTouchEvent(touch));
    if (_clickAble && _isClick && !_pinched && _enabled) {
        const int64_t now = QZUtils::millisecond();
        // The first click has already fired as a plain click; a second one within the limit fires
        // the double click instead. The time is stored either way, so with a limit of 300 ms
        // clicks at 0, 200 and 400 ms give click, double, double.
        if (now - _lastClickTime <= _doubleClickSpeed && _onDoubleClick)
            doEventDblClick(node, record.get());
        else
            doEventClick(node, record.get());
        _lastClickTime = now;
    }
    // A node that cannot be clicked gets this even if the finger did not move; a clickable one
    // only after leaving the click tolerance or a pinch.
    if (_moveAble && (!_isClick || !_clickAble)) doEventMoveEnded(node, record.get());

    // Released after the click and move callbacks but before the touch-ended one, which therefore
    // finds the node free for a new touch.
    if (globalMovingTouchId == _currentTouchId) globalMovingTouchId = -1;
    _currentTouchId = -1;
    _touching = false;
    _pinched = false;
    doEventTouchEnded(node, record.get());
}

void QZBase::touchCancelled(Touch* touch, engine::Event* event) {
    engine::Log::print("QZUtils", "%s: %s", "touchCancelled", "touch cancelled");
    Node* node = nodeInstance();
    if (!node || !touch) return;
    {
        EventPtr record(newTouchEvent(touch));
        doEventTouchCancelled(node, record.get());
    }
    // A cancelled touch then takes the normal end, which restores the look, frees the finger id
    // and fires the end callbacks too.
    touchEnded(touch, event);
}

// ---------------------------------------------------------------- two fingers

void QZBase::touchesBegan(const std::vector<Touch*>& touches, engine::Event*) {
    // _secondTouchId is reset by touchBegan, not when the finger lifts, so one touch takes a
    // second finger once.
    if (!_touching || !(_zoomAble || _rotateAble) || _secondTouchId != -1) return;
    Node* node = nodeInstance();
    if (!node) return;
    for (Touch* t : touches) {
        if (!t || t->getID() == _firstTouchId) continue;
        _multiTouch = true;
        _pinched = true;
        _secondTouchId = t->getID();
        _isClick = false;
        // Moves the anchor to the midpoint of the fingers, so that zoom and rotation turn about
        // it. With a size of 200 x 100 and fingers at (40, 20) and (120, 60) in node space, the
        // midpoint is (80, 40) and the anchor (0.4, 0.4).
        if (_pinchAtCentre && !node->isIgnoreAnchorPointForPosition()) {
            const engine::Size size = node->getContentSize();
            Node* parent = node->getParent();
            // A zero-size node has no anchor between the fingers (the division would make the
            // anchor NaN and the node vanish), so it keeps its anchor.
            if (size.width != 0 && size.height != 0 && parent) {
                const Vec2 a = node->convertToNodeSpace(_lastWorldPoint);
                const Vec2 b = node->convertToNodeSpace(t->getLocation());
                const Vec2 m = a + (b - a) * 0.5f;
                // The position comes first: the conversion needs the transform with the old
                // anchor. Position and anchor then change together, so the node does not jump.
                node->setPosition(parent->convertToNodeSpace(node->convertToWorldSpace(m)));
                node->setAnchorPoint(Vec2(m.x / size.width, m.y / size.height));
            }
        }
        return;
    }
}

void QZBase::touchesMoved(const std::vector<Touch*>& touches, engine::Event*) {
    if (!_touching || !_multiTouch || _touchStopped) return;
    Node* node = nodeInstance();
    if (!node) return;
    Touch* second = nullptr;
    for (Touch* t : touches) {
        if (t && t->getID() == _secondTouchId) {
            second = t;
            break;
        }
    }
    // A batch without the second finger changes nothing. The first finger is not searched for
    // here; its place is _lastWorldPoint.
    if (!second) return;
    const Vec2 q = second->getLocation();
    const double ddx = static_cast<double>(q.x) - _lastWorldPoint.x;
    const double ddy = static_cast<double>(q.y) - _lastWorldPoint.y;
    const double d = std::sqrt(ddx * ddx + ddy * ddy);

    // 0 means nothing measured yet: the first step just records the distance, so the node does not
    // jump when the pinch starts.
    if (_lastPinchDistance != 0) {
        if (_zoomAble) {
            const double width = engine::Director::getInstance()->getWinSize().width;
            // On a window 1000 wide, fingers going from 200 to 300 apart give a factor of 1.2.
            const float f = static_cast<float>(1.0 + 2.0 * (d - _lastPinchDistance) / width);
            // Limits the size of the scale and keeps its sign, so a mirrored node stays mirrored:
            // with a minimum of 0.5, -0.3 becomes -0.5.
            auto clampScale = [this](float s) {
                if (std::fabs(s) < _zoomMinScale) s = s < 0 ? -_zoomMinScale : _zoomMinScale;
                if (std::fabs(s) > _zoomMaxScale) s = s < 0 ? -_zoomMaxScale : _zoomMaxScale;
                return s;
            };
            const float sx = clampScale(node->getScaleX() * f);
            // Unequal scales are limited one by one, so their ratio can change at a limit.
            if (node->getScaleX() == node->getScaleY()) {
                node->setScale(sx);
            } else {
                node->setScale(sx, clampScale(node->getScaleY() * f));
            }
        }
        // Two fingers at the same point give no direction: that rotation step is skipped.
        if (_rotateAble && (ddx != 0 || ddy != 0)) {
            const double r = std::atan(std::fabs(ddy) / std::fabs(ddx)) * static_cast<double>(57.29578f);
            // The signs put the acute angle r into its quadrant: ddx = -10 and ddy = 10 give r =
            // 45 and a = 135.
            double a;
            if (ddy > 0 && ddx < 0)
                a = 180 - r;
            else if (ddy < 0 && ddx < 0)
                a = 180 + r;
            else if (ddy < 0 && ddx > 0)
                a = 360 - r;
            else
                a = r;
            // 0 again means no earlier angle, so that step only records one. Otherwise the change
            // is applied and wrapped once: rotation 10 with the angle going from 30 to 50 gives
            // -10, which becomes 350.
            if (_lastPinchAngle != 0) {
                float rotation = static_cast<float>(node->getRotation() - (a - _lastPinchAngle));
                if (rotation > 360)
                    rotation -= 360;
                else if (rotation < 0)
                    rotation += 360;
                node->setRotation(rotation);
            }
            _lastPinchAngle = a;
        }
    }
    _lastPinchDistance = d;
}

void QZBase::touchesEnded(const std::vector<Touch*>&, engine::Event*) {
    // The remaining finger can move the node again, but _pinched stays set until touchEnded, so
    // lifting it is not a click.
    _multiTouch = false;
    _lastPinchDistance = 0;
    _lastPinchAngle = 0;
}

void QZBase::touchesCancelled(const std::vector<Touch*>& touches, engine::Event* event) {
    engine::Log::print("QZUtils", "%s: %s", "touchesCancelled", "touches cancelled");
    touchesEnded(touches, event);
}

// ---------------------------------------------------------------- stopping a touch from code

void QZBase::endThisTouch(Touch* touch) {
    if (!touch) return;
    // Blocks further steps at once, while the end itself runs later from the scheduler, outside
    // the callback that asked for it.
    _touchStopped = true;
    // A copy, because the touch object may be gone by the time the scheduled call runs.
    Touch copy = *touch;
    ++endTouchCounter;
    const std::string key = QZUtils::stringAddInt("EndTouchId", endTouchCounter, 1);
    associateWithNode();
    engine::Scheduler* s = scheduler();
    if (!s) return;
    s->scheduleOnce(
        [this, copy](float) mutable {
            RefPtr<Node> hold(nodeInstance());
            // touchEnded returns early on a stopped touch, so the flag is lowered for this one
            // call. It is raised again so that the finger's real end is ignored; the next
            // touchBegan clears it.
            _touchStopped = false;
            touchEnded(&copy, nullptr);
            _touchStopped = true;
        },
        this, 0.0f, key);
}

void QZBase::onFreeStartedEvent() {
    if (_touchStopped || !_touching) return;
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view) return;
    const std::vector<Touch*> touches = view->getAllTouches();
    // The first finger the view reports supplies the location for the end; with no finger down
    // nothing is scheduled.
    if (!touches.empty()) endThisTouch(touches.front());
}

void QZBase::cancelThisTouch(Touch*) {
    // Ends the touch at once without firing an end callback, unlike endThisTouch. The stop flag
    // makes the later steps of this finger do nothing.
    if (pressLookApplies(this)) setEffect(_selected);
    _touchStopped = true;
    resetVariable();
}

// ---------------------------------------------------------------- press effect

void QZBase::setEffect(bool on) {
    // The texture swap, the colour and the opacity have separate switches and can act together.
    if (_selectedSuffix) {
        if (on)
            loadSpriteTextureAddSuffix(_selectedSuffix, _selectedFileName.c_str(), _selectedAsync);
        else
            loadSpriteTextureRemoveSuffix(_selectedSuffix, _selectedAsync);
    }
    // Off means white and full opacity, not the look before the press.
    if (_effectColorEnabled) setColorAndChildren(on ? _effectColor : engine::Color3B::white());
    if (_effectOpacityEnabled) setOpacityAndChildren(on ? _effectOpacity : 255);
}

void QZBase::setOpacityAndChildren(uint8_t opacity) {
    Node* node = nodeInstance();
    if (!node) return;
    node->setOpacity(opacity);
    // With cascading on, the node's opacity already reaches its children; setting them too would
    // apply it twice, and 180 would look like about 127.
    if (node->isCascadeOpacityEnabled()) return;
    for (Node* child : node->getChildren()) {
        if (QZBase* base = convertToQZBase(child))
            base->setOpacityAndChildren(opacity);
        else
            child->setOpacity(opacity);
    }
}

void QZBase::setColorAndChildren(const engine::Color3B& color) {
    Node* node = nodeInstance();
    if (!node) return;
    node->setColor(color);
    // Stops for the same reason as the opacity: a cascaded colour would tint the children twice.
    if (node->isCascadeColorEnabled()) return;
    for (Node* child : node->getChildren()) {
        if (QZBase* base = convertToQZBase(child))
            base->setColorAndChildren(color);
        else
            child->setColor(color);
    }
}

QZBase* QZBase::defaultClickMoveEffect() {
    // Sets up the look alone: the node still needs a click or move ability before a press shows
    // it.
    _clickEffect = true;
    _moveEffect = true;
    _effectColor = engine::Color3B::gray();
    _effectOpacity = 180;
    _effectOpacityEnabled = true;
    _effectColorEnabled = true;
    return this;
}

QZBase* QZBase::noClickMoveEffect() {
    _clickEffect = false;
    _moveEffect = false;
    _effectColor = engine::Color3B::white();
    _effectOpacity = 255;
    // A suffix stays set, so a node that has one still swaps its texture on a press.
    _effectOpacityEnabled = false;
    _effectColorEnabled = false;
    return this;
}

void QZBase::setSelectedSpriteSuffix(const char* suffix, const char* fileName, bool async) {
    // Kept as a pointer, so the text must live as long as the node uses it; a literal does. The
    // file name is copied, and null keeps the earlier name.
    _selectedSuffix = suffix;
    if (fileName) _selectedFileName = fileName;
    _selectedAsync = async;
}

void QZBase::setSelectedFileName(const char* fileName) {
    // The suffix must not be null here, since setEffect loads a texture only when one is set.
    setSelectedSpriteSuffix("|", fileName, false);
}

void QZBase::setIsSelected(bool selected) {
    // This is the resting state that touchEnded returns to after a press. The look and the
    // callback follow even when the value did not change.
    _selected = selected;
    setEffect(selected);
    doEventSelected(nodeInstance(), selected);
}
