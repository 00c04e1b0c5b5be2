#include "skeleton/IkConstraint.h"

#include <cmath>

#include "skeleton/Bone.h"
#include "skeleton/Skeleton.h"

namespace skel {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegRad = kPi / 180.0f;
constexpr float kRadDeg = 180.0f / kPi;

float wrap180(float degrees) {
    degrees = std::fmod(degrees, 360.0f);
    if (degrees > 180)
        degrees -= 360;
    else if (degrees < -180)
        degrees += 360;
    return degrees;
}

// (x, y) in the space of the 2x2 matrix (pa pb; pc pd); false when it cannot be inverted.
bool intoSpace(float pa, float pb, float pc, float pd, float x, float y, float& outX, float& outY) {
    float det = pa * pd - pb * pc;
    if (std::fabs(det) < 1e-9f) return false;
    outX = (x * pd - y * pb) / det;
    outY = (y * pa - x * pc) / det;
    return true;
}

// The two-bone chain in the space the parent bone's local transform maps into, with the parent's
// rotation taken out: the child's origin is `u`, and the child's tip at child angle phi is
// u + M * (len cos phi, len sin phi), an ellipse around u. Rotating the parent turns the whole
// chain rigidly, so only the tip's distance from the origin depends on phi.
struct Chain {
    float ux, uy;          // child origin
    float ma, mb, mc, md;  // parent local matrix without its rotation
    float len;             // signed child length (negative scale points the tip backwards)
    float cx, cy;          // child origin in the parent's own frame (for the bend side)

    void tip(float phi, float& x, float& y) const {
        float ex = std::cos(phi) * len, ey = std::sin(phi) * len;
        x = ux + ma * ex + mb * ey;
        y = uy + mc * ex + md * ey;
    }
    float distSq(float phi) const {
        float x, y;
        tip(phi, x, y);
        return x * x + y * y;
    }
    // +1 when the child turns counter-clockwise from the parent-to-child direction.
    int side(float phi) const {
        float cross = cx * std::sin(phi) * len - cy * std::cos(phi) * len;
        return cross >= 0 ? 1 : -1;
    }
};

// Refines an extremum of distSq between a and b (golden section).
float refineExtremum(const Chain& chain, float a, float b, bool maximum) {
    const float g = 0.618034f;
    for (int i = 0; i < 40; ++i) {
        float m1 = b - (b - a) * g, m2 = a + (b - a) * g;
        float f1 = chain.distSq(m1), f2 = chain.distSq(m2);
        if ((f1 > f2) == maximum)
            b = m2;
        else
            a = m1;
    }
    return (a + b) / 2;
}

}  // namespace

IkConstraint::IkConstraint(const IkConstraintData& data, std::vector<Bone*> bones, Bone* target)
    : data(data), bones(std::move(bones)), target(target) {
    setToSetupPose();
}

void IkConstraint::setToSetupPose() {
    mix = data.mix;
    softness = data.softness;
    bendDirection = data.bendDirection;
    compress = data.compress;
    stretch = data.stretch;
    uniform = data.uniform;
}

void IkConstraint::apply(const Skeleton& skeleton) {
    if (!target || bones.empty()) return;
    if (bones.size() == 1) {
        solveOne(skeleton, *bones[0], target->worldX, target->worldY, mix, compress, stretch, uniform);
    } else {
        solveTwo(skeleton, *bones[0], *bones[1], target->worldX, target->worldY, bendDirection, mix, softness,
                 stretch, uniform);
    }
}

void IkConstraint::solveOne(const Skeleton& skeleton, Bone& bone, float targetX, float targetY, float mix,
                            bool compress, bool stretch, bool uniform) {
    if (!bone.appliedValid) bone.updateAppliedTransform(skeleton.x, skeleton.y);
    float pa, pb, pc, pd;
    bone.getParentMatrix(pa, pb, pc, pd);
    float rotation = bone.arotation, sx = bone.ascaleX, sy = bone.ascaleY;
    // The target seen from the bone's origin, in the space its local transform maps into: the
    // bone's x axis must point along it there, whatever the parent's scale or shear.
    float lx, ly;
    if (mix != 0 && intoSpace(pa, pb, pc, pd, targetX - bone.worldX, targetY - bone.worldY, lx, ly) &&
        (lx != 0 || ly != 0)) {
        float aim = std::atan2(ly, lx) * kRadDeg - bone.ashearX;
        if (bone.ascaleX < 0) aim += 180;
        rotation += wrap180(aim - rotation) * mix;
        float length = bone.data.length * std::fabs(sx);
        float dist = std::sqrt(lx * lx + ly * ly);
        if (length > 1e-4f && ((compress && dist < length) || (stretch && dist > length))) {
            float s = (dist / length - 1) * mix + 1;
            sx *= s;
            if (uniform) sy *= s;
        }
    }
    bone.updateWorldTransformWith(bone.ax, bone.ay, rotation, sx, sy, bone.ashearX, bone.ashearY, skeleton.x,
                                  skeleton.y);
}

