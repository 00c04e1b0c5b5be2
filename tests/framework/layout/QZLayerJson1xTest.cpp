// The first dialect's reader over the stand-in pack's layouts (every kind, anchor-relative
// positions, sprite sheets, animations) and over damaged files the test writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LayoutTestFixture.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "framework/layout/QZJsonAnimation.h"
#include "framework/layout/QZLayerJson1x.h"
#include "framework/lists/QZHScrollLayer.h"
#include "framework/lists/QZVScrollLayer.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "skeleton/Skeleton.h"
#include "skeleton/Skin.h"

using namespace engine;

namespace {

// Judges the reader by what a caller can ask of a finished layout: nodes looked up by name, their
// properties, animations answered by name, and the messages in the log. A layout comes from a pack
// file or from JSON text a test writes, goes through the reader's create and then the fixture's
// show, and tests about time step the clock before they look. The helper for damaged files wraps a
// sound root panel round the part a case spells out. Tests load their own layouts, but inside one
// test the order matters, since later checks build on animations started or stopped before.
class QZLayerJson1xTest : public LayoutTest {
  protected:
    QZLayerJson1x* kinds() { return show(QZLayerJson1x::create("fixtures/layouts/kinds1.json")); }

    // A first-dialect file: a root panel (anchor (0, 0)) holding `children`, and `animations`.
    std::string layoutText(const std::string& children, const std::string& animations = "[]",
                           const std::string& rootClass = "Panel") {
        // The arguments are spliced in as raw text without escaping, so children and animations
        // must be complete JSON arrays, brackets included. The root class goes in twice, beside
        // the options and inside them, so that both places agree.
        return R"({"widgetTree": {"classname": ")" + rootClass + R"(", "options": {"classname": ")" +
               rootClass +
               R"(", "name": "root", "width": 400, "height": 300, "anchorPointX": 0, "anchorPointY": 0, "tag": 5},
               "children": )" +
               children + R"(}, "animation": {"actionlist": )" + animations + "}}";
    }
};

