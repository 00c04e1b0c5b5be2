#pragma once
// Key frame: shows or hides the node on entry.

#include "timeline/Frame.h"

namespace engine {
namespace timeline {

class VisibleFrame : public Frame {
  public:
    ENGINE_CREATE_FUNC(VisibleFrame)
    VisibleFrame() = default;
    bool init() { return true; }

    void setVisible(bool visible) { _visible = visible; }
    bool isVisible() const { return _visible; }

    Frame* clone() override;
    void onEnter(Frame* next, int currentFrameIndex) override;

  private:
    bool _visible = true;
};

}  // namespace timeline
}  // namespace engine
