/*
 * Implements a tree of nodes that passes transforms, lifecycle hooks and inherited colour from
 * parents to children. Geometry setters only raise dirty flags; the local matrix is rebuilt on
 * demand, and visit() multiplies it onto the parent's matrix and hands the flags to the subtree.
 * _running decides whether an added child enters at once or later with its parent. Lifecycle hooks
 * walk retained copies of the child list, since they may edit the tree. Actions, callbacks and
 * listeners sit in outside managers under the node's address, so the node drops them before it
 * dies.
 */
#include "engine/core/Node.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/input/EventDispatcher.h"

namespace engine {

namespace {
// Shared by all nodes and raised on each insert or reorder, so a larger number means a later
// arrival whatever the parent.
uint32_t g_nextOrderOfArrival = 1;
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
}  // namespace

// The three services are taken from the Director once, here, and retained so they stay valid until
// the destructor has used them to unregister this node.
Node::Node() {
    Director* director = Director::getInstance();
    _scheduler = director->getScheduler();
    _actionManager = director->getActionManager();
    _eventDispatcher = director->getEventDispatcher();
    safeRetain(_scheduler);
    safeRetain(_actionManager);
    safeRetain(_eventDispatcher);
}

Node::~Node() {
    // The scheduler and the dispatcher hold plain pointers to this node (and to its associated
    // targets): drop them all so nothing calls into a dead node.
    if (_scheduler) {
        _scheduler->unscheduleAllForTarget(this);
        for (void* target : _associatedSchedulerTargets) _scheduler->unscheduleAllForTarget(target);
    }
    if (_actionManager) _actionManager->removeAllActionsFromTarget(this);
    if (_eventDispatcher) _eventDispatcher->removeEventListenersForTarget(this);

    // Children may outlive this node if others retain them, so their back pointer is cleared
    // before the parent's reference goes. No exit hook or cleanup() runs on them from here.
    for (Node* child : _children) {
        child->_parent = nullptr;
        child->release();
    }
    _children.clear();
    safeRelease(_userObject);
    // The services go last because the unregistering above still needs them.
    safeRelease(_scheduler);
    safeRelease(_actionManager);
    safeRelease(_eventDispatcher);
}

bool Node::init() {
    return true;
}

// --- geometry ---

void Node::setPosition(const Vec2& position) {
    if (_position == position) return;
    _position = position;
    // The two transform flags have different lifetimes: _transformDirty is cleared as soon as
    // anyone asks for the local matrix, while _transformUpdated stays set until the next visit. A
    // getBoundingBox() call between frames therefore can't hide a move from the renderer.
    _transformUpdated = _transformDirty = _inverseDirty = true;
}

// The one-value and single-axis setters all end in the two-argument overload, which is virtual, so
// an override of that one sees every scale change made through them.
void Node::setScale(float scale) {
    setScale(scale, scale);
}

void Node::setScale(float scaleX, float scaleY) {
    if (_scaleX == scaleX && _scaleY == scaleY) return;
    _scaleX = scaleX;
    _scaleY = scaleY;
    _transformUpdated = _transformDirty = _inverseDirty = true;
}

void Node::setScaleX(float scaleX) {
    setScale(scaleX, _scaleY);
}
void Node::setScaleY(float scaleY) {
    setScale(_scaleX, scaleY);
}

void Node::setRotation(float degrees) {
    // Both skews are compared because the separate skew setters can leave them different;
    // getRotation() reports the X one alone.
    if (_rotationX == degrees && _rotationY == degrees) return;
    _rotationX = _rotationY = degrees;
    _transformUpdated = _transformDirty = _inverseDirty = true;
}

void Node::setRotationSkewX(float degrees) {
    if (_rotationX == degrees) return;
    _rotationX = degrees;
    _transformUpdated = _transformDirty = _inverseDirty = true;
}

void Node::setRotationSkewY(float degrees) {
    if (_rotationY == degrees) return;
    _rotationY = degrees;
    _transformUpdated = _transformDirty = _inverseDirty = true;
}

void Node::setSkewX(float degrees) {
    if (_skewX == degrees) return;
    _skewX = degrees;
    _transformUpdated = _transformDirty = _inverseDirty = true;
}

void Node::setSkewY(float degrees) {
    if (_skewY == degrees) return;
    _skewY = degrees;
    _transformUpdated = _transformDirty = _inverseDirty = true;
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (_anchorPoint == anchor) return;
    _anchorPoint = anchor;
    // The anchor in points depends on both the anchor and the content size, so either setter
    // recomputes it. For a 100 x 50 node, anchor (0.5, 0.5) gives (50, 25).
    _anchorPointInPoints = Vec2(_contentSize.width * anchor.x, _contentSize.height * anchor.y);
    _transformUpdated = _transformDirty = _inverseDirty = true;
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (_ignoreAnchorPointForPosition == ignore) return;
    _ignoreAnchorPointForPosition = ignore;
    _transformUpdated = _transformDirty = _inverseDirty = true;
}

void Node::setContentSize(const Size& size) {
    if (_contentSize == size) return;
    _contentSize = size;
    _anchorPointInPoints = Vec2(size.width * _anchorPoint.x, size.height * _anchorPoint.y);
    // _contentSizeDirty additionally makes the next visit pass FLAGS_CONTENT_SIZE_DIRTY down the
    // subtree. The transform is dirty too because the anchor in points may have moved.
    _transformUpdated = _transformDirty = _inverseDirty = _contentSizeDirty = true;
}

// Covers this node's own content rectangle, not its children. A 100 x 50 node centred on (200,
// 100) at scale 2 gives origin (100, 50) and size 200 x 100.
Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().transformRect(Rect(0, 0, _contentSize.width, _contentSize.height));
}

