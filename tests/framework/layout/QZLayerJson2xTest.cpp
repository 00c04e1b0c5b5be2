// The second dialect's reader over the stand-in pack's layouts (every node kind, nested layouts,
// editor-only nodes, duplicate names, lists, nine-slice, labels, particles, maps, skeletons) and
// over damaged files the test writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LayoutTestFixture.h"
#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/render/LayerGradient.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/TMXTiledMap.h"
#include "framework/layout/QZActionTimeline.h"
#include "framework/layout/QZLayerJson2x.h"
#include "framework/lists/QZHScrollLayer.h"
#include "framework/lists/QZVScrollLayer.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZSprite.h"
#include "framework/nodes/QZSpriteImageView.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "skeleton/Json.h"
#include "skeleton/Skeleton.h"
#include "skeleton/Skin.h"
#include "timeline/Timeline.h"

using namespace engine;

namespace {

// Checks the second dialect's reader by loading a layout and questioning the resulting nodes,
// timeline and log. Most tests read the same pack layout afresh and look at one side of it:
// registry and drawing order, shared members, or what is special to a kind. Others call the static
// value parsers on a small JSON tree, refill a layer that is already in use, or write files that
// are damaged or include each other. Written files stay in the fixture's directory for the rest of
// a test, so later steps load them again by name.
class QZLayerJson2xTest : public LayoutTest {
  protected:
    QZLayerJson2x* kinds() { return show(QZLayerJson2x::create("fixtures/layouts/kinds2.json")); }

