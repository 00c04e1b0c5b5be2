/*
 * Checks the message table, which is read from an XML file chosen by the language name. A lookup
 * loads the file again after a change of language, taking the path from fileForLanguage and
 * resolving it under the asset root of FileUtils. The tests therefore set the root first and the
 * language second, and look up last. Two of them build a private root with a single message file,
 * one to probe the rules for keys and one to see what a failed load leaves behind.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"
#include "game/tables/MessageTemplate.h"
#include "support/TestPaths.h"

namespace {

using Messages = ConfigDataTemplateXml<MessageTemplate>;

std::string dataDir() {
    return testing_support::sourceDir() + "/tests/game/tables/data/";
}

// A fresh asset root holding one message file with the content of a test data file.
std::string rootWithMessageFile(const std::string& messageFile, const std::string& dataFile) {
    const std::string root = testing_support::makeTempDir("qz-messages");
    // An ofstream does not create directories, so this one must exist before the file is opened.
    // The names are joined without a separator, so root has to end in a slash.
    EXPECT_EQ(mkdir((root + "configXml").c_str(), 0755), 0);
    std::ifstream in(dataDir() + "xml/" + dataFile, std::ios::binary);
    std::ofstream out(root + messageFile, std::ios::binary);
    out << in.rdbuf();
    return root;
}

// Message files are looked up under the asset root.
void useAssetRoot(const std::string& root) {
    engine::FileUtils::getInstance()->setAssetRoot(root);
}

class MessageTemplateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Other tests leave the root pointing at a temporary directory, so it is set anew each
        // time.
        useAssetRoot(dataDir());
        ConfigLanguageSetting::instance()->setCurLanguage(0);
    }
};

TEST_F(MessageTemplateTest, FileFollowsTheLanguageName) {
    struct Case {
        int language;
        const char* file;
        const char* nextDayStart;
    };
    // The name differs from one case to the next, so each case makes the table load again. Default
    // and French have no file of their own here and share the English one.
    const Case cases[] = {
        {0, "configXml/MessageTemplate.xml", "Nelvi misses you!"},
        {8, "configXml/MessageTemplate_Korean.xml", "넬비가"},
        {1, "configXml/MessageTemplate_Chinese.xml", "奈尔薇想你啦"},
        {6, "configXml/MessageTemplate.xml", "Nelvi misses you!"},
        {2, "configXml/MessageTemplate.xml", "Nelvi misses you!"},
    };
    for (const Case& c : cases) {
        ConfigLanguageSetting::instance()->setCurLanguage(c.language);
        const std::string name = ConfigLanguageSetting::instance()->getCurLanguageName();
        SCOPED_TRACE(name);
        EXPECT_EQ(MessageTemplate::fileForLanguage(name), c.file);
        const MessageTemplate* next = Messages::Tem("notifi:nextday");
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->key, "notifi:nextday");
        // With start position 0, rfind can match only at the beginning, so this is a prefix test.
        EXPECT_EQ(next->text.rfind(c.nextDayStart, 0), 0u) << next->text;
        // The table remembers the language name, not the file: French is recorded as "French"
        // although it reads the default file.
        EXPECT_EQ(Messages::lastLoadLanguage, name);
        for (const char* key : {"notifi:thirdday", "notifi:fourthday"})
            EXPECT_NE(Messages::Tem(key), nullptr) << key;
        EXPECT_EQ(Messages::Tem("notifi:fifthday"), nullptr);
        EXPECT_EQ(Messages::mapdata.size(), 3u);
    }
}

TEST_F(MessageTemplateTest, RecordsAreKeyedByTheKeyAttribute) {
    // A private asset root whose default message file holds the rule-probing rows.
    useAssetRoot(rootWithMessageFile("configXml/MessageTemplate.xml", "rows.xml"));
    // Italian is not used by the other tests here, so the name is new and forces a load from the
    // private root; it also falls back to the default file.
    ConfigLanguageSetting::instance()->setCurLanguage(3);

    EXPECT_EQ(Messages::Tem("a")->text, "x");
    EXPECT_EQ(Messages::Tem("c")->text, "keyed by text");
    EXPECT_EQ(Messages::Tem("keyed by text"), nullptr);
    // An empty text still makes a row, so the lookup answers a record and not null.
    EXPECT_EQ(Messages::Tem("d")->text, "");
    // The two rows without "Key" both map to the empty key; the first in row-key order stays.
    EXPECT_EQ(Messages::Tem("")->text, "no key either");
    EXPECT_EQ(Messages::mapdata.size(), 5u);
}

TEST_F(MessageTemplateTest, MissingOrDamagedFileGivesAnEmptyTable) {
    // The load errors below are expected, so they are kept off the console; the log still records
    // them for the check in the loop.
    engine::Log::setEchoToStderr(false);
    useAssetRoot(rootWithMessageFile("configXml/MessageTemplate_Korean.xml", "damaged.xml"));
    for (int language : {8, 0}) {  // damaged Korean file, then no default file at all
        // Cleared in each round, so the file name found further down must come from this load.
        engine::Log::clear();
        ConfigLanguageSetting::instance()->setCurLanguage(language);
        EXPECT_EQ(Messages::Tem("notifi:nextday"), nullptr);
        EXPECT_TRUE(Messages::mapdata.empty());
        // A failed load still counts as built, only with no rows.
        EXPECT_TRUE(Messages::isInstance);
        EXPECT_TRUE(engine::Log::contains(
            MessageTemplate::fileForLanguage(ConfigLanguageSetting::instance()->getCurLanguageName())));
    }
    engine::Log::setEchoToStderr(true);
}

}  // namespace
