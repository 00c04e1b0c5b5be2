#pragma once
// The two-finger zoom the hub map (ZoomLayer) and the wall photo (ZoomPhotoLayer) share: a zoom
// step whose factor follows the change of the finger distance, made only while the layer still
// covers its area, around the pinch centre, or else around the window corner of the centre's
// quadrant. The layers keep the finger state (their QZBase two-finger members) and call these
// steps from their multi-touch handlers. Static operations only; main thread.

#include <functional>
#include <vector>

#include "engine/math/Vec2.h"

namespace engine {
class Node;
class Touch;
}  // namespace engine

class PinchZoom {
  public:
    PinchZoom() = delete;

    // Whether `node` placed at position with scale still covers what it must cover.
    using CoverTest = std::function<bool(const engine::Vec2& position, float scale)>;

    // The first touch of the list that is not the tracked one; null when there is none.
    static engine::Touch* otherTouch(const std::vector<engine::Touch*>& touches, int trackedId);
    static double distance(const engine::Vec2& a, const engine::Vec2& b);

    // One zoom step for the finger distance `distance` (points) after `lastDistance`: the scale
    // times 1 + 2 (distance - lastDistance) / window width, clamped to [minScale, maxScale]. When
    // `covers` accepts the new scale at the node's position, the node's actions stop and the
    // scale is set (true); otherwise nothing changes (false).
    static bool scaleStep(engine::Node* node, double distance, double lastDistance, float minScale,
                          float maxScale, const CoverTest& covers);
    // Stops the node's actions, moves its anchor under the midpoint of the two fingers (world
    // points) without moving the node and tries `step`; when that is refused, the anchor goes to
    // the window corner of the midpoint's quadrant and `step` is tried once more.
    static void zoomAround(engine::Node* node, const engine::Vec2& first, const engine::Vec2& second,
                           const std::function<bool()>& step);
    // One move of a running pinch: with another touch than the tracked one in `touches`, and a
    // previous distance, a zoom step `step(distance)` around the two fingers (zoomAround) when
    // `zoomAble`. Returns the finger distance to keep for the next move (`lastDistance` when the
    // second finger did not move).
    static double pinchMove(engine::Node* node, const std::vector<engine::Touch*>& touches, int trackedId,
                            const engine::Vec2& trackedPoint, double lastDistance, bool zoomAble,
                            const std::function<bool(double)>& step);
    // The anchor back to the middle, the node staying where it shows.
    static void resetAnchor(engine::Node* node);
};
