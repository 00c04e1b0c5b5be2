// The reminders over the game's own message table: the texts of the pack's message files in the
// current language reach the Java side, with the reminder sound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/EngineClock.h"
#include "framework/utils/QZUtils.h"
#include "game/shell/MessageTable.h"
#include "game/tables/ConfigLanguageSetting.h"
#include "java/InProcessJavaPort.h"
#include "java/JavaBridge.h"
#include "support/EngineFixture.h"

namespace {

// Checks the reminders end to end: the fixture puts an in-process port behind the Java bridge,
// fixes the random seed and the local date, and lets the notification code send through it. The
// test switches the language, triggers the reminders and reads back what the port recorded. The
// port is a member of the fixture, so TearDown unhooks it from the bridge before it is destroyed,
// and restores the shared language setting.
class MessageTableTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        QZUtils::resetBridgeForTests();
        QZUtils::randomizeWithSeed(3);
        engine::JavaBridge::setPort(&port);
        QZUtils::attachJavaBridge();
        engine::EngineClock::instance().setLocalDate(2026, 1, 4, 12, 0, 0);
        language = ConfigLanguageSetting::instance()->getCurLanguage();
    }
    void TearDown() override {
        ConfigLanguageSetting::instance()->setCurLanguage(language);
        engine::JavaBridge::setPort(nullptr);
        QZUtils::resetBridgeForTests();
        EngineTest::TearDown();
    }
    // The texts of the reminders sent with action 50 ("text|seconds|0|sound"), and their sounds.
    std::vector<std::string> sent(std::vector<std::string>* sounds) const {
        std::vector<std::string> texts;
        for (const auto& call : port.calls()) {
            if (call.action != 50) continue;
            // The first bar ends the text and the last one starts the sound:
            // "Hi|60|0|sound:notifi.mp3" gives "Hi" and "sound:notifi.mp3".
            texts.push_back(call.text.substr(0, call.text.find('|')));
            sounds->push_back(call.text.substr(call.text.rfind('|') + 1));
        }
        return texts;
    }

    engine::InProcessJavaPort port;
    int language = 0;
};

TEST_F(MessageTableTest, RemindersReadTheCurrentLanguagesMessageFile) {
    struct Case {
        int language;
        std::vector<std::string> nextDay;  // the variants of "notifi:nextday"
        std::string thirdDay;
        std::string fourthDay;
    };
    const Case cases[] = {
        {0,
         {"Nelvi misses you! Come back and play.", "Nelvi has a new surprise for you!"},
         "The party room is waiting for your decorations!",
         "Nelvi is ready for the Frost Gala."},
        {1,
         {"奈尔薇想你啦！快回来一起玩吧。", "奈尔薇为你准备了新惊喜！"},
         "派对房间正等着你来布置呢！",
         "奈尔薇已经准备好参加冰雪舞会啦。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // The port keeps recording across languages, so without this the second case would count
        // the first one's reminders too.
        port.clearCalls();
        ConfigLanguageSetting::instance()->setCurLanguage(c.language);
        YQLocalNotificationMessage::setLocalNotification();
        std::vector<std::string> sounds;
        const std::vector<std::string> texts = sent(&sounds);
        // Fatal on a mismatch, because the checks below index up to 6.
        ASSERT_EQ(texts.size(), 7u);
        // Either variant passes, so the test doesn't depend on which one the seed picks.
        EXPECT_TRUE(texts[0] == c.nextDay[0] || texts[0] == c.nextDay[1]) << texts[0];
        // After the first reminder the two later texts alternate: odd places hold the third day's,
        // even ones the fourth day's.
        for (int i : {1, 3, 5}) EXPECT_EQ(texts[i], c.thirdDay);
        for (int i : {2, 4, 6}) EXPECT_EQ(texts[i], c.fourthDay);
        for (const std::string& sound : sounds) EXPECT_EQ(sound, "sound:notifi.mp3");
    }
    EXPECT_EQ(YQMessageTable<MessageTemplate>::find("notifi:none"), nullptr);
}

}  // namespace
