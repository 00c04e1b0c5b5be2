/*
 * Blends a node's colour between key frames: entry sets the key's colour and stores one signed
 * difference per channel, from which each apply rebuilds the whole colour.
 */
#include "timeline/ColorFrame.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"

namespace engine {
namespace timeline {

Frame* ColorFrame::clone() {
    ColorFrame* copy = ColorFrame::create();
    copy->cloneProperty(*this);
    copy->_color = _color;
    return copy;
}

void ColorFrame::onEnter(Frame* next, int) {
    Node* node = getNode();
    if (!node) return;
    node->setColor(_color);
    auto* other = dynamic_cast<ColorFrame*>(next);
    if (_tween && other) {
        // Subtracted as floats to keep the sign: red 255 to 55 stores -200, and eased 0.25 gives
        // 205.
        _deltaR = float(other->_color.r) - float(_color.r);
        _deltaG = float(other->_color.g) - float(_color.g);
        _deltaB = float(other->_color.b) - float(_color.b);
    } else {
        _deltaR = _deltaG = _deltaB = 0;
    }
}

void ColorFrame::onApply(float eased) {
    Node* node = getNode();
    if (!node) return;
    node->setColor(Color3B(lerpChannel(_color.r, _deltaR, eased), lerpChannel(_color.g, _deltaG, eased),
                           lerpChannel(_color.b, _deltaB, eased)));
}

}  // namespace timeline
}  // namespace engine
