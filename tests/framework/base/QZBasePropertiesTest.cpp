// QZBase saved properties, user data, following, conversions, action chains, copy and clone.
#include <string>
#include <vector>

#include "../FrameworkTest.h"
#include "engine/render/LayerColor.h"
#include "engine/render/LayerGradient.h"
#include "engine/render/Sprite.h"

using engine::Node;
using engine::Vec2;

namespace {
// Exercises the property side of a QZBase node: values stored beside the live ones, held user
// data, following another node, conversion between node spaces, timed action chains, and copying
// or cloning. The tests share one pattern: a host is set up, a call is made, and the result is
// read back at once or after frames have been stepped, because timed effects advance only while
// the test steps the clock. Hosts made with addHost are already in the running scene, while those
// from QZTestHost::create are not, and several results depend on that difference. Expected numbers
// are worked out from parent transforms or from the sum of delay and duration.
class QZBasePropertiesTest : public FrameworkTest {};
}  // namespace

TEST_F(QZBasePropertiesTest, SaveAndRestoreAtOnce) {
    QZTestHost* h = addHost({10, 20});
    h->setScale(2, 3);
    h->setRotation(30);
    h->setLocalZOrder(4);
    h->setGlobalZOrder(2.7f);
    h->setVisible(false);
    h->setOpacity(99);
    h->setEnabled(false);
    h->saveCurrentProperties();
    // Each live value is moved away from its saved one, so a restore that did nothing would fail
    // the checks below.
    h->setPosition(0, 0);
    h->setScale(1);
    h->setRotation(0);
    h->setLocalZOrder(0);
    h->setGlobalZOrder(0);
    h->setVisible(true);
    h->setOpacity(255);
    h->setEnabled(true);
    // A duration of 0 applies the saved value inside the call; no frame is stepped before the
    // checks.
    h->restoreSavedPosition(0);
    h->restoreSavedScale(0);
    h->restoreSavedRotation(0);
    h->restoreSavedZOrder();
    h->restoreSavedGlobalZOrder();
    h->restoreSavedVisible();
    h->restoreSavedOpacity(0);
    h->restoreSavedEnabled(false);
    EXPECT_EQ(h->getPosition(), Vec2(10, 20));
    EXPECT_EQ(h->getScaleX(), 2);
    EXPECT_EQ(h->getScaleY(), 3);
    // With different axis scales saved, the single-number getter reports the x one: 2, not 3.
    EXPECT_EQ(h->getSavedScale(), 2);
    EXPECT_EQ(h->getRotation(), 30);
    EXPECT_EQ(h->getLocalZOrder(), 4);
    EXPECT_EQ(h->getGlobalZOrder(), 2.0f);  // held as a whole number
    EXPECT_FALSE(h->isVisible());
    EXPECT_EQ(h->getOpacity(), 99);
    EXPECT_FALSE(h->isEnabled());

    // The saved global order drops its fraction towards zero, so -2.7 becomes -2, where rounding
    // down would give -3.
    h->setGlobalZOrder(-2.7f);
    h->saveCurrentGlobalZOrder();
    h->restoreSavedGlobalZOrder();
    EXPECT_EQ(h->getGlobalZOrder(), -2.0f);
}

TEST_F(QZBasePropertiesTest, AnimatedRestores) {
    QZTestHost* h = addHost({0, 0});
    // The saved values are written directly here, which leaves the live ones at their defaults
    // until a restore runs.
    h->setSavedPosition({90, 0});
    h->setSavedScaleX(2);
    h->setSavedScaleY(2);
    h->setSavedRotation(90);
    h->setSavedOpacity(0);
    h->restoreSavedPosition(0.3f);
    h->restoreSavedScale(0.3f);
    h->restoreSavedRotation(0.3f);
    h->restoreSavedOpacity(0.3f);
    // Half of the 0.3 s has passed, so an even movement would be near x = 45. The wide limits only
    // prove that the node is on its way, without fixing the exact frame times.
    stepTime(0.15f);
    EXPECT_GT(h->getPositionX(), 10);
    EXPECT_LT(h->getPositionX(), 80);
    // The total is now 0.35 s, past the 0.3 s duration, so the four restores must have landed
    // exactly on their saved values.
    stepTime(0.2f);
    EXPECT_FLOAT_EQ(h->getPositionX(), 90);
    EXPECT_FLOAT_EQ(h->getScaleY(), 2);
    EXPECT_FLOAT_EQ(h->getRotation(), 90);
    EXPECT_EQ(h->getOpacity(), 0);
}

