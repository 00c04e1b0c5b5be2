// The physics loader over the pack's body file: records in metres, shapes Box2D cannot take left
// out, bodies built and stepped in a real world with the file's filter or another one, and body
// files that are missing, damaged or name no body.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/PhysicsLoader.h"
#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"
#include "support/EngineFixture.h"

namespace {

const char* const kBodies = "dormant/bodies.plist";

// Walks Box2D's linked list, so the result has the newest fixture first, the reverse of the order
// in which they were added.
std::vector<b2Fixture*> fixturesOf(b2Body* body) {
    std::vector<b2Fixture*> out;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) out.push_back(f);
    return out;
}

class PhysicsLoaderTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Log::setEchoToStderr(false);  // the pack's "broken" body logs what it leaves out
        // The loader is a singleton whose bodies outlive a test, so it is emptied before and after
        // each one.
        loader()->reset();
    }
    void TearDown() override {
        loader()->reset();
        engine::Log::setEchoToStderr(true);
        EngineTest::TearDown();
    }
    static PhysicsLoader* loader() { return PhysicsLoader::getInstance(); }

    b2Body* makeBody(b2BodyType type, float x, float y) {
        b2BodyDef def;
        def.type = type;
        def.position.Set(x, y);
        return world.CreateBody(&def);
    }
    // A body file with the given "metadata" and "bodies" contents, in the writable folder.
    std::string writeBodies(const std::string& name, const std::string& metadata, const std::string& bodies) {
        // An empty metadata or bodies argument leaves that whole key out, which is how the tests
        // build incomplete files.
        const std::string text =
            "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + metadata + bodies + "</dict></plist>";
        // EXPECT and not ASSERT, since ASSERT returns without a value and does not compile in a
        // function that returns a string.
        EXPECT_TRUE(engine::FileUtils::getInstance()->writeStringToFile(text, name));
        return writablePath() + name;
    }

    // GoogleTest builds a new fixture object for each test, so every test gets an empty world. The
    // world owns the bodies from makeBody and frees them with itself.
    b2World world{b2Vec2(0, -10)};
};

TEST_F(PhysicsLoaderTest, RecordsAreInMetresInFileOrder) {
    ASSERT_TRUE(loader()->addShapesWithFile(kBodies));
    EXPECT_FLOAT_EQ(loader()->getPtmRatio(), 32);
    EXPECT_EQ(loader()->getAnchorPointForShape("sled"), engine::Vec2(0.25f, 0));

    const PhysicsLoader::BodyRecord* crate = loader()->findBody("crate");
    ASSERT_NE(crate, nullptr);
    ASSERT_EQ(crate->fixtures.size(), 1u);
    const b2FixtureDef& def = crate->fixtures[0].fixture;
    // The definition has to point at the shape held by its own record, as that is the geometry
    // Box2D copies when a fixture is created.
    ASSERT_EQ(def.shape, crate->fixtures[0].shape.get());
    ASSERT_EQ(def.shape->GetType(), b2Shape::e_polygon);
    const auto* box = static_cast<const b2PolygonShape*>(def.shape);
    EXPECT_EQ(box->m_count, 4);
    // Box2D rebuilds the hull and may start it at another corner, so the check accepts corner
    // coordinates in any order.
    for (int i = 0; i < box->m_count; ++i) {
        EXPECT_TRUE(box->m_vertices[i].x == 0 || box->m_vertices[i].x == 2) << i;
        EXPECT_TRUE(box->m_vertices[i].y == 0 || box->m_vertices[i].y == 2) << i;
    }
    EXPECT_FLOAT_EQ(def.density, 1);
    EXPECT_FLOAT_EQ(def.friction, 0.5f);
    EXPECT_FLOAT_EQ(def.restitution, 0.1f);
    EXPECT_EQ(def.filter.categoryBits, 4);
    EXPECT_EQ(def.filter.maskBits, 3);
    EXPECT_EQ(def.filter.groupIndex, -1);
    EXPECT_FALSE(def.isSensor);
    EXPECT_EQ(def.userData.pointer, 0u);

    // Two polygons of one fixture, then a circle.
    const PhysicsLoader::BodyRecord* sled = loader()->findBody("sled");
    ASSERT_NE(sled, nullptr);
    // One fixture in the file can become several records: its two polygons give records 0 and 1,
    // both with callback data 7, and the circle gives record 2 with 9.
    ASSERT_EQ(sled->fixtures.size(), 3u);
    EXPECT_EQ(static_cast<const b2PolygonShape*>(sled->fixtures[0].shape.get())->m_count, 4);
    EXPECT_EQ(static_cast<const b2PolygonShape*>(sled->fixtures[1].shape.get())->m_count, 3);
    const auto* runner = static_cast<const b2CircleShape*>(sled->fixtures[2].shape.get());
    ASSERT_EQ(runner->GetType(), b2Shape::e_circle);
    EXPECT_FLOAT_EQ(runner->m_radius, 0.25f);
    EXPECT_EQ(runner->m_p, b2Vec2(0.5f, 0.75f));
    EXPECT_TRUE(sled->fixtures[2].fixture.isSensor);
    EXPECT_EQ(sled->fixtures[0].callbackData, 7);
    EXPECT_EQ(sled->fixtures[1].callbackData, 7);
    EXPECT_EQ(sled->fixtures[2].callbackData, 9);
    EXPECT_EQ(loader()->findBody("ground")->fixtures[0].callbackData, 0) << "absent: 0";

    // Nine points, points on one line and a circle without radius are left out; the triangle stays.
    const PhysicsLoader::BodyRecord* broken = loader()->findBody("broken");
    ASSERT_NE(broken, nullptr);
    // One surviving record shows that a bad shape is skipped on its own, without dropping the rest
    // of its fixture or the body.
    ASSERT_EQ(broken->fixtures.size(), 1u);
    EXPECT_EQ(static_cast<const b2PolygonShape*>(broken->fixtures[0].shape.get())->m_count, 3);
    for (const char* line : {"\"broken\", fixture 0: a polygon needs 3 to 8 points",
                             "\"broken\", fixture 0: a polygon has no area",
                             "\"broken\", fixture 1: a circle needs a radius above 0"})
        EXPECT_TRUE(engine::Log::contains(line, "PhysicsLoader")) << line;
}