// --- flags and identity ---

void Node::setVisible(bool visible) {
    if (_visible == visible) return;
    _visible = visible;
    // A node that becomes visible again must recompute its model-view on the next visit.
    if (visible) _transformUpdated = true;
}

// With a parent the change goes through reorderChild(), which marks the list for sorting and puts
// this node after siblings of equal z. Setting the current z again returns early and keeps its
// place.
void Node::setLocalZOrder(int z) {
    if (_localZOrder == z) return;
    if (_parent) {
        _parent->reorderChild(this, z);
    } else {
        // With no parent there is nothing to sort; addChild(child) picks this value up later.
        _localZOrder = z;
    }
}

void Node::setGlobalZOrder(float z) {
    _globalZOrder = z;
}

void Node::setUserObject(Ref* object) {
    // Retain comes before release so that setting the same object again can't destroy it when this
    // node holds the last reference.
    safeRetain(object);
    safeRelease(_userObject);
    _userObject = object;
}

// --- tree ---

void Node::addChild(Node* child) {
    // Null is passed on rather than dereferenced, so the overload that does the insertion logs it.
    // The child's own z and, in the next overload, its own tag serve as defaults.
    addChild(child, child ? child->_localZOrder : 0);
}

void Node::addChild(Node* child, int localZOrder) {
    addChild(child, localZOrder, child ? child->_tag : INVALID_TAG);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) {
        Log::print("engine", "Node::addChild: null child ignored");
        return;
    }
    assert(child != this && "a node cannot be its own child");
    assert(child->_parent == nullptr && "the child already has a parent; remove it first");
    // Repeats the asserted conditions for builds where assert is compiled out: the call is then
    // ignored, and the child's tag and parent stay as they were.
    if (child == this || child->_parent) return;
    child->_tag = tag;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) {
        Log::print("engine", "Node::addChild: null child ignored");
        return;
    }
    assert(child != this && "a node cannot be its own child");
    assert(child->_parent == nullptr && "the child already has a parent; remove it first");
    if (child == this || child->_parent) return;
    // Only the name is replaced here; the child keeps the tag it already had.
    child->_name = name;
    insertChild(child, localZOrder);
}