TEST_F(QZBasePropertiesTest, RestorePositionBracketedByEnabled) {
    QZTestHost* h = addHost({0, 0});
    QZTestHost* child = QZTestHost::create();
    h->addChild(child);
    h->setSavedPosition({60, 0});
    int called = 0;
    // The movement takes 0.3 s and the 0.1 s comes on top, so the chain lasts about 0.4 s. The
    // node and its child stay disabled for that whole time, and the callback comes only once it is
    // over.
    h->restoreSavedPosition(0.3f, false, true, true, 0.1f, [&] { ++called; });
    stepFrames(1);
    EXPECT_FALSE(h->isEnabled());
    EXPECT_FALSE(child->isEnabled());
    // One frame plus 0.3 s is still short of 0.4 s, so the nodes are disabled and the callback has
    // not run.
    stepTime(0.3f);
    EXPECT_FALSE(h->isEnabled());
    EXPECT_GT(h->getPositionX(), 0);
    EXPECT_EQ(called, 0);
    stepTime(0.15f);
    EXPECT_TRUE(h->isEnabled());
    EXPECT_TRUE(child->isEnabled());
    EXPECT_FLOAT_EQ(h->getPositionX(), 60);
    EXPECT_EQ(called, 1);
    h->restoreSavedPosition(0, true, true, false, 0, nullptr);  // an empty callback is not called
    // Nothing is asserted after this; the frames only give the chain time to reach the point where
    // a callback would be due.
    stepFrames(2);
}

TEST_F(QZBasePropertiesTest, SavedEnabledReach) {
    QZTestHost* root = QZTestHost::create();
    QZTestHost* child = QZTestHost::create();
    QZTestHost* grandchild = QZTestHost::create();
    root->addChild(child);
    child->addChild(grandchild);
    // Writing a saved flag with the second argument reaches the direct children and stops there,
    // unlike saveCurrentEnabled below, which goes all the way down.
    root->setSavedEnabled(false, true);
    EXPECT_FALSE(root->getSavedEnabled());
    EXPECT_FALSE(child->getSavedEnabled());
    EXPECT_TRUE(grandchild->getSavedEnabled());  // one level only
    // The grandchild is the one node whose live state differs, so the recursive save must read
    // each node's own state instead of spreading the root's.
    grandchild->setEnabled(false);
    root->saveCurrentEnabled(true);
    EXPECT_TRUE(root->getSavedEnabled());
    EXPECT_TRUE(child->getSavedEnabled());
    EXPECT_FALSE(grandchild->getSavedEnabled());  // every generation
    // The live state is now false on the three nodes, while the saved flags are true, true and
    // false. The restore has to give each node its own flag back.
    root->setEnabled(false, true);
    root->restoreSavedEnabled(true);
    EXPECT_TRUE(root->isEnabled());
    EXPECT_TRUE(child->isEnabled());
    EXPECT_FALSE(grandchild->isEnabled());
}