// Walks one layout that holds the node kinds side by side. Pointers used many times are asserted
// first, because a failed expectation would carry on and dereference null.
TEST_F(QZLayerJson1xTest, ReadsEveryKindWithPositionsFromTheParentsAnchor) {
    QZLayerJson1x* layout = kinds();
    ASSERT_NE(layout, nullptr);
    // The registry keeps reading order, a container before its content: "child" follows "box" and
    // "row1" follows "list". Two nodes named "twin" take two entries, so a repeated name replaces
    // nothing.
    const std::vector<std::string> expected = {"box",       "child", "pic",   "btn",    "label",
                                               "autoLabel", "girl",  "score", "scroll", "list",
                                               "row1",      "pages", "twin",  "twin"};
    // This has to stop the test on a mismatch, since the loop below indexes the expected names by
    // the layout's own count and would run past their end if the layout had more nodes.
    ASSERT_EQ(layout->getSubNodeCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < layout->getSubNodeCount(); ++i)
        EXPECT_EQ(layout->getSubKeyByIndex(i), expected[i]) << i;
    EXPECT_EQ(layout->getContentSize(), Size(800, 600));
    EXPECT_FALSE(layout->isSpriteFrameMode());

    // x 10, y 0 under a 200 x 100 panel anchored at its middle.
    EXPECT_EQ(layout->getSubNode("child")->getPosition(), Vec2(110, 50));
    // The clip rectangle starts at the panel's own corner and takes its 200 x 100 size, so it is
    // in the panel's coordinates and not shifted by the anchor that moved the child by (100, 50).
    EXPECT_TRUE(layout->getSubLayer("box")->isClipAreaEnabled());
    EXPECT_EQ(layout->getSubLayer("box")->getClipRect(), Rect(0, 0, 200, 100));

    QZSprite* pic = layout->getSubSprite("pic");
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->getPosition(), Vec2(100, 100));
    EXPECT_EQ(pic->getColor(), Color3B(0, 255, 0));
    EXPECT_EQ(pic->getOpacity(), 128);
    EXPECT_TRUE(pic->isFlippedX());
    EXPECT_EQ(pic->getContentSize(), Size(30, 30));  // "ignoreSize" false
    EXPECT_EQ(pic->getTag(), 4);
    EXPECT_EQ(pic->getLocalZOrder(), 3);
    EXPECT_FLOAT_EQ(pic->getScaleX(), 2);
    EXPECT_FLOAT_EQ(pic->getScaleY(), 0.5f);
    EXPECT_FLOAT_EQ(pic->getRotation(), 15);
    EXPECT_EQ(pic->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_TRUE(pic->isCascadeColorEnabled() && pic->isCascadeOpacityEnabled());
    EXPECT_EQ(layout->getSubNode("twin")->getPosition(), Vec2(1, 1));

    QZButton* button = layout->getSubButton("btn");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getNormalFileName(), "fixtures/layouts/btn.png");
    EXPECT_EQ(button->getSelectedFileName(), "fixtures/layouts/btn_p.png");
    EXPECT_EQ(button->getDisabledFileName(), "fixtures/layouts/btn_d.png");
    // This button has a pressed picture of its own, and both press effects, fading and tinting,
    // are expected to be off.
    EXPECT_FALSE(button->getEffectOpacityEnabled() || button->getEffectColorEnabled());
    ASSERT_NE(button->getTitleControl(), nullptr);
    EXPECT_EQ(button->getTitleControl()->getString(), "Go");

    // Both area sides non-zero: whole-number dimensions; one side 0: automatic.
    Label* label = layout->getSubLabel("label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getDimensions(), Size(120, 40));
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::RIGHT);
    EXPECT_EQ(label->getVerticalAlignment(), TextVAlignment::BOTTOM);
    EXPECT_EQ(label->getFontType(), Label::FontType::TTF);
    EXPECT_FLOAT_EQ(label->getTTFConfig().fontSize, 22);
    EXPECT_EQ(label->getString(), "Hello");
    Label* automatic = layout->getSubLabel("autoLabel");
    // Zero dimensions leave the label to size itself from its text, which is why the check on the
    // content width below asks for more than 0 and not for a fixed number that would depend on the
    // system font.
    EXPECT_EQ(automatic->getDimensions(), Size(0, 0));
    EXPECT_EQ(automatic->getFontType(), Label::FontType::System);
    EXPECT_GT(automatic->getContentSize().width, 0);

    QZSkeletonAnimation* girl = layout->getSubSkeleton("girl");
    ASSERT_NE(girl, nullptr);
    EXPECT_EQ(girl->getSkeleton()->getSkin()->getName(), "skin001");
    EXPECT_EQ(girl->getPlayingAnimationName(0), "aniTalk");
    EXPECT_TRUE(girl->isAnimationLoop(0));
    EXPECT_EQ(girl->getCustomizeTouchRect().size, Size(200, 400));

    EXPECT_EQ(layout->getSubLabel("score")->getBMFontFilePath(), "fonts/numbers.fnt");
    // The typed lookup returns the common base of both scroll directions, so the cast is what
    // tells a vertical layer from a horizontal one.
    EXPECT_NE(dynamic_cast<QZVScrollLayer*>(layout->getSubScrollLayer("scroll")), nullptr);
    EXPECT_TRUE(layout->getSubScrollLayer("scroll")->isClipAreaEnabled());
    EXPECT_NE(dynamic_cast<QZVScrollLayer*>(layout->getSubScrollLayer("list")), nullptr);
    EXPECT_NE(dynamic_cast<QZHScrollLayer*>(layout->getSubScrollLayer("pages")), nullptr);
    // Paging is a flag on the scroll layer and not a class of its own; the plain list must leave
    // it off.
    EXPECT_TRUE(layout->getSubScrollLayer("pages")->pageMode);
    EXPECT_FALSE(layout->getSubScrollLayer("list")->pageMode);
    // The list's first row stood 10 points above the list's top.
    EXPECT_FLOAT_EQ(layout->getSubNode("row1")->getPositionY(), 70);
    // Animations of this dialect are held as named objects in the layout, so the timeline getter
    // answers null even though this file does have animations.
    EXPECT_EQ(layout->getActionTimeline(), nullptr);
}