// Common end of the addChild overloads, which have already ruled out null, self and an existing
// parent. The list is only appended to and marked; sorting waits for the next visit, so adding
// many children costs one sort.
void Node::insertChild(Node* child, int z) {
    child->retain();
    _reorderChildDirty = true;
    child->_localZOrder = z;
    child->_orderOfArrival = g_nextOrderOfArrival++;
    _children.push_back(child);
    child->setParent(this);
    // The child's cached model-view belongs to its former place in the tree, so it is recomputed
    // on the next visit even if its own geometry hasn't changed.
    child->_transformUpdated = true;

    // Under a parent that isn't running, the child waits for the parent's onEnter() to reach it.
    if (_running) {
        child->onEnter();
        // The child may have been removed again by its own onEnter.
        if (child->_parent == this && _running) child->onEnterTransitionDidFinish();
    }
    // Only the new child needs this node's displayed values: the others have them already, and
    // refreshing every sibling on each insertion made filling a node quadratic.
    if (_cascadeColorEnabled) child->updateDisplayedColor(_displayedColor);
    if (_cascadeOpacityEnabled) child->updateDisplayedOpacity(_displayedOpacity);
}

Node* Node::getChildByTag(int tag) const {
    // Untagged children all carry INVALID_TAG, so searching for it would return an arbitrary one.
    // The search covers direct children only and returns the first match in the current list
    // order.
    if (tag == INVALID_TAG) return nullptr;
    for (Node* child : _children)
        if (child->_tag == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (Node* child : _children)
        if (child->_name == name) return child;
    return nullptr;
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    // The parent may hold the last reference, in which case this node is destroyed inside the
    // call; don't touch members after it.
    if (_parent) _parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it == _children.end()) return;
    detachChild(child, static_cast<size_t>(it - _children.begin()), cleanup);
}

// The index is a hint from the caller, checked again after the hooks. The hooks run while the
// child is still in the list with its parent set, so they can still reach the parent.
void Node::detachChild(Node* child, size_t index, bool cleanup) {
    // Keep the child alive through its exit hooks even if they drop other references.
    child->retain();
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    // The hooks may have changed the list: find the child again.
    if (index >= _children.size() || _children[index] != child) {
        auto it = std::find(_children.begin(), _children.end(), child);
        index = it == _children.end() ? _children.size() : static_cast<size_t>(it - _children.begin());
    }
    // If a hook has already removed the child, the nested call gave up the list's reference, and
    // only the extra one taken above is left to release.
    if (index < _children.size()) {
        _children.erase(_children.begin() + static_cast<std::ptrdiff_t>(index));
        child->setParent(nullptr);
        child->release();
    }
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    Node* child = getChildByTag(tag);
    if (!child) {
        Log::print("engine", "Node::removeChildByTag: no child with tag %d", tag);
        return;
    }
    removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    Node* child = getChildByName(name);
    if (!child) {
        Log::print("engine", "Node::removeChildByName: no child named \"%s\"", name.c_str());
        return;
    }
    removeChild(child, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Take the list first: exit hooks may add or remove children.
    std::vector<Node*> children;
    // With the member list empty, a hook that calls removeChild() on one of these children finds
    // nothing, so the list's reference is released once, below. Children added by the hooks land
    // in the fresh list and stay.
    children.swap(_children);
    for (Node* child : children) {
        if (_running) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->setParent(nullptr);
        child->release();
    }
}

// Takes a new arrival number even when z is unchanged, which moves the child behind its equals in
// the order, so it is drawn after them.
void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->_parent != this) return;
    _reorderChildDirty = true;
    child->_orderOfArrival = g_nextOrderOfArrival++;
    child->_localZOrder = localZOrder;
}

// Removal needs no sort because erasing keeps the order. As an example, (z 0, arrival 5), (z -1,
// arrival 9), (z 0, arrival 3) becomes z -1 first, then arrival 3, then arrival 5.
void Node::sortAllChildren() {
    if (!_reorderChildDirty) return;
    std::stable_sort(_children.begin(), _children.end(), [](const Node* a, const Node* b) {
        if (a->_localZOrder != b->_localZOrder) return a->_localZOrder < b->_localZOrder;
        return a->_orderOfArrival < b->_orderOfArrival;
    });
    _reorderChildDirty = false;
}

// --- lifecycle ---