    // A layout file of the second dialect around `objectData` (and the content's other members).
    std::string layoutText(const std::string& objectData, const std::string& more = "") {
        // The extra members come before the object data, and the comma is added only when there
        // are some, since a leading comma would make the JSON invalid. Both arguments are raw JSON
        // text: objectData a whole value, more a list of members without braces.
        return R"({"Content": {"Content": {)" + more + (more.empty() ? "" : ", ") + R"("ObjectData": )" +
               objectData + "}}}";
    }
};

// Fixes which nodes are registered, in what order and at what depth in the drawing order.
// Timelines, typed lookups and other tests rely on these names.
TEST_F(QZLayerJson2xTest, ReadsEveryKindOfThePackLayoutInFileOrder) {
    QZLayerJson2x* layout = kinds();
    ASSERT_NE(layout, nullptr);
    // Editor-only nodes (with their children), the editor-only skeleton and the unknown kind
    // are gone; the rest registered in reading order, parents before their children.
    const std::vector<std::string> expected = {"sprite",   "layoutOnly", "underLayoutOnly",
                                               "image",    "button",     "samePressed",
                                               "label",    "plainLabel", "score",
                                               "girl",     "girlStill",  "gradient",
                                               "noColour", "solid",      "single",
                                               "scroll",   "vlist",      "cell1",
                                               "cell2",    "hlist",      "hcell1",
                                               "pages",    "page1",      "page2",
                                               "snow",     "nested",     "map",
                                               "twin",     "twin",       "",
                                               "last"};
    // Stops the test on a wrong count, because the loop below uses the layout's count to index the
    // expected names.
    ASSERT_EQ(layout->getSubNodeCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < layout->getSubNodeCount(); ++i)
        EXPECT_EQ(layout->getSubKeyByIndex(i), expected[i]) << i;
    // Children of an editor-only node go with it, unlike those of a layout-only node, whose child
    // "underLayoutOnly" is in the list above.
    for (const char* gone : {"editorOnly", "underEditorOnly", "girlEditor", "checkbox"})
        EXPECT_EQ(layout->getSubNode(gone), nullptr) << gone;

    // z-orders 10, 20, ... over the nodes actually added: the editor-only sprite uses none.
    EXPECT_EQ(layout->getSubNode("sprite")->getLocalZOrder(), 10);
    EXPECT_EQ(layout->getSubNode("layoutOnly")->getLocalZOrder(), 20);
    EXPECT_EQ(layout->getSubNode("image")->getLocalZOrder(), 30);
    // Of the 31 registered nodes, 6 sit inside others: the child of the layout-only node, three
    // cells and two pages. That leaves 25 direct children, so the last one gets 25 x 10 = 250.
    EXPECT_EQ(layout->getSubNode("last")->getLocalZOrder(), 250);
    // Counting starts again in each container: this is the second cell of its list, so it gets 20
    // however many nodes were read before it.
    EXPECT_EQ(layout->getSubNode("cell2")->getLocalZOrder(), 20);

    // Every kind through its typed lookup, and the first of two equal names.
    EXPECT_NE(layout->getSubSprite("sprite"), nullptr);
    EXPECT_NE(layout->getSubImageView("image"), nullptr);
    EXPECT_NE(layout->getSubButton("button"), nullptr);
    EXPECT_NE(layout->getSubLabel("label"), nullptr);
    EXPECT_NE(layout->getSubLabel("score"), nullptr);
    EXPECT_NE(layout->getSubSkeleton("girl"), nullptr);
    EXPECT_NE(layout->getSubLayer("gradient"), nullptr);
    EXPECT_NE(dynamic_cast<QZVScrollLayer*>(layout->getSubScrollLayer("scroll")), nullptr);
    EXPECT_NE(dynamic_cast<QZVScrollLayer*>(layout->getSubScrollLayer("vlist")), nullptr);
    EXPECT_NE(dynamic_cast<QZHScrollLayer*>(layout->getSubScrollLayer("hlist")), nullptr);
    EXPECT_NE(dynamic_cast<QZHScrollLayer*>(layout->getSubScrollLayer("pages")), nullptr);
    EXPECT_NE(layout->getSubParticle("snow"), nullptr);
    EXPECT_NE(layout->getSubLayerJson("nested"), nullptr);
    EXPECT_NE(layout->getSubTMXTiledMap("map"), nullptr);
    EXPECT_EQ(layout->getSubNode("twin")->getPosition(), Vec2(1, 1));
    EXPECT_EQ(layout->getSubNode("")->getParent(), layout);
    EXPECT_EQ(layout->getActionTimeline(), nullptr);  // the file has no animation of its own
}

// Covers the members that node kinds have in common, mostly on one sprite, and where a value goes
// when the node has no field of its own for it.
TEST_F(QZLayerJson2xTest, GeneralMembersApplyInTheirOrder) {
    QZLayerJson2x* layout = kinds();
    ASSERT_NE(layout, nullptr);
    QZSprite* sprite = layout->getSubSprite("sprite");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getName(), "sprite");
    EXPECT_EQ(sprite->getTag(), 7);
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(sprite->getPositionX(), 10.12f);  // 10.125 and -3.4375 cut to two decimals
    // The cut goes towards zero: -3.4375 x 100 is -343.75, and its whole part -343 gives -3.43.
    // Rounding down or to the nearest hundredth would both give -3.44.
    EXPECT_FLOAT_EQ(sprite->getPositionY(), -3.43f);
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(sprite->getScaleY(), 0.5f);
    // Skews 30 and 30.2 differ by less than 0.25: both become 30; 30 and 30.5 stay apart.
    EXPECT_FLOAT_EQ(sprite->getRotationSkewX(), 30);
    EXPECT_FLOAT_EQ(sprite->getRotationSkewY(), 30);
    EXPECT_FLOAT_EQ(layout->getSubNode("image")->getRotationSkewY(), 30.5f);
    EXPECT_EQ(sprite->getColor(), Color3B(255, 0, 0));
    EXPECT_EQ(sprite->getOpacity(), 200);
    EXPECT_TRUE(sprite->isVisible());
    EXPECT_FALSE(layout->getSubNode("image")->isVisible());
    EXPECT_EQ(sprite->getUserString(), "u1");
    // This number is separate from the node's tag, which is 7 above. Timelines in the file name
    // their node by an action tag, so the two must not be mixed up.
    EXPECT_EQ(sprite->getAnimationActionTag(), 101);
    EXPECT_TRUE(sprite->isFlippedX());
    EXPECT_FALSE(sprite->isFlippedY());
    EXPECT_EQ(sprite->getBlendFunc(), (BlendFunc{770, 1}));
    EXPECT_TRUE(sprite->isCascadeColorEnabled() && sprite->isCascadeOpacityEnabled());
    EXPECT_FALSE(sprite->isClickAble());  // no "CallBackName"

    // A layout-only sprite is a plain node that keeps the general members and its children; its
    // action tag lives in the engine user data.
    Node* plain = layout->getSubNode("layoutOnly");
    ASSERT_NE(plain, nullptr);
    // The null cast is the wanted result: the node exists and can be found by name, but it is no
    // sprite and shows no picture.
    EXPECT_EQ(dynamic_cast<QZSprite*>(plain), nullptr);
    EXPECT_EQ(plain->getUserData(), 102);
    EXPECT_EQ(plain->getPosition(), Vec2(5, 5));
    EXPECT_EQ(layout->getSubNode("underLayoutOnly")->getParent(), plain);

    // A layer (kind 1) with an anchor other than (0, 0) honours it for positioning.
    EXPECT_FALSE(layout->getSubNode("single")->isIgnoreAnchorPointForPosition());
    // The other side of the rule: here the flag stays on, so the position places the layer without
    // regard to its anchor.
    EXPECT_TRUE(layout->getSubNode("noColour")->isIgnoreAnchorPointForPosition());
}

