// The wreath over a stand-in layout of five flower places (placeholder, tip and note each) on a
// base picture: the opening, places for tapped and dragged flowers, the rating, decorations on
// the flowers' "box01" polygons through the side panel's stack, the fling of a decoration let go
// elsewhere, and the bounded search for a tapped decoration's place.

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "RecordingScene.h"
#include "WidgetsTest.h"
#include "engine/core/Scene.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/utils/QZUtils.h"
#include "game/widgets/DecoFlower.h"
#include "game/widgets/MarkDeco.h"
#include "game/widgets/MarkFlower.h"
#include "game/widgets/ScrollLayer.h"

using namespace engine;

namespace {

// One picture for all decorations here; the kind is passed as a number to changeDeco and is not
// read from the file.
const char* const kDecoFile = "game/03_minigame/p006/deco/001.png";

// The position of a node's anchor in the world. The node must have a parent, so it cannot be used
// on one that has already been taken out.
Vec2 world(const Node* node) {
    return node->getParent()->convertToWorldSpace(node->getPosition());
}

// Builds a wreath whose outside partners are visible to the tests: the recording scene logs stars
// and Next calls, and a real side panel keeps the stack of placed decorations. Flowers and
// decorations are first put on the host, as if just tapped or dragged out of the panel, and then
// handed to changeFlower or changeDeco, which move them onto the wreath's base.
class DecoFlowerTest : public widgets_test::WidgetsTest {
  protected:
    // The wreath reports to the scene and counts in the panel's stack, so both are connected
    // before it enters the scene. The final frame lets the nodes settle before a test measures
    // positions.
    void SetUp() override {
        WidgetsTest::SetUp();
        host = RecordingScene::create();
        scene()->addChild(host);
        layout = QZLayerJson::create("fixtures/widgets/wreath.json");
        ASSERT_NE(layout, nullptr);
        host->addChild(layout);
        wreath = DecoFlower::create(layout->getSubLayer("flowers"));
        ASSERT_NE(wreath, nullptr);
        wreath->setPBase(host);
        panel = ScrollLayer::create("P006_deco_", kScrollDragLeft, 12, true, false);
        ASSERT_NE(panel, nullptr);
        host->addChild(panel, 10);
        wreath->setScrollLayer(panel);
        host->addChild(wreath);
        stepFrames(1);
    }

    // Makes a flower as the panel would hand it over. The mark in its user data tells changeFlower
    // that it was tapped and goes straight to its place; without it the flower counts as dragged
    // and flies there.
    QZSkeletonAnimation* flower(int n, bool tapped = true, const char* file = nullptr) {
        // File numbers start at 1 while the kinds start at 0, hence n + 1. The temporary string
        // lives until the call has returned, so its c_str() may be used here but must not be
        // stored.
        QZSkeletonAnimation* skeleton = QZSkeletonAnimation::createWithFile(
            file ? file : QZUtils::stringAddInt("game/skeleton/p006/flower", n + 1, 2).c_str(), 1);
        if (tapped) skeleton->setUserData(DecoFlower::kTappedMark);
        host->addChild(skeleton, 2000);
        return skeleton;
    }
    // Fills the places in order from the first, one per item. There are five places, so the list
    // must not be longer.
    void putFlowers(std::initializer_list<int> items) {
        int k = 0;
        for (int item : items) wreath->changeFlower(flower(item), wreath->getPlaces()[k++], item);
    }
    QZSprite* decoration(const Vec2& at) {
        QZSprite* sprite = QZSprite::create(kDecoFile, true);
        sprite->setPosition(at);
        host->addChild(sprite, 2000);
        return sprite;
    }
    // Uses the tip because it stays put: the place's own node is exchanged when a flower is set.
    Vec2 placeAt(int k) const { return world(wreath->getPlaces()[k]->tip); }

