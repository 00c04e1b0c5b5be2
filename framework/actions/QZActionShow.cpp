/*
 * Makes the node handed in at creation visible when the action updates, rather than the action's
 * target; a null node is skipped.
 */
#include "framework/actions/QZActionShow.h"

#include "engine/core/Node.h"

QZActionShow* QZActionShow::create(engine::Node* node) {
    return engine::createAndInit<QZActionShow>(node);
}

bool QZActionShow::init(engine::Node* node) {
    _node = node;
    return true;
}

QZActionShow* QZActionShow::clone() const {
    return create(_node);
}

void QZActionShow::update(float) {
    if (_node) _node->setVisible(true);
}

QZActionShow::~QZActionShow() = default;
