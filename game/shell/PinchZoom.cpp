/*
 * Turns the change in distance between two fingers into scale steps on a node. pinchMove finds the
 * second finger and passes the new distance to the caller's step through zoomAround, which sets
 * the anchor before the step runs. No state is kept here, so the caller must hand each returned
 * distance back on the next move.
 */
#include "game/shell/PinchZoom.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/input/Touch.h"
#include "framework/utils/QZUtils.h"

using engine::Vec2;

engine::Touch* PinchZoom::otherTouch(const std::vector<engine::Touch*>& touches, int trackedId) {
    for (engine::Touch* t : touches)
        if (t && t->getID() != trackedId) return t;
    return nullptr;
}

double PinchZoom::distance(const Vec2& a, const Vec2& b) {
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

bool PinchZoom::scaleStep(engine::Node* node, double d, double lastDistance, float minScale, float maxScale,
                          const CoverTest& covers) {
    if (!node) return false;
    const double width = engine::Director::getInstance()->getWinSize().width;
    if (width <= 0) return false;
    // On a window 1000 wide, fingers going from 200 to 250 apart give 1 + 2 * 50 / 1000 = 1.1, so
    // scale 1.0 becomes 1.1 if the limits allow it.
    const double factor = 1.0 + 2.0 * (d - lastDistance) / width;
    const float scale = std::clamp(static_cast<float>(node->getScaleX() * factor), minScale, maxScale);
    if (covers && !covers(node->getPosition(), scale)) return false;
    node->stopAllActions();
    node->setScale(scale);
    return true;
}

void PinchZoom::zoomAround(engine::Node* node, const Vec2& first, const Vec2& second,
                           const std::function<bool()>& step) {
    if (!node || !step) return;
    node->stopAllActions();
    const engine::Size size = node->getContentSize();
    const Vec2 centre = first + (second - first) * 0.5f;
    // A zero-size node has no anchor between the fingers; it zooms around its own.
    if (size.width > 0 && size.height > 0) {
        const Vec2 local = node->convertToNodeSpace(centre);
        QZUtils::setNodeAnchorPoint(node, Vec2(local.x / size.width, local.y / size.height));
    }
    if (step()) return;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // The strict comparisons below leave this bottom-right corner also for a midpoint exactly on a
    // centre line.
    Vec2 corner(1, 0);
    if (centre.x > win.width / 2 && centre.y > win.height / 2)
        corner = Vec2(1, 1);
    else if (centre.x < win.width / 2 && centre.y > win.height / 2)
        corner = Vec2(0, 1);
    else if (centre.x < win.width / 2 && centre.y < win.height / 2)
        corner = Vec2(0, 0);
    QZUtils::setNodeAnchorPoint(node, corner);
    step();
}

double PinchZoom::pinchMove(engine::Node* node, const std::vector<engine::Touch*>& touches, int trackedId,
                            const Vec2& trackedPoint, double lastDistance, bool zoomAble,
                            const std::function<bool(double)>& step) {
    engine::Touch* other = otherTouch(touches, trackedId);
    if (!other) return lastDistance;
    const Vec2 second = other->getLocation();
    const double d = distance(trackedPoint, second);
    // A last distance of 0 means none is known yet, so this move only records one.
    if (lastDistance != 0 && zoomAble)
        zoomAround(node, trackedPoint, second, [&step, d]() { return step(d); });
    // Returned even when the step was refused, so the next move measures only its own change.
    return d;
}

void PinchZoom::resetAnchor(engine::Node* node) {
    if (node) QZUtils::setNodeAnchorPoint(node, Vec2(0.5f, 0.5f));
}
