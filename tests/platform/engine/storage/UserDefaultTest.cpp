#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <vector>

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

// The names in the writable folder that are temporary files of the store.
std::vector<std::string> temporaries(const std::string& store) {
    std::vector<std::string> out;
    for (const std::string& path : FileUtils::getInstance()->listFiles(FileUtils::directoryOf(store)))
        if (path.compare(0, store.size() + 4, store + ".tmp") == 0) out.push_back(path);
    return out;
}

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

TEST_F(UserDefaultTest, EveryByteOfKeysAndValuesComesBackAfterARelaunch) {
    // Values that once came back changed: spaces only (empty), CR (as LF), an embedded NUL (cut),
    // control characters and bytes that are no UTF-8 (not XML at all).
    std::map<std::string, std::string> stored = {
        {"spaces", "   "},
        {"tabs and lines", "\t\n \n"},
        {"cr", "a\rb\r\n"},
        {"nul", std::string("a\0b\0", 4)},
        {"controls", "\x01\x08\x0B\x0C\x1F\x7F"},
        {"not utf-8", "\xFF\xFE\xC0\x80\xED\xA0\x80\xE4\xB8"},
        {"escape-like", "%41%%0D%"},
        {std::string("key\rwith cr"), "kept"},
        {std::string("k\0ey", 4), "key with a NUL"},
        {"", "empty key"},
    };
    std::string everyByte;
    for (int b = 1; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        stored["byte " + std::to_string(b)] = one;  // each byte as a value...
        stored[one] = std::to_string(b);            // ...and as a key
        everyByte += one;
    }
    stored["every byte"] = everyByte;
    stored[everyByte] = "every byte as a key";
    for (const auto& entry : stored) store()->setStringForKey(entry.first, entry.second);
    ASSERT_TRUE(store()->flush());

    relaunch();
    std::vector<std::string> keys = store()->keysForTests();
    EXPECT_EQ(keys.size(), stored.size());
    for (const auto& entry : stored) {
        SCOPED_TRACE(testing::PrintToString(entry.first));
        EXPECT_EQ(store()->getStringForKey(entry.first, "absent"), entry.second);
    }
    EXPECT_FALSE(Log::contains("is damaged"));
    // Entries XML holds as they are stay readable in the file.
    EXPECT_NE(readFile(file()).find("<entry key=\"byte 65\">A</entry>"), std::string::npos);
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
        "<userDefaultRoot><entry key=\"a\" escaped=\"1\">%G0</entry></userDefaultRoot>",  // damaged escape
        std::string("\xFF\xFE\0\x01", 4),                                                 // binary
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
    EXPECT_TRUE(temporaries(file()).empty()) << "the temporary file is renamed over the store";

    // A crash after writing a temporary file leaves a stale one behind; it is ignored.
    writeFile(file() + ".tmp", "half a fi");
    relaunch();
    EXPECT_EQ(store()->getIntegerForKey("star", 0), 3);
    store()->setIntegerForKey("star", 4);
    ASSERT_TRUE(store()->flush());
    EXPECT_EQ(temporaries(file()), std::vector<std::string>{file() + ".tmp"});
    ::unlink((file() + ".tmp").c_str());

    // When the temporary file cannot be written (here: larger than the process may write), the
    // old store stays whole and flush says so.
    const std::string before = readFile(file());
    store()->setIntegerForKey("star", 5);
    Log::clear();
    {
        storage_test::FileSizeLimit limit(16);
        EXPECT_FALSE(store()->flush());
    }
    EXPECT_TRUE(Log::contains("flush to"));
    EXPECT_EQ(readFile(file()), before);
    EXPECT_TRUE(temporaries(file()).empty()) << "a failed write leaves no temporary file";
    EXPECT_EQ(store()->getIntegerForKey("star", 0), 5) << "the value stays in memory for the next try";

    ASSERT_TRUE(store()->flush());
    relaunch();
    EXPECT_EQ(store()->getIntegerForKey("star", 0), 5);
}

TEST_F(UserDefaultTest, FlushesAskedForRunOnTheWorkerAndTheLastValuesWin) {
    // Requests while the worker writes: whatever order the copies reach the disk in, the file
    // ends with the last values, and a relaunch (which waits for the flushes) reads them.
    for (int i = 1; i <= 50; ++i) {
        store()->setIntegerForKey("star", i);
        store()->setStringForKey("photos" + std::to_string(i % 6 + 1),
                                 "photos_" + std::to_string(i) + ".png");
        store()->flushSoon();
    }
    EXPECT_TRUE(store()->waitForFlushes());
    EXPECT_NE(readFile(file()).find(">50<"), std::string::npos);
    EXPECT_TRUE(temporaries(file()).empty());
    relaunch();
    EXPECT_EQ(store()->getIntegerForKey("star", 0), 50);
    EXPECT_EQ(store()->getStringForKey("photos3"), "photos_50.png");

    // Nothing asked for: no wait. A write that fails is reported by the wait.
    EXPECT_TRUE(store()->waitForFlushes());
    store()->setIntegerForKey("star", 51);
    {
        storage_test::FileSizeLimit limit(16);
        store()->flushSoon();
        EXPECT_FALSE(store()->waitForFlushes());
    }
    EXPECT_TRUE(Log::contains("flush to"));
    store()->flushSoon();
    EXPECT_TRUE(store()->waitForFlushes());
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
