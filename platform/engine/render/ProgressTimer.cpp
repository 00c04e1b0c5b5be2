/*
 * Shows part of a sprite by narrowing its texture rectangle and moving it to match. The setters
 * clamp their input and call updateBar(), which gets the shown part from shownFraction() and
 * applies it to the sprite. Every cut starts from _fullRect, so cuts do not add up.
 */
#include "engine/render/ProgressTimer.h"

#include <algorithm>

#include "engine/render/Sprite.h"

namespace engine {

namespace {

// With the arguments in this order a NaN compares false and comes out as 0.
float clamp01(float v) {
    return std::min(1.0f, std::max(0.0f, v));
}

}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    if (!sprite) return nullptr;
    return createWith<ProgressTimer>([sprite](ProgressTimer* t) { return t->initWithSprite(sprite); });
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!sprite || !Node::init()) return false;
    _sprite = sprite;
    _sprite->retain();
    // Read before the first updateBar(), which overwrites the sprite's rectangle.
    _fullRect = sprite->getTextureRect();
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(sprite->getContentSize());
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    // With the anchor in the lower left corner, the position set in updateBar() is that corner of
    // the shown part.
    _sprite->setAnchorPoint(Vec2(0, 0));
    addChild(_sprite);
    updateBar();
    return true;
}

ProgressTimer::~ProgressTimer() {
    if (_sprite) _sprite->release();
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) {
    _midpoint = Vec2(clamp01(midpoint.x), clamp01(midpoint.y));
    updateBar();
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) {
    _rate = Vec2(clamp01(rate.x), clamp01(rate.y));
    updateBar();
}

void ProgressTimer::setPercentage(float percentage) {
    _percentage = std::min(100.0f, std::max(0.0f, percentage));
    updateBar();
}

Rect ProgressTimer::shownFraction(const Vec2& midpoint, const Vec2& rate, float percentage) {
    const float p = std::min(100.0f, std::max(0.0f, percentage)) / 100.0f;
    // Per axis the shown share runs from 1 (rate 0) to p (rate 1), grown around the midpoint.
    const float fx = 1 - clamp01(rate.x) * (1 - p);
    const float fy = 1 - clamp01(rate.y) * (1 - p);
    // Midpoint (0.5, 0), rate (1, 0) and 25 percent give fx 0.25, fy 1 and x = 0.5 * 0.75 = 0.375:
    // a full-height strip centred across the width.
    return Rect(clamp01(midpoint.x) * (1 - fx), clamp01(midpoint.y) * (1 - fy), fx, fy);
}

void ProgressTimer::updateBar() {
    if (!_sprite) return;
    const Rect f = shownFraction(_midpoint, _rate, _percentage);
    const float w = _fullRect.size.width, h = _fullRect.size.height;
    // At 0 percent an axis with rate 1 has no extent, so the sprite is hidden; with both rates 0
    // it stays whole.
    if (f.size.width <= 0 || f.size.height <= 0 || w <= 0 || h <= 0) {
        _sprite->setVisible(false);
        return;
    }
    _sprite->setVisible(true);
    // Picture rectangles run y down from the top; the shown part is measured y up.
    _sprite->setTextureRect(Rect(_fullRect.origin.x + f.origin.x * w,
                                 _fullRect.origin.y + (1 - f.origin.y - f.size.height) * h, f.size.width * w,
                                 f.size.height * h));
    _sprite->setPosition(f.origin.x * w, f.origin.y * h);
}

}  // namespace engine
