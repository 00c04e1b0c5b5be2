// Bezier path files (prepared with a path editor) read into polylines or move actions, and
// particle effects started on a node.
#include <cmath>
#include <string>
#include <vector>

#include "engine/actions/BezierTo.h"
#include "engine/actions/Place.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/render/ParticleSystem.h"
#include "engine/storage/FileUtils.h"
#include "framework/base/QZBase.h"
#include "framework/utils/QZStringsInternal.h"
#include "framework/utils/QZUtils.h"

using engine::BezierConfig;
using engine::Vec2;

namespace {

// Reads path files whose points are "{x,y}|{x,y}|{x,y}" strings and whose curves are lists of
// indices into those points, and starts particle effects on a node. Both path readers go through
// readPathFile, which accepts a file whole or rejects it, so the code behind it indexes the points
// without further checks. From there a path becomes either polylines, by way of preReadBezierPlist
// and getPointVector, or lists of actions. The two choose control points differently: polylines
// take them from the curve's previous point, actions from the points array. The particle code
// shares nothing with the paths but the log tag.
constexpr const char* kTag = "QZUtils";

using Curve = std::vector<BezierConfig>;

// The points array and, per curve, the indices it lists (each checked against the points).
struct PathFile {
    // Here a BezierConfig holds one path point, not a move: endPosition is the point itself,
    // controlPoint1 its incoming control and controlPoint2 its outgoing one. A segment from A to B
    // therefore runs through A.controlPoint2 and B.controlPoint1.
    std::vector<BezierConfig> points;
    std::vector<std::vector<int>> curves;
};

// Splits at the first two bars: "{1,2}|{3,4}|{5,6}" has them at 5 and 11, giving the position
// (1,2), the in control (3,4) and the out control (5,6). With fewer than two bars, or a part
// without a comma, it returns false and leaves the point untouched.
bool readPoint(const std::string& text, BezierConfig& point) {
    const size_t first = text.find('|');
    const size_t second = first == std::string::npos ? first : text.find('|', first + 1);
    if (second == std::string::npos) return false;
    const std::string anchor = text.substr(0, first);
    const std::string in = text.substr(first + 1, second - first - 1);
    const std::string out = text.substr(second + 1);
    // A position without its "," would keep whatever the point held: it is damage, not data.
    for (const std::string* part : {&anchor, &in, &out})
        if (part->find(',') == std::string::npos) return false;
    QZUtils::parsePositionString(anchor, point.endPosition.x, point.endPosition.y);
    QZUtils::parsePositionString(in, point.controlPoint1.x, point.controlPoint1.y);
    QZUtils::parsePositionString(out, point.controlPoint2.x, point.controlPoint2.y);
    return true;
}

// The returned pointer refers into the map, so it may be used only while that map lives. A missing
// key and a value of another type both give null.
const engine::ValueVector* arrayOf(const engine::ValueMap& dict, const char* key) {
    const auto it = dict.find(key);
    if (it == dict.end() || it->second.getType() != engine::Value::Type::VECTOR) return nullptr;
    return &it->second.asValueVector();
}

// Returns false at the first damaged entry, and the path may then be partly filled, so callers
// must discard it. Points are read before curves because each index is checked against the final
// number of points.
bool readPathFile(const char* file, PathFile& path) {
    const std::string name = qz::orEmpty(file);
    const engine::ValueMap dict = engine::FileUtils::getInstance()->getValueMapFromFile(name);
    const engine::ValueVector* points = arrayOf(dict, "points");
    const engine::ValueVector* curves = arrayOf(dict, "curves");
    if (!points || !curves) {
        engine::Log::print(kTag, "Bezier path %s: no \"points\" or \"curves\" array", name.c_str());
        return false;
    }
    for (size_t i = 0; i < points->size(); ++i) {
        BezierConfig point;
        if ((*points)[i].getType() != engine::Value::Type::STRING ||
            !readPoint((*points)[i].asString(), point)) {
            engine::Log::print(kTag, "Bezier path %s: point %zu is not \"{x,y}|{x,y}|{x,y}\"", name.c_str(),
                               i);
            return false;
        }
        path.points.push_back(point);
    }
    for (size_t c = 0; c < curves->size(); ++c) {
        std::vector<int> indices;
        // An entry that is not a string still adds an empty curve, which keeps the positions in
        // path.curves equal to those in the file.
        if ((*curves)[c].getType() == engine::Value::Type::STRING)
            QZUtils::parseIntString((*curves)[c].asString().c_str(), indices);
        for (int index : indices) {
            if (index < 0 || static_cast<size_t>(index) >= path.points.size()) {
                engine::Log::print(kTag, "Bezier path %s: curve %zu lists point %d of %zu", name.c_str(), c,
                                   index, path.points.size());
                return false;
            }
        }
        path.curves.push_back(std::move(indices));
    }
    return true;
}

// The cubic Bezier in Bernstein form: t = 0 gives p0, t = 1 gives p3, and t = 0.5 weighs the four
// points 0.125, 0.375, 0.375 and 0.125.
Vec2 cubic(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float t) {
    const float u = 1 - t;
    const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return Vec2(a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y);
}

}  // namespace