void Node::onEnter() {
    // Set before the children are walked: from here on insertChild() enters new children itself.
    // An override may add children before or after calling the base, and either way they are
    // entered.
    _running = true;
    resume();
    // Copy: hooks may change the child list.
    std::vector<Node*> children = _children;
    // All are retained before the first hook runs, since one child's hook may remove a sibling
    // that comes later in the copy.
    for (Node* child : children) child->retain();
    for (Node* child : children) {
        // Skips children that a hook has moved away, and those already running, so onEnter isn't
        // delivered twice.
        if (child->_parent == this && !child->_running) child->onEnter();
        child->release();
    }
}

void Node::onEnterTransitionDidFinish() {
    std::vector<Node*> children = _children;
    for (Node* child : children) child->retain();
    for (Node* child : children) {
        if (child->_parent == this) child->onEnterTransitionDidFinish();
        child->release();
    }
}

void Node::onExitTransitionDidStart() {
    std::vector<Node*> children = _children;
    for (Node* child : children) child->retain();
    for (Node* child : children) {
        // Descends while the subtree is still running; _running changes only in onExit().
        if (child->_parent == this) child->onExitTransitionDidStart();
        child->release();
    }
}

void Node::onExit() {
    // Cleared first, so a child added during the exit hooks below isn't entered into a tree that
    // is leaving.
    _running = false;
    pause();
    std::vector<Node*> children = _children;
    for (Node* child : children) child->retain();
    for (Node* child : children) {
        if (child->_parent == this && child->_running) child->onExit();
        child->release();
    }
}

// Doesn't touch the tree itself: children stay attached and are cleaned recursively. Pausing in
// onExit() keeps actions and callbacks for a later onEnter(), whereas this drops them.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    std::vector<Node*> children = _children;
    for (Node* child : children) child->retain();
    for (Node* child : children) {
        child->cleanup();
        child->release();
    }
}

// --- transforms ---

void Node::updateTransformIfDirty() const {
    // Const callers reach this through the getters, which is why the cached matrix and its flag
    // are mutable.
    if (!_transformDirty) return;
    // Position (plus the anchor when the anchor is ignored for positioning), then rotation and
    // scale, then skew, around the anchor.
    float x = _position.x;
    float y = _position.y;
    if (_ignoreAnchorPointForPosition) {
        // Cancels the anchor offset subtracted at the end. With anchor (50, 25), position (200,
        // 100) and scale 1, x becomes 250 and tx comes back to 200.
        x += _anchorPointInPoints.x;
        y += _anchorPointInPoints.y;
    }
    float cx = 1, sx = 0, cy = 1, sy = 0;
    if (_rotationX != 0 || _rotationY != 0) {
        // Clockwise degrees: negate for the counter-clockwise maths.
        const float radX = -_rotationX * kDegToRad;
        const float radY = -_rotationY * kDegToRad;
        // For 90 degrees the angle is -90, so the cosines are 0 and the sines -1: the x axis maps
        // to (0, -1), a clockwise quarter turn with y pointing up.
        cx = std::cos(radX);
        sx = std::sin(radX);
        cy = std::cos(radY);
        sy = std::sin(radY);
    }
    // Rotation and scale: x axis turned by the Y rotation skew, y axis by the X rotation skew.
    const float A = cy * _scaleX;
    const float B = sy * _scaleX;
    const float C = -sx * _scaleY;
    const float D = cx * _scaleY;
    float a = A, b = B, c = C, d = D;
    if (_skewX != 0 || _skewY != 0) {
        const float tanX = std::tan(_skewX * kDegToRad);
        const float tanY = std::tan(_skewY * kDegToRad);
        // Multiplies the rotation-scale matrix by the skew matrix on its right, so points are
        // skewed first. Unrotated at scale 1, a 45 degree X skew gives c = 1 and sends (0, 10) to
        // (10, 10).
        a = A + C * tanY;
        b = B + D * tanY;
        c = A * tanX + C;
        d = B * tanX + D;
    }
    const float ax = _anchorPointInPoints.x;
    const float ay = _anchorPointInPoints.y;
    AffineTransform t;
    t.a = a;
    t.b = b;
    t.c = c;
    t.d = d;
    // Chooses the translation that lands the anchor exactly on (x, y). With anchor (50, 25),
    // position (200, 100) and scale 2, tx = 200 - 100 = 100 and ty = 100 - 50 = 50.
    t.tx = x - (a * ax + c * ay);
    t.ty = y - (b * ax + d * ay);
    _transform = Mat4::fromAffine(t);
    _transformDirty = false;
}