// Looks at the kinds whose members depend on each other, such as the pressed picture that decides
// the press effect and the font file that decides the label type.
TEST_F(QZLayerJson2xTest, ImageViewsButtonsAndLabels) {
    QZLayerJson2x* layout = kinds();
    ASSERT_NE(layout, nullptr);
    QZSpriteImageView* image = layout->getSubImageView("image");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getContentSize(), Size(120, 80));
    EXPECT_TRUE(image->isScale9Enabled());
    // The insets are the stretchable middle of the picture, not its margins: it starts at (10, 10)
    // and is 20 x 20. The view itself is drawn at 120 x 80.
    EXPECT_EQ(image->getCapInsets(), Rect(10, 10, 20, 20));

    // A clickable button: pressed picture of its own (no press effect), hit area its content.
    QZButton* button = layout->getSubButton("button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getNormalFileName(), "fixtures/layouts/btn.png");
    EXPECT_EQ(button->getSelectedFileName(), "fixtures/layouts/btn_p.png");
    EXPECT_EQ(button->getDisabledFileName(), "fixtures/layouts/btn_d.png");
    EXPECT_TRUE(button->isClickAble());
    EXPECT_TRUE(button->isTouchSwallowsTouches());
    EXPECT_FALSE(button->getEffectOpacityEnabled() || button->getEffectColorEnabled());
    // The hit area is compared with the button's own content size and not with fixed numbers, so
    // it stays right if the picture changes.
    EXPECT_EQ(button->getCustomizeTouchRect(),
              Rect(0, 0, button->getContentSize().width, button->getContentSize().height));
    ASSERT_NE(button->getTitleControl(), nullptr);
    EXPECT_EQ(button->getTitleControl()->getString(), "OK");
    EXPECT_TRUE(button->isEnabled());
    // The same picture pressed keeps the default press effect; "DisplayState" false disables.
    QZButton* same = layout->getSubButton("samePressed");
    // A fresh sprite with the default effect serves as the yardstick, so the test states "same as
    // the default" and does not have to be edited when the default changes.
    QZBase* byDefault = QZBase::convertToQZBase(QZSprite::create())->defaultClickMoveEffect();
    EXPECT_EQ(same->getEffectOpacityEnabled(), byDefault->getEffectOpacityEnabled());
    EXPECT_EQ(same->getEffectColorEnabled(), byDefault->getEffectColorEnabled());
    EXPECT_FALSE(same->isEnabled());

    // "CColor" is the text colour of a text label, not its node colour.
    Label* label = layout->getSubLabel("label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getTextColor(), Color4B(255, 0, 0, 255));
    EXPECT_EQ(label->getColor(), Color3B(255, 255, 255));
    EXPECT_EQ(label->getString(), "Hi");
    EXPECT_EQ(label->getDimensions(), Size(200, 40));
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::CENTER);
    EXPECT_EQ(label->getVerticalAlignment(), TextVAlignment::BOTTOM);
    EXPECT_EQ(label->getFontType(), Label::FontType::TTF);
    EXPECT_EQ(label->getTTFConfig().fontFilePath, "fonts/DejaVuSans.ttf");
    EXPECT_FLOAT_EQ(label->getTTFConfig().fontSize, 20);
    // This label has a font file, so its outline is applied. The label without one further down
    // must report 0.
    EXPECT_EQ(label->getOutlineSize(), 2);
    EXPECT_EQ(label->getOutlineColor(), Color4B(0, 0, 0, 255));
    EXPECT_TRUE(label->isShadowEnabled());
    EXPECT_EQ(label->getShadowColor(), Color4B(0, 0, 255, 255));
    // The offset keeps its signs, so a negative height moves the shadow the other way and must not
    // be turned into a plain size.
    EXPECT_EQ(label->getShadowOffset(), Size(3, -4));
    EXPECT_GT(label->getContentSize().width, 0);

    // Without a font file the system font draws the text, and an outline is never applied.
    Label* plain = layout->getSubLabel("plainLabel");
    EXPECT_EQ(plain->getFontType(), Label::FontType::System);
    EXPECT_FLOAT_EQ(plain->getSystemFontSize(), 18);
    EXPECT_EQ(plain->getOutlineSize(), 0);
    EXPECT_GT(plain->getContentSize().width, 0);

    Label* score = layout->getSubLabel("score");
    // The label type follows from the kind of node: this one draws with a bitmap font and takes
    // its glyphs from the .fnt file.
    EXPECT_EQ(score->getFontType(), Label::FontType::BMFont);
    EXPECT_EQ(score->getBMFontFilePath(), "fonts/numbers.fnt");
    EXPECT_EQ(score->getString(), "42");
}