// Gives one curve per entry of the file, in file order, with the listed points copied in, so a
// point used by two curves appears in both. A rejected file gives an empty result.
std::vector<std::vector<BezierConfig>> QZUtils::preReadBezierPlist(const char* file) {
    std::vector<Curve> result;
    PathFile path;
    if (!readPathFile(file, path)) return result;
    for (const std::vector<int>& indices : path.curves) {
        Curve curve;
        for (int index : indices) curve.push_back(path.points[static_cast<size_t>(index)]);
        result.push_back(std::move(curve));
    }
    return result;
}

// Appends to what the vector already holds, which lets a caller join segments. The first pass
// estimates the length from chords, the second emits points at equal steps of t, so their
// distances are even only where the curve's speed is.
void QZUtils::getPointVector(std::vector<Vec2>& out, const Vec2& p0, const Vec2& p1, const Vec2& p2,
                             const Vec2& p3, int spacing, int samples) {
    if (spacing < 1) spacing = 1;
    // A single sample would sit at t = 0 and measure a length of 0, so no points would ever come
    // out.
    if (samples < 2) samples = 2;
    // The estimate stops at t = (samples - 1) / samples; callers' point counts follow this figure.
    float length = 0;
    Vec2 previous = p0;
    const float sampleStep = 1.0f / static_cast<float>(samples);
    float t = 0;
    for (int i = 0; i < samples; ++i) {
        const Vec2 p = cubic(p0, p1, p2, p3, t);
        length += std::hypot(p.x - previous.x, p.y - previous.y);
        previous = p;
        t += sampleStep;
    }
    // For a straight segment from x = 0 to 90 with controls at 30 and 60, 10 samples reach t = 0.9
    // and measure 81; a spacing of 10 then gives 8 points, at 0, 11.25 and so on up to 78.75. A
    // segment measured shorter than the spacing adds nothing.
    const int count = static_cast<int>(length / static_cast<float>(spacing));
    if (count <= 0) return;
    const float step = 1.0f / static_cast<float>(count);
    t = 0;
    for (int i = 0; i < count; ++i) {
        out.push_back(cubic(p0, p1, p2, p3, t));
        t += step;
    }
}

std::vector<std::vector<Vec2>> QZUtils::readBezierPonitsFromPlist(const char* file, int spacing,
                                                                  int samples) {
    std::vector<std::vector<Vec2>> result;
    for (const Curve& curve : preReadBezierPlist(file)) {
        std::vector<Vec2> line;
        for (size_t j = 1; j < curve.size(); ++j) {
            const BezierConfig& prev = curve[j - 1];
            const BezierConfig& cur = curve[j];
            getPointVector(line, prev.endPosition, prev.controlPoint2, cur.controlPoint1, cur.endPosition,
                           spacing, samples);
        }
        // Each segment stops one step before its end, so a joint is not doubled by the next
        // segment's start, and the curve's last point has to be added here. A curve of one point
        // gives an empty line.
        if (curve.size() > 1) line.push_back(curve.back().endPosition);
        result.push_back(std::move(line));
    }
    return result;
}

