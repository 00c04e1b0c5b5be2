// The hub's seven-day gift: the day rule on the engine clock across dates (a clock set back, gaps,
// the end after day seven, a relaunch), the dialog in the hub with today's tile, the claim by
// itself or by a tap, clothing and star gifts handed out over the scene, a close without the gift,
// and damaged records and layouts.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ShellTestFixture.h"
#include "TestScene.h"
#include "engine/base/EngineClock.h"
#include "engine/base/Log.h"
#include "engine/render/LayerColor.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/layout/QZLayerJsonPreload.h"
#include "framework/nodes/QZSprite.h"
#include "framework/shaders/QZSpriteShader.h"
#include "game/shell/DailyBonus.h"
#include "game/shell/PUtils.h"
#include "game/shell/Star.h"

namespace {

using engine::Node;
using engine::Vec2;

// Drives the dialog inside an opened hub scene, with the date set by hand and animation time
// stepped, so a timer of several seconds runs out without real waiting. The helpers look nodes up
// afresh on every call, because the dialog, the gift, its present and its shade come and go at
// different moments.
class DailyBonusTest : public ShellTest {
  protected:
    void SetUp() override {
        // Made once for the process (it is never freed), before the leak check counts objects.
        QZLayerJsonPreload::getInstance();
        ShellTest::SetUp();
    }
    // The grey tiles build the shared grey program, which the leak check would count.
    void TearDown() override {
        // The order matters here: first the nodes that draw with the grey program go, then the
        // references still waiting in the autorelease pool, and then the shared programs. The base
        // class comes last because its check needs the counts to be back where they started.
        if (engine::Scene* running = engine::Director::getInstance()->getRunningScene())
            running->removeAllChildrenWithCleanup(true);
        drainPool();
        QZSpriteShader::releaseAllShaders();
        ShellTest::TearDown();
    }
    // The day rule reads the engine clock, not the machine's, so a test can jump months ahead or
    // set the clock back between two calls.
    static void setDate(int year, int month, int day) {
        engine::EngineClock::instance().setLocalDate(year, month, day);
    }
    static engine::UserDefault* store() { return engine::UserDefault::getInstance(); }
    // A record as an earlier visit would have left it.
    static void storeRecord(const std::string& days, const std::string& lastDay) {
        // Both values go in as raw text, which lets a test store damaged ones such as "x3" as
        // easily as sound ones. The flush puts them in the file, so they survive a later reset of
        // the store.
        store()->setStringForKey(DailyBonus::kDaysKey, days);
        store()->setStringForKey(DailyBonus::kLastDayKey, lastDay);
        store()->flush();
    }
    // Looks at direct children only and gives null when there is no dialog, so it serves both to
    // fetch the dialog and to show that it has left.
    static DailyBonus* dialogIn(Node* parent) {
        for (Node* child : parent->getChildren())
            if (auto* dialog = dynamic_cast<DailyBonus*>(child)) return dialog;
        return nullptr;
    }
    // The running scene's children at `z` (the gift, its present and its shade).
    std::vector<Node*> atZ(int z) const {
        // Matches the exact z-order without regard to type. Other nodes may sit at the same
        // height, so callers narrow the result with a cast where the kind of node matters.
        std::vector<Node*> found;
        for (Node* child : scene()->getChildren())
            if (child->getLocalZOrder() == z) found.push_back(child);
        return found;
    }
    // A key without any sound state counts as not played, and an effect id of zero is a valid one.
    // The answer says that the effect was started, not how often.
    static bool played(const char* key) {
        const auto* state = Common::sound.findConParam(key);
        return state && state->effectId >= 0;
    }
    // The suffix is added to the day's tile name: none gives the tile itself, "_gift" gives the
    // gift lying on it.
    static Node* tile(DailyBonus* dialog, int day, const char* suffix = "") {
        return dialog->getLayerJson()->getSubNode((DailyBonus::getTileName(day) + suffix).c_str());
    }
    // No reference node is passed, so the result can be used directly as a tap point.
    static Vec2 worldOf(Node* node) { return PUtils::getPositionWorld(node, nullptr); }
    // The hub's layout is switched off while the dialog or a handed-out gift is up. Tests read
    // this flag to pin the moment at which the hub can be used again.
    static bool layoutEnabled(PBase* hub) { return hub->getLayerJson()->isEnabled(); }
};

// Carries one record through a series of visits. On 14 January, with day 1 awarded on the 10th,
// the three dates skipped do not count and the award is 2, not 5.
TEST_F(DailyBonusTest, TheDayRuleFollowsTheDateAndPersists) {
    struct Visit {
        int year, month, day;
        int awarded;
    };
    // Each row starts from the record the row before it left, so rows cannot be reordered or
    // dropped on their own.
    const Visit visits[] = {
        {2026, 1, 10, 1},  // first visit ever
        {2026, 1, 10, 0},  // the same day again
        {2026, 1, 9, 0},   // the clock set back
        {2026, 1, 10, 0},  // back to the stored date: still not later
        {2026, 1, 14, 2},  // a gap of days counts as one
        {2026, 2, 1, 3},  {2026, 2, 2, 4}, {2026, 6, 30, 5},
        {2027, 1, 1, 6},  {2027, 1, 2, 7}, {2027, 1, 3, 0},  // seven gifts given
        {2031, 5, 5, 0},
    };
    // These hold what the last awarding visit stored, not the current date. On 9 January, when
    // nothing is awarded, the record must still read day 1 and the date of the 10th.
    int lastAwarded = 1;
    std::string lastDate;
    for (const Visit& v : visits) {
        setDate(v.year, v.month, v.day);
        // The rule alone stores nothing: asked twice, it answers the same, and checkDays agrees.
        EXPECT_EQ(DailyBonus::dueDay(), v.awarded) << v.year << "-" << v.month << "-" << v.day;
        EXPECT_EQ(DailyBonus::dueDay(), v.awarded) << v.year << "-" << v.month << "-" << v.day;
        // Must come after the two questions above: this call records the award, and from then on
        // the same date answers 0.
        EXPECT_EQ(DailyBonus::checkDays(), v.awarded) << v.year << "-" << v.month << "-" << v.day;
        if (v.awarded > 0) {
            lastAwarded = v.awarded;
            // Gives the clock's date in the same form as the record, so the two strings can be
            // compared directly.
            lastDate = QZUtils::getSystemYMD();
        }
        // A relaunch between visits reads the same record from the file.
        engine::UserDefault::resetForTests();
        // A visit that awards nothing must leave the count alone; after the seventh gift it stays
        // at 7 for the 2027 and 2031 rows.
        EXPECT_EQ(DailyBonus::getDays(), lastAwarded);
        EXPECT_EQ(store()->getStringForKey(DailyBonus::kLastDayKey), lastDate);
    }
}

TEST_F(DailyBonusTest, ADueDayHasItsPicturesDecodedByTheWorkersBeforeTheDialog) {
    engine::TextureCache* textures = engine::TextureCache::getInstance();
    QZLayerJsonPreload* preload = QZLayerJsonPreload::getInstance();
    // The workers run in real time, not on stepped frames, so each round also sleeps for a
    // millisecond. The cap of 5000 rounds turns a preload that never settles into a failed
    // assertion instead of a hang.
    auto settle = [this, preload] {
        for (int i = 0; i < 5000 && !preload->isIdle(); ++i) {
            stepFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return preload->isIdle();
    };
    setDate(2026, 3, 1);
    ASSERT_TRUE(DailyBonus::preloadIfDue());
    ASSERT_TRUE(settle());
    EXPECT_EQ(store()->getStringForKey(DailyBonus::kLastDayKey), "") << "nothing awarded by the preload";
    // The crown's day: the present, the crown and the layout's tiles are all cached.
    EXPECT_NE(textures->getTextureForKey(DailyBonus::kPresentFile), nullptr);
    EXPECT_NE(textures->getTextureForKey(DailyBonus::getGiftPicture(1)), nullptr);
    // Taken before the hub opens, so it counts what the preload brought in. The hub may load
    // pictures of its own, which is why the dialog is measured against the second count, taken
    // once the hub is there.
    const size_t cached = textures->getTextureCount();
    auto* hub = openScene<GameP014Main>();
    const size_t withHub = textures->getTextureCount();
    ASSERT_TRUE(DailyBonus::showItIfNeed(hub, 2000));
    EXPECT_EQ(textures->getTextureCount(), withHub) << "the dialog found every picture cached";
    EXPECT_GT(cached, 2u);

    // Once awarded today, nothing is asked for.
    EXPECT_FALSE(DailyBonus::preloadIfDue());
    EXPECT_TRUE(preload->isIdle());
}

// Follows one claim by the clock, from the dialog's entry to the hub being usable again. Most
// checks come in pairs, one shortly before a moment and one shortly after, so changing any
// duration in the animation means working these steps out again.
TEST_F(DailyBonusTest, TheFirstVisitShowsDayOneAndClaimsTheCrownByItself) {
    setDate(2026, 3, 1);
    auto* hub = openScene<GameP014Main>();
    ASSERT_TRUE(DailyBonus::showItIfNeed(hub, 2000));
    EXPECT_TRUE(played("Common:014"));
    EXPECT_EQ(store()->getIntegerForKey(DailyBonus::kDaysKey), 1);
    EXPECT_EQ(store()->getStringForKey(DailyBonus::kLastDayKey), "20260301");
    DailyBonus* dialog = dialogIn(hub);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getLocalZOrder(), 2000);
    EXPECT_EQ(dialog->getDay(), 1);
    EXPECT_FALSE(layoutEnabled(hub));
    EXPECT_FALSE(DailyBonus::showItIfNeed(hub, 2000)) << "once a day";

    // Today's tile and its gift are drawn at one and a half times their size, while the other six
    // days stay at normal size and grey.
    EXPECT_FLOAT_EQ(tile(dialog, 1)->getScale(), 1.5f);
    EXPECT_FLOAT_EQ(tile(dialog, 1, "_gift")->getScale(), 1.5f);
    for (int day = 2; day <= 7; ++day) {
        EXPECT_TRUE(QZBase::convertToQZBase(tile(dialog, day))->isGrayEnabled()) << day;
        EXPECT_TRUE(QZBase::convertToQZBase(tile(dialog, day, "_gift"))->isGrayEnabled()) << day;
        EXPECT_FLOAT_EQ(tile(dialog, day)->getScale(), 1.0f) << day;
    }
    stepTime(0.6f);
    tap(Vec2(10, 10));  // beside the tiles
    tap(worldOf(tile(dialog, 2)));
    EXPECT_TRUE(dialog->isShown()) << "neither closes";
    EXPECT_FALSE(dialog->isClaimed());

    Node* gift = tile(dialog, 1, "_gift");
    // Keeps the gift alive after the scene lets go of it, so that its parent can still be read at
    // the end of the test.
    const engine::RefPtr<Node> watch(gift);
    // 0.6 s and 3.8 s make 4.4 s, just short of the 4.5 s at which the dialog claims by itself.
    // The next step ends at 4.6 s, 0.1 s after the claim.
    stepTime(3.8f);
    EXPECT_FALSE(dialog->isClaimed());
    EXPECT_FALSE(GameManager::getInstance()->getDailBonusGiftHaved(1));
    stepTime(0.2f);  // 4.5 s after it came in
    ASSERT_TRUE(dialog->isClaimed());
    EXPECT_TRUE(GameManager::getInstance()->getDailBonusGiftHaved(1));
    EXPECT_TRUE(played("Common:close")) << "the dialog closes at once";
    // The gift has moved from the dialog's layout to the scene, so it can go on flying while the
    // dialog closes and is removed.
    EXPECT_EQ(gift->getParent(), scene()) << "the gift is handed out over the scene";
    EXPECT_EQ(gift->getLocalZOrder(), DailyBonus::kZGift);
    EXPECT_EQ(QZBase::convertToQZBase(gift)->getUserTag(), 1);
    ASSERT_EQ(atZ(DailyBonus::kZPresent).size(), 1u);
    auto* present = dynamic_cast<QZSprite*>(atZ(DailyBonus::kZPresent)[0]);
    ASSERT_NE(present, nullptr);
    EXPECT_EQ(present->getSpriteFileName(), DailyBonus::kPresentFile);
    ASSERT_EQ(atZ(DailyBonus::kZGiftShade).size(), 1u);
    EXPECT_NE(dynamic_cast<engine::LayerColor*>(atZ(DailyBonus::kZGiftShade)[0]), nullptr);

    // With the 0.1 s already gone since the claim this makes 1.35 s, past the 1.2 s that the wait,
    // the growing and the move take together, and past the dialog's own 0.7 s exit.
    stepTime(1.25f);  // wait 0.2, grow 0.5, move 0.5: the present opens
    EXPECT_FALSE(gift->isVisible());
    EXPECT_EQ(present->getSpriteFileName(), "game/03_minigame/common/dailybonus/crown.png");
    EXPECT_TRUE(played("Common:039"));
    EXPECT_EQ(dialogIn(hub), nullptr) << "the dialog left 0.7 s after closing";
    EXPECT_FALSE(layoutEnabled(hub));
    // Brings the time since the claim to 3.55 s, still before the end at 3.7 s. The following 0.3
    // s reach 3.85 s, when the hub must be free.
    stepTime(2.2f);  // the claim came 0.1 s before the last check; 3.7 s in all
    EXPECT_FALSE(layoutEnabled(hub)) << "until the present has faded";
    stepTime(0.3f);
    EXPECT_TRUE(layoutEnabled(hub));
    EXPECT_EQ(gift->getParent(), nullptr);
    EXPECT_TRUE(atZ(DailyBonus::kZPresent).empty());
    // Checks the type of whatever is left and does not ask for an empty list, because something
    // other than the shade may use this z-order.
    for (Node* node : atZ(DailyBonus::kZGiftShade))
        EXPECT_EQ(dynamic_cast<engine::LayerColor*>(node), nullptr) << "the shade is gone too";
}

TEST_F(DailyBonusTest, StarDaysFlyTheirStarsIntoTheCounterOnATap) {
    const struct {
        int day;
        int stars;
    } cases[] = {{3, 10}, {5, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        // A record of the day before, dated one date earlier, makes the wanted day due: "2" on the
        // 9th gives day 3 on the 10th.
        storeRecord(std::to_string(c.day - 1), "20260309");
        setDate(2026, 3, 10);
        // Starting from 4 and not from zero shows that the gift is added to the total: day 3 must
        // end at 14 and day 5 at 19.
        store()->setIntegerForKey(Star::kTotalKey, 4);
        auto* hub = openScene<GameP014Main>();
        ASSERT_TRUE(DailyBonus::showItIfNeed(hub, 2000));
        DailyBonus* dialog = dialogIn(hub);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getDay(), c.day);
        stepTime(0.6f);
        Node* gift = tile(dialog, c.day, "_gift");
        const engine::RefPtr<Node> watch(gift);
        tap(worldOf(tile(dialog, c.day)));
        EXPECT_TRUE(dialog->isClaimed());
        tap(worldOf(tile(dialog, c.day)), 2);  // a second tap is ignored
        EXPECT_TRUE(atZ(DailyBonus::kZPresent).empty()) << "no present for stars";

        // The two steps stand on either side of the stars' arrival: the total is untouched after
        // the first and complete after the second.
        stepTime(0.45f);
        EXPECT_EQ(Star::getTotalStar(), 4);
        stepTime(0.1f);
        EXPECT_EQ(Star::getTotalStar(), 4 + c.stars);
        EXPECT_TRUE(played("Common:008"));
        // The gift is a child of the scene by now, so the counter's star is converted into scene
        // coordinates before the two are compared.
        EXPECT_EQ(gift->getPosition(), PUtils::getPositionWorld(hub->getStar()->getStarSprite(), scene()));
        EXPECT_FALSE(layoutEnabled(hub));
        stepTime(0.3f);
        EXPECT_TRUE(layoutEnabled(hub));
        EXPECT_EQ(gift->getParent(), nullptr);
        EXPECT_TRUE(GameManager::getInstance()->getDailBonusGiftHaved(c.day));
        // Goes well past the 4.5 s at which an unclaimed dialog claims by itself. If that timer
        // still fired, day 3 would read 24 here.
        stepTime(5);
        EXPECT_EQ(Star::getTotalStar(), 4 + c.stars) << "once";
        // The next case needs a fresh hub, and sound states without this case's effects, or its
        // check for the star sound could pass on the old one.
        hub->removeFromParentAndCleanup(true);
        Common::sound.reset();
    }
}

// The day is recorded when the dialog is shown, not when the gift is claimed, so closing early
// loses the gift but still uses up the day.
TEST_F(DailyBonusTest, ClosingBeforeTheClaimForfeitsTheDay) {
    setDate(2026, 4, 1);
    auto* hub = openScene<GameP014Main>();
    ASSERT_TRUE(DailyBonus::showItIfNeed(hub, 2000));
    DailyBonus* dialog = dialogIn(hub);
    ASSERT_NE(dialog, nullptr);
    // Holds the dialog past its removal, so that its claimed flag and its parent can be read
    // afterwards.
    const engine::RefPtr<DailyBonus> watch(dialog);
    stepTime(1.0f);
    key(engine::EventKeyboard::KeyCode::KEY_BACK);
    EXPECT_FALSE(dialog->isClaimed());
    EXPECT_TRUE(layoutEnabled(hub)) << "at once";
    // One second and these five pass the 4.5 s mark, so a timer that outlived the closing would
    // show up as a claim.
    stepTime(5);
    EXPECT_FALSE(dialog->isClaimed()) << "the timer does not claim a closed dialog";
    EXPECT_EQ(dialog->getParent(), nullptr);
    EXPECT_FALSE(GameManager::getInstance()->getDailBonusGiftHaved(1));
    EXPECT_TRUE(atZ(DailyBonus::kZGift).empty());

    EXPECT_EQ(DailyBonus::checkDays(), 0) << "the day counts as awarded";
    // The next date moves on to day 2 although the gift of day 1 was never received: the rule
    // follows the stored count, not the gift flags.
    setDate(2026, 4, 2);
    EXPECT_EQ(DailyBonus::checkDays(), 2);
}

TEST_F(DailyBonusTest, DamagedRecordsAreLoggedAndGiveTheNextDay) {
    // `given` lists the days whose gift flag is stored. When the count is unreadable it is taken
    // from those flags: "x3" with gifts 1 to 3 becomes 3 and the award is 4. When only the date is
    // damaged the count stands: "2" gives day 3 even with no flags set.
    const struct {
        const char* days;
        const char* lastDay;
        std::vector<int> given;
        int awarded;
        const char* logged;
    } cases[] = {
        {"x3", "20260501", {1, 2, 3}, 4, "not a day; taken as 3"},
        {"-2", "20260501", {}, 1, "not a day; taken as 0"},
        {"99999999999", "20260501", {1}, 2, "not a day; taken as 1"},
        {"2", "yesterday", {}, 3, "not a date"},
        {"4", "202605011", {}, 5, "not a date"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days + std::string(" / ") + c.lastDay);
        // Rows share parts of their messages, so a line left from one row could satisfy the next.
        engine::Log::clear();
        // The store carries over from row to row, so all seven flags are removed before this row's
        // own are set.
        for (int day = 1; day <= 7; ++day) store()->deleteValueForKey(GameManager::dailyBonusGiftKey(day));
        for (int day : c.given) GameManager::getInstance()->saveDailBonusGift(day);
        storeRecord(c.days, c.lastDay);
        setDate(2026, 5, 2);
        EXPECT_EQ(DailyBonus::checkDays(), c.awarded);
        EXPECT_TRUE(engine::Log::contains(c.logged));
        EXPECT_EQ(DailyBonus::getDays(), c.awarded) << "stored sound again";
        EXPECT_EQ(store()->getStringForKey(DailyBonus::kLastDayKey), "20260502");
    }
}

TEST_F(DailyBonusTest, ADialogThatCannotBeBuiltKeepsTheDayForLater) {
    // A damaged copy of the layout in front of the pack.
    const std::string folder = writablePath() + "damaged/game/json/";
    std::filesystem::create_directories(folder);
    // The text breaks off inside the array, so the layout file is found but cannot be parsed.
    std::ofstream(folder + "dailybonus.json") << "{\"widgetTree\": [";
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // Kept so that the undamaged layout can be brought back within the same test.
    const std::vector<std::string> paths = files->getSearchPaths();
    files->addSearchPath(writablePath() + "damaged/", true);

    storeRecord("2", "20260601");
    setDate(2026, 6, 3);
    auto* hub = openScene<GameP014Main>();
    EXPECT_FALSE(DailyBonus::showItIfNeed(hub, 2000));
    EXPECT_EQ(dialogIn(hub), nullptr);
    EXPECT_TRUE(layoutEnabled(hub));
    EXPECT_TRUE(engine::Log::contains("day 3 kept for later"));
    // Reads the record back from the file, which shows that the failed dialog left no award
    // behind, in memory or on disk.
    engine::UserDefault::resetForTests();
    EXPECT_EQ(store()->getStringForKey(DailyBonus::kDaysKey), "2");
    EXPECT_EQ(store()->getStringForKey(DailyBonus::kLastDayKey), "20260601");

    files->setSearchPaths(paths);
    // The stored record is still day 2 of 1 June, so day 3 is due again on the same date and is
    // now recorded with the dialog on screen.
    EXPECT_TRUE(DailyBonus::showItIfNeed(hub, 2000)) << "the next visit offers it";
    EXPECT_EQ(dialogIn(hub)->getDay(), 3);
    EXPECT_FALSE(DailyBonus::showItIfNeed(nullptr, 2000));
}

}  // namespace
