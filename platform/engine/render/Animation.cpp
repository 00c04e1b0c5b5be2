/*
 * Holds the data of a frame animation: an ordered list of frames, each pairing a sprite frame with
 * a delay in units. Frames enter through addFrame, which takes a reference and adds to the running
 * delay total, and the factories and clone use the same route so that the total matches the list.
 * Playback is left to the code that reads this data.
 */
#include "engine/render/Animation.h"

#include "engine/render/SpriteFrame.h"

namespace engine {

AnimationFrame* AnimationFrame::create(SpriteFrame* frame, float delayUnits) {
    return createAndInit<AnimationFrame>(frame, delayUnits);
}

bool AnimationFrame::init(SpriteFrame* frame, float delayUnits) {
    // Refusing null here means an initialised frame has a sprite frame to show.
    if (!frame) return false;
    frame->retain();
    _frame = frame;
    _delayUnits = delayUnits;
    return true;
}

AnimationFrame::~AnimationFrame() {
    safeRelease(_frame);
}

// The copy is a new frame object that shares the same sprite frame.
AnimationFrame* AnimationFrame::clone() const {
    return create(_frame, _delayUnits);
}

Animation* Animation::create() {
    return createAndInit<Animation>();
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops) {
    Animation* a = create();
    for (SpriteFrame* f : frames) a->addSpriteFrame(f);
    a->_delayPerUnit = delayPerUnit;
    a->_loops = loops;
    return a;
}

Animation* Animation::create(const std::vector<AnimationFrame*>& frames, float delayPerUnit, unsigned loops) {
    Animation* a = create();
    for (AnimationFrame* f : frames) a->addFrame(f);
    a->_delayPerUnit = delayPerUnit;
    a->_loops = loops;
    return a;
}

// Balances the retain made in addFrame, once per list entry.
Animation::~Animation() {
    for (AnimationFrame* f : _frames) f->release();
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (frame) addFrame(AnimationFrame::create(frame, 1));
}

// The same frame may be added more than once; each entry holds its own reference and adds its own
// delay.
void Animation::addFrame(AnimationFrame* frame) {
    if (!frame) return;
    frame->retain();
    _frames.push_back(frame);
    // The delay is read once, on adding, and getDuration depends on this sum. Code that fills
    // _frames by another path must update it too.
    _totalDelayUnits += frame->getDelayUnits();
}

Animation* Animation::clone() const {
    Animation* a = create();
    // Going through addFrame rebuilds the delay total, which is why it isn't copied below with the
    // other settings.
    for (AnimationFrame* f : _frames) a->addFrame(f->clone());
    a->_delayPerUnit = _delayPerUnit;
    a->_loops = _loops;
    a->_restoreOriginalFrame = _restoreOriginalFrame;
    return a;
}

}  // namespace engine
