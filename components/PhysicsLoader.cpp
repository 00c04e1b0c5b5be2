/*
 * Loading and fixture creation are separate passes that meet in _bodies, a map from body name to
 * finished records. addShapesWithFile reads a property list into a local map, using the helpers in
 * the unnamed namespace to convert points to metres and to turn away shapes Box2D would not
 * accept, and merges that map into _bodies once the whole file has been walked. Both addFixtures
 * methods go through createFixtures, which copies the stored definitions onto a b2Body. A file
 * therefore has to be loaded before its names can be used, and reset() forgets them again.
 */
#include "components/PhysicsLoader.h"

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_polygon_shape.h>

#include <cmath>
#include <functional>
#include <utility>

#include "engine/base/GeometryStrings.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/storage/FileUtils.h"

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

namespace {

const char* const kTag = "PhysicsLoader";

// Looks a key up without inserting it, falling back to the shared Value::Null. The result is a
// reference into the map, so the map has to outlive it; addShapesWithFile keeps its file map in a
// local for that reason.
const Value& member(const ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? Value::Null : it->second;
}

bool isMap(const Value& value) {
    return value.getType() == Value::Type::MAP;
}

bool isVector(const Value& value) {
    return value.getType() == Value::Type::VECTOR;
}

// Twice the largest triangle area among the points: Box2D takes a polygon only when its hull has
// an area (it asserts otherwise, and its release build silently makes a 2 x 2 m box of it).
float largestDoubleTriangleArea(const std::vector<b2Vec2>& points) {
    // The cross product of two edges from a shared corner is twice the triangle's signed area, and
    // fabs drops the winding. For (0,0), (2,0), (0,1) it is 2, for an area of 1. Collinear points,
    // or fewer than three, give 0. The triple loop stays cheap because readShapes checks the point
    // count first: 8 points make 56 triangles.
    float largest = 0;
    for (size_t a = 0; a < points.size(); ++a)
        for (size_t b = a + 1; b < points.size(); ++b)
            for (size_t c = b + 1; c < points.size(); ++c)
                largest =
                    std::fmax(largest, std::fabs(b2Cross(points[b] - points[a], points[c] - points[a])));
    return largest;
}

// Points closer than this are one point to Box2D, which welds them before building the hull.
int distinctPointCount(const std::vector<b2Vec2>& points) {
    // Squared distances are compared with the squared weld distance, which spares a square root. A
    // point is held against its predecessors even if those were not counted themselves, so a chain
    // of close points counts once. The result can thus be lower than the number Box2D keeps, but
    // not higher.
    const float weld = 0.5f * b2_linearSlop;
    int count = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        bool unique = true;
        for (size_t j = 0; j < i && unique; ++j)
            unique = b2DistanceSquared(points[i], points[j]) >= weld * weld;
        if (unique) ++count;
    }
    return count;
}

// NaN and infinity fail here too, not just negative numbers.
bool isFiniteNonNegative(float value) {
    return std::isfinite(value) && value >= 0;
}

// Reads "{x,y}" divided by the ratio; false for malformed text or values that are not finite.
bool readPoint(const Value& value, float ratio, b2Vec2& out) {
    // `out` is written only on success. The ratio must already be known to be positive; with a
    // ratio of 32, "{64,16}" becomes (2, 0.5) metres.
    engine::Vec2 point;
    if (!engine::parsePointString(value.asString(), point)) return false;
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return false;
    out.Set(point.x / ratio, point.y / ratio);
    return true;
}

// The fixture members every shape of one file fixture shares.
b2FixtureDef readFixtureDef(const ValueMap& fixture) {
    // These members are assigned whether or not the key exists, so an absent key takes the
    // conversion of Value::Null instead of Box2D's constructor default. The casts keep the low 16
    // bits: a mask written as -1 becomes 65535. def.shape stays null here and is set once the
    // shape has an owner.
    b2FixtureDef def;
    def.filter.categoryBits = static_cast<uint16>(member(fixture, "filter_categoryBits").asInt());
    def.filter.maskBits = static_cast<uint16>(member(fixture, "filter_maskBits").asInt());
    def.filter.groupIndex = static_cast<int16>(member(fixture, "filter_groupIndex").asInt());
    def.friction = member(fixture, "friction").asFloat();
    def.density = member(fixture, "density").asFloat();
    def.restitution = member(fixture, "restitution").asFloat();
    def.isSensor = member(fixture, "isSensor").asBool();
    return def;
}

