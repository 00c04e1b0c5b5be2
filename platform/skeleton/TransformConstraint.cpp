/*
 * Pulls a list of bones towards a target bone, with separate strengths for rotation, translation,
 * scale and shear. The mixes start from the constraint data and may be changed by timelines before
 * apply runs. The world path edits each bone's matrix and position directly and marks its applied
 * local values as outdated; the local path refreshes such values, mixes them and rebuilds the
 * world transform from them. In both, absolute mode moves a bone towards the target's value, while
 * relative mode adds the target's value to the bone's own.
 */
#include "skeleton/TransformConstraint.h"

#include <cmath>

#include "skeleton/Bone.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonMath.h"

namespace skel {

namespace {

// Scaling both components of a matrix axis alike changes its length and keeps its direction.
void scaleAxis(float& x, float& y, float factor) {
    x *= factor;
    y *= factor;
}

}  // namespace

// The data is held by reference and the bones by plain pointers, so all of them must outlive the
// constraint.
TransformConstraint::TransformConstraint(const TransformConstraintData& data, std::vector<Bone*> bones,
                                         Bone* target)
    : data(data), bones(std::move(bones)), target(target) {
    setToSetupPose();
}

// Resets the mixes only; bones that were already moved stay where they are.
void TransformConstraint::setToSetupPose() {
    rotateMix = data.rotateMix;
    translateMix = data.translateMix;
    scaleMix = data.scaleMix;
    shearMix = data.shearMix;
}

void TransformConstraint::apply(const Skeleton& skeleton) {
    if (!target) return;
    if (data.local)
        applyLocal(skeleton, data.relative);
    else
        applyWorld(data.relative);
}

// The target's values are read once before the loop. In the matrix, (a, c) is the x axis and (b,
// d) the y axis, so their angles and lengths give rotation, shear and scale.
void TransformConstraint::applyWorld(bool relative) {
    const Bone& t = *target;
    // A mirrored target turns its offsets the other way.
    const bool mirrored = t.a * t.d - t.b * t.c < 0;
    const float offsetRotation = mirrored ? -data.offsetRotation : data.offsetRotation;
    const float offsetShear = mirrored ? -data.offsetShearY : data.offsetShearY;
    const float targetRotation = std::atan2(t.c, t.a) * kRadDeg;
    const float targetScaleX = std::sqrt(t.a * t.a + t.c * t.c),
                targetScaleY = std::sqrt(t.b * t.b + t.d * t.d);
    // Shear is how far the angle between the axes differs from 90 degrees: x at 10 and y at 120
    // give 20.
    const float targetShear = wrapDegrees((std::atan2(t.d, t.b) - std::atan2(t.c, t.a)) * kRadDeg - 90);
    float offsetWorldX, offsetWorldY;
    t.localToWorld(data.offsetX, data.offsetY, offsetWorldX, offsetWorldY);

    for (Bone* bone : bones) {
        bool changed = false;
        if (rotateMix != 0) {
            // Absolute mode turns by the remaining difference: target 90, bone 30 and mix 0.5 turn
            // the bone by 30. Relative mode turns it by half the target's own angle, 45.
            float r = relative ? targetRotation + offsetRotation
                               : targetRotation - std::atan2(bone->c, bone->a) * kRadDeg + offsetRotation;
            bone->rotateWorld(wrapDegrees(r) * rotateMix);
            changed = true;
        }
        if (translateMix != 0) {
            if (relative) {
                // The target's (offset) position is added to the bone's own.
                bone->worldX += offsetWorldX * translateMix;
                bone->worldY += offsetWorldY * translateMix;
            } else {
                bone->worldX += (offsetWorldX - bone->worldX) * translateMix;
                bone->worldY += (offsetWorldY - bone->worldY) * translateMix;
            }
            changed = true;
        }
        if (scaleMix != 0) {
            float sx = std::sqrt(bone->a * bone->a + bone->c * bone->c);
            float sy = std::sqrt(bone->b * bone->b + bone->d * bone->d);
            // An axis of almost no length is skipped, because the factor below divides by it.
            if (sx > 1e-5f) {
                // With a bone scale of 2, a target scale of 1.5, no offset and mix 0.5, relative
                // mode gives 2 * 1.25 = 2.5 and absolute mode gives 1.75.
                float want = relative ? sx * (1 + (targetScaleX - 1 + data.offsetScaleX) * scaleMix)
                                      : sx + (targetScaleX - sx + data.offsetScaleX) * scaleMix;
                scaleAxis(bone->a, bone->c, want / sx);
            }
            if (sy > 1e-5f) {
                float want = relative ? sy * (1 + (targetScaleY - 1 + data.offsetScaleY) * scaleMix)
                                      : sy + (targetScaleY - sy + data.offsetScaleY) * scaleMix;
                scaleAxis(bone->b, bone->d, want / sy);
            }
            changed = true;
        }
        if (shearMix != 0) {
            // Turn the y axis alone, keeping its length: the angle between the axes is the shear.
            float xAngle = std::atan2(bone->c, bone->a) * kRadDeg;
            float yAngle = std::atan2(bone->d, bone->b) * kRadDeg;
            float shear = wrapDegrees(yAngle - xAngle - 90);
            float want = relative ? shear + (targetShear + offsetShear) * shearMix
                                  : shear + wrapDegrees(targetShear - shear + offsetShear) * shearMix;
            float len = std::sqrt(bone->b * bone->b + bone->d * bone->d);
            float angle = (xAngle + 90 + want) / kRadDeg;
            bone->b = std::cos(angle) * len;
            bone->d = std::sin(angle) * len;
            changed = true;
        }
        // The world values no longer match the applied local ones; the flag makes applyLocal
        // recompute them before it uses them.
        if (changed) bone->appliedValid = false;
    }
}

// Works on the applied values and not on the bone's own pose fields, so that changes made by
// earlier constraints are kept.
void TransformConstraint::applyLocal(const Skeleton& skeleton, bool relative) {
    Bone& t = *target;
    if (!t.appliedValid) t.updateAppliedTransform(skeleton.x, skeleton.y);
    for (Bone* bone : bones) {
        if (!bone->appliedValid) bone->updateAppliedTransform(skeleton.x, skeleton.y);
        float rotation = bone->arotation, x = bone->ax, y = bone->ay;
        float scaleX = bone->ascaleX, scaleY = bone->ascaleY, shearY = bone->ashearY;
        if (relative) {
            rotation += (t.arotation + data.offsetRotation) * rotateMix;
            x += (t.ax + data.offsetX) * translateMix;
            y += (t.ay + data.offsetY) * translateMix;
            // The target's distance from scale 1 is what gets mixed: a target of 1.2 with mix 0.5
            // and no offset multiplies the bone's scale by 1.1.
            scaleX *= (t.ascaleX - 1 + data.offsetScaleX) * scaleMix + 1;
            scaleY *= (t.ascaleY - 1 + data.offsetScaleY) * scaleMix + 1;
            shearY += (t.ashearY + data.offsetShearY) * shearMix;
        } else {
            rotation += wrapDegrees(t.arotation - rotation + data.offsetRotation) * rotateMix;
            x += (t.ax - x + data.offsetX) * translateMix;
            y += (t.ay - y + data.offsetY) * translateMix;
            // A scale at or below 1e-5 is left as it is.
            if (scaleX > 1e-5f) scaleX += (t.ascaleX - scaleX + data.offsetScaleX) * scaleMix;
            if (scaleY > 1e-5f) scaleY += (t.ascaleY - scaleY + data.offsetScaleY) * scaleMix;
            shearY += wrapDegrees(t.ashearY - shearY + data.offsetShearY) * shearMix;
        }
        // The x shear is passed through unchanged, as the constraint only drives the y shear.
        bone->updateWorldTransformWith(x, y, rotation, scaleX, scaleY, bone->ashearX, shearY, skeleton.x,
                                       skeleton.y);
    }
}

}  // namespace skel
