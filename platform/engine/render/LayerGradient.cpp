/*
 * Shades the quad inherited from LayerColor by giving each corner its own mix of a start and an
 * end colour, which are then interpolated across the rectangle. Setters store a value and call
 * updateColor(), and the base class calls the same override when the displayed colour or opacity
 * changes. Geometry and drawing stay with LayerColor.
 */
#include "engine/render/LayerGradient.h"

#include <cmath>

namespace engine {

LayerGradient* LayerGradient::create() {
    return createAndInit<LayerGradient>();
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end) {
    return create(start, end, Vec2(0, -1));
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& vector) {
    return createWith<LayerGradient>([&](LayerGradient* l) { return l->initWithColor(start, end, vector); });
}

bool LayerGradient::init() {
    return initWithColor(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end) {
    return initWithColor(start, end, Vec2(0, -1));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector) {
    // These fields must be set before the base init, which calls the overridden updateColor() and
    // so reads them.
    _startColor = Color3B(start.r, start.g, start.b);
    _endColor = Color3B(end.r, end.g, end.b);
    _startOpacity = start.a;
    _endOpacity = end.a;
    _alongVector = vector;
    _compressed = true;
    // The node's opacity starts at 255 because it scales both ends later. Passing start.a here
    // would apply it twice: 128 would come out near 64.
    return LayerColor::initWithColor(Color4B(start.r, start.g, start.b, 255));
}

void LayerGradient::setStartColor(const Color3B& c) {
    _startColor = c;
    updateColor();
}
void LayerGradient::setEndColor(const Color3B& c) {
    _endColor = c;
    updateColor();
}
void LayerGradient::setStartOpacity(uint8_t o) {
    _startOpacity = o;
    updateColor();
}
void LayerGradient::setEndOpacity(uint8_t o) {
    _endOpacity = o;
    updateColor();
}
void LayerGradient::setVector(const Vec2& v) {
    _alongVector = v;
    updateColor();
}
void LayerGradient::setCompressedInterpolation(bool c) {
    _compressed = c;
    updateColor();
}

void LayerGradient::updateColor() {
    float length = std::sqrt(_alongVector.x * _alongVector.x + _alongVector.y * _alongVector.y);
    // A zero vector gives no direction and would divide by zero, so the corners keep the colours
    // they had.
    if (length == 0) return;
    const float root2 = std::sqrt(2.0f);
    float ux = _alongVector.x / length, uy = _alongVector.y / length;
    // Afterwards |ux| + |uy| equals root2, which keeps the shares below within 0 to 1. The vector
    // (0, -1) grows to (0, -1.414); a diagonal is already long enough. Uncompressed, (0, -1) gives
    // only about 0.85 at the top and 0.15 at the bottom.
    if (_compressed) {
        // Stretch the unit vector so that the corners reach the start and end colours exactly.
        float k = root2 / (std::fabs(ux) + std::fabs(uy));
        ux *= k;
        uy *= k;
    }
    // The node's opacity scales just the two alphas; red, green and blue come from the start and
    // end colours.
    const float opacity = _displayedOpacity / 255.0f;
    const float s[4] = {_startColor.r / 255.0f, _startColor.g / 255.0f, _startColor.b / 255.0f,
                        _startOpacity * opacity / 255.0f};
    const float e[4] = {_endColor.r / 255.0f, _endColor.g / 255.0f, _endColor.b / 255.0f,
                        _endOpacity * opacity / 255.0f};
    // Share of the start colour at a corner: 1 where the vector points away from it, 0 where it
    // points into it.
    auto mix = [&](float t) {
        Color4F c(e[0] + (s[0] - e[0]) * t, e[1] + (s[1] - e[1]) * t, e[2] + (s[2] - e[2]) * t,
                  e[3] + (s[3] - e[3]) * t);
        return c.toColor4B();
    };
    // For the compressed default vector, uy = -root2 gives 0 (end colour) at both bottom corners
    // and 1 (start colour) at both top ones. For (1, 1) the shares are 1 at bottom left, 0 at top
    // right and 0.5 at the other two.
    _quad.bl.colors = mix((root2 + ux + uy) / (2 * root2));
    _quad.br.colors = mix((root2 - ux + uy) / (2 * root2));
    _quad.tl.colors = mix((root2 + ux - uy) / (2 * root2));
    _quad.tr.colors = mix((root2 - ux - uy) / (2 * root2));
}

}  // namespace engine