// Covers the kinds that build something beneath or around themselves: background pieces, cells,
// tracks and a whole inner layout.
TEST_F(QZLayerJson2xTest, LayersListsSkeletonsParticlesAndNestedLayouts) {
    QZLayerJson2x* layout = kinds();
    ASSERT_NE(layout, nullptr);
    // Gradient below the nine-slice picture, both centred in the protected node under tag 32020.
    QZLayer* gradient = layout->getSubLayer("gradient");
    // Background pieces live in the protected node, apart from the ordinary children. Its presence
    // is asserted first because the next line reads from it.
    ASSERT_TRUE(gradient->hasProtectedNode());
    const auto& pieces = gradient->getProtectedNode()->getChildren();
    ASSERT_EQ(pieces.size(), 2u);
    // Both pieces have z-order 0, so their order in the list decides what is drawn on top. The
    // gradient has to be added before the picture or it would cover it.
    auto* colour = dynamic_cast<LayerGradient*>(pieces[0]);
    auto* picture = dynamic_cast<Scale9Sprite*>(pieces[1]);
    ASSERT_TRUE(colour && picture);
    for (Node* piece : pieces) {
        EXPECT_EQ(piece->getTag(), QZLayerJson2x::kBackgroundTag);
        EXPECT_EQ(piece->getLocalZOrder(), 0);
        // Half of 300 x 200. The position means the centre only while the anchor is honoured,
        // which is why the flag is checked right after; otherwise a layer piece would be placed by
        // its corner.
        EXPECT_EQ(piece->getPosition(), Vec2(150, 100));
        EXPECT_FALSE(piece->isIgnoreAnchorPointForPosition());
        // Pieces are not registered, so they can neither be found by name nor change the node
        // count.
        EXPECT_EQ(layout->getSubKeyByNode(piece), nullptr);
    }
    EXPECT_EQ(colour->getContentSize(), Size(300, 200));
    EXPECT_EQ(colour->getStartColor(), Color3B(255, 0, 0));
    EXPECT_EQ(colour->getStartOpacity(), 200);
    EXPECT_EQ(picture->getContentSize(), Size(300, 200));
    EXPECT_EQ(picture->getCapInsets(), Rect(5, 5, 10, 10));
    EXPECT_TRUE(gradient->isClipAreaEnabled());
    EXPECT_EQ(gradient->getClipRect(), Rect(0, 0, 300, 200));
    EXPECT_FALSE(gradient->isIgnoreAnchorPointForPosition());
    EXPECT_FALSE(layout->getSubLayer("noColour")->hasProtectedNode());  // "ComboBoxIndex" 3
    auto* solid =
        dynamic_cast<LayerColor*>(layout->getSubLayer("solid")->getProtectedNode()->getChildren().at(0));
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->getColor(), Color3B(0, 255, 0));

    // A vertical list whose first cell's top stands 12 points above its top: every cell moves
    // down 12. A horizontal list keeps its cells; only page views page.
    EXPECT_FLOAT_EQ(layout->getSubNode("cell1")->getPositionY(), 270);
    EXPECT_FLOAT_EQ(layout->getSubNode("cell2")->getPositionY(), 188);
    EXPECT_FLOAT_EQ(layout->getSubNode("hcell1")->getPositionY(), 90);
    QZScrollLayer* vlist = layout->getSubScrollLayer("vlist");
    // Cells count as items of the scroll layer itself and are also in the layout's registry, as
    // the lookups by name above show.
    EXPECT_EQ(vlist->getItemCount(), 2);
    EXPECT_TRUE(vlist->isClipAreaEnabled());
    EXPECT_FALSE(vlist->pageMode);
    EXPECT_TRUE(layout->getSubScrollLayer("pages")->pageMode);
    EXPECT_EQ(layout->getSubScrollLayer("pages")->getItemCount(), 2);

    // Skeletons: skin, and the animation only with "AutoPlay".
    QZSkeletonAnimation* girl = layout->getSubSkeleton("girl");
    ASSERT_NE(girl, nullptr);
    ASSERT_NE(girl->getSkeleton()->getSkin(), nullptr);
    EXPECT_EQ(girl->getSkeleton()->getSkin()->getName(), "skin001");
    EXPECT_EQ(girl->getPlayingAnimationName(0), "aniIdle");
    EXPECT_FALSE(girl->isAnimationLoop(0));
    EXPECT_EQ(girl->getAtlasFile(), "fixtures/skeleton/girl.atlas");
    // Without "AutoPlay" nothing runs on track 0, although the skeleton itself has been loaded.
    EXPECT_EQ(layout->getSubSkeleton("girlStill")->getPlayingAnimationName(0), "");

    EXPECT_EQ(layout->getSubParticle("snow")->getBlendFunc(), (BlendFunc{770, 1}));

    // A nested layout has its own registry and timeline; its nodes are not in the outer one.
    QZLayerJson* nested = layout->getSubLayerJson("nested");
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->getJsonFileName(), "fixtures/layouts/inner2.json");
    EXPECT_NE(nested->getSubNode("innerSprite"), nullptr);
    // Names inside a nested layout have to be asked of that layout. The outer lookup does not
    // search downwards, so both may use the same name without clashing.
    EXPECT_EQ(layout->getSubNode("innerSprite"), nullptr);
    // The outer layout has no timeline in this file, so this one must come from the nested file.
    EXPECT_NE(nested->getActionTimeline(), nullptr);
    EXPECT_EQ(nested->getAnimationActionTag(), 103);
    EXPECT_EQ(nested->getPosition(), Vec2(800, 500));
}

