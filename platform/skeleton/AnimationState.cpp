/*
 * Drives animation entries on tracks: update() moves their clocks and promotes queued entries, and
 * apply() poses the skeleton, then reports events and completion. Each track slot owns its current
 * entry, which in turn owns its queue and its mix source. Listeners can change the tracks in the
 * middle of either call, so replaced entries go to _retired, and only update() and the destructor
 * free them. Code that has called report() must therefore look at the slot again before relying on
 * it.
 */
#include "skeleton/AnimationState.h"

#include <cassert>
#include <cmath>

#include "skeleton/Skeleton.h"

namespace skel {

bool AnimationStateData::setMix(const std::string& from, const std::string& to, float duration) {
    const Animation* a = _data.findAnimation(from);
    const Animation* b = _data.findAnimation(to);
    if (!a || !b) return false;
    setMix(a, b, duration);
    return true;
}

void AnimationStateData::setMix(const Animation* from, const Animation* to, float duration) {
    // The pair is ordered: a mix from walk to run says nothing about run to walk, which gets
    // defaultMix until it is set.
    _mixes[{from, to}] = duration;
}

float AnimationStateData::getMix(const Animation* from, const Animation* to) const {
    auto it = _mixes.find({from, to});
    return it == _mixes.end() ? defaultMix : it->second;
}

AnimationState::AnimationState(const AnimationStateData* data) : _data(data) {
    assert(data && "AnimationState needs its AnimationStateData");
}

// Entries still playing are released without an End report.
AnimationState::~AnimationState() {
    for (TrackEntry* e : _tracks) {
        if (e) retire(e);
    }
    freeRetired();
}

// Walks the whole queue but looks just one level into `previous`, which is enough because
// setCurrent() strips a mix source of its own source and queue. The links are cleared so that no
// entry can be reached, and deleted, twice.
void AnimationState::retire(TrackEntry* entry) {
    while (entry) {
        TrackEntry* next = entry->next;
        if (entry->previous) {
            _retired.push_back(entry->previous);
            entry->previous = nullptr;
        }
        entry->next = nullptr;
        _retired.push_back(entry);
        entry = next;
    }
}

void AnimationState::freeRetired() {
    for (TrackEntry* e : _retired) delete e;
    _retired.clear();
}

TrackEntry* AnimationState::newEntry(int trackIndex, const Animation* animation, bool loop) {
    auto* e = new TrackEntry();
    e->animation = animation;
    e->trackIndex = trackIndex;
    e->loop = loop;
    return e;
}

void AnimationState::report(TrackEntry* entry, EventType type, const Event* event, int loopCount) {
    int track = entry->trackIndex;
    // Copies: a listener may replace the entry (and so its listener) while it runs.
    if (AnimationStateListener l = listener) l(track, type, event, loopCount);
    if (auto hook = entryHook) hook(entry, type, event, loopCount);
    if (AnimationStateListener l = entry->listener) l(track, type, event, loopCount);
}

void AnimationState::update(float delta) {
    // Comes first, so that entries retired during the last round, which callers may still have
    // held, go before new ones are retired.
    freeRetired();
    delta *= timeScale;
    // Works by index and reads the size anew, because a listener may start a higher track and make
    // the vector reallocate.
    for (size_t i = 0; i < _tracks.size(); ++i) {
        TrackEntry* current = _tracks[i];
        if (!current) continue;
        float step = delta * current->timeScale;
        current->time += step;
        if (TrackEntry* prev = current->previous) {
            prev->time += delta * prev->timeScale;
            // The absolute value lets the mix progress when time runs backwards too.
            current->mixTime += std::fabs(step);
        }
        // A queued entry starts once the current one has been applied past its delay, so that the
        // current entry's last frame (and its complete report) is not skipped.
        TrackEntry* next = current->next;
        if (next && current->lastTime >= next->delay) {
            // The time already run past the delay passes to the next entry. With a delay of 1.0, a
            // last applied time of 1.02 and a step of 0.02, the clock is at 1.04 and the next
            // entry starts at 0.04. When time has turned back below the delay, it starts at 0.
            float carried = current->time - next->delay;
            current->next = nullptr;
            setCurrent(static_cast<int>(i), next);
            // `next` can be written even if its Start listener has just replaced it, since a
            // retired entry is not freed before the next update().
            next->time = carried > 0 ? carried : 0;
        }
    }
}

void AnimationState::apply(Skeleton& skeleton) {
    for (size_t i = 0; i < _tracks.size(); ++i) {
        TrackEntry* current = _tracks[i];
        if (!current || !current->animation) continue;
        const Animation* animation = current->animation;
        float time = current->time, lastTime = current->lastTime;
        bool fresh = current->fresh;

        TrackEntry* previous = current->previous;
        if (previous && current->mixDuration > 0 && current->mixTime < current->mixDuration) {
            // The old entry sets the pose in full and the new one is blended over it: 0.05 s into
            // a 0.2 s mix, alpha is 0.25. The old entry is only posed here; its events are no
            // longer collected.
            previous->animation->apply(skeleton, previous->time, previous->loop, 1);
            float alpha = current->mixTime / current->mixDuration;
            animation->apply(skeleton, time, current->loop, alpha);
        } else {
            if (previous) {
                current->previous = nullptr;
                // The mix is over, so from now on only the current entry is applied.
                _retired.push_back(previous);
            }
            animation->apply(skeleton, time, current->loop, 1);
        }

        _events.clear();
        // A fresh entry reports from its start, so keys at 0 fire on the first frame.
        animation->collectEvents(fresh ? 0.0f : lastTime, time, current->loop, fresh, _events);
        // Stored before the reports, so that listeners find the entry in its finished state for
        // this frame. The checks below use the local copies of the old values.
        current->lastTime = time;
        current->fresh = false;

        // Complete: a lap boundary crossed (looping), or an end reached (once).
        float d = animation->getDuration();
        // -1 means no completion. Looping with d = 2, a move from 1.9 to 2.1 reports 1, one from
        // 1.9 to 8.1 reports a single 4, and going back from 2.1 to 1.9 reports 1.
        int loopCount = -1;
        if (current->loop && d > 0) {
            double lastLap = std::floor(lastTime / d), lap = std::floor(time / d);
            if (!fresh && lap > lastLap)
                loopCount = static_cast<int>(time / d);
            else if (!fresh && lap < lastLap)
                loopCount = static_cast<int>(lastLap);
        } else if (!current->loop) {
            // Holds just once on the way forward, as lastTime is at or past d afterwards. A
            // zero-length animation completes on its first apply through `fresh`.
            if (time >= d && (fresh || lastTime < d))
                loopCount = d > 0 ? static_cast<int>(time / d) : 1;
            else if (!fresh && lastTime > 0 && time <= 0)
                loopCount = 1;
        }

        std::vector<const Event*> events;
        // The list leaves the member while listeners run, so nothing they trigger can alter it
        // mid-loop. Swapping back later keeps its capacity for the next track.
        events.swap(_events);
        for (const Event* e : events) {
            if (_tracks[i] != current) break;  // a listener replaced the entry
            report(current, EventType::Event, e, 0);
        }
        if (loopCount >= 0 && _tracks[i] == current) report(current, EventType::Complete, nullptr, loopCount);
        _events.swap(events);
    }
}

// Takes ownership of `entry`. The slot is emptied before End is reported and filled before Start
// is, so a listener that asks for the current entry gets null in the first case and the new entry
// in the second.
void AnimationState::setCurrent(int trackIndex, TrackEntry* entry) {
    size_t i = static_cast<size_t>(trackIndex);
    if (_tracks.size() <= i) _tracks.resize(i + 1, nullptr);
    TrackEntry* current = _tracks[i];
    if (current) {
        // The old entry's queue was handed over or is dropped; the entry itself becomes the mix
        // source when a mix is set for the pair.
        TrackEntry* queue = current->next;
        current->next = nullptr;
        if (queue && queue != entry) retire(queue);
        _tracks[i] = nullptr;
        report(current, EventType::End, nullptr, 0);
        entry->mixDuration = _data->getMix(current->animation, entry->animation);
        if (entry->mixDuration > 0) {
            entry->mixTime = 0;
            // A mix has one source at most: interrupting a running mix drops the older source, so
            // chains cannot grow.
            if (current->previous) {
                _retired.push_back(current->previous);
                current->previous = nullptr;
            }
            entry->previous = current;
        } else {
            retire(current);
        }
    }
    // A listener of the old entry may have put something on the track meanwhile; it ends now.
    if (TrackEntry* intruder = _tracks[i]) {
        _tracks[i] = nullptr;
        report(intruder, EventType::End, nullptr, 0);
        retire(intruder);
    }
    _tracks[i] = entry;
    report(entry, EventType::Start, nullptr, 0);
}

TrackEntry* AnimationState::setAnimation(int trackIndex, const std::string& name, bool loop) {
    const Animation* animation = _data->getSkeletonData().findAnimation(name);
    return animation ? setAnimation(trackIndex, animation, loop) : nullptr;
}

TrackEntry* AnimationState::setAnimation(int trackIndex, const Animation* animation, bool loop) {
    if (!animation || trackIndex < 0) return nullptr;
    TrackEntry* entry = newEntry(trackIndex, animation, loop);
    setCurrent(trackIndex, entry);
    return entry;
}

TrackEntry* AnimationState::addAnimation(int trackIndex, const std::string& name, bool loop, float delay) {
    const Animation* animation = _data->getSkeletonData().findAnimation(name);
    return animation ? addAnimation(trackIndex, animation, loop, delay) : nullptr;
}

TrackEntry* AnimationState::addAnimation(int trackIndex, const Animation* animation, bool loop, float delay) {
    if (!animation || trackIndex < 0) return nullptr;
    TrackEntry* last = getCurrent(trackIndex);
    if (!last) {
        TrackEntry* entry = newEntry(trackIndex, animation, loop);
        setCurrent(trackIndex, entry);
        return entry;
    }
    while (last->next) last = last->next;
    TrackEntry* entry = newEntry(trackIndex, animation, loop);
    // The delay counts from the start of `last`, not from this call. If `last` runs 2 s and the
    // mix is 0.2 s, a delay of 0 becomes 1.8 and -0.5 becomes 1.3. For a looping entry this refers
    // to its first lap.
    if (delay <= 0) delay += last->getEndTime() - _data->getMix(last->animation, animation);
    entry->delay = delay;
    last->next = entry;
    return entry;
}

void AnimationState::clearTrack(int trackIndex) {
    if (trackIndex < 0 || static_cast<size_t>(trackIndex) >= _tracks.size()) return;
    TrackEntry* current = _tracks[static_cast<size_t>(trackIndex)];
    if (!current) return;
    // Emptied before the report, so that an animation the listener starts on this track survives
    // the clearing.
    _tracks[static_cast<size_t>(trackIndex)] = nullptr;
    report(current, EventType::End, nullptr, 0);
    retire(current);
}

void AnimationState::clearTracks() {
    // The vector keeps its size: apply() may be iterating it when a listener clears the tracks.
    for (size_t i = 0; i < _tracks.size(); ++i) clearTrack(static_cast<int>(i));
}

TrackEntry* AnimationState::getCurrent(int trackIndex) const {
    if (trackIndex < 0 || static_cast<size_t>(trackIndex) >= _tracks.size()) return nullptr;
    return _tracks[static_cast<size_t>(trackIndex)];
}

}  // namespace skel
