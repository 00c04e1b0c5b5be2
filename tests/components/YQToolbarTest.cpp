// The toolbar: which button the back key presses, the shared 800 ms debounce and global switch,
// the front-most toolbar taking a press, and the music switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/YQToolbar.h"
#include "engine/core/Scene.h"
#include "engine/storage/UserDefault.h"
#include "framework/nodes/QZButton.h"
#include "framework/utils/QZUtils.h"
#include "java/InProcessJavaPort.h"
#include "java/JavaBridge.h"
#include "support/EngineFixture.h"

using engine::EventKeyboard;

namespace {

// Back key time stamps and the global on/off switch are shared by the toolbars of the process, so
// they are reset on both sides of a test: before it, so an earlier press cannot debounce its first
// one, and after it, so a switch left off by a failed assertion does not reach the next test.
class YQToolbarTest : public testing_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        YQToolbar::resetSharedStateForTests();
    }
    void TearDown() override {
        YQToolbar::resetSharedStateForTests();
        EngineTest::TearDown();
    }
    // A toolbar in the scene that records the tags its click callback receives.
    YQToolbar* makeToolbar(std::vector<int>* clicks) {
        // The callback keeps the caller's raw vector pointer, so the vector must outlive the
        // toolbar. A click without a node is recorded as -1 instead of being dereferenced.
        YQToolbar* toolbar = YQToolbar::create(
            [clicks](engine::Node* node, QZTouchEvent*) { clicks->push_back(node ? node->getTag() : -1); });
        scene()->addChild(toolbar);
        return toolbar;
    }
    void back() {
        // 1000 ms is more than the 800 ms debounce, so a press ignored after back() was ignored
        // for some other reason. Tests of the debounce itself call key() directly.
        advanceWall(1000);  // outside the debounce of the previous press
        key(EventKeyboard::KeyCode::KEY_BACK);
    }
};