// Follows animations through time on one layout. The questions about length, looping and playing
// accept a null or unknown name and answer 0 or false, so callers need not check a name first.
TEST_F(QZLayerJson1xTest, AnimationsPlayStopAndAnswerByName) {
    QZLayerJson1x* layout = kinds();
    ASSERT_NE(layout, nullptr);
    EXPECT_FLOAT_EQ(layout->getAnimationDuration("show"), 3.0f);
    EXPECT_FLOAT_EQ(layout->getAnimationDuration("spin"), 2.0f);  // the longer of 20 and 40 x 0.05 s
    EXPECT_FLOAT_EQ(layout->getAnimationDuration("still"), 0);
    EXPECT_FLOAT_EQ(layout->getAnimationDuration(nullptr), 0);
    EXPECT_FLOAT_EQ(layout->getAnimationDuration("absent"), 0);
    EXPECT_TRUE(layout->isAnimationLoop("spin"));
    EXPECT_FALSE(layout->isAnimationLoop("show"));
    EXPECT_FALSE(layout->isAnimationLoop("absent"));
    EXPECT_FALSE(layout->isAnimationPlaying("show"));
    EXPECT_EQ(layout->playAnimation("absent", true, false, nullptr, nullptr), nullptr);

    QZSprite* pic = layout->getSubSprite("pic");
    // With no callbacks the call returns null for an animation that exists, just as it did for
    // "absent" above. The return value therefore does not show whether anything started;
    // isAnimationPlaying does.
    EXPECT_EQ(layout->playAnimation("show", false, false, nullptr, nullptr), nullptr);
    EXPECT_TRUE(layout->isAnimationPlaying("show"));
    stepFrames(1);
    EXPECT_LT(pic->getOpacity(), 40);  // the first frame jumps to opacity 0 at once
    stepTime(1.0f);
    EXPECT_GT(pic->getOpacity(), 250);
    // One frame, 1.0 s and 2.1 s add up to a little over 3.1 s, past the 3.0 s length of "show",
    // so the node must stand at its last position and the animation must have ended.
    stepTime(2.1f);
    EXPECT_EQ(pic->getPosition(), Vec2(200, 100));
    EXPECT_FALSE(layout->isAnimationPlaying("show"));

    // Frames count from the parent's anchor point as node positions do.
    layout->playAnimation("child", false, false, nullptr, nullptr);
    stepTime(1.1f);
    // The parent's anchor adds (100, 50) here as it did on loading, so the frame itself holds (20,
    // 10). Without the shift the node would jump when the animation starts.
    EXPECT_EQ(layout->getSubNode("child")->getPosition(), Vec2(120, 60));

    // Looping animations run until stopped; one of zero length shows its frame and never spins.
    layout->playAllAnimation(false, false, nullptr, nullptr);
    // Five seconds are two and a half rounds of the 2 s "spin", so it can still be playing only if
    // it repeats.
    stepTime(5.0f);
    EXPECT_TRUE(layout->isAnimationPlaying("spin"));
    EXPECT_TRUE(layout->isAnimationPlaying("still"));
    EXPECT_EQ(layout->getSubNode("score")->getOpacity(), 100);
    layout->stopAnimation("spin");
    EXPECT_FALSE(layout->isAnimationPlaying("spin"));
    EXPECT_TRUE(layout->isAnimationPlaying("still"));
    layout->stopAllAnimation();
    EXPECT_FALSE(layout->isAnimationPlaying("still"));
    // Stopping an unknown name must simply do nothing. No expectation follows; coming through the
    // call is the check.
    layout->stopAnimation("absent");
}

