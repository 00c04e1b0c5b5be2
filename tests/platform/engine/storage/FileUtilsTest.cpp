/*
 * Runs the file utilities against scratch asset and writable folders made anew for each test. A
 * name is resolved through the search paths, the root and the language folder, the answer is
 * cached, and the read then passes through an optional delegate. The tests follow that path, then
 * cover writing, removing and listing, and end with threads that resolve, read and write at the
 * same time. The utilities object, the language override and the log are shared by the whole
 * process, so each test starts by resetting them.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "StorageTestFiles.h"
#include "engine/app/Application.h"
#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"
#include "support/TestPaths.h"

using namespace engine;
using storage_test::writeFile;

namespace {

// An asset tree where the same name exists at several places, so the search order shows:
//   root/a.txt, root/zh-cn/a.txt, root/extra/a.txt, root/extra/zh-cn/b.txt, root/b.txt,
//   root/only-zh/zh-cn/c.txt, root/folder/ (a directory), root/bin.dat (bytes with a zero).
class FileUtilsTest : public ::testing::Test {
  protected:
    // Both folder names must end in a slash, since file names are appended to them directly. The
    // language is fixed to English so that the LANG of the machine running the tests cannot
    // redirect lookups into zh-cn.
    void SetUp() override {
        _root = testing_support::makeTempDir("qz-files");
        _writable = testing_support::makeTempDir("qz-writable");
        writeFile(_root + "a.txt", "root a");
        writeFile(_root + "zh-cn/a.txt", "chinese a");
        writeFile(_root + "extra/a.txt", "extra a");
        writeFile(_root + "extra/zh-cn/b.txt", "extra chinese b");
        writeFile(_root + "b.txt", "root b");
        writeFile(_root + "only-zh/zh-cn/c.txt", "chinese c");
        writeFile(_root + "folder/inside.txt", "inside");
        // The length is given because a string built from the literal alone would stop at the zero
        // byte and hold only x.
        writeFile(_root + "bin.dat", std::string("x\0y", 3));
        Application::setCurrentLanguage(LanguageType::ENGLISH);
        files()->resetForTests(_root, _writable);
        Log::clear();
        Log::setEchoToStderr(false);
    }
    void TearDown() override {
        Log::setEchoToStderr(true);
        Application::clearCurrentLanguage();
    }
    static FileUtils* files() { return FileUtils::getInstance(); }

    std::string _root;
    std::string _writable;
};

}  // namespace

TEST_F(FileUtilsTest, ResolvesThroughSearchPathsAndTheLanguageFolder) {
    struct Case {
        const char* label;
        std::vector<std::string> searchPaths;
        LanguageType language;
        const char* name;
        const char* expected;  // relative to the root; null: not found
    };
    // A search path is tried with and without the language folder before the root gets its turn.
    // With extra/ and Chinese, a.txt gives extra/a.txt although zh-cn/a.txt exists at the root,
    // while b.txt gives extra/zh-cn/b.txt. English never looks into zh-cn, so c.txt is not found.
    const Case cases[] = {
        {"root only", {}, LanguageType::ENGLISH, "a.txt", "a.txt"},
        {"search path first", {"extra/"}, LanguageType::ENGLISH, "a.txt", "extra/a.txt"},
        {"falls back to the root", {"extra/"}, LanguageType::ENGLISH, "b.txt", "b.txt"},
        {"path without slash", {"extra"}, LanguageType::ENGLISH, "a.txt", "extra/a.txt"},
        {"chinese at the root", {}, LanguageType::CHINESE, "a.txt", "zh-cn/a.txt"},
        {"search path beats language", {"extra/"}, LanguageType::CHINESE, "a.txt", "extra/a.txt"},
        {"chinese in a search path", {"extra/"}, LanguageType::CHINESE, "b.txt", "extra/zh-cn/b.txt"},
        {"chinese-only file, english", {"only-zh/"}, LanguageType::ENGLISH, "c.txt", nullptr},
        {"chinese-only file, chinese", {"only-zh/"}, LanguageType::CHINESE, "c.txt", "only-zh/zh-cn/c.txt"},
        {"other languages get no prefix", {}, LanguageType::FRENCH, "a.txt", "a.txt"},
        {"missing", {"extra/"}, LanguageType::ENGLISH, "nothing.txt", nullptr},
        {"a directory is no file", {}, LanguageType::ENGLISH, "folder", nullptr},
        {"nested name", {}, LanguageType::ENGLISH, "folder/inside.txt", "folder/inside.txt"},
        {"empty name", {}, LanguageType::ENGLISH, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The rows reuse names such as a.txt with other paths and languages, so an answer cached
        // by an earlier row would fail a later one.
        files()->setSearchPaths(c.searchPaths);
        Application::setCurrentLanguage(c.language);
        // A null expectation becomes the empty string, which is how the lookup reports a relative
        // name it cannot find.
        const std::string expected = c.expected ? _root + c.expected : std::string();
        EXPECT_EQ(files()->fullPathForFilename(c.name), expected);
        EXPECT_EQ(files()->isFileExist(c.name), c.expected != nullptr);
    }

    // Absolute paths pass through as given, found or not.
    EXPECT_EQ(files()->fullPathForFilename(_root + "b.txt"), _root + "b.txt");
    EXPECT_EQ(files()->fullPathForFilename("/no/such/file"), "/no/such/file");
    EXPECT_TRUE(files()->isFileExist(_root + "b.txt"));
    // A non-empty result from fullPathForFilename is therefore no proof that an absolute path
    // exists; callers have to ask separately.
    EXPECT_FALSE(files()->isFileExist("/no/such/file"));
    EXPECT_FALSE(files()->isFileExist(_root + "folder"));
    EXPECT_TRUE(files()->isDirectoryExist(_root + "folder"));
    EXPECT_TRUE(files()->isDirectoryExist("folder"));
    EXPECT_FALSE(files()->isDirectoryExist("a.txt"));
}

TEST_F(FileUtilsTest, SearchPathOrderAndFrontInsertion) {
    files()->addSearchPath("extra/");
    files()->addSearchPath("only-zh/", true);
    files()->addSearchPath(_root + "folder");  // absolute paths stay as they are
    // Relative paths are joined to the root and a missing final slash is added, so folder becomes
    // folder/. The one added with true stands first, the others follow in the order they were
    // added.
    EXPECT_EQ(files()->getSearchPaths(),
              (std::vector<std::string>{_root + "only-zh/", _root + "extra/", _root + "folder/"}));
    files()->addSearchPath("extra/", true);  // adding again moves it, never duplicates
    EXPECT_EQ(files()->getSearchPaths().front(), _root + "extra/");
    EXPECT_EQ(files()->getSearchPaths().size(), 3u);
    // The file lies only in the last path, so the search has to run through the first two without
    // stopping.
    EXPECT_EQ(files()->fullPathForFilename("inside.txt"), _root + "folder/inside.txt");
}

TEST_F(FileUtilsTest, CacheServesRepeatsAndClearsOnChanges) {
    files()->setSearchPaths({"extra/"});
    ASSERT_EQ(files()->fullPathForFilename("a.txt"), _root + "extra/a.txt");
    EXPECT_EQ(files()->cachedPathCount(), 1u);

    // Removed behind the cache's back: the cached answer still comes back (that is the cache at work).
    ::unlink((_root + "extra/a.txt").c_str());
    EXPECT_EQ(files()->fullPathForFilename("a.txt"), _root + "extra/a.txt");

    // A search path change drops the cache.
    files()->addSearchPath("folder/");
    // Read before the next lookup, which would fill the cache again.
    EXPECT_EQ(files()->cachedPathCount(), 0u);
    // The file in extra/ is really gone, so the fresh search moves on past it to the root.
    EXPECT_EQ(files()->fullPathForFilename("a.txt"), _root + "a.txt");

    // A language change drops it too, without any call to the file utilities in between.
    Application::setCurrentLanguage(LanguageType::CHINESE);
    EXPECT_EQ(files()->fullPathForFilename("a.txt"), _root + "zh-cn/a.txt");
    Application::setCurrentLanguage(LanguageType::ENGLISH);
    EXPECT_EQ(files()->fullPathForFilename("a.txt"), _root + "a.txt");

    // Missing names are not cached: a file created later is found.
    EXPECT_EQ(files()->fullPathForFilename("late.txt"), "");
    writeFile(_root + "late.txt", "late");
    EXPECT_EQ(files()->fullPathForFilename("late.txt"), _root + "late.txt");

    // Removing through the file utilities drops the cache, so the next lookup sees the disk.
    ASSERT_TRUE(files()->removeFile(_root + "late.txt"));
    // Compare the plain unlink above, after which the old path was still returned.
    EXPECT_EQ(files()->fullPathForFilename("late.txt"), "");

    files()->resetForTests(_root, _writable);
    EXPECT_EQ(files()->cachedPathCount(), 0u);
    EXPECT_TRUE(files()->getSearchPaths().empty());
}

TEST_F(FileUtilsTest, ReadsWholeFiles) {
    EXPECT_EQ(files()->getDataFromFile("bin.dat"), (std::vector<unsigned char>{'x', 0, 'y'}));
    // The zero byte must survive in the string form too: three characters, not one.
    EXPECT_EQ(files()->getStringFromFile("bin.dat"), std::string("x\0y", 3));
    EXPECT_EQ(files()->getStringFromFile(_root + "a.txt"), "root a");

    struct Bad {
        const char* name;
        const char* logged;
    };
    const Bad bad[] = {{"nothing.txt", "file not found: nothing.txt"},
                       {"folder", "file not found: folder"},
                       {"", "empty name"}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        Log::clear();
        // Starts with two bytes so that the check for empty shows a failed read clears what the
        // caller passed in, and does not merely leave it alone.
        std::vector<unsigned char> out{1, 2};
        EXPECT_FALSE(files()->getContents(b.name, out));
        EXPECT_TRUE(out.empty());
        EXPECT_TRUE(files()->getDataFromFile(b.name).empty());
        EXPECT_EQ(files()->getStringFromFile(b.name), "");
        EXPECT_TRUE(Log::contains(b.logged)) << b.logged;
    }
    Log::clear();
    // An absolute path skips the search, so the folder gets as far as the read and fails there.
    // That is why the log line differs from the one for the relative name folder above.
    EXPECT_EQ(files()->getStringFromFile(_root + "folder"), "");
    EXPECT_TRUE(Log::contains("cannot read"));
}

TEST_F(FileUtilsTest, WritesRemovesAndCreatesInTheWritableFolder) {
    const std::string writable = files()->getWritablePath();
    EXPECT_EQ(writable, _writable);
    EXPECT_EQ(writable.back(), '/');

    ASSERT_TRUE(files()->writeStringToFile("hello", writable + "note.txt"));
    EXPECT_EQ(storage_test::readFile(writable + "note.txt"), "hello");
    // Listing gives full paths, and comparing the whole list also catches leftovers under names
    // the test does not know.
    EXPECT_EQ(files()->listFiles(writable), std::vector<std::string>{writable + "note.txt"})
        << "the temporary file must be renamed";
    // Writing puts a relative name under the writable folder, while reading searches the asset
    // paths, so the check below reads it back by its full path.
    ASSERT_TRUE(files()->writeDataToFile({0, 1, 2}, "relative.bin"));  // relative: under the writable folder
    EXPECT_EQ(files()->getDataFromFile(writable + "relative.bin"), (std::vector<unsigned char>{0, 1, 2}));
    ASSERT_TRUE(files()->writeStringToFile("", writable + "note.txt"));  // replacing with nothing
    EXPECT_EQ(storage_test::readFile(writable + "note.txt"), "");

    ASSERT_TRUE(files()->createDirectory(writable + "deep/er/folder"));
    EXPECT_TRUE(files()->isDirectoryExist(writable + "deep/er/folder"));
    EXPECT_TRUE(files()->createDirectory(writable + "deep"));  // existing: still true
    // The entries come in name order, not in the order of creation: deep was made last and stands
    // first. Folders carry a final slash, and the listing does not descend, so deep/er is absent.
    EXPECT_EQ(
        files()->listFiles(writable),
        (std::vector<std::string>{writable + "deep/", writable + "note.txt", writable + "relative.bin"}));

    EXPECT_TRUE(files()->removeFile(writable + "note.txt"));
    EXPECT_FALSE(storage_test::exists(writable + "note.txt"));

    // Failures: logged, false, nothing changed.
    Log::clear();
    EXPECT_FALSE(files()->removeFile(writable + "note.txt"));
    EXPECT_FALSE(files()->removeFile(writable + "deep"));  // a folder is not removed as a file
    EXPECT_TRUE(files()->isDirectoryExist(writable + "deep"));
    // Writing does not create missing parent folders; createDirectory has to come first.
    EXPECT_FALSE(files()->writeStringToFile("x", writable + "missing-folder/file.txt"));
    EXPECT_FALSE(files()->writeStringToFile("x", writable + "deep/"));
    EXPECT_TRUE(Log::contains("cannot write"));
    // An unreadable folder gives the same empty list as an empty one, and only the log tells them
    // apart.
    EXPECT_TRUE(files()->listFiles(writable + "no-such-folder").empty());
    EXPECT_TRUE(Log::contains("cannot list"));
}

namespace {

// Reads through the plain read and marks the data, as a decrypting reader would transform it.
class MarkingDelegate : public FileUtilsDelegate {
  public:
    bool readFile(const std::string& fullPath, std::vector<unsigned char>& out) override {
        ++calls;
        // The direct disk read is used because getContents would lead back into this delegate and
        // recurse without end.
        if (!FileUtils::readFileFromDisk(fullPath, out)) return false;
        out.insert(out.begin(), '#');
        return true;
    }
    std::atomic<int> calls{0};
};

}  // namespace

TEST_F(FileUtilsTest, DelegateInterceptsEveryRead) {
    auto owned = std::make_unique<MarkingDelegate>();
    // The utilities take ownership below, so this pointer is good only while the delegate stays
    // installed; its last use must come before setDelegate(nullptr).
    MarkingDelegate* delegate = owned.get();
    FileUtils::setDelegate(std::move(owned));

    EXPECT_EQ(files()->getStringFromFile("a.txt"), "#root a");
    EXPECT_EQ(files()->getDataFromFile("bin.dat").front(), '#');
    // Reads by full path (how the render code reads after resolving a key) go through it as well.
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(files()->getContents(files()->existingFullPath("b.txt"), bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "#root b");
    // One call for each of a.txt, bin.dat and b.txt. Resolving b.txt through existingFullPath adds
    // none, since it reads no contents.
    EXPECT_EQ(delegate->calls.load(), 3);
    // Its failure is the read's failure.
    EXPECT_EQ(files()->getStringFromFile("nothing.txt"), "");

    FileUtils::setDelegate(nullptr);
    EXPECT_EQ(files()->getStringFromFile("a.txt"), "root a");

    FileUtils::setDelegate(std::make_unique<MarkingDelegate>());
    files()->resetForTests(_root, _writable);  // the reset removes it
    EXPECT_EQ(files()->getStringFromFile("a.txt"), "root a");
}

TEST_F(FileUtilsTest, ExistingFullPathIsEmptyForAnyMissingFile) {
    files()->setSearchPaths({"extra/"});
    EXPECT_EQ(files()->existingFullPath("a.txt"), _root + "extra/a.txt");
    EXPECT_EQ(files()->existingFullPath("nothing.png"), "");
    // Here it differs from fullPathForFilename, which hands the same absolute path back even
    // though nothing is there.
    EXPECT_EQ(files()->existingFullPath("/no/such/file.png"), "");
    EXPECT_EQ(files()->existingFullPath(_root + "folder"), "");  // a directory is no file
    EXPECT_EQ(files()->existingFullPath(_root + "a.txt"), _root + "a.txt");
    // The final slash is kept so that a file name can be appended directly; a name without a slash
    // has no folder part and gives an empty string.
    EXPECT_EQ(FileUtils::directoryOf("/x/y/z.png"), "/x/y/");
    EXPECT_EQ(FileUtils::directoryOf("z.png"), "");
}

TEST_F(FileUtilsTest, TwoThreadsResolveAndReadWhileSearchPathsChange) {
    files()->setSearchPaths({"extra/"});
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    // The paths are always reset to the same value, so each lookup has one right answer at any
    // moment and a different one can only come from the race. Two readers with 400 rounds of three
    // checks make 2400 chances to catch it.
    auto reader = [&] {
        for (int i = 0; i < 400; ++i) {
            if (files()->fullPathForFilename("a.txt") != _root + "extra/a.txt") ++wrong;
            if (files()->getStringFromFile("b.txt") != "root b") ++wrong;
            if (!files()->isFileExist("folder/inside.txt")) ++wrong;
        }
    };
    // A third party keeps resetting the same search paths, so cache clears race with lookups.
    std::thread changer([&] {
        while (!stop.load()) files()->setSearchPaths({"extra/"});
    });
    std::thread first(reader);
    std::thread second(reader);
    first.join();
    second.join();
    // Set only after both readers have finished, so the resets go on during all their rounds. The
    // changer must then be joined before this function returns, because it uses stop by reference.
    stop = true;
    changer.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(FileUtilsTest, TwoWritersOfOneFileEachReplaceItWhole) {
    // Writers once shared one temporary name per path: one renamed the other's half-written data
    // or found its temporary gone.
    const std::string target = _writable + "shared.dat";
    // Each content is one letter repeated over 256 KiB, so a shortened or mixed file equals
    // neither string.
    const std::string a(256 * 1024, 'a'), b(256 * 1024, 'b');
    std::atomic<int> failures{0}, torn{0};
    auto writer = [&](const std::string& content) {
        for (int i = 0; i < 40; ++i) {
            if (!files()->writeStringToFile(content, target)) ++failures;
            // The other writer may have replaced the file since the write above, so either whole
            // content is right here.
            const std::string now = storage_test::readFile(target);
            if (now != a && now != b) ++torn;
        }
    };
    std::thread first(writer, a), second(writer, b);
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(files()->listFiles(_writable), std::vector<std::string>{target}) << "no temporary file is left";
}
