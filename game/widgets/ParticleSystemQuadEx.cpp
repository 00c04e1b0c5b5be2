#include "game/widgets/ParticleSystemQuadEx.h"

ParticleSystemQuadEx* ParticleSystemQuadEx::create(const std::string& plist) {
    return engine::createWith<ParticleSystemQuadEx>(
        [&](ParticleSystemQuadEx* p) { return p->initWithFile(plist); });
}

void ParticleSystemQuadEx::followNode(engine::Node* node, const engine::Vec2& offset) {
    _followedNode = node;
    _offset = offset;
    // A running system updates every frame already; one that is not running starts on entering.
    if (node && isRunning()) scheduleUpdate();
}

void ParticleSystemQuadEx::update(float dt) {
    // A finished system with auto-remove leaves its parent inside the particle update, which may
    // free it: the rest of this step still reads it.
    engine::RefPtr<ParticleSystemQuadEx> keep(this);
    ParticleSystem::update(dt);
    if (!_followedNode || !_followedNode->isRunning() || !isRunning()) return;
    engine::Node* followedParent = _followedNode->getParent();
    const engine::Vec2 world = followedParent
                                   ? followedParent->convertToWorldSpace(_followedNode->getPosition())
                                   : _followedNode->getPosition();
    engine::Node* parent = getParent();
    const engine::Vec2 target = (parent ? parent->convertToNodeSpace(world) : world) + _offset;
    if (target != getPosition()) setPosition(target);
}