    RecordingScene* host = nullptr;
    QZLayerJson* layout = nullptr;
    DecoFlower* wreath = nullptr;
    ScrollLayer* panel = nullptr;
};

TEST_F(DecoFlowerTest, PlacesAndTheOpening) {
    ASSERT_EQ(wreath->getPlaces().size(), 5u);
    const MarkFlower* second = wreath->getPlaces()[1];
    EXPECT_EQ(second->node->getName(), "flower02");
    // Tags and names count from 1, the index in getPlaces() from 0.
    EXPECT_EQ(second->tip->getTag(), 2);
    EXPECT_FALSE(second->node->isVisible() || second->tip->isVisible() || second->note->isVisible());
    EXPECT_EQ(DecoFlower::create(QZLayer::create()), nullptr) << "no base picture";

    // The opening is a timed chain, sampled at 0.9, 2.6 and 5.8 seconds: first the voice with the
    // panel still hidden, then the panel, and the hints last.
    wreath->showFlower();
    stepTime(0.9f);
    EXPECT_TRUE(played("P006:012"));
    EXPECT_EQ(panel->getLayerStatus(), kScrollLayerHidden);
    stepTime(1.7f);
    EXPECT_NE(panel->getLayerStatus(), kScrollLayerHidden) << "the panel slides in";
    EXPECT_FALSE(second->note->isVisible());
    stepTime(3.2f);
    EXPECT_TRUE(second->note->isVisible()) << "the place hints start";
}

TEST_F(DecoFlowerTest, FlowersTakeTheirPlacesAndRateTheWreath) {
    MarkFlower* place = wreath->getPlaces()[0];
    // Setting the flower takes the placeholder out of the tree and replaces it in the record. This
    // reference keeps it readable, and its world position is taken while it still has a parent.
    RefPtr<Node> placeholder(place->node);
    const Vec2 at = world(placeholder.get());
    QZSkeletonAnimation* tapped = flower(0);
    wreath->changeFlower(tapped, place, 0);
    EXPECT_EQ(tapped->getParent(), wreath->getBase());
    EXPECT_EQ(world(tapped), at);
    EXPECT_FLOAT_EQ(tapped->getRotation(), 10);
    EXPECT_EQ(placeholder->getParent(), nullptr);
    EXPECT_TRUE(place->placed);
    EXPECT_TRUE(played("P006:013"));
    EXPECT_TRUE(played("P006:015"));

    // A dragged flower flies from where it was let go.
    QZSkeletonAnimation* dragged = flower(1, false);
    dragged->setPosition(Vec2(100, 100));
    wreath->changeFlower(dragged, wreath->getPlaces()[1], 1);
    // Moving the flower to the base changes its parent but must not make it jump: it starts from
    // the point where the finger left it.
    EXPECT_EQ(world(dragged), Vec2(100, 100));
    stepTime(0.3f);
    EXPECT_EQ(world(dragged), placeAt(1));

    // Four flowers give nothing; the fifth, a repeat, two stars and Next.
    wreath->changeFlower(flower(2), wreath->getPlaces()[2], 2);
    wreath->changeFlower(flower(3), wreath->getPlaces()[3], 3);
    EXPECT_TRUE(host->starCalls.empty());
    // Five flowers of the kinds 0, 1, 2, 3 and 3 are four different ones, which is worth two
    // stars. The rating starts with the fifth place, not with the number of kinds.
    wreath->changeFlower(flower(3), wreath->getPlaces()[4], 3);
    EXPECT_EQ(host->starCalls, std::vector<int>({2}));
    EXPECT_EQ(host->nextShown, 1);
    // Replacing the repeat with a fifth kind: three stars.
    MarkFlower* repeat = wreath->getRandomMark(3);
    EXPECT_NE(repeat->index, 3) << "the wreath is full: a place of another kind";
    // Takes out the second flower of kind 3, which leaves five different kinds.
    wreath->changeFlower(flower(4), wreath->getPlaces()[4], 4);
    EXPECT_EQ(host->lastStars(), 3);
}

TEST_F(DecoFlowerTest, TappedFlowersPickFreePlacesThenOthersOfAnotherKind) {
    std::set<MarkFlower*> chosen;
    wreath->changeFlower(flower(0), wreath->getPlaces()[0], 0);
    // No flower is set between the calls, so the four answers differ only if each choice is
    // remembered. Quick taps would otherwise send several flowers to the same place.
    for (int i = 0; i < 4; ++i) {
        MarkFlower* place = wreath->getRandomMark(5);
        EXPECT_NE(place, wreath->getPlaces()[0]);
        chosen.insert(place);
    }
    EXPECT_EQ(chosen.size(), 4u) << "each tap takes another free place";
    // Setting a flower on a taken place replaces the old one, so after this loop no place holds
    // another kind and the search has to settle for any.
    for (int k = 0; k < 5; ++k) wreath->changeFlower(flower(6), wreath->getPlaces()[k], 6);
    EXPECT_NE(wreath->getRandomMark(6), nullptr) << "all of one kind: any place";
}

TEST_F(DecoFlowerTest, ATappedBaseKeepsFlowersAndDecorationsOffWhileItPulses) {
    QZSkeletonAnimation* probe = flower(0, false);  // 160 x 160: 60 x 60 once narrowed by 50
    probe->setPosition(placeAt(2));
    EXPECT_EQ(wreath->isFlowerCutWithRect(probe), wreath->getPlaces()[2]);
    // At 95 to the side the full box would still reach to 15 points from the tip, but the narrowed
    // one ends 95 - 30 = 65 points away.
    probe->setPosition(placeAt(2) + Vec2(95, 0));
    EXPECT_EQ(wreath->isFlowerCutWithRect(probe), nullptr) << "only the narrowed box counts";
    probe->setPosition(placeAt(2));

    putFlowers({0, 1, 2});
    QZSprite* deco = decoration(placeAt(1));
    // Shows that the decoration is on a flower before the tap; without it the null below would
    // prove nothing.
    ASSERT_NE(wreath->isDecoCollided(deco), nullptr);
    // A tap on the base starts the pulse, and until it ends both hit tests answer null, so nothing
    // is placed on a base that is changing size.
    wreath->onClickGarland(wreath->getBase(), nullptr);
    EXPECT_TRUE(played("P006:019"));
    EXPECT_EQ(wreath->isFlowerCutWithRect(probe), nullptr);
    EXPECT_EQ(wreath->isDecoCollided(deco), nullptr);
    stepTime(1);
    EXPECT_FLOAT_EQ(wreath->getBase()->getUserTag(), 50);
    // The place is already taken by flower 2 and is still offered: a dropped flower may replace
    // another.
    EXPECT_EQ(wreath->isFlowerCutWithRect(probe), wreath->getPlaces()[2]);
}

TEST_F(DecoFlowerTest, DecorationsLandOnFlowersAndTheRestIsFlungAway) {
    putFlowers({0, 1, 2, 3, 4});
    // The five different flowers have already brought up Next, so the decoration's own call is
    // counted as a difference.
    const int nextBefore = host->nextShown;
    QZSprite* off = decoration(Vec2(20, 20));
    EXPECT_EQ(wreath->isDecoCollided(off), nullptr);
    QZSprite* on = decoration(placeAt(3) + Vec2(30, -30));
    // The caller owns the mark. changeDeco gets just the raw pointer, so the mark has to live
    // until that call is done.
    std::unique_ptr<MarkDeco> mark = wreath->isDecoCollided(on);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->name, "box01");
    // The mark names the flower that was hit, which is now the skeleton in the place's record and
    // no longer the placeholder.
    EXPECT_EQ(mark->getUserData(), wreath->getPlaces()[3]->node);
    ASSERT_TRUE(wreath->changeDeco(on, mark.get(), 4));
    EXPECT_EQ(on->getParent(), wreath->getBase());
    // High in the base's order, so that decorations lie over the flowers.
    EXPECT_EQ(on->getLocalZOrder(), 200);
    // The kind given to changeDeco is kept in the sprite's user data.
    EXPECT_EQ(on->getUserData(), 4);
    EXPECT_EQ(world(on), placeAt(3) + Vec2(30, -30));
    EXPECT_EQ(wreath->getDecoNum(), 1);
    EXPECT_EQ(panel->getPutIntoStackNodeNumber(), 1);
    EXPECT_EQ(host->nextShown, nextBefore + 1);
    EXPECT_TRUE(played("P006:017"));

