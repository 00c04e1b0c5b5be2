/*
 * Checks the item table, the largest one, from several sides. The family list fixes which keys
 * exist, chosen rows fix each field, and a pass over the whole map checks rules that tie key,
 * paths, flags and drag type together. The last tests cover listing and the rebuild after a change
 * of language. Lookups and listings build the table on demand, while tests that start by reading
 * mapdata call InitData first. Map, shared list and language are static, so pointers into the
 * table last only until the next rebuild.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/tables/ScrollItemTemplate.h"

namespace {

using Items = ConfigDataTemplate<ScrollItemTemplate>;

// Builds a full key with the number padded to three digits: "P001_acc_" and 16 give
// "P001_acc_016", and 0 gives "P001_acc_000", which the range check below uses as a key that must
// be absent.
std::string key(const std::string& prefix, int n) {
    char number[16];
    std::snprintf(number, sizeof number, "%03d", n);
    return prefix + number;
}

// Both ends belong to the range, so a family has last - first + 1 rows. The first number is not
// always 1: "P003_handL_" runs from 2 to 6 and has five rows.
struct FamilySize {
    const char* prefix;
    int first;
    int last;
};

// Every family with its first and last row number; together they are the whole table.
const FamilySize kFamilies[] = {
    {"P001_acc_", 1, 16},        {"P001_cappa_", 1, 7},    {"P001_crown_", 1, 13},
    {"P001_dress_", 1, 11},      {"P001_glove_", 1, 7},    {"P001_hair_", 1, 10},
    {"P001_left_", 1, 6},        {"P002_circle_", 1, 8},   {"P002_color_", 1, 3},
    {"P002_color1_", 1, 3},      {"P002_color2_", 1, 3},   {"P002_color3_", 1, 3},
    {"P002_color4_", 1, 3},      {"P002_color5_", 1, 3},   {"P002_color6_", 1, 3},
    {"P002_color7_", 1, 3},      {"P002_deco_", 1, 13},    {"P002_drop_", 1, 26},
    {"P003_cloth_", 1, 9},       {"P003_eyes_", 1, 8},     {"P003_handL_", 2, 6},
    {"P003_hand_", 1, 6},        {"P003_hat_", 1, 7},      {"P003_left_", 1, 8},
    {"P003_mouth_", 1, 8},       {"P003_nose_", 1, 8},     {"P003_people_", 1, 7},
    {"P003_scarf_", 1, 6},       {"P003_wand_", 1, 6},     {"P004_deco_", 1, 12},
    {"P004_particle_", 1, 4},    {"P005_bottle_", 1, 8},   {"P005_catcher_", 1, 8},
    {"P005_color_", 1, 8},       {"P005_floor_", 1, 5},    {"P005_garland_", 1, 8},
    {"P005_left_", 1, 10},       {"P005_people_", 1, 7},   {"P005_snowman_", 1, 8},
    {"P005_sugar_", 1, 8},       {"P005_table_", 1, 9},    {"P005_wallpaper_", 1, 5},
    {"P006_deco_", 1, 12},       {"P006_flower_", 1, 8},   {"P007_carmera_", 1, 6},
    {"P007_cheek_", 1, 6},       {"P007_eyebrow_", 1, 7},  {"P007_eyeshadow_", 1, 8},
    {"P007_left_", 1, 5},        {"P007_mouth_", 1, 9},    {"P007_paster_", 1, 15},
    {"P008_bracelet_", 1, 11},   {"P008_color_", 1, 16},   {"P008_decor_", 1, 16},
    {"P008_left_", 1, 3},        {"P008_patter_", 1, 14},  {"P008_style_", 1, 6},
    {"P010_basic_", 1, 6},       {"P010_bigdeco_", 1, 11}, {"P010_coverlacework_", 1, 3},
    {"P010_lacework_", 1, 8},    {"P010_left2_", 1, 3},    {"P010_left_", 1, 5},
    {"P010_littledeco_", 1, 13}, {"P010_postmark_", 1, 6}, {"P010_shoot_", 1, 3},
    {"P011_box_", 1, 6},         {"P011_draw_", 1, 12},    {"P012_ball_", 1, 14},
    {"P012_decor_", 1, 13},      {"P012_left_", 1, 3},     {"P012_stick_", 1, 7},
    {"P012_under_", 1, 6},
};

// Takes a full row key, not a prefix. The second test is needed because "P010_left2_001" has a '2'
// where "_left_" expects the underscore.
bool isMenuFamily(const std::string& k) {
    return k.find("_left_") != std::string::npos || k.rfind("P010_left2_", 0) == 0;
}

TEST(ScrollItemTemplate, FamiliesHoldTheirRowsWithoutGaps) {
    ScrollItemTemplate::InitData();
    size_t total = 0;
    for (const FamilySize& f : kFamilies) {
        SCOPED_TRACE(f.prefix);
        for (int n = f.first; n <= f.last; ++n) EXPECT_NE(Items::Tem(key(f.prefix, n)), nullptr) << n;
        // The numbers next to both ends must be missing, which makes the range exact. For
        // "P003_handL_" this asks for 001, for most families for 000.
        EXPECT_EQ(Items::Tem(key(f.prefix, f.first - 1)), nullptr);
        EXPECT_EQ(Items::Tem(key(f.prefix, f.last + 1)), nullptr);
        // The bounds are signed, so the difference is taken as int and converted before it joins
        // the size_t total.
        total += static_cast<size_t>(f.last - f.first + 1);
    }
    EXPECT_EQ(sizeof kFamilies / sizeof kFamilies[0], 73u);
    EXPECT_EQ(total, 580u);
    // The families do not overlap, so when their sizes add up to the size of the map, no row can
    // lie outside the list.
    EXPECT_EQ(Items::mapdata.size(), 580u);
}

TEST(ScrollItemTemplate, KeysSortByteWise) {
    ScrollItemTemplate::InitData();
    std::vector<std::string> keys;
    // Copies the keys in the map's own order, which is the order under test.
    for (const auto& entry : Items::mapdata) keys.push_back(entry.first);
    // Gives the index of a key in that order, or -1 for a key that is not there; the index is
    // signed to make room for the -1.
    auto position = [&](const std::string& k) {
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == k) return static_cast<long>(i);
        }
        return -1L;
    };
    EXPECT_EQ(keys.front(), "P001_acc_001");
    EXPECT_EQ(keys.back(), "P012_under_006");
    // The order is that of the bytes, not of a dictionary: digits and capital letters come before
    // '_' in ASCII. So "color1" sorts ahead of "color_", "handL" ahead of "hand_" and "left2"
    // ahead of "left_".
    EXPECT_LT(position("P002_color1_001"), position("P002_color_001"));
    EXPECT_LT(position("P003_handL_002"), position("P003_hand_001"));
    EXPECT_LT(position("P010_left2_003"), position("P010_left_001"));
}

TEST(ScrollItemTemplate, AbsentKeysGiveNullAndLeaveTheTable) {
    // Five kinds of miss: a family that starts at 002, the number below the first, the number past
    // the last (011), a page without rows, and a number without padding.
    for (const char* k :
         {"P003_handL_001", "P001_dress_000", "P001_dress_012", "P009_deco_001", "P001_dress_1"}) {
        EXPECT_EQ(Items::Tem(k), nullptr) << k;
    }
    EXPECT_EQ(Items::mapdata.size(), 580u);
}

// Expected values of one row, in the column order used below. The background scale has no column
// because it is 1 throughout the table.
struct Spot {
    const char* key;
    // It is 8 only for the "P001_left_" cells and -8 for the rest of the table.
    float spacing;
    // Picture numbers need not follow the key. Where cell 001 is the cancel cell, the pictures
    // start one later, so "P001_crown_013" shows 012.png; "P002_circle_008", in a family without
    // one, shows 008.png. Colour cells come in threes: "P002_color_003" shows 001_c.
    const char* icon;
    float iconScale;
    // The three flags are independent. "P005_bottle_001" shows the cancel picture without being a
    // cancel cell, and "P012_decor_001" is a cancel cell that can still be moved.
    bool mark, cancel, moveAble;
    // Type 1 goes with a skeleton base path, the other types with a picture or an empty path.
    int type;
    // May be empty, as for menu cells, or equal to the icon, as for "P007_paster_015". The colour
    // families count on through the skeletons: "P002_color_003" uses 003, and "P002_color7_001",
    // the first of the eighth group of three, uses 7 * 3 + 1 = 022.
    const char* item;
    // Among these rows only those of "P008_color_" (17) and "P011_draw_" (-15) have a rotation.
    // The offset is either (0, 0) or (-10, 10).
    float scaleTo, rotateTo, offsetX, offsetY;
};

// One row for each rule of the family list: cancel cells (also the move-able one and the party
// room's look-alikes), menu cells, drag types and skeleton bases, "same as icon", offsets,
// rotations, icon scales, marks and the number patterns.
const Spot kSpots[] = {
    {"P001_acc_001", -8, "game/03_minigame/common/ui/cancel.png", 1, true, true, false, 2,
     "game/03_minigame/common/ui/cancel.png", 1.0f, 0, 0, 0},
    {"P001_acc_016", -8, "game/03_minigame/p001/ui/icon/acc/015.png", 1, true, false, true, 0,
     "game/03_minigame/p001/clothes/acc/cloth015_acc.png", 0.5f, 0, 0, 0},
    {"P001_cappa_001", -8, "game/03_minigame/common/ui/cancel.png", 1, true, true, false, 2,
     "game/03_minigame/common/ui/cancel.png", 1.0f, 0, 0, 0},
    {"P001_cappa_002", -8, "game/03_minigame/p001/ui/icon/cappa/001.png", 1, false, false, true, 0, "", 2.0f,
     0, -10, 10},
    {"P001_crown_013", -8, "game/03_minigame/p001/ui/icon/crown/012.png", 1, true, false, true, 0,
     "game/03_minigame/p001/clothes/crown/cloth012_crown.png", 0.5f, 0, -10, 10},
    {"P001_left_004", 8, "game/03_minigame/p001/ui/b_dress.png", 1, false, false, false, 0, "", 0.0f, 0, 0,
     0},
    {"P002_circle_008", -8, "game/03_minigame/p002/ui/circle/008.png", 1, false, false, true, 1,
     "game/skeleton/p002/drop/022", 1.0f, 0, -10, 10},
    {"P002_color_003", -8, "game/03_minigame/p002/ui/color/001_c.png", 1, false, false, true, 1,
     "game/skeleton/p002/drop/003", 1.0f, 0, -10, 10},
    {"P002_color7_001", -8, "game/03_minigame/p002/ui/color/008_a.png", 1, false, false, true, 1,
     "game/skeleton/p002/drop/022", 1.0f, 0, -10, 10},
    {"P002_deco_001", -8, "game/03_minigame/common/ui/cancel.png", 1, false, true, false, 0, "", 1.0f, 0, -10,
     10},
    {"P003_eyes_002", -8, "game/03_minigame/p003/icon/face/eye/001.png", 1, false, false, true, 1,
     "game/skeleton/p003/eyes/eyes", 1.0f, 0, -10, 10},
    {"P003_mouth_008", -8, "game/03_minigame/p003/icon/face/mouth/007.png", 1, false, false, true, 1,
     "game/skeleton/p003/mouth/mouth7", 1.0f, 0, -10, 10},
    {"P003_handL_002", -8, "game/03_minigame/p003/icon/hand/001.png", 1, false, false, true, 0,
     "game/03_minigame/p003/handzuo/cloth001_handzuo.png", 1.0f, 0, -10, 10},
    {"P003_people_007", -8, "game/03_minigame/p005/icon/character/008.png", 1, false, false, true, 0,
     "game/03_minigame/p005/icon/character/008.png", 0.6f, 0, -10, 10},
    {"P003_wand_002", -8, "game/03_minigame/p003/icon/wand/001.png", 1, false, false, true, 0,
     "game/03_minigame/p003/wand/001.png", 0.7f, 0, -10, 10},
    {"P004_particle_004", -8, "game/03_minigame/p004/004.png", 1, true, false, false, 0, "", 2.0f, 0, -10,
     10},
    {"P005_bottle_001", -8, "game/03_minigame/common/ui/cancel.png", 0.8f, false, false, false, 0,
     "base/none.png", 1.0f, 0, -10, 10},
    {"P005_snowman_008", -8, "game/03_minigame/p005/icon/diy.png", 1, false, false, true, 0,
     "game/03_minigame/p005/snowman/001.png", 0.65f, 0, -10, 10},
    {"P005_left_005", -8, "game/03_minigame/p005/icon/ui01/010.png", 1, false, false, false, 0, "", 0.0f, 0,
     0, 0},
    {"P006_deco_001", -8, "game/03_minigame/common/ui/cancel.png", 1, false, true, false, 2, "", 0.5f, 0, -10,
     10},
    {"P006_flower_008", -8, "game/03_minigame/p006/icon/flower/008.png", 1, false, false, true, 1,
     "game/skeleton/p006/flower08", 1.0f, 0, -10, 10},
    {"P007_mouth_001", -8, "game/03_minigame/p007/icon/default.png", 1, true, true, false, 0,
     "game/03_minigame/p007/icon/default.png", 1.0f, 0, 0, 0},
    {"P007_paster_015", -8, "game/03_minigame/p007/icon/paster/014.png", 1, true, false, true, 2,
     "game/03_minigame/p007/icon/paster/014.png", 1.0f, 0, 0, 0},
    {"P008_bracelet_001", -8, "game/03_minigame/common/ui/cancel.png", 1, false, true, false, 0, "", 0.0f, 0,
     -10, 10},
    {"P008_color_010", -8, "game/03_minigame/p008/icon/nailcolor/010.png", 1, true, false, true, 0,
     "game/03_minigame/p008/nailcolorbrush/010.png", 1.0f, 17.0f, -10, 10},
    {"P008_color_009", -8, "game/03_minigame/p008/icon/nailcolor/009.png", 1, false, false, true, 0,
     "game/03_minigame/p008/nailcolorbrush/009.png", 1.0f, 17.0f, -10, 10},
    {"P008_patter_014", -8, "game/03_minigame/p008/icon/pattern/013.png", 1, false, false, true, 0,
     "game/03_minigame/p008/pattern/013.png", 0.8f, 0, -10, 10},
    {"P008_style_006", -8, "game/03_minigame/p008/icon/style/006.png", 1, true, false, false, 0,
     "game/03_minigame/p008/style/006.png", 1.0f, 0, -10, 10},
    {"P010_left_004", -8, "game/03_minigame/p010/inside/icon/Signature.png", 1.1f, false, false, false, 0, "",
     0.0f, 0, 0, 0},
    {"P010_shoot_003", -8, "game/03_minigame/p010/cover/icon/shoot/003.png", 1, true, false, false, 0,
     "game/03_minigame/p010/cover/shoot/003.png", 1.0f, 0, 0, 0},
    {"P011_box_006", -8, "game/03_minigame/p011/icon/box/006.png", 1, false, false, true, 1,
     "game/skeleton/p011/box", 1.0f, 0, -10, 10},
    {"P011_draw_007", -8, "game/03_minigame/p011/icon/gradual/001.png", 1, false, false, true, 0,
     "game/03_minigame/p011/gradual/001.png", 1.0f, -15.0f, -10, 10},
    {"P011_draw_006", -8, "game/03_minigame/p011/icon/normal/006.png", 1, false, false, true, 0,
     "game/03_minigame/p011/nomal/006.png", 1.0f, -15.0f, -10, 10},
    {"P012_decor_001", -8, "game/03_minigame/common/ui/cancel.png", 1, false, true, true, 2, "", 0.5f, 0, -10,
     10},
    {"P012_under_006", -8, "game/03_minigame/p012/icon/under/006.png", 1, true, false, true, 0,
     "game/03_minigame/p012/under/006.png", 0.5f, 0, -10, 10},
};

TEST(ScrollItemTemplate, SpotRowsCarryEveryField) {
    for (const Spot& s : kSpots) {
        SCOPED_TRACE(s.key);
        const ScrollItemTemplate* row = Items::Tem(s.key);
        // A missing row ends the test here, because the checks below read through the pointer.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->key, s.key);
        // Compared with a constant instead of a column, as the value is the same for each row.
        EXPECT_FLOAT_EQ(row->itemBgScale, 1.0f);
        EXPECT_FLOAT_EQ(row->itemSpacing, s.spacing);
        EXPECT_EQ(row->itemIconFile, s.icon);
        EXPECT_FLOAT_EQ(row->itemIconScale, s.iconScale);
        EXPECT_EQ(row->markFlag, s.mark);
        EXPECT_EQ(row->cancelItem, s.cancel);
        EXPECT_EQ(row->itemMoveAble, s.moveAble);
        EXPECT_EQ(row->dragOutType, s.type);
        EXPECT_EQ(row->itemFilePath, s.item);
        EXPECT_FLOAT_EQ(row->itemScaleTo, s.scaleTo);
        EXPECT_FLOAT_EQ(row->itemRotateTo, s.rotateTo);
        EXPECT_FLOAT_EQ(row->offsetWhenDragOut.x, s.offsetX);
        EXPECT_FLOAT_EQ(row->offsetWhenDragOut.y, s.offsetY);
    }
}

TEST(ScrollItemTemplate, RulesHoldOverTheWholeTable) {
    ScrollItemTemplate::InitData();
    // Counted over the whole pass and compared at the end, so a cancel flag that gets lost is
    // noticed even though the checks inside the loop only look at rows that have it.
    int cancelCells = 0;
    for (const auto& entry : Items::mapdata) {
        const std::string& k = entry.first;
        const ScrollItemTemplate& row = *entry.second;
        SCOPED_TRACE(k);
        // The record carries its own copy of the key, and it must agree with the key it is filed
        // under.
        EXPECT_EQ(row.key, k);
        EXPECT_FLOAT_EQ(row.itemBgScale, 1.0f);
        EXPECT_FLOAT_EQ(row.itemSpacing, k.rfind("P001_left_", 0) == 0 ? 8.0f : -8.0f);
        // An icon is required for each row, while the item path may be empty; this is why the
        // prefix check below passes over empty paths.
        EXPECT_FALSE(row.itemIconFile.empty());
        // Paths are full asset paths.
        for (const std::string* path : {&row.itemIconFile, &row.itemFilePath}) {
            if (!path->empty()) {
                // The third root, "base/", is needed for rows such as "P005_bottle_001", whose
                // item is "base/none.png".
                EXPECT_TRUE(path->rfind("game/03_minigame/", 0) == 0 ||
                            path->rfind("game/skeleton/", 0) == 0 || path->rfind("base/", 0) == 0)
                    << *path;
            }
        }
        // Menu cells are not dragged, so the fields that describe a drag stay at zero: no item
        // path, no movement, type 0, scale 0 and no offset.
        if (isMenuFamily(k)) {
            EXPECT_TRUE(row.itemFilePath.empty());
            EXPECT_FALSE(row.itemMoveAble);
            EXPECT_EQ(row.dragOutType, 0);
            EXPECT_FLOAT_EQ(row.itemScaleTo, 0.0f);
            EXPECT_EQ(row.offsetWhenDragOut, engine::Vec2(0, 0));
        }
        if (row.cancelItem) {
            ++cancelCells;
            // A cancel cell is the first of its family. The reverse does not hold:
            // "P005_bottle_001" is a first cell with the flag off.
            EXPECT_EQ(k.substr(k.size() - 3), "001");
            // Compares two truth values, so it demands both that "P012_decor_001" is move-able and
            // that the other cancel cells are not.
            EXPECT_EQ(row.itemMoveAble, k == "P012_decor_001");
        }
        // Skeleton bases carry no extension; pictures always do.
        if (row.dragOutType == 1) {
            // This also rules out an empty path, so a row of type 1 must name a skeleton.
            EXPECT_EQ(row.itemFilePath.rfind("game/skeleton/", 0), 0u);
            EXPECT_EQ(row.itemFilePath.find('.'), std::string::npos);
        } else if (!row.itemFilePath.empty()) {
            // The test for an empty path comes first because size() - 4 would wrap around on it.
            EXPECT_EQ(row.itemFilePath.substr(row.itemFilePath.size() - 4), ".png");
        }
        // Only these two families may have a rotation. The rows of other families must have
        // exactly none, while the angles themselves are compared in the chosen rows.
        const bool rotates = k.rfind("P008_color_", 0) == 0 || k.rfind("P011_draw_", 0) == 0;
        if (!rotates) {
            EXPECT_FLOAT_EQ(row.itemRotateTo, 0.0f);
        }
    }
    // P001 acc, cappa, crown, glove; P002 deco; P003 cloth, eyes, hand, hat, mouth, nose, scarf,
    // wand; P004 deco; P006 deco; P007 eyebrow, mouth, paster; P008 bracelet, decor, patter;
    // P010 bigdeco, littledeco; P012 decor.
    EXPECT_EQ(cancelCells, 24);
}

TEST(ScrollItemTemplate, ListingMatchesWholeKeysOnly) {
    // Item keys hold no ':' group separator, so a listing finds one row by its full key and a
    // family prefix lists nothing.
    const std::vector<ScrollItemTemplate*>& one = *Items::Lis("P008_style_001");
    // Must hold before the first element is read, since indexing an empty vector is undefined.
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0]->key, "P008_style_001");
    // Listings share one vector, so this call overwrites what the reference above refers to; its
    // row had to be checked before this point.
    EXPECT_TRUE(Items::Lis("P008_style_")->empty());
    EXPECT_TRUE(Items::Lis("P008")->empty());
}

TEST(ScrollItemTemplate, RebuildAfterALanguageChangeGivesTheSameRows) {
    // Rows are compared by value: a rebuild deletes the old records.
    ConfigLanguageSetting::instance()->setCurLanguage(0);  // English
    // Brings the table to English whether or not an earlier test left it in another language, so
    // the rebuild further down has a known start.
    ScrollItemTemplate::InitData();
    EXPECT_EQ(Items::lastLoadLanguage, "English");
    // Strings own their text and outlast the rebuild, which pointers to the rows would not. Each
    // entry joins the key and both paths with a '|'.
    std::vector<std::string> before;
    for (const auto& entry : Items::mapdata)
        before.push_back(entry.first + "|" + entry.second->itemIconFile + "|" + entry.second->itemFilePath);
    ConfigLanguageSetting::instance()->setCurLanguage(2);  // French
    // This lookup sets off the rebuild by itself, without a call to InitData, and the name checked
    // next proves that it took place.
    ASSERT_NE(Items::Tem("P001_acc_001"), nullptr);
    EXPECT_EQ(Items::lastLoadLanguage, "French");
    std::vector<std::string> after;
    for (const auto& entry : Items::mapdata)
        after.push_back(entry.first + "|" + entry.second->itemIconFile + "|" + entry.second->itemFilePath);
    // Both lists follow key order, so the comparison also fails when a row is added, lost or filed
    // under another key.
    EXPECT_EQ(after, before);
}

}  // namespace
