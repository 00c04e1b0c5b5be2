#pragma once
// A named set of timelines. Poses are applied at an absolute time; events are collected between
// two times in either direction of play.

#include <memory>
#include <string>
#include <vector>

#include "skeleton/Timeline.h"

namespace skel {

class Skeleton;
struct Event;

class Animation {
  public:
    Animation(const std::string& name, float duration) : _name(name), _duration(duration) {}

    const std::string& getName() const { return _name; }
    float getDuration() const { return _duration; }
    void setDuration(float d) { _duration = d; }
    const std::vector<std::unique_ptr<Timeline>>& getTimelines() const { return _timelines; }
    void addTimeline(std::unique_ptr<Timeline> timeline);

    // Poses the skeleton at `time` (seconds; wrapped into the duration when looping, else held at
    // its ends), mixed over the current pose by alpha (1 sets it).
    void apply(Skeleton& skeleton, float time, bool loop, float alpha) const;
    // Appends the events passed when play moves from lastTime to time (either direction; at most
    // one wrap is walked however far apart the times are, so a huge step costs one step). The
    // interval is open at lastTime unless `fromStart` (a fresh entry, so keys at its start fire).
    void collectEvents(float lastTime, float time, bool loop, bool fromStart,
                       std::vector<const Event*>& out) const;

  private:
    std::string _name;
    float _duration;
    std::vector<std::unique_ptr<Timeline>> _timelines;
    std::vector<const EventTimeline*> _eventTimelines;  // looked up once, walked every frame
};

}  // namespace skel