    // Moved within the flower it stays.
    touchBegin(1, world(on));
    stepFrames(2);
    // Ten points stay within the flower's polygon, so the release keeps the decoration and does
    // not count it a second time.
    touchMove(1, world(on) + Vec2(10, 0));
    stepFrames(2);
    touchEnd(1, world(on));
    EXPECT_EQ(on->getParent(), wreath->getBase());
    EXPECT_EQ(wreath->getDecoNum(), 1);

    // Let go far from the flowers and the tips: out of the stack and flung away.
    RefPtr<QZSprite> keep(on);
    const Vec2 from = world(on);
    touchBegin(1, from);
    stepFrames(1);
    touchMove(1, Vec2(1300, 700));
    stepFrames(1);
    touchEnd(1, Vec2(1300, 700));
    // The wreath's count and the panel's stack must go down together, and at the release already,
    // not when the flight ends. Otherwise the stack would stay full for a decoration that has
    // gone.
    EXPECT_EQ(wreath->getDecoNum(), 0);
    EXPECT_EQ(panel->getPutIntoStackNodeNumber(), 0);
    stepTime(1.4f);
    EXPECT_EQ(on->getParent(), nullptr);
}

TEST_F(DecoFlowerTest, AReleaseWithinOneMillisecondFlingsWithTheLeastPower) {
    putFlowers({0});
    QZSprite* deco = decoration(placeAt(0));
    // A null mark is accepted: the decoration is taken where it lies.
    ASSERT_TRUE(wreath->changeDeco(deco, nullptr, 2));
    // It has come to lie on nothing (off the flowers and the tips).
    const Vec2 away(1200, 100);
    // The decoration is now a child of the base, so the world point has to be converted before it
    // is set.
    deco->setPosition(wreath->getBase()->convertToNodeSpace(away));
    RefPtr<QZSprite> keep(deco);
    touchBegin(1, away);
    // No clock step between touch and release, so time and distance are both 0. The power must
    // come from a minimum; a quotient of the two would be NaN and would spoil the position.
    touchEnd(1, away);
    EXPECT_EQ(wreath->getDecoNum(), 0);
    stepTime(0.3f);
    EXPECT_TRUE(std::isfinite(deco->getPositionX()) && std::isfinite(deco->getPositionY()));
    EXPECT_GT(world(deco).distance(away), 1) << "flung";
}

