/*
 * Writes the stored visibility once on entry; it takes no part in tweening, so the value holds
 * until something changes it.
 */
#include "timeline/VisibleFrame.h"

#include "engine/core/Node.h"

namespace engine {
namespace timeline {

Frame* VisibleFrame::clone() {
    VisibleFrame* copy = VisibleFrame::create();
    copy->cloneProperty(*this);
    copy->_visible = _visible;
    return copy;
}

void VisibleFrame::onEnter(Frame*, int) {
    if (Node* node = getNode()) node->setVisible(_visible);
}

}  // namespace timeline
}  // namespace engine