// Separates the two ways of starting: with the second argument false an unrelated action on the
// node survives, with true it is removed. The animation's own actions are kept and run again
// instead of being built anew.
TEST_F(QZLayerJson1xTest, PlayingStopsByTagOrEverythingAndRestartsTheSameActions) {
    QZLayerJson1x* layout = kinds();
    ASSERT_NE(layout, nullptr);
    QZSprite* pic = layout->getSubSprite("pic");
    // Stands for an action that belongs to someone else. Its 30 s are far longer than the time
    // stepped below, so if it disappears it was stopped and did not just run out.
    pic->runAction(DelayTime::create(30))->setTag(99);
    layout->playAnimation("show", false, false, nullptr, nullptr);
    EXPECT_NE(pic->getActionByTag(99), nullptr);
    const QZJsonAnimation* show = layout->getJsonAnimation("show");
    ASSERT_NE(show, nullptr);
    ASSERT_EQ(show->getNodeCount(), 1u);
    Action* action = show->getAction(0);
    // The node runs the very object the animation holds, under tag 11. That tag is what later
    // marks the animation as playing.
    EXPECT_EQ(pic->getActionByTag(11), action);

    // Playing again restarts the same action from its first frame.
    stepTime(1.0f);
    layout->playAnimation("show", false, false, nullptr, nullptr);
    EXPECT_EQ(pic->getActionByTag(11), action);
    stepFrames(1);
    // After 1 s the opacity was already high, so a low value one frame after the second start
    // shows that the action went back to its beginning and did not continue.
    EXPECT_LT(pic->getOpacity(), 40);
    EXPECT_NE(pic->getActionByTag(99), nullptr);
    layout->playAnimation("show", true, false, nullptr, nullptr);
    EXPECT_EQ(pic->getActionByTag(99), nullptr);

    // Any action with the animation's tag counts as playing it, also one started elsewhere.
    layout->stopAllAnimation();
    EXPECT_FALSE(layout->isAnimationPlaying("show"));
    // This delay has nothing to do with the animation except its tag, and that is enough. Code
    // that gives its own actions a tag used by an animation will make that animation look busy.
    pic->runAction(DelayTime::create(1))->setTag(11);
    EXPECT_TRUE(layout->isAnimationPlaying("show"));
}

// The numbers tested mostly follow rows of three starting at 1, in the order in, out, in-out: 14
// is the second of the fifth row, quint out. The row 22 to 24 is mixed and must stay so, with 22
// elastic and 23 and 24 back.
TEST_F(QZLayerJson1xTest, EasingComesFromTheTweenType) {
    auto eased = [](int type) {
        // A new move is made for each call and returned beside the result, so a test can tell a
        // wrapped action from one handed back untouched.
        ActionInterval* move = MoveTo::create(1, Vec2(1, 1));
        return std::make_pair(move, QZLayerJson1x::easeByTweenType(move, type));
    };
    EXPECT_NE(dynamic_cast<EaseSineIn*>(eased(1).second), nullptr);
    EXPECT_NE(dynamic_cast<EaseQuadInOut*>(eased(6).second), nullptr);
    EXPECT_NE(dynamic_cast<EaseQuintOut*>(eased(14).second), nullptr);
    EXPECT_NE(dynamic_cast<EaseExponentialIn*>(eased(16).second), nullptr);
    EXPECT_NE(dynamic_cast<EaseCircInOut*>(eased(21).second), nullptr);
    EXPECT_NE(dynamic_cast<EaseElasticIn*>(eased(22).second), nullptr);
    EXPECT_FLOAT_EQ(static_cast<EaseElasticIn*>(eased(22).second)->getPeriod(), 0.3f);
    EXPECT_NE(dynamic_cast<EaseBackOut*>(eased(23).second), nullptr);
    EXPECT_NE(dynamic_cast<EaseBackInOut*>(eased(24).second), nullptr);
    EXPECT_NE(dynamic_cast<EaseBounceIn*>(eased(25).second), nullptr);
    EXPECT_NE(dynamic_cast<EaseBounceInOut*>(eased(27).second), nullptr);
    // Values just outside the range on both sides, 0 and 28, and ones further off give back the
    // same pointer, which means plain linear movement.
    for (int plain : {0, 28, -1, 1000}) {
        auto pair = eased(plain);
        EXPECT_EQ(pair.first, pair.second) << plain;
    }
}