TEST_F(DecoFlowerTest, TappedDecorationsFindAFlowerOrNothingAndAFullStackRefuses) {
    putFlowers({0, 1});
    std::unique_ptr<MarkDeco> mark = wreath->getRandomDeco(3);
    ASSERT_NE(mark, nullptr);
    // The mark holds a world point, and it must really lie on a flower's polygon, not just in its
    // bounding box.
    EXPECT_NE(wreath->isPosCollidedWithSke(Vec2(mark->x, mark->y)), nullptr);
    QZSprite* tapped = decoration(Vec2(0, 0));
    // A tapped decoration goes to the mark's point; the dropped one in the test above kept its own
    // position.
    tapped->setUserData(DecoFlower::kTappedMark);
    ASSERT_TRUE(wreath->changeDeco(tapped, mark.get(), 3));
    EXPECT_NEAR(world(tapped).x, mark->x, 0.01);

    // One decoration is already in the stack, so this limit makes it full. A refused decoration is
    // taken off the screen and leaves the count at 1.
    panel->setStackMaxNum(1);
    QZSprite* refused = decoration(placeAt(0));
    EXPECT_FALSE(wreath->changeDeco(refused, nullptr, 3));
    EXPECT_EQ(refused->getParent(), nullptr);
    EXPECT_EQ(wreath->getDecoNum(), 1);

    // Flowers without a "box01" polygon: nothing to find, the search gives up.
    for (int k = 0; k < 2; ++k)
        wreath->changeFlower(flower(k, true, "game/skeleton/p002/pendant/001"), wreath->getPlaces()[k], k);
    // The search tries random points, so it has to stop after a number of misses; with no polygon
    // on any flower it would never end.
    EXPECT_EQ(wreath->getRandomDeco(3), nullptr);
}

}  // namespace
