// The pack holds every file the compiled-in tables name, and the skeletons carry the skins and
// slots the tables' readers ask for.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "PackReader.h"
#include "game/tables/SoundTemplate.h"
#include "game/tables/TableAssetFiles.h"

namespace {

// Puts each name on its own indented line for the failure message; an empty set gives an empty
// string.
std::string listed(const std::set<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += "\n  " + n;
    return out;
}

TEST(AssetPackTables, HoldsEveryFileTheTablesName) {
    std::set<std::string> lacking;
    for (const std::string& file : TableAssetFiles::files())
        if (!PackReader::exists(file)) lacking.insert(file);
    // Has to run before the loop, which reads the rows from mapdata.
    SoundTemplate::InitData();
    for (const auto& entry : ConfigDataTemplate<SoundTemplate>::mapdata) {
        const std::string& files = entry.second->files;
        // Splits the field at colons. For "a.mp3:b.mp3", 11 characters long, the first part ends
        // at 5 and the next starts at 6; no further colon is found, so the end becomes 11, and
        // start = 12 stops the loop. Empty parts, as in "a::b", are skipped.
        for (size_t start = 0; start < files.size();) {
            size_t end = files.find(':', start);
            if (end == std::string::npos) end = files.size();
            const std::string file = files.substr(start, end - start);
            if (!file.empty() && !PackReader::exists(file)) lacking.insert(file);
            start = end + 1;
        }
    }
    EXPECT_TRUE(lacking.empty()) << "the pack lacks " << lacking.size() << " files:" << listed(lacking);
}

TEST(AssetPackTables, SkeletonsHaveTheSkinsAndSlotsTheTablesUse) {
    std::set<std::string> lacking;
    for (const TableAssetFiles::Skeleton& s : TableAssetFiles::skeletons()) {
        rapidjson::Document doc;
        PackReader::json(s.jsonFile, doc);
        // A file that cannot be read arrives here too, since its empty text does not parse. The
        // loop goes on, so one run lists all such files.
        if (doc.HasParseError() || !doc.IsObject()) {
            lacking.insert(s.jsonFile + " (not readable JSON)");
            continue;
        }
        ASSERT_TRUE(doc["bones"].IsArray() && doc["bones"].Size() > 0);
        EXPECT_STREQ(doc["bones"][0]["name"].GetString(), "root") << s.jsonFile;
        std::set<std::string> slots;
        for (const auto& slot : doc["slots"].GetArray()) slots.insert(slot["name"].GetString());
        for (const std::string& slot : s.slots)
            if (!slots.count(slot)) lacking.insert(s.jsonFile + " slot " + slot);
        // "default" is not looked up; any other skin must be a member of the skeleton's skins.
        for (const std::string& skin : s.skins)
            if (skin != "default" && !doc["skins"].HasMember(skin.c_str()))
                lacking.insert(s.jsonFile + " skin " + skin);
        if (!PackReader::exists(s.atlasFile)) lacking.insert(s.atlasFile);
    }
    EXPECT_TRUE(lacking.empty()) << "the pack lacks:" << listed(lacking);
}

}  // namespace
