// QZBase services beyond touches: saved properties, user data, file names, following, conversions
// between nodes, action chains, copying and cloning.
#include <vector>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/Hide.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Show.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scheduler.h"
#include "engine/render/LayerColor.h"
#include "engine/render/LayerGradient.h"
#include "engine/render/Sprite.h"
#include "framework/actions/QZActionSetEnabled.h"
#include "framework/base/QZBase.h"
#include "framework/utils/QZUtils.h"

using engine::FiniteTimeAction;
using engine::Node;
using engine::Vec2;

namespace {

engine::Sequence* sequence(const std::vector<FiniteTimeAction*>& steps) {
    return engine::Sequence::create(steps);
}

// A call step; an empty callback becomes a call that does nothing (calling an empty function throws).
FiniteTimeAction* callStep(const QZBase::ActionCallback& callback) {
    return engine::CallFunc::create(callback ? callback : QZBase::ActionCallback([] {}));
}

// Works per axis, so uneven scales stay separate: (2, 3) by (4, 1) gives (0.5, 3).
Vec2 divide(const Vec2& a, const Vec2& b) {
    return Vec2(a.x / b.x, a.y / b.y);
}

}  // namespace

// ---------------------------------------------------------------- saved properties

void QZBase::saveCurrentPosition() {
    if (Node* node = nodeInstance()) _savedPosition = node->getPosition();
}

// With a positive time the move is an action, so the node is not yet back in place when this
// returns; otherwise it is set at once.
void QZBase::restoreSavedPosition(float seconds) {
    Node* node = nodeInstance();
    if (!node) return;
    if (seconds > 0)
        node->runAction(engine::MoveTo::create(seconds, _savedPosition));
    else
        node->setPosition(_savedPosition);
}

// The first enabled state holds through the delay and the move. The second is set once the move
// has ended, and the callback runs last, after that change.
void QZBase::restoreSavedPosition(float seconds, bool enabledBefore, bool enabledAfter, bool recursive,
                                  float delay, const ActionCallback& callback) {
    Node* node = nodeInstance();
    if (!node) return;
    node->runAction(
        sequence({QZActionSetEnabled::create(enabledBefore, recursive), engine::DelayTime::create(delay),
                  engine::MoveTo::create(seconds, _savedPosition),
                  QZActionSetEnabled::create(enabledAfter, recursive), callStep(callback)}));
}

void QZBase::saveCurrentScale() {
    if (Node* node = nodeInstance()) {
        _savedScaleX = node->getScaleX();
        _savedScaleY = node->getScaleY();
    }
}

void QZBase::restoreSavedScale(float seconds) {
    Node* node = nodeInstance();
    if (!node) return;
    if (seconds > 0)
        node->runAction(engine::ScaleTo::create(seconds, _savedScaleX, _savedScaleY));
    else
        node->setScale(_savedScaleX, _savedScaleY);
}

void QZBase::saveCurrentZOrder() {
    if (Node* node = nodeInstance()) _savedZOrder = node->getLocalZOrder();
}

void QZBase::restoreSavedZOrder() {
    if (Node* node = nodeInstance()) node->setLocalZOrder(_savedZOrder);
}

// Global orders are kept here as whole numbers: 3.0 is stored as 3, and 2.7 as 2.
void QZBase::saveCurrentGlobalZOrder() {
    if (Node* node = nodeInstance()) _savedGlobalZOrder = static_cast<int>(node->getGlobalZOrder());
}

void QZBase::restoreSavedGlobalZOrder() {
    if (Node* node = nodeInstance()) node->setGlobalZOrder(static_cast<float>(_savedGlobalZOrder));
}

void QZBase::saveCurrentRotation() {
    if (Node* node = nodeInstance()) _savedRotation = node->getRotationSkewX();
}

void QZBase::restoreSavedRotation(float seconds) {
    Node* node = nodeInstance();
    if (!node) return;
    if (seconds > 0)
        node->runAction(engine::RotateTo::create(seconds, _savedRotation));
    else
        node->setRotation(_savedRotation);
}

