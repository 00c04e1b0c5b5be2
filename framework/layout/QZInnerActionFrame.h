#pragma once
// The key frame of a second-dialect layout that starts the animation of a nested layout.
//
// Reached while its timeline plays, at its own frame index, on a node that is a layout with a
// timeline: a clone of the nested layout's timeline runs on the nested layout (action tag 32019,
// so the nested layout's stopAllAnimation stops it) and either pauses at the single frame index or
// plays its range, cut so that it lasts no longer than what remains of the outer timeline after
// this key frame. Reaching the key frame again (a looping outer timeline) first stops the clone
// the previous pass started, so passes never pile up clones on the nested layout. Main thread only.

#include "timeline/InnerActionFrame.h"

class QZInnerActionFrame : public engine::timeline::InnerActionFrame {
  public:
    // Autoreleased.
    static QZInnerActionFrame* create();
    QZInnerActionFrame() = default;
    ~QZInnerActionFrame() override;

    void onEnter(engine::timeline::Frame* next, int currentFrameIndex) override;
    // The same type and single frame index, the name (with the enter-with-name flag) or else the
    // start and end frame index, and the common key-frame properties. Autoreleased.
    engine::timeline::Frame* clone() override;

  private:
    engine::timeline::ActionTimeline* _started = nullptr;  // retained: the clone the last pass ran
};
