/*
 * Lets a layer cut its drawing to a rectangle and carry a separate node beside its child list. A
 * clipped visit only queues work: one command before the subtree and one after it. When the
 * renderer reaches them, the first saves the scissor and viewport state in members and sets the
 * box, and the second reads those members to put the state back. The box computed for the screen
 * is kept, because a capture derives its own from it. Engine callbacks are passed to the separate
 * node by hand, since it has no parent to pass them on.
 */
#include "framework/nodes/QZLayer.h"

#include <algorithm>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/math/AffineTransform.h"
#include "engine/render/CustomCommand.h"
#include "engine/render/Renderer.h"
#include "framework/utils/QZUtils.h"

using engine::Director;
using engine::Node;
using engine::Rect;

namespace {

// Starting edges of the content rectangle: any child rectangle moves them.
constexpr float kEdgeStart = 99999.0f;

// The casts drop fractions: a box of (10.6, 20.2, 99.9, 50) is set as (10, 20, 99, 50).
void setScissor(engine::Renderer* renderer, const Rect& box) {
    renderer->setScissorBox(static_cast<int>(box.origin.x), static_cast<int>(box.origin.y),
                            static_cast<int>(box.size.width), static_cast<int>(box.size.height));
}

// The framework children of `node`, copied: forwarded calls may change the child list.
std::vector<QZBase*> frameworkChildren(Node* node) {
    std::vector<QZBase*> result;
    for (Node* child : node->getChildren())
        if (QZBase* base = QZBase::convertToQZBase(child)) result.push_back(base);
    return result;
}

// Keeps the children alive while a forwarded call runs on each of them.
template <typename F>
void forEachFrameworkChild(Node* node, F&& fn) {
    std::vector<Node*> children = node->getChildren();
    // All children are retained before the first call, because a call on one child may remove a
    // later sibling, whose pointer in the copy would then dangle. A sibling removed this way still
    // gets its own call.
    for (Node* child : children) child->retain();
    for (Node* child : children) {
        if (QZBase* base = QZBase::convertToQZBase(child)) fn(base);
        child->release();
    }
}

}  // namespace