// The shapes of one file fixture in metres: one per polygon, or the circle. What Box2D cannot
// take is passed to `reject` with the reason and left out.
std::vector<std::unique_ptr<b2Shape>> readShapes(const ValueMap& fixture, const b2FixtureDef& def,
                                                 float ratio,
                                                 const std::function<void(const char*)>& reject) {
    std::vector<std::unique_ptr<b2Shape>> shapes;
    // These values belong to the whole fixture, so one bad number drops all its shapes with a
    // single log line. A bad polygon further down costs just that polygon.
    if (!isFiniteNonNegative(def.density) || !isFiniteNonNegative(def.friction) ||
        !isFiniteNonNegative(def.restitution)) {
        reject("density, friction and restitution must not be negative");
        return shapes;
    }
    const std::string type = member(fixture, "fixture_type").asString();
    if (type == "POLYGON") {
        for (const Value& polygon : member(fixture, "polygons").asValueVector()) {
            std::vector<b2Vec2> points;
            bool readable = true;
            for (const Value& text : polygon.asValueVector()) {
                b2Vec2 p;
                // After one failure `readable` stays false and later texts are not parsed. A
                // failed point leaves p unset but is still pushed, which is why `readable` has to
                // be tested before anything looks at the points.
                readable = readable && readPoint(text, ratio, p);
                points.push_back(p);
            }
            const int count = static_cast<int>(points.size());
            if (!readable) {
                reject("a polygon point is not a \"{x,y}\" point");
            } else if (count < 3 || count > b2_maxPolygonVertices) {
                reject("a polygon needs 3 to 8 points");
            } else if (distinctPointCount(points) < 3 ||
                       largestDoubleTriangleArea(points) <= b2_linearSlop * b2_linearSlop) {
                reject("a polygon has no area");
            } else {
                auto shape = std::make_unique<b2PolygonShape>();
                // Set builds the convex hull of the points, so their order does not matter and a
                // concave outline would be filled out. A concave form has to come as several
                // polygons.
                shape->Set(points.data(), count);
                shapes.push_back(std::move(shape));
            }
        }
    } else if (type == "CIRCLE") {
        const ValueMap& circle = member(fixture, "circle").asValueMap();
        const float radius = member(circle, "radius").asFloat() / ratio;
        b2Vec2 position;
        // Written as a negated condition so that a NaN radius, which fails every comparison, is
        // rejected as well.
        if (!(std::isfinite(radius) && radius > 0)) {
            reject("a circle needs a radius above 0");
        } else if (!readPoint(member(circle, "position"), ratio, position)) {
            reject("the circle's \"position\" is not a \"{x,y}\" point");
        } else {
            auto shape = std::make_unique<b2CircleShape>();
            shape->m_radius = radius;
            shape->m_p = position;
            shapes.push_back(std::move(shape));
        }
    } else {
        reject("unknown \"fixture_type\"");
    }
    return shapes;
}

}  // namespace

// The instance is built on the first call and lives until the program's static objects are
// destroyed.
PhysicsLoader* PhysicsLoader::getInstance() {
    static PhysicsLoader instance;
    return &instance;
}

