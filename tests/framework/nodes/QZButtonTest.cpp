/*
 * Drives a button with simulated touches and stepped time, and checks its scale, position, running
 * actions, click count, sounds, pressed picture and title. Two settings shape most tests: the
 * click type (1 pops on a click, 2 squashes while pressed) and the idle type, whose animation
 * repeats while the button is left alone. Click and press effects take over from the idle
 * animation, so the tests look up actions by tag to see which one is running and step past an
 * effect's end to see the idle one return. The class defaults and the sound table are shared
 * between tests, so the fixture resets them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../SpriteTestFixture.h"
#include "audio/AudioEngine.h"
#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "framework/nodes/QZButton.h"
#include "framework/utils/QZUtils.h"

using engine::AudioEngine;
using engine::Color3B;
using engine::Color4B;
using engine::Label;
using engine::Size;
using engine::Vec2;

namespace {

constexpr const char* kClickFile = "sound/Common_008.mp3";
// The key under which addEffect files the sound above: the file name without folder and extension.
constexpr const char* kClickKey = "Common_008";
// The button's centre; btn.png is 80 x 40, anchor (0.5, 0.5).
const Vec2 kAt(400, 300);

// Gives every test a click counter and the starting state of the shared settings. The sound table
// is reset on both sides of a test, the button defaults after it.
class QZButtonTest : public SpriteTestFixture {
  protected:
    void SetUp() override {
        SpriteTestFixture::SetUp();
        QZUtils::resetSoundForTests();
    }
    void TearDown() override {
        QZButton::resetDefaultsForTests();
        QZUtils::resetSoundForTests();
        SpriteTestFixture::TearDown();
    }

    // A running button at kAt counting its clicks.
    QZButton* addButton(int clickType, int idleType, float scaleX = 1, float scaleY = 1) {
        QZButton* b = QZButton::create("btn.png");
        // Position, scale and both types are set before the button enters the scene, so it starts
        // its idle animation with them already in place.
        b->setPosition(kAt);
        b->setScaleX(scaleX);
        b->setScaleY(scaleY);
        b->setClickAniType(clickType);
        b->setNormalAniType(idleType);
        b->setOnClick([this](engine::Node*, QZTouchEvent*) { ++clicks; });
        scene()->addChild(b);
        return b;
    }
    // A restarted idle animation may have run a frame: 0.02 covers that.
    static void expectScale(QZButton* b, float x, float y, float tolerance = 1e-3f) {
        EXPECT_NEAR(b->getScaleX(), x, tolerance);
        EXPECT_NEAR(b->getScaleY(), y, tolerance);
    }
    // The id of the latest sound still known to the mixer (ids only grow); 0 when none.
    static int newestEffect() {
        const std::vector<int> ids = AudioEngine::getInstance()->getAudioIds();
        return ids.empty() ? 0 : ids.back();
    }

    int clicks = 0;
};

// Defaults are read when a button is made: the first button keeps its own values after they
// change. The setters return the button, which is what lets them be chained.
TEST_F(QZButtonTest, ClassDefaultsApplyToButtonsMadeAfterwards) {
    QZButton* before = QZButton::create();
    EXPECT_EQ(before->getClickAniType(), 0);
    EXPECT_EQ(before->getNormalAniType(), 0);
    EXPECT_EQ(before->getClickSoundName(), "");
    EXPECT_TRUE(before->isKeepContentSize());

    QZButton::setDefaultClickAniType(1);
    QZButton::setDefaultNormalAniType(2);
    QZButton::setDefaultClickSoundName(kClickKey);
    QZButton* after = QZButton::create("btn.png");
    EXPECT_EQ(after->getClickAniType(), 1);
    EXPECT_EQ(after->getNormalAniType(), 2);
    EXPECT_EQ(after->getClickSoundName(), kClickKey);
    EXPECT_EQ(before->getClickAniType(), 0);
    EXPECT_EQ(after->setClickAniType(2)->setNormalAniType(3), after);
    EXPECT_EQ(QZButton::create("missing.png")->getContentSize(), Size())
        << "a missing image still gives a button";

    // Type 2 on a running button makes it move-able at once, and nothing here switches that off.
    QZButton* running = addButton(0, 0);
    EXPECT_FALSE(running->isMoveAble());
    running->setClickAniType(2);
    EXPECT_TRUE(running->isMoveAble());
    running->setClickAniType(0);
    EXPECT_TRUE(running->isMoveAble());
}

// Scales at chosen times of each idle animation, on a button saved at scale (2, 3): x follows the
// saved X scale, y the saved Y scale.
TEST_F(QZButtonTest, IdleAnimationsRepeatRelativeToTheSavedScale) {
    struct Step {
        float at;    // seconds since entering
        float x, y;  // factors of the saved scale
    };
    struct Case {
        int type;
        std::vector<Step> steps;
    };
    // Type 1 rests for 5 s, then pulses with peaks of 1.2, 1.15 and 1.1 at 5.1, 5.3 and 5.5 s. A
    // cycle lasts 5.6 s, so at 10.5 s it is still resting and the first peak returns at 5.1 + 5.6
    // = 10.7 s. Type 2 shrinks and recovers both axes every 2 s; type 3 narrows one axis at a
    // time.
    const std::vector<Case> cases = {
        {0, {{1, 1, 1}, {3, 1, 1}}},
        {1,
         {{4.9f, 1, 1},
          {5.1f, 1.2f, 1.2f},
          {5.2f, 1, 1},
          {5.3f, 1.15f, 1.15f},
          {5.5f, 1.1f, 1.1f},
          {10.5f, 1, 1},
          {10.7f, 1.2f, 1.2f}}},
        {2, {{1, 0.8f, 0.8f}, {2, 1, 1}, {3, 0.8f, 0.8f}}},
        {3, {{1, 0.95f, 1}, {2, 1, 0.95f}, {3, 0.95f, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        QZButton* b = addButton(0, c.type, 2, 3);
        EXPECT_EQ(b->getSavedScaleX(), 2);
        EXPECT_EQ(b->getSavedScaleY(), 3);
        // Type 0 means no idle animation, so no action with this tag may exist.
        EXPECT_EQ(b->getActionByTag(QZButton::kTagNormalAni) != nullptr, c.type != 0);
        float now = 0;
        for (const Step& s : c.steps) {
            // The listed times count from entering the scene, while stepTime advances by a
            // difference, so the time already passed is taken off.
            stepTime(s.at - now);
            now = s.at;
            SCOPED_TRACE(s.at);
            // The unequal scales show up an axis mix-up: type 3 at 1 s must give x = 2 * 0.95 =
            // 1.9 and y = 3.
            expectScale(b, 2 * s.x, 3 * s.y);
        }
        // Takes the button off the scene so that it does not animate alongside the next case's
        // button at the same place.
        b->removeFromParent();
    }
}

TEST_F(QZButtonTest, PopRefusesClicksWhileItRunsAndPlaysTheClickSound) {
    // The sound has to be registered first; the button then refers to it by key.
    QZUtils::addEffect(kClickFile);
    QZButton* b = addButton(1, 2);
    b->setClickSoundName(kClickKey);

    // One accepted tap does four things at once: it fires the callback, plays the sound once at
    // full volume, starts the pop and stops the idle animation.
    tap(1, kAt);
    EXPECT_EQ(clicks, 1);
    const int first = newestEffect();
    ASSERT_GT(first, 0);
    EXPECT_EQ(AudioEngine::getInstance()->getFile(first), kClickFile);
    EXPECT_FALSE(AudioEngine::getInstance()->isLoop(first));
    EXPECT_FLOAT_EQ(AudioEngine::getInstance()->getVolume(first), 1.0f);
    EXPECT_NE(b->getActionByTag(QZButton::kTagClickPop), nullptr);
    EXPECT_EQ(b->getActionByTag(QZButton::kTagNormalAni), nullptr) << "the pop stops the idle animation";

    // 0.2 s is still within the pop.
    stepTime(0.2f);
    tap(2, kAt);
    EXPECT_EQ(clicks, 1) << "a click during the pop is dropped";
    EXPECT_EQ(newestEffect(), first) << "and plays no sound";

    // Now 0.65 s after the first tap, the pop has ended and the button accepts clicks again.
    stepTime(0.45f);
    EXPECT_EQ(b->getActionByTag(QZButton::kTagClickPop), nullptr);
    EXPECT_NE(b->getActionByTag(QZButton::kTagNormalAni), nullptr) << "the idle animation is back";
    expectScale(b, 1, 1, 0.02f);
    tap(3, kAt);
    EXPECT_EQ(clicks, 2);
    const int second = newestEffect();
    EXPECT_GT(second, first);

    // An unknown sound key plays nothing; the click still fires.
    stepTime(0.7f);
    b->setClickSoundName("no_such_key");
    // The 0.7 s step before this lets the second pop finish; otherwise the tap would be refused
    // and the count would stay at 2.
    tap(4, kAt);
    EXPECT_EQ(clicks, 3);
    // Not an equality, because the earlier sound may have ended and left the mixer, which gives a
    // smaller id or 0. A new sound would have a larger id.
    EXPECT_LE(newestEffect(), second);
}

TEST_F(QZButtonTest, PressSquashFollowsTheFingerAndTheButtonNeverMoves) {
    QZButton* b = addButton(2, 2);
    int willMove = 0;
    // Returning true agrees to the move, and the button must still stay where it is: with click
    // type 2 the drag only drives the squash.
    b->setOnWillMoveTo([&](engine::Node*, QZTouchEvent*) {
        ++willMove;
        return true;
    });
    EXPECT_TRUE(b->isMoveAble());

    touchBegin(1, kAt);
    EXPECT_NE(b->getActionByTag(QZButton::kTagPressSquash), nullptr);
    EXPECT_EQ(b->getActionByTag(QZButton::kTagNormalAni), nullptr);
    // After 0.15 s the squash has reached its end: wider at 1.1, lower at 0.8.
    stepTime(0.15f);
    expectScale(b, 1.1f, 0.8f);

    // The button is 80 wide, so 200 to the right of its centre is well outside, while the 10 used
    // further down is inside.
    touchMove(1, kAt + Vec2(200, 0));
    EXPECT_NE(b->getActionByTag(QZButton::kTagSpringBack), nullptr) << "leaving springs it back";
    stepTime(0.7f);
    expectScale(b, 1, 1);
    EXPECT_EQ(b->getActionByTag(QZButton::kTagNormalAni), nullptr)
        << "no idle animation while the finger is down";

    // Coming back in with the same touch presses the button again, without a new touch begin.
    touchMove(1, kAt + Vec2(10, 0));
    stepTime(0.15f);
    expectScale(b, 1.1f, 0.8f);
    EXPECT_EQ(b->getPosition(), kAt);
    EXPECT_GE(willMove, 2) << "the will-move-to callback still fires";

    touchEnd(1, kAt + Vec2(10, 0));
    EXPECT_NE(b->getActionByTag(QZButton::kTagSpringBack), nullptr);
    // The idle animation may already have run for a frame when the spring ends, hence the wider
    // tolerance.
    stepTime(0.55f);
    expectScale(b, 1, 1, 0.02f);
    EXPECT_NE(b->getActionByTag(QZButton::kTagNormalAni), nullptr)
        << "the release restarts the idle animation";
    EXPECT_EQ(b->getPosition(), kAt);
}

TEST_F(QZButtonTest, PressSquashReleaseOutsideLeavesTheIdleAnimationStopped) {
    QZButton* b = addButton(2, 3);
    touchBegin(1, kAt);
    // Leaving starts the spring back to normal size. The release then happens outside, so it
    // neither counts as a click nor restarts the idle animation.
    touchMove(1, kAt + Vec2(200, 0));
    touchEnd(1, kAt + Vec2(200, 0));
    stepTime(1.0f);
    expectScale(b, 1, 1);
    EXPECT_EQ(b->getActionByTag(QZButton::kTagNormalAni), nullptr);
    EXPECT_EQ(clicks, 0);
    // Setting the type restarts the animation even though the value is the same as before.
    b->setNormalAniType(3);
    EXPECT_NE(b->getActionByTag(QZButton::kTagNormalAni), nullptr) << "a new idle type restarts it";
}

TEST_F(QZButtonTest, JumpReplacesTheIdleAnimationAndAPopStopsIt) {
    QZButton* b = addButton(1, 2);
    b->playJumpAni();
    EXPECT_EQ(b->getActionByTag(QZButton::kTagNormalAni), nullptr);
    stepTime(0.3f);
    // A bob takes 1.2 s: up 5 at 0.3 s, down 5 at 0.9 s, back at the start at 1.2 s.
    EXPECT_NEAR(b->getPositionY(), kAt.y + 5, 1e-3f);
    stepTime(0.6f);
    EXPECT_NEAR(b->getPositionY(), kAt.y - 5, 1e-3f);
    // From 0.9 s this finishes the first bob (0.3), runs two more (2 * 1.2), sits out the rest
    // (3.0) and goes 0.3 into the next round, where the button is at its top again.
    stepTime(0.3f + 2 * 1.2f + 3.0f + 0.3f);
    EXPECT_NEAR(b->getPositionY(), kAt.y + 5, 1e-3f) << "three bobs and a 3 s rest, then again";

    // The return value tells whether the pop was started. A running jump is stopped by it, but a
    // running pop is not restarted.
    EXPECT_TRUE(b->playClickAniScale());
    EXPECT_EQ(b->getActionByTag(QZButton::kTagJump), nullptr);
    EXPECT_FALSE(b->playClickAniScale()) << "refused while the pop runs";
}

TEST_F(QZButtonTest, RefusedTouchUndoesTheSquash) {
    QZButton* b = addButton(2, 2);
    // The callback turns the touch down, so the squash must be gone and the idle animation running
    // right after touchBegin.
    b->setOnTouchAble([](engine::Node*, QZTouchEvent*) { return false; });
    touchBegin(1, kAt);
    EXPECT_EQ(b->getActionByTag(QZButton::kTagPressSquash), nullptr);
    EXPECT_NE(b->getActionByTag(QZButton::kTagNormalAni), nullptr);
    stepTime(0.3f);
    // A squash would widen x to 1.1, so a value below 1 can only come from the idle animation's
    // shrinking.
    EXPECT_LT(b->getScaleX(), 1.0f) << "breathing again, not squashed";
    touchEnd(1, kAt);
}

TEST_F(QZButtonTest, LeavingMidAnimationKeepsTheSavedScale) {
    QZButton* b = addButton(0, 2);
    stepTime(0.5f);
    ASSERT_LT(b->getScaleX(), 0.95f);
    // The scene holds the button's reference, so without this retain the removal could destroy it
    // before it is added again.
    b->retain();
    b->removeFromParent();
    expectScale(b, 1, 1);
    scene()->addChild(b);
    b->release();
    // Had the shrunken scale been saved on leaving, the idle animation would run relative to it
    // and end below 0.8 in the last check.
    EXPECT_EQ(b->getSavedScaleX(), 1.0f);
    stepTime(1.0f);
    expectScale(b, 0.8f, 0.8f);
}

TEST_F(QZButtonTest, PressedPictureKeepsTheButtonSize) {
    QZButton* b = addButton(0, 0);
    // An explicit size that matches neither picture: btn.png is 80 x 40 and btn_s.png is 100 x 50.
    // Swapping them on press and release must not change it.
    b->setContentSize(Size(200, 80));
    // The suffix goes in before the extension, turning btn.png into btn_s.png.
    b->setSelectedSpriteSuffix("_s", nullptr, false);
    touchBegin(1, kAt);
    EXPECT_EQ(b->getSpriteFileName(), "btn_s.png");
    EXPECT_EQ(b->getScale9Sprite()->getOriginalSize(), Size(100, 50));
    EXPECT_EQ(b->getContentSize(), Size(200, 80));
    touchEnd(1, kAt);
    EXPECT_EQ(b->getSpriteFileName(), "btn.png");
    EXPECT_EQ(b->getContentSize(), Size(200, 80));
}

TEST_F(QZButtonTest, TitleLabel) {
    QZButton* b = QZButton::create("btn.png");
    b->setTitle("OK");
    Label* label = b->getTitleControl();
    ASSERT_NE(label, nullptr);
    // The title lives in the protected node, so it is not among the button's ordinary children. It
    // is placed at the centre of the 80 x 40 button, (40, 20).
    EXPECT_EQ(label->getParent(), b->getProtectedNode());
    EXPECT_EQ(label->getLocalZOrder(), 1);
    EXPECT_EQ(label->getPosition(), Vec2(40, 20));
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->getString(), "OK");
    b->setTitle("");
    EXPECT_FALSE(label->isVisible());
    // Null is accepted and acts like an empty string.
    b->setTitle(nullptr);
    EXPECT_EQ(label->getString(), "");

    // Once a label exists the font arguments are not applied either: the label keeps font type
    // None, and only setTitleColor changes its colour.
    b->setTitle("Other", "fonts/DejaVuSans.ttf", 30, Color3B(255, 0, 0));
    EXPECT_EQ(b->getTitleControl(), label) << "an existing title is not replaced";
    EXPECT_EQ(label->getFontType(), Label::FontType::None);
    b->setTitleColor(Color3B(1, 2, 3));
    EXPECT_EQ(label->getColor(), Color3B(1, 2, 3));
}

TEST_F(QZButtonTest, TitleFontsAndSizes) {
    struct Case {
        const char* name;
        bool ttf;
        float size;  // the label's size after setTitleFontSize(20.7)
    };
    const std::vector<Case> cases = {{"TTF: whole sizes", true, 20}, {"system font: as given", false, 20.7f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QZButton* b = QZButton::create("btn.png");
        b->setContentSize(Size(120, 60));
        if (c.ttf)
            b->setTitle("Go", "fonts/DejaVuSans.ttf", 30, Color3B(255, 0, 0));
        else
            b->setTitleSystemFont("Go", "DejaVu Sans", 30, Color3B(255, 0, 0));
        Label* label = b->getTitleControl();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getFontType(), c.ttf ? Label::FontType::TTF : Label::FontType::System);
        EXPECT_EQ(label->getTextColor(), Color4B(255, 0, 0, 255));
        EXPECT_EQ(label->getPosition(), Vec2(60, 30));
        EXPECT_EQ(label->getParent(), b->getProtectedNode());
        EXPECT_EQ(label->getLocalZOrder(), 1);
        // The fraction is cut off for a TTF font, 20.7 to 20, and kept for a system font.
        b->setTitleFontSize(20.7f);
        if (c.ttf)
            EXPECT_FLOAT_EQ(label->getTTFConfig().fontSize, c.size);
        else
            EXPECT_FLOAT_EQ(label->getSystemFontSize(), c.size);

        // The title was centred in 120 x 60 when it was made, at (60, 30). A later resize has to
        // leave it there.
        b->setContentSize(Size(400, 400));
        EXPECT_EQ(label->getPosition(), Vec2(60, 30)) << "later sizes do not move the title";
    }
    // A font that cannot be loaded gives no title label.
    QZButton* b = QZButton::create("btn.png");
    b->setTitle("x", "fonts/none.ttf", 20, Color3B(0, 0, 0));
    EXPECT_EQ(b->getTitleControl(), nullptr);
    // The failed title did not leave the button stuck: setting a loadable font creates the label,
    // even without a text.
    b->setTitleFont("fonts/DejaVuSans.ttf");
    ASSERT_NE(b->getTitleControl(), nullptr);
    EXPECT_EQ(b->getTitleControl()->getTTFConfig().fontFilePath, "fonts/DejaVuSans.ttf");
}

}  // namespace
