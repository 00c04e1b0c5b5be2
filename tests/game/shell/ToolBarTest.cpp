// The hub toolbar on the virtual clock: which buttons stand where by store channel and screen
// shape, the arrow's slide with a second tap during it, the information dialog with its back key
// and its e-mail and rating requests, and the native more-games button around the hub's life.
#include <string>
#include <vector>

#include "ShellServicesTest.h"
#include "components/YQModalDialog.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZSprite.h"
#include "game/shell/ToolBar.h"

using engine::Vec2;

namespace {

class ToolBarTest : public ShellServicesTest {
  protected:
    void TearDown() override {
        // The view belongs to the Director singleton and outlives a test. Without this a test that
        // set 1600 x 768 would leave its wide play area to the next one.
        engine::Director::getInstance()->getOpenGLView()->setFrameSize(engine::GLView::DESIGN_WIDTH,
                                                                       engine::GLView::DESIGN_HEIGHT);
        ShellServicesTest::TearDown();
    }
    // A ToolBar entered on a hub stand-in layer, as the hub adds it.
    ToolBar* addToolBar() {
        // Each call makes a new hub and overwrites the member without removing the old one. A test
        // that calls this twice removes the first hub itself, or two toolbars would stand in the
        // scene.
        hub = QZLayer::create();
        scene()->addChild(hub);
        auto* bar = new ToolBar();
        EXPECT_TRUE(bar->init());
        bar->autorelease();
        hub->addChild(bar, 50);
        stepFrames(1);
        return bar;
    }
    // Null both when no dialog is open and when its content is not a QZLayerJson, so callers
    // assert on the result before they use it.
    QZLayerJson* infoLayout(ToolBar* bar) const {
        YQModalDialog* dialog = bar->getInfoDialog();
        return dialog ? dynamic_cast<QZLayerJson*>(dialog->getContentNode()) : nullptr;
    }

    QZLayer* hub = nullptr;
};

TEST_F(ToolBarTest, ButtonsDependOnTheChannelAndSitOnThePlayArea) {
    struct Case {
        const char* channel;
        const char* moreGames;  // the answer to action 79
        float frameWidth;
        bool info;
        float base;
    };
    // The information button needs both the Google channel and the answer "1"; each of the next
    // four rows breaks one of these conditions. The music button stands in every case.
    const Case cases[] = {
        {"Google", "1", 1363, true, 0},
        {"Google", "0", 1363, false, 0},
        {"ZELTA", "1", 1363, false, 0},
        {"Vantor_Kiosk", "1", 1363, false, 0},
        {"Ardent_Wave", "1", 1363, false, 0},
        // 1600 x 768 is wide: the play area is centred, base x = (1600 - 1363) / 2.
        {"Google", "1", 1600, true, 118.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.channel) + " " + c.moreGames + " " + std::to_string(c.frameWidth));
        resetShared();
        // Both answers and the frame size are set before addToolBar, because the buttons and their
        // places are already decided when it returns.
        port.scriptReturn(78, c.channel);
        port.scriptReturn(79, c.moreGames);
        engine::Director::getInstance()->getOpenGLView()->setFrameSize(c.frameWidth, 768);
        ToolBar* bar = addToolBar();

        QZButton* info = bar->getStrip()->getButtonByTag(ToolBar::kTagInfo);
        EXPECT_EQ(info != nullptr, c.info);
        if (info) {
            // On the wide frame this is 118.5 + 110 = 228.5; at 1363 the base is 0 and x is
            // plainly 110.
            EXPECT_FLOAT_EQ(info->getPositionX(), c.base + 110);
            EXPECT_FLOAT_EQ(info->getPositionY(), 7);
        }
        QZButton* music = bar->getStrip()->getButtonByTag(YQToolbar::kTagMusic);
        ASSERT_NE(music, nullptr);
        // The same offset with and without the information button: the strip leaves a gap at 110
        // and does not close up.
        EXPECT_FLOAT_EQ(music->getPositionX(), c.base + 180);
        EXPECT_EQ(music->getAnchorPoint(), Vec2(0, 0));
        EXPECT_EQ(music->getSpriteFileName(), "button/uiButton015.png") << "music on";
        EXPECT_FLOAT_EQ(bar->getArrow()->getPositionX(), c.base + 20);
        EXPECT_EQ(bar->getState(), ToolBar::kShown);
        // Takes the toolbar out together with its hub, so the next case starts without an old one.
        hub->removeFromParent();
    }
}

