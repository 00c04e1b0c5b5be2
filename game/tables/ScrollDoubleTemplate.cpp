/*
 * Links each menu cell of the two-level panels to the family of item rows it opens. The constant
 * list is converted to records and added to the keyed table when a build is due. A record holds
 * only a key prefix and a count, so it depends on the item table having rows under those names.
 */
#include "game/tables/ScrollDoubleTemplate.h"

#include <vector>

namespace {

// Entries fill this struct by position, and the last four columns are all numbers, so a swapped
// pair would still compile.
struct Row {
    const char* key;
    const char* itemPrefix;
    // With "P001_acc_" and 16 the cells are "P001_acc_001" to "P001_acc_016". When a family grows
    // in the item table, this count has to grow too before the new rows show.
    int itemCount;
    // The numbers 1 to 6 agree with the "Save_" keys of SaveItemTemplate: the catcher column has 1
    // and "Save_001" is the dream catcher.
    int fileSaveType;
    // Differs from 1 only in the columns that have a save type, as does the scale after it.
    float diyIconScale;
    float diyScaleTo;
};

// Counts equal the sizes of the item families, except that the party room's table list shows
// only the first six of its nine rows, and the invitation card's signature cell opens no list.
const Row kRows[] = {
    {"P001_left_001", "P001_acc_", 16, -1, 1.0f, 1.0f},
    {"P001_left_002", "P001_cappa_", 7, -1, 1.0f, 1.0f},
    {"P001_left_003", "P001_crown_", 13, -1, 1.0f, 1.0f},
    {"P001_left_004", "P001_dress_", 11, -1, 1.0f, 1.0f},
    {"P001_left_005", "P001_glove_", 7, -1, 1.0f, 1.0f},
    {"P001_left_006", "P001_hair_", 10, -1, 1.0f, 1.0f},
    {"P003_left_001", "P003_eyes_", 8, -1, 1.0f, 1.0f},
    {"P003_left_002", "P003_nose_", 8, -1, 1.0f, 1.0f},
    {"P003_left_003", "P003_mouth_", 8, -1, 1.0f, 1.0f},
    {"P003_left_004", "P003_hand_", 6, -1, 1.0f, 1.0f},
    {"P003_left_005", "P003_cloth_", 9, -1, 1.0f, 1.0f},
    {"P003_left_006", "P003_hat_", 7, -1, 1.0f, 1.0f},
    {"P003_left_007", "P003_scarf_", 6, -1, 1.0f, 1.0f},
    {"P003_left_008", "P003_wand_", 6, -1, 1.0f, 1.0f},
    {"P005_left_001", "P005_wallpaper_", 5, -1, 1.0f, 1.0f},
    {"P005_left_002", "P005_floor_", 5, -1, 1.0f, 1.0f},
    {"P005_left_003", "P005_table_", 6, -1, 1.0f, 1.0f},
    {"P005_left_004", "P005_catcher_", 8, 1, 0.3f, 0.5f},
    {"P005_left_005", "P005_color_", 8, 5, 0.3f, 0.5f},
    {"P005_left_006", "P005_people_", 7, -1, 1.0f, 1.0f},
    {"P005_left_007", "P005_snowman_", 8, 2, 0.5f, 0.65f},
    {"P005_left_008", "P005_sugar_", 8, 6, 0.42f, 0.5f},
    {"P005_left_009", "P005_bottle_", 8, 3, 0.4f, 0.5f},
    {"P005_left_010", "P005_garland_", 8, 4, 0.4f, 0.5f},
    {"P007_left_001", "P007_eyebrow_", 7, -1, 1.0f, 1.0f},
    {"P007_left_002", "P007_eyeshadow_", 8, -1, 1.0f, 1.0f},
    {"P007_left_003", "P007_cheek_", 6, -1, 1.0f, 1.0f},
    {"P007_left_004", "P007_mouth_", 9, -1, 1.0f, 1.0f},
    {"P007_left_005", "P007_paster_", 15, -1, 1.0f, 1.0f},
    {"P008_left_001", "P008_color_", 16, -1, 1.0f, 1.0f},
    {"P008_left_002", "P008_patter_", 14, -1, 1.0f, 1.0f},
    {"P008_left_003", "P008_decor_", 16, -1, 1.0f, 1.0f},
    {"P010_left2_001", "P010_coverlacework_", 3, -1, 1.0f, 1.0f},
    {"P010_left2_002", "P010_bigdeco_", 11, -1, 1.0f, 1.0f},
    {"P010_left2_003", "P010_shoot_", 3, -1, 1.0f, 1.0f},
    {"P010_left_001", "P010_basic_", 6, -1, 1.0f, 1.0f},
    {"P010_left_002", "P010_lacework_", 8, -1, 1.0f, 1.0f},
    {"P010_left_003", "P010_postmark_", 6, -1, 1.0f, 1.0f},
    {"P010_left_004", "P010_Signature_", 0, -1, 1.0f, 1.0f},
    {"P010_left_005", "P010_littledeco_", 13, -1, 1.0f, 1.0f},
    {"P012_left_001", "P012_ball_", 14, -1, 1.0f, 1.0f},
    {"P012_left_002", "P012_decor_", 13, -1, 1.0f, 1.0f},
    {"P012_left_003", "P012_under_", 6, -1, 1.0f, 1.0f},
};

std::vector<ScrollDoubleTemplate> doubleRows() {
    std::vector<ScrollDoubleTemplate> rows;
    for (const Row& in : kRows) {
        ScrollDoubleTemplate row;
        row.key = in.key;
        row.itemPrefix = in.itemPrefix;
        // The same for each row, hence no column in the list.
        row.itemClickAble = true;
        row.itemCount = in.itemCount;
        row.fileSaveType = in.fileSaveType;
        row.diyIconScale = in.diyIconScale;
        row.diyScaleTo = in.diyScaleTo;
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

// The table sorts by key, so the order of the list has no effect on lookups; a repeated key would
// keep its first entry.
void ScrollDoubleTemplate::InitData() {
    using Table = ConfigDataTemplate<ScrollDoubleTemplate>;
    if (!Table::beginBuild()) return;
    for (const ScrollDoubleTemplate& row : doubleRows()) Table::add(row);
}