// A picture's path has two meanings: a frame name when sheets were loaded, a file name otherwise.
// The mode flag and the picture must agree, or pictures would be looked up in the wrong place.
TEST_F(QZLayerJson1xTest, SpriteSheetsMakePicturesFrameNames) {
    QZLayerJson1x* sheet = show(QZLayerJson1x::create("fixtures/dialog/layout1.json"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isSpriteFrameMode());
    EXPECT_EQ(sheet->getSubSprite("framed")->getContentSize(), Size(60, 60));

    // Two sheets but one picture: no sheet is loaded and the names are files.
    const std::string path =
        writeFile("uneven.json", R"({"textures": ["a.plist", "b.plist"], "texturesPng": ["a.png"],
        "widgetTree": {"classname": "Panel", "options": {"classname": "Panel", "name": "root"}, "children": [
          {"classname": "ImageView", "options": {"classname": "ImageView", "name": "pic",
           "fileNameData": {"path": "fixtures/layouts/pic.png"}}}]}})");
    QZLayerJson1x* uneven = show(QZLayerJson1x::create(path.c_str()));
    ASSERT_NE(uneven, nullptr);
    EXPECT_FALSE(uneven->isSpriteFrameMode());
    EXPECT_NE(uneven->getSubSprite("pic")->getTexture(), nullptr);
}

// Fills one layer three times from two files. The names overlap on purpose: "show" exists in both,
// "spin" only in the second, so both mixing and leftovers would be noticed.
TEST_F(QZLayerJson1xTest, ReadingAgainForgetsTheEarlierAnimationsAndSheets) {
    QZLayerJson1x* layout = show(QZLayerJson1x::create("fixtures/dialog/layout1.json"));
    ASSERT_NE(layout, nullptr);
    ASSERT_NE(layout->getJsonAnimation("show"), nullptr);
    ASSERT_TRUE(layout->initFromJsonFile("fixtures/layouts/kinds1.json"));
    EXPECT_FALSE(layout->isSpriteFrameMode());
    EXPECT_NE(layout->getJsonAnimation("spin"), nullptr);
    // "show" of the new file animates the new file's node only.
    const QZJsonAnimation* show = layout->getJsonAnimation("show");
    ASSERT_EQ(show->getNodeCount(), 1u);
    // An entry left from the first file would point at a node the layer no longer holds, so the
    // single node must be the one registered now.
    EXPECT_EQ(show->getNode(0), layout->getSubNode("pic"));
    ASSERT_TRUE(layout->initFromJsonFile("fixtures/dialog/layout1.json"));
    EXPECT_EQ(layout->getJsonAnimation("spin"), nullptr);
    // Runs whatever animations remain after the last reading for a second. An action still tied to
    // a removed node would come to light here, though nothing is compared afterwards.
    layout->playAllAnimation(false, false, nullptr, nullptr);
    stepTime(1.0f);
}

