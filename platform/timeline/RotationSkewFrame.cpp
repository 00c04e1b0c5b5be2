/*
 * Holds both skews as start value plus delta: onEnter computes the deltas that onApply scales, so
 * entry has to come first.
 */
#include "timeline/RotationSkewFrame.h"

#include "engine/core/Node.h"

namespace engine {
namespace timeline {

Frame* RotationSkewFrame::clone() {
    RotationSkewFrame* copy = RotationSkewFrame::create();
    copy->cloneProperty(*this);
    copy->_skewX = _skewX;
    copy->_skewY = _skewY;
    return copy;
}

void RotationSkewFrame::onEnter(Frame* next, int) {
    Node* node = getNode();
    if (!node) return;
    node->setRotationSkewX(_skewX);
    node->setRotationSkewY(_skewY);
    auto* other = dynamic_cast<RotationSkewFrame*>(next);
    if (_tween && other) {
        // Plain subtraction, with no wrap at 360: from 350 to 10 the delta is -340, so the node
        // turns backwards instead of 20 degrees on.
        _deltaX = other->_skewX - _skewX;
        _deltaY = other->_skewY - _skewY;
    } else {
        _deltaX = _deltaY = 0;
    }
}

void RotationSkewFrame::onApply(float eased) {
    Node* node = getNode();
    if (!node) return;
    node->setRotationSkewX(_skewX + _deltaX * eased);
    node->setRotationSkewY(_skewY + _deltaY * eased);
}

}  // namespace timeline
}  // namespace engine
