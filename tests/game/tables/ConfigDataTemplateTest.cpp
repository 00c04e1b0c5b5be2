/*
 * Uses a small record type to pin down how ConfigDataTemplate builds, looks up and lists its rows.
 * Lookups and listings first bring the table up to date through the record's InitData, which fills
 * it again only when the language name has changed. Map, list and build counter are static and
 * outlive a test, so the fixture goes back to English and the tests compare the counter with an
 * earlier reading.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/tables/ConfigDataTemplate.h"

namespace {

// A toy record type: two variants, a duplicate key, keys that probe the group rule.
struct ToyRecord {
    std::string key;
    int value = 0;
    static int builds;
    static void InitData();
};
int ToyRecord::builds = 0;

using Toy = ConfigDataTemplate<ToyRecord>;

void ToyRecord::InitData() {
    // Has to come before lastLoadLanguage is read, since a started build has already set it to the
    // new name, which then decides the variant.
    if (!Toy::beginBuild()) return;
    ++builds;
    const int variant = Toy::lastLoadLanguage == "Chinese" ? 100 : 0;
    const char* keys[] = {"Common:button", "Common:039", "Common",    "Comm:001",     "P011:001",
                          "P01:x",         "P001:001",   "P001:0011", "BGM:Homepage", "BGM:001"};
    int n = 0;
    // Values count from 1 in this order, so "Common:039" holds 2, or 102 in the Chinese variant.
    for (const char* k : keys) Toy::add(ToyRecord{k, variant + ++n});
    Toy::add(ToyRecord{"Common:039", -1});  // a second row of a key is dropped
}

std::vector<std::string> keysOf(const std::vector<ToyRecord*>* list) {
    std::vector<std::string> keys;
    for (ToyRecord* r : *list) keys.push_back(r->key);
    return keys;
}

class ConfigDataTemplateTest : public ::testing::Test {
  protected:
    void SetUp() override { ConfigLanguageSetting::instance()->setCurLanguage(0); }
};

TEST_F(ConfigDataTemplateTest, BuildsOnceKeepsFirstDuplicateAndRebuildsOnNameChange) {
    ToyRecord* first = Toy::Tem("Common:039");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->value, 2);  // the first row of the key stays
    const int builds = ToyRecord::builds;
    EXPECT_EQ(Toy::Tem("Common:039"), first);
    Toy::Lis("Common");
    EXPECT_EQ(ToyRecord::builds, builds);
    EXPECT_EQ(Toy::lastLoadLanguage, "English");
    // Eleven rows were added, but the repeated key leaves ten.
    EXPECT_EQ(Toy::mapdata.size(), 10u);

    // English -> French: both select the non-Chinese variant, but the name changed, so it rebuilds.
    ConfigLanguageSetting::instance()->setCurLanguage(2);
    EXPECT_EQ(Toy::Tem("Common:039")->value, 2);
    EXPECT_EQ(ToyRecord::builds, builds + 1);
    EXPECT_EQ(Toy::lastLoadLanguage, "French");

    ConfigLanguageSetting::instance()->setCurLanguage(1);
    EXPECT_EQ(Toy::Tem("Common:039")->value, 102);
    EXPECT_EQ(ToyRecord::builds, builds + 2);
}

TEST_F(ConfigDataTemplateTest, AbsentKeyAnswersNullAndAddsNothing) {
    Toy::InitData();
    const size_t size = Toy::mapdata.size();
    EXPECT_EQ(Toy::Tem("Common:002"), nullptr);
    EXPECT_EQ(Toy::Tem(""), nullptr);
    // A lookup by operator[] would have left a null entry behind, which the size and the count
    // would both show.
    EXPECT_EQ(Toy::mapdata.size(), size);
    EXPECT_EQ(Toy::mapdata.count("Common:002"), 0u);
    EXPECT_EQ(Toy::Tem("Common:002"), nullptr);
}

TEST_F(ConfigDataTemplateTest, ListsOneGroupInKeyOrder) {
    struct Case {
        const char* prefix;
        std::vector<std::string> keys;
    };
    // A row belongs to a group when its key equals the prefix or goes on with ':' right after it;
    // a ':' at the end of the prefix changes nothing. So "Comm" does not reach "Common", and
    // "P001:001" does not reach "P001:0011". Order is by key: "BGM:001" comes first although it
    // was added last.
    const Case cases[] = {
        {"Common", {"Common", "Common:039", "Common:button"}},
        {"Common:", {"Common", "Common:039", "Common:button"}},
        {"Comm", {"Comm:001"}},
        {"Commo", {}},
        {"P01", {"P01:x"}},
        {"P011", {"P011:001"}},
        {"P001:001", {"P001:001"}},
        {"BGM", {"BGM:001", "BGM:Homepage"}},
        {"", {}},
        {":", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        EXPECT_EQ(keysOf(Toy::Lis(c.prefix)), c.keys);
    }
}

TEST_F(ConfigDataTemplateTest, SharedListIsOverwrittenByTheNextListAndEmptiedByARebuild) {
    std::vector<ToyRecord*>* list = Toy::Lis("BGM");
    EXPECT_EQ(list, &Toy::arr);
    EXPECT_EQ(list->size(), 2u);
    EXPECT_EQ(Toy::Lis("P011"), list);
    // Read through the pointer of the first call, which now shows the second group.
    EXPECT_EQ(keysOf(list), std::vector<std::string>{"P011:001"});

    ConfigLanguageSetting::instance()->setCurLanguage(1);
    Toy::InitData();
    // The list holds pointers to rows, and a rebuild replaces those rows, so old entries must not
    // stay.
    EXPECT_TRUE(Toy::arr.empty());
}

}  // namespace
