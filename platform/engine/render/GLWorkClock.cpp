/*
 * Turns the summed clock ticks into fractional milliseconds, with or without restarting the sums.
 */
#include "engine/render/GLWorkClock.h"

namespace engine {

GLWorkClock::Taken GLWorkClock::take() {
    // Must precede the resets, or both fields would be zero.
    const Taken taken{elapsedMs(), s_calls};
    s_spent = Clock::duration{};
    s_calls = 0;
    return taken;
}

double GLWorkClock::elapsedMs() {
    return std::chrono::duration<double, std::milli>(s_spent).count();
}

}  // namespace engine
