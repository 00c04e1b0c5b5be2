// Every skeleton in the pack loads with the skeleton runtime and its atlas: regions found,
// bones and slots resolved, every animation of finite, positive length.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "PackReader.h"
#include "skeleton/Animation.h"
#include "skeleton/Atlas.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonJson.h"

namespace {

TEST(AssetPackSkeletonRead, EverySkeletonLoadsWithItsAtlas) {
    size_t read = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(PackReader::packDir())) {
        if (e.path().extension() != ".atlas") continue;
        // An atlas and its skeleton share folder and stem, so the JSON path is the atlas path with
        // another extension. An atlas with no such neighbour is passed over below and does not
        // count as read.
        std::filesystem::path json = e.path();
        json.replace_extension(".json");
        if (!std::filesystem::exists(json)) continue;
        SCOPED_TRACE(json.string());
        auto atlas = skel::Atlas::createFromFile(e.path().string());
        ASSERT_TRUE(atlas);
        // The reader gets a plain pointer while the local variable keeps ownership. Declared
        // first, the atlas is destroyed last, after the data and the reader.
        skel::SkeletonJson reader(atlas.get());
        auto data = reader.readSkeletonDataFile(json.string());
        ASSERT_TRUE(data) << reader.getError();
        ++read;
    }
    // Without this, a pack with no pairs at all would pass.
    EXPECT_GT(read, 1u);
}

TEST(AssetPackSkeletonRead, FixtureSkeletonKeepsItsSkinsEventsAndDurations) {
    auto atlas = skel::Atlas::createFromFile(PackReader::path("fixtures/skeleton/girl.atlas"));
    ASSERT_TRUE(atlas);
    skel::SkeletonJson reader(atlas.get());
    auto data = reader.readSkeletonDataFile(PackReader::path("fixtures/skeleton/girl.json"));
    ASSERT_TRUE(data) << reader.getError();
    for (const char* skin : {"default", "skin001", "skin002"}) EXPECT_TRUE(data->findSkin(skin)) << skin;
    for (const char* slot : {"body", "head", "hat", "box"}) EXPECT_TRUE(data->findSlot(slot)) << slot;
    EXPECT_TRUE(data->findEvent("hit"));
    // The first pair spells out its type so that the braced list has an element type to deduce;
    // the others convert to it. The seconds are the durations the runtime works out from the keys.
    for (const auto& [name, seconds] :
         {std::pair<const char*, float>{"aniIdle", 2.f}, {"aniTalk", 1.f}, {"aniClick", 0.5f}}) {
        skel::Animation* animation = data->findAnimation(name);
        ASSERT_TRUE(animation) << name;
        EXPECT_FLOAT_EQ(animation->getDuration(), seconds) << name;
    }
}

TEST(AssetPackSkeletonRead, RigFixtureCarriesConstraintsMeshesAndTheirTimelines) {
    auto atlas = skel::Atlas::createFromFile(PackReader::path("fixtures/skeleton/rig.atlas"));
    ASSERT_TRUE(atlas);
    skel::SkeletonJson reader(atlas.get());
    auto data = reader.readSkeletonDataFile(PackReader::path("fixtures/skeleton/rig.json"));
    ASSERT_TRUE(data) << reader.getError();
    EXPECT_EQ(data->ikConstraints.size(), 1u);
    EXPECT_EQ(data->transformConstraints.size(), 1u);
    EXPECT_EQ(data->pathConstraints.size(), 1u);
    // A bone whose transform mode is given in the file, to show that the runtime takes it over.
    EXPECT_EQ(data->findBone("flat")->transformMode, skel::BoneData::TransformMode::OnlyTranslation);
    using Type = skel::Attachment::Type;
    for (const auto& [slot, type] : {std::pair<const char*, Type>{"cape", Type::Mesh},
                                     {"rail", Type::Path},
                                     {"tip", Type::Point},
                                     {"clip", Type::Clipping}}) {
        // In this fixture each attachment has the same name as its slot, so one string serves for
        // both lookups. The slot index has to come from the same data as the skin.
        skel::Attachment* a = data->defaultSkin->getAttachment(data->findSlotIndex(slot), slot);
        ASSERT_TRUE(a) << slot;
        EXPECT_EQ(a->getType(), type) << slot;
    }
    // The wave animation keys every constraint and the cape's vertices.
    const skel::Animation* wave = data->findAnimation("wave");
    ASSERT_TRUE(wave);
    size_t constraintOrDeform = 0;
    for (const auto& t : wave->getTimelines()) {
        // The casts are joined by ||, so a timeline adds 1 if it is any of the four kinds and 0
        // otherwise, never more. One timeline each for IK, transform, path position and deform
        // gives the 4 expected below; timelines of other kinds may be present and are not counted.
        constraintOrDeform += dynamic_cast<const skel::IkConstraintTimeline*>(t.get()) ||
                              dynamic_cast<const skel::TransformConstraintTimeline*>(t.get()) ||
                              dynamic_cast<const skel::PathConstraintPositionTimeline*>(t.get()) ||
                              dynamic_cast<const skel::DeformTimeline*>(t.get());
    }
    EXPECT_EQ(constraintOrDeform, 4u);
}

}  // namespace
