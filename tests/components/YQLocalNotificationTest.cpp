// Local reminders over a small message table of their own: the delay rules around 06:00 and
// 22:00, the seven reminders as the Java side receives them (with and without the reminder sound),
// the choice among "|||" variants, and a missing message row.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "components/YQLocalNotificationT.h"
#include "engine/base/EngineClock.h"
#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"
#include "framework/utils/QZUtils.h"
#include "java/InProcessJavaPort.h"
#include "java/JavaBridge.h"
#include "support/EngineFixture.h"
#include "support/TestPaths.h"

using engine::InProcessJavaPort;
using Form = engine::JavaPort::Form;

namespace {

struct NoteRow {
    std::string text;
};

// Shared by all tests of the process; SetUp assigns the complete table anew, so a row erased by
// one test is back for the next.
std::map<std::string, NoteRow>& notes() {
    static std::map<std::string, NoteRow> table;
    return table;
}

}  // namespace

template <>
struct YQMessageTable<NoteRow> {
    static const NoteRow* find(const std::string& key) {
        auto it = notes().find(key);
        return it == notes().end() ? nullptr : &it->second;
    }
};

namespace {

using Reminders = YQLocalNotificationT<NoteRow>;

constexpr int64_t kDay = 86400;
// 56 years of 365 days plus 14 leap days make 20454 days since 1970-01-01.
constexpr int64_t kMidnight = 20454 * kDay;  // 2026-01-01 00:00, local time read as UTC

// One reminder as sent with action 50: "text|seconds|0|sound".
struct Sent {
    std::string text;
    double seconds;
    std::string sound;
};

class YQLocalNotificationTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        QZUtils::resetBridgeForTests();
        // A fixed seed makes the choice among message variants the same on each run.
        QZUtils::randomizeWithSeed(11);
        engine::JavaBridge::setPort(&port);
        QZUtils::attachJavaBridge();
        notes() = {{"notifi:nextday", {"Come back tomorrow!"}},
                   {"notifi:thirdday", {"It snowed again|||The snowman waits"}},
                   {"notifi:fourthday", {"Party time"}}};
    }
    void TearDown() override {
        // The bridge holds a plain pointer to a member of this fixture, so it has to be cleared
        // before the fixture is destroyed.
        engine::JavaBridge::setPort(nullptr);
        QZUtils::resetBridgeForTests();
        engine::Log::setEchoToStderr(true);
        EngineTest::TearDown();
    }

    std::vector<Sent> sentReminders() const {
        std::vector<Sent> out;
        for (const InProcessJavaPort::Call& call : port.calls()) {
            if (call.action != 50) continue;
            std::vector<std::string> fields;
            size_t start = 0;
            // Cuts at each single bar, which works because a sent text is one chosen variant
            // without bars. An empty sound still yields a fourth, empty field; a text containing a
            // bar would give more than four fields and be reported.
            for (size_t bar = call.text.find('|'); bar != std::string::npos;
                 bar = call.text.find('|', start)) {
                fields.push_back(call.text.substr(start, bar - start));
                start = bar + 1;
            }
            fields.push_back(call.text.substr(start));
            EXPECT_EQ(fields.size(), 4u) << call.text;
            if (fields.size() != 4) continue;
            EXPECT_EQ(fields[2], "0");
            out.push_back({fields[0], std::atof(fields[1].c_str()), fields[3]});
        }
        return out;
    }

    InProcessJavaPort port;
};

TEST_F(YQLocalNotificationTest, DelaysFollowTheTimeOfDay) {
    struct Case {
        int64_t secondsSinceMidnight;
        int day;
        int64_t delay;
    };
    // From day 3 on the delay is the rest of today, plus whole days, plus noon for odd days or
    // 18:00 for even ones. Up to 06:00 day n adds n - 3 whole days, later n - 2, because an early
    // start still uses the current day for day 2. Day 5 thus adds 2 days at 21600 and 3 at 21601.
    const Case cases[] = {
        // 05:00: day 2 at 22:00 today, day 3 at noon tomorrow, day 4 at 18:00 the day after.
        {18000, 2, 61200},
        {18000, 3, 68400 + 43200},
        {18000, 4, 68400 + kDay + 64800},
        {18000, 8, 68400 + 5 * kDay + 64800},
        // 06:00 still counts as early; a second later does not.
        {21600, 2, 57600},
        {21600, 5, 64800 + 2 * kDay + 43200},
        {21601, 2, kDay},
        {21601, 5, 64799 + 3 * kDay + 43200},
        // Noon: the same time tomorrow; 22:00 and 23:00: 22:00 tomorrow.
        {43200, 2, kDay},
        {43200, 7, 43200 + 5 * kDay + 43200},
        {79200, 2, kDay},
        {82800, 2, 82800},
        {82800, 6, 3600 + 4 * kDay + 64800},
        // Only days 2 ... 8 have reminders.
        {43200, 1, -1},
        {43200, 9, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "s = " << c.secondsSinceMidnight << ", day " << c.day);
        EXPECT_EQ(
            YQLocalNotification::getNotificationDelay(kMidnight + 3 * kDay + c.secondsSinceMidnight, c.day),
            c.delay);
    }
}