TEST_F(ToolBarTest, TheArrowSlidesTheStripAndIgnoresTapsWhileItMoves) {
    ToolBar* bar = addToolBar();
    YQToolbar* strip = bar->getStrip();
    // effectOf gives a value that changes with each new play of the sound. Comparing it before and
    // after a tap shows whether the click was heard.
    const int click = effectOf("Common:button");

    tap(bar->getArrow());
    EXPECT_NE(effectOf("Common:button"), click);
    EXPECT_EQ(bar->getState(), ToolBar::kSlidingOut);
    // The picture changes when the slide starts, not when it ends.
    EXPECT_EQ(bar->getArrow()->getSpriteFileName(), ToolBar::kArrowHiddenFile);
    stepTime(0.2f);
    const int second = effectOf("Common:button");
    tap(bar->getArrow());  // during the slide: only the click sound
    EXPECT_NE(effectOf("Common:button"), second);
    EXPECT_EQ(bar->getState(), ToolBar::kSlidingOut);
    // 0.6 seconds after the first tap the slide must be over, so the second tap neither reversed
    // it nor started it again.
    stepTime(0.4f);
    EXPECT_EQ(bar->getState(), ToolBar::kHidden);
    EXPECT_NEAR(strip->getPositionY(), -100, 1e-3);

    // The arrow still takes taps while the strip stands at -100; otherwise the strip could not be
    // brought back.
    tap(bar->getArrow());
    EXPECT_EQ(bar->getState(), ToolBar::kSlidingIn);
    EXPECT_EQ(bar->getArrow()->getSpriteFileName(), ToolBar::kArrowShownFile);
    stepTime(0.6f);
    EXPECT_EQ(bar->getState(), ToolBar::kShown);
    EXPECT_NEAR(strip->getPositionY(), 0, 1e-3);
}

TEST_F(ToolBarTest, TheInformationDialogOpensOnceAndTheBackKeyClosesIt) {
    port.scriptReturn(78, "Google");
    ToolBar* bar = addToolBar();
    int opened = 0, closed = 0;
    bar->setOnDialogOpendCallBack([&opened]() { ++opened; });
    bar->setOnDialogCloseCallBack([&closed]() { ++closed; });
    // Adding the bar already made native calls. Dropping them lets the counts below cover only the
    // dialog's opening and closing.
    port.clearCalls();

    tap(bar->getStrip()->getButtonByTag(ToolBar::kTagInfo));
    ASSERT_NE(bar->getInfoDialog(), nullptr);
    EXPECT_EQ(bar->getInfoDialog()->getParent(), hub) << "on the hub, above the toolbar";
    EXPECT_EQ(bar->getInfoDialog()->getLocalZOrder(), ToolBar::kInfoDialogZOrder);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(bar->isEnabled());
    EXPECT_EQ(countOf(20), 1) << "the native more-games button goes";
    QZLayerJson* layout = infoLayout(bar);
    ASSERT_NE(layout, nullptr);
    EXPECT_FALSE(layout->getSubNode("likeUs")->isVisible());
    EXPECT_EQ(layout->getSubNode("close")->getTag(), YQModalDialog::kTagBack);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // The layout point (350, 225), the middle of a 700 x 450 area, must fall on the middle of the
    // window whatever the window's size.
    EXPECT_EQ(layout->convertToWorldSpace(Vec2(350, 225)), Vec2(win.width / 2, win.height / 2));
    // Lets the opening finish, since the steps below need a dialog that counts as shown.
    stepTime(0.5f);
    ASSERT_TRUE(bar->getInfoDialog()->isShown());

    // The toolbar takes no taps meanwhile, and the dialog swallows the whole window, its lower
    // left too, where the hub's rooms lie.
    const int arrowClick = effectOf("Common:button");
    tap(bar->getArrow());
    EXPECT_EQ(effectOf("Common:button"), arrowClick);
    EXPECT_EQ(bar->getState(), ToolBar::kShown);
    // The room lies at z order 10 on the same hub and has its own click handler, so a count of 0
    // means the dialog above took the touch.
    int roomClicks = 0;
    QZSprite* room = QZSprite::create();
    room->setContentSize(engine::Size(200, 200));
    room->setPosition(Vec2(300, 300));
    room->setOnClick([&roomClicks](engine::Node*, QZTouchEvent*) { ++roomClicks; });
    hub->addChild(room, 10);
    tap(room);
    EXPECT_EQ(roomClicks, 0);

    const int closeSound = effectOf("Common:close");
    back();
    EXPECT_NE(effectOf("Common:close"), closeSound);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(bar->isEnabled());
    // The toolbar forgets the dialog as soon as the back key is handled, before the closing time
    // has run.
    EXPECT_EQ(bar->getInfoDialog(), nullptr);
    ASSERT_FALSE(callsOf(19).empty()) << "the native more-games button is back";
    stepTime(0.75f);
    // getInfoDialog is null by now in any case, so only a walk over the hub's children proves that
    // the dialog node itself is gone after 0.75 seconds.
    for (engine::Node* child : hub->getChildren()) EXPECT_EQ(dynamic_cast<YQModalDialog*>(child), nullptr);

    tap(bar->getStrip()->getButtonByTag(ToolBar::kTagInfo));
    EXPECT_EQ(opened, 2) << "a new dialog after the first closed";
}