TEST_F(QZLayerJson1xTest, DamagedFilesAreLoggedAndReadAsFarAsTheyGo) {
    // A sound picture placed beside the damage. Finding it afterwards proves that the reader
    // skipped the bad part and went on.
    const std::string kept =
        R"({"classname": "ImageView", "options": {"classname": "ImageView", "name": "kept", "x": 5}})";
    // The name is used both for the failure trace and for the file on disk; "logged" is a part of
    // the expected message, not the whole line.
    struct Case {
        const char* name;
        std::string text;
        bool loads;
        const char* logged;
    } cases[] = {
        {"second dialect", R"({"Content": {"Content": {"ObjectData": {}}}})", false,
         "not a layout of the first dialect"},
        {"root of another class", layoutText("[" + kept + "]", "[]", "ImageView"), true,
         "the root \"root\" is not a \"Panel\""},
        {"unknown class",
         layoutText(R"([{"classname": "CheckBox", "options": {"classname": "CheckBox", "name": "cb"},
                         "children": [)" +
                    kept + "]}, " + kept + "]"),
         true, "of unknown class \"CheckBox\""},
        {"skeleton property not JSON",
         layoutText(R"([{"classname": "YQSpineView", "options": {"classname": "YQSpineView", "name": "ghost",
                         "customProperty": "{JsonFile: girl"}}, )" +
                    kept + "]"),
         true, "skeleton \"ghost\" has no readable \"customProperty\""},
        {"skeleton without its atlas",
         layoutText(R"([{"classname": "YQSpineView", "options": {"classname": "YQSpineView", "name": "ghost",
                         "customProperty": "{\"JsonFile\": \"fixtures/skeleton/girl.json\"}"}}, )" +
                    kept + "]"),
         true, "no readable \"customProperty\" with both files"},
        {"alignment out of range",
         layoutText(
             R"([{"classname": "Label", "options": {"classname": "Label", "name": "text", "hAlignment": 7,
                         "text": "x"}}, )" +
             kept + "]"),
         true, "hAlignment 7 is no alignment"},
        {"frames out of order and unknown nodes",
         layoutText("[" + kept + "]", R"([{"name": "a", "actionnodelist": [
                {"name": "nobody", "actionframelist": [{"frameid": 0}]},
                {"name": "kept", "ActionTag": 3, "actionframelist": [{"frameid": 10}, {"frameid": 4}]}]}])"),
         true, "frame 4 of \"kept\" comes after frame 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this a message from an earlier case could satisfy the check for the current one.
        Log::clear();
        const std::string path = writeFile(std::string(c.name) + ".json", c.text);
        QZLayerJson1x* layout = show(QZLayerJson1x::create(path.c_str()));
        EXPECT_EQ(layout != nullptr, c.loads);
        EXPECT_TRUE(Log::contains(c.logged)) << c.logged;
        if (!layout) continue;
        ASSERT_NE(layout->getSubNode("kept"), nullptr);
        // In the unknown-class case another "kept" sits under the CheckBox. The one found must
        // hang directly on the layout, as the sibling after the CheckBox does.
        EXPECT_EQ(layout->getSubNode("kept")->getParent(), layout);
        EXPECT_EQ(layout->getSubNode("ghost"), nullptr);
        EXPECT_EQ(layout->getSubNode("cb"), nullptr);
    }
    // The root's options were not applied: the layer keeps its size, anchor and tag.
    QZLayerJson1x* other = show(QZLayerJson1x::create((dir + "root of another class.json").c_str()));
    // The text gives the root tag 5 and 400 x 300, so seeing neither shows that options of a root
    // of the wrong class are ignored while its children are still read.
    EXPECT_NE(other->getTag(), 5);
    EXPECT_NE(other->getContentSize(), Size(400, 300));
    EXPECT_EQ(other->getSubLabel("text"), nullptr);
    QZLayerJson1x* centred = show(QZLayerJson1x::create((dir + "alignment out of range.json").c_str()));
    // An alignment number outside the known ones falls back to centre, and the label itself is
    // kept.
    EXPECT_EQ(centred->getSubLabel("text")->getHorizontalAlignment(), TextHAlignment::CENTER);
    QZLayerJson1x* frames =
        show(QZLayerJson1x::create((dir + "frames out of order and unknown nodes.json").c_str()));
    EXPECT_TRUE(Log::contains("names node \"nobody\", which the layout lacks"));
    // Without "unittime" a frame lasts 0.1 s, so frame 10 ends at 1.0 s; the step back to frame 4
    // counts as 0 and not as minus 0.6 s.
    EXPECT_FLOAT_EQ(frames->getAnimationDuration("a"), 1.0f);  // frame 4 lasts no time after frame 10
    frames->playAnimation("a", false, false, nullptr, nullptr);
    stepTime(2.0f);
    EXPECT_FALSE(frames->isAnimationPlaying("a"));

    // "unittime" absent: frames 0, 10 and 30 are steps of 0, 1 and 2 s, 3 s in all.
    const std::string plain =
        writeFile("plain.json", layoutText("[" + kept + "]", R"([{"name": "a", "actionnodelist": [
        {"name": "kept", "actionframelist": [{"frameid": 0}, {"frameid": 10}, {"frameid": 30}]}]}])"));
    EXPECT_FLOAT_EQ(show(QZLayerJson1x::create(plain.c_str()))->getAnimationDuration("a"), 3.0f);
}

// Goes through the base class, which has to look into the file to pick the reader. The play calls
// through the base pointer return null here, as no callbacks are given.
TEST_F(QZLayerJson1xTest, CreateChoosesThisDialectFromTheContent) {
    QZLayerJson* layout = show(QZLayerJson::create("fixtures/layouts/kinds1.json"));
    auto* first = dynamic_cast<QZLayerJson1x*>(layout);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->getJsonAnimation("show"), nullptr);
    EXPECT_EQ(layout->playAnimationOnly("show", false, false, nullptr, nullptr), nullptr);
    EXPECT_EQ(layout->playAnimationRelative(layout, "show", false, false, nullptr), nullptr);
}

}  // namespace
