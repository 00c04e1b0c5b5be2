/*
 * Turns an action's progress into a time within an animation and writes the sampled transforms
 * into the sprite's pose. startWithTarget() works out once which target node each channel drives,
 * and update() then uses that table every frame. The table is empty for an unsuitable target,
 * which makes update() do nothing.
 */
#include "engine/3d/Animate3D.h"

#include <algorithm>

#include "engine/3d/Animation3D.h"
#include "engine/3d/Model3D.h"
#include "engine/3d/Sprite3D.h"

namespace engine {

Animate3D* Animate3D::create(Animation3D* animation) {
    return animation ? create(animation, 0, animation->getDuration()) : nullptr;
}

Animate3D* Animate3D::create(Animation3D* animation, float fromTime, float duration) {
    if (!animation) return nullptr;
    auto* action = new (std::nothrow) Animate3D();
    if (!action) return nullptr;
    action->initWithDuration(duration);
    action->_animation = animation;
    // Held until the destructor, so the raw pointer stays valid for the action's whole life.
    animation->retain();
    action->_fromTime = std::max(0.0f, fromTime);
    action->autorelease();
    return action;
}

Animate3D::~Animate3D() {
    safeRelease(_animation);
}

void Animate3D::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The action may be started again on another target, so the old table must go first.
    _nodeOfChannel.clear();
    auto* sprite = dynamic_cast<Sprite3D*>(target);
    if (!sprite || !sprite->getModel()) return;
    const Model3D& source = *_animation->getModel();
    const Model3D& own = *sprite->getModel();
    const Model3D::Animation& anim = source.animations[static_cast<size_t>(_animation->getIndex())];
    for (const Model3D::Channel& ch : anim.channels) {
        // Node indices only mean something within one model. When both sides share the same object
        // the index is used directly; otherwise the node is looked up by name.
        const int node =
            &source == &own ? ch.node : own.findNode(source.nodes[static_cast<size_t>(ch.node)].name);
        // Misses are stored too, to keep the table parallel to the channel list.
        _nodeOfChannel.push_back(node);
    }
}

void Animate3D::update(float t) {
    auto* sprite = dynamic_cast<Sprite3D*>(_target);
    if (!sprite || _nodeOfChannel.empty()) return;
    const Model3D& model = *_animation->getModel();
    const Model3D::Animation& anim = model.animations[static_cast<size_t>(_animation->getIndex())];
    const float progress = _reversed ? 1 - t : t;
    // With fromTime 1 and duration 2, t = 0.25 samples at 1.5 seconds, or at 2.5 when reversed.
    // Times past the animation's end stay on its last moment.
    const float seconds = std::min(anim.duration, _fromTime + progress * _duration);
    const Model3D& own = *sprite->getModel();
    for (size_t c = 0; c < anim.channels.size() && c < _nodeOfChannel.size(); ++c) {
        const int node = _nodeOfChannel[c];
        if (node < 0) continue;
        // The local transform comes from the target's own model, not from the one the animation
        // was read from.
        const Mat4& bind = own.nodes[static_cast<size_t>(node)].local;
        sprite->setPoseNodeTransform(static_cast<size_t>(node),
                                     Model3D::sampleChannel(anim.channels[c], seconds, bind));
    }
}

Animate3D* Animate3D::clone() const {
    Animate3D* copy = create(_animation, _fromTime, _duration);
    if (copy) copy->_reversed = _reversed;
    return copy;
}

// Only the direction flag flips, so reversing twice gives the original direction. The node table
// isn't copied; the new action builds its own when started.
Animate3D* Animate3D::reverse() const {
    Animate3D* copy = create(_animation, _fromTime, _duration);
    if (copy) copy->_reversed = !_reversed;
    return copy;
}

}  // namespace engine