void IkConstraint::solveTwo(const Skeleton& skeleton, Bone& parent, Bone& child, float targetX, float targetY,
                            int bendDirection, float mix, float softness, bool stretch, bool uniform) {
    if (!parent.appliedValid) parent.updateAppliedTransform(skeleton.x, skeleton.y);
    if (!child.appliedValid) child.updateAppliedTransform(skeleton.x, skeleton.y);
    float pa, pb, pc, pd;
    parent.getParentMatrix(pa, pb, pc, pd);
    float tx, ty;
    if (mix == 0 || !intoSpace(pa, pb, pc, pd, targetX - parent.worldX, targetY - parent.worldY, tx, ty)) {
        parent.updateWorldTransformWith(parent.ax, parent.ay, parent.arotation, parent.ascaleX,
                                        parent.ascaleY, parent.ashearX, parent.ashearY, skeleton.x,
                                        skeleton.y);
        child.updateWorldTransformWith(child.ax, child.ay, child.arotation, child.ascaleX, child.ascaleY,
                                       child.ashearX, child.ashearY, skeleton.x, skeleton.y);
        return;
    }

    // The parent's local matrix at rotation 0.
    float rx = parent.ashearX * kDegRad, ry = (90 + parent.ashearY) * kDegRad;
    Chain chain;
    chain.ma = std::cos(rx) * parent.ascaleX;
    chain.mb = std::cos(ry) * parent.ascaleY;
    chain.mc = std::sin(rx) * parent.ascaleX;
    chain.md = std::sin(ry) * parent.ascaleY;
    chain.cx = child.ax;
    chain.cy = child.ay;
    if (chain.cx == 0 && chain.cy == 0) chain.cx = 1;
    chain.ux = chain.ma * child.ax + chain.mb * child.ay;
    chain.uy = chain.mc * child.ax + chain.md * child.ay;
    chain.len = child.data.length * child.ascaleX;
    const float childShear = child.ashearX;
    float phi = (child.arotation + childShear) * kDegRad;  // child direction, FK

    // Reach over the child's angle: sampled, then the extremes refined.
    constexpr int kSamples = 72;
    const float step = 2 * kPi / kSamples;
    float samples[kSamples + 1];
    int maxAt = 0, minAt = 0;
    for (int i = 0; i <= kSamples; ++i) {
        samples[i] = chain.distSq(i * step - kPi);
        if (samples[i] > samples[maxAt]) maxAt = i;
        if (samples[i] < samples[minAt]) minAt = i;
    }
    float maxPhi = refineExtremum(chain, (maxAt - 1) * step - kPi, (maxAt + 1) * step - kPi, true);
    float minPhi = refineExtremum(chain, (minAt - 1) * step - kPi, (minAt + 1) * step - kPi, false);
    float maxReach = std::sqrt(chain.distSq(maxPhi)), minReach = std::sqrt(chain.distSq(minPhi));

    float dist = std::sqrt(tx * tx + ty * ty);
    float scale = 1;
    if (softness > 0 && dist > maxReach - softness) {
        // Ease into full reach over twice the softness, so the chain never snaps straight.
        float start = maxReach - softness;
        float p = std::fmin((dist - start) / (2 * softness), 1.0f);
        float eased = start + softness * (2 * p - p * p);
        if (dist > 1e-6f) {
            tx *= eased / dist;
            ty *= eased / dist;
        }
        dist = eased;
    }
    if (stretch && dist > maxReach && maxReach > 1e-4f) scale = (dist / maxReach - 1) * mix + 1;

    if (std::fabs(chain.len) > 1e-4f) {
        if (dist >= maxReach) {
            phi = maxPhi;
        } else if (dist <= minReach) {
            phi = minPhi;
        } else {
            // Roots of distSq = dist^2 on the bend side; the one nearest the FK angle wins.
            const float want = dist * dist;
            float best = 0, bestGap = 1e9f;
            bool found = false;
            for (int i = 0; i < kSamples; ++i) {
                float f0 = samples[i] - want, f1 = samples[i + 1] - want;
                if ((f0 > 0) == (f1 > 0)) continue;
                float a = i * step - kPi, b = a + step;
                for (int k = 0; k < 30; ++k) {
                    float m = (a + b) / 2;
                    if ((chain.distSq(m) - want > 0) == (f0 > 0))
                        a = m;
                    else
                        b = m;
                }
                float root = (a + b) / 2;
                if (chain.side(root) != (bendDirection >= 0 ? 1 : -1)) continue;
                float gap = std::fabs(wrap180((root - phi) * kRadDeg));
                if (gap < bestGap) {
                    bestGap = gap;
                    best = root;
                    found = true;
                }
            }
            if (found) phi = best;
        }
    }

    // Turn the whole chain so that its tip lies on the line to the target.
    float tipX, tipY;
    chain.tip(phi, tipX, tipY);
    float parentIk = parent.arotation;
    if (tipX != 0 || tipY != 0) parentIk = (std::atan2(ty, tx) - std::atan2(tipY, tipX)) * kRadDeg;
    float childIk = phi * kRadDeg - childShear;

    float parentRotation = parent.arotation + wrap180(parentIk - parent.arotation) * mix;
    float childRotation = child.arotation + wrap180(childIk - child.arotation) * mix;
    float psx = parent.ascaleX * scale, psy = uniform ? parent.ascaleY * scale : parent.ascaleY;
    parent.updateWorldTransformWith(parent.ax, parent.ay, parentRotation, psx, psy, parent.ashearX,
                                    parent.ashearY, skeleton.x, skeleton.y);
    child.updateWorldTransformWith(child.ax, child.ay, childRotation, child.ascaleX, child.ascaleY,
                                   child.ashearX, child.ashearY, skeleton.x, skeleton.y);
}

}  // namespace skel
