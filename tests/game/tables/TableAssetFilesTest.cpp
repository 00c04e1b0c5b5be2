/*
 * Checks the lists of asset files that the tables refer to: pictures, skeletons with their skins
 * and slots, and the combined file list. General rules on path, extension and order are applied to
 * whole lists, while chosen entries prove that particular paths are found. The combined list must
 * agree with the other two, since each skeleton stands for a json and an atlas file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/tables/TableAssetFiles.h"

namespace {

// Matches the complete path, so a folder or a name without its extension is not found.
bool contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

TEST(TableAssetFiles, PicturesAreSortedFullPathsEachOnce) {
    const std::vector<std::string> pictures = TableAssetFiles::pictures();
    ASSERT_FALSE(pictures.empty());
    EXPECT_TRUE(std::is_sorted(pictures.begin(), pictures.end()));
    // Compares neighbours only, which finds each duplicate just because the list is sorted.
    EXPECT_EQ(std::adjacent_find(pictures.begin(), pictures.end()), pictures.end());
    for (const std::string& p : pictures) {
        EXPECT_TRUE(p.rfind("game/03_minigame/", 0) == 0 || p.rfind("base/", 0) == 0) << p;
        EXPECT_EQ(p.substr(p.size() - 4), ".png") << p;
    }
    for (const char* p : {"game/03_minigame/common/ui/frame005.png", "game/03_minigame/common/ui/cancel.png",
                          "base/none.png", "game/03_minigame/p007/icon/default.png",
                          "game/03_minigame/p011/nomal/001.png", "game/03_minigame/p001/clothes/none.png",
                          "game/03_minigame/p001/clothes/dress005/cloth004_dress005.png",
                          "game/03_minigame/p001/clothes/crown001/cloth012_crown001.png",
                          "game/03_minigame/p001/clothes/glove006/cloth006_glove006.png"}) {
        EXPECT_TRUE(contains(pictures, p)) << p;
    }
    // Skeleton bases are no pictures.
    EXPECT_FALSE(contains(pictures, "game/skeleton/p011/box"));
}

TEST(TableAssetFiles, SkeletonsWithTheirSkinsAndSlots) {
    const std::vector<TableAssetFiles::Skeleton> skeletons = TableAssetFiles::skeletons();
    // 24 drops, 26 pendants, 7 eyes, 7 mouths, 8 flowers, 1 box; 6 character skeletons.
    EXPECT_EQ(skeletons.size(), 79u);
    const TableAssetFiles::Skeleton* heroine = nullptr;
    const TableAssetFiles::Skeleton* guest = nullptr;
    // Iterates by reference because the addresses kept below must point into the vector, which
    // stays alive and unchanged to the end of the test.
    for (const auto& s : skeletons) {
        EXPECT_EQ(s.jsonFile.substr(s.jsonFile.size() - 5), ".json");
        // Both files share one base: eyes7.json goes with eyes7.atlas in the same folder.
        EXPECT_EQ(s.atlasFile, s.jsonFile.substr(0, s.jsonFile.size() - 5) + ".atlas");
        if (s.jsonFile == "game/skeleton/tavimo/princess.json") heroine = &s;
        if (s.jsonFile == "game/skeleton/fguest/fguest4.json") guest = &s;
    }
    ASSERT_NE(heroine, nullptr);
    ASSERT_NE(guest, nullptr);
    EXPECT_EQ(guest->skins, (std::vector<std::string>{"a", "b", "c"}));
    // The names "hair010" and "hair10" are separate skins, and text order puts "hair010" first.
    // The comparison is exact, so order and gaps count, as with the slots below, where glove012 is
    // absent.
    EXPECT_EQ(heroine->skins,
              (std::vector<std::string>{"hair001", "hair002", "hair003", "hair004", "hair005", "hair006",
                                        "hair007", "hair008", "hair009", "hair010", "hair10"}));
    EXPECT_EQ(heroine->slots, (std::vector<std::string>{
                                  "acc",      "crown",    "crown001", "dress002", "dress003", "dress004",
                                  "dress005", "dress006", "dress007", "dress008", "glove001", "glove002",
                                  "glove003", "glove004", "glove005", "glove006", "glove007", "glove008",
                                  "glove009", "glove010", "glove011", "glove013"}));

    const std::vector<std::string> files = TableAssetFiles::files();
    // With 79 skeletons this is the number of pictures plus 158, so a file listed twice or left
    // out changes the sum.
    EXPECT_EQ(files.size(), TableAssetFiles::pictures().size() + 2 * skeletons.size());
    EXPECT_TRUE(contains(files, "game/skeleton/p003/eyes/eyes7.atlas"));
    EXPECT_TRUE(contains(files, "game/skeleton/p002/drop/024.json"));
}

}  // namespace
