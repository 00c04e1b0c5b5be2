/*
 * Turns a constant list of characters into table records. A lookup enters through InitData(),
 * which leaves at once while the table is current; otherwise the list is converted to records and
 * the table stores a copy of each.
 */
#include "game/tables/ModelTemplate.h"

#include <vector>

namespace {

// The list fills this struct by position, so a field added or moved here must be added or moved in
// each entry too.
struct Row {
    const char* key;
    // Repeats the number that ends the key ("model4" has 4); nothing checks that the two agree.
    int modelNumber;
    int modelKind;
    bool isAnimal;
    float dialogueY;
    const char* skeletonFile;
    const char* atlasFile;
    const char* skinName;
};

// Guests of one kind share a skeleton and differ by skin only. The heroine starts with "hair10";
// her saved hair skin is put on right after she is built.
const Row kRows[] = {
    {"model1", 1, 1, false, -50.0f, "game/skeleton/tavimo/princess.json",
     "game/skeleton/tavimo/princess.atlas", "hair10"},
    {"model2", 2, 2, false, 50.0f, "game/skeleton/mguest/mguest.json", "game/skeleton/mguest/mguest.atlas",
     "a"},
    {"model3", 3, 2, false, 50.0f, "game/skeleton/mguest/mguest.json", "game/skeleton/mguest/mguest.atlas",
     "b"},
    {"model4", 4, 3, false, 100.0f, "game/skeleton/fguest/fguest4.json", "game/skeleton/fguest/fguest4.atlas",
     "a"},
    {"model5", 5, 3, false, 80.0f, "game/skeleton/fguest/fguest4.json", "game/skeleton/fguest/fguest4.atlas",
     "b"},
    {"model6", 6, 3, false, 100.0f, "game/skeleton/fguest/fguest4.json", "game/skeleton/fguest/fguest4.atlas",
     "c"},
    {"model7", 7, 5, true, 50.0f, "game/skeleton/dog/dog.json", "game/skeleton/dog/dog.atlas", "a"},
    {"model8", 8, 4, true, 50.0f, "game/skeleton/cat/cat.json", "game/skeleton/cat/cat.atlas", "a"},
    {"model9", 9, 6, false, 50.0f, "game/skeleton/p008/hair/hair.json", "game/skeleton/p008/hair/hair.atlas",
     "hair01"},
};

// Copies field by field, so a new column reaches the table only when it is also assigned here.
std::vector<ModelTemplate> modelRows() {
    std::vector<ModelTemplate> rows;
    for (const Row& in : kRows) {
        ModelTemplate row;
        row.key = in.key;
        row.modelNumber = in.modelNumber;
        row.modelKind = in.modelKind;
        row.isAnimal = in.isAnimal;
        row.dialogueY = in.dialogueY;
        row.skeletonFile = in.skeletonFile;
        row.atlasFile = in.atlasFile;
        row.skinName = in.skinName;
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

void ModelTemplate::InitData() {
    using Table = ConfigDataTemplate<ModelTemplate>;
    // Comes first because each lookup passes through here: the rows are made only when a build is
    // due.
    if (!Table::beginBuild()) return;
    for (const ModelTemplate& row : modelRows()) Table::add(row);
}
