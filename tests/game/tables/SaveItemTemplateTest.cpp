/*
 * Compares the whole table of saved-craft kinds with a list of expected rows, then checks that the
 * kinds on either side have none. The closing size check shows that those misses added nothing.
 */
#include <gtest/gtest.h>

#include "game/tables/SaveItemTemplate.h"

namespace {

using Saves = ConfigDataTemplate<SaveItemTemplate>;

struct Spot {
    const char* key;
    const char* name;
    bool flag;
    float saveScale;
    float showScale;
};

const Spot kRows[] = {
    {"Save_001", "dream", false, 0.3f, 0.65f}, {"Save_002", "snowman", false, 0.25f, 1.0f},
    {"Save_003", "bottle", false, 0.3f, 0.7f}, {"Save_004", "garland", false, 0.22f, 1.0f},
    {"Save_005", "color", true, 0.3f, 0.67f},  {"Save_006", "sugar", true, 0.25f, 0.85f},
};

TEST(SaveItemTemplate, EveryKind) {
    for (const Spot& s : kRows) {
        SCOPED_TRACE(s.key);
        const SaveItemTemplate* row = Saves::Tem(s.key);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->key, s.key);
        EXPECT_EQ(row->saveName, s.name);
        // Fixed at 6 for each kind, so it has no column in the expected rows; the flag, in
        // contrast, is set just for "color" and "sugar".
        EXPECT_EQ(row->slotCount, 6);
        EXPECT_EQ(row->saveFlag, s.flag);
        EXPECT_FLOAT_EQ(row->saveScale, s.saveScale);
        EXPECT_FLOAT_EQ(row->showScale, s.showScale);
    }
    EXPECT_EQ(Saves::mapdata.size(), 6u);
    // Kind 7 (none) and kind 0 have no row.
    EXPECT_EQ(Saves::Tem("Save_007"), nullptr);
    EXPECT_EQ(Saves::Tem("Save_000"), nullptr);
    EXPECT_EQ(Saves::mapdata.size(), 6u);
}

}  // namespace
