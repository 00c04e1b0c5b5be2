/*
 * Keeps a z-order and applies it to the action's own target when the instant action updates;
 * without a target nothing happens.
 */
#include "framework/actions/QZActionSetZOrder.h"

#include "engine/core/Node.h"

QZActionSetZOrder* QZActionSetZOrder::create(int zOrder) {
    return engine::createAndInit<QZActionSetZOrder>(zOrder);
}

bool QZActionSetZOrder::init(int zOrder) {
    _zOrder = zOrder;
    return true;
}

QZActionSetZOrder* QZActionSetZOrder::clone() const {
    return create(_zOrder);
}

void QZActionSetZOrder::update(float) {
    if (_target) _target->setLocalZOrder(_zOrder);
}

QZActionSetZOrder::~QZActionSetZOrder() = default;