std::vector<engine::Vector<engine::FiniteTimeAction*>> QZUtils::readBezierActionPlist(const char* file,
                                                                                      float secondsPerSegment,
                                                                                      bool closed) {
    std::vector<engine::Vector<engine::FiniteTimeAction*>> result;
    PathFile path;
    if (!readPathFile(file, path)) return result;
    const std::string name = qz::orEmpty(file);
    // Path files are authored for moves whose first control is the out control of the point just
    // before the target in the points array, not of the curve's previous point (the two agree for
    // curves listing consecutive ascending points). Point 0 has no point before it, so it may only
    // start a curve or, closed, end it; a curve listing it anywhere else gives no actions.
    for (size_t c = 0; c < path.curves.size(); ++c) {
        const std::vector<int>& indices = path.curves[c];
        engine::Vector<engine::FiniteTimeAction*> actions;
        // The position of the closing move, or the size, which the loop below never reaches, when
        // there is none. Closed, the list {0,1,2,0} places at 0, moves to 1 and 2, and closes at
        // position 3.
        const size_t closing = closed && indices.size() > 1 ? indices.size() - 1 : indices.size();
        size_t unreadable = 0;
        // Index 0 at these positions would make k - 1 below wrap round, as k is unsigned. Position
        // 0 is exempt because it only places the node, the closing one because it does not use k.
        for (size_t m = 1; m < closing && !unreadable; ++m)
            if (indices[m] == 0) unreadable = m;
        if (unreadable) {
            engine::Log::print(
                kTag, "Bezier path %s: curve %zu lists point 0 at position %zu, with no point before it",
                name.c_str(), c, unreadable);
            // The empty list holds the curve's place, so results still match the file's curves by
            // index.
            result.push_back(std::move(actions));
            continue;
        }
        for (size_t m = 0; m < indices.size(); ++m) {
            const size_t k = static_cast<size_t>(indices[m]);
            if (m == 0) {
                // The first index sets the start at once and takes no time; n indices give this
                // placement and n - 1 moves of secondsPerSegment each.
                actions.pushBack(engine::Place::create(path.points[k].endPosition));
                continue;
            }
            BezierConfig move;
            if (m == closing) {
                // Closing goes back to the start of the points array, whatever index is listed last.
                move.endPosition = path.points.front().endPosition;
                // The out control comes from the last point of the whole array, even when the
                // curve's last move ended at another point.
                move.controlPoint1 = path.points.back().controlPoint2;
                move.controlPoint2 = path.points.front().controlPoint1;
            } else {
                move.endPosition = path.points[k].endPosition;
                move.controlPoint1 = path.points[k - 1].controlPoint2;
                move.controlPoint2 = path.points[k].controlPoint1;
            }
            actions.pushBack(engine::BezierTo::create(secondsPerSegment, move));
        }
        result.push_back(std::move(actions));
    }
    return result;
}

engine::ParticleSystem* QZUtils::playParticle(const char* file, engine::Node* parent, int z, bool autoRemove,
                                              bool atCentre, const Vec2& position, float scale,
                                              float rotation) {
    const std::string name = qz::orEmpty(file);
    if (!parent) {
        engine::Log::print(kTag, "playParticle %s: no parent", name.c_str());
        return nullptr;
    }
    engine::ParticleSystem* particles = engine::ParticleSystem::create(name);
    if (!particles) return nullptr;  // the engine logged why
    particles->setAutoRemoveOnFinish(autoRemove);
    if (atCentre) {
        // A QZBase parent is centred on its content rectangle, whose origin may not be zero:
        // origin (10,0) and size 100 x 50 give (60,25). Other nodes use half their content size.
        // The position argument is ignored in both cases.
        if (auto* framework = dynamic_cast<QZBase*>(parent)) {
            const engine::Rect rect = framework->getContentRectInNode();
            particles->setPosition(
                Vec2(rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2));
        } else {
            const engine::Size& size = parent->getContentSize();
            particles->setPosition(Vec2(size.width / 2, size.height / 2));
        }
    } else {
        particles->setPosition(position);
    }
    particles->setScale(scale);
    particles->setRotation(rotation);
    // The file name doubles as the child's name, so effects from the same file under one parent
    // share it.
    parent->addChild(particles, z, name);
    return particles;
}
