/*
 * Checks how SkeletonJson turns skeleton JSON into SkeletonData, using the synthetic rig and atlas
 * from the fixtures. Two tests read the intact text, at full and at half scale, and compare the
 * result with the numbers in it. The other two are tables of damaged variants: in the first the
 * read must return null with an error, in the second the damaged piece is dropped and the rest
 * must still pose. Both tables look for their messages in engine::Log, which is shared state, so
 * they clear it before each row and switch its stderr echo off for the duration.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "SkeletonFixtures.h"
#include "engine/base/Log.h"
#include "skeleton/BoundingBoxAttachment.h"
#include "skeleton/MeshAttachment.h"
#include "skeleton/RegionAttachment.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonJson.h"

using namespace skel;

TEST(SkeletonJsonTest, ReadsBonesSlotsSkinsEventsAndAnimations) {
    // Keep the whole Loaded alive through the test: the attachments read below point at regions
    // owned by its atlas, not only at its data.
    skeleton_fixtures::Loaded l = skeleton_fixtures::load();
    ASSERT_TRUE(l.data);
    const SkeletonData& d = *l.data;
    EXPECT_EQ(d.hash, "synthetic");
    ASSERT_EQ(d.bones.size(), 3u);
    EXPECT_EQ(d.bones[0]->name, "root");
    EXPECT_EQ(d.bones[0]->parent, nullptr);
    EXPECT_EQ(d.findBone("head")->parent, d.findBone("body"));
    EXPECT_FLOAT_EQ(d.findBone("body")->y, 50);
    EXPECT_FLOAT_EQ(d.findBone("body")->rotation, 90);
    EXPECT_FLOAT_EQ(d.findBone("head")->scaleX, 1);  // default

    ASSERT_EQ(d.slots.size(), 5u);
    const SlotData* head = d.findSlot("head");
    EXPECT_EQ(head->bone, d.findBone("head"));
    // The slot's colour is "ff8000ff", two hex digits per channel in the order r, g, b, a, so
    // green is 0x80 = 128 out of 255.
    EXPECT_FLOAT_EQ(head->g, 128 / 255.0f);
    EXPECT_FLOAT_EQ(head->b, 0);
    EXPECT_EQ(head->attachmentName, "head");
    // The JSON gives this slot no attachment, which reads as an empty name rather than as an
    // error.
    EXPECT_EQ(d.findSlot("hat")->attachmentName, "");
    EXPECT_FLOAT_EQ(d.findSlot("hat")->a, 1);  // colour defaults to white

    ASSERT_EQ(d.skins.size(), 3u);
    ASSERT_NE(d.defaultSkin, nullptr);
    EXPECT_EQ(d.defaultSkin->getName(), "default");
    // Skins are looked up by slot index plus name. The index is the slot's place in the JSON list:
    // body 0, head 1, hat 2, cape 3, box 4. Reordering the fixture's slots would break these
    // lookups.
    auto* body = dynamic_cast<RegionAttachment*>(d.defaultSkin->getAttachment(0, "body"));
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->x, 50);
    EXPECT_FLOAT_EQ(body->rotation, -90);
    EXPECT_FLOAT_EQ(body->width, 100);
    // The renderer object is compared by address, so the attachment has to refer to the very
    // region held by this atlas.
    EXPECT_EQ(body->rendererObject, l.atlas->findRegion("body"));
    // "name" picks the region, the key stays the attachment's name in the skin.
    auto* hat = dynamic_cast<RegionAttachment*>(d.findSkin("skin001")->getAttachment(2, "hat"));
    ASSERT_NE(hat, nullptr);
    EXPECT_EQ(hat->rendererObject, l.atlas->findRegion("hat_red"));
    auto* cape = dynamic_cast<MeshAttachment*>(d.defaultSkin->getAttachment(3, "cape"));
    ASSERT_NE(cape, nullptr);
    EXPECT_TRUE(cape->isWeighted());
    // Lengths count floats, not vertices: four vertices of x and y make 8, and the JSON's "hull":4
    // is doubled to 8 in the same way.
    EXPECT_EQ(cape->worldVerticesLength, 8);
    EXPECT_EQ(cape->triangles.size(), 6u);
    EXPECT_EQ(cape->hullLength, 8);
    // Mesh uvs are given relative to the picture and must come out relative to the page. The
    // cape's region starts at x 128 and is 128 wide, so u 1 becomes (128 + 128) / 256 = 1 and u 0
    // becomes 128 / 256 = 0.5. For v the region starts at 200 and is 56 high, giving 256 / 256.
    EXPECT_FLOAT_EQ(cape->uvs[2], 1.0f);             // u of the picture's right edge
    EXPECT_FLOAT_EQ(cape->uvs[5], 256.0f / 256.0f);  // v of its bottom edge
    EXPECT_FLOAT_EQ(cape->uvs[0], 128.0f / 256.0f);
    auto* box = dynamic_cast<BoundingBoxAttachment*>(d.defaultSkin->getAttachment(4, "box"));
    ASSERT_NE(box, nullptr);
    // Eight numbers for four corners are plain x, y pairs. The cape's longer list, with a bone
    // count before each vertex, is what makes that mesh weighted.
    EXPECT_FALSE(box->isWeighted());
    EXPECT_EQ(box->vertices.size(), 8u);

    const EventData* hit = d.findEvent("hit");
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->intValue, 3);
    EXPECT_FLOAT_EQ(hit->floatValue, 0.5f);
    EXPECT_EQ(hit->stringValue, "a");
    EXPECT_EQ(d.findEvent("step")->stringValue, "");

    struct Anim {
        const char* name;
        float duration;
        size_t timelines;
    };
    // Duration is the time of the last key, and each keyed property is one timeline. "dress" has
    // three: hat attachment, head colour and draw order. "aniIdle" has its rotation plus one
    // timeline holding both event keys.
    const Anim anims[] = {{"aniIdle", 2, 2}, {"walk", 2, 2}, {"ease", 1, 1}, {"dress", 1, 3}, {"grow", 1, 1}};
    for (const Anim& a : anims) {
        SCOPED_TRACE(a.name);
        const Animation* anim = d.findAnimation(a.name);
        ASSERT_NE(anim, nullptr);
        EXPECT_FLOAT_EQ(anim->getDuration(), a.duration);
        EXPECT_EQ(anim->getTimelines().size(), a.timelines);
    }
    // Event keys take the definition's values unless they give their own.
    auto* events = dynamic_cast<const EventTimeline*>(d.findAnimation("aniIdle")->getTimelines()[1].get());
    // Index 1 relies on the bone timelines being stored ahead of the event timeline; in another
    // order the cast would give null and stop the test here.
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->events[0]->stringValue, "a");
    EXPECT_EQ(events->events[1]->stringValue, "b");
    // The second key overrides only the string, so its int still comes from the definition of
    // "hit".
    EXPECT_EQ(events->events[1]->intValue, 3);
    EXPECT_FLOAT_EQ(events->events[1]->time, 1.5f);
}

TEST(SkeletonJsonTest, ScaleAppliesToLengthsPositionsAndSizes) {
    auto atlas = Atlas::createFromText(skeleton_fixtures::atlasText(), "", skeleton_fixtures::fakeLoader());
    SkeletonJson reader(atlas.get());
    // The scale has to be set before reading, since it is applied while the values are read.
    reader.setScale(0.5f);
    auto data = reader.readSkeletonData(skeleton_fixtures::skeletonJson());
    ASSERT_TRUE(data);
    EXPECT_FLOAT_EQ(data->findBone("body")->y, 25);
    // Only distances shrink: y 50 becomes 25 and width 100 becomes 50, while angles and scale
    // factors stay as written. Scaling those too would change the pose instead of its size.
    EXPECT_FLOAT_EQ(data->findBone("body")->rotation, 90);
    auto* body = static_cast<RegionAttachment*>(data->defaultSkin->getAttachment(0, "body"));
    EXPECT_FLOAT_EQ(body->width, 50);
    EXPECT_FLOAT_EQ(body->scaleX, 1);
}

TEST(SkeletonJsonTest, BadInputGivesNullAnErrorAndALogLine) {
    engine::Log::setEchoToStderr(false);
    const std::string good = skeleton_fixtures::skeletonJson();
    // Returns a copy of the good text with the first match of "from" replaced, so rows cannot
    // affect one another. The check catches a fixture edit that removed the fragment. It is an
    // EXPECT because a fatal ASSERT cannot be used in a lambda that returns a value.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };
    // The complete text of the "grow" animation, closing braces included, so that a replacement
    // with its own balanced braces leaves the surrounding JSON well formed and only the array
    // shape is at fault.
    const char* const kGrow =
        "\"grow\":{\"bones\":{\"body\":{\"scale\":[{\"time\":0,\"x\":1,\"y\":1},{\"time\":1,\"x\":2,\"y\":3}]"
        "}}}";
    struct Case {
        const char* what;
        std::string json;
        // A fragment that the reader's error must contain, not the full message.
        const char* error;
    };
    // Apart from the damaged text, the rows are well-formed JSON that breaks a rule of the format.
    // The time row makes the keys 0, 1, 0.5; the weight row names bone 9 where only 0 to 2 exist.
    // The count 1073741824 doubles to 2147483648, one more than a 32-bit int can hold.
    const Case cases[] = {
        {"damaged text", good.substr(0, good.size() / 2), "invalid JSON"},
        {"unknown parent", replaced("\"parent\":\"body\"", "\"parent\":\"nobody\""), "parent bone not found"},
        {"slot on an absent bone", replaced("\"bone\":\"head\"", "\"bone\":\"neck\""), "slot bone not found"},
        {"absent region", replaced("\"name\":\"hat_red\"", "\"name\":\"hat_green\""), "region not found"},
        {"skin of an absent slot", replaced("\"skin001\":{\"hat\"", "\"skin001\":{\"cap\""),
         "slot not found"},
        {"undefined event", replaced("\"name\":\"hit\",\"string\"", "\"name\":\"miss\",\"string\""),
         "event not found"},
        {"keys out of order", replaced("{\"time\":2,\"angle\":0}", "{\"time\":0.5,\"angle\":0}"),
         "out of order"},
        {"bad weighted vertices", replaced("1,1,-64,-28,1]", "1,9,-64,-28,1]"), "bone index out of range"},
        {"no bones", "{\"bones\":[]}", "no bones"},
        // Timelines listed in arrays have no bone or slot names (these once dereferenced null).
        {"bone timelines in an array", replaced(kGrow, "\"grow\":{\"bones\":[{\"rotate\":[{\"time\":0}]}]}"),
         "not keyed by name"},
        {"slot timelines in an array", replaced(kGrow, "\"grow\":{\"slots\":[{\"color\":[]}]}"),
         "not keyed by name"},
        // Counts that would overflow int when doubled into vertex array lengths.
        {"vertex count beyond int",
         replaced("\"type\":\"boundingbox\",", "\"type\":\"boundingbox\",\"vertexCount\":1073741824,"),
         "vertex count out of range"},
        {"negative vertex count",
         replaced("\"type\":\"boundingbox\",", "\"type\":\"boundingbox\",\"vertexCount\":-3,"),
         "vertex count out of range"},
        {"hull count beyond int", replaced("\"hull\":4", "\"hull\":1073741824"), "hull count out of range"},
        {"not an object", "[1,2]", "not an object"},
    };
    auto atlas = Atlas::createFromText(skeleton_fixtures::atlasText(), "", skeleton_fixtures::fakeLoader());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without clearing, a line left by an earlier row would satisfy the check for "girl.json"
        // below.
        engine::Log::clear();
        SkeletonJson reader(atlas.get());
        // The second argument is the name under which the data is reported, which is how the log
        // line can say which file was bad.
        EXPECT_EQ(reader.readSkeletonData(c.json.c_str(), "girl.json"), nullptr);
        EXPECT_NE(reader.getError().find(c.error), std::string::npos) << reader.getError();
        EXPECT_TRUE(engine::Log::contains("girl.json"));
    }
    SkeletonJson reader(atlas.get());
    // A null text and an unreadable path must also end in null rather than a crash.
    EXPECT_EQ(reader.readSkeletonData(nullptr), nullptr);
    EXPECT_EQ(reader.readSkeletonDataFile("/nonexistent/girl.json"), nullptr);
    engine::Log::setEchoToStderr(true);
}

TEST(SkeletonJsonTest, DamagedRigDataIsSkippedWithOneLinePerKind) {
    engine::Log::setEchoToStderr(false);
    const std::string good = skeleton_fixtures::skeletonJson();
    // Inserts a fragment ahead of the first match. The fragments end in a comma, so each becomes a
    // sibling in front of the existing key and the JSON stays valid.
    auto with = [&](const std::string& before, const std::string& inserted) {
        std::string s = good;
        size_t at = s.find(before);
        EXPECT_NE(at, std::string::npos) << before;
        return s.insert(at, inserted);
    };
    // Three insertion points: the top level of the document, the inside of the "aniIdle"
    // animation, and the inside of the default skin. The opening of each value is part of the
    // pattern because "events" and "box" occur in several places.
    const std::string root = "\"events\":{\"hit\"";
    const std::string idle = "\"events\":[{\"time\":0.5";
    const std::string skin = "\"box\":{\"box\"";
    struct Case {
        const char* what;
        std::string json;
        const char* line;
    };
    // Unlike the previous table, every row must still load. In the deform row the cape has five
    // bone weights, hence ten x and y values, while two values from offset 9 would need eleven.
    const Case cases[] = {
        {"IK bone missing", with(root, R"("ik":[{"name":"a","bones":["nose"],"target":"head"}],)"),
         "constraint naming a missing bone"},
        {"IK bones not a list", with(root, R"("ik":[{"name":"a","bones":"body","target":"head"}],)"),
         "constraint without bones"},
        {"IK target missing", with(root, R"("ik":[{"name":"a","bones":["body"],"target":"tail"}],)"),
         "constraint target missing or constrained"},
        {"IK target constrained", with(root, R"("ik":[{"name":"a","bones":["body"],"target":"body"}],)"),
         "constraint target missing or constrained"},
        {"IK of three bones",
         with(root, R"("ik":[{"name":"a","bones":["root","body","head"],"target":"root"}],)"),
         "IK constraint of unfit bones"},
        {"IK bones not parent and child",
         with(root, R"("ik":[{"name":"a","bones":["head","body"],"target":"root"}],)"),
         "IK constraint of unfit bones"},
        {"transform target missing",
         with(root, R"("transform":[{"name":"t","bones":["head"],"target":"tail"}],)"),
         "constraint target missing or constrained"},
        {"path target not a slot", with(root, R"("path":[{"name":"p","bones":["head"],"target":"head2"}],)"),
         "constraint target missing or constrained"},
        {"timeline of a missing constraint", with(idle, R"("ik":{"ghost":[{"time":0,"mix":0}]},)"),
         "timeline of a missing constraint"},
        {"deform past the vertices",
         with(idle, R"("deform":{"default":{"cape":{"cape":[{"time":0,"offset":9,"vertices":[1,1]}]}}},)"),
         "deform keys that do not fit"},
        {"deform of a missing skin", with(idle, R"("deform":{"skin9":{"cape":{"cape":[{"time":0}]}}},)"),
         "deform of a missing skin"},
        {"deform of a region", with(idle, R"("ffd":{"default":{"body":{"body":[{"time":0}]}}},)"),
         "deform of a missing or non-vertex attachment"},
        {"linked mesh without its parent",
         with(skin, R"("box":{"cape2":{"type":"linkedmesh","parent":"nothing","path":"cape"}},)"),
         "linked mesh without its parent"},
        {"unknown attachment type", with(skin, R"("box":{"s":{"type":"sprite"}},)"),
         "attachment type sprite"},
        {"unknown transform mode", with("\"length\":40", R"("transform":"wobbly",)"), "bone transform mode"},
    };
    auto atlas = Atlas::createFromText(skeleton_fixtures::atlasText(), "", skeleton_fixtures::fakeLoader());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Log::clear();
        SkeletonJson reader(atlas.get());
        auto data = reader.readSkeletonData(c.json.c_str(), "girl.json");
        ASSERT_NE(data, nullptr) << reader.getError();
        // The fixture has no constraints of its own, so anything found here would be a bad one
        // that was kept.
        EXPECT_TRUE(data->ikConstraints.empty() && data->transformConstraints.empty() &&
                    data->pathConstraints.empty());
        // File name and kind must appear in the same line; two separate searches of the whole log
        // could be satisfied by unrelated lines.
        bool logged = false;
        for (const auto& line : engine::Log::lines())
            logged |= line.text.find("girl.json") != std::string::npos &&
                      line.text.find(c.line) != std::string::npos;
        EXPECT_TRUE(logged) << c.line;
        // What was read still poses and plays without a NaN.
        Skeleton skeleton(*data);
        // Animations change the bones' local values, so the world transforms are computed after
        // all of them have been applied.
        for (auto& animation : data->animations) animation->apply(skeleton, 0.5f, false, 1);
        skeleton.updateWorldTransform();
        for (auto& bone : skeleton.getBones())
            EXPECT_TRUE(std::isfinite(bone->a) && std::isfinite(bone->worldX));
    }

    // Many skips of one kind make one line.
    engine::Log::clear();
    SkeletonJson reader(atlas.get());
    // Two constraints name missing bones and the third is sound: the bad ones are dropped singly,
    // and "c" survives after them.
    auto data = reader.readSkeletonData(
        with(
            root,
            R"("ik":[{"name":"a","bones":["nose"],"target":"head"},{"name":"b","bones":["ear"],"target":"head"},
                            {"name":"c","bones":["body"],"target":"head"}],)")
            .c_str(),
        "girl.json");
    ASSERT_TRUE(data);
    ASSERT_EQ(data->ikConstraints.size(), 1u);
    EXPECT_EQ(data->ikConstraints[0]->name, "c");
    size_t lines = 0;
    // Each comparison adds 0 or 1, so this counts the matching lines.
    for (const auto& line : engine::Log::lines())
        lines += line.text.find("missing bone") != std::string::npos;
    EXPECT_EQ(lines, 1u);

    // A vertex count far past the listed vertices (which would overflow when doubled) is damage.
    engine::Log::clear();
    // Four numbers describe two vertices, but the count claims 2000000000. This is not skipped
    // like the rows above: the whole read fails.
    EXPECT_EQ(
        reader.readSkeletonData(
            with(skin, R"("box":{"rail":{"type":"path","vertexCount":2000000000,"vertices":[0,0,1,1]}},)")
                .c_str(),
            "girl.json"),
        nullptr);
    EXPECT_NE(reader.getError().find("bad vertex count"), std::string::npos) << reader.getError();
    engine::Log::setEchoToStderr(true);
}
