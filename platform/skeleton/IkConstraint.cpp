#include "skeleton/IkConstraint.h"

#include <algorithm>
#include <cmath>

#include "skeleton/Bone.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonMath.h"

namespace skel {

namespace {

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
// u + M * len * (cos phi, sin phi), an ellipse around u. Rotating the parent turns the whole
// chain rigidly, so only the tip's squared distance from the origin depends on phi:
//   f(phi) = a0 + b1 cos phi + c1 sin phi + b2 cos 2phi + c2 sin 2phi
// (b2 = c2 = 0 when M is a rotation times a uniform scale, the usual case, solved in closed form).
struct Chain {
    float ux, uy;          // child origin
    float ma, mb, mc, md;  // parent local matrix without its rotation
    float len;             // signed child length (negative scale points the tip backwards)
    float cx, cy;          // child origin in the parent's own frame (for the bend side)
    double a0 = 0, b1 = 0, c1 = 0, b2 = 0, c2 = 0;

    void prepare() {
        double p = double(ma) * ma + double(mc) * mc, q = double(ma) * mb + double(mc) * md;
        double s = double(mb) * mb + double(md) * md, l = len;
        a0 = double(ux) * ux + double(uy) * uy + l * l * (p + s) / 2;
        b1 = 2 * l * (double(ux) * ma + double(uy) * mc);
        c1 = 2 * l * (double(ux) * mb + double(uy) * md);
        b2 = l * l * (p - s) / 2;
        c2 = l * l * q;
    }
    bool isRound() const { return std::fabs(b2) + std::fabs(c2) <= 1e-9 * (std::fabs(a0) + 1); }
    double f(double phi) const {
        double d1, d2;
        return eval(phi, d1, d2);
    }
    // f and its first two derivatives from one sine and cosine.
    double eval(double phi, double& d1, double& d2) const {
        double c = std::cos(phi), s = std::sin(phi);
        double c2phi = c * c - s * s, s2phi = 2 * c * s;
        d1 = -b1 * s + c1 * c - 2 * b2 * s2phi + 2 * c2 * c2phi;
        d2 = -b1 * c - c1 * s - 4 * b2 * c2phi - 4 * c2 * s2phi;
        return a0 + b1 * c + c1 * s + b2 * c2phi + c2 * s2phi;
    }
    void tip(double phi, float& x, float& y) const {
        float ex = static_cast<float>(std::cos(phi)) * len, ey = static_cast<float>(std::sin(phi)) * len;
        x = ux + ma * ex + mb * ey;
        y = uy + mc * ex + md * ey;
    }
    // +1 when the child turns counter-clockwise from the parent-to-child direction.
    int side(double phi) const {
        double cross = (cx * std::sin(phi) - cy * std::cos(phi)) * len;
        return cross >= 0 ? 1 : -1;
    }
    // The extreme of f near `phi` (Newton on f'; a maximum when `maximum`).
    double extreme(double phi, bool maximum) const {
        for (int i = 0; i < 12; ++i) {
            double d1, d2;
            eval(phi, d1, d2);
            // Wrong curvature: step along the slope instead.
            double step = (maximum ? d2 < 0 : d2 > 0) ? -d1 / d2 : (maximum ? d1 : -d1) * 1e-3;
            step = std::clamp(step, -0.5, 0.5);
            phi += step;
            if (std::fabs(step) < 1e-7) break;
        }
        return phi;
    }
    // The angle in [lo, hi] where f meets `want`, f(lo) and f(hi) on either side of it
    // (safeguarded Newton, starting from `guess`).
    double root(double lo, double hi, double guess, double want) const {
        double flo = f(lo) - want;
        double phi = std::clamp(guess, lo, hi);
        for (int i = 0; i < 40; ++i) {
            double d, d2;
            double v = eval(phi, d, d2) - want;
            if (std::fabs(v) <= 1e-7 * (std::fabs(want) + 1)) break;
            if ((v > 0) == (flo > 0)) {
                lo = phi;
                flo = v;
            } else {
                hi = phi;
            }
            double next = d != 0 ? phi - v / d : lo - 1;
            phi = next > lo && next < hi ? next : (lo + hi) / 2;
            if (hi - lo < 1e-9) break;
        }
        return phi;
    }
};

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
        rotation += wrapDegrees(aim - rotation) * mix;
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
    chain.prepare();
    const float childShear = child.ashearX;
    double phi = (child.arotation + childShear) * kDegRad;  // child direction, FK

    // Reach over the child's angle: the first harmonic gives the extremes (exact for round
    // chains), refined for uneven parent scales.
    const double harmonic = std::atan2(chain.c1, chain.b1);
    double maxPhi = harmonic, minPhi = harmonic + kPi;
    const bool round = chain.isRound();
    if (!round) {
        maxPhi = chain.extreme(maxPhi, true);
        minPhi = chain.extreme(minPhi, false);
    }
    // Keep the minimum within a turn after the maximum, so the two arcs between them are
    // [maxPhi, minPhi] and [minPhi, maxPhi + 2 pi].
    while (minPhi <= maxPhi) minPhi += 2 * kPi;
    while (minPhi > maxPhi + 2 * kPi) minPhi -= 2 * kPi;
    const double fMax = chain.f(maxPhi), fMin = chain.f(minPhi);
    float maxReach = static_cast<float>(std::sqrt(std::max(fMax, 0.0)));
    float minReach = static_cast<float>(std::sqrt(std::max(fMin, 0.0)));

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
            // One root on each arc between the extremes; the bend side picks (the nearer to the
            // FK angle when both lie on one side).
            const double want = double(dist) * dist;
            const double r = std::hypot(chain.b1, chain.c1);
            const double spread = r > 0 ? std::acos(std::clamp((want - chain.a0) / r, -1.0, 1.0)) : kPi / 2;
            const double roots[2] = {chain.root(maxPhi, minPhi, harmonic + spread, want),
                                     chain.root(minPhi, maxPhi + 2 * kPi, harmonic + 2 * kPi - spread, want)};
            const int wanted = bendDirection >= 0 ? 1 : -1;
            double best = roots[0];
            float bestGap = 1e9f;
            bool onSide = false;
            for (double root : roots) {
                bool matches = chain.side(root) == wanted;
                float gap = std::fabs(wrapDegrees(static_cast<float>((root - phi) * kRadDeg)));
                if ((matches && !onSide) || (matches == onSide && gap < bestGap)) {
                    best = root;
                    bestGap = gap;
                    onSide = matches;
                }
            }
            phi = best;
        }
    }

    // Turn the whole chain so that its tip lies on the line to the target.
    float tipX, tipY;
    chain.tip(phi, tipX, tipY);
    float parentIk = parent.arotation;
    if (tipX != 0 || tipY != 0) parentIk = (std::atan2(ty, tx) - std::atan2(tipY, tipX)) * kRadDeg;
    float childIk = static_cast<float>(phi * kRadDeg) - childShear;

    float parentRotation = parent.arotation + wrapDegrees(parentIk - parent.arotation) * mix;
    float childRotation = child.arotation + wrapDegrees(childIk - child.arotation) * mix;
    float psx = parent.ascaleX * scale, psy = uniform ? parent.ascaleY * scale : parent.ascaleY;
    parent.updateWorldTransformWith(parent.ax, parent.ay, parentRotation, psx, psy, parent.ashearX,
                                    parent.ashearY, skeleton.x, skeleton.y);
    child.updateWorldTransformWith(child.ax, child.ay, childRotation, child.ascaleX, child.ascaleY,
                                   child.ashearX, child.ashearY, skeleton.x, skeleton.y);
}

}  // namespace skel