void QZBase::saveCurrentVisible() {
    if (Node* node = nodeInstance()) _savedVisible = node->isVisible();
}

void QZBase::restoreSavedVisible() {
    if (Node* node = nodeInstance()) node->setVisible(_savedVisible);
}

void QZBase::saveCurrentOpacity() {
    if (Node* node = nodeInstance()) _savedOpacity = node->getOpacity();
}

void QZBase::restoreSavedOpacity(float seconds) {
    Node* node = nodeInstance();
    if (!node) return;
    if (seconds > 0)
        node->runAction(engine::FadeTo::create(seconds, _savedOpacity));
    else
        node->setOpacity(_savedOpacity);
}

// The flag belongs to this object, so it is saved even without a node. The walk goes down through
// QZBase children; a plain engine child ends its branch.
void QZBase::saveCurrentEnabled(bool recursive) {
    _savedEnabled = _enabled;
    Node* node = nodeInstance();
    if (!recursive || !node) return;
    for (Node* child : node->getChildren()) {
        if (QZBase* base = convertToQZBase(child)) base->saveCurrentEnabled(true);
    }
}

// Passes false to setEnabled because the children must not take over this object's value: in the
// recursive case each QZBase child restores the value it saved itself.
void QZBase::restoreSavedEnabled(bool recursive) {
    setEnabled(_savedEnabled, false);
    Node* node = nodeInstance();
    if (!recursive || !node) return;
    for (Node* child : node->getChildren()) {
        if (QZBase* base = convertToQZBase(child)) base->restoreSavedEnabled(true);
    }
}

// Changes what restoreSavedEnabled will later apply, not the current state. With children set, the
// value reaches direct QZBase children and goes no deeper.
void QZBase::setSavedEnabled(bool value, bool children) {
    _savedEnabled = value;
    Node* node = nodeInstance();
    if (!children || !node) return;
    for (Node* child : node->getChildren()) {
        if (QZBase* base = convertToQZBase(child)) base->_savedEnabled = value;
    }
}

void QZBase::saveCurrentProperties() {
    saveCurrentPosition();
    saveCurrentRotation();
    saveCurrentScale();
    saveCurrentZOrder();
    saveCurrentGlobalZOrder();
    saveCurrentVisible();
    saveCurrentEnabled(false);
    saveCurrentOpacity();
}

// ---------------------------------------------------------------- user data and file names

void QZBase::setUserRef(engine::Ref* object) {
    // Retaining before releasing matters when the same object is set again. With a count of 1 it
    // goes to 2 and back to 1; the other way round it would reach 0 and be destroyed while still
    // needed.
    engine::safeRetain(object);
    engine::safeRelease(_userRef);
    _userRef = object;
}

void QZBase::setNormalFileName(const char* fileName) {
    _normalFileName = fileName ? fileName : "";
}

// A null file name keeps the earlier one, while the suffix is replaced in any case. A null suffix
// tells copyProperties that there is none to copy.
void QZBase::setDisabledSpriteSuffix(const char* suffix, const char* fileName) {
    _disabledSuffix = suffix;
    if (fileName) _disabledFileName = fileName;
}

void QZBase::setDisabledFileName(const char* fileName) {
    setDisabledSpriteSuffix("|", fileName);
}

// ---------------------------------------------------------------- following

void QZBase::followNode(Node* node, const Vec2& offset, bool followScale, bool followRotation) {
    engine::Scheduler* s = engine::Director::getInstance()->getScheduler();
    if (s) {
        if (node) {
            // Scheduled again on every call: node cleanup may have removed the entry meanwhile
            // (scheduling an existing update only refreshes it).
            associateWithNode();
            s->scheduleUpdate(this, 0, false, [this](float dt) { update(dt); });
        } else if (_followingNode) {
            s->unscheduleUpdate(this);
        }
    }
    // Stored after the test above, which still needs the old value. update() reads all four fields
    // anew, so a further call with the same node can change the offset or the flags while
    // following goes on.
    _followingNode = node;
    _followOffset = offset;
    _followScale = followScale;
    _followRotation = followRotation;
}