TEST_F(YQToolbarTest, BackKeyPressesTheFirstOf3103_3105_3104AndRunsTheCallback) {
    // A disabledTag or hiddenTag of 0 matches none of the added buttons, so it means that no
    // button is changed.
    struct Case {
        const char* name;
        std::vector<int> tags;
        int disabledTag;
        int hiddenTag;
        bool invisibleBackKey;
        bool withCallback;
        std::vector<int> expectedClicks;
        int expectedCallbacks;
    };
    // The order in tags is the order of adding, and it does not decide the winner: with {3104,
    // 3105} the click goes to 3105 although 3104 was added first.
    const std::vector<Case> cases = {
        {"3105 before 3104", {3104, 3105}, 0, 0, false, false, {3105}, 0},
        {"3103 first", {3104, 3105, 3103}, 0, 0, false, true, {3103}, 1},
        {"disabled 3103: callback only", {3103, 3104}, 3103, 0, false, true, {}, 1},
        {"hidden button is skipped", {3104}, 0, 3104, false, false, {}, 0},
        {"hidden button with the invisible flag", {3104}, 0, 3104, true, false, {3104}, 0},
        {"no button: callback only", {7}, 0, 0, false, true, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> clicks;
        int callbacks = 0;
        YQToolbar* toolbar = makeToolbar(&clicks);
        for (int tag : c.tags) {
            QZButton* button = toolbar->addButton("button/none.png", 10, 10, tag, 1, nullptr, nullptr, 0, 0);
            ASSERT_NE(button, nullptr);
            // A disabled 3103 still ends the search: 3104 is enabled and present, yet no click is
            // expected, while the callback runs once.
            if (tag == c.disabledTag) button->setEnabled(false);
            if (tag == c.hiddenTag) button->setVisible(false);
        }
        toolbar->setInvisibleBackKey(c.invisibleBackKey);
        if (c.withCallback) toolbar->setOnBackKey([&callbacks]() { ++callbacks; });
        back();
        EXPECT_EQ(clicks, c.expectedClicks);
        EXPECT_EQ(callbacks, c.expectedCallbacks);
        // The toolbar must leave the scene before the next case, or it would compete for that
        // case's key press. Its callbacks also refer to clicks and callbacks, which end with this
        // iteration.
        toolbar->removeFromParent();
    }
}

TEST_F(YQToolbarTest, BackKeyIsDebouncedSharedAndSwitchable) {
    std::vector<int> clicks;
    YQToolbar* toolbar = makeToolbar(&clicks);
    toolbar->addButton("button/none.png", 10, 10, 3104, 1, nullptr, nullptr, 0, 0);

    back();
    ASSERT_EQ(clicks.size(), 1u);
    advanceWall(500);
    key(EventKeyboard::KeyCode::KEY_BACK);
    EXPECT_EQ(clicks.size(), 1u) << "500 ms after an accepted press";
    // 500 + 301 = 801 ms since the accepted press but only 301 ms since the ignored one, so this
    // press would fail if ignored presses restarted the wait.
    advanceWall(301);
    key(EventKeyboard::KeyCode::KEY_BACK);
    EXPECT_EQ(clicks.size(), 2u) << "801 ms after the accepted press, the ignored one does not count";
    advanceWall(800);
    key(EventKeyboard::KeyCode::KEY_BACK);
    EXPECT_EQ(clicks.size(), 2u) << "exactly 800 ms is too early";
    // One more millisecond makes 801 since the last accepted press, which shows that the limit is
    // strict: the gap must exceed 800.
    advanceWall(1);
    key(EventKeyboard::KeyCode::KEY_BACK);
    EXPECT_EQ(clicks.size(), 3u);

    YQToolbar::setBackKeyEnabled(false);
    back();
    EXPECT_EQ(clicks.size(), 3u) << "switched off globally (scene change)";
    YQToolbar::setBackKeyEnabled(true);

    toolbar->setVisible(false);
    back();
    EXPECT_EQ(clicks.size(), 3u) << "a hidden toolbar ignores keys";
    toolbar->setVisible(true);

    // A clock set back must not leave the key dead.
    advanceWall(-100000);
    // The two back() calls moved the clock on by 2000 ms, so it now stands 98000 ms before the
    // last accepted press. A bare test for a gap above 800 would see -98000 and refuse keys until
    // the clock caught up. key() is used because back() would move the clock again.
    key(EventKeyboard::KeyCode::KEY_BACK);
    EXPECT_EQ(clicks.size(), 4u);
}

TEST_F(YQToolbarTest, TheFrontMostToolbarTakesThePress) {
    std::vector<int> behind, front;
    int catcherCalls = 0;
    YQToolbar* rear = makeToolbar(&behind);
    rear->addButton("button/none.png", 10, 10, 3105, 1, nullptr, nullptr, 0, 0);
    YQToolbar* catcher = YQToolbar::createBackKey([&catcherCalls]() { ++catcherCalls; });
    // Z order 10 puts the catcher in front of the rear toolbar, which was added with the default
    // order. The press stops there, so button 3105 behind it records nothing.
    scene()->addChild(catcher, 10);

    back();
    EXPECT_EQ(catcherCalls, 1);
    EXPECT_TRUE(behind.empty());

    catcher->setVisible(false);
    back();
    EXPECT_EQ(catcherCalls, 1);
    EXPECT_EQ(behind, std::vector<int>({3105}));
    (void)front;
}

TEST_F(YQToolbarTest, MusicSwitchTogglesBothMutesAndItsTexture) {
    // The mutes are set before the toolbar enters the scene, because entering is what picks the
    // texture from them.
    QZUtils::setIsBGMusicMute(true);
    QZUtils::setIsEffectMute(true);
    std::vector<int> clicks;
    YQToolbar* toolbar =
        YQToolbar::create([&clicks](engine::Node* node, QZTouchEvent*) { clicks.push_back(node->getTag()); });
    QZButton* music =
        toolbar->addButton("button/none.png", 10, 10, YQToolbar::kTagMusic, 1, nullptr, nullptr, 0, 0);
    scene()->addChild(toolbar);  // entering refreshes the switch
    EXPECT_EQ(music->getSpriteFileName(), "button/music_def_off.png");

    // The handler is called directly, without a touch. It flips the switch and also passes the
    // click on, so the toolbar's own callback still receives the music tag.
    toolbar->onMenuButtonClick(music, nullptr);
    EXPECT_FALSE(QZUtils::getIsBGMusicMute());
    EXPECT_FALSE(QZUtils::getIsEffectMute());
    EXPECT_EQ(music->getSpriteFileName(), "button/music_def_on.png");
    EXPECT_EQ(clicks, std::vector<int>({YQToolbar::kTagMusic}));

    // The file for sound on comes first, the one for sound off second. The next click turns both
    // mutes from false back to true, so the second name is expected.
    toolbar->setMusicButtonFile("button/music_on.png", "button/music_off.png");
    toolbar->onMenuButtonClick(music, nullptr);
    EXPECT_TRUE(QZUtils::getIsBGMusicMute());
    EXPECT_TRUE(QZUtils::getIsEffectMute());
    EXPECT_EQ(music->getSpriteFileName(), "button/music_off.png");
    // The default of 0 differs from the expected 1, so a key that was never written fails the
    // check.
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("isBGMusicMute", 0), 1) << "persisted";
}

TEST_F(YQToolbarTest, MenuKeySendsTheMenuRequestDebouncedOnItsOwn) {
    engine::InProcessJavaPort port;
    engine::JavaBridge::setPort(&port);
    std::vector<int> clicks;
    YQToolbar* toolbar = makeToolbar(&clicks);
    toolbar->addButton("button/none.png", 10, 10, 3104, 1, nullptr, nullptr, 0, 0);
    // Counts just the calls with the menu action and an empty text; each comparison adds 1 or 0,
    // so other bridge traffic does not disturb the result.
    auto menuCalls = [&port]() {
        int n = 0;
        for (const auto& call : port.calls())
            n += call.action == YQToolbar::kMenuKeyAction && call.text.empty();
        return n;
    };
    advanceWall(1000);
    key(EventKeyboard::KeyCode::KEY_MENU);
    key(EventKeyboard::KeyCode::KEY_BACK);  // its own time stamp: not debounced by the menu key
    EXPECT_EQ(menuCalls(), 1);
    EXPECT_EQ(clicks.size(), 1u);
    advanceWall(500);
    key(EventKeyboard::KeyCode::KEY_MENU);
    EXPECT_EQ(menuCalls(), 1);
    // 801 ms after the accepted menu press, so the menu key follows the same limit as the back
    // key, on its own stamp.
    advanceWall(301);
    key(EventKeyboard::KeyCode::KEY_MENU);
    EXPECT_EQ(menuCalls(), 2);
    // The bridge holds a pointer to the local port, so it is cleared before the port goes out of
    // scope.
    engine::JavaBridge::setPort(nullptr);
}

}  // namespace
