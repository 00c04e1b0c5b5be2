#pragma once
// A key-frame animation made in the UI editor, run as an engine action (namespace
// engine::timeline).
//
// The timeline counts frames: a time speed of 1.0 plays 60 frames per second of engine time
// (frame interval 1/60 s of timeline time; timeline time advances by dt × speed). It holds tracks
// (Timeline) that animate the nodes carrying their action tag, and named ranges of frames
// (AnimationInfo). Playing a range applies every track at each frame of it; the end frame is
// included. A looping range wraps to its start after its end frame; a non-looping one stops at its
// end frame, and the action is then done and dropped by the action manager. A pause is not done
// unless it sits at or after the end frame, so a timeline paused at frame 0 stays attached.
// The last-frame callback runs each time a range reaches its end frame (every pass when looping);
// the frame-event callback runs for each event key frame reached while playing. Both may play,
// pause or stop this timeline.
// FiniteTimeAction::getDuration() answers the whole duration in seconds; getDuration() of this
// class answers frames. Tracks and named ranges are owned by the timeline. Main thread only.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "timeline/AnimationInfo.h"

namespace engine {
namespace timeline {

class Frame;
class Timeline;

class ActionTimeline : public ActionInterval {
  public:
    static constexpr float kFrameInterval = 1.0f / 60.0f;

    ENGINE_CREATE_FUNC(ActionTimeline)
    ActionTimeline();
    ~ActionTimeline() override;
    virtual bool init();

    // --- content ---
    // Duration in frames; also resets the range end to it. Negative counts as 0.
    void setDuration(int frames);
    int getDuration() const { return _durationFrames; }
    // 1.0 = 60 frames per second. A speed <= 0 holds the timeline where it is.
    void setTimeSpeed(float speed);
    float getTimeSpeed() const { return _timeSpeed; }
    float getFrameInterval() const { return kFrameInterval; }

    // Retains the track and makes this timeline its owner. A track already held by a timeline is
    // a programmer error.
    void addTimeline(Timeline* track);
    // Releases the track; a track of another timeline is ignored.
    void removeTimeline(Timeline* track);
    // In order of addition.
    const std::vector<Timeline*>& getTimelines() const { return _timelines; }
    // Action tag -> tracks with that tag, each list in order of addition.
    const std::map<int, std::vector<Timeline*>>& getTimelinesByTag() const { return _timelinesByTag; }

    // False (and nothing changes) when a range of that name exists: the first one stays.
    bool addAnimationInfo(const AnimationInfo& info);
    void removeAnimationInfo(const std::string& name);
    bool isAnimationInfoExists(const std::string& name) const { return getAnimationInfo(name) != nullptr; }
    // Null when there is none of that name.
    const AnimationInfo* getAnimationInfo(const std::string& name) const;
    // In order of addition.
    const std::vector<AnimationInfo>& getAnimationInfos() const { return _animationInfos; }

    // --- playing ---
    // Plays the named range. An unknown name logs, plays nothing and leaves the timeline done.
    bool play(const std::string& name, bool loop);
    // Plays from `startFrame` to the duration.
    bool gotoFrameAndPlay(int startFrame, bool loop);
    // Plays the range [startFrame, endFrame]. A negative start or an end before the start logs,
    // plays nothing and leaves the timeline done.
    bool gotoFrameAndPlay(int startFrame, int endFrame, bool loop);
    // Applies the state at `frame` and pauses there; the range becomes [frame, duration]. Event
    // and inner-action key frames do not fire on a pause. A negative frame logs and changes
    // nothing (false).
    bool gotoFrameAndPause(int frame);
    void pause() { _playing = false; }
    void resume() { _playing = true; }
    bool isPlaying() const { return _playing; }
    bool isLoop() const { return _loop; }

    int getStartFrame() const { return _startFrame; }
    int getEndFrame() const { return _endFrame; }
    // The frame applied last.
    int getCurrentFrame() const { return _currentFrame; }
    // Timeline time in seconds (frame × frame interval).
    float getCurrentTime() const { return _time; }

    // Called with the event key frame (its node and event name) when it is reached while playing.
    void setFrameEventCallFunc(std::function<void(Frame*)> callback) {
        _frameEventCallback = std::move(callback);
    }
    void clearFrameEventCallFunc() { _frameEventCallback = nullptr; }
    // Called when the range playing reaches its end frame.
    void setLastFrameCallFunc(std::function<void()> callback) { _lastFrameCallback = std::move(callback); }
    void clearLastFrameCallFunc() { _lastFrameCallback = nullptr; }
    // Used by event key frames.
    void emitFrameEvent(Frame* frame);

    // Bumped by every play, pause at a frame, start and stop. Key-frame callbacks compare it to
    // notice that the timeline was restarted or stopped under them.
    unsigned int getPlayGeneration() const { return _playGeneration; }

    // --- action ---
    // Binds the tracks to `target` and its descendants (bindTracks). Subclasses that bind
    // otherwise call ActionInterval::startWithTarget and set the tracks' nodes themselves. Does
    // not change what plays.
    void startWithTarget(Node* target) override;
    void stop() override;
    // Advances timeline time by dt × speed while playing and applies the frame reached.
    void step(float dt) override;
    // Timelines are driven by step(); update(t) does nothing.
    void update(float) override {}
    // Not playing and the time at or past the end frame.
    bool isDone() const override;
    // The same duration, speed, clones of the tracks (in order) and the named ranges; not the
    // nodes, callbacks or play state. Autoreleased.
    ActionTimeline* clone() const override;
    // Timelines have no reverse: null.
    ActionTimeline* reverse() const override { return nullptr; }

    // Walks `root` and then its descendants depth-first (children in order); each node whose
    // action tag (actionTagOf) is not 0 becomes the node of the tracks with that tag. The last
    // node visited with a tag keeps its tracks. Tracks whose tag is not found keep no node.
    void bindTracks(Node* root);
    // The action tag of a node: its engine user-data value by default.
    virtual int actionTagOf(Node* node) const;

  protected:
    // Puts the time on `frame`, starts a pass and applies it.
    void startRange(int startFrame, int endFrame, bool loop);
    // Applies `frame` to every track (entering key frames reached); false when a callback
    // restarted or stopped the timeline meanwhile.
    bool applyFrame(int frame);
    // Applies every frame after the current one up to `frame`; false as applyFrame.
    bool advanceTo(int frame);
    void startPass();
    // Stopped at the end of the range without applying anything (refused plays).
    void finishWithoutPlaying();
    int frameAtTime(float time) const;

    int _durationFrames = 0;
    float _timeSpeed = 1.0f;
    float _time = 0;
    int _startFrame = 0;
    int _endFrame = 0;
    int _currentFrame = 0;
    bool _playing = false;
    bool _loop = false;
    unsigned int _playGeneration = 0;

    std::vector<Timeline*> _timelines;
    std::map<int, std::vector<Timeline*>> _timelinesByTag;
    std::vector<AnimationInfo> _animationInfos;
    std::function<void(Frame*)> _frameEventCallback;
    std::function<void()> _lastFrameCallback;

  private:
    void updateSeconds();
};

}  // namespace timeline
}  // namespace engine