const Mat4& Node::getNodeToParentTransform() const {
    updateTransformIfDirty();
    return _transform;
}

AffineTransform Node::getNodeToParentAffineTransform() const {
    return getNodeToParentTransform().toAffine();
}

Mat4 Node::getParentToNodeTransform() const {
    return getNodeToParentTransform().inverted();
}

Mat4 Node::getNodeToWorldTransform() const {
    Mat4 t = getNodeToParentTransform();
    // Each ancestor multiplies on the left, so a point passes through this node's matrix first and
    // the root's last. The result isn't cached: each call walks to the root.
    for (const Node* p = _parent; p; p = p->_parent) t = p->getNodeToParentTransform() * t;
    return t;
}

AffineTransform Node::getNodeToWorldAffineTransform() const {
    return getNodeToWorldTransform().toAffine();
}

Mat4 Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverted();
}

AffineTransform Node::getWorldToNodeAffineTransform() const {
    return getWorldToNodeTransform().toAffine();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().transformPoint(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().transformPoint(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    // Node space starts at the content's corner; subtracting the anchor moves the origin there.
    // With the anchor at (50, 25), node point (60, 30) becomes (10, 5).
    return convertToNodeSpace(worldPoint) - _anchorPointInPoints;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    // The offset is added before the transform because it is in node space, where the parents'
    // scale and rotation haven't been applied yet.
    return convertToWorldSpace(nodePoint + _anchorPointInPoints);
}

// --- drawing ---

uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags) {
    uint32_t flags = parentFlags;
    if (_transformUpdated || _transformDirty) flags |= FLAGS_TRANSFORM_DIRTY;
    if (_contentSizeDirty) flags |= FLAGS_CONTENT_SIZE_DIRTY;
    if (flags & FLAGS_DIRTY_MASK) _modelViewTransform = parentTransform * getNodeToParentTransform();
    // Cleared only after the flags were read; the returned value carries the news to the children
    // for this pass.
    _transformUpdated = false;
    _contentSizeDirty = false;
    return flags;
}

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Returns before the push, so the matrix stack stays balanced, and leaves the dirty flags set
    // for the visit after the node is shown again.
    if (!_visible) return;
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    Director* director = Director::getInstance();
    director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    director->loadMatrix(Director::MatrixStackType::MODELVIEW, _modelViewTransform);

    const bool visibleByCamera = isVisitableByVisitingCamera();
    // Must precede the loops: the first one stops at the first z >= 0 and relies on all negative
    // ones being at the front.
    sortAllChildren();
    // Index loop: a draw hook that adds children must not invalidate the iteration.
    size_t i = 0;
    for (; i < _children.size(); ++i) {
        Node* child = _children[i];
        if (child->_localZOrder >= 0) break;
        child->visit(renderer, _modelViewTransform, flags);
    }
    // The camera test covers only this node's own drawing. Children are visited regardless and
    // test their own masks.
    if (visibleByCamera) {
        draw(renderer, _modelViewTransform, flags);
        visitAfterDraw(renderer, _modelViewTransform, flags);
    }
    // Continues from the same index, so no child is visited twice. One appended by draw() is
    // reached in this pass and sorted on the next.
    for (; i < _children.size(); ++i) _children[i]->visit(renderer, _modelViewTransform, flags);

    director->popMatrix(Director::MatrixStackType::MODELVIEW);
}

void Node::visit() {
    Renderer* renderer = Director::getInstance()->getRenderer();
    const Mat4 parentTransform = _parent ? _parent->getNodeToWorldTransform() : Mat4::identity();
    // The parent's world matrix was just built outside a normal pass, so the dirty flag forces the
    // cached model-view to be recomputed from it.
    visit(renderer, parentTransform, FLAGS_TRANSFORM_DIRTY);
}

