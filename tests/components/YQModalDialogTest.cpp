// The modal dialog on the virtual clock: show and close animations, the mask, touches outside the
// content, the back key pressing the content's close button, and reuse after hiding.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "components/YQModalDialog.h"
#include "components/YQToolbar.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/LayerColor.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZLayer.h"
#include "support/EngineFixture.h"

using engine::EventKeyboard;
using engine::Vec2;

namespace {

// Runs each dialog through its whole life on stepped time: a test builds a content layer, wraps it
// with makeDialog, calls show, steps the clock and reads the states back. isShowing holds from
// show() until the close animation is over, while isShown waits for the show animation to end, so
// checks on both pin down the phase. Touches and back key presses go in through the fixture's
// input helpers.
class YQModalDialogTest : public testing_support::EngineTest {
  protected:
    // The toolbar state is static and outlives a test, so it is cleared on both sides: here
    // against leftovers of earlier tests, in TearDown for later ones.
    void SetUp() override {
        EngineTest::SetUp();
        YQToolbar::resetSharedStateForTests();
    }
    void TearDown() override {
        YQToolbar::resetSharedStateForTests();
        EngineTest::TearDown();
    }
    // A 200 x 200 content at (500, 300) with a touch area of its own size.
    QZLayer* makeContent(float scale = 1.0f) {
        QZLayer* content = QZLayer::create();
        content->setContentSize(engine::Size(200, 200));
        content->setPosition(Vec2(500, 300));
        content->setScale(scale);
        content->setCustomizeTouchRect(engine::Rect(0, 0, 200, 200), true);
        return content;
    }
    // Adds the dialog at z order 100, above the layers the tests put at 0, and runs one frame so
    // that it has entered the scene before a test shows it. The dialog is still hidden on return.
    YQModalDialog* makeDialog(QZLayer* content, bool removeOnClose) {
        YQModalDialog* dialog = YQModalDialog::create(content, removeOnClose);
        EXPECT_NE(dialog, nullptr);
        scene()->addChild(dialog, 100);
        stepFrames(1);
        return dialog;
    }
    // Spaces presses a second apart on the wall clock, so a press that a test expects to be
    // ignored is not ignored merely for following another too closely.
    void back() {
        advanceWall(1000);
        key(EventKeyboard::KeyCode::KEY_BACK);
    }
};

TEST_F(YQModalDialogTest, ZoomShowAndCloseRunOnTheClockAndRemoveTheDialog) {
    QZLayer* content = makeContent(0.8f);
    YQModalDialog* dialog = makeDialog(content, true);
    EXPECT_FALSE(dialog->isShowing());
    EXPECT_FALSE(content->isEnabled()) << "disabled until shown";

    int shown = 0, closed = 0;
    dialog->setOnDialogShown([&shown](YQModalDialog*) { ++shown; });
    dialog->setOnDialogClose([&closed](YQModalDialog*) { ++closed; });
    dialog->show(kYQModalDialogAnimationZoom);
    EXPECT_TRUE(dialog->isShowing());
    EXPECT_FALSE(dialog->isShown());
    // The zoom starts at half the content's own scale, 0.8 * 0.5 = 0.4, and grows back to 0.8, so
    // the scale set before the show has to be remembered.
    EXPECT_FLOAT_EQ(content->getScale(), 0.4f);
    EXPECT_TRUE(content->isEnabled());

    stepTime(0.55f);
    EXPECT_TRUE(dialog->isShown());
    EXPECT_EQ(shown, 1);
    EXPECT_NEAR(content->getScale(), 0.8f, 1e-4);
    EXPECT_EQ(dialog->getMaskLayer()->getOpacity(), 150);
    EXPECT_FLOAT_EQ(dialog->getMaskLayer()->getContentSize().width,
                    engine::Director::getInstance()->getWinSize().width);

    dialog->show(kYQModalDialogAnimationZoom);  // ignored while visible
    EXPECT_TRUE(dialog->isShown());

    // Closing removes this dialog from its parent, which would free it. The extra reference keeps
    // it readable for the checks below and is given back by the release at the end.
    dialog->retain();
    dialog->close(-1);
    EXPECT_EQ(closed, 1) << "the close callback runs before the animation";
    EXPECT_FALSE(content->isEnabled());
    dialog->close(-1);
    EXPECT_EQ(closed, 1) << "a second close while closing is ignored";

    // The close ends in stages: at 0.52 s the scale and mask are done but the dialog still counts
    // as showing, at 0.62 s it is hidden yet attached, and at 0.72 s it has left the scene.
    stepTime(0.52f);
    EXPECT_NEAR(content->getScale(), 0.5f, 1e-3) << "absolute, not relative to the saved scale";
    EXPECT_EQ(dialog->getMaskLayer()->getOpacity(), 0);
    EXPECT_TRUE(dialog->isShowing());
    stepTime(0.1f);
    EXPECT_FALSE(dialog->isShowing());
    EXPECT_NE(dialog->getParent(), nullptr);
    stepTime(0.1f);
    EXPECT_EQ(dialog->getParent(), nullptr);
    dialog->release();
}

TEST_F(YQModalDialogTest, PopShowAndAReusableDialogShowsAgain) {
    QZLayer* content = makeContent(1.0f);
    YQModalDialog* dialog = makeDialog(content, false);
    dialog->show(kYQModalDialogAnimationPop);
    // The pop overshoots: about 1.2 at 0.2 s, then back to 1.0 by 0.42 s. The wide tolerance
    // allows for a frame that misses the exact peak.
    stepTime(0.2f);
    EXPECT_NEAR(content->getScale(), 1.2f, 0.02f);
    EXPECT_FALSE(dialog->isShown());
    stepTime(0.22f);
    EXPECT_TRUE(dialog->isShown());
    EXPECT_NEAR(content->getScale(), 1.0f, 1e-4);

    dialog->close(1);
    // The pop close swells before it ends, so the largest scale has to be sampled frame by frame;
    // 42 frames at 60 a second make 0.7 s. Content starts at 1.0, so a peak of 1.3 can come from
    // the animation alone.
    float peak = 0;
    for (int i = 0; i < 42; ++i) {  // 0.7 s
        stepFrames(1);
        peak = std::max(peak, content->getScale());
    }
    EXPECT_NEAR(peak, 1.3f, 0.03f);
    EXPECT_FALSE(dialog->isShowing());
    // With removeOnClose false the dialog stays a child of the scene and just hides its content,
    // which is what allows the second show below.
    EXPECT_EQ(dialog->getParent(), scene());
    EXPECT_FALSE(content->isVisible());

    dialog->show(kYQModalDialogAnimationPop);
    EXPECT_TRUE(dialog->isShowing());
    EXPECT_TRUE(content->isEnabled());
    stepTime(0.45f);
    EXPECT_TRUE(dialog->isShown());
}

TEST_F(YQModalDialogTest, TouchesOutsideTheContentAreSwallowed) {
    int below = 0, outside = 0, inside = 0;
    QZLayer* under = QZLayer::create();
    under->setOnClick([&below](engine::Node*, QZTouchEvent*) { ++below; });
    scene()->addChild(under, 0);

    QZLayer* content = makeContent();
    content->setOnClick([&inside](engine::Node*, QZTouchEvent*) { ++inside; });
    YQModalDialog* dialog = makeDialog(content, false);

    // Hidden: the dialog takes nothing.
    touchBegin(1, Vec2(50, 50));
    touchEnd(1, Vec2(50, 50));
    EXPECT_EQ(below, 1);

    dialog->show(kYQModalDialogAnimationZoom);
    stepTime(0.6f);
    // No outside callback is set yet, so this shows that swallowing does not depend on one.
    touchBegin(1, Vec2(50, 50));
    touchEnd(1, Vec2(50, 50));
    EXPECT_EQ(below, 1) << "the dimmed area keeps the touch from the scene";

    dialog->setOnClickOutside([&outside](engine::Node*, QZTouchEvent*) { ++outside; });
    touchBegin(1, Vec2(50, 50));
    touchEnd(1, Vec2(50, 50));
    EXPECT_EQ(outside, 1);
    // (600, 400) is the content's position (500, 300) plus 100 on both axes, inside its touch
    // rectangle; (50, 50) lies well outside.
    touchBegin(1, Vec2(600, 400));
    touchEnd(1, Vec2(600, 400));
    EXPECT_EQ(inside, 1);
    EXPECT_EQ(outside, 1);
    EXPECT_EQ(below, 1);

    dialog->setClickOutsideClose(true);
    touchBegin(1, Vec2(50, 50));
    touchEnd(1, Vec2(50, 50));
    // No time is stepped after the tap: the content is disabled as soon as the close begins.
    EXPECT_FALSE(content->isEnabled()) << "closing";
}

TEST_F(YQModalDialogTest, BackKeyPressesTheCloseButtonOrCloses) {
    // No tagged button: the back key closes with the type of the show.
    {
        QZLayer* content = makeContent();
        YQModalDialog* dialog = makeDialog(content, false);
        int closed = 0;
        dialog->setOnDialogClose([&closed](YQModalDialog*) { ++closed; });
        back();
        EXPECT_EQ(closed, 0) << "a hidden dialog's catcher never answers";
        dialog->show(kYQModalDialogAnimationZoom);
        stepTime(0.6f);
        back();
        EXPECT_EQ(closed, 1);
        back();
        EXPECT_EQ(closed, 1) << "ignored during the close";
        // Taken out in mid-close, so that the second dialog is the one left to answer the back
        // key.
        dialog->removeFromParent();
    }
    // A 3104 button: pressed as a click, enabled and visible only.
    QZLayer* content = makeContent();
    // The button sits one level down, so it must be found among deeper descendants, and the holder
    // can later hide it without touching its own visible flag.
    QZLayer* holder = QZLayer::create();
    content->addChild(holder);
    QZLayer* no = QZLayer::create();
    no->setTag(YQModalDialog::kTagClose);
    int pressed = 0;
    // A null event tells a key press from a real touch, and the node passed is the button itself.
    no->setOnClick([&pressed](engine::Node* node, QZTouchEvent* event) {
        EXPECT_EQ(node->getTag(), YQModalDialog::kTagClose);
        EXPECT_EQ(event, nullptr);
        ++pressed;
    });
    holder->addChild(no);
    YQModalDialog* dialog = makeDialog(content, false);
    dialog->show(kYQModalDialogAnimationZoom);
    stepTime(0.6f);
    back();
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(dialog->isShown()) << "the button decides; the dialog does not close by itself";
    // Two separate cases: first the button is disabled but visible, then enabled under a hidden
    // parent. Neither press reaches it, and the dialog does not fall back to closing itself.
    no->setEnabled(false);
    back();
    holder->setVisible(false);
    no->setEnabled(true);
    back();
    EXPECT_EQ(pressed, 1) << "disabled or hidden: nothing";
    EXPECT_TRUE(dialog->isShown());

    dialog->setKeyEscapeClose(false);
    EXPECT_EQ(dialog->getBackKeyCatcher(), nullptr);
}

}  // namespace
