#pragma once
// Physics body shapes read from body files (property lists written by a physics shape editor),
// kept by body name and turned into Box2D fixtures on demand.
//
// A body file is a dictionary: "metadata" {"format" (integer, not used), "ptm_ratio" (points per
// metre, > 0)} and "bodies" {name: {"anchorpoint" "{x,y}", "fixtures": [fixture, ...]}}. A fixture
// has "filter_categoryBits", "filter_maskBits", "filter_groupIndex" (integers), "friction",
// "density", "restitution" (floats), "isSensor" (bool), "userdataCbValue" (integer, 0 when absent)
// and "fixture_type": "POLYGON" with "polygons" (arrays of "{x,y}" points, one fixture each) or
// "CIRCLE" with "circle" {"radius", "position" "{x,y}"}. Points and radii are in points and are
// divided by the ratio.
//
// Data the physics engine cannot take is left out with a log line naming the file and the body:
// polygons of fewer than 3 or more than 8 points (Box2D's limit) or without area, circles without
// a positive radius, negative densities, frictions or restitutions. Singleton; main thread.

#include <box2d/b2_fixture.h>
#include <box2d/b2_shape.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vec2.h"

class b2Body;

class PhysicsLoader {
  public:
    // One fixture of a body: the Box2D definition (shape in metres, no user data) and the file's
    // callback value.
    struct FixtureRecord {
        b2FixtureDef fixture;  // fixture.shape points at `shape`
        std::unique_ptr<b2Shape> shape;
        int callbackData = 0;
    };
    // One body: its anchor point and its fixtures in file order.
    struct BodyRecord {
        engine::Vec2 anchorPoint;
        std::vector<FixtureRecord> fixtures;
    };

    static PhysicsLoader* getInstance();

    // Loads the bodies of `plist`; a name already loaded gets the new record in place of the old
    // one. False with a log line, and nothing changed, when the file is missing or damaged, has no
    // "bodies" dictionary or no positive "ptm_ratio"; the ratio then stays as it was.
    bool addShapesWithFile(const std::string& plist);
    // Creates the fixtures of `name` on `body` with the given filter in place of the file's; the
    // loaded records keep the file's filter. False (logged, body untouched) for a null body or a
    // name that was not loaded.
    bool addFixturesToBody(b2Body* body, const std::string& name, uint16 categoryBits, uint16 maskBits,
                           int16 groupIndex);
    // The same with the filter read from the file.
    bool addFixturesToBodyWithFilter(b2Body* body, const std::string& name);
    // The body's anchor point; (0, 0) with a log line for a name that was not loaded.
    engine::Vec2 getAnchorPointForShape(const std::string& name) const;
    // Deletes every record; the ratio stays.
    void reset();

    // Points per metre: 32 until a file sets it.
    float getPtmRatio() const { return _ptmRatio; }
    // The record of `name`, or null; valid until the next load or reset.
    const BodyRecord* findBody(const std::string& name) const;

  private:
    PhysicsLoader() = default;
    PhysicsLoader(const PhysicsLoader&) = delete;
    PhysicsLoader& operator=(const PhysicsLoader&) = delete;

    bool createFixtures(b2Body* body, const std::string& name, const b2Filter* filter, const char* caller);

    float _ptmRatio = 32.0f;
    std::map<std::string, BodyRecord> _bodies;
};
