/*
 * Keeps key frames sorted and plays them in passes. stepToFrame finds the key in force, enters the
 * keys reached since the last step, then hands the segment's progress to the key that starts it.
 * Editing the key list ends the pass, because the pass remembers its place as an index.
 */
#include "timeline/Timeline.h"

#include <algorithm>
#include <cassert>

#include "engine/base/Log.h"
#include "engine/core/Node.h"
#include "timeline/ActionTimeline.h"
#include "timeline/Frame.h"

namespace engine {
namespace timeline {

Timeline::Timeline() = default;

void Timeline::setNode(Node* node) {
    if (node == _node) return;
    // Retain comes before release, so the new node survives even if the old one held its last
    // other reference.
    safeRetain(node);
    safeRelease(_node);
    _node = node;
}

Timeline::~Timeline() {
    safeRelease(_node);
    for (Frame* frame : _frames) {
        // A key frame retained elsewhere outlives the track, so its back pointer is cleared first.
        frame->setTimeline(nullptr);
        frame->release();
    }
}

void Timeline::addFrame(Frame* frame) {
    assert(frame && "Timeline::addFrame needs a key frame");
    assert(!frame->getTimeline() && "Timeline::addFrame: the key frame already belongs to a track");
    auto at = std::upper_bound(_frames.begin(), _frames.end(), frame->getFrameIndex(),
                               [](int index, const Frame* f) { return index < f->getFrameIndex(); });
    frame->retain();
    frame->setTimeline(this);
    _frames.insert(at, frame);
    _passStarted = false;
}

void Timeline::removeFrame(Frame* frame) {
    auto it = std::find(_frames.begin(), _frames.end(), frame);
    if (it == _frames.end()) return;
    _frames.erase(it);
    // Detached before the release, which may free the frame.
    frame->setTimeline(nullptr);
    frame->release();
    _passStarted = false;
}

Timeline* Timeline::clone() const {
    Timeline* copy = Timeline::create();
    copy->setActionTag(_actionTag);
    for (Frame* frame : _frames) {
        Frame* frameCopy = frame->clone();
        if (frameCopy) copy->addFrame(frameCopy);
    }
    return copy;
}

int Timeline::activeFrameAt(int frameIndex) const {
    auto it = std::upper_bound(_frames.begin(), _frames.end(), frameIndex,
                               [](int index, const Frame* f) { return index < f->getFrameIndex(); });
    // With keys at 0, 10 and 20, frame 15 gives 1; a frame before the first key gives -1.
    return static_cast<int>(it - _frames.begin()) - 1;
}

bool Timeline::enter(int k, int currentFrameIndex) {
    Frame* next = k + 1 < static_cast<int>(_frames.size()) ? _frames[k + 1] : nullptr;
    if (!_actionTimeline) {
        _frames[k]->onEnter(next, currentFrameIndex);
        return true;
    }
    // Read before the callback, so that a stop or restart inside onEnter shows up as a difference.
    unsigned int generation = _actionTimeline->getPlayGeneration();
    _frames[k]->onEnter(next, currentFrameIndex);
    return generation == _actionTimeline->getPlayGeneration();
}

void Timeline::stepToFrame(int frameIndex) {
    if (_frames.empty()) return;
    // Keep the frames alive through callbacks that might remove them from the track.
    RefPtr<Timeline> self(this);
    int active = activeFrameAt(frameIndex);
    if (!_passStarted || frameIndex < _lastFrameIndex) {
        _passStarted = true;
        _lastFrameIndex = frameIndex;
        // Before the first key frame its state holds.
        _enteredFrame = active;
        // When active is -1, key 0 is entered early but _enteredFrame stays -1, so key 0 is
        // entered again once its own index is reached.
        if (!enter(std::max(active, 0), frameIndex)) return;
    } else {
        _lastFrameIndex = frameIndex;
        while (_enteredFrame < active) {
            ++_enteredFrame;
            // The size is read again on each turn because a callback may have removed key frames.
            if (_enteredFrame >= static_cast<int>(_frames.size())) return;
            if (!enter(_enteredFrame, _frames[_enteredFrame]->getFrameIndex())) return;
        }
    }
    if (active < 0 || active + 1 >= static_cast<int>(_frames.size())) return;
    Frame* from = _frames[active];
    Frame* to = _frames[active + 1];
    int span = to->getFrameIndex() - from->getFrameIndex();
    if (span <= 0) return;
    // Between keys at 10 and 30, frame 15 gives 5 / 20 = 0.25.
    from->apply(static_cast<float>(frameIndex - from->getFrameIndex()) / static_cast<float>(span));
}

}  // namespace timeline
}  // namespace engine
