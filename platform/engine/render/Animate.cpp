/*
 * Drives a sprite through the frames of an Animation as the action's progress runs from 0 to 1.
 * init turns the frame delays into start times within one loop, startWithTarget resets the
 * playback state and may save the sprite's current frame, update picks and shows a frame, and stop
 * puts the saved frame back. The Animation is retained for the life of the action, the saved frame
 * just between start and stop.
 */
#include "engine/render/Animate.h"

#include <algorithm>

#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"

namespace engine {

Animate* Animate::create(Animation* animation) {
    return createAndInit<Animate>(animation);
}

bool Animate::init(Animation* animation) {
    if (!animation) return false;
    animation->retain();
    _animation = animation;
    initWithDuration(animation->getDuration() * animation->getLoops());
    // Start times are fractions of one loop: delays of 1, 2 and 1 units give 0, 0.25 and 0.75.
    // When the units don't add up to a positive number the starts are all 0, which avoids a
    // division by zero. They are computed once, here, so set up the animation's frames first.
    float units = animation->getTotalDelayUnits();
    float accumulated = 0;
    for (AnimationFrame* f : animation->getFrames()) {
        _splitTimes.push_back(units > 0 ? accumulated / units : 0);
        accumulated += f->getDelayUnits();
    }
    return true;
}

Animate::~Animate() {
    // Either pointer can still be null here: init may have refused a null animation, or no frame
    // was saved.
    safeRelease(_animation);
    safeRelease(_originalFrame);
}

// The copy gets its own Animation, so changing the loops or frames of one does not affect the
// other.
Animate* Animate::clone() const {
    return create(_animation->clone());
}

// Each delay travels with its frame, so delays of 1, 2, 3 play as 3, 2, 1. The frame objects are
// cloned but still refer to the same sprite frames.
Animate* Animate::reverse() const {
    std::vector<AnimationFrame*> frames(_animation->getFrames().rbegin(), _animation->getFrames().rend());
    std::vector<AnimationFrame*> copies;
    for (AnimationFrame* f : frames) copies.push_back(f->clone());
    Animation* reversed = Animation::create(copies, _animation->getDelayPerUnit(), _animation->getLoops());
    reversed->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
    return create(reversed);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    safeRelease(_originalFrame);
    if (auto* sprite = dynamic_cast<Sprite*>(target)) {
        if (_animation->getRestoreOriginalFrame()) {
            // The sprite is about to be given other frames, so the action needs its own reference
            // to keep this one alive until stop.
            _originalFrame = sprite->getSpriteFrame();
            safeRetain(_originalFrame);
        }
    }
    // -1 matches no frame index, so the first update is sure to set a frame on the sprite.
    _currentIndex = -1;
    _executedLoops = 0;
}

void Animate::stop() {
    if (_originalFrame && _animation->getRestoreOriginalFrame()) {
        if (auto* sprite = dynamic_cast<Sprite*>(_target)) sprite->setSpriteFrame(_originalFrame);
    }
    safeRelease(_originalFrame);
    ActionInterval::stop();
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(_target);
    const auto& frames = _animation->getFrames();
    if (!sprite || frames.empty()) return;
    // A loop count of 0 is treated as 1 here.
    const unsigned loops = std::max(1u, _animation->getLoops());
    float local = t;
    if (t < 1.0f) {
        // With 2 loops of four equal frames, t = 0.6 gives scaled = 1.2, so loop is 1, local is
        // about 0.2 and frame 0 is shown.
        float scaled = t * loops;
        unsigned loop = static_cast<unsigned>(scaled);
        if (loop > _executedLoops) {
            // Forgetting the index makes the new loop set its frame again, even when it is the one
            // shown last.
            _currentIndex = -1;
            _executedLoops = loop;
        }
        local = scaled - loop;
    }
    // Starts never decrease while delays are non-negative, so the last match wins; among frames
    // with equal starts that is the latest.
    int index = 0;
    for (size_t i = 0; i < _splitTimes.size(); ++i)
        if (_splitTimes[i] <= local) index = static_cast<int>(i);
    // The end is handled apart from looping, since wrapping t = 1 would give local = 0 and jump
    // back to the first frame.
    if (t >= 1.0f) index = static_cast<int>(frames.size()) - 1;
    if (index != _currentIndex) {
        sprite->setSpriteFrame(frames[index]->getSpriteFrame());
        _currentIndex = index;
    }
}

}  // namespace engine
