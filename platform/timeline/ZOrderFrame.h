#pragma once
// Key frame: sets the node's local z-order on entry (its parent re-sorts it).

#include "timeline/Frame.h"

namespace engine {
namespace timeline {

class ZOrderFrame : public Frame {
  public:
    ENGINE_CREATE_FUNC(ZOrderFrame)
    ZOrderFrame() = default;
    bool init() { return true; }

    void setZOrder(int z) { _zOrder = z; }
    int getZOrder() const { return _zOrder; }

    Frame* clone() override;
    void onEnter(Frame* next, int currentFrameIndex) override;

  private:
    int _zOrder = 0;
};

}  // namespace timeline
}  // namespace engine
