/*
 * Keeps a process-wide table of animations by name. getInstance creates the table on first use,
 * and each entry holds one reference from addAnimation until it is replaced, removed or the table
 * is destroyed.
 */
#include "engine/render/AnimationCache.h"

#include "engine/render/Animation.h"

namespace engine {

namespace {
AnimationCache* sInstance = nullptr;
}

AnimationCache* AnimationCache::getInstance() {
    if (!sInstance) sInstance = new AnimationCache();
    return sInstance;
}

// Clearing the pointer lets a later getInstance build a new, empty cache.
void AnimationCache::destroyInstance() {
    delete sInstance;
    sInstance = nullptr;
}

AnimationCache::~AnimationCache() {
    for (auto& e : _animations) e.second->release();
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (!animation) return;
    // Retain comes before the release of the old entry, so adding the same animation again under
    // its name can't destroy it in between.
    animation->retain();
    auto it = _animations.find(name);
    if (it != _animations.end()) {
        it->second->release();
        it->second = animation;
    } else {
        _animations.emplace(name, animation);
    }
}

// The pointer is not retained for the caller, who must retain it to keep it past a removal or
// replacement.
Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto it = _animations.find(name);
    return it == _animations.end() ? nullptr : it->second;
}

void AnimationCache::removeAnimation(const std::string& name) {
    auto it = _animations.find(name);
    if (it == _animations.end()) return;
    // The release has to come before the erase, which invalidates the iterator.
    it->second->release();
    _animations.erase(it);
}

}  // namespace engine
