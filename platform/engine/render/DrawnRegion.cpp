/*
 * Keeps one bounding box of the changed pixels of a target. addDeviceBox() converts device
 * coordinates to pixels and passes them to addPixels(), which clips to the target and grows the
 * box. The box only grows until reset() or setSize() empties it, and it may also cover unchanged
 * pixels between two distant additions.
 */
#include "engine/render/DrawnRegion.h"

#include <algorithm>
#include <cmath>

namespace engine {

void DrawnRegion::setSize(int width, int height) {
    _width = std::max(0, width);
    _height = std::max(0, height);
    // The old box was clipped to the former size and means nothing for the new one.
    reset();
}

void DrawnRegion::addWhole() {
    _x0 = _y0 = 0;
    _x1 = _width;
    _y1 = _height;
}

void DrawnRegion::addPixels(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    // Clipped in 64 bits: x + w may pass int range for a box far off the target.
    const long long ax0 = std::max<long long>(0, x), ay0 = std::max<long long>(0, y);
    const long long ax1 = std::min<long long>(_width, static_cast<long long>(x) + w);
    const long long ay1 = std::min<long long>(_height, static_cast<long long>(y) + h);
    if (ax1 <= ax0 || ay1 <= ay0) return;
    // The empty box sits at (0, 0), so merging with it would stretch the result to the origin; the
    // first addition replaces it instead.
    if (isEmpty()) {
        _x0 = static_cast<int>(ax0);
        _y0 = static_cast<int>(ay0);
        _x1 = static_cast<int>(ax1);
        _y1 = static_cast<int>(ay1);
        return;
    }
    _x0 = std::min(_x0, static_cast<int>(ax0));
    _y0 = std::min(_y0, static_cast<int>(ay0));
    _x1 = std::max(_x1, static_cast<int>(ax1));
    _y1 = std::max(_y1, static_cast<int>(ay1));
}

void DrawnRegion::addDeviceBox(float minX, float minY, float maxX, float maxY, const int viewport[4],
                               const int* scissor) {
    if (!std::isfinite(minX) || !std::isfinite(minY) || !std::isfinite(maxX) || !std::isfinite(maxY)) {
        addWhole();
        return;
    }
    // Geometry outside the clip volume is clipped away: a box wholly outside reaches nothing, and
    // clamping the rest also keeps the pixel arithmetic inside int range for far-off vertices.
    if (maxX < -1.0f || minX > 1.0f || maxY < -1.0f || minY > 1.0f) return;
    auto clampNdc = [](float v) { return std::min(1.0f, std::max(-1.0f, v)); };
    const double vx = viewport[0], vy = viewport[1], vw = viewport[2], vh = viewport[3];
    // Maps -1..1 onto the viewport. With x 0 and width 100, a box from -0.5 to 0.5 gives 25 and
    // 75, and after rounding and widening 24 to 76.
    const double px0 = vx + (clampNdc(minX) + 1.0) * 0.5 * vw;
    const double px1 = vx + (clampNdc(maxX) + 1.0) * 0.5 * vw;
    const double py0 = vy + (clampNdc(minY) + 1.0) * 0.5 * vh;
    const double py1 = vy + (clampNdc(maxY) + 1.0) * 0.5 * vh;
    int x0 = static_cast<int>(std::floor(std::min(px0, px1))) - 1;
    int y0 = static_cast<int>(std::floor(std::min(py0, py1))) - 1;
    int x1 = static_cast<int>(std::ceil(std::max(px0, px1))) + 1;
    int y1 = static_cast<int>(std::ceil(std::max(py0, py1))) + 1;
    // Applied after the widening, because drawing cannot reach beyond the scissor. If nothing is
    // left, the width or height is not positive and addPixels() ignores the box.
    if (scissor) {
        x0 = std::max(x0, scissor[0]);
        y0 = std::max(y0, scissor[1]);
        x1 = static_cast<int>(std::min<long long>(x1, static_cast<long long>(scissor[0]) + scissor[2]));
        y1 = static_cast<int>(std::min<long long>(y1, static_cast<long long>(scissor[1]) + scissor[3]));
    }
    addPixels(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace engine
