#pragma once
// Key frame: an event with a name, handed to the action timeline's frame-event callback when the
// key frame is reached while playing (once per pass; not on a pause, nor when a play starts after
// it). The event fires also when the track has no node; getNode() is then null.

#include <string>

#include "timeline/Frame.h"

namespace engine {
namespace timeline {

class EventFrame : public Frame {
  public:
    ENGINE_CREATE_FUNC(EventFrame)
    EventFrame() = default;
    bool init() { return true; }

    void setEvent(const std::string& event) { _event = event; }
    const std::string& getEvent() const { return _event; }

    Frame* clone() override;
    void onEnter(Frame* next, int currentFrameIndex) override;

  private:
    std::string _event;
};

}  // namespace timeline
}  // namespace engine
