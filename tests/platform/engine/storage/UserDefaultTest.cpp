#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "StorageTestFiles.h"
#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "support/TestPaths.h"

using namespace engine;
using storage_test::exists;
using storage_test::readFile;
using storage_test::writeFile;

namespace {

class UserDefaultTest : public ::testing::Test {
  protected:
    void SetUp() override {
        _writable = testing_support::makeTempDir("qz-defaults");
        FileUtils::getInstance()->resetForTests(testing_support::makeTempDir("qz-assets"), _writable);
        UserDefault::resetForTests();
        Log::clear();
        Log::setEchoToStderr(false);
    }
    void TearDown() override { Log::setEchoToStderr(true); }

    static UserDefault* store() { return UserDefault::getInstance(); }
    static void relaunch() { UserDefault::resetForTests(); }
    std::string file() const { return _writable + "UserDefault.xml"; }

    std::string _writable;
};

}  // namespace

TEST_F(UserDefaultTest, ValuesSurviveARelaunchAfterFlush) {
    EXPECT_EQ(UserDefault::getXMLFilePath(), file());
    store()->setBoolForKey("isFirstPlay", true);
    store()->setBoolForKey("isFirstRunAfterInstall", false);
    store()->setIntegerForKey("LanguageType", 1);
    store()->setIntegerForKey("negative", -2147483647 - 1);
    store()->setFloatForKey("volume", 0.1f);
    store()->setDoubleForKey("pi", 3.141592653589793);
    store()->setStringForKey("name", "  spaced <&> \"quoted\" \xE4\xB8\xAD ");
    store()->setStringForKey("empty", "");
    // Keys that are no valid XML element names must still round-trip.
    store()->setIntegerForKey("has space", 7);
    store()->setIntegerForKey("1digit", 8);
    store()->setIntegerForKey("<&>", 9);
    ASSERT_TRUE(store()->flush());

    relaunch();
    EXPECT_TRUE(store()->getBoolForKey("isFirstPlay", false));
    EXPECT_FALSE(store()->getBoolForKey("isFirstRunAfterInstall", true));
    EXPECT_EQ(store()->getIntegerForKey("LanguageType", -1), 1);
    EXPECT_EQ(store()->getIntegerForKey("negative", 0), -2147483647 - 1);
    EXPECT_EQ(store()->getFloatForKey("volume", 0), 0.1f);
    EXPECT_EQ(store()->getDoubleForKey("pi", 0), 3.141592653589793);
    EXPECT_EQ(store()->getStringForKey("name", "x"), "  spaced <&> \"quoted\" \xE4\xB8\xAD ");
    EXPECT_EQ(store()->getStringForKey("empty", "default"), "");
    EXPECT_EQ(store()->getIntegerForKey("has space", 0), 7);
    EXPECT_EQ(store()->getIntegerForKey("1digit", 0), 8);
    EXPECT_EQ(store()->getIntegerForKey("<&>", 0), 9);
    // Stored as text: a key reads as another type by the value conversions.
    EXPECT_EQ(store()->getStringForKey("LanguageType"), "1");
    EXPECT_TRUE(store()->getBoolForKey("LanguageType"));
}

TEST_F(UserDefaultTest, DefaultsDeletionAndUnflushedChanges) {
    EXPECT_EQ(store()->getIntegerForKey("isBGMusicMute", 3), 3);
    EXPECT_TRUE(store()->getBoolForKey("absent", true));
    EXPECT_EQ(store()->getStringForKey("absent", "fallback"), "fallback");
    EXPECT_EQ(store()->getFloatForKey("absent", 2.5f), 2.5f);
    EXPECT_EQ(store()->getDoubleForKey("absent", -1.5), -1.5);
    EXPECT_TRUE(Log::contains("no store at")) << "a missing store file is worth a line";

    store()->setIntegerForKey("kept", 1);
    store()->setIntegerForKey("dropped", 2);
    ASSERT_TRUE(store()->flush());
    store()->deleteValueForKey("dropped");
    EXPECT_EQ(store()->getIntegerForKey("dropped", -1), -1);
    store()->setIntegerForKey("kept", 5);  // not flushed: lost at the relaunch
    relaunch();
    EXPECT_EQ(store()->getIntegerForKey("kept", 0), 1);
    EXPECT_EQ(store()->getIntegerForKey("dropped", -1), 2);

    store()->deleteValueForKey("dropped");
    ASSERT_TRUE(store()->flush());
    relaunch();
    EXPECT_EQ(store()->getIntegerForKey("dropped", -1), -1);
}

