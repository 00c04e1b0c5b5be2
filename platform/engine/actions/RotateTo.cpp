#include "engine/actions/RotateTo.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/Node.h"

namespace engine {

namespace {

// Start angle folded into (-360, 360) and the signed turn in [-180, 180] that reaches `end`.
void shortestTurn(float start, float end, float& foldedStart, float& delta) {
    foldedStart = std::fmod(start, 360.0f);
    delta = std::fmod(end - foldedStart, 360.0f);
    if (delta > 180) delta -= 360;
    if (delta < -180) delta += 360;
}

}  // namespace

RotateTo* RotateTo::create(float duration, float degrees) {
    return createAndInit<RotateTo>(duration, degrees, degrees);
}

RotateTo* RotateTo::create(float duration, float degreesX, float degreesY) {
    return createAndInit<RotateTo>(duration, degreesX, degreesY);
}

bool RotateTo::init(float duration, float degreesX, float degreesY) {
    initWithDuration(duration);
    _endX = degreesX;
    _endY = degreesY;
    return true;
}

RotateTo* RotateTo::clone() const {
    return create(_duration, _endX, _endY);
}

RotateTo* RotateTo::reverse() const {
    ENGINE_LOG("RotateTo::reverse: an absolute rotation has no reverse");
    return nullptr;
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    shortestTurn(target->getRotationSkewX(), _endX, _startX, _deltaX);
    shortestTurn(target->getRotationSkewY(), _endY, _startY, _deltaY);
}

void RotateTo::update(float t) {
    if (!_target) return;
    if (std::fabs(t - 1) < 1e-6f) {
        // Land on the angle asked for, not on an equivalent one a turn away (350 -> 10 ends at
        // 10, not 370): callers compare the rotation with what they set.
        _target->setRotationSkewX(_endX);
        _target->setRotationSkewY(_endY);
        return;
    }
    _target->setRotationSkewX(_startX + _deltaX * t);
    _target->setRotationSkewY(_startY + _deltaY * t);
}

}  // namespace engine
