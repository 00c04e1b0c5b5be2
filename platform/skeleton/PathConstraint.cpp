/*
 * Lays a row of bones along the Bezier path attached to a slot and turns them to follow it. For an
 * apply, the path's vertices are computed into _world, measure turns them into cumulative lengths,
 * and evaluate maps a distance to a point and an angle for one bone after another. These members
 * are scratch data overwritten by the next apply, so evaluate needs a measure that returned true
 * for the same path. Bones are changed in world space directly, without going through their local
 * values.
 */
#include "skeleton/PathConstraint.h"

#include <algorithm>
#include <cmath>

#include "skeleton/Bone.h"
#include "skeleton/PathAttachment.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonMath.h"
#include "skeleton/Slot.h"

namespace skel {

namespace {

// Straight spans that stand in for one curve when its length is measured; more of them follow
// tight bends better but cost more per apply.
constexpr int kArcSamples = 16;

struct Curve {
    float x0, y0, x1, y1, x2, y2, x3, y3;

    void point(float t, float& x, float& y) const {
        float mt = 1 - t;
        float a = mt * mt * mt, b = 3 * mt * mt * t, c = 3 * mt * t * t, d = t * t * t;
        x = a * x0 + b * x1 + c * x2 + d * x3;
        y = a * y0 + b * y1 + c * y2 + d * y3;
    }
    // Direction of travel at t; falls back to the chord where the handles sit on the points.
    void tangent(float t, float& dx, float& dy) const {
        float mt = 1 - t;
        dx = 3 * mt * mt * (x1 - x0) + 6 * mt * t * (x2 - x1) + 3 * t * t * (x3 - x2);
        dy = 3 * mt * mt * (y1 - y0) + 6 * mt * t * (y2 - y1) + 3 * t * t * (y3 - y2);
        if (std::fabs(dx) + std::fabs(dy) < 1e-6f) {
            dx = x3 - x0;
            dy = y3 - y0;
        }
    }
};

// Curve i of the path: its point, that point's outgoing handle, the next point's incoming handle
// and the next point (vertices come as in-handle, point, out-handle per control point).
Curve curveAt(const std::vector<float>& world, int i, int points) {
    auto vx = [&](int vertex) { return world[static_cast<size_t>(vertex) * 2]; };
    auto vy = [&](int vertex) { return world[static_cast<size_t>(vertex) * 2 + 1]; };
    // The modulo matters for the closing curve: with 3 points, curve 2 uses vertices 7, 8, 0 and
    // 1, back at the first point.
    int next = (i + 1) % points;
    return {vx(3 * i + 1), vy(3 * i + 1), vx(3 * i + 2),    vy(3 * i + 2),
            vx(3 * next),  vy(3 * next),  vx(3 * next + 1), vy(3 * next + 1)};
}

}  // namespace

PathConstraint::PathConstraint(const PathConstraintData& data, std::vector<Bone*> bones, Slot* target)
    : data(data), bones(std::move(bones)), target(target) {
    setToSetupPose();
}

void PathConstraint::setToSetupPose() {
    position = data.position;
    spacing = data.spacing;
    rotateMix = data.rotateMix;
    translateMix = data.translateMix;
}

// Fills _curveEnds with the running length at the end of each curve, from the path's own list or
// by sampling _world. False means the path has no usable length; the caller must then stop, since
// evaluate takes distances modulo _total. Expects at least one curve.
bool PathConstraint::measure(const PathAttachment& path) {
    const int curves = path.getCurveCount(), points = path.worldVerticesLength / 6;
    _curveEnds.assign(static_cast<size_t>(curves), 0.0f);
    // Left empty when the given lengths are used, which is how evaluate knows which mapping to
    // apply.
    _arcSamples.clear();
    float total = 0;
    // The editor's lengths, used only while they ascend (damaged lists are measured instead).
    bool given = !path.constantSpeed && path.lengths.size() == static_cast<size_t>(curves);
    for (size_t i = 0; given && i < path.lengths.size(); ++i)
        given = std::isfinite(path.lengths[i]) && path.lengths[i] >= (i > 0 ? path.lengths[i - 1] : 0.0f);
    if (given) {
        for (int i = 0; i < curves; ++i)
            _curveEnds[static_cast<size_t>(i)] = path.lengths[static_cast<size_t>(i)];
        total = path.lengths.back();
    } else {
        _arcSamples.assign(static_cast<size_t>(curves) * kArcSamples, 0.0f);
        for (int i = 0; i < curves; ++i) {
            Curve curve = curveAt(_world, i, points);
            float px = curve.x0, py = curve.y0, within = 0;
            for (int s = 1; s <= kArcSamples; ++s) {
                float x, y;
                curve.point(static_cast<float>(s) / kArcSamples, x, y);
                within += std::sqrt((x - px) * (x - px) + (y - py) * (y - py));
                // Samples restart from zero on each curve, while _curveEnds keeps running over the
                // whole path.
                _arcSamples[static_cast<size_t>(i * kArcSamples + s - 1)] = within;
                px = x;
                py = y;
            }
            total += within;
            _curveEnds[static_cast<size_t>(i)] = total;
        }
    }
    _total = total;
    return std::isfinite(total) && total > 1e-6f;
}

void PathConstraint::evaluate(const PathAttachment& path, float distance, float& x, float& y,
                              float& angle) const {
    const int curves = path.getCurveCount(), points = path.worldVerticesLength / 6;
    if (path.closed) {
        distance = std::fmod(distance, _total);
        // fmod keeps the sign of the distance: -30 on a path of length 100 stays -30 and becomes
        // 70 here.
        if (distance < 0) distance += _total;
    } else if (distance < 0 || distance > _total) {
        // Straight on from the nearer end, along the path's direction there.
        bool before = distance < 0;
        Curve curve = curveAt(_world, before ? 0 : curves - 1, points);
        float dx, dy, ox, oy;
        curve.tangent(before ? 0.0f : 1.0f, dx, dy);
        curve.point(before ? 0.0f : 1.0f, ox, oy);
        float len = std::sqrt(dx * dx + dy * dy);
        // Negative before the start, so the bone moves backwards against the direction of travel
        // there.
        float along = before ? distance : distance - _total;
        x = ox + (len > 0 ? dx / len * along : 0);
        y = oy + (len > 0 ? dy / len * along : 0);
        angle = std::atan2(dy, dx) * kRadDeg;
        return;
    }
    // Finds the first curve whose end is not below the distance. With ends 40 and 100, distance 70
    // gives curve 1 and local 30, while 40 is still the end of curve 0.
    size_t i = static_cast<size_t>(std::lower_bound(_curveEnds.begin(), _curveEnds.end(), distance) -
                                   _curveEnds.begin());
    if (i >= _curveEnds.size()) i = _curveEnds.size() - 1;
    float start = i > 0 ? _curveEnds[i - 1] : 0, length = _curveEnds[i] - start;
    float local = distance - start, t = 0;
    if (_arcSamples.empty()) {
        t = length > 0 ? local / length : 0;
    } else {
        // Invert the sampled arc length: the sample span holding `local`, then linear inside it.
        const float* s = &_arcSamples[i * kArcSamples];
        int k = static_cast<int>(std::lower_bound(s, s + kArcSamples, local) - s);
        if (k >= kArcSamples) k = kArcSamples - 1;
        float lo = k > 0 ? s[k - 1] : 0, hi = s[k];
        float part = hi > lo ? (local - lo) / (hi - lo) : 0;
        // If the samples around local 11 are 10 and 14 and k is 3, part is 0.25 and t is 3.25 /
        // 16, about 0.2.
        t = (k + part) / kArcSamples;
    }
    t = std::clamp(t, 0.0f, 1.0f);
    Curve curve = curveAt(_world, static_cast<int>(i), points);
    curve.point(t, x, y);
    float dx, dy;
    curve.tangent(t, dx, dy);
    angle = std::atan2(dy, dx) * kRadDeg;
}

void PathConstraint::apply(const Skeleton&) {
    // With both mixes at zero the bones are left untouched, and their applied values stay valid.
    if (!target || bones.empty() || (rotateMix == 0 && translateMix == 0)) return;
    Attachment* attachment = target->getAttachment();
    if (!attachment || attachment->getType() != Attachment::Type::Path) return;
    const auto& path = static_cast<const PathAttachment&>(*attachment);
    if (path.getCurveCount() <= 0) return;
    // worldVerticesLength counts floats, two per vertex, hence six per control point.
    _world.resize(static_cast<size_t>(path.worldVerticesLength));
    path.computeWorldVertices(*target, _world.data());
    if (!measure(path)) return;

    using Mode = PathConstraintData;
    const bool percentPosition = data.positionMode == Mode::PositionMode::Percent;
    float distance = percentPosition ? position * _total : position;
    const Bone& slotBone = target->bone;
    // A negative determinant means the slot's bone flips its space, which reverses the sense of
    // rotation, so the offset changes sign.
    const bool mirrored = slotBone.a * slotBone.d - slotBone.b * slotBone.c < 0;
    const float offsetRotation = mirrored ? -data.offsetRotation : data.offsetRotation;
    const bool chain = data.rotateMode != Mode::RotateMode::Tangent;
    const bool chainScale = data.rotateMode == Mode::RotateMode::ChainScale;

    for (Bone* bone : bones) {
        // Taken before the chain scaling below, so the spacing follows the bone's length as it
        // came in.
        float worldLength = bone->data.length * std::sqrt(bone->a * bone->a + bone->c * bone->c);
        float space = spacing;
        if (data.spacingMode == Mode::SpacingMode::Length)
            space = worldLength + spacing;
        else if (data.spacingMode == Mode::SpacingMode::Percent)
            space = spacing * _total;

        float x, y, angle;
        evaluate(path, distance, x, y, angle);
        bone->worldX += (x - bone->worldX) * translateMix;
        bone->worldY += (y - bone->worldY) * translateMix;
        if (rotateMix != 0) {
            float want = angle;
            if (chain) {
                // Towards where the next bone goes, so that the chain follows the path's chords.
                float nx, ny, nextAngle;
                // This is the distance the next bone will be evaluated at, as the loop advances by
                // the same space. The last bone aims one step further on too.
                evaluate(path, distance + space, nx, ny, nextAngle);
                // Measured from the bone's mixed position, not from the path point, so the aim
                // holds when translateMix is below 1.
                float dx = nx - bone->worldX, dy = ny - bone->worldY;
                if (std::fabs(dx) + std::fabs(dy) > 1e-6f) want = std::atan2(dy, dx) * kRadDeg;
                if (chainScale && worldLength > 1e-5f) {
                    // A bone 50 long with 75 to cover at rotateMix 0.5 gets (1.5 - 1) * 0.5 + 1 =
                    // 1.25.
                    float s = (std::sqrt(dx * dx + dy * dy) / worldLength - 1) * rotateMix + 1;
                    // a and c are the bone's x axis; b and d stay, so it stretches lengthwise
                    // without getting thicker.
                    bone->a *= s;
                    bone->c *= s;
                }
            }
            bone->rotateWorld(wrapDegrees(want - std::atan2(bone->c, bone->a) * kRadDeg + offsetRotation) *
                              rotateMix);
        }
        // The world transform no longer matches the applied local values; the IK solve checks this
        // flag and recomputes them before using them.
        bone->appliedValid = false;
        distance += space;
    }
}

}  // namespace skel