TEST_F(ToolBarTest, ContactAndRatingGoToTheJavaSide) {
    port.scriptReturn(78, "Google");
    port.scriptReturn(18, "|Pixel 7, Android 14");
    ToolBar* bar = addToolBar();
    // Opened directly instead of through the button, so this test does not rest on the button's
    // conditions.
    bar->showInfoDialog();
    stepTime(0.5f);
    QZLayerJson* layout = infoLayout(bar);
    ASSERT_NE(layout, nullptr);

    tap(layout->getSubNode("contactUs"));
    ASSERT_EQ(countOf(2), 1);
    // The scripted device text follows the address unchanged; the "|" between them comes from the
    // scripted answer itself.
    EXPECT_EQ(callsOf(2)[0].text, Common::getSetting("Google:EMAIL_FEEDBACK") + "|Pixel 7, Android 14");
    tap(layout->getSubNode("rateUs"));
    ASSERT_EQ(countOf(23), 1);
    const std::string rate = callsOf(23)[0].text;
    // Only the message and the store address are searched for, so the rest of the request text may
    // change without breaking this test.
    EXPECT_NE(rate.find("If you like this game please rate it to keep free updates coming. Thanks!"),
              std::string::npos);
    EXPECT_NE(rate.find(Common::getSetting("Google:THIS_APP_STORE_URL")), std::string::npos);
    EXPECT_TRUE(bar->getInfoDialog()->isShown()) << "both leave the dialog open";

    tap(layout->getSubNode("close"));
    EXPECT_EQ(bar->getInfoDialog(), nullptr);
    stepTime(0.75f);
}

TEST_F(ToolBarTest, TheNativeMoreGamesButtonFollowsTheHub) {
    engine::Director::getInstance()->getOpenGLView()->setFrameSize(1600, 768);
    ToolBar* bar = addToolBar();
    // On this frame x comes to 1387.5 and is sent as 1387, without the fraction. The count is
    // asserted first because the next check reads element 0.
    ASSERT_EQ(countOf(19), 1);
    // x = 1600 / 2 + 681.5 - 20 - 74, y = 768 - 20 - 74, 74 x 74, then the app id and the catalogue.
    EXPECT_EQ(callsOf(19)[0].text,
              "1387,674,74,74,1," + Common::getSetting("Google:THIS_APP_ID") + "," + ToolBar::kMoreGamesLink);
    (void)bar;
    hub->removeFromParent();
    EXPECT_EQ(countOf(20), 1) << "hidden when the hub leaves";

    engine::Director::getInstance()->getOpenGLView()->setFrameSize(1363, 768);
    // Forgets the first hub's calls, so the count of 1 below belongs to the second hub alone.
    port.clearCalls();
    addToolBar();
    ASSERT_EQ(countOf(19), 1);
    // Twelve characters cover both coordinates and both sizes with their commas; the fields after
    // them are left out of the comparison.
    EXPECT_EQ(callsOf(19)[0].text.substr(0, 12), "-1,-1,74,74,") << "the Java side's own place";
}

}  // namespace