TEST_F(PhysicsLoaderTest, BodiesFallAndRestOnTheGround) {
    ASSERT_TRUE(loader()->addShapesWithFile(kBodies));
    b2Body* ground = makeBody(b2_staticBody, 0, 0);
    // The crate's corners run from 0 to 2 m, so its body position is its lower left corner.
    // Starting at x 5 and x 10 keeps the two crates from touching.
    b2Body* crate = makeBody(b2_dynamicBody, 5, 6);
    b2Body* ghost = makeBody(b2_dynamicBody, 10, 6);
    ASSERT_TRUE(loader()->addFixturesToBodyWithFilter(ground, "ground"));
    ASSERT_TRUE(loader()->addFixturesToBodyWithFilter(crate, "crate"));
    // Mask 0: this crate collides with nothing.
    ASSERT_TRUE(loader()->addFixturesToBody(ghost, "crate", 8, 0, 3));
    EXPECT_FLOAT_EQ(crate->GetMass(), 4.0f) << "2 m x 2 m at density 1";

    // 240 steps are 4 s. The crate needs about 1 s to fall 5 m at 10 m/s², which leaves time to
    // settle and fall asleep. The ghost falls about 80 m in that time, far below the -20 tested.
    for (int i = 0; i < 240; ++i) world.Step(1.0f / 60, 8, 3);
    EXPECT_NEAR(crate->GetPosition().y, 1.0f, 0.02f) << "rests on the ground's top at 1 m";
    EXPECT_FALSE(crate->IsAwake());
    EXPECT_LT(ghost->GetPosition().y, -20.0f) << "fell through";

    // All three values come from the call's arguments 8, 0 and 3, not from the file's 4, 3 and -1.
    const b2Filter ghostFilter = fixturesOf(ghost)[0]->GetFilterData();
    EXPECT_EQ(ghostFilter.categoryBits, 8);
    EXPECT_EQ(ghostFilter.maskBits, 0);
    EXPECT_EQ(ghostFilter.groupIndex, 3);
    // The loaded record keeps the file's filter for the next body.
    b2Body* second = makeBody(b2_dynamicBody, 20, 6);
    ASSERT_TRUE(loader()->addFixturesToBodyWithFilter(second, "crate"));
    // This would be 0 if the ghost's call had written its mask into the shared record.
    EXPECT_EQ(fixturesOf(second)[0]->GetFilterData().maskBits, 3);

    b2Body* sled = makeBody(b2_dynamicBody, 0, 10);
    ASSERT_TRUE(loader()->addFixturesToBodyWithFilter(sled, "sled"));
    const std::vector<b2Fixture*> parts = fixturesOf(sled);
    ASSERT_EQ(parts.size(), 3u);  // Box2D lists the newest fixture first
    EXPECT_EQ(parts[0]->GetType(), b2Shape::e_circle);
    EXPECT_TRUE(parts[0]->IsSensor());
}

