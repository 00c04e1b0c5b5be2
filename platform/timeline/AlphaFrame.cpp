/*
 * Fades a node between two opacity key frames: entry sets this key's opacity and stores the signed
 * distance to the next, which later applies scale by eased progress.
 */
#include "timeline/AlphaFrame.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"

namespace engine {
namespace timeline {

Frame* AlphaFrame::clone() {
    AlphaFrame* copy = AlphaFrame::create();
    copy->cloneProperty(*this);
    copy->_alpha = _alpha;
    return copy;
}

void AlphaFrame::onEnter(Frame* next, int) {
    Node* node = getNode();
    if (!node) return;
    node->setOpacity(_alpha);
    auto* other = dynamic_cast<AlphaFrame*>(next);
    if (_tween && other) {
        // Signed, so fading 255 to 0 stores -255, and eased 0.5 gives 128.
        _delta = float(other->_alpha) - float(_alpha);
    } else {
        _delta = 0;
    }
}

void AlphaFrame::onApply(float eased) {
    Node* node = getNode();
    if (!node) return;
    node->setOpacity(lerpChannel(_alpha, _delta, eased));
}

}  // namespace timeline
}  // namespace engine
