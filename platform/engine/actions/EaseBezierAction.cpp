/*
 * Remaps progress through a cubic Bezier of four plain values, which are handed on to clones and,
 * mirrored, to reverses.
 */
#include "engine/actions/EaseBezierAction.h"

#include "engine/actions/Tween.h"

namespace engine {

EaseBezierAction* EaseBezierAction::create(ActionInterval* action, float p0, float p1, float p2, float p3) {
    return createAndInit<EaseBezierAction>(action, p0, p1, p2, p3);
}

bool EaseBezierAction::init(ActionInterval* action, float p0, float p1, float p2, float p3) {
    setBezierParameters(p0, p1, p2, p3);
    return ActionEase::init(action);
}

void EaseBezierAction::setBezierParameters(float p0, float p1, float p2, float p3) {
    _p0 = p0;
    _p1 = p1;
    _p2 = p2;
    _p3 = p3;
}

EaseBezierAction* EaseBezierAction::clone() const {
    ActionInterval* c = cloneInner("EaseBezierAction");
    // A null inner copy is passed on as null instead of being wrapped.
    return c ? create(c, _p0, _p1, _p2, _p3) : nullptr;
}

ActionEase* EaseBezierAction::reverse() const {
    ActionInterval* r = reverseInner("EaseBezierAction");
    // Each value p becomes 1 - p and the order flips, so 0, 0.2, 0.7, 1 turns into 0, 0.3, 0.8, 1.
    return r ? create(r, 1 - _p3, 1 - _p2, 1 - _p1, 1 - _p0) : nullptr;
}

float EaseBezierAction::ease(float t) const {
    return tween::cubicBezier(t, _p0, _p1, _p2, _p3);
}

}  // namespace engine