TEST_F(QZBasePropertiesTest, UserDataAndFileNames) {
    QZTestHost* h = QZTestHost::create();
    Node* a = Node::create();
    Node* b = Node::create();
    // The starting count is read instead of assumed, so only the change caused by the host is
    // tested.
    const unsigned int countA = a->getReferenceCount();
    h->setUserRef(a);
    EXPECT_EQ(a->getReferenceCount(), countA + 1);
    // A second retain here would not be matched by the single release when b takes over, and a
    // would never get back to countA.
    h->setUserRef(a);  // the same object again keeps one reference
    EXPECT_EQ(a->getReferenceCount(), countA + 1);
    h->setUserRef(b);
    EXPECT_EQ(a->getReferenceCount(), countA);
    EXPECT_EQ(h->getUserRef(), b);
    h->setUserString("note");
    EXPECT_EQ(h->getUserString(), "note");

    h->setNormalFileName("a.png");
    // A null name is accepted and stored as an empty string.
    h->setNormalFileName(nullptr);
    EXPECT_EQ(h->getNormalFileName(), "");
    // Giving only a file name also sets the suffix to "|", the marker for swapping to a named
    // picture.
    h->setDisabledFileName("off.png");
    EXPECT_STREQ(h->getDisabledSpriteSuffix(), "|");
    // A null name changes the suffix alone and leaves the stored file name in place.
    h->setDisabledSpriteSuffix("_dis", nullptr);
    EXPECT_EQ(h->getDisabledFileName(), "off.png");
}

TEST_F(QZBasePropertiesTest, FollowingAnotherNode) {
    Node* otherParent = Node::create();
    otherParent->setPosition(100, 50);
    otherParent->setScale(2);
    scene()->addChild(otherParent);
    Node* target = Node::create();
    target->setPosition(10, 10);  // world (120, 70)
    target->setRotation(15);
    otherParent->addChild(target);

    QZTestHost* follower = QZTestHost::create();
    follower->retain();  // kept past the frame while outside the tree
    // The offset is added in world units and not scaled by the target's parent: 120 + 5 = 125,
    // where a scaled offset would give 130. The two flags make the follower take over scale and
    // rotation as well.
    follower->followNode(target, Vec2(5, 0), true, true);
    EXPECT_EQ(follower->getFollowingNode(), target);
    stepFrames(1);
    EXPECT_EQ(follower->getPosition(), Vec2(0, 0));  // not running: not moved
    scene()->addChild(follower);
    // The scene holds its own reference by now, so the extra one can go.
    follower->release();
    stepFrames(1);
    EXPECT_EQ(follower->getPosition(), Vec2(125, 70));
    // The target's own scale is 1; the 2 comes from its parent, so the follower copies the world
    // scale.
    EXPECT_FLOAT_EQ(follower->getScaleX(), 2);
    EXPECT_FLOAT_EQ(follower->getRotationSkewX(), 15);
    // World x becomes 100 + 2 * 20 = 140, and the offset makes it 145.
    target->setPosition(20, 10);
    stepFrames(1);
    EXPECT_EQ(follower->getPosition(), Vec2(145, 70));
    // A null target ends the following. Had it gone on, the next frame would have put the follower
    // at (105, 50).
    follower->followNode(nullptr);
    target->setPosition(0, 0);
    stepFrames(1);
    EXPECT_EQ(follower->getPosition(), Vec2(145, 70));
}