QZLayer::QZLayer() {
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

QZLayer::~QZLayer() {
    // Balances the retain in getProtectedNode; the pointer is still null when that was never
    // called.
    engine::safeRelease(_protectedNode);
}

bool QZLayer::init() {
    return engine::Layer::init();
}

// --- lifecycle ---

void QZLayer::onEnter() {
    doOnEnter();
    engine::Layer::onEnter();
    // The check keeps a node that is already running from entering a second time.
    if (_protectedNode && !_protectedNode->isRunning()) _protectedNode->onEnter();
}

void QZLayer::onExit() {
    doOnExit();
    engine::Layer::onExit();
    // A protected node created while the layer was running has not entered yet, so it must not be
    // sent an exit.
    if (_protectedNode && _protectedNode->isRunning()) _protectedNode->onExit();
}

void QZLayer::onEnterTransitionDidFinish() {
    engine::Layer::onEnterTransitionDidFinish();
    if (_protectedNode) _protectedNode->onEnterTransitionDidFinish();
}

void QZLayer::onExitTransitionDidStart() {
    engine::Layer::onExitTransitionDidStart();
    if (_protectedNode) _protectedNode->onExitTransitionDidStart();
}

void QZLayer::cleanup() {
    engine::Layer::cleanup();
    if (_protectedNode) _protectedNode->cleanup();
}

void QZLayer::updateDisplayedOpacity(uint8_t parentOpacity) {
    engine::Layer::updateDisplayedOpacity(parentOpacity);
    // Must follow the engine step, which refreshes _displayedOpacity; the protected node takes
    // that value as its parent's opacity, as a real child would.
    if (_protectedNode) _protectedNode->updateDisplayedOpacity(_displayedOpacity);
}

void QZLayer::updateDisplayedColor(const engine::Color3B& parentColor) {
    engine::Layer::updateDisplayedColor(parentColor);
    if (_protectedNode) _protectedNode->updateDisplayedColor(_displayedColor);
}

void QZLayer::disableCascadeOpacity() {
    engine::Layer::disableCascadeOpacity();
    // 255 is the neutral parent opacity: the protected node goes back to its own value instead of
    // keeping the last cascaded one.
    if (_protectedNode) _protectedNode->updateDisplayedOpacity(255);
}

void QZLayer::disableCascadeColor() {
    engine::Layer::disableCascadeColor();
    if (_protectedNode) _protectedNode->updateDisplayedColor(engine::Color3B::white());
}

void QZLayer::setCameraMask(unsigned short mask, bool applyChildren) {
    engine::Layer::setCameraMask(mask, applyChildren);
    if (_protectedNode) _protectedNode->setCameraMask(mask, applyChildren);
}

// --- protected node ---

Node* QZLayer::getProtectedNode() {
    if (!_protectedNode) {
        _protectedNode = Node::create();
        if (!_protectedNode) {
            engine::Log::print("QZUtils", "%s: %s", "QZLayer::getProtectedNode", "node creation failed");
            return nullptr;
        }
        // This reference is what keeps the node alive, since no parent holds it. After a failed
        // creation the pointer stays null, so the next call tries again.
        _protectedNode->retain();
        _protectedNode->setCascadeOpacityEnabled(true);
        _protectedNode->setCascadeColorEnabled(true);
    }
    return _protectedNode;
}

// --- drawing ---

void QZLayer::visit(engine::Renderer* renderer, const engine::Mat4& parentTransform, uint32_t parentFlags) {
    if (!_clipEnabled || !renderer) {
        engine::Layer::visit(renderer, parentTransform, parentFlags);
        return;
    }
    // The commands hold the layer: the queue may run after the tree has let it go (a capture
    // renders what was visited before it).
    engine::RefPtr<QZLayer> self(this);
    // The clip covers what the queue runs between the two commands, so this one has to be added
    // before the subtree is visited. The rectangle is read when the command runs, not here.
    engine::CustomCommand before;
    before.globalZOrder = _globalZOrder;
    before.func = [self] { self->onBeforeDrawScissor(); };
    renderer->addCommand(before);

    engine::Layer::visit(renderer, parentTransform, parentFlags);

    engine::CustomCommand after;
    after.globalZOrder = _globalZOrder;
    after.func = [self] { self->onAfterDrawScissor(); };
    renderer->addCommand(after);
}

void QZLayer::visitAfterDraw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) {
    // Runs inside the engine's visit, so the protected node falls between the two scissor commands
    // and is clipped like the children.
    if (_protectedNode) _protectedNode->visit(renderer, transform, flags);
}