void Node::draw(Renderer*, const Mat4&, uint32_t) {}

void Node::visitAfterDraw(Renderer*, const Mat4&, uint32_t) {}

void Node::setCameraMask(unsigned short mask, bool applyChildren) {
    _cameraMask = mask;
    if (applyChildren)
        for (Node* child : _children) child->setCameraMask(mask, applyChildren);
}

bool Node::isVisitableByVisitingCamera() const {
    // Only the default camera (flag 1) exists: nodes outside its mask are not drawn.
    return (_cameraMask & 1u) != 0;
}

// --- opacity and colour ---

void Node::setOpacity(uint8_t opacity) {
    _realOpacity = opacity;
    // The parent counts only if it cascades; otherwise 255 stands in, which leaves the node's own
    // value unchanged.
    const uint8_t parentOpacity =
        (_parent && _parent->isCascadeOpacityEnabled()) ? _parent->getDisplayedOpacity() : 255;
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The real value is kept apart, so repeated updates don't compound. The division rounds down:
    // 128 under a parent at 128 gives 16384 / 255 = 64.
    _displayedOpacity = static_cast<uint8_t>(static_cast<unsigned>(_realOpacity) * parentOpacity / 255u);
    if (_cascadeOpacityEnabled)
        for (Node* child : _children) child->updateDisplayedOpacity(_displayedOpacity);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (_cascadeOpacityEnabled == enabled) return;
    // The flag must change before the refresh, since updateDisplayedOpacity() reads it to decide
    // whether to go on to the children.
    _cascadeOpacityEnabled = enabled;
    if (enabled) {
        setOpacity(_realOpacity);
    } else {
        disableCascadeOpacity();
    }
}

void Node::disableCascadeOpacity() {
    _displayedOpacity = _realOpacity;
    // Passing 255 removes this node's influence: a child at 200 returns to 200 * 255 / 255 = 200,
    // then updates its own children if it cascades.
    for (Node* child : _children) child->updateDisplayedOpacity(255);
}

void Node::setColor(const Color3B& color) {
    _realColor = color;
    const Color3B parentColor =
        (_parent && _parent->isCascadeColorEnabled()) ? _parent->getDisplayedColor() : Color3B::white();
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    // Each channel is scaled like opacity, with white as the neutral parent: 200 under 128 gives
    // 25600 / 255 = 100.
    _displayedColor.r = static_cast<uint8_t>(static_cast<unsigned>(_realColor.r) * parentColor.r / 255u);
    _displayedColor.g = static_cast<uint8_t>(static_cast<unsigned>(_realColor.g) * parentColor.g / 255u);
    _displayedColor.b = static_cast<uint8_t>(static_cast<unsigned>(_realColor.b) * parentColor.b / 255u);
    if (_cascadeColorEnabled)
        for (Node* child : _children) child->updateDisplayedColor(_displayedColor);
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (_cascadeColorEnabled == enabled) return;
    // As with opacity, the flag is set first so that setColor() reaches the children.
    _cascadeColorEnabled = enabled;
    if (enabled) {
        setColor(_realColor);
    } else {
        disableCascadeColor();
    }
}

void Node::disableCascadeColor() {
    _displayedColor = _realColor;
    for (Node* child : _children) child->updateDisplayedColor(Color3B::white());
}

// --- actions ---

Action* Node::runAction(Action* action) {
    if (!action) {
        Log::print("engine", "Node::runAction: null action ignored");
        return nullptr;
    }
    if (!_actionManager) return nullptr;
    // Passes true while the node is outside a running tree; resume(), called from onEnter(), later
    // reaches the manager for this target.
    _actionManager->addAction(action, this, !_running);
    return action;
}