TEST_F(QZBasePropertiesTest, ConversionsBetweenNodes) {
    Node* p1 = Node::create();
    p1->setPosition(100, 0);
    p1->setScale(0.5f, 3);
    p1->setRotation(10);
    scene()->addChild(p1);
    QZTestHost* h = QZTestHost::create();
    h->setPosition(20, 10);
    h->setScale(2, 1);
    h->setRotation(5);
    p1->addChild(h);
    Node* p2 = Node::create();
    p2->setPosition(0, 200);
    p2->setScale(4);
    scene()->addChild(p2);

    // World scale is the product along the parents, axis by axis and without regard to rotation:
    // (2 * 0.5, 1 * 3) = (1, 3).
    EXPECT_EQ(QZUtils::getNodeToWorldScale(h), Vec2(1, 3));
    // The world scale (1, 3) divided by the 4 of p2 gives (0.25, 0.75).
    EXPECT_EQ(h->getScaleInNode(p2), Vec2(0.25f, 0.75f));
    // This is the scale h would need under its parent p1 to look like p2: (4 / 0.5, 4 / 3). The
    // scale of h itself plays no part; dividing by its world scale would give 4 on x instead of 8.
    EXPECT_EQ(h->getScaleFromNode(p2), Vec2(8, 4.0f / 3.0f));
    EXPECT_FLOAT_EQ(h->getRotationInNode(p2), 15);
    // Again measured against the parent: 0 for p2 minus 10 for p1. The 5 degrees of h are not
    // counted, otherwise the result would be -15.
    EXPECT_FLOAT_EQ(h->getRotationFromNode(p2), -10);

    const Vec2 world = h->getPositionWorld();
    EXPECT_TRUE(world.fuzzyEquals(p1->convertToWorldSpace(Vec2(20, 10)), 1e-4f));
    EXPECT_TRUE(h->getPositionInNode(p2).fuzzyEquals(p2->convertToNodeSpace(world), 1e-4f));
    // The point has to pass backwards through the rotation and uneven scale of p1, so the round
    // trip is compared with a tolerance.
    h->setPositionWorld(Vec2(300, 300));
    EXPECT_TRUE(h->getPositionWorld().fuzzyEquals(Vec2(300, 300), 1e-3f));
    h->setPositionFromNode(p2);  // p2 sits at world (0, 200)
    EXPECT_TRUE(h->getPositionWorld().fuzzyEquals(Vec2(0, 200), 1e-3f));

    QZTestHost* orphan = QZTestHost::create();
    orphan->setPosition(7, 7);
    orphan->setPositionWorld(Vec2(1, 1));  // no parent: nothing happens
    // Without a parent, the world position is simply the node's own position.
    EXPECT_EQ(orphan->getPositionWorld(), Vec2(7, 7));
}

