/*
 * Moves a node's anchor point between key frames: entry sets the key's own anchor and stores the
 * offset to the next one, and each apply adds the eased share of it.
 */
#include "timeline/AnchorPointFrame.h"

#include "engine/core/Node.h"

namespace engine {
namespace timeline {

Frame* AnchorPointFrame::clone() {
    AnchorPointFrame* copy = AnchorPointFrame::create();
    copy->cloneProperty(*this);
    copy->_anchor = _anchor;
    return copy;
}

void AnchorPointFrame::onEnter(Frame* next, int) {
    Node* node = getNode();
    if (!node) return;
    node->setAnchorPoint(_anchor);
    auto* other = dynamic_cast<AnchorPointFrame*>(next);
    if (_tween && other) {
        _delta = Vec2(other->_anchor.x - _anchor.x, other->_anchor.y - _anchor.y);
    } else {
        // Clears the offset of an earlier entry, so a last key frame with tween on holds its
        // anchor.
        _delta = Vec2();
    }
}

void AnchorPointFrame::onApply(float eased) {
    Node* node = getNode();
    if (!node) return;
    node->setAnchorPoint(Vec2(_anchor.x + _delta.x * eased, _anchor.y + _delta.y * eased));
}

}  // namespace timeline
}  // namespace engine