void Node::stopAllActions() {
    if (_actionManager) _actionManager->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (_actionManager && action) _actionManager->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    if (tag == Action::INVALID_TAG) {
        Log::print("engine", "Node::stopActionByTag: invalid tag");
        return;
    }
    if (_actionManager) _actionManager->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag) {
    if (tag == Action::INVALID_TAG) {
        Log::print("engine", "Node::stopAllActionsByTag: invalid tag");
        return;
    }
    if (_actionManager) _actionManager->removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    if (tag == Action::INVALID_TAG || !_actionManager) return nullptr;
    return _actionManager->getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const {
    return _actionManager ? _actionManager->getNumberOfRunningActionsInTarget(this) : 0;
}

void Node::setActionManager(ActionManager* manager) {
    if (manager == _actionManager) return;
    // Running actions aren't carried over: they are removed from the old manager while it is still
    // held. A null manager is accepted, and the action methods then do nothing.
    stopAllActions();
    safeRetain(manager);
    safeRelease(_actionManager);
    _actionManager = manager;
}

// --- scheduling ---

void Node::scheduleUpdate() {
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority) {
    if (!_scheduler) return;
    // The lambda holds a bare this, so the entry must be gone before the node is; the destructor
    // unschedules it. Calling update() through it reaches a subclass's override.
    _scheduler->scheduleUpdate(this, priority, !_running, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() {
    if (_scheduler) _scheduler->unscheduleUpdate(this);
}

void Node::update(float) {}

void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key) {
    schedule(callback, interval, Scheduler::REPEAT_FOREVER, 0.0f, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, unsigned int repeat,
                    float delay, const std::string& key) {
    // The key together with this node identifies the entry for unschedule() and isScheduled(), so
    // an entry without one is refused.
    if (!callback || key.empty()) {
        Log::print("engine", "Node::schedule: a callback and a key are needed (key \"%s\")", key.c_str());
        return;
    }
    if (!_scheduler) return;
    _scheduler->schedule(callback, this, interval, repeat, delay, !_running, key);
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key) {
    // Repeat 0 asks for no calls after the first, so the interval is irrelevant and only the delay
    // matters.
    schedule(callback, 0.0f, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    if (_scheduler) _scheduler->unschedule(key, this);
}

void Node::unscheduleAllCallbacks() {
    if (!_scheduler) return;
    _scheduler->unscheduleAllForTarget(this);
    // The associated targets lose their entries but stay in the list, so later pause() and
    // resume() calls still apply to them.
    for (void* target : _associatedSchedulerTargets) _scheduler->unscheduleAllForTarget(target);
}

bool Node::isScheduled(const std::string& key) const {
    return _scheduler && _scheduler->isScheduled(key, this);
}

// Targets are bare addresses, not retained. Null, this node and duplicates are refused, so each
// target is handled once per pause or resume.
void Node::addAssociatedSchedulerTarget(void* target) {
    if (!target || target == this) return;
    if (std::find(_associatedSchedulerTargets.begin(), _associatedSchedulerTargets.end(), target) !=
        _associatedSchedulerTargets.end())
        return;
    _associatedSchedulerTargets.push_back(target);
}

void Node::removeAssociatedSchedulerTarget(void* target) {
    _associatedSchedulerTargets.erase(
        std::remove(_associatedSchedulerTargets.begin(), _associatedSchedulerTargets.end(), target),
        _associatedSchedulerTargets.end());
}

void Node::pause() {
    if (_scheduler) {
        _scheduler->pauseTarget(this);
        for (void* target : _associatedSchedulerTargets) _scheduler->pauseTarget(target);
    }
    if (_actionManager) _actionManager->pauseTarget(this);
    if (_eventDispatcher) _eventDispatcher->pauseEventListenersForTarget(this);
}

void Node::resume() {
    if (_scheduler) {
        _scheduler->resumeTarget(this);
        for (void* target : _associatedSchedulerTargets) _scheduler->resumeTarget(target);
    }
    if (_actionManager) _actionManager->resumeTarget(this);
    if (_eventDispatcher) _eventDispatcher->resumeEventListenersForTarget(this);
}

void Node::setScheduler(Scheduler* scheduler) {
    if (scheduler == _scheduler) return;
    // Entries don't move to the new scheduler; they are dropped from the old one before it is
    // released, and callers must schedule again.
    unscheduleAllCallbacks();
    safeRetain(scheduler);
    safeRelease(_scheduler);
    _scheduler = scheduler;
}

}  // namespace engine