TEST_F(QZBasePropertiesTest, FadeToFromCurrentAndSavedOpacity) {
    struct Case {
        const char* name;
        int opacity;
        uint8_t expectedHost;
        uint8_t expectedPlainChild;
    };
    // The two negative values are codes. A plain child has no saved opacity, so -2 brings it to
    // 255 while the host goes to its saved 120. Larger numbers are cut to one byte: 300 - 256 =
    // 44.
    const std::vector<Case> cases = {
        {"current opacity (-1)", -1, 180, 70},
        {"saved opacity (-2)", -2, 120, 255},
        {"a plain value", 40, 40, 40},
        {"low 8 bits of 300", 300, 44, 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QZTestHost* h = addHost({0, 0});
        Node* plain = Node::create();
        h->addChild(plain);
        h->setOpacity(180);
        plain->setOpacity(70);
        h->setSavedOpacity(120);
        h->runActionFadeTo(0.5f, c.opacity, 0, true, 0, false);
        // For the two codes the nodes are first set to 0 inside the call, so the fade runs upwards
        // from transparent. The target must therefore be read before that reset, or -1 would find
        // 0 as the current opacity.
        if (c.opacity < 0) {
            EXPECT_EQ(h->getOpacity(), 0);
            EXPECT_EQ(plain->getOpacity(), 0);
        }
        stepTime(0.55f);
        EXPECT_EQ(h->getOpacity(), c.expectedHost);
        EXPECT_EQ(plain->getOpacity(), c.expectedPlainChild);
        h->removeFromParent();
    }
}

TEST_F(QZBasePropertiesTest, FadeInShowsByLevel) {
    QZTestHost* layer = QZTestHost::create(engine::Size(10, 10), QZBase::kInstanceLayer);
    scene()->addChild(layer);
    QZTestHost* child = QZTestHost::create();
    Node* grandchild = Node::create();
    layer->addChild(child);
    child->addChild(grandchild);
    layer->setVisible(false);
    child->setVisible(false);
    grandchild->setVisible(false);
    layer->setOpacity(77);
    // Delay and duration add up to 0.3 s, which the 0.35 s step covers. The 1 limits how deep
    // nodes are made visible, but not how deep the fade goes: the hidden grandchild still ends at
    // 255.
    layer->runActionFadeIn(0.2f, 0.1f, true, 1, false);
    stepTime(0.35f);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(layer->getOpacity(), 0);  // a non-cascading layer is not faded itself
    EXPECT_TRUE(child->isVisible());
    EXPECT_EQ(child->getOpacity(), 255);
    EXPECT_FALSE(grandchild->isVisible());  // level 1 shows one generation below
    EXPECT_EQ(grandchild->getOpacity(), 255);
}

TEST_F(QZBasePropertiesTest, FadeOutOfANonCascadingLayer) {
    QZTestHost* layer = QZTestHost::create(engine::Size(10, 10), QZBase::kInstanceLayer);
    scene()->addChild(layer);
    QZTestHost* child = QZTestHost::create();
    Node* plainChild = Node::create();
    Node* hiddenPlain = Node::create();
    Node* grandchild = Node::create();
    layer->addChild(child);
    layer->addChild(plainChild);
    layer->addChild(hiddenPlain);
    child->addChild(grandchild);
    hiddenPlain->setVisible(false);
    hiddenPlain->setOpacity(90);
    // The two times add up to 0.5 s, so the layer is still visible at 0.45 s and hidden at 0.55 s.
    // As in the fade-in, the level limits the change of visibility, while the opacity change
    // reaches the grandchild.
    layer->runActionFadeOut(0.3f, 0.2f, true, 1, false);
    stepTime(0.45f);
    EXPECT_TRUE(layer->isVisible());
    stepTime(0.1f);
    EXPECT_FALSE(layer->isVisible());
    // The layer keeps its own opacity; the fade is carried out on the nodes below it.
    EXPECT_EQ(layer->getOpacity(), 255);
    EXPECT_FALSE(child->isVisible());
    EXPECT_EQ(child->getOpacity(), 0);
    EXPECT_FALSE(plainChild->isVisible());
    EXPECT_EQ(grandchild->getOpacity(), 0);
    EXPECT_TRUE(grandchild->isVisible());      // faded, not hidden
    EXPECT_EQ(hiddenPlain->getOpacity(), 90);  // invisible plain children are left alone
}

TEST_F(QZBasePropertiesTest, MoveChainsDelaysAndRepeats) {
    QZTestHost* h = addHost({50, 50});
    h->runActionMoveOut(0.2f, Vec2(100, 0), 0.1f);
    stepTime(0.4f);
    EXPECT_FALSE(h->isVisible());
    // After moving out by (100, 0) the node is hidden and put back at its starting point, ready
    // for a later move in.
    EXPECT_EQ(h->getPosition(), Vec2(50, 50));

    h->runActionMoveIn(0.2f, Vec2(0, -100), 0);
    // Checked before time moves on: the call itself hides the node and shifts it to its place plus
    // the offset, (50, 50 - 100). The movement then ends at the original place.
    EXPECT_FALSE(h->isVisible());
    EXPECT_EQ(h->getPosition(), Vec2(50, -50));
    stepTime(0.25f);
    EXPECT_TRUE(h->isVisible());
    EXPECT_EQ(h->getPosition(), Vec2(50, 50));

    h->runActionMoveTo(0.1f, Vec2(0, 0), 0.1f);
    stepTime(0.25f);
    EXPECT_EQ(h->getPosition(), Vec2(0, 0));

    int repeats = 0, forever = 0, delayed = 0;
    // The counters are captured by reference, so they have to outlive the repeating actions. In
    // 0.55 s an interval of 0.1 s fits five times, which shows that the counted repeat stops at 3
    // while the endless one goes on.
    h->runActionRepeat(0.1f, 3, [&] { ++repeats; });
    h->runActionRepeatForever(0.1f, [&] { ++forever; });
    h->runActionDelay(0.1f, [&] { ++delayed; });
    h->runActionDelay(0.1f, nullptr);
    stepTime(0.55f);
    EXPECT_EQ(repeats, 3);
    EXPECT_EQ(delayed, 1);
    // Only a lower bound, since the exact number of runs depends on how the frames fall.
    EXPECT_GE(forever, 5);

    engine::RefPtr<QZTestHost> keep(h);  // the scene held the last reference
    h->runActionDelayRemoveSelf(0.1f);
    stepTime(0.05f);
    EXPECT_EQ(h->getParent(), scene());
    stepTime(0.1f);
    EXPECT_EQ(h->getParent(), nullptr);
}

TEST_F(QZBasePropertiesTest, CopyPropertiesCopiesSettingsAndKeepsTheRest) {
    QZTestHost* src = QZTestHost::create();
    QZTestHost* dst = QZTestHost::create();
    int clicks = 0;
    // Setting a click callback also makes the source click-able, which is what the copy is checked
    // for.
    src->setOnClick([&](Node*, QZTouchEvent*) { ++clicks; });
    src->setZoomAble(true);
    src->setZoomMaxScale(3);
    src->setMoveEffect(false);
    src->setEffectOpacity(12);
    src->setUserTag(4.5f);
    src->setUserString("mine");
    src->setDoubleClickSpeed(999);
    src->setTouchOneNodeOnce(false);
    src->setMoveAbleRect(engine::Rect(1, 2, 3, 4));
    src->setCustomizeTouchRect(engine::Rect(0, 0, 5, 5), true);
    src->setPosition(3, 4);
    src->setScale(2, 3);
    src->setName("button");
    src->setNormalFileName("btn.png");
    src->setSelectedFileName("btn_down.png");
    src->setEnabled(false);

    // With true as the last argument the touch abilities go over too; the call with false further
    // down leaves click-able off.
    QZBase::copyProperties(src, dst, true);
    EXPECT_TRUE(dst->isClickAble());
    EXPECT_TRUE(dst->isZoomAble());
    EXPECT_FLOAT_EQ(dst->getZoomMaxScale(), 3);
    EXPECT_FALSE(dst->getMoveEffect());
    EXPECT_EQ(dst->getEffectOpacity(), 12);
    EXPECT_EQ(dst->getUserTag(), 4.5f);
    EXPECT_FALSE(dst->isEnabled());
    EXPECT_TRUE(dst->isCustomizeTouchRect());
    EXPECT_EQ(dst->getPosition(), Vec2(3, 4));
    EXPECT_EQ(dst->getScaleY(), 3);
    EXPECT_EQ(dst->getName(), "button");
    EXPECT_STREQ(dst->getSelectedSpriteSuffix(), "|");
    EXPECT_EQ(dst->getSelectedFileName(), "btn_down.png");
    // Not copied.
    EXPECT_EQ(dst->getUserString(), "");
    // The source was set to 999, so finding the default 250 proves that this setting stays behind.
    EXPECT_EQ(dst->getDoubleClickSpeed(), 250);
    EXPECT_TRUE(dst->getTouchOneNodeOnce());
    EXPECT_EQ(dst->getMoveAbleRect(), engine::Rect());
    // The copy keeps its normal file name, so removing the "|" swap restores a real picture.
    EXPECT_EQ(dst->getNormalFileName(), "btn.png");
    // Calling back() on an empty vector is undefined, so the test has to stop here if no swap was
    // recorded.
    ASSERT_FALSE(dst->swaps.empty());
    EXPECT_EQ(dst->swaps.back(), "remove:|:btn.png");

    QZTestHost* plainCopy = QZTestHost::create();
    // A fresh target is used, because the first one already carries the copied abilities.
    QZBase::copyProperties(src, plainCopy, false);
    EXPECT_FALSE(plainCopy->isClickAble());
    EXPECT_FALSE(plainCopy->isEnabled());  // always copied
}

TEST_F(QZBasePropertiesTest, CloningChildren) {
    QZTestHost* src = addHost({0, 0});
    QZTestHost* mix = QZTestHost::create();
    mix->setClickAble(true);
    src->addChild(mix, 3, 11);
    engine::LayerColor* colour = engine::LayerColor::create(engine::Color4B{10, 20, 30, 40}, 50, 60);
    colour->setPosition(5, 6);
    src->addChild(colour, 1, 12);
    engine::LayerGradient* gradient =
        engine::LayerGradient::create(engine::Color4B{1, 2, 3, 4}, engine::Color4B{5, 6, 7, 8}, Vec2(1, 0));
    src->addChild(gradient, 2, 13);
    src->addChild(Node::create(), 0, 14);  // a kind that is never copied

    QZTestHost* shallow = QZTestHost::create();
    // The third argument copies touch abilities and the fourth also clones the engine's colour and
    // gradient layers. With the fourth off, only the QZBase child is cloned, with its tag and
    // z-order kept.
    QZBase::cloneSubNodes(src, shallow, true, false);
    ASSERT_EQ(shallow->getChildrenCount(), 1u);
    EXPECT_EQ(shallow->getChildByTag(11)->getLocalZOrder(), 3);
    EXPECT_TRUE(QZBase::convertToQZBase(shallow->getChildByTag(11))->isClickAble());

    QZTestHost* deep = QZTestHost::create();
    QZBase::cloneSubNodes(src, deep, false, true);
    // Of the four children, the plain node is left out even here.
    EXPECT_EQ(deep->getChildrenCount(), 3u);
    auto* colourCopy = dynamic_cast<engine::LayerColor*>(deep->getChildByTag(12));
    ASSERT_NE(colourCopy, nullptr);
    EXPECT_EQ(colourCopy->getContentSize(), engine::Size(50, 60));
    // The opacity comes from the fourth component of the colour, 40.
    EXPECT_EQ(colourCopy->getOpacity(), 40);
    EXPECT_EQ(colourCopy->getPosition(), Vec2(5, 6));
    auto* gradientCopy = dynamic_cast<engine::LayerGradient*>(deep->getChildByTag(13));
    ASSERT_NE(gradientCopy, nullptr);
    EXPECT_EQ(gradientCopy->getEndOpacity(), 8);
    EXPECT_FALSE(QZBase::convertToQZBase(deep->getChildByTag(11))->isClickAble());
    EXPECT_EQ(deep->getChildByTag(14), nullptr);
}

TEST_F(QZBasePropertiesTest, CloneToNodeLooksTheSame) {
    Node* from = Node::create();
    from->setPosition(100, 100);
    from->setScale(2);
    scene()->addChild(from);
    QZTestHost* h = QZTestHost::create();
    h->setPosition(10, 10);
    h->setRotation(20);
    from->addChild(h, 7);
    Node* to = Node::create();
    to->setPosition(300, 0);
    scene()->addChild(to);

    // In world space h sits at 100 + 2 * 10 = 120 on both axes with scale 2. To look the same
    // under a parent at (300, 0) with scale 1, the copy needs the local position (-180, 120) and
    // scale 2.
    QZBase* copy = h->cloneToNode(to, QZBase::kKeepZOrder, false, false);
    ASSERT_NE(copy, nullptr);
    Node* copyNode = copy->nodeInstance();
    EXPECT_EQ(copyNode->getParent(), to);
    EXPECT_EQ(copyNode->getLocalZOrder(), 7);
    EXPECT_TRUE(copy->getPositionWorld().fuzzyEquals(h->getPositionWorld(), 1e-3f));
    EXPECT_EQ(QZUtils::getNodeToWorldScale(copyNode), QZUtils::getNodeToWorldScale(h));
    EXPECT_FLOAT_EQ(QZUtils::getNodeToWorldRotation(copyNode), 20);
    // An explicit number replaces the order of the original, while kKeepZOrder above took over its
    // 7.
    QZBase* second = h->cloneToNode(to, 2, false, false);
    EXPECT_EQ(second->nodeInstance()->getLocalZOrder(), 2);
}
