/*
 * Checks the four garment tables of the dress-up game against each other and against the list
 * cells they belong to. A shared template compares keys with the scroll item table, and the tests
 * after it look at the pictures each row puts into its model slots. Slot names and picture files
 * are parallel arrays, so index i means the same slot in both. An empty slot is written as
 * "none.png" and not left blank, which lets a new garment clear what the previous one had put
 * there.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/tables/CappaTemplate.h"
#include "game/tables/ClothTemplate.h"
#include "game/tables/CrownTemplate.h"
#include "game/tables/GloveTemplate.h"
#include "game/tables/ScrollItemTemplate.h"

namespace {

// Ends in a slash so that a file name can be added directly. Dresses and gloves keep it in their
// folder field, while capes and crowns carry it inside each picture path.
const std::string kClothes = "game/03_minigame/p001/clothes/";

// Every row of a garment table is a cell of the same dress-up list, and that list's cancel
// cell (row 001 of the gloves, capes and crowns) has no row.
template <class T>
void expectKeysAreListCells(const std::string& family, size_t rows, bool cancelCell) {
    // The map is read directly below, so it must be filled first.
    T::InitData();
    EXPECT_EQ(ConfigDataTemplate<T>::mapdata.size(), rows) << family;
    for (const auto& entry : ConfigDataTemplate<T>::mapdata) {
        // rfind with start position 0 can only match at the beginning, which makes this a test for
        // the family prefix.
        EXPECT_EQ(entry.first.rfind(family, 0), 0u) << entry.first;
        // This checks one direction only: every garment row needs a list cell, but a cell without
        // a garment row is not noticed here.
        EXPECT_NE(ConfigDataTemplate<ScrollItemTemplate>::Tem(entry.first), nullptr) << entry.first;
        EXPECT_EQ(entry.second->key, entry.first);
    }
    // With cancelCell true, row 001 must be missing; with false, as for the dresses, it must
    // exist.
    EXPECT_EQ(ConfigDataTemplate<T>::Tem(family + "001") == nullptr, cancelCell) << family;
}

TEST(ClothingTables, KeysAreTheDressUpCells) {
    expectKeysAreListCells<ClothTemplate>("P001_dress_", 11, false);
    // Six rows without 001; the pairs looked up further down run from 002 to 007.
    expectKeysAreListCells<GloveTemplate>("P001_glove_", 6, true);
    expectKeysAreListCells<CappaTemplate>("P001_cappa_", 6, true);
    expectKeysAreListCells<CrownTemplate>("P001_crown_", 12, true);
}

TEST(ClothingTables, DressesUseTheirOwnPictureOrNone) {
    ClothTemplate::InitData();
    const char* const slots[] = {"dress002", "dress003", "dress004", "dress005",
                                 "dress006", "dress007", "dress008"};
    int own = 0;
    for (const auto& entry : ConfigDataTemplate<ClothTemplate>::mapdata) {
        const ClothTemplate& row = *entry.second;
        EXPECT_EQ(row.folder, kClothes);
        // The last three characters of the key: "P001_dress_004" gives "004", and slot dress005
        // then expects "dress005/cloth004_dress005.png".
        const std::string number = row.key.substr(row.key.size() - 3);
        for (int i = 0; i < ClothTemplate::kSlotCount; ++i) {
            EXPECT_EQ(row.slotName[i], slots[i]);
            if (row.imageFile[i] != "none.png") {
                EXPECT_EQ(row.imageFile[i],
                          row.slotName[i] + "/cloth" + number + "_" + row.slotName[i] + ".png");
                ++own;
            }
        }
    }
    // The loop accepts "none.png" in any slot, so this total is what catches a picture that was
    // lost or added.
    EXPECT_EQ(own, 33);

    const ClothTemplate* d4 = ConfigDataTemplate<ClothTemplate>::Tem("P001_dress_004");
    ASSERT_NE(d4, nullptr);
    EXPECT_EQ(d4->imageFile[3], "dress005/cloth004_dress005.png");
    // Dressing 002 after 007 empties the slots that only 007 used.
    const ClothTemplate* d2 = ConfigDataTemplate<ClothTemplate>::Tem("P001_dress_002");
    const ClothTemplate* d7 = ConfigDataTemplate<ClothTemplate>::Tem("P001_dress_007");
    ASSERT_NE(d2, nullptr);
    ASSERT_NE(d7, nullptr);
    // Slots dress002, dress003 and dress007. Dress 002 has to name "none.png" there, or parts of
    // dress 007 would stay on the model.
    for (int i : {0, 1, 5}) {
        EXPECT_EQ(d2->imageFile[i], "none.png") << slots[i];
        EXPECT_NE(d7->imageFile[i], "none.png") << slots[i];
    }
    // The other way round, dress 007 clears dress004 and dress005, and the second of these is a
    // slot that dress 004 fills.
    EXPECT_EQ(d7->imageFile[2], "none.png");
    EXPECT_EQ(d7->imageFile[3], "none.png");
}

TEST(ClothingTables, GlovesFollowTheRuleButTheLast) {
    GloveTemplate::InitData();
    const char* const slots[] = {"glove001", "glove002", "glove003", "glove004", "glove007",
                                 "glove008", "glove009", "glove010", "glove011", "glove013"};
    std::set<std::string> files;
    for (const auto& entry : ConfigDataTemplate<GloveTemplate>::mapdata) {
        const GloveTemplate& row = *entry.second;
        EXPECT_EQ(row.folder, kClothes);
        for (int i = 0; i < GloveTemplate::kSlotCount; ++i) {
            EXPECT_EQ(row.slotName[i], slots[i]);
            // The set keeps each name once, so a file used by two pairs and the repeated
            // "none.png" do not raise the count.
            files.insert(row.imageFile[i]);
        }
    }
    EXPECT_EQ(files.size(), 58u);  // 5 x 10 by the rule, 7 new ones of the last pair, and "none.png"

    const GloveTemplate* g2 = ConfigDataTemplate<GloveTemplate>::Tem("P001_glove_002");
    const GloveTemplate* g6 = ConfigDataTemplate<GloveTemplate>::Tem("P001_glove_006");
    const GloveTemplate* g7 = ConfigDataTemplate<GloveTemplate>::Tem("P001_glove_007");
    ASSERT_TRUE(g2 && g6 && g7);
    // The file number is one lower than the row number, because row 001 is the cancel cell: glove
    // 002 uses cloth001.
    EXPECT_EQ(g2->imageFile[0], "glove001/cloth001_glove001.png");
    EXPECT_EQ(g6->imageFile[3], "glove004/cloth005_glove004.png");
    // The last pair borrows this one picture from pair 006. With 7 files of its own and 2 empty
    // slots that fills its 10 slots.
    EXPECT_EQ(g7->imageFile[3], g6->imageFile[3]);
    EXPECT_EQ(g7->imageFile[0], "glove001/cloth006_glove001.png");
    EXPECT_EQ(g7->imageFile[7], "glove010/cloth006_glove010.png");
    EXPECT_EQ(g7->imageFile[8], "none.png");
    EXPECT_EQ(g7->imageFile[9], "none.png");
}

TEST(ClothingTables, CapesAndCrownsNameFullPaths) {
    const CappaTemplate* c2 = ConfigDataTemplate<CappaTemplate>::Tem("P001_cappa_002");
    const CappaTemplate* c7 = ConfigDataTemplate<CappaTemplate>::Tem("P001_cappa_007");
    ASSERT_TRUE(c2 && c7);
    EXPECT_EQ(c2->slotName[0], "glove005");
    EXPECT_EQ(c2->slotName[1], "glove006");
    EXPECT_EQ(c2->imageFile[0], kClothes + "glove005/cloth001_glove005.png");
    EXPECT_EQ(c2->imageFile[1], kClothes + "glove006/cloth001_glove006.png");
    // Capes are numbered like the gloves, one below the row: cape 007 uses cloth006.
    EXPECT_EQ(c7->imageFile[1], kClothes + "glove006/cloth006_glove006.png");

    CrownTemplate::InitData();
    std::set<std::string> withSecondPiece;
    for (const auto& entry : ConfigDataTemplate<CrownTemplate>::mapdata) {
        const CrownTemplate& row = *entry.second;
        SCOPED_TRACE(row.key);
        EXPECT_EQ(row.slotName[0], "crown");
        EXPECT_EQ(row.slotName[1], "crown001");
        // The crown cell drags out the crown picture the model then wears.
        const ScrollItemTemplate* cell = ConfigDataTemplate<ScrollItemTemplate>::Tem(row.key);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(row.imageFile[0], cell->itemFilePath);
        // Crowns store the full path even for an empty slot, so the folder belongs in this
        // comparison. Against a bare "none.png" every crown would seem to have a second piece.
        if (row.imageFile[1] != kClothes + "none.png") withSecondPiece.insert(row.key);
    }
    // Comparing whole sets fails both when one of these four loses its second piece and when
    // another crown gains one.
    EXPECT_EQ(withSecondPiece, (std::set<std::string>{"P001_crown_008", "P001_crown_010", "P001_crown_011",
                                                      "P001_crown_013"}));
    const CrownTemplate* k8 = ConfigDataTemplate<CrownTemplate>::Tem("P001_crown_008");
    ASSERT_NE(k8, nullptr);
    // Crown 008 takes cloth007, again one below its row number.
    EXPECT_EQ(k8->imageFile[1], kClothes + "crown001/cloth007_crown001.png");
}

}  // namespace
