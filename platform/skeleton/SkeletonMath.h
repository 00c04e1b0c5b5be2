#pragma once
// Angle helpers shared by the runtime's bones, constraints and timelines (degrees throughout,
// counter-clockwise, as the format keys them).

#include <cmath>

namespace skel {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegRad = kPi / 180.0f;
constexpr float kRadDeg = 180.0f / kPi;

// A degree difference wrapped into [-180, 180], so that turns take the short way round.
inline float wrapDegrees(float degrees) {
    degrees = std::fmod(degrees, 360.0f);
    if (degrees > 180)
        degrees -= 360;
    else if (degrees < -180)
        degrees += 360;
    return degrees;
}

}  // namespace skel
