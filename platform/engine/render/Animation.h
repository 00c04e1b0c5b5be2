#pragma once
// A frame animation: sprite frames, each shown for its delay units times the delay per unit,
// played `loops` times; optionally the sprite's original frame comes back at the end.

#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class SpriteFrame;

class AnimationFrame : public Ref {
  public:
    static AnimationFrame* create(SpriteFrame* frame, float delayUnits);
    bool init(SpriteFrame* frame, float delayUnits);
    ~AnimationFrame() override;
    SpriteFrame* getSpriteFrame() const { return _frame; }
    float getDelayUnits() const { return _delayUnits; }
    AnimationFrame* clone() const;

  private:
    SpriteFrame* _frame = nullptr;  // retained
    float _delayUnits = 1;
};

class Animation : public Ref {
  public:
    static Animation* create();
    // Every frame one unit of `delayPerUnit` seconds. Null frames are skipped.
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit = 0,
                                             unsigned loops = 1);
    static Animation* create(const std::vector<AnimationFrame*>& frames, float delayPerUnit,
                             unsigned loops = 1);
    bool init() { return true; }
    ~Animation() override;

    void addSpriteFrame(SpriteFrame* frame);
    void addFrame(AnimationFrame* frame);
    const std::vector<AnimationFrame*>& getFrames() const { return _frames; }
    void setDelayPerUnit(float seconds) { _delayPerUnit = seconds; }
    float getDelayPerUnit() const { return _delayPerUnit; }
    float getTotalDelayUnits() const { return _totalDelayUnits; }
    // One loop's length in seconds.
    float getDuration() const { return _totalDelayUnits * _delayPerUnit; }
    void setLoops(unsigned loops) { _loops = loops; }
    unsigned getLoops() const { return _loops; }
    void setRestoreOriginalFrame(bool restore) { _restoreOriginalFrame = restore; }
    bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }
    Animation* clone() const;

  private:
    std::vector<AnimationFrame*> _frames;  // retained
    float _delayPerUnit = 0;
    float _totalDelayUnits = 0;
    unsigned _loops = 1;
    bool _restoreOriginalFrame = false;
};

}  // namespace engine
