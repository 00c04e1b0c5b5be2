#include "timeline/ColorFrame.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"

namespace engine {
namespace timeline {

namespace {

// Rounds and clamps an interpolated 0..255 channel; overshooting curves stay in range.
uint8_t channel(uint8_t from, float delta, float eased) {
    float value = std::round(float(from) + delta * eased);
    return static_cast<uint8_t>(std::min(255.0f, std::max(0.0f, value)));
}

}  // namespace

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
    node->setColor(Color3B(channel(_color.r, _deltaR, eased), channel(_color.g, _deltaG, eased), channel(_color.b, _deltaB, eased)));
}

}  // namespace timeline
}  // namespace engine