// Tests the small parsers without building any node. Two things matter to callers: the fallback
// for a missing object or a missing half of one, and the cut to two decimals.
TEST_F(QZLayerJson2xTest, ValueObjectsAndTheTwoDecimalCut) {
    skel::JsonPtr object(skel::Json::parse(R"({
        "P": {"X": 12.349, "Y": -0.256}, "S": {"X": 10, "Y": 20.125}, "Half": {"ScaleX": 0.5},
        "C": {"R": 256, "G": -1, "A": 0}, "F": {"Path": "a.png"}, "E": {"Path": ""},
        "B": {"Src": 770}, "N": 0.29, "M": 1.13, "H1": "HT_Center", "H2": "HT_Left", "V1": "VT_Center"})"));
    ASSERT_TRUE(object);
    // A borrowed pointer into the tree; the owner above has to outlive its uses.
    const skel::Json* o = object.get();
    // Digits past the second are dropped on both sides of zero: 12.349 gives 12.34 and -0.256
    // gives -0.25.
    EXPECT_EQ(QZLayerJson2x::parseJsonPosition(o, "P"), Vec2(12.34f, -0.25f));
    EXPECT_EQ(QZLayerJson2x::parseJsonPosition(o, "absent"), Vec2(0, 0));
    bool found = false;
    EXPECT_EQ(QZLayerJson2x::parseJsonSize(o, "S", &found), Size(10, 20.12f));
    EXPECT_TRUE(found);
    // The flag still holds true from the call before, so this also shows that a missing object
    // sets it to false and does not merely leave it alone.
    QZLayerJson2x::parseJsonSize(o, "absent", &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(QZLayerJson2x::parseJsonScale(o, "Half"), Vec2(0.5f, 1));
    EXPECT_EQ(QZLayerJson2x::parseJsonScale(o, "absent"), Vec2(1, 1));
    // The same object that reads as scale (0.5, 1) reads as anchor (0.5, 0). The missing half is 1
    // for a scale and 0 for an anchor, so the two parsers cannot be merged without passing a
    // default.
    EXPECT_EQ(QZLayerJson2x::parseJsonAnchorPoint(o, "Half"), Vec2(0.5f, 0));
    EXPECT_EQ(QZLayerJson2x::parseJsonAnchorPoint(o, "absent"), Vec2(0, 0));
    // The object has no "B", and the 255 in the result is the fallback for a missing channel. 256
    // wraps to 0 and -1 to 255.
    EXPECT_EQ(QZLayerJson2x::parseJsonColor(o, "C"), Color3B(0, 255, 255));  // modulo 256, "A" unread
    EXPECT_EQ(QZLayerJson2x::parseJsonColor(o, "absent"), Color3B(255, 255, 255));
    EXPECT_STREQ(QZLayerJson2x::parseJsonFilePath(o, "F"), "a.png");
    // An empty path gives null just like a missing object, so a caller needs a single test before
    // loading.
    EXPECT_EQ(QZLayerJson2x::parseJsonFilePath(o, "E"), nullptr);
    EXPECT_EQ(QZLayerJson2x::parseJsonFilePath(o, "absent"), nullptr);
    // The halves fall back separately: "Src" is given and kept, the missing one becomes 771. With
    // the whole object missing the source falls back to 1.
    EXPECT_EQ(QZLayerJson2x::parseJsonBlendFunc(o, "B"), (BlendFunc{770, 771}));
    EXPECT_EQ(QZLayerJson2x::parseJsonBlendFunc(o, "absent"), (BlendFunc{1, 771}));
    // Float arithmetic keeps these where double arithmetic would lose a hundredth.
    EXPECT_FLOAT_EQ(QZLayerJson2x::Json_getFloatRound2(o, "N", 0), 0.29f);
    EXPECT_FLOAT_EQ(QZLayerJson2x::Json_getFloatRound2(o, "M", 0), 1.13f);
    EXPECT_FLOAT_EQ(QZLayerJson2x::Json_getFloatRound2(o, "absent", 7.5f), 7.5f);

    // Pairs a node's JSON with both alignments. A missing member and an unrecognised one are
    // different cases: the first gives left and top, the second right and bottom.
    struct Case {
        const char* text;
        TextHAlignment h;
        TextVAlignment v;
    } cases[] = {
        {"{}", TextHAlignment::LEFT, TextVAlignment::TOP},
        {R"({"HorizontalAlignmentType": "HT_Center", "VerticalAlignmentType": "VT_Center"})",
         TextHAlignment::CENTER, TextVAlignment::CENTER},
        // Any other text reads as right and bottom, the editor's own names for left and top too.
        {R"({"HorizontalAlignmentType": "HT_Left", "VerticalAlignmentType": "VT_Top"})",
         TextHAlignment::RIGHT, TextVAlignment::BOTTOM},
        {R"({"HorizontalAlignmentType": 3, "VerticalAlignmentType": ""})", TextHAlignment::RIGHT,
         TextVAlignment::BOTTOM},
    };
    for (const Case& c : cases) {
        skel::JsonPtr tree(skel::Json::parse(c.text));
        EXPECT_EQ(QZLayerJson2x::parseJsonTextHAlignment(tree.get()), c.h) << c.text;
        EXPECT_EQ(QZLayerJson2x::parseJsonTextVAlignment(tree.get()), c.v) << c.text;
    }
}

// A root of the panel kind gives its members to the layer that reads the file, not to a new child.
// The second half refills that layer while its animation is running, the hardest moment to clear
// it.
TEST_F(QZLayerJson2xTest, ARootPanelShapesTheLayerAndReadingAgainForgetsIt) {
    QZLayerJson2x* layout = show(QZLayerJson2x::create("fixtures/layouts/panelroot2.json"));
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->getContentSize(), Size(400, 300));
    EXPECT_EQ(layout->getTag(), 9);
    EXPECT_EQ(layout->getPosition(), Vec2(5, 6));
    EXPECT_EQ(layout->getName(), "root");
    EXPECT_TRUE(layout->isClipAreaEnabled());
    ASSERT_TRUE(layout->hasProtectedNode());
    EXPECT_EQ(layout->getProtectedNode()->getChildren().size(), 2u);
    EXPECT_EQ(layout->getSubKeyByNode(layout), nullptr);  // the layer itself is never registered
    QZActionTimeline* first = layout->getActionTimeline();
    ASSERT_NE(first, nullptr);
    // The timeline runs as an action on the layer under a fixed tag, so a refill can find it by
    // that tag; further down the tag must be free again.
    EXPECT_EQ(layout->getActionByTag(QZLayerJson2x::kTimelineActionTag), first);
    Node* a = layout->getSubNode("a");
    ASSERT_NE(a, nullptr);
    layout->playAllAnimation(false, true, nullptr, nullptr);

    // The same layer filled from another file: nothing of the first survives.
    engine::RefPtr<Node> keepA(a);
    ASSERT_TRUE(layout->initFromJsonFile("fixtures/layouts/kinds2.json"));
    EXPECT_EQ(layout->getJsonFileName(), "fixtures/layouts/kinds2.json");
    EXPECT_EQ(layout->getSubNode("a"), nullptr);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(keepA->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(layout->getActionTimeline(), nullptr);
    EXPECT_EQ(layout->getActionByTag(QZLayerJson2x::kTimelineActionTag), nullptr);
    // The protected node stays and is only emptied, so calling it here is valid after the refill.
    EXPECT_TRUE(layout->getProtectedNode()->getChildren().empty());
    EXPECT_FALSE(layout->isClipAreaEnabled());
    EXPECT_NE(layout->getSubSprite("sprite"), nullptr);
    // Lets a few frames pass after the change, so an action still holding removed nodes would have
    // its chance to run. Nothing is compared.
    stepFrames(3);
}

// Separates damage that stops the load, such as an unreadable file, broken JSON or a wrong outer
// shape, from damage to one node or animation, which is logged and skipped.
TEST_F(QZLayerJson2xTest, DamagedFilesAreLoggedAndReadAsFarAsTheyGo) {
    // An empty text means that no file is written, which is how the missing-file case is made.
    // "loads" tells whether create returns a layout at all.
    struct Case {
        const char* name;
        std::string text;
        bool loads;
        const char* logged;
    } cases[] = {
        {"missing", "", false, "missing.json: layout file cannot be read"},
        {"truncated", R"({"Content": {"Content": {"ObjectData": {"ctype": "GameLayerObjectData", "Chi)",
         false, "not valid JSON"},
        {"neither dialect", R"({"Something": {"Else": 1}})", false, "not a layout of either dialect"},
        {"content not an object", R"({"Content": {"Content": [1, 2]}})", false,
         "not a layout of either dialect"},
        {"no object data", R"({"Content": {"Content": {"Other": 1}}})", true, "no \"ObjectData\""},
        {"root of another kind",
         layoutText(R"({"ctype": "SpriteObjectData", "Name": "root", "Tag": 4, "FileData": {"Path": "x.png"},
                        "Children": [{"ctype": "SpriteObjectData", "Name": "kept"}]})"),
         true, "is of kind 2, not a layer"},
        {"unknown kind",
         layoutText(
             R"({"ctype": "GameLayerObjectData", "Children": [{"ctype": "CheckBoxObjectData", "Name": "cb",
                        "Children": [{"ctype": "SpriteObjectData", "Name": "lost"}]}, {"Name": "noKind"},
                        {"ctype": "SpriteObjectData", "Name": "kept"}]})"),
         true, "of unknown kind \"CheckBoxObjectData\""},
        {"missing picture",
         layoutText(
             R"({"ctype": "GameLayerObjectData", "Children": [{"ctype": "SpriteObjectData", "Name": "kept",
                        "FileData": {"Path": "fixtures/layouts/absent.png"}}]})"),
         true, "picture fixtures/layouts/absent.png of \"kept\" not loaded"},
        {"missing skeleton",
         layoutText(
             R"({"ctype": "GameLayerObjectData", "Children": [{"ctype": "YQSpineObjectData", "Name": "ghost",
                        "JsonFile": {"Path": "fixtures/skeleton/absent.json"}}, {"ctype": "SpriteObjectData",
                        "Name": "kept"}]})"),
         true, "skeleton \"ghost\" (fixtures/skeleton/absent.json) not loaded"},
        {"skeleton without files",
         layoutText(
             R"({"ctype": "GameLayerObjectData", "Children": [{"ctype": "YQSpineObjectData", "Name": "ghost",
                        "JsonFile": "girl.json"}, {"ctype": "SpriteObjectData", "Name": "kept"}]})"),
         true, "names no \"JsonFile\""},
        {"missing particle and map",
         layoutText(
             R"({"ctype": "GameLayerObjectData", "Children": [{"ctype": "ParticleObjectData", "Name": "p",
                        "FileData": {"Path": "absent.plist"}}, {"ctype": "GameMapObjectData", "Name": "m"},
                        {"ctype": "SpriteObjectData", "Name": "kept"}]})"),
         true, "tiled map \"m\" () not loaded"},
        {"bad frame ranges",
         layoutText(
             R"({"ctype": "GameLayerObjectData", "Children": [{"ctype": "SpriteObjectData", "Name": "kept",
                        "ActionTag": 3}]})",
             R"("Animation": {"Duration": 10, "Timelines": [{"ActionTag": 3, "Property": "Position",
                        "Frames": [{"FrameIndex": -4, "X": 1}, {"FrameIndex": 5, "X": 2}]}]},
                       "AnimationList": [{"Name": "backwards", "StartIndex": 9, "EndIndex": 2}])"),
         true, "animation \"backwards\" has the frame range 9..2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::clear();
        const std::string file = std::string(c.name) + ".json";
        // For the missing file just the path is built, so create meets a name with nothing behind
        // it.
        const std::string path = c.text.empty() ? dir + file : writeFile(file, c.text);
        QZLayerJson2x* layout = show(QZLayerJson2x::create(path.c_str()));
        EXPECT_EQ(layout != nullptr, c.loads);
        EXPECT_TRUE(Log::contains(c.logged)) << c.logged;
        if (!layout) continue;
        // A file without object data loads as a layout with no nodes, so there is no "kept" to
        // look for in that case.
        if (c.loads && std::string(c.name) != "no object data") {
            Node* kept = layout->getSubNode("kept");
            ASSERT_NE(kept, nullptr);
            EXPECT_NE(kept->getParent(), nullptr);
        }
        // Sits under the node of unknown kind. The whole branch is dropped, and its children are
        // not handed to the parent above.
        EXPECT_EQ(layout->getSubNode("lost"), nullptr);
        EXPECT_EQ(layout->getSubNode("ghost"), nullptr);
        EXPECT_EQ(layout->getSubNode("noKind"), nullptr);
    }
    // The root of another kind left the layer alone: no tag, no picture.
    QZLayerJson2x* other = show(QZLayerJson2x::create((dir + "root of another kind.json").c_str()));
    ASSERT_NE(other, nullptr);
    // The file gives its root the tag 4. A layer still at the invalid tag shows that members of a
    // root of the wrong kind are not applied, although its child was read in the loop above.
    EXPECT_EQ(other->getTag(), Action::INVALID_TAG);
    // Frame -4 is left out: the track starts at frame 5.
    QZActionTimeline* timeline =
        show(QZLayerJson2x::create((dir + "bad frame ranges.json").c_str()))->getActionTimeline();
    ASSERT_NE(timeline, nullptr);
    ASSERT_EQ(timeline->getTimelines().size(), 1u);
    // The file lists two frames, at -4 and 5, and one remains. A bad frame costs only itself and
    // not its track.
    EXPECT_EQ(timeline->getTimelines()[0]->getFrames().size(), 1u);
    // A range that ends before it starts, 9 to 2, drops the named animation as a whole, so asking
    // for it gives null as for an unknown name.
    EXPECT_EQ(timeline->getAnimationInfo("backwards"), nullptr);
}