TEST_F(YQLocalNotificationTest, SevenRemindersReachTheJavaSideWithTheSound) {
    // The same moment as the 05:00 rows of the delay table, so the delays expected below follow
    // the early-morning rule.
    engine::EngineClock::instance().setLocalDate(2026, 1, 4, 5, 0, 0);
    EXPECT_EQ(YQLocalNotification::getLocalSeconds(), kMidnight + 3 * kDay + 18000);

    YQLocalNotification::registerNotification();
    YQLocalNotification::clearLocalNotification();
    Reminders::setLocalNotification();
    ASSERT_GE(port.calls().size(), 2u);
    EXPECT_EQ(port.calls()[0], (InProcessJavaPort::Call{Form::Void, 123, 0, ""}));
    EXPECT_EQ(port.calls()[1].action, 49);

    const std::vector<Sent> sent = sentReminders();
    ASSERT_EQ(sent.size(), 7u);
    // In seconds for days 2 to 8: day 3 is 68400 + 43200 = 111600, and day 8 is 68400 + 5 * 86400
    // + 64800 = 565200.
    const double delays[] = {61200, 111600, 219600, 284400, 392400, 457200, 565200};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(testing::Message() << "day " << i + 2);
        EXPECT_DOUBLE_EQ(sent[i].seconds, delays[i]);
        EXPECT_EQ(sent[i].sound, "sound:notifi.mp3");
    }
    EXPECT_EQ(sent[0].text, "Come back tomorrow!");
    // Index i stands for day i + 2, so these are days 3, 5 and 7, which share the notifi:thirdday
    // row; days 4, 6 and 8 share notifi:fourthday.
    for (int i : {1, 3, 5})
        EXPECT_TRUE(sent[i].text == "It snowed again" || sent[i].text == "The snowman waits") << sent[i].text;
    for (int i : {2, 4, 6}) EXPECT_EQ(sent[i].text, "Party time");
}

TEST_F(YQLocalNotificationTest, WithoutTheSoundFileOrAMessageRow) {
    engine::Log::setEchoToStderr(false);
    // Points the asset lookup at a folder without the reminder sound, which leaves the sound field
    // empty while the reminders are still sent.
    engine::FileUtils::getInstance()->setAssetRoot(testing_support::makeTempDir("qz-no-sound"));
    notes().erase("notifi:fourthday");
    EXPECT_EQ(Reminders::getNotificationMessage(4), "");
    EXPECT_TRUE(engine::Log::contains("notifi:fourthday"));

    Reminders::setLocalNotification();
    const std::vector<Sent> sent = sentReminders();
    // Days 4, 6 and 8 all read the erased row, so of the seven reminders only days 2, 3, 5 and 7
    // remain.
    ASSERT_EQ(sent.size(), 4u) << "the even days after day 2 have no text and are left out";
    for (const Sent& s : sent) EXPECT_EQ(s.sound, "");
    EXPECT_TRUE(engine::Log::contains("day 6: no reminder text"));
}

TEST_F(YQLocalNotificationTest, VariantsAreChosenEvenly) {
    std::map<std::string, int> counts;
    for (int i = 0; i < 3000; ++i) ++counts[YQLocalNotification::chooseVariant("snow|||ice|||frost")];
    // Exactly three distinct results also show that no stray bars or empty pieces are left over
    // from the cutting.
    ASSERT_EQ(counts.size(), 3u);
    for (const auto& entry : counts) {
        // An even choice gives about 1000 of the 3000 draws to each variant with a spread near 26,
        // so a margin of 100 is wide for chance but tight enough to expose a skewed choice.
        EXPECT_GT(entry.second, 900) << entry.first;
        EXPECT_LT(entry.second, 1100) << entry.first;
    }
    // A single "|" belongs to the text; a lone text is its own variant.
    EXPECT_EQ(YQLocalNotification::chooseVariant("a|b"), "a|b");
    EXPECT_EQ(YQLocalNotification::chooseVariant(""), "");
}

}  // namespace
