/*
 * Samples keyed animation curves at a given time and mixes the result into bones, slots,
 * constraints, vertex offsets and draw order. A curved timeline first calls locate, which finds
 * the key at or before the time and returns an eased fraction towards the next key; apply then
 * interpolates the two keys' values and moves the current pose towards that target by alpha. Since
 * alpha works on whatever pose is already there, the order in which timelines are applied matters.
 * Attachment and draw order timelines switch without easing, and event timelines pose nothing but
 * hand out the keys that a time range passed.
 */
#include "skeleton/Timeline.h"

#include <algorithm>
#include <cmath>

#include "skeleton/Attachment.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonMath.h"

namespace skel {

// Drops curves set earlier: each key starts out linear again with zeroed samples. A key owns 20
// consecutive floats, so key 2 starts at index 40.
void CurveTimeline::setKeyCount(int count) {
    _curves.assign(static_cast<size_t>(count), Curve::Linear);
    _samples.assign(static_cast<size_t>(count) * kBezierSamples * 2, 0.0f);
}

void CurveTimeline::setLinear(int key) {
    _curves[static_cast<size_t>(key)] = Curve::Linear;
}
void CurveTimeline::setStepped(int key) {
    _curves[static_cast<size_t>(key)] = Curve::Stepped;
}

// Does the costly part once, at load, so that playing only has to search the table. Both the key
// and the storage must already exist through setKeyCount.
void CurveTimeline::setBezier(int key, float cx1, float cy1, float cx2, float cy2) {
    _curves[static_cast<size_t>(key)] = Curve::Bezier;
    float* s = &_samples[static_cast<size_t>(key) * kBezierSamples * 2];
    for (int i = 0; i < kBezierSamples; ++i) {
        // The end points are not stored: ten samples give t = 1/11 to 10/11, and getCurvePercent
        // supplies (0,0) and (1,1) itself. Here t is the curve parameter, not the time fraction,
        // which is the x computed below.
        float t = static_cast<float>(i + 1) / (kBezierSamples + 1);
        float mt = 1 - t;
        // B(t) = 3 mt^2 t c1 + 3 mt t^2 c2 + t^3 (the curve starts at 0,0 and ends at 1,1).
        s[2 * i] = 3 * mt * mt * t * cx1 + 3 * mt * t * t * cx2 + t * t * t;
        s[2 * i + 1] = 3 * mt * mt * t * cy1 + 3 * mt * t * t * cy2 + t * t * t;
    }
}

float CurveTimeline::getCurvePercent(int key, float percent) const {
    percent = std::clamp(percent, 0.0f, 1.0f);
    switch (_curves[static_cast<size_t>(key)]) {
        case Curve::Linear:
            return percent;
        case Curve::Stepped:
            return 0;
        case Curve::Bezier:
            break;
    }
    const float* s = &_samples[static_cast<size_t>(key) * kBezierSamples * 2];
    float prevX = 0, prevY = 0;
    for (int i = 0; i <= kBezierSamples; ++i) {
        // The extra pass stands for the end point (1,1). As percent is clamped to 1, the search
        // ends there at the latest.
        float x = i < kBezierSamples ? s[2 * i] : 1.0f;
        float y = i < kBezierSamples ? s[2 * i + 1] : 1.0f;
        if (x >= percent) {
            float span = x - prevX;
            // The span is zero only when percent is 0 and the first sample also has x = 0; the
            // check avoids dividing 0 by 0.
            return span > 0 ? prevY + (y - prevY) * (percent - prevX) / span : y;
        }
        prevX = x;
        prevY = y;
    }
    return 1;
}

// With keys at 0, 0.5 and 1, time 0.75 gives key 1 and the eased value of 0.5. At or after the
// last key the fraction is 0 and there is no next key, so callers must check before reading key +
// 1.
bool CurveTimeline::locate(float time, int& key, float& percent) const {
    if (times.empty() || time < times.front()) return false;
    if (time >= times.back()) {
        key = static_cast<int>(times.size()) - 1;
        percent = 0;
        return true;
    }
    // The checks above keep next between 1 and the last index, so both next - 1 and next can be
    // read. Among keys with equal times the last one wins.
    size_t next = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin());
    key = static_cast<int>(next) - 1;
    float span = times[next] - times[next - 1];
    percent = getCurvePercent(key, span > 0 ? (time - times[next - 1]) / span : 1.0f);
    return true;
}

