/*
 * Draws a random length between the two bounds and passes it to the plain DelayTime, in init and
 * again before each start.
 */
#include "framework/actions/QZActionDelayTimeRandom.h"

#include "framework/utils/QZUtils.h"

QZActionDelayTimeRandom* QZActionDelayTimeRandom::create(float minSeconds, float maxSeconds) {
    return engine::createAndInit<QZActionDelayTimeRandom>(minSeconds, maxSeconds);
}

bool QZActionDelayTimeRandom::init(float minSeconds, float maxSeconds) {
    _min = minSeconds;
    _max = maxSeconds;
    return DelayTime::init(getNewDuration());
}

float QZActionDelayTimeRandom::getNewDuration() const {
    // Bounds 1 and 1.5 give n = 5000, so a draw of 2500 waits 1.25 s.
    const int n = static_cast<int>((_max - _min) * 10000);
    return _min + static_cast<float>(QZUtils::randomInt(n)) / 10000;
}

void QZActionDelayTimeRandom::startWithTarget(engine::Node* target) {
    setDuration(getNewDuration());
    DelayTime::startWithTarget(target);
}

QZActionDelayTimeRandom::~QZActionDelayTimeRandom() = default;
