// The file writer's worker: a write not landed yet is the file's for readers that ask, the disk
// gets the exact bytes through a temporary file and a rename, the later of two queued writes of a
// file wins, failures are reported, and a write queued just before the process exits still lands.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "StorageTestFiles.h"
#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/FileWriteQueue.h"
#include "support/TestPaths.h"

using namespace engine;
using storage_test::readFile;
using storage_test::writeFile;

namespace {

class FileWriteQueueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        _folder = testing_support::makeTempDir("qz-writes");
        FileUtils::getInstance()->resetForTests(testing_support::makeTempDir("qz-assets"), _folder);
        Log::clear();
        Log::setEchoToStderr(false);
    }
    void TearDown() override {
        queue()->holdWritesForTests(false);
        queue()->waitForWrites();
        Log::setEchoToStderr(true);
    }

    static FileWriteQueue* queue() { return FileWriteQueue::getInstance(); }
    std::string file(const char* name) const { return _folder + name; }
    // Files of the folder whose names mark them as temporaries of a write.
    std::vector<std::string> temporaries() const {
        std::vector<std::string> out;
        for (const std::string& path : FileUtils::getInstance()->listFiles(_folder))
            if (path.find(".tmp") != std::string::npos) out.push_back(path);
        return out;
    }

    std::string _folder;
};

// Binary content, a NUL and no final newline included: the bytes go to disk unchanged.
const char kNewBytes[] = "<?xml version=\"1.0\"?>\n<snowman007>\0\r\n\t\xC3\xA9</snowman007>";
const std::string kNew(kNewBytes, sizeof kNewBytes - 1);

TEST_F(FileWriteQueueTest, AWriteNotLandedIsTheFilesForReadersThatAsk) {
    const std::string path = file("snowmanInfo007.xml");
    writeFile(path, "old");
    queue()->holdWritesForTests(true);
    std::atomic<int> done{0};
    ASSERT_TRUE(queue()->writeSoon(path, kNew, [&done](bool ok) { done += ok ? 1 : 100; }));

    std::string pending;
    ASSERT_TRUE(queue()->pendingText(path, &pending));
    EXPECT_EQ(pending, kNew);
    EXPECT_EQ(readFile(path), "old") << "held: nothing on disk yet";
    EXPECT_FALSE(queue()->pendingText(file("other.xml"), &pending)) << "only the file written";

    queue()->holdWritesForTests(false);
    EXPECT_TRUE(queue()->waitForWrites());
    EXPECT_EQ(done, 1);
    EXPECT_EQ(readFile(path), kNew) << "the bytes exactly";
    EXPECT_FALSE(queue()->pendingText(path, &pending)) << "landed: the disk holds the newest";
    EXPECT_TRUE(temporaries().empty());
}

TEST_F(FileWriteQueueTest, TheLaterOfTwoQueuedWritesWinsAndBothAreTold) {
    const std::string path = file("a.xml");
    queue()->holdWritesForTests(true);
    std::vector<int> told;
    ASSERT_TRUE(queue()->writeSoon(path, "first", [&told](bool ok) { told.push_back(ok ? 1 : -1); }));
    ASSERT_TRUE(queue()->writeSoon(path, "second", [&told](bool ok) { told.push_back(ok ? 2 : -2); }));
    ASSERT_TRUE(queue()->writeSoon(file("b.xml"), "other"));
    std::string pending;
    ASSERT_TRUE(queue()->pendingText(path, &pending));
    EXPECT_EQ(pending, "second");
    queue()->holdWritesForTests(false);
    EXPECT_TRUE(queue()->waitForWrites());
    EXPECT_EQ(readFile(path), "second");
    EXPECT_EQ(readFile(file("b.xml")), "other");
    EXPECT_EQ(told, (std::vector<int>{1, 2})) << "in the order asked, told how the write went";
}

TEST_F(FileWriteQueueTest, FailuresAreReportedAndLeaveTheOldFile) {
    // A folder where the file should be: the rename cannot replace it.
    const std::string folder = file("taken.xml");
    writeFile(folder + "/inside", "x");
    bool told = true;
    ASSERT_TRUE(queue()->writeSoon(folder, "text", [&told](bool ok) { told = ok; }));
    EXPECT_FALSE(queue()->waitForWrites());
    EXPECT_FALSE(told);
    EXPECT_TRUE(Log::contains("taken.xml"));
    EXPECT_EQ(readFile(folder + "/inside"), "x");
    EXPECT_FALSE(queue()->pendingText(folder, nullptr)) << "a failed write is not kept as the file's";
    EXPECT_TRUE(temporaries().empty());
    EXPECT_TRUE(queue()->waitForWrites()) << "reported once";

    for (const char* bad : {"", "relative.xml", "/"}) {
        Log::clear();
        EXPECT_FALSE(queue()->writeSoon(bad, "text")) << bad;
        EXPECT_TRUE(Log::contains("not the full path")) << bad;
    }
}

// A write queued in the last frame before the process ends: the exit waits for it, so the next
// launch finds the whole new file. The child process runs this test anew, so the file is named
// after the parent's process id, which both sides know.
TEST_F(FileWriteQueueTest, AWriteQueuedJustBeforeTheExitLands) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto fileOf = [](pid_t parent) {
        return ::testing::TempDir() + "qz-write-at-exit-" + std::to_string(parent) + ".xml";
    };
    const std::string path = fileOf(::getpid());
    writeFile(path, "old");
    EXPECT_EXIT(
        {
            FileWriteQueue::getInstance()->writeSoon(fileOf(::getppid()), kNew);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(readFile(path), kNew);
    for (const std::string& left : FileUtils::getInstance()->listFiles(::testing::TempDir()))
        EXPECT_EQ(left.find(path + ".tmp"), std::string::npos) << "left behind: " << left;
    std::remove(path.c_str());
}

}  // namespace