// Three ways a layout could nest without end: into itself, through a second file, and along a
// chain of different files. In each the reading has to stop by itself and keep what was read so
// far.
TEST_F(QZLayerJson2xTest, NestedLayoutsThatIncludeThemselvesStayEmpty) {
    // Each file holds a sprite beside the nested layout. The sprite makes a layout that was really
    // read differ from one left empty.
    auto nesting = [&](const std::string& file) {
        return layoutText(R"({"ctype": "GameLayerObjectData", "Children": [
            {"ctype": "SpriteObjectData", "Name": "here"},
            {"ctype": "ProjectNodeObjectData", "Name": "sub", "FileData": {"Path": ")" +
                          dir + file + R"("}}]})");
    };
    writeFile("self.json", nesting("self.json"));
    // The file may name b.json before that exists, because nothing is opened until create runs
    // below.
    writeFile("a.json", nesting("b.json"));
    writeFile("b.json", nesting("a.json"));

    Log::clear();
    QZLayerJson2x* self = show(QZLayerJson2x::create((dir + "self.json").c_str()));
    ASSERT_NE(self, nullptr);
    QZLayerJson* sub = self->getSubLayerJson("sub");
    ASSERT_NE(sub, nullptr);
    // The inner layer is still made and registered, so a lookup by name works; it just holds no
    // nodes.
    EXPECT_EQ(sub->getSubNodeCount(), 0);
    EXPECT_TRUE(Log::contains("includes itself"));

    // Through another file: a holds b, b would hold a again and stays empty.
    QZLayerJson2x* a = show(QZLayerJson2x::create((dir + "a.json").c_str()));
    ASSERT_NE(a, nullptr);
    QZLayerJson* b = a->getSubLayerJson("sub");
    ASSERT_NE(b, nullptr);
    // b is read in full, its sprite included. Only the layer that would hold a again stays empty,
    // so the stop comes as late as it can.
    EXPECT_NE(b->getSubNode("here"), nullptr);
    ASSERT_NE(b->getSubLayerJson("sub"), nullptr);
    EXPECT_EQ(b->getSubLayerJson("sub")->getSubNodeCount(), 0);

    // A chain deeper than the bound stops there.
    for (int i = 0; i <= QZLayerJson2x::kMaxNestingDepth + 1; ++i)
        writeFile("chain" + std::to_string(i) + ".json", nesting("chain" + std::to_string(i + 1) + ".json"));
    Log::clear();
    QZLayerJson2x* chain = show(QZLayerJson2x::create((dir + "chain0.json").c_str()));
    ASSERT_NE(chain, nullptr);
    int depth = 0;
    // Counts the levels that hold nodes, from the outermost down. The first empty layer ends the
    // count, so the layer made at the bound is not included.
    for (QZLayerJson* level = chain; level && level->getSubNodeCount() > 0;
         level = level->getSubLayerJson("sub"))
        ++depth;
    // The files go on past the bound, so it is the bound that ends the chain and not a file that
    // cannot be found.
    EXPECT_EQ(depth, QZLayerJson2x::kMaxNestingDepth);
    // The 16 is written out here while the count above follows the constant, so a new bound means
    // looking at this text too.
    EXPECT_TRUE(Log::contains("deeper than 16 layouts"));
}

// The static create of the base class picks the reader by what is in the file, as neither path
// says which dialect it is. The second file adds a skeleton and a timeline, reached through the
// base pointer.
TEST_F(QZLayerJson2xTest, CreateChoosesThisDialectFromTheContent) {
    QZLayerJson* layout = show(QZLayerJson::create("fixtures/layouts/kinds2.json"));
    EXPECT_NE(dynamic_cast<QZLayerJson2x*>(layout), nullptr);
    QZLayerJson* packed = show(QZLayerJson::create("fixtures/layout2.json"));
    ASSERT_NE(dynamic_cast<QZLayerJson2x*>(packed), nullptr);
    EXPECT_NE(packed->getSubSkeleton("YQSpine_girl"), nullptr);
    EXPECT_NE(packed->getActionTimeline(), nullptr);
}

}  // namespace
