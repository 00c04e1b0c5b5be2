/*
 * Replays stored actions on their nodes, pairing the two lists by index. Stopping and polling go
 * by action tag, not by pointer, so another action with the same tag on that node is affected too.
 */
#include "framework/layout/QZJsonAnimation.h"

#include "engine/actions/Action.h"
#include "engine/core/Node.h"

QZJsonAnimation::~QZJsonAnimation() {
    for (engine::Action* action : _actions) action->release();
}

void QZJsonAnimation::addNodeAction(engine::Node* node, engine::Action* action) {
    action->retain();
    _nodes.push_back(node);
    _actions.push_back(action);
}

void QZJsonAnimation::playAnimation(bool stopOthers) {
    for (size_t i = 0; i < _nodes.size(); ++i) {
        engine::Node* node = _nodes[i];
        if (stopOthers) {
            node->stopAllActions();
        } else {
            // Every action of the tag, so that this record's action never runs twice at once.
            node->stopAllActionsByTag(_actions[i]->getTag());
        }
        // The reference taken in addNodeAction keeps the action alive through the stop above, so
        // the same object can run again.
        node->runAction(_actions[i]);
    }
}

void QZJsonAnimation::stopAnimation() {
    for (size_t i = 0; i < _nodes.size(); ++i) _nodes[i]->stopAllActionsByTag(_actions[i]->getTag());
}

bool QZJsonAnimation::isAnimationPlaying() const {
    for (size_t i = 0; i < _nodes.size(); ++i) {
        if (_nodes[i]->getActionByTag(_actions[i]->getTag())) return true;
    }
    return false;
}