TEST_F(PhysicsLoaderTest, BadFilesChangeNothing) {
    ASSERT_TRUE(loader()->addShapesWithFile(kBodies));
    // The % marks where the ratio goes; each call of the lambda fills in a copy, so the template
    // stays reusable.
    const std::string meta =
        "<key>metadata</key><dict><key>format</key><integer>1</integer>"
        "<key>ptm_ratio</key><real>%</real></dict>";
    auto metadata = [&](const char* ratio) {
        std::string m = meta;
        return m.replace(m.find('%'), 1, ratio);
    };
    // This crate has no fixtures on purpose: if a rejected file replaced the loaded crate, the
    // fixture count checked in the loop would drop from 1 to 0.
    const std::string oneBody =
        "<key>bodies</key><dict><key>crate</key><dict><key>anchorpoint</key><string>{0,0}</string>"
        "<key>fixtures</key><array/></dict></dict>";
    struct Case {
        std::string file;
        const char* reason;
    };
    // The files are written while this array is built. The last one ends with an unclosed dict, so
    // the XML does not parse and it is reported like a file without bodies, although its text
    // contains them.
    const Case cases[] = {
        {"dormant/missing.plist", "no \"bodies\""},
        {writeBodies("nobodies.plist", metadata("16"), ""), "no \"bodies\""},
        {writeBodies("zero.plist", metadata("0"), oneBody), "ptm_ratio"},
        {writeBodies("negative.plist", metadata("-4"), oneBody), "ptm_ratio"},
        {writeBodies("noratio.plist", "", oneBody), "ptm_ratio"},
        {writeBodies("damaged.plist", metadata("16"), oneBody + "<dict>"), "no \"bodies\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Cleared for each case, since several share a reason and an earlier line would otherwise
        // satisfy the check.
        engine::Log::clear();
        EXPECT_FALSE(loader()->addShapesWithFile(c.file));
        EXPECT_TRUE(engine::Log::contains(c.reason, "PhysicsLoader"));
        // The files that carry a valid ratio say 16, so 32 shows that a failed load does not leave
        // its ratio behind.
        EXPECT_FLOAT_EQ(loader()->getPtmRatio(), 32);
        ASSERT_NE(loader()->findBody("crate"), nullptr);
        EXPECT_EQ(loader()->findBody("crate")->fixtures.size(), 1u) << "the loaded crate stays";
    }

    // A body the file does not have: a log line, and the body is left alone.
    engine::Log::clear();
    b2Body* body = makeBody(b2_dynamicBody, 0, 0);
    // "sledge" differs from the loaded "sled" by its ending, so a lookup that matched prefixes
    // would be caught here.
    EXPECT_FALSE(loader()->addFixturesToBody(body, "sledge", 1, 1, 0));
    EXPECT_FALSE(loader()->addFixturesToBodyWithFilter(body, "sledge"));
    // A null body is refused even though "crate" is loaded.
    EXPECT_FALSE(loader()->addFixturesToBodyWithFilter(nullptr, "crate"));
    EXPECT_EQ(body->GetFixtureList(), nullptr);
    EXPECT_EQ(loader()->getAnchorPointForShape("sledge"), engine::Vec2());
    EXPECT_TRUE(engine::Log::contains("no body \"sledge\" loaded"));
}

TEST_F(PhysicsLoaderTest, ALaterFileReplacesABodyAndResetEmpties) {
    ASSERT_TRUE(loader()->addShapesWithFile(kBodies));
    // The second file redefines only the crate, as a circle, with another ratio and anchor, so
    // each replaced value can be told from the first file's.
    const std::string other = writeBodies(
        "other.plist", "<key>metadata</key><dict><key>ptm_ratio</key><real>16</real></dict>",
        "<key>bodies</key><dict><key>crate</key><dict><key>anchorpoint</key><string>{0.1,0.9}</string>"
        "<key>fixtures</key><array><dict><key>fixture_type</key><string>CIRCLE</string><key>density</key>"
        "<real>1</real><key>circle</key><dict><key>radius</key><real>8</real><key>position</key>"
        "<string>{0,0}</string></dict></dict></array></dict></dict>");
    ASSERT_TRUE(loader()->addShapesWithFile(other));
    EXPECT_FLOAT_EQ(loader()->getPtmRatio(), 16);
    const PhysicsLoader::BodyRecord* crate = loader()->findBody("crate");
    // Still one fixture: the circle replaces the box and is not appended to it.
    ASSERT_EQ(crate->fixtures.size(), 1u);
    EXPECT_EQ(crate->fixtures[0].shape->GetType(), b2Shape::e_circle);
    // Radius 8 at this file's 16 per metre is 0.5 m; the first file's ratio of 32 would give 0.25.
    EXPECT_FLOAT_EQ(crate->fixtures[0].shape->m_radius, 0.5f);
    EXPECT_EQ(crate->anchorPoint, engine::Vec2(0.1f, 0.9f));
    EXPECT_NE(loader()->findBody("sled"), nullptr) << "bodies of the first file stay";

    // The two names come from different files, so reset has to drop the bodies of every load and
    // not just the latest.
    loader()->reset();
    EXPECT_EQ(loader()->findBody("crate"), nullptr);
    EXPECT_EQ(loader()->findBody("sled"), nullptr);
}

}  // namespace