// The nodes may have different parents, so the position goes through world space. A followed node
// at (10, 20) in a parent shifted by (100, 0) is at (110, 20) in the world. In a parent of this
// node shifted by (50, 0) that is (60, 20), and an offset of (0, 5) gives (60, 25).
void QZBase::update(float) {
    Node* node = nodeInstance();
    if (!_followingNode || !node || !_followingNode->isRunning() || !node->isRunning()) return;
    Node* followedParent = _followingNode->getParent();
    const Vec2 world = followedParent ? followedParent->convertToWorldSpace(_followingNode->getPosition())
                                      : _followingNode->getPosition();
    Node* parent = node->getParent();
    const Vec2 target = (parent ? parent->convertToNodeSpace(world) : world) + _followOffset;
    if (target != node->getPosition()) node->setPosition(target);
    if (_followScale && parent) {
        const Vec2 s = getScaleFromNode(_followingNode);
        if (s.x != node->getScaleX() || s.y != node->getScaleY()) node->setScale(s.x, s.y);
    }
    if (_followRotation && parent) {
        const Vec2 r = getRotationFromNodeXY(_followingNode);
        if (r.x != node->getRotationSkewX()) node->setRotationSkewX(r.x);
        if (r.y != node->getRotationSkewY()) node->setRotationSkewY(r.y);
    }
}

// ---------------------------------------------------------------- conversions between nodes

