/*
 * Checks the table of menu cells, in which a row names an item family by its key prefix, the
 * number of items to show and, where there is one, a saved-craft kind. After chosen rows and the
 * sort order, the last test holds the table against its two neighbours: the item table must have
 * the same menu cells and family sizes, and the save table a row for each kind used. Tests that
 * read mapdata directly call InitData first, while lookups build on demand.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "game/tables/SaveItemTemplate.h"
#include "game/tables/ScrollDoubleTemplate.h"
#include "game/tables/ScrollItemTemplate.h"

namespace {

using Doubles = ConfigDataTemplate<ScrollDoubleTemplate>;
using Items = ConfigDataTemplate<ScrollItemTemplate>;

// Pads to three digits, so 7 with "P001_acc_" gives "P001_acc_007".
std::string key(const std::string& prefix, int n) {
    char number[16];
    std::snprintf(number, sizeof number, "%03d", n);
    return prefix + number;
}

// Counts up from 001 and stops at the first gap, so a family that starts at 002, such as
// "P003_handL_", counts as 0.
int familySize(const std::string& prefix) {
    int n = 0;
    while (Items::Tem(key(prefix, n + 1)) != nullptr) ++n;
    return n;
}

struct Spot {
    const char* key;
    const char* prefix;
    int count;
    // A value of -1 means that no saved craft belongs to the cell; both scales are then 1.
    int saveType;
    float iconScale;
    float scaleTo;
};

// The rows with a saved-craft kind, the shortened list, the empty one and plain rows.
const Spot kSpots[] = {
    {"P001_left_001", "P001_acc_", 16, -1, 1.0f, 1.0f},
    {"P003_left_004", "P003_hand_", 6, -1, 1.0f, 1.0f},
    {"P005_left_003", "P005_table_", 6, -1, 1.0f, 1.0f},
    {"P005_left_004", "P005_catcher_", 8, 1, 0.3f, 0.5f},
    {"P005_left_005", "P005_color_", 8, 5, 0.3f, 0.5f},
    {"P005_left_007", "P005_snowman_", 8, 2, 0.5f, 0.65f},
    {"P005_left_008", "P005_sugar_", 8, 6, 0.42f, 0.5f},
    {"P005_left_009", "P005_bottle_", 8, 3, 0.4f, 0.5f},
    {"P005_left_010", "P005_garland_", 8, 4, 0.4f, 0.5f},
    {"P010_left2_001", "P010_coverlacework_", 3, -1, 1.0f, 1.0f},
    {"P010_left_004", "P010_Signature_", 0, -1, 1.0f, 1.0f},
    {"P012_left_003", "P012_under_", 6, -1, 1.0f, 1.0f},
};

TEST(ScrollDoubleTemplate, SpotRows) {
    for (const Spot& s : kSpots) {
        SCOPED_TRACE(s.key);
        const ScrollDoubleTemplate* row = Doubles::Tem(s.key);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->key, s.key);
        EXPECT_EQ(row->itemPrefix, s.prefix);
        EXPECT_TRUE(row->itemClickAble);
        EXPECT_EQ(row->itemCount, s.count);
        EXPECT_EQ(row->fileSaveType, s.saveType);
        EXPECT_FLOAT_EQ(row->diyIconScale, s.iconScale);
        EXPECT_FLOAT_EQ(row->diyScaleTo, s.scaleTo);
    }
    // One number past the last P005 cell, then a page that has no menu cells.
    EXPECT_EQ(Doubles::Tem("P005_left_011"), nullptr);
    EXPECT_EQ(Doubles::Tem("P002_left_001"), nullptr);
}

TEST(ScrollDoubleTemplate, RowsInByteOrder) {
    ScrollDoubleTemplate::InitData();
    // The sum of the menu families: 6 for P001, 8 for P003, 10 for P005, 5 for P007, 3 for P008, 3
    // + 5 for P010 and 3 for P012.
    ASSERT_EQ(Doubles::mapdata.size(), 43u);
    std::string previous;
    int withCraft = 0;
    for (const auto& entry : Doubles::mapdata) {
        // In ASCII '2' sorts before '_', so the "P010_left2_" rows come ahead of the "P010_left_"
        // rows and none may follow one.
        if (previous.rfind("P010_left_", 0) == 0) {
            EXPECT_NE(entry.first.rfind("P010_left2_", 0), 0u) << entry.first;
        }
        previous = entry.first;
        if (entry.second->fileSaveType != -1) {
            ++withCraft;
        } else {
            EXPECT_FLOAT_EQ(entry.second->diyIconScale, 1.0f) << entry.first;
            EXPECT_FLOAT_EQ(entry.second->diyScaleTo, 1.0f) << entry.first;
        }
    }
    // One row for each of the kinds 1 to 6, the same six that appear among the chosen rows.
    EXPECT_EQ(withCraft, 6);
    const std::vector<ScrollDoubleTemplate*>& one = *Doubles::Lis("P010_left2_001");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0]->itemPrefix, "P010_coverlacework_");
}

TEST(ScrollDoubleTemplate, MenuCellsAndCountsMatchTheItemTable) {
    ScrollDoubleTemplate::InitData();
    ScrollItemTemplate::InitData();
    // Every menu cell of the item table has a row here, and every row here is a menu cell.
    std::set<std::string> menuCells, rows;
    for (const auto& entry : Items::mapdata) {
        const std::string& k = entry.first;
        // The text "_left_" does not occur in "P010_left2_001", so that family needs its own test.
        if (k.find("_left_") != std::string::npos || k.rfind("P010_left2_", 0) == 0) menuCells.insert(k);
    }
    for (const auto& entry : Doubles::mapdata) rows.insert(entry.first);
    EXPECT_EQ(rows, menuCells);

    for (const auto& entry : Doubles::mapdata) {
        const ScrollDoubleTemplate& row = *entry.second;
        SCOPED_TRACE(row.key);
        const int size = familySize(row.itemPrefix);
        if (row.itemPrefix == "P005_table_") {
            // The party room's table list shows six of the nine rows.
            EXPECT_EQ(row.itemCount, 6);
            EXPECT_EQ(size, 9);
        } else if (row.itemPrefix == "P010_Signature_") {
            // The signature cell opens no list and names no family.
            EXPECT_EQ(row.itemCount, 0);
            EXPECT_EQ(size, 0);
        } else {
            // Asked separately, because a mistyped prefix with a count of 0 would otherwise match
            // an empty family.
            EXPECT_GT(row.itemCount, 0);
            EXPECT_EQ(size, row.itemCount);
        }
        if (row.fileSaveType != -1) {
            // Kind 5, for example, must lead to the row "Save_005".
            EXPECT_NE(ConfigDataTemplate<SaveItemTemplate>::Tem(key("Save_", row.fileSaveType)), nullptr);
        }
    }
}

}  // namespace