void QZLayer::onBeforeDrawScissor() {
    Director* director = Director::getInstance();
    engine::Renderer* renderer = director->getRenderer();
    if (!renderer) return;

    // Read before the test is switched on below; afterwards the answer would be true even without
    // an enclosing clip, and the after step would not switch the test off.
    _enclosingScissorOn = renderer->isScissorEnabled();
    if (_enclosingScissorOn) {
        int box[4];
        renderer->getScissorBox(box);
        _enclosingScissorBox = Rect(static_cast<float>(box[0]), static_cast<float>(box[1]),
                                    static_cast<float>(box[2]), static_cast<float>(box[3]));
    }
    renderer->getViewport(_enclosingViewport);
    renderer->setScissorEnabled(true);

    engine::GLView* view = director->getOpenGLView();
    const float scaleX = view ? view->getScaleX() : 1.0f;
    const float scaleY = view ? view->getScaleY() : 1.0f;
    const engine::Vec2 viewportOrigin = view ? view->getViewPortRect().origin : engine::Vec2();

    // Kept in a member so that the after step takes the same branch as this one.
    _drawingCapture = QZUtils::s_isCaptureScreen;
    if (_drawingCapture) {
        // The capture draws the visible area into a picture of design size: the box of the last
        // screen frame, back in design units and moved by the capture offset.
        Rect box = _scissorBox;
        // Undoes the screen mapping further down, on a local copy so that the stored box stays in
        // screen pixels. With scale 2 and viewport origin (0, 100), a stored box of (20, 140, 60,
        // 80) becomes (20, 40, 60, 80) and then (10, 20, 30, 40). At frame size the division is
        // skipped. Enclosing clips are not intersected again, as the stored box already contains
        // them.
        box.origin.x -= viewportOrigin.x;
        box.origin.y -= viewportOrigin.y;
        if (!QZUtils::s_isCaptureScreenFrameSize) {
            box.origin.x /= scaleX;
            box.size.width /= scaleX;
            box.origin.y /= scaleY;
            box.size.height /= scaleY;
        }
        box.origin.x += QZUtils::s_isCaptureScreenOffset.x;
        box.origin.y += QZUtils::s_isCaptureScreenOffset.y;
        setScissor(renderer, box);
        return;
    }

    Node* space = this;
    // Without a parent the identity transform is used, so the rectangle counts as world space.
    if (_clipInParentSpace) space = _parent;
    const engine::AffineTransform toWorld =
        space ? space->getNodeToWorldAffineTransform() : engine::AffineTransform::identity();
    const Rect world = toWorld.applyToRect(_clipRect);
    // World units to screen pixels: with scale 2 and viewport origin (0, 100), (10, 20, 30, 40)
    // becomes (20, 140, 60, 80).
    _scissorBox = Rect(world.origin.x * scaleX + viewportOrigin.x, world.origin.y * scaleY + viewportOrigin.y,
                       world.size.width * scaleX, world.size.height * scaleY);
    if (_enclosingScissorOn) {
        // Own box (0, 0, 100, 100) inside (50, 20, 100, 50) gives edges 50, 20, 100, 70, hence
        // (50, 20, 50, 50). Boxes that do not meet would give a negative width or height, which GL
        // rejects, so they get an empty box and nothing is drawn while the test stays on.
        if (_scissorBox.intersectsRect(_enclosingScissorBox)) {
            const float minX = std::max(_scissorBox.getMinX(), _enclosingScissorBox.getMinX());
            const float minY = std::max(_scissorBox.getMinY(), _enclosingScissorBox.getMinY());
            const float maxX = std::min(_scissorBox.getMaxX(), _enclosingScissorBox.getMaxX());
            const float maxY = std::min(_scissorBox.getMaxY(), _enclosingScissorBox.getMaxY());
            _scissorBox = Rect(minX, minY, maxX - minX, maxY - minY);
        } else {
            _scissorBox = Rect();
        }
    }
    setScissor(renderer, _scissorBox);
}

void QZLayer::onAfterDrawScissor() {
    Director* director = Director::getInstance();
    engine::Renderer* renderer = director->getRenderer();
    if (!renderer) return;
    if (_drawingCapture) {
        // Putting the screen's viewport back here would make everything drawn after this layer in
        // the same capture land in the wrong place of the picture.
        renderer->setViewport(_enclosingViewport[0], _enclosingViewport[1], _enclosingViewport[2],
                              _enclosingViewport[3]);
    } else {
        director->setViewport();
        const Rect& vp = director->getLastViewport();
        renderer->setViewport(static_cast<int>(vp.origin.x), static_cast<int>(vp.origin.y),
                              static_cast<int>(vp.size.width), static_cast<int>(vp.size.height));
    }
    // With nested clips the inner layer finishes first, so it hands the outer box back and leaves
    // the test on for the outer layer's remaining children.
    if (_enclosingScissorOn)
        setScissor(renderer, _enclosingScissorBox);
    else
        renderer->setScissorEnabled(false);
}