// Checks the file-wide values first, then builds every body in a local map, and touches the
// members only at the end. Faults inside a body are logged and cost at most that body, so the
// result can be true with bodies or shapes left out.
bool PhysicsLoader::addShapesWithFile(const std::string& plist) {
    const ValueMap file = engine::FileUtils::getInstance()->getValueMapFromFile(plist);
    const Value& metadata = member(file, "metadata");
    const Value& bodies = member(file, "bodies");
    if (!isMap(bodies)) {
        engine::Log::print(kTag, "%s: no \"bodies\" dictionary, nothing loaded", plist.c_str());
        return false;
    }
    // "format" is not read: every format version lays the bodies out alike.
    const float ratio = member(metadata.asValueMap(), "ptm_ratio").asFloat();
    // Rejects zero, negative, infinite and NaN ratios before any point or radius is divided by the
    // value.
    if (!(std::isfinite(ratio) && ratio > 0)) {
        engine::Log::print(kTag, "%s: \"ptm_ratio\" must be above 0, nothing loaded", plist.c_str());
        return false;
    }

    // Everything is read before anything replaces what is loaded.
    std::map<std::string, BodyRecord> loaded;
    for (const auto& entry : bodies.asValueMap()) {
        const std::string& name = entry.first;
        if (!isMap(entry.second)) {
            engine::Log::print(kTag, "%s: body \"%s\" is not a dictionary, left out", plist.c_str(),
                               name.c_str());
            continue;
        }
        const ValueMap& body = entry.second.asValueMap();
        BodyRecord record;
        engine::Vec2 anchor;
        if (!engine::parsePointString(member(body, "anchorpoint").asString(), anchor)) {
            engine::Log::print(kTag, "%s: body \"%s\" has no \"anchorpoint\", (0, 0) taken", plist.c_str(),
                               name.c_str());
        }
        record.anchorPoint = anchor;

        const Value& fixtures = member(body, "fixtures");
        if (!isVector(fixtures)) {
            engine::Log::print(kTag, "%s: body \"%s\" has no \"fixtures\" array", plist.c_str(),
                               name.c_str());
        }
        // Counts the file's fixtures from 0, including rejected ones, so the number in a log line
        // matches the position in the file. A fixture with three polygons uses one index but can
        // add three records.
        int index = 0;
        for (const Value& item : fixtures.asValueVector()) {
            const ValueMap& fixture = item.asValueMap();
            const auto reject = [&](const char* why) {
                engine::Log::print(kTag, "%s: body \"%s\", fixture %d: %s, left out", plist.c_str(),
                                   name.c_str(), index, why);
            };
            const b2FixtureDef def = readFixtureDef(fixture);
            const int callbackData = member(fixture, "userdataCbValue").asInt();
            for (std::unique_ptr<b2Shape>& shape : readShapes(fixture, def, ratio, reject)) {
                FixtureRecord fx;
                fx.fixture = def;
                fx.shape = std::move(shape);
                // The definition holds a raw pointer while fx.shape owns the object. Moving the
                // record hands over the unique_ptr without moving the shape on the heap, so the
                // pointer stays right while records travel through the vector and both maps.
                fx.fixture.shape = fx.shape.get();
                fx.callbackData = callbackData;
                record.fixtures.push_back(std::move(fx));
            }
            ++index;
        }
        loaded[name] = std::move(record);
    }

    // Only the most recently loaded ratio is kept. Bodies from earlier files are already in metres
    // and are not rescaled.
    _ptmRatio = ratio;
    // Replacing a record frees its old shapes. Fixtures created from them are unaffected, because
    // Box2D clones the shape in CreateFixture.
    for (auto& entry : loaded) _bodies[entry.first] = std::move(entry.second);
    return true;
}

// Shared by both public variants; `caller` just names the one used in the log. A null `filter`
// keeps the file's filter. A loaded body without fixtures still returns true and adds nothing.
bool PhysicsLoader::createFixtures(b2Body* body, const std::string& name, const b2Filter* filter,
                                   const char* caller) {
    if (!body) {
        engine::Log::print(kTag, "%s: no body to add \"%s\" to", caller, name.c_str());
        return false;
    }
    auto it = _bodies.find(name);
    if (it == _bodies.end()) {
        engine::Log::print(kTag, "%s: no body \"%s\" loaded", caller, name.c_str());
        return false;
    }
    for (const FixtureRecord& record : it->second.fixtures) {
        // The filter is changed on a copy, so the stored record can serve further bodies with the
        // file's own filter. The copy still points at the record's shape, which Box2D clones.
        b2FixtureDef def = record.fixture;
        if (filter) def.filter = *filter;
        body->CreateFixture(&def);
    }
    return true;
}

bool PhysicsLoader::addFixturesToBody(b2Body* body, const std::string& name, uint16 categoryBits,
                                      uint16 maskBits, int16 groupIndex) {
    b2Filter filter;
    filter.categoryBits = categoryBits;
    filter.maskBits = maskBits;
    filter.groupIndex = groupIndex;
    return createFixtures(body, name, &filter, "addFixturesToBody");
}

bool PhysicsLoader::addFixturesToBodyWithFilter(b2Body* body, const std::string& name) {
    return createFixtures(body, name, nullptr, "addFixturesToBodyWithFilter");
}

engine::Vec2 PhysicsLoader::getAnchorPointForShape(const std::string& name) const {
    const BodyRecord* record = findBody(name);
    if (!record) {
        engine::Log::print(kTag, "getAnchorPointForShape: no body \"%s\" loaded", name.c_str());
        return engine::Vec2();
    }
    return record->anchorPoint;
}

// Frees the stored shapes and invalidates pointers from findBody. Fixtures already on bodies keep
// their own clones.
void PhysicsLoader::reset() {
    _bodies.clear();
}

const PhysicsLoader::BodyRecord* PhysicsLoader::findBody(const std::string& name) const {
    auto it = _bodies.find(name);
    return it == _bodies.end() ? nullptr : &it->second;
}
