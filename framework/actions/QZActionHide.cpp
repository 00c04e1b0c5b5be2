/*
 * Hides the node handed in at creation when the instant action's update runs; with a null node the
 * update does nothing.
 */
#include "framework/actions/QZActionHide.h"

#include "engine/core/Node.h"

QZActionHide* QZActionHide::create(engine::Node* node) {
    return engine::createAndInit<QZActionHide>(node);
}

bool QZActionHide::init(engine::Node* node) {
    _node = node;
    return true;
}

QZActionHide* QZActionHide::clone() const {
    return create(_node);
}

void QZActionHide::update(float) {
    if (_node) _node->setVisible(false);
}

QZActionHide::~QZActionHide() = default;