Vec2 QZBase::getPositionWorld() const {
    Node* node = nodeInstance();
    if (!node) return Vec2();
    Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

void QZBase::setPositionWorld(const Vec2& point) {
    Node* node = nodeInstance();
    if (!node || !node->getParent()) return;
    node->setPosition(node->getParent()->convertToNodeSpace(point));
}

Vec2 QZBase::getPositionInNode(Node* other) const {
    const Vec2 world = getPositionWorld();
    return other ? other->convertToNodeSpace(world) : world;
}

// The opposite direction of getPositionInNode: the other node's position in the space of this
// node's parent, that is, the value setPosition would need to put this node on the other.
Vec2 QZBase::getPositionFromNode(Node* other) const {
    Node* node = nodeInstance();
    if (!node || !other) return Vec2();
    Node* otherParent = other->getParent();
    const Vec2 world =
        otherParent ? otherParent->convertToWorldSpace(other->getPosition()) : other->getPosition();
    Node* parent = node->getParent();
    return parent ? parent->convertToNodeSpace(world) : world;
}

void QZBase::setPositionFromNode(Node* other) {
    if (!other || !other->getParent()) return;
    setPositionWorld(other->getParent()->convertToWorldSpace(other->getPosition()));
}

// The scale this node would need as a child of the other to keep its size on screen: world scale 3
// against 1.5 gives 2.
Vec2 QZBase::getScaleInNode(Node* other) const {
    return divide(QZUtils::getNodeToWorldScale(nodeInstance()), QZUtils::getNodeToWorldScale(other));
}

// Divides by the world scale of this node's parent, not of the node itself, because update() hands
// the result to setScale: other 3, parent 1.5, local scale 2.
Vec2 QZBase::getScaleFromNode(Node* other) const {
    Node* node = nodeInstance();
    return divide(QZUtils::getNodeToWorldScale(other),
                  QZUtils::getNodeToWorldScale(node ? node->getParent() : nullptr));
}

// Angles add up along the tree where scales multiply, so the difference takes the place of the
// quotient: 90 in the world under a node at 30 gives 60.
float QZBase::getRotationInNode(Node* other) const {
    return QZUtils::getNodeToWorldRotation(nodeInstance()) - QZUtils::getNodeToWorldRotation(other);
}

Vec2 QZBase::getRotationInNodeXY(Node* other) const {
    return QZUtils::getNodeToWorldRotationXY(nodeInstance()) - QZUtils::getNodeToWorldRotationXY(other);
}

float QZBase::getRotationFromNode(Node* other) const {
    Node* node = nodeInstance();
    return QZUtils::getNodeToWorldRotation(other) -
           QZUtils::getNodeToWorldRotation(node ? node->getParent() : nullptr);
}

Vec2 QZBase::getRotationFromNodeXY(Node* other) const {
    Node* node = nodeInstance();
    return QZUtils::getNodeToWorldRotationXY(other) -
           QZUtils::getNodeToWorldRotationXY(node ? node->getParent() : nullptr);
}

// ---------------------------------------------------------------- action chains

void QZBase::runActionMoveTo(float duration, const Vec2& point, float delay) {
    Node* node = nodeInstance();
    if (!node) return;
    if (delay > 0)
        node->runAction(
            sequence({engine::DelayTime::create(delay), engine::MoveTo::create(duration, point)}));
    else
        node->runAction(engine::MoveTo::create(duration, point));
}

// The present position becomes the goal, so the node should be at rest when this is called. With
// home (100, 50) and offset (0, -200) it jumps to (100, -150) at once, hidden, and appears there
// after the delay.
void QZBase::runActionMoveIn(float duration, const Vec2& offset, float delay) {
    Node* node = nodeInstance();
    if (!node) return;
    const Vec2 home = node->getPosition();
    node->setPosition(home + offset);
    node->setVisible(false);
    node->runAction(sequence(
        {engine::DelayTime::create(delay), engine::Show::create(), engine::MoveTo::create(duration, home)}));
}

// Hides the node before the instant move back, so the return is not seen and the node stands at
// its old place, ready to be shown again.
void QZBase::runActionMoveOut(float duration, const Vec2& offset, float delay) {
    Node* node = nodeInstance();
    if (!node) return;
    const Vec2 home = node->getPosition();
    node->runAction(
        sequence({engine::DelayTime::create(delay), engine::MoveTo::create(duration, home + offset),
                  engine::Hide::create(), engine::MoveTo::create(0, home)}));
}

void QZBase::runActionDelayRemoveSelf(float delay) {
    Node* node = nodeInstance();
    if (!node) return;
    node->runAction(sequence({engine::DelayTime::create(delay), engine::RemoveSelf::create(true)}));
}

// The node carries the action, so without one the callback does not run, not even at once.
void QZBase::runActionDelay(float delay, const ActionCallback& callback) {
    Node* node = nodeInstance();
    if (!node) return;
    node->runAction(sequence({engine::DelayTime::create(delay), callStep(callback)}));
}

// The delay comes before each call, the first included: 3 times at 0.5 seconds calls back after
// about 0.5, 1 and 1.5 seconds.
void QZBase::runActionRepeat(float delay, unsigned int times, const ActionCallback& callback) {
    Node* node = nodeInstance();
    if (!node) return;
    node->runAction(
        engine::Repeat::create(sequence({engine::DelayTime::create(delay), callStep(callback)}), times));
}

void QZBase::runActionRepeatForever(float delay, const ActionCallback& callback) {
    Node* node = nodeInstance();
    if (!node) return;
    node->runAction(
        engine::RepeatForever::create(sequence({engine::DelayTime::create(delay), callStep(callback)})));
}

// The node must not be null. Old actions are stopped before the new one starts, or the fade would
// be stopped with them. The reset to zero takes effect at once, ahead of the delay, so the caller
// has to read a target based on the current opacity beforehand.
void QZBase::applyFadeToNode(Node* node, float duration, uint8_t target, bool resetToZero, float delay,
                             bool show, bool stopActions) {
    if (stopActions) node->stopAllActions();
    if (resetToZero) node->setOpacity(0);
    node->runAction(sequence(
        {engine::DelayTime::create(delay),
         show ? static_cast<FiniteTimeAction*>(engine::Show::create()) : engine::DelayTime::create(0),
         engine::FadeTo::create(duration, target)}));
}

// A negative opacity selects the target and also means starting from zero. With -1 and a node at
// 180, the target 180 is read, the node is set to 0 and then fades up to 180. level limits how
// deep show reaches: 0 covers this node, 1 its children too; the fade itself goes on below that.
void QZBase::runActionFadeTo(float duration, int opacity, float delay, bool show, int level,
                             bool stopActions) {
    Node* node = nodeInstance();
    if (!node) return;
    const bool fromZero = opacity < 0;
    auto targetFor = [opacity](Node* n, const QZBase* base) -> uint8_t {
        if (opacity == -1) return n->getOpacity();
        if (opacity == -2) return base ? base->_savedOpacity : 255;
        // Just the low eight bits are kept, so plain targets belong in 0 to 255; 256 would become
        // 0.
        return static_cast<uint8_t>(opacity & 0xff);
    };
    // A layer that does not cascade is only a container: its children are faded instead.
    if (getQZInstanceType() == kInstanceLayer && !node->isCascadeOpacityEnabled()) {
        // The container itself gets Show if it is hidden, as otherwise its fading children would
        // stay unseen. Its running actions go on even with stopActions.
        if (show && !node->isVisible()) {
            node->runAction(sequence({engine::DelayTime::create(delay), engine::Show::create()}));
        }
    } else {
        if (stopActions) node->stopAllActions();
        applyFadeToNode(node, duration, targetFor(node, this), fromZero, delay, show, false);
    }
    // A cascading node passes its opacity down. Fading the children too would apply it twice:
    // halfway, 0.5 times 0.5 shows a quarter instead of a half.
    if (node->isCascadeOpacityEnabled()) return;
    const bool childShow = show && level > 0;
    const int childLevel = level - 1;
    const std::vector<Node*> children = node->getChildren();
    for (Node* child : children) {
        if (QZBase* base = convertToQZBase(child)) {
            base->runActionFadeTo(duration, opacity, delay, childShow, childLevel, stopActions);
        } else {
            applyFadeToNode(child, duration, targetFor(child, nullptr), fromZero, delay, childShow,
                            stopActions);
        }
    }
}

// 255 is not negative, so runActionFadeTo would start from the present opacity; the reset
// beforehand makes it start from zero.
void QZBase::runActionFadeIn(float duration, float delay, bool show, int level, bool stopActions) {
    setOpacityAndChildren(0);
    runActionFadeTo(duration, 255, delay, show, level, stopActions);
}

// The target is the opacity at the time of the call; in the middle of another fade that is the
// passing value.
void QZBase::runActionFadeInCurrentOpacity(float duration, float delay, bool show, int level,
                                           bool stopActions) {
    runActionFadeTo(duration, -1, delay, show, level, stopActions);
}

// Relies on an earlier saveCurrentOpacity on each QZBase object that is faded, since saving does
// not reach children. Plain children go to 255.
void QZBase::runActionFadeInSavedOpacity(float duration, float delay, bool show, int level,
                                         bool stopActions) {
    runActionFadeTo(duration, -2, delay, show, level, stopActions);
}

// Unlike in runActionFadeTo, plain children that are invisible are left alone. level limits hide
// as it does show there: with 1, nodes below the children just fade.
void QZBase::runActionFadeOut(float duration, float delay, bool hide, int level, bool stopActions) {
    Node* node = nodeInstance();
    if (!node) return;
    auto fadeOut = [&](Node* n, bool hideIt) {
        std::vector<FiniteTimeAction*> steps{engine::DelayTime::create(delay),
                                             engine::FadeOut::create(duration)};
        if (hideIt) steps.push_back(engine::Hide::create());
        n->runAction(sequence(steps));
    };
    if (getQZInstanceType() == kInstanceLayer && !node->isCascadeOpacityEnabled()) {
        // The layer has no fade of its own, so it waits until the children are done: delay 0.5 and
        // duration 1 hide it after 1.5 seconds. Hiding it sooner would cut their fade short.
        if (hide)
            node->runAction(sequence({engine::DelayTime::create(delay + duration), engine::Hide::create()}));
    } else {
        if (stopActions) node->stopAllActions();
        fadeOut(node, hide);
    }
    if (node->isCascadeOpacityEnabled()) return;
    const bool childHide = hide && level > 0;
    const int childLevel = level - 1;
    const std::vector<Node*> children = node->getChildren();
    for (Node* child : children) {
        if (QZBase* base = convertToQZBase(child)) {
            base->runActionFadeOut(duration, delay, childHide, childLevel, stopActions);
        } else if (child->isVisible()) {
            if (stopActions) child->stopAllActions();
            fadeOut(child, childHide);
        }
    }
}

// ---------------------------------------------------------------- copying and cloning

void QZBase::copyProperties(QZBase* source, QZBase* target, bool withEvents) {
    if (!source || !target) return;
    Node* from = source->nodeInstance();
    Node* to = target->nodeInstance();
    if (withEvents) {
        target->setOnTouchAble(source->_onTouchAble);
        target->setOnClick(source->_onClick);
        target->setOnDoubleClick(source->_onDoubleClick);
        target->setOnMoveEnded(source->_onMoveEnded);
        target->setOnTouchEnded(source->_onTouchEnded);
        target->setOnMoving(source->_onMoving);
        target->setOnWillMoveTo(source->_onWillMoveTo);
    }
    if (from && to) {
        // Opacity, colour, z order and tag are not copied here; the cloning methods pass the z
        // order when they add the copy to a parent.
        to->setScaleX(from->getScaleX());
        to->setScaleY(from->getScaleY());
        to->setRotationSkewX(from->getRotationSkewX());
        to->setRotationSkewY(from->getRotationSkewY());
        to->setAnchorPoint(from->getAnchorPoint());
        to->setPosition(from->getPosition());
        to->setVisible(from->isVisible());
        to->setName(from->getName());
    }
    if (withEvents) {
        // Assigned after the callback setters above, so the source's flags stand whatever those
        // setters do to them.
        target->_moveAble = source->_moveAble;
        target->_horizontalMove = source->_horizontalMove;
        target->_verticalMove = source->_verticalMove;
        target->_clickAble = source->_clickAble;
        target->_touchPriority = source->_touchPriority;
        target->_swallowTouches = source->_swallowTouches;
        target->_moveEffect = source->_moveEffect;
        target->_clickEffect = source->_clickEffect;
        target->_effectColor = source->_effectColor;
        target->_effectOpacity = source->_effectOpacity;
        target->_effectColorEnabled = source->_effectColorEnabled;
        target->_effectOpacityEnabled = source->_effectOpacityEnabled;
    }
    if (source->_customTouchRectOn)
        target->setCustomizeTouchRect(source->_customTouchRect, source->_customTouchRectInNode);
    // The copy needs the normal and disabled file names too. Without them, removing a "|" suffix
    // (setIsSelected(false) just below) would load an empty file name and blank the copy.
    if (!source->_normalFileName.empty()) target->_normalFileName = source->_normalFileName;
    if (source->_disabledSuffix)
        target->setDisabledSpriteSuffix(source->_disabledSuffix, source->_disabledFileName.c_str());
    // Suffixes and file names come before setIsSelected, which loads a picture by them.
    target->setSelectedSpriteSuffix(source->_selectedSuffix, source->_selectedFileName.c_str(), false);
    target->setIsSelected(source->_selected);
    if (withEvents) {
        target->_zoomAble = source->_zoomAble;
        target->_zoomMinScale = source->_zoomMinScale;
        target->_zoomMaxScale = source->_zoomMaxScale;
        target->_rotateAble = source->_rotateAble;
        // Comes after setIsSelected, so taking over the selected state does not find the source's
        // callback on a fresh copy.
        target->setOnSelected(source->_onSelected);
    }
    target->_enabled = source->_enabled;
    target->_invisibleTouchAble = source->_invisibleTouchAble;
    target->_relativeMove = source->_relativeMove;
    target->_userTag = source->_userTag;
}

namespace {

// A copy of a plain engine child, or null for kinds that are not copied.
Node* clonePlainNode(Node* c) {
    Node* copy = nullptr;
    if (auto* sprite = dynamic_cast<engine::Sprite*>(c)) {
        engine::Sprite* s = sprite->getTexture() ? engine::Sprite::createWithTexture(sprite->getTexture())
                                                 : engine::Sprite::create();
        if (s) s->setBlendFunc(sprite->getBlendFunc());
        copy = s;
    } else if (auto* gradient = dynamic_cast<engine::LayerGradient*>(c)) {
        // This test comes before the LayerColor one because a gradient layer is a LayerColor too
        // and would lose its second colour there.
        const engine::Color3B a = gradient->getStartColor();
        const engine::Color3B b = gradient->getEndColor();
        engine::LayerGradient* g = engine::LayerGradient::create(
            engine::Color4B{a.r, a.g, a.b, gradient->getStartOpacity()},
            engine::Color4B{b.r, b.g, b.b, gradient->getEndOpacity()}, gradient->getVector());
        if (g) g->setContentSize(gradient->getContentSize());
        copy = g;
    } else if (auto* colour = dynamic_cast<engine::LayerColor*>(c)) {
        const engine::Color3B k = colour->getColor();
        copy = engine::LayerColor::create(engine::Color4B{k.r, k.g, k.b, colour->getOpacity()},
                                          colour->getContentSize().width, colour->getContentSize().height);
    }
    if (!copy) return nullptr;
    copy->setPosition(c->getPosition());
    copy->setScale(c->getScale());
    copy->setRotationSkewX(c->getRotationSkewX());
    copy->setRotationSkewY(c->getRotationSkewY());
    copy->setVisible(c->isVisible());
    copy->setAnchorPoint(c->getAnchorPoint());
    return copy;
}

}  // namespace

// QZBase children are cloned with or without deep, which is handed on to their clone(). Plain
// children are copied just when deep is set, and without their own children.
void QZBase::cloneSubNodes(Node* sourceNode, Node* targetNode, bool withEvents, bool deep) {
    if (!sourceNode || !targetNode) return;
    // A copy of the list keeps the loop valid even if both arguments are the same node and
    // addChild extends its children.
    const std::vector<Node*> children = sourceNode->getChildren();
    for (Node* c : children) {
        if (QZBase* base = convertToQZBase(c)) {
            QZBase* copy = base->clone(withEvents, deep);
            if (copy && copy->nodeInstance())
                targetNode->addChild(copy->nodeInstance(), c->getLocalZOrder(), c->getTag());
        } else if (deep) {
            if (Node* copy = clonePlainNode(c)) targetNode->addChild(copy, c->getLocalZOrder(), c->getTag());
        }
    }
}

// Makes the copy look the same on screen under another parent: a world scale of 2 under a parent
// of 4 becomes 0.5. Returns null if the clone has no node.
QZBase* QZBase::cloneToNode(Node* parent, int zOrder, bool withEvents, bool deep) {
    Node* node = nodeInstance();
    if (!node || !parent) return nullptr;
    QZBase* copy = clone(withEvents, deep);
    Node* copyNode = copy ? copy->nodeInstance() : nullptr;
    if (!copyNode) return nullptr;
    // Replaces the local values that clone() may have taken over, since those were relative to the
    // old parent.
    copyNode->setPosition(getPositionInNode(parent));
    copyNode->setRotation(getRotationInNode(parent));
    const Vec2 scale = getScaleInNode(parent);
    copyNode->setScale(scale.x, scale.y);
    // kKeepZOrder is a marker that takes the original's local order; any other value is used as it
    // stands.
    parent->addChild(copyNode, zOrder == kKeepZOrder ? node->getLocalZOrder() : zOrder);
    return copy;
}
