/*
 * Writes the stored z-order once on entry; integer orders are not tweened, so the value jumps at
 * the key frame.
 */
#include "timeline/ZOrderFrame.h"

#include "engine/core/Node.h"

namespace engine {
namespace timeline {

Frame* ZOrderFrame::clone() {
    ZOrderFrame* copy = ZOrderFrame::create();
    copy->cloneProperty(*this);
    copy->_zOrder = _zOrder;
    return copy;
}

void ZOrderFrame::onEnter(Frame*, int) {
    if (Node* node = getNode()) node->setLocalZOrder(_zOrder);
}

}  // namespace timeline
}  // namespace engine
