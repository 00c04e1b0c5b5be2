/*
 * Writes both scales on entry and keeps their distance to the next scale key, from which onApply
 * computes each in-between value.
 */
#include "timeline/ScaleFrame.h"

#include "engine/core/Node.h"

namespace engine {
namespace timeline {

Frame* ScaleFrame::clone() {
    ScaleFrame* copy = ScaleFrame::create();
    copy->cloneProperty(*this);
    copy->_scaleX = _scaleX;
    copy->_scaleY = _scaleY;
    return copy;
}

void ScaleFrame::onEnter(Frame* next, int) {
    Node* node = getNode();
    if (!node) return;
    node->setScaleX(_scaleX);
    node->setScaleY(_scaleY);
    auto* other = dynamic_cast<ScaleFrame*>(next);
    if (_tween && other) {
        _deltaX = other->_scaleX - _scaleX;
        _deltaY = other->_scaleY - _scaleY;
    } else {
        // Zero deltas also clear those of an earlier entry, so onApply then keeps writing this
        // key's own scale.
        _deltaX = _deltaY = 0;
    }
}

void ScaleFrame::onApply(float eased) {
    Node* node = getNode();
    if (!node) return;
    node->setScaleX(_scaleX + _deltaX * eased);
    node->setScaleY(_scaleY + _deltaY * eased);
}

}  // namespace timeline
}  // namespace engine
