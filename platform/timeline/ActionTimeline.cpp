/*
 * Plays a range of frames over a set of tracks, each bound by tag to a node below the target. Each
 * step adds scaled time, turns it into a frame number and enters every frame in between one by
 * one, so that no key is skipped. Callbacks run in the middle of this and may start another range,
 * stop the action or remove tracks. The play generation guards against that: each such start or
 * stop raises it, and a frame walk that sees a new number gives up instead of overwriting the new
 * state. Tracks are retained, nodes are not.
 */
#include "timeline/ActionTimeline.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/Node.h"
#include "timeline/Frame.h"
#include "timeline/Timeline.h"

namespace engine {
namespace timeline {

namespace {
const char* kLogTag = "timeline";
}

ActionTimeline::ActionTimeline() = default;

// Others may still hold a track, so its back pointer is cleared before the reference is given up.
ActionTimeline::~ActionTimeline() {
    for (Timeline* track : _timelines) {
        track->setActionTimeline(nullptr);
        track->release();
    }
}

bool ActionTimeline::init() {
    initWithDuration(0);
    return true;
}

// Also moves the end of the current range to the full duration, so a shorter range has to be
// chosen after this call.
void ActionTimeline::setDuration(int frames) {
    _durationFrames = std::max(0, frames);
    _endFrame = _durationFrames;
    updateSeconds();
}

void ActionTimeline::setTimeSpeed(float speed) {
    _timeSpeed = speed;
    updateSeconds();
}

// Keeps the action's length in seconds in line with frames and speed: 120 frames of 1/60 s last 2
// s, or 1 s at speed 2. A speed of zero or less leaves the length unscaled, and step does not
// advance then.
void ActionTimeline::updateSeconds() {
    float seconds = static_cast<float>(_durationFrames) * kFrameInterval;
    if (_timeSpeed > 0) seconds /= _timeSpeed;
    FiniteTimeAction::setDuration(seconds);
}

// --- content ---

void ActionTimeline::addTimeline(Timeline* track) {
    assert(track && "ActionTimeline::addTimeline needs a track");
    assert(!track->getActionTimeline() &&
           "ActionTimeline::addTimeline: the track already belongs to a timeline");
    track->retain();
    track->setActionTimeline(this);
    _timelines.push_back(track);
    _timelinesByTag[track->getActionTag()].push_back(track);
}

void ActionTimeline::removeTimeline(Timeline* track) {
    auto it = std::find(_timelines.begin(), _timelines.end(), track);
    if (it == _timelines.end()) return;
    _timelines.erase(it);
    auto byTag = _timelinesByTag.find(track->getActionTag());
    if (byTag != _timelinesByTag.end()) {
        auto& list = byTag->second;
        list.erase(std::remove(list.begin(), list.end(), track), list.end());
        if (list.empty()) _timelinesByTag.erase(byTag);
    }
    track->setActionTimeline(nullptr);
    // Released last, as this may be the final reference and the track is used up to here.
    track->release();
}

// Names are unique: a second entry with the same name is refused and the first one is kept.
bool ActionTimeline::addAnimationInfo(const AnimationInfo& info) {
    if (getAnimationInfo(info.name)) return false;
    _animationInfos.push_back(info);
    return true;
}

void ActionTimeline::removeAnimationInfo(const std::string& name) {
    _animationInfos.erase(std::remove_if(_animationInfos.begin(), _animationInfos.end(),
                                         [&](const AnimationInfo& info) { return info.name == name; }),
                          _animationInfos.end());
}

// The pointer leads into the vector, so adding or removing an animation info can invalidate it.
const AnimationInfo* ActionTimeline::getAnimationInfo(const std::string& name) const {
    for (const AnimationInfo& info : _animationInfos) {
        if (info.name == name) return &info;
    }
    return nullptr;
}

// --- playing ---

bool ActionTimeline::play(const std::string& name, bool loop) {
    const AnimationInfo* info = getAnimationInfo(name);
    if (!info) {
        Log::print(kLogTag, "no animation named \"%s\" in the timeline; nothing plays", name.c_str());
        finishWithoutPlaying();
        return false;
    }
    return gotoFrameAndPlay(info->startIndex, info->endIndex, loop);
}

bool ActionTimeline::gotoFrameAndPlay(int startFrame, bool loop) {
    return gotoFrameAndPlay(startFrame, _durationFrames, loop);
}

// The end frame is part of the range, and an end equal to the start is allowed. A bad range ends
// the current play as well, so that isDone reports true and nothing waits for it.
bool ActionTimeline::gotoFrameAndPlay(int startFrame, int endFrame, bool loop) {
    if (startFrame < 0 || endFrame < startFrame) {
        Log::print(kLogTag, "frame range %d..%d cannot be played; nothing plays", startFrame, endFrame);
        finishWithoutPlaying();
        return false;
    }
    _playing = true;
    startRange(startFrame, endFrame, loop);
    return true;
}

bool ActionTimeline::gotoFrameAndPause(int frame) {
    if (frame < 0) {
        Log::print(kLogTag, "cannot pause at frame %d", frame);
        return false;
    }
    // The range end stays at the duration: a pause is not the end of a run, and a template
    // timeline paused at frame 0 must not look done to the action manager.
    _playing = false;
    startRange(frame, std::max(frame, _durationFrames), false);
    return true;
}

// Puts the time on the range end, which is what isDone tests. Raising the generation stops a frame
// walk that may be running further up the call stack.
void ActionTimeline::finishWithoutPlaying() {
    ++_playGeneration;
    _playing = false;
    _loop = false;
    _time = static_cast<float>(_endFrame) * kFrameInterval;
    _currentFrame = _endFrame;
}

// The state is complete before applyFrame runs, because callbacks fired there may already ask for
// yet another range.
void ActionTimeline::startRange(int startFrame, int endFrame, bool loop) {
    ++_playGeneration;
    _startFrame = startFrame;
    _endFrame = endFrame;
    _loop = loop;
    _time = static_cast<float>(startFrame) * kFrameInterval;
    startPass();
    applyFrame(startFrame);
}

void ActionTimeline::startPass() {
    for (Timeline* track : _timelines) track->startPass();
}

// Returns false when a callback started another range or stopped the action; the caller must then
// leave the time and frame alone.
bool ActionTimeline::applyFrame(int frame) {
    _currentFrame = frame;
    unsigned int generation = _playGeneration;
    // Callbacks may remove tracks: walk a retained copy.
    std::vector<RefPtr<Timeline>> tracks(_timelines.begin(), _timelines.end());
    for (auto& track : tracks) {
        // A track removed by an earlier callback is still in the copy but no longer belongs here,
        // so it is skipped.
        if (track->getActionTimeline() != this) continue;
        track->stepToFrame(frame);
        if (generation != _playGeneration) return false;
    }
    return true;
}

void ActionTimeline::emitFrameEvent(Frame* frame) {
    if (_frameEventCallback) _frameEventCallback(frame);
}

// A time that comes out as 2.9995 frames counts as frame 3, while 2.9 is still frame 2.
int ActionTimeline::frameAtTime(float time) const {
    // A small margin so that sums of 1/60 s frames land on whole frames.
    return static_cast<int>(std::floor(time / kFrameInterval + 1e-3f));
}

// --- action ---

void ActionTimeline::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    ++_playGeneration;
    bindTracks(target);
    startPass();
}

void ActionTimeline::stop() {
    ++_playGeneration;
    // Nodes are not retained; a stopped timeline must not reach them any more.
    for (Timeline* track : _timelines) track->setNode(nullptr);
    ActionInterval::stop();
}

void ActionTimeline::step(float dt) {
    _firstTick = false;
    if (!_playing || _timeSpeed <= 0 || dt <= 0) return;
    // A callback may drop the last outside reference; this one keeps the object alive until step
    // returns.
    RefPtr<ActionTimeline> self(this);
    unsigned int generation = _playGeneration;
    _time += dt * _timeSpeed;
    if (frameAtTime(_time) < _endFrame) {
        advanceTo(frameAtTime(_time));
        return;
    }
    float endTime = static_cast<float>(_endFrame) * kFrameInterval;
    // The time past the end is carried into the next pass, so loops do not drift. For the range
    // 10..20, reaching 22.5 frames leaves 2.5 over, and the new pass enters 10, 11 and 12.
    float overflow = _time - endTime;
    if (!advanceTo(_endFrame)) return;
    if (!_loop) {
        // The state is settled before the callback, so that a new play started from it is not
        // undone afterwards.
        _time = endTime;
        _playing = false;
        if (_lastFrameCallback) _lastFrameCallback();
        return;
    }
    if (_lastFrameCallback) {
        _lastFrameCallback();
        // The callback may have chosen another range or ended the play, and wrapping would
        // overwrite that.
        if (generation != _playGeneration || !_playing) return;
    }
    // One wrap per step at most: a zero-length range shows its frame once per step.
    float range = static_cast<float>(_endFrame - _startFrame) * kFrameInterval;
    // A step longer than the range drops whole passes: 25 frames over a range of 10 leave 5.
    overflow = range > 0 ? std::fmod(overflow, range) : 0;
    _time = static_cast<float>(_startFrame) * kFrameInterval + overflow;
    startPass();
    if (!applyFrame(_startFrame)) return;
    advanceTo(std::min(frameAtTime(_time), _endFrame));
}

// From frame 3 to 6 it enters 4, 5 and 6. A target at or before the current frame enters nothing.
bool ActionTimeline::advanceTo(int frame) {
    // Frame by frame, so that key frames of different tracks passed in one step are entered in
    // frame order (events arrive in the order of the editor's time line).
    for (int f = _currentFrame + 1; f <= frame; ++f) {
        if (!applyFrame(f)) return false;
    }
    return true;
}

// A looping play is not done while it runs, since playing stays set across the wrap.
bool ActionTimeline::isDone() const {
    return !_playing && frameAtTime(_time) >= _endFrame;
}

// Copies content, not state: tracks are cloned, while callbacks, node bindings and the playing
// position are not carried over.
ActionTimeline* ActionTimeline::clone() const {
    ActionTimeline* copy = ActionTimeline::create();
    copy->setDuration(_durationFrames);
    copy->setTimeSpeed(_timeSpeed);
    for (Timeline* track : _timelines) copy->addTimeline(track->clone());
    for (const AnimationInfo& info : _animationInfos) copy->addAnimationInfo(info);
    return copy;
}

// The node's user data holds the tag as a number; bindTracks treats 0 as no tag.
int ActionTimeline::actionTagOf(Node* node) const {
    return static_cast<int>(node->getUserData());
}

// Clears the old bindings first, so a track whose tag is not found in the new tree keeps no node
// from before. A null root only clears.
void ActionTimeline::bindTracks(Node* root) {
    for (Timeline* track : _timelines) track->setNode(nullptr);
    if (!root) return;
    std::vector<Node*> pending{root};
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        int tag = actionTagOf(node);
        if (tag != 0) {
            auto it = _timelinesByTag.find(tag);
            if (it != _timelinesByTag.end()) {
                for (Timeline* track : it->second) track->setNode(node);
            }
        }
        const auto& children = node->getChildren();
        // Pushed in reverse, so that the first child is popped first and the tree is visited in
        // its natural order. If several nodes share a tag, the last one visited is set last.
        for (auto child = children.rbegin(); child != children.rend(); ++child) pending.push_back(*child);
    }
}

}  // namespace timeline
}  // namespace engine