// Keys are stored relative to the setup pose, so the target is built from the bone's data first
// and only then mixed over the current value.
void BoneTimeline::apply(Skeleton& skeleton, float time, float alpha) const {
    int key;
    float percent;
    if (!locate(time, key, percent)) return;
    Bone& bone = *skeleton.getBones()[static_cast<size_t>(boneIndex)];
    const BoneData& setup = bone.data;
    size_t k = static_cast<size_t>(key);
    bool last = k + 1 >= times.size();
    if (kind == Kind::Rotate) {
        float from = values[k];
        // Wrapping the difference turns the short way round: from 170 to -170 degrees is a turn of
        // 20, so halfway the angle is 180 and not 0.
        float angle = last ? from : from + wrapDegrees(values[k + 1] - from) * percent;
        float target = setup.rotation + angle;
        // The mix towards the target is wrapped for the same reason, as the current rotation may
        // be whole turns away from it.
        bone.rotation += wrapDegrees(target - bone.rotation) * alpha;
        return;
    }
    float vx = values[2 * k], vy = values[2 * k + 1];
    if (!last) {
        vx += (values[2 * k + 2] - vx) * percent;
        vy += (values[2 * k + 3] - vy) * percent;
    }
    switch (kind) {
        case Kind::Translate:
            bone.x += (setup.x + vx - bone.x) * alpha;
            bone.y += (setup.y + vy - bone.y) * alpha;
            break;
        case Kind::Scale:
            // A setup scale of 2 with a key of 1.5 aims at 3; from a current scale of 1, alpha 0.5
            // gives 2.
            bone.scaleX += (setup.scaleX * vx - bone.scaleX) * alpha;
            bone.scaleY += (setup.scaleY * vy - bone.scaleY) * alpha;
            break;
        case Kind::Shear:
            bone.shearX += (setup.shearX + vx - bone.shearX) * alpha;
            bone.shearY += (setup.shearY + vy - bone.shearY) * alpha;
            break;
        // Rotation returned above; the case is listed so that the switch names every kind.
        case Kind::Rotate:
            break;
    }
}

// Colors are absolute: they replace the slot color at alpha 1 and do not multiply the setup color.
void ColorTimeline::apply(Skeleton& skeleton, float time, float alpha) const {
    int key;
    float percent;
    if (!locate(time, key, percent)) return;
    // An index into the flat values, four floats per key, so key 2 starts at 8. The last key has
    // no group after it and is held.
    size_t k = static_cast<size_t>(key) * 4;
    float c[4];
    for (size_t i = 0; i < 4; ++i) {
        c[i] = values[k + i];
        if (k + 4 < values.size()) c[i] += (values[k + 4 + i] - c[i]) * percent;
    }
    Slot& slot = *skeleton.getSlots()[static_cast<size_t>(slotIndex)];
    slot.r += (c[0] - slot.r) * alpha;
    slot.g += (c[1] - slot.g) * alpha;
    slot.b += (c[2] - slot.b) * alpha;
    slot.a += (c[3] - slot.a) * alpha;
}

void AttachmentTimeline::apply(Skeleton& skeleton, float time, float) const {
    if (times.empty() || time < times.front()) return;
    // The check above means at least one key is not later than time, so upper_bound returns 1 or
    // more and the subtraction cannot wrap below zero.
    size_t k = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin()) - 1;
    Slot& slot = *skeleton.getSlots()[static_cast<size_t>(slotIndex)];
    // The hasName and names lists run parallel to times and need an entry for each key.
    slot.setAttachment(hasName[k] ? skeleton.getAttachment(slotIndex, names[k]) : nullptr);
}

// The open start lets adjoining ranges share a bound without reporting a key twice: a key at 1 is
// in 0..1 but not in 1..2. A closed start is needed to catch a key exactly at the beginning. The
// pointers stay owned by this timeline.
void EventTimeline::collect(float from, float to, bool closedStart, std::vector<const Event*>& out) const {
    auto first = closedStart ? std::lower_bound(times.begin(), times.end(), from)
                             : std::upper_bound(times.begin(), times.end(), from);
    for (auto it = first; it != times.end() && *it <= to; ++it) {
        out.push_back(events[static_cast<size_t>(it - times.begin())].get());
    }
}

// Needs from <= to, since the walk goes down from the upper bound until it meets the lower one.
// Keys 1, 2 and 3 with the range 1..3 give 2, then 1.
void EventTimeline::collectBackward(float from, float to, std::vector<const Event*>& out) const {
    auto begin = std::lower_bound(times.begin(), times.end(), from);
    auto end = std::lower_bound(times.begin(), times.end(), to);
    for (auto it = end; it != begin;) {
        --it;
        out.push_back(events[static_cast<size_t>(it - times.begin())].get());
    }
}

// Mix and softness are eased between keys: a mix going from 0.2 to 0.6 is 0.4 halfway, and over a
// current mix of 1 with alpha 0.5 it becomes 0.7.
void IkConstraintTimeline::apply(Skeleton& skeleton, float time, float alpha) const {
    int key;
    float percent;
    if (!locate(time, key, percent)) return;
    IkConstraint& c = *skeleton.getIkConstraints()[static_cast<size_t>(constraintIndex)];
    size_t k = static_cast<size_t>(key);
    const Key& from = keys[k];
    float mix = from.mix, softness = from.softness;
    if (k + 1 < keys.size()) {
        mix += (keys[k + 1].mix - mix) * percent;
        softness += (keys[k + 1].softness - softness) * percent;
    }
    c.mix += (mix - c.mix) * alpha;
    c.softness += (softness - c.softness) * alpha;
    // Switches cannot be blended: they follow the animation that weighs most.
    if (alpha >= 0.5f) {
        c.bendDirection = from.bendDirection;
        c.compress = from.compress;
        c.stretch = from.stretch;
    }
}

