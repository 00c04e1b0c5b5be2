/*
 * Stores on entry the offset to the next position key, which onApply then scales by the eased
 * progress.
 */
#include "timeline/PositionFrame.h"

#include "engine/core/Node.h"

namespace engine {
namespace timeline {

Frame* PositionFrame::clone() {
    PositionFrame* copy = PositionFrame::create();
    copy->cloneProperty(*this);
    copy->_position = _position;
    return copy;
}

void PositionFrame::onEnter(Frame* next, int) {
    Node* node = getNode();
    if (!node) return;
    node->setPosition(_position);
    auto* other = dynamic_cast<PositionFrame*>(next);
    if (_tween && other) {
        // From (10, 0) to (30, 0) the delta is (20, 0), so an eased 0.25 gives x = 15.
        _delta = Vec2(other->_position.x - _position.x, other->_position.y - _position.y);
    } else {
        _delta = Vec2();
    }
}

void PositionFrame::onApply(float eased) {
    Node* node = getNode();
    if (!node) return;
    node->setPosition(Vec2(_position.x + _delta.x * eased, _position.y + _delta.y * eased));
}

}  // namespace timeline
}  // namespace engine
