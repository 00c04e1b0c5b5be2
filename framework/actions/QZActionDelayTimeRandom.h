#pragma once
// Waits a random time between two bounds (seconds): min + randomInt(n) / 10000 with
// n = (max - min) * 10000 truncated, so a multiple of 0.0001 s from min up to, not including, max
// (equal bounds give min). Drawn at creation and again every time the action starts; clone() and
// reverse() give a plain delay of the duration drawn last.
// Inside a Sequence the sequence fixes its timing when it is created, so there the first draw
// holds; run the action directly to get a new duration at every start.

#include "engine/actions/DelayTime.h"

class QZActionDelayTimeRandom : public engine::DelayTime {
  public:
    static QZActionDelayTimeRandom* create(float minSeconds, float maxSeconds);
    bool init(float minSeconds, float maxSeconds);

    // A new duration from the bounds (does not change the action).
    float getNewDuration() const;
    void startWithTarget(engine::Node* target) override;
    ~QZActionDelayTimeRandom() override;

    float getMinSeconds() const { return _min; }
    float getMaxSeconds() const { return _max; }

  private:
    float _min = 0;
    float _max = 0;
};