// Changes only the mixes, not the bones; TransformConstraint::apply reads them when it runs, so
// the timeline must be applied before it.
void TransformConstraintTimeline::apply(Skeleton& skeleton, float time, float alpha) const {
    int key;
    float percent;
    if (!locate(time, key, percent)) return;
    TransformConstraint& c = *skeleton.getTransformConstraints()[static_cast<size_t>(constraintIndex)];
    size_t k = static_cast<size_t>(key) * 4;
    float v[4];
    for (size_t i = 0; i < 4; ++i) {
        v[i] = values[k + i];
        if (k + 4 < values.size()) v[i] += (values[k + 4 + i] - v[i]) * percent;
    }
    c.rotateMix += (v[0] - c.rotateMix) * alpha;
    c.translateMix += (v[1] - c.translateMix) * alpha;
    c.scaleMix += (v[2] - c.scaleMix) * alpha;
    c.shearMix += (v[3] - c.shearMix) * alpha;
}

void PathConstraintPositionTimeline::apply(Skeleton& skeleton, float time, float alpha) const {
    int key;
    float percent;
    if (!locate(time, key, percent)) return;
    PathConstraint& c = *skeleton.getPathConstraints()[static_cast<size_t>(constraintIndex)];
    size_t k = static_cast<size_t>(key);
    float v = values[k];
    if (k + 1 < values.size()) v += (values[k + 1] - v) * percent;
    // One timeline drives one of the two fields, chosen by kind; the other keeps its value.
    float& field = kind == Kind::Position ? c.position : c.spacing;
    field += (v - field) * alpha;
}

void PathConstraintMixTimeline::apply(Skeleton& skeleton, float time, float alpha) const {
    int key;
    float percent;
    if (!locate(time, key, percent)) return;
    PathConstraint& c = *skeleton.getPathConstraints()[static_cast<size_t>(constraintIndex)];
    // Two floats per key: rotate, then translate.
    size_t k = static_cast<size_t>(key) * 2;
    float rotate = values[k], translate = values[k + 1];
    if (k + 2 < values.size()) {
        rotate += (values[k + 2] - rotate) * percent;
        translate += (values[k + 3] - translate) * percent;
    }
    c.rotateMix += (rotate - c.rotateMix) * alpha;
    c.translateMix += (translate - c.translateMix) * alpha;
}

void DeformTimeline::apply(Skeleton& skeleton, float time, float alpha) const {
    Slot& slot = *skeleton.getSlots()[static_cast<size_t>(slotIndex)];
    Attachment* shown = slot.getAttachment();
    // These two types are ruled out before the cast to VertexAttachment below, which has no check
    // of its own.
    if (!shown || shown->getType() == Attachment::Type::Region || shown->getType() == Attachment::Type::Point)
        return;
    const auto* vertexAttachment = static_cast<const VertexAttachment*>(shown);
    // Comparing the deform attachment, not the shown one, lets a linked mesh follow the keys of
    // the mesh it shares its deform with.
    if (vertexAttachment->getDeformAttachment() != attachment) return;
    int key;
    float percent;
    if (!locate(time, key, percent)) return;
    const size_t n = vertexAttachment->getDeformLength();
    size_t k = static_cast<size_t>(key);
    const std::vector<float>& from = offsets[k];
    const std::vector<float>* to = k + 1 < offsets.size() ? &offsets[k + 1] : nullptr;
    // The loop below indexes both keys up to n, so a key with another length leaves the slot's
    // deform untouched.
    if (from.size() != n || (to && to->size() != n)) return;
    const bool weighted = vertexAttachment->isWeighted();
    const std::vector<float>& setup = vertexAttachment->vertices;
    std::vector<float>& deform = slot.deform;
    // A buffer of the wrong size has no usable pose to mix from. It restarts at the undeformed
    // shape, which is zero offsets for weighted vertices and the setup positions for plain ones.
    if (deform.size() != n) {
        if (weighted)
            deform.assign(n, 0.0f);
        else
            deform = setup;
    }
    for (size_t i = 0; i < n; ++i) {
        float offset = to ? from[i] + ((*to)[i] - from[i]) * percent : from[i];
        // For a plain vertex coordinate at 10, an offset of 4 aims at 14, and alpha 0.5 from the
        // undeformed shape gives 12.
        float target = weighted ? offset : setup[i] + offset;
        deform[i] += (target - deform[i]) * alpha;
    }
}

// Replaces the whole order at once, as positions in a list cannot be blended.
void DrawOrderTimeline::apply(Skeleton& skeleton, float time, float) const {
    if (times.empty() || time < times.front()) return;
    size_t k = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin()) - 1;
    auto& drawOrder = skeleton.getDrawOrder();
    const auto& slots = skeleton.getSlots();
    const std::vector<int>& order = drawOrders[k];
    for (size_t i = 0; i < slots.size(); ++i) {
        // An order of 2, 0, 1 draws slot 2 first. A key that is not empty needs a valid index for
        // each slot.
        drawOrder[i] = slots[order.empty() ? i : static_cast<size_t>(order[i])].get();
    }
}

}  // namespace skel
