#pragma once
// Plays animations on numbered tracks over one skeleton: set or queue animations, mix from one
// to the next over the durations of AnimationStateData, report start, end, complete and events.
//
// Time: update(delta) advances every track by delta x the state's time scale x the entry's own
// time scale; a negative product runs time backwards. Any step costs the same work, however many
// loops it spans (events of at most one lap are reported, complete once with the new loop count).
// Reports: a listener (the state's, then the entry's) runs synchronously where the change
// happens (set, add, clear, a queued start in update(), events and complete in apply()); it may
// set, queue or clear animations. Ended entries stay valid until the next update().
// Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "skeleton/Animation.h"

namespace skel {

class Skeleton;
class SkeletonData;

// Default and per-pair mix durations (seconds). The data must outlive it.
class AnimationStateData {
  public:
    explicit AnimationStateData(const SkeletonData& data) : _data(data) {}
    const SkeletonData& getSkeletonData() const { return _data; }

    // False when an animation name is unknown.
    bool setMix(const std::string& from, const std::string& to, float duration);
    void setMix(const Animation* from, const Animation* to, float duration);
    float getMix(const Animation* from, const Animation* to) const;
    float defaultMix = 0;

  private:
    const SkeletonData& _data;
    std::map<std::pair<const Animation*, const Animation*>, float> _mixes;
};

enum class EventType { Start, End, Complete, Event };

struct TrackEntry;
// For Complete, loopCount is the number of whole loops played; for Event, event is set.
using AnimationStateListener =
    std::function<void(int trackIndex, EventType type, const Event* event, int loopCount)>;

struct TrackEntry {
    const Animation* animation = nullptr;
    int trackIndex = 0;
    bool loop = false;
    float time = 0;       // seconds since the start, not wrapped (loops keep counting)
    float lastTime = 0;   // time at the previous apply
    float delay = 0;      // queued entries: start when the previous entry's time reaches it
    float timeScale = 1;  // own time scale, multiplied with the state's
    float mixTime = 0, mixDuration = 0;
    TrackEntry* previous = nullptr;   // the entry mixed out from, owned by this entry
    TrackEntry* next = nullptr;       // queued entry, owned by this entry
    AnimationStateListener listener;  // runs after the state's listener
    void* userData = nullptr;

    float getEndTime() const { return animation ? animation->getDuration() : 0; }

  private:
    friend class AnimationState;
    bool fresh = true;  // not yet applied: keys at the start time still fire
};

class AnimationState {
  public:
    explicit AnimationState(const AnimationStateData* data);
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    const AnimationStateData* getData() const { return _data; }

    void update(float delta);
    // Poses the skeleton from every track (lower tracks first) and sends the reports.
    void apply(Skeleton& skeleton);

    // Replaces what plays on the track (its queue is dropped, the current entry ends and becomes
    // the mix source). Null for an unknown animation name (the track is left as it was).
    TrackEntry* setAnimation(int trackIndex, const std::string& name, bool loop);
    TrackEntry* setAnimation(int trackIndex, const Animation* animation, bool loop);
    // Queues after the last entry of the track. A delay <= 0 means "when the last entry ends",
    // plus the delay, minus the mix; on an empty track the entry starts at once.
    TrackEntry* addAnimation(int trackIndex, const std::string& name, bool loop, float delay);
    TrackEntry* addAnimation(int trackIndex, const Animation* animation, bool loop, float delay);
    void clearTrack(int trackIndex);
    void clearTracks();
    // The playing entry of the track, or null.
    TrackEntry* getCurrent(int trackIndex) const;
    int getTrackCount() const { return static_cast<int>(_tracks.size()); }

    float timeScale = 1;
    // Called for every report, in this order: listener, entryHook, then the entry's own listener.
    AnimationStateListener listener;
    std::function<void(TrackEntry* entry, EventType type, const Event* event, int loopCount)> entryHook;

  private:
    void setCurrent(int trackIndex, TrackEntry* entry);
    void report(TrackEntry* entry, EventType type, const Event* event, int loopCount);
    // Hands an entry (with its previous and queue) to the graveyard, freed at the next update/apply.
    void retire(TrackEntry* entry);
    void freeRetired();
    TrackEntry* newEntry(int trackIndex, const Animation* animation, bool loop);

    const AnimationStateData* _data;
    std::vector<TrackEntry*> _tracks;
    std::vector<TrackEntry*> _retired;
    std::vector<const Event*> _events;
};

}  // namespace skel
