/*
 * Checks the model table in two ways: chosen rows are compared field by field, then the whole map
 * is checked for its key rule. Looking up a row builds the table when needed, while the second
 * test reads the map directly and must call InitData first.
 */
#include <gtest/gtest.h>

#include "game/tables/ModelTemplate.h"

namespace {

using Models = ConfigDataTemplate<ModelTemplate>;

struct Spot {
    const char* key;
    int number, kind;
    bool animal;
    float dialogueY;
    const char* skeleton;
    const char* atlas;
    const char* skin;
};

// Number and kind are independent: model7 has kind 5 and model8 kind 4. The rows model2 and model3
// share skeleton and atlas and differ in the skin.
const Spot kSpots[] = {
    {"model1", 1, 1, false, -50.0f, "game/skeleton/tavimo/princess.json",
     "game/skeleton/tavimo/princess.atlas", "hair10"},
    {"model2", 2, 2, false, 50.0f, "game/skeleton/mguest/mguest.json", "game/skeleton/mguest/mguest.atlas",
     "a"},
    {"model3", 3, 2, false, 50.0f, "game/skeleton/mguest/mguest.json", "game/skeleton/mguest/mguest.atlas",
     "b"},
    {"model5", 5, 3, false, 80.0f, "game/skeleton/fguest/fguest4.json", "game/skeleton/fguest/fguest4.atlas",
     "b"},
    {"model7", 7, 5, true, 50.0f, "game/skeleton/dog/dog.json", "game/skeleton/dog/dog.atlas", "a"},
    {"model8", 8, 4, true, 50.0f, "game/skeleton/cat/cat.json", "game/skeleton/cat/cat.atlas", "a"},
    {"model9", 9, 6, false, 50.0f, "game/skeleton/p008/hair/hair.json", "game/skeleton/p008/hair/hair.atlas",
     "hair01"},
};

TEST(ModelTemplate, SpotRows) {
    for (const Spot& s : kSpots) {
        SCOPED_TRACE(s.key);
        const ModelTemplate* row = Models::Tem(s.key);
        // Ends the test at a missing row, since the next lines dereference it.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->key, s.key);
        EXPECT_EQ(row->modelNumber, s.number);
        EXPECT_EQ(row->modelKind, s.kind);
        EXPECT_EQ(row->isAnimal, s.animal);
        EXPECT_FLOAT_EQ(row->dialogueY, s.dialogueY);
        EXPECT_EQ(row->skeletonFile, s.skeleton);
        EXPECT_EQ(row->atlasFile, s.atlas);
        EXPECT_EQ(row->skinName, s.skin);
    }
}

TEST(ModelTemplate, NumbersWithoutLeadingZeros) {
    ModelTemplate::InitData();
    EXPECT_EQ(Models::mapdata.size(), 9u);
    for (const auto& entry : Models::mapdata) {
        // Number 9 must give "model9", so a padded key such as "model009" would fail here.
        EXPECT_EQ(entry.first, "model" + std::to_string(entry.second->modelNumber));
    }
    // The numbers just outside 1 to 9, and two padded spellings of numbers that do exist.
    for (const char* absent : {"model0", "model10", "model09", "model001"})
        EXPECT_EQ(Models::Tem(absent), nullptr) << absent;
    EXPECT_EQ(Models::mapdata.size(), 9u);
}

}  // namespace
