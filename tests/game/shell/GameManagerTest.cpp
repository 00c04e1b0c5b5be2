/*
 * Checks the game state that outlives scenes: the launch values, the queue of linked commands, and
 * the photo, craft, make-up and gift entries kept in the user store. Persistence tests write
 * through the game state or put raw text in the store, drop the store's memory so that it is read
 * from its file again, and then ask the game state. Queue tests watch reference counts to see who
 * owns a command. Photo and craft tests also place small files in the writable folder, because
 * several lookups need the named file to exist. The singleton is shared by the whole run, so it is
 * reset before and after each test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/GameCommand.h"
#include "game/shell/GameManager.h"
#include "support/EngineFixture.h"

namespace {

using engine::Log;
using engine::UserDefault;

// Gives tests two ways to the same data: the game state's own methods, and raw access to the
// stored text beneath them. Comparing the two shows what is really written and how damaged text is
// read.
class GameManagerTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        // The singleton lives for the whole run: make it before the fixture counts live objects.
        GameManager::getInstance();
        EngineTest::SetUp();
        GameManager::resetForTests();
    }
    void TearDown() override {
        // Lets go of what a test left in the singleton, such as a command still queued, before the
        // base class finishes its own checks.
        GameManager::resetForTests();
        EngineTest::TearDown();
    }

    GameManager* gm() { return GameManager::getInstance(); }
    // The app is started again: the store is read back from its file.
    void relaunch() { UserDefault::resetForTests(); }
    // The marker sets a key that was never stored apart from one stored as an empty string.
    std::string raw(const std::string& key) {
        return UserDefault::getInstance()->getStringForKey(key, "<missing>");
    }
    // Skips whatever checks the game state's setters make, so any text can be planted. The flush
    // matters because a relaunch reads from the file.
    void setRaw(const std::string& key, const std::string& text) {
        UserDefault::getInstance()->setStringForKey(key, text);
        UserDefault::getInstance()->flush();
    }
    // The content is no real picture; the lookups tested here ask whether the file exists and do
    // not decode it.
    void writeFile(const std::string& name) { std::ofstream(writablePath() + name) << "picture"; }
    bool exists(const std::string& name) {
        return engine::FileUtils::getInstance()->isFileExist(writablePath() + name);
    }
};

// Kinds count from 1, so kind k is at index k - 1 in this table and the next. The two differ on
// purpose: kind 5 keeps its slots under "color" but is named "tuse", and kind 6 uses "sugar" and
// "cakepop".
const char* const kCraftPrefixes[] = {"dream", "snowman", "bottle", "garland", "color", "sugar"};
const char* const kKindNames[] = {"dreamcatcher", "snowman", "bottle", "garland", "tuse", "cakepop"};
const char* const kMakeUpKinds[] = {"acc", "cappa", "crown", "dress", "glove", "hair"};

TEST_F(GameManagerTest, LaunchValuesAndRoomNodeName) {
    EXPECT_EQ(gm()->getMapPosition(), engine::Vec2(0, 0));
    EXPECT_EQ(gm()->getLastRoom(), 1);
    EXPECT_EQ(gm()->getLastRoomNodeName(), "room001");
    EXPECT_EQ(gm()->getHubEntryCounter(), -1);
    EXPECT_TRUE(gm()->isTitleState());
    EXPECT_FALSE(gm()->isExistGameCommand());
    // Room numbers are padded to three digits, so 12 gives "room012" just as 1 gives "room001".
    gm()->setLastRoom(12);
    EXPECT_EQ(gm()->getLastRoomNodeName(), "room012");
    EXPECT_EQ(gm()->getAtlasSavePath(), writablePath());
}

TEST_F(GameManagerTest, KindNamesAndTableKeys) {
    for (int kind = 1; kind <= 6; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_STREQ(getDiySaveTypeName(kind), kKindNames[kind - 1]);
        // A slot key is the prefix followed by the slot number, such as "dream6"; the counter of
        // the same kind is "dreamSum".
        EXPECT_EQ(GameManager::savedCraftKey(kind, 6), std::string(kCraftPrefixes[kind - 1]) + "6");
        EXPECT_EQ(GameManager::savedCraftSumKey(kind), std::string(kCraftPrefixes[kind - 1]) + "Sum");
    }
    EXPECT_STREQ(getDiySaveTypeName(kDiySaveNone), "other");
    EXPECT_STREQ(getDiySaveTypeName(0), "other");
    EXPECT_EQ(getDiySaveTypeTableKey(kDiySaveColouring), "Save_005");
    // No row for "none": no slots, no counter, a log line.
    EXPECT_EQ(GameManager::savedCraftKey(kDiySaveNone, 1), "");
    EXPECT_TRUE(Log::contains("craft kind 7 has no saved-craft row"));
    EXPECT_EQ(gm()->getSavedCraftSum(kDiySaveNone), 0);
    EXPECT_EQ(gm()->getFileFromUserSavedWithTypeAndIndex(kDiySaveNone, 1), "");
}

// Commands are linked as they are pushed, each one pointing to the next. The test also follows
// their reference counts, because clearing the queue must both release the commands and cut their
// links.
TEST_F(GameManagerTest, CommandsChainInPushOrderAndClearFirstLeavesOne) {
    engine::RefPtr<GameCommand> first = GameCommand::create();
    engine::RefPtr<GameCommand> second = GameCommand::create();
    engine::RefPtr<GameCommand> third = GameCommand::create();
    // Empties the autorelease pool, so the counts below show just the test's reference and the
    // queue's. Without it the first command would read 3.
    drainPool();
    gm()->pushGameCommandIntoGame(first.get(), false);
    gm()->pushGameCommandIntoGame(second.get(), false);
    gm()->pushGameCommandIntoGame(third.get(), false);
    EXPECT_TRUE(gm()->isExistGameCommand());
    EXPECT_EQ(gm()->getFirstGameCommand(), first.get());
    EXPECT_EQ(first->getNextCommand(), second.get());
    EXPECT_EQ(second->getNextCommand(), third.get());
    EXPECT_EQ(third->getNextCommand(), nullptr);
    EXPECT_EQ(first->getReferenceCount(), 2u);  // ours and the queue's

    engine::RefPtr<GameCommand> only = GameCommand::create();
    // Clearing first throws out the three queued before, so the new command becomes the head and
    // has no successor.
    gm()->pushGameCommandIntoGame(only.get(), true);
    EXPECT_EQ(gm()->getFirstGameCommand(), only.get());
    EXPECT_EQ(only->getNextCommand(), nullptr);
    // The cleared ones are released and unlinked.
    EXPECT_EQ(first->getReferenceCount(), 1u);
    // Were the link left in place, a released command could still lead into a chain that no longer
    // exists.
    EXPECT_EQ(first->getNextCommand(), nullptr);

    gm()->cleanAllGameCommandFromVector();
    EXPECT_FALSE(gm()->isExistGameCommand());
    EXPECT_EQ(gm()->getFirstGameCommand(), nullptr);
    EXPECT_EQ(only->getReferenceCount(), 2u);  // ours and the autorelease pool's
}

// Pushes the very command that clearing is about to release. With the queue as its one owner it
// would be destroyed between the clearing and the push, unless the push holds it meanwhile. The
// final count of 1 shows that no extra reference stays behind.
TEST_F(GameManagerTest, ClearFirstKeepsACommandOnlyTheQueueHeld) {
    GameCommand* command = GameCommand::create();
    gm()->pushGameCommandIntoGame(command, false);
    drainPool();  // now only the queue holds it
    gm()->pushGameCommandIntoGame(command, true);
    ASSERT_EQ(gm()->getFirstGameCommand(), command);
    EXPECT_EQ(command->getReferenceCount(), 1u);
}

TEST_F(GameManagerTest, TakenCommandsOutliveTheQueueAndNewOnesCanBeQueued) {
    GameCommand* a = GameCommand::create();
    GameCommand* b = GameCommand::create();
    gm()->pushGameCommandIntoGame(a, false);
    gm()->pushGameCommandIntoGame(b, false);
    drainPool();
    {
        // Ownership moves from the queue to this vector, so the queue is free for new commands
        // while the taken ones stay alive until the block ends.
        std::vector<engine::RefPtr<GameCommand>> taken = gm()->takeAllGameCommands();
        EXPECT_FALSE(gm()->isExistGameCommand());
        ASSERT_EQ(taken.size(), 2u);
        EXPECT_EQ(taken[0]->getNextCommand(), b);  // still linked while the caller finishes
        // The one reference is the vector's: the link from the command before it does not own its
        // successor.
        EXPECT_EQ(b->getReferenceCount(), 1u);
        // What the finishing callback queues belongs to the next replay.
        gm()->pushGameCommandIntoGame(GameCommand::create(), false);
    }
    EXPECT_TRUE(gm()->isExistGameCommand());
    // The newly queued command starts a chain of its own and is not tied to the ones taken out
    // earlier.
    EXPECT_EQ(gm()->getFirstGameCommand()->getNextCommand(), nullptr);
}

// Pins the key names and the stored text, not just that reading returns what was written. Players'
// saved data depends on both, so changing either would lose what is already stored.
TEST_F(GameManagerTest, EveryPersistedKeyRoundTripsAcrossARelaunch) {
    struct Entry {
        std::string key;
        std::string text;                // as stored
        std::function<void()> write;     // through the game state
        std::function<bool()> readBack;  // after the relaunch
    };
    // The file name says 1 while the slot is 2: names are stored as given and are not worked out
    // from the slot. The flags for kinds 5 and 1 show how such a key is built, from the kind's
    // name and the slot number.
    std::vector<Entry> entries = {
        {"photos2", "photos_1_abcdef.png",
         [this] { gm()->setSavePhotosFileWithKey("photos2", "photos_1_abcdef.png"); },
         [this] { return gm()->getSavePhotosFileFromIndex(2) == "photos_1_abcdef.png"; }},
        {"photosSum", "7", [this] { gm()->setPhotosSum(7); }, [this] { return gm()->getPhotosSum() == 7; }},
        {"P005Savedreamcatcher", "P005_catcher_003",
         [this] { gm()->saveP005ItemWhenChoosed("dreamcatcher", "P005_catcher_003"); },
         [this] { return gm()->getP005SaveItemKey("dreamcatcher") == "P005_catcher_003"; }},
        {"P005Savetable", "P005_table_002",
         [this] { gm()->saveP005ItemWhenChoosed("table", "P005_table_002"); },
         [this] { return gm()->getP005SaveItemKey("table") == "P005_table_002"; }},
        {"P005PlayDiyPartuse1", "true", [this] { gm()->setDiyFileIsNeedPlayParticleWithIndex(5, 1, true); },
         [this] { return gm()->getDiyFileIsNeedPlayParticleWithIndex(5, 1); }},
        {"P005PlayDiyPardreamcatcher2", "false",
         [this] { gm()->setDiyFileIsNeedPlayParticleWithIndex(1, 2, false); },
         [this] { return !gm()->getDiyFileIsNeedPlayParticleWithIndex(1, 2); }},
        {"dailyBonusGift12", "true", [this] { gm()->saveDailBonusGift(12); },
         [this] { return gm()->getDailBonusGiftHaved(12) && !gm()->getDailBonusGiftHaved(1); }},
        {"playGetGiftAni3", "true", [this] { gm()->setHavedPlayGetGiftAni(3); },
         [this] {
             return gm()->getDailBonusHavedPlayedGetAni(3) && !gm()->getDailBonusHavedPlayedGetAni(4);
         }},
    };
    for (int kind = 1; kind <= 6; ++kind) {
        const std::string prefix = kCraftPrefixes[kind - 1];
        const std::string file = prefix + "_4_QxbTrA.png";
        // The lambdas copy the loop's values, because they run after the loop has ended.
        entries.push_back({prefix + "3", file,
                           [this, kind, file] { gm()->setSavedCraftFileName(kind, 3, file); },
                           [this, kind, file] { return gm()->getSavedCraftFileName(kind, 3) == file; }});
        // Every kind gets a different count, 11 to 16, so a counter read from another kind's key
        // would not match.
        entries.push_back({prefix + "Sum", std::to_string(kind + 10),
                           [this, kind] { gm()->setSavedCraftSum(kind, kind + 10); },
                           [this, kind] { return gm()->getSavedCraftSum(kind) == kind + 10; }});
    }
    for (const char* kind : kMakeUpKinds) {
        const std::string item = std::string("P001_") + kind + "_004";
        entries.push_back({std::string("makeup") + kind, item,
                           [this, kind, item] { gm()->setMakeUpItemKey(kind, item); },
                           [this, kind, item] { return gm()->getMakeUpItemKeyFromName(kind) == item; }});
    }

    // Everything is written before anything is read, so two entries that shared a key by mistake
    // would overwrite each other and be noticed.
    for (const Entry& e : entries) e.write();
    relaunch();  // every write was flushed; nothing else is
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.key);
        // Checks the text itself, for example "true" for a flag, before the value is read through
        // the game state.
        EXPECT_EQ(raw(e.key), e.text);
        EXPECT_TRUE(e.readBack());
    }
}

// A key that was never stored is the normal state of a new player, so it gives the default without
// a log line. Damaged text is treated differently, as the next test shows.
TEST_F(GameManagerTest, MissingKeysGiveTheDefaultsSilently) {
    EXPECT_EQ(gm()->getSavePhotosFileFromIndex(1), "");
    EXPECT_EQ(gm()->getShowPhotosFileFromIndex(6), "");
    EXPECT_EQ(gm()->getPhotosSum(), 0);
    EXPECT_EQ(gm()->getSavedCraftSum(kDiySaveGarland), 0);
    EXPECT_EQ(gm()->getSavedCraftFileName(kDiySaveGarland, 1), "");
    EXPECT_EQ(gm()->getMakeUpItemKeyFromName("hair"), "");
    EXPECT_EQ(gm()->getP005SaveItemKey("snowman"), "");
    EXPECT_FALSE(gm()->getDiyFileIsNeedPlayParticleWithIndex(2, 1));
    EXPECT_FALSE(gm()->getDailBonusGiftHaved(1));
    EXPECT_FALSE(gm()->getDailBonusHavedPlayedGetAni(1));
    EXPECT_FALSE(gm()->exitPhotosWithAlbumicon());
    EXPECT_EQ(gm()->findNoneSavePhotosKey(), "photos1");
    // The empty text matches any line, so this asks that the game state logged nothing at all.
    EXPECT_FALSE(Log::contains("", "GameManager"));
}

TEST_F(GameManagerTest, DamagedValuesGiveTheDefaultsWithALogLine) {
    struct Case {
        const char* key;
        const char* text;
        std::function<bool()> readsDefault;
    };
    // Numbers must be whole, not negative and in range: "12abc" gives 0 and not 12, and
    // "99999999999" is too large for a 32-bit integer. File names that climb out of the folder or
    // start at the root are refused, so a damaged store cannot lead to files elsewhere.
    const Case cases[] = {
        {"dailyBonusGift1", "maybe", [this] { return !gm()->getDailBonusGiftHaved(1); }},
        {"playGetGiftAni2", "yes", [this] { return !gm()->getDailBonusHavedPlayedGetAni(2); }},
        {"P005PlayDiyParsnowman1", "2x",
         [this] { return !gm()->getDiyFileIsNeedPlayParticleWithIndex(2, 1); }},
        {"photosSum", "12abc", [this] { return gm()->getPhotosSum() == 0; }},
        {"snowmanSum", "-3", [this] { return gm()->getSavedCraftSum(kDiySaveSnowman) == 0; }},
        {"sugarSum", "99999999999", [this] { return gm()->getSavedCraftSum(kDiySaveCakePop) == 0; }},
        {"photos1", "../UserDefault.xml", [this] { return gm()->getSavePhotosFileFromIndex(1).empty(); }},
        {"showPhotos3", "/etc/hostname", [this] { return gm()->getShowPhotosFileFromIndex(3).empty(); }},
        {"bottle2", "..",
         [this] { return gm()->getFileFromUserSavedWithTypeAndIndex(kDiySaveBottle, 2).empty(); }},
        {"P005Savegarland", "P005_garland_x1",
         [this] { return !gm()->findDiyPictureIsUsed(kDiySaveGarland, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        setRaw(c.key, c.text);
        relaunch();
        // Cleared after the relaunch, so the log line looked for can only come from the read that
        // follows.
        Log::clear();
        EXPECT_TRUE(c.readsDefault());
        EXPECT_TRUE(Log::contains(c.key, "GameManager"));
        EXPECT_EQ(raw(c.key), c.text);  // reading never rewrites what is stored
    }
}

TEST_F(GameManagerTest, ADamagedStoreFileGivesTheDefaults) {
    gm()->saveDailBonusGift(1);
    gm()->setPhotosSum(4);
    // An earlier flush that finished late would replace the damaged file written next, and the
    // test would then read sound data.
    UserDefault::getInstance()->waitForFlushes();  // the writes' flushes are behind us
    // The file breaks off before its closing tags. The 4 can still be seen in the text, but
    // nothing is rescued from a damaged file and the sum reads 0.
    std::ofstream(UserDefault::getXMLFilePath()) << "<userDefaultRoot><entry key=\"photosSum\">4";
    relaunch();
    EXPECT_FALSE(gm()->getDailBonusGiftHaved(1));
    EXPECT_EQ(gm()->getPhotosSum(), 0);
    EXPECT_TRUE(Log::contains("damaged"));
    // The next write stores a valid file again.
    gm()->setPhotosSum(5);
    relaunch();
    EXPECT_EQ(gm()->getPhotosSum(), 5);
}

// Separates three outcomes: a number, a silent 0 for an empty key, which means nothing is worn,
// and a logged 0 for a key that does not have three digits in the right place.
TEST_F(GameManagerTest, DressUpIndexFromTheThreeDigitsAfterTheLastUnderscore) {
    struct Case {
        const char* key;
        int index;
        bool logged;
    };
    // Exactly three digits are read after the last underscore, so "0123" gives 012, that is 12,
    // and the fourth is ignored. Two digits or a letter among the three make the key damaged.
    const Case cases[] = {
        {"P001_dress_012", 12, false},  {"", 0, false},          {"P001_hair_001", 1, false},
        {"P001_dress_0123", 12, false}, {"P001_dress", 0, true}, {"P001_dress_01", 0, true},
        {"P001_dress_a12", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Log::clear();
        EXPECT_EQ(gm()->getDressUpIndexFromKey(c.key), c.index);
        // Compared in both directions: a damaged key must be logged, and a good or empty one must
        // not be.
        EXPECT_EQ(Log::contains("item key", "GameManager"), c.logged);
    }
}

TEST_F(GameManagerTest, CraftSlotInUseIsTheChosenItemNumberMinusTwo) {
    struct Case {
        const char* choice;  // under "P005Savedreamcatcher"
        int usedSlot;        // 0: no slot in use
    };
    // The slot is the item number less two: 003 is slot 1 and 008 is slot 6. Items 002 and 001
    // would give 0 and -1, which are not slots, so no craft is in use.
    const Case cases[] = {{"P005_catcher_003", 1},
                          {"P005_catcher_008", 6},
                          {"P005_catcher_002", 0},
                          {"P005_catcher_001", 0},
                          {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        gm()->saveP005ItemWhenChoosed("dreamcatcher", c.choice);
        // Asks about all six slots, so a choice that marked a second slot as used would fail too.
        for (int slot = 1; slot <= 6; ++slot) {
            EXPECT_EQ(gm()->findDiyPictureIsUsed(kDiySaveDreamCatcher, slot), slot == c.usedSlot) << slot;
        }
    }
    // Each kind reads its own place.
    gm()->saveP005ItemWhenChoosed("dreamcatcher", "P005_catcher_003");
    // The dreamcatcher's choice must not count for the colouring, whose choice is stored under
    // "tuse". Item 004 there gives slot 2.
    EXPECT_FALSE(gm()->findDiyPictureIsUsed(kDiySaveColouring, 1));
    gm()->saveP005ItemWhenChoosed("tuse", "P005_tuse_004");
    EXPECT_TRUE(gm()->findDiyPictureIsUsed(kDiySaveColouring, 2));
}

TEST_F(GameManagerTest, SavedCraftPathNeedsAnExistingFile) {
    writeFile("garland_1_AbCdEf.png");
    gm()->setSavedCraftFileName(kDiySaveGarland, 1, "garland_1_AbCdEf.png");
    // A name with no file behind it, as when the picture was deleted outside the game.
    gm()->setSavedCraftFileName(kDiySaveGarland, 2, "garland_2_gone.png");
    EXPECT_EQ(gm()->getFileFromUserSavedWithTypeAndIndex(kDiySaveGarland, 1),
              writablePath() + "garland_1_AbCdEf.png");
    EXPECT_EQ(gm()->getFileFromUserSavedWithTypeAndIndex(kDiySaveGarland, 2), "");
    // Slot 3 has no name. Joined to the folder it would give the folder's own path, so an empty
    // name must give an empty result.
    EXPECT_EQ(gm()->getFileFromUserSavedWithTypeAndIndex(kDiySaveGarland, 3), "");  // empty name
    EXPECT_EQ(gm()->getFileFromUserSavedWithTypeAndIndex(kDiySaveBottle, 1), "");   // other kind
}

// Two rules differ here: a slot is free when its file is missing, whereas the photo count goes by
// stored names.
TEST_F(GameManagerTest, FreePhotoSlotAndCounts) {
    writeFile("p1.png");
    writeFile("p2.png");
    gm()->setSavePhotosFileWithKey("photos1", "p1.png");
    gm()->setSavePhotosFileWithKey("photos2", "p2.png");
    EXPECT_EQ(gm()->findNoneSavePhotosKey(), "photos3");
    // A name whose file is gone frees the slot but still counts as a photo.
    gm()->setSavePhotosFileWithKey("photos3", "gone.png");
    // Slot 3 has a name but no file, so it is offered again, while the count below still includes
    // it and gives 3.
    EXPECT_EQ(gm()->findNoneSavePhotosKey(), "photos3");
    EXPECT_EQ(gm()->getSavePhotosFileNum(), 3);
    EXPECT_TRUE(gm()->exitPhotosWithAlbumicon());
    // Starts at 3 to replace the dead name there, and fills the slots up to the last one, 6. With
    // no slot left the key comes back empty.
    for (int k = 3; k <= 6; ++k) {
        const std::string name = "p" + std::to_string(k) + ".png";
        writeFile(name);
        gm()->setSavePhotosFileWithKey(GameManager::photosKey(k), name);
    }
    EXPECT_EQ(gm()->findNoneSavePhotosKey(), "");
    EXPECT_EQ(gm()->getShowPhotosFileNum(), 0);
}

// Hanging moves the name from the photo slot to the frame and leaves the picture file where it is.
// The file that hung there before is deleted, since no entry names it any more.
TEST_F(GameManagerTest, HangingAPhotoReplacesTheFramesOldFile) {
    writeFile("taken.png");
    writeFile("hung.png");
    gm()->setSavePhotosFileWithKey("photos2", "taken.png");
    setRaw("showPhotos5", "hung.png");
    ASSERT_TRUE(gm()->putSavePhotosIntoShowPhotos(2, 5));
    EXPECT_FALSE(exists("hung.png"));
    EXPECT_TRUE(exists("taken.png"));
    // The results are read from the file again, so both changes, the frame's new name and the
    // emptied slot, must have been flushed.
    relaunch();
    EXPECT_EQ(gm()->getShowPhotosFileFromIndex(5), "taken.png");
    EXPECT_EQ(gm()->getSavePhotosFileFromIndex(2), "");
    EXPECT_EQ(gm()->getShowPhotosFileNum(), 1);
    EXPECT_EQ(gm()->getSavePhotosFileNum(), 0);
    // No photo slot is filled now, so this answer rests on the hung photo alone.
    EXPECT_TRUE(gm()->exitPhotosWithAlbumicon());
}

TEST_F(GameManagerTest, HangingNothingChangesNothing) {
    writeFile("hung.png");
    struct Case {
        const char* slotName;   // under "photos1"
        const char* frameName;  // under "showPhotos2"
    };
    // An empty slot, a slot whose file is gone, a damaged name, and a frame already naming the
    // slot's own file (only damage can get there; the photo must survive).
    const Case cases[] = {{"", "hung.png"}, {"gone.png", "hung.png"}, {"../hung.png", "hung.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slotName);
        setRaw("photos1", c.slotName);
        setRaw("showPhotos2", c.frameName);
        // The slot has to be checked before the frame's old file is deleted. In the other order a
        // failed hanging would cost the player the picture already on the wall.
        EXPECT_FALSE(gm()->putSavePhotosIntoShowPhotos(1, 2));
        EXPECT_TRUE(exists("hung.png"));
        EXPECT_EQ(raw("showPhotos2"), c.frameName);
        EXPECT_EQ(raw("photos1"), c.slotName);
    }
    setRaw("photos1", "hung.png");
    // Slot and frame name the same file here. Deleting the frame's old file as usual would delete
    // the very photo being hung, so the call succeeds and the file must remain.
    EXPECT_TRUE(gm()->putSavePhotosIntoShowPhotos(1, 2));
    EXPECT_TRUE(exists("hung.png"));
    EXPECT_EQ(gm()->getShowPhotosFileFromIndex(2), "hung.png");
}

TEST_F(GameManagerTest, DressingPurgesCachedDataAndTheScreenshot) {
    int purges = 0;
    // Counts how often cached data is purged. The hook refers to a local variable, so it is
    // removed at the end of the test, before that variable goes out of scope.
    const int hook = engine::Director::getInstance()->addPurgeHook([&purges] { ++purges; });
    const std::string copy = writablePath() + "copy.png";
    // A screenshot adopted from a file: kept by the variant that spares it, gone after dressing.
    writeFile("shot.png");
    QZUtils::captureScreenFromFile((writablePath() + "shot.png").c_str());
    gm()->removeUnusedDataAndTextureNotScreenShot();
    EXPECT_EQ(purges, 1);
    // Saving a copy is the way to tell that the screenshot is still held: it works after the
    // sparing variant and fails after dressing.
    EXPECT_TRUE(QZUtils::saveLastScreenShot(copy.c_str(), false, false));
    // Choosing a dress purges a second time and drops the screenshot as well, so whoever still
    // needs the picture has to save it beforehand.
    gm()->setMakeUpItemKey("dress", "P001_dress_002");
    EXPECT_EQ(purges, 2);
    EXPECT_FALSE(QZUtils::saveLastScreenShot(copy.c_str(), false, false));
    EXPECT_TRUE(Log::contains("no screenshot to save"));
    engine::Director::getInstance()->removePurgeHook(hook);
}

}  // namespace
