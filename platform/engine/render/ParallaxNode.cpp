/*
 * Moves children at a fraction of the node's own movement. Each child has an entry with a ratio
 * and an offset, made when it is added and dropped when it is removed. visit() compares the node's
 * summed position with the last one used and, if it changed, repositions the children before they
 * are visited.
 */
#include "engine/render/ParallaxNode.h"

#include <algorithm>

namespace engine {

void ParallaxNode::remember(Node* child, const Vec2& ratio, const Vec2& offset) {
    // A child already listed gets its values replaced, so it has a single entry.
    for (Entry& e : _entries)
        if (e.child == child) {
            e.ratio = ratio;
            e.offset = offset;
            return;
        }
    _entries.push_back({child, ratio, offset});
    _lastPosition = Vec2(-1e30f, -1e30f);  // place the new child at the next visit
}

void ParallaxNode::addChild(Node* child, int z, const Vec2& ratio, const Vec2& offset) {
    if (!child) {
        Node::addChild(child, z, child ? child->getTag() : INVALID_TAG);
        return;
    }
    Node::addChild(child, z, child->getTag());
    // If the base class did not attach the child, it gets no entry and is not moved.
    if (child->getParent() != this) return;
    remember(child, ratio, offset);
    const Vec2 p = absolutePosition();
    // -p cancels the node's own position and p * ratio puts back a share of it. With p.x = 100,
    // ratio 0.5 and offset 10 the child goes to -40, which is 60 in absolute terms.
    child->setPosition(-p.x + p.x * ratio.x + offset.x, -p.y + p.y * ratio.y + offset.y);
}

void ParallaxNode::addChild(Node* child, int localZOrder, int tag) {
    Node::addChild(child, localZOrder, tag);
    // Ratio 1 with no offset follows the node fully: visit() places such a child at (0, 0) within
    // it.
    if (child && child->getParent() == this) remember(child, Vec2(1, 1), Vec2());
}

void ParallaxNode::addChild(Node* child, int localZOrder, const std::string& name) {
    Node::addChild(child, localZOrder, name);
    if (child && child->getParent() == this) remember(child, Vec2(1, 1), Vec2());
}

void ParallaxNode::removeChild(Node* child, bool cleanup) {
    // Entries are plain pointers, so they go before the base class lets go of the child.
    _entries.erase(std::remove_if(_entries.begin(), _entries.end(),
                                  [child](const Entry& e) { return e.child == child; }),
                   _entries.end());
    Node::removeChild(child, cleanup);
}

void ParallaxNode::removeAllChildrenWithCleanup(bool cleanup) {
    _entries.clear();
    Node::removeAllChildrenWithCleanup(cleanup);
}

namespace {
// Shared by all parallax nodes and added to their position, so a change moves children at the next
// visit.
Vec2 s_visitOffset;
}

void ParallaxNode::setVisitOffset(const Vec2& offset) {
    s_visitOffset = offset;
}

const Vec2& ParallaxNode::getVisitOffset() {
    return s_visitOffset;
}

// Adds up positions only; scale and rotation of the ancestors are not taken into account.
Vec2 ParallaxNode::absolutePosition() const {
    Vec2 p(_position.x + s_visitOffset.x, _position.y + s_visitOffset.y);
    for (const Node* n = _parent; n; n = n->getParent()) {
        p.x += n->getPosition().x;
        p.y += n->getPosition().y;
    }
    return p;
}

void ParallaxNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    const Vec2 p = absolutePosition();
    if (p.x != _lastPosition.x || p.y != _lastPosition.y) {
        for (const Entry& e : _entries)
            e.child->setPosition(-p.x + p.x * e.ratio.x + e.offset.x, -p.y + p.y * e.ratio.y + e.offset.y);
        _lastPosition = p;
    }
    Node::visit(renderer, parentTransform, parentFlags);
}

}  // namespace engine