TEST_F(UserDefaultTest, DamagedFileIsKeptAsideAndReplacedByAValidOne) {
    const std::string damaged[] = {
        "",                                                                  // empty file
        "not xml at all",                                                    // garbage
        "<?xml version=\"1.0\"?><userDefaultRoot><entry key=\"a\">1",        // cut short by a crash
        "<?xml version=\"1.0\"?><other><entry key=\"a\">1</entry></other>",  // wrong root
        "<userDefaultRoot><entry>no key</entry></userDefaultRoot>",          // entry without its key
        "<userDefaultRoot><a>1</a></userDefaultRoot>",                       // unknown element
        std::string("\xFF\xFE\0\x01", 4),                                    // binary
    };
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text);
        writeFile(file(), text);
        ::unlink((file() + ".bad").c_str());
        relaunch();
        Log::clear();

        EXPECT_EQ(store()->getIntegerForKey("a", -1), -1);
        EXPECT_TRUE(Log::contains("is damaged"));
        EXPECT_EQ(readFile(file() + ".bad"), text) << "the damaged file must be kept, not lost";

        store()->setIntegerForKey("a", 4);
        ASSERT_TRUE(store()->flush());
        relaunch();
        Log::clear();
        EXPECT_EQ(store()->getIntegerForKey("a", -1), 4);
        EXPECT_FALSE(Log::contains("is damaged")) << "the next flush writes a valid file";
    }
}

TEST_F(UserDefaultTest, FlushGoesThroughATemporaryFileAndRename) {
    store()->setIntegerForKey("star", 3);
    ASSERT_TRUE(store()->flush());
    EXPECT_TRUE(exists(file()));
    EXPECT_FALSE(exists(file() + ".tmp")) << "the temporary file is renamed over the store";

    // A crash after writing a temporary file leaves a stale one behind; it is ignored and replaced.
    writeFile(file() + ".tmp", "half a fi");
    relaunch();
    EXPECT_EQ(store()->getIntegerForKey("star", 0), 3);
    store()->setIntegerForKey("star", 4);
    ASSERT_TRUE(store()->flush());
    EXPECT_FALSE(exists(file() + ".tmp"));

    // When the temporary file cannot be written, the old store stays whole and flush says so.
    const std::string before = readFile(file());
    ASSERT_EQ(::mkdir((file() + ".tmp").c_str(), 0755), 0);
    store()->setIntegerForKey("star", 5);
    Log::clear();
    EXPECT_FALSE(store()->flush());
    EXPECT_TRUE(Log::contains("flush to"));
    EXPECT_EQ(readFile(file()), before);
    EXPECT_EQ(store()->getIntegerForKey("star", 0), 5) << "the value stays in memory for the next try";

    ::rmdir((file() + ".tmp").c_str());
    ASSERT_TRUE(store()->flush());
    relaunch();
    EXPECT_EQ(store()->getIntegerForKey("star", 0), 5);
}

TEST_F(UserDefaultTest, StoreFollowsTheWritableFolderOfEachLaunch) {
    store()->setIntegerForKey("k", 1);
    ASSERT_TRUE(store()->flush());

    const std::string other = testing_support::makeTempDir("qz-defaults-other");
    FileUtils::getInstance()->setWritablePath(other);
    relaunch();
    EXPECT_EQ(store()->getIntegerForKey("k", -1), -1);
    EXPECT_EQ(UserDefault::getXMLFilePath(), other + "UserDefault.xml");
}