// getScissorBox keeps its old value until the next clipped draw outside a capture.
void QZLayer::setClipArea(const Rect& rect, bool inParentSpace) {
    _clipEnabled = true;
    _clipRect = rect;
    _clipInParentSpace = inParentSpace;
}

// --- content rectangles and forwarding ---

void QZLayer::initContentRectInWorldEdge(float*, float*, float*, float*) {}

void QZLayer::loadSpriteTexture(bool async) {
    setVisible(true);
    // Goes through the child list, so nodes under the protected node are not reached.
    forEachFrameworkChild(this, [async](QZBase* child) { child->loadSpriteTexture(async); });
}

void QZLayer::unloadSpriteTexture() {
    setVisible(false);
    forEachFrameworkChild(this, [](QZBase* child) { child->unloadSpriteTexture(); });
}

void QZLayer::loadSpriteTextureAddSuffix(const char* suffix, const char* fileName, bool async) {
    forEachFrameworkChild(this,
                          [&](QZBase* child) { child->loadSpriteTextureAddSuffix(suffix, fileName, async); });
}

void QZLayer::loadSpriteTextureRemoveSuffix(const char* suffix, bool async) {
    forEachFrameworkChild(this, [&](QZBase* child) { child->loadSpriteTextureRemoveSuffix(suffix, async); });
}

Rect QZLayer::getSelfRectInNode() {
    return Rect(engine::Vec2(), _contentSize);
}

Rect QZLayer::getSelfRectInWorld() {
    return getNodeToWorldAffineTransform().applyToRect(getSelfRectInNode());
}

Rect QZLayer::getContentRectInWorld() {
    // With an empty child list the hook is not called at all.
    if (_children.empty()) return getSelfRectInWorld();
    float minX = kEdgeStart, minY = kEdgeStart, maxX = -kEdgeStart, maxY = -kEdgeStart;
    // Called before the children are measured, so they can only widen what the hook sets. Children
    // at (10, 10, 20, 20) and (50, 0, 10, 40) then give (10, 0, 50, 40) when the hook changes
    // nothing.
    initContentRectInWorldEdge(&minX, &minY, &maxX, &maxY);
    for (QZBase* child : frameworkChildren(this)) {
        const Rect r = child->getContentRectInWorld();
        minX = std::min(minX, r.origin.x);
        minY = std::min(minY, r.origin.y);
        maxX = std::max(maxX, r.origin.x + r.size.width);
        maxY = std::max(maxY, r.origin.y + r.size.height);
    }
    // Still at the start value: no framework child was found and the hook left minX alone. Only
    // minX is tested, so a hook that sets just the other edges has no effect without such a child.
    if (minX == kEdgeStart) return getSelfRectInWorld();
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

Rect QZLayer::getContentRectInNode() {
    return getWorldToNodeAffineTransform().applyToRect(getContentRectInWorld());
}

engine::Size QZLayer::getContentScaleSize() {
    // Measured in world space, so the scale of the layer and its ancestors is included.
    return getContentRectInWorld().size;
}

// --- cloning ---

QZBase* QZLayer::clone(bool withEvents, bool deep) {
    // Makes a plain QZLayer; a subclass that does not override this gets a copy without its own
    // type.
    QZLayer* copy = QZLayer::create();
    if (!copy) {
        engine::Log::print("QZUtils", "%s: %s", "QZLayer::clone", "the copy could not be created");
        return nullptr;
    }
    copy->setContentSize(_contentSize);
    copy->setIgnoreAnchorPointForPosition(_ignoreAnchorPointForPosition);
    copyProperties(this, copy, withEvents);
    // Asked for only when this layer has a protected node, because getProtectedNode would create
    // one in the copy.
    if (_protectedNode) cloneSubNodes(_protectedNode, copy->getProtectedNode(), withEvents, deep);
    cloneSubNodes(this, copy, withEvents, deep);
    return copy;
}
