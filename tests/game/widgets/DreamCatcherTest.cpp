// The dream catcher over a stand-in layout of eight styles, each hoop with four drop bones and
// three ornament bones: anchors and tips from the bones, drops bound to their bones and the
// stars they give, ornaments becoming slot pictures, the undo history, anchors for tapped items,
// hoop changes and taps on the hoop on the virtual clock.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "RecordingScene.h"
#include "WidgetsTest.h"
#include "engine/core/Scene.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/utils/QZUtils.h"
#include "game/widgets/CircleLayer.h"
#include "game/widgets/DecoLayer.h"

using namespace engine;

namespace {

const char* const kLayout = "fixtures/widgets/dreamcatcher.json";
const char* const kOrnamentFile = "game/03_minigame/p002/deco/001.png";

// Sets up the hoop over a recording scene, which notes the stars and the Next calls. Tests hang
// pendants with hang() and ornaments with decorate(), then step the virtual clock until flights,
// sounds and celebrations are due. A fatal failure in SetUp() keeps the test body from running, so
// tests use the pointers unchecked.
class DreamCatcherTest : public widgets_test::WidgetsTest {
  protected:
    void SetUp() override {
        WidgetsTest::SetUp();
        host = RecordingScene::create();
        scene()->addChild(host);
        layout = QZLayerJson::create(kLayout);
        ASSERT_NE(layout, nullptr);
        host->addChild(layout);
        circle = CircleLayer::create(layout, host);
        ASSERT_NE(circle, nullptr);
        host->addChild(circle);
        stepFrames(1);
        deco = circle->getCurrentDeco();
        deco->seeThis(true);
        stepTime(1);  // the hoops' entrance: they grow from a hundredth
    }

    QZSkeletonAnimation* pendant(int n = 1) {
        return QZSkeletonAnimation::createWithFile(
            QZUtils::stringAddInt("game/skeleton/p002/pendant/", n, 3).c_str(), 1);
    }
    QZSprite* ornament(const char* file = kOrnamentFile) {
        QZSprite* sprite = QZSprite::create(file, true);
        sprite->setPosition(Vec2(100, 100));
        host->addChild(sprite, 2000);
        return sprite;
    }
    // A pendant dropped on drop anchor k with list index n.
    QZSkeletonAnimation* hang(int k, int n) {
        // `n` is an index from zero while the pendant files count from one, so hang(0, 7) loads
        // pendant 8 and stores index 7 on the anchor. No time passes here; a test that needs the
        // final position steps frames itself.
        QZSkeletonAnimation* drop = pendant(n + 1);
        host->addChild(drop, 2000);
        deco->changeDrop(drop, deco->getDrops()[k], n);
        return drop;
    }
    void decorate(int k, int n = 0) {
        // The argument order differs from changeDrop(): the index comes first and the anchor last.
        // The 0.4 seconds let the ornament finish its flight, after which its texture is in the
        // slot.
        deco->changeDeco(n, ornament(), deco->getOrnaments()[k]);
        stepTime(0.4f);
    }

    RecordingScene* host = nullptr;
    QZLayerJson* layout = nullptr;
    CircleLayer* circle = nullptr;
    DecoLayer* deco = nullptr;
};

TEST_F(DreamCatcherTest, StylesAnchorsAndTipsComeFromTheLayoutAndTheBones) {
    ASSERT_EQ(circle->getStyles().size(), 8u);
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(circle->getStyles()[i - 1]->getCircle()->getName(), "image_" + std::to_string(i));
    EXPECT_FALSE(layout->getSubLayer("style_002")->isVisible()) << "styles start hidden";

    ASSERT_EQ(deco->getDrops().size(), 4u);
    ASSERT_EQ(deco->getOrnaments().size(), 3u);
    EXPECT_EQ(deco->getDrops()[0]->name, "001");
    // The anchors do not follow the numbers in their names: index 0 is "ornament2", and the undo
    // test relies on index 1 being "ornament3".
    EXPECT_EQ(deco->getOrnaments()[0]->name, "ornament2");
    EXPECT_EQ(deco->getOrnaments()[2]->name, "ornament");
    // The hoop stands at (680, 420) in a layer at the origin; bone "001" at (-120, -160).
    EXPECT_NEAR(deco->getDrops()[0]->x, 560, 0.01);
    EXPECT_NEAR(deco->getDrops()[0]->y, 260, 0.01);
    const MarkDrop* first = deco->getDrops()[0];
    ASSERT_NE(first->tip1, nullptr);
    EXPECT_EQ(first->tip1->getParent(), deco->getLayer());
    EXPECT_EQ(first->tip1->getPosition(), Vec2(560, 260));
    EXPECT_EQ(first->tip1->getOpacity(), 200);
    EXPECT_FALSE(first->tip2->isVisible());

    EXPECT_EQ(CircleLayer::create(QZLayerJson::create("fixtures/widgets/dreamcatcher_one.json"), host),
              nullptr)
        << "a layout with one style of eight";
}

TEST_F(DreamCatcherTest, DropsHangOnTheirBonesAndRateTheHoop) {
    QZSkeletonAnimation* first = hang(0, 0);
    stepFrames(2);
    EXPECT_EQ(first->getParent(), deco->getCircle());
    // The drop is now a child of the hoop and its position is relative to it, so it is turned into
    // world coordinates before it is compared with the anchor.
    const Vec2 world = first->getParent()->convertToWorldSpace(first->getPosition());
    EXPECT_NEAR(world.x, 560, 0.5);
    EXPECT_NEAR(world.y, 260, 0.5);
    EXPECT_EQ(first->getPlayingAnimationName(0), "aniClick");
    EXPECT_TRUE(played("P002:008"));
    EXPECT_EQ(host->starCalls, std::vector<int>({1}));

    hang(1, 1);
    EXPECT_EQ(host->starCalls, std::vector<int>({1})) << "the second drop changes nothing";
    hang(2, 2);
    EXPECT_EQ(host->starCalls, std::vector<int>({1, 2}));
    EXPECT_EQ(host->nextShown, 1);

    // The last drop: two stars, Next, and the celebration half a second later, once.
    hang(3, 3);
    EXPECT_EQ(host->lastStars(), 2);
    EXPECT_EQ(host->nextShown, 2);
    EXPECT_FALSE(played("P002:014"));
    stepTime(0.6f);
    // The id of this play is kept, so that finding the same id at the end shows the sound was not
    // started a second time.
    const int celebration = lastSoundId("P002:014");
    EXPECT_GE(celebration, 0);
    EXPECT_EQ(deco->getCircle()->getPlayingAnimationName(0), "aniClick");

    // A newer drop replaces the one on the anchor; the celebration does not come again.
    RefPtr<QZSkeletonAnimation> replaced(first);
    hang(0, 5);
    EXPECT_EQ(replaced->getParent(), nullptr);
    EXPECT_EQ(deco->getDrops()[0]->index, 5);
    stepTime(1);
    EXPECT_EQ(lastSoundId("P002:014"), celebration);

    deco->setPose();
    stepTime(0.9f);
    for (const MarkDrop* mark : deco->getDrops())
        EXPECT_EQ(static_cast<QZSkeletonAnimation*>(mark->node)->getPlayingAnimationName(0), "")
            << "frozen for the craft picture";
}

TEST_F(DreamCatcherTest, OrnamentsBecomeSlotPicturesAndUndoNewestFirstWithoutDuplicates) {
    decorate(0);
    EXPECT_EQ(slotPicture(deco->getCircle(), "ornament3"), "ornament3") << "its own picture until decorated";
    EXPECT_EQ(slotPicture(deco->getCircle(), "ornament2"), QZSkeletonAnimation::kSlotTextureKey)
        << "the ornament's texture";
    EXPECT_TRUE(played("P002:009"));
    EXPECT_EQ(deco->getOrnaments()[0]->node, nullptr) << "the flown ornament is gone";
    decorate(1);
    decorate(0, 4);  // the first anchor again: it moves to the newest place in the history
    // Three decorations leave two entries. Anchor 0 was placed first, but decorating it again
    // takes its old entry out and appends a new one, so the order is anchor 1, then anchor 0.
    ASSERT_EQ(deco->getHistory().size(), 2u);
    EXPECT_EQ(deco->getHistory()[0], deco->getOrnaments()[1]);
    EXPECT_EQ(deco->getHistory()[1], deco->getOrnaments()[0]);

    deco->removeMark();
    EXPECT_EQ(deco->getLastUndone(), deco->getOrnaments()[0]);
    EXPECT_FALSE(deco->getOrnaments()[0]->placed);
    EXPECT_EQ(deco->getOrnaments()[0]->index, -1);
    // An undone slot is left empty; it does not go back to the picture it had before it was
    // decorated.
    EXPECT_EQ(slotPicture(deco->getCircle(), "ornament2"), "");
    EXPECT_EQ(slotPicture(deco->getCircle(), "ornament3"), QZSkeletonAnimation::kSlotTextureKey)
        << "the older ornament stays";
    deco->removeMark();
    EXPECT_FALSE(deco->getOrnaments()[1]->placed);
    EXPECT_EQ(slotPicture(deco->getCircle(), "ornament3"), "");
    // With an empty history the call must change nothing, so the last undone anchor is still the
    // one from the call before.
    deco->removeMark();  // nothing left
    EXPECT_EQ(deco->getLastUndone(), deco->getOrnaments()[1]);
    EXPECT_EQ(deco->getOrnamentCount(), 3) << "an undo does not lower the count";

    // Ornaments before the last drop count: the next ornament after all drops gives three stars.
    EXPECT_EQ(host->lastStars(), 0);
    // The three earlier decorations gave no stars by themselves. The four drops bring two, and the
    // third star comes with the next ornament placed after them, even though the earlier ones were
    // undone.
    for (int k = 0; k < 4; ++k) hang(k, k);
    EXPECT_EQ(host->lastStars(), 2);
    decorate(2);
    EXPECT_EQ(host->lastStars(), 3);
}

TEST_F(DreamCatcherTest, TappedItemsFindAFreeAnchorOrOneWithoutTheSameItem) {
    // Nothing placed: any anchor, not yet taken.
    MarkDrop* any = deco->getRandomDrop(0);
    ASSERT_NE(any, nullptr);
    EXPECT_FALSE(any->placed);

    hang(0, 7);
    hang(1, 7);
    std::set<MarkDrop*> chosen;
    for (int i = 0; i < 2; ++i) {
        MarkDrop* free = deco->getRandomDrop(7);
        EXPECT_TRUE(free == deco->getDrops()[2] || free == deco->getDrops()[3]);
        // Marking the anchor when it is chosen, before any item arrives, keeps a second quick tap
        // from choosing the same one.
        EXPECT_TRUE(free->placed) << "a free anchor is taken at once";
        chosen.insert(free);
    }
    EXPECT_EQ(chosen.size(), 2u) << "two taps take the two free anchors";

    // Everything taken, two anchors hold another item: one of those.
    hang(2, 7);
    hang(3, 2);
    // This replaces item 7 on anchor 1, so the anchors now hold 7, 2, 7, 2 and a tap on item 7 may
    // only choose anchor 1 or 3. The choice is random, so it is repeated 20 times to make a wrong
    // pick likely to show.
    hang(1, 2);
    for (int i = 0; i < 20; ++i) {
        MarkDrop* other = deco->getRandomDrop(7);
        EXPECT_TRUE(other == deco->getDrops()[1] || other == deco->getDrops()[3]);
    }
    for (int k = 0; k < 4; ++k) hang(k, 9);
    EXPECT_NE(deco->getRandomDrop(9), nullptr) << "every anchor holds it: any anchor";
}

TEST_F(DreamCatcherTest, DraggedItemsMeetAnchorsInTheirNarrowedBox) {
    const MarkDrop* anchor = deco->getDrops()[1];
    QZSprite* probe = QZSprite::create(DecoLayer::kTipFile, true);  // 60 x 60
    host->addChild(probe);
    // The anchor lies 30 above the probe's position here and 25 below it in the next case. Both
    // are within half of the probe's height of 60, yet only the first counts as a meeting.
    probe->setPosition(Vec2(anchor->x, anchor->y - 30));  // the anchor in the box's upper half
    EXPECT_EQ(deco->isDropCollidedWithCircle(probe), anchor);
    probe->setPosition(Vec2(anchor->x, anchor->y + 25));  // only the lower half counts
    EXPECT_EQ(deco->isDropCollidedWithCircle(probe), nullptr);
    EXPECT_EQ(deco->isDecoCollidedWithCircle(probe), nullptr);
    const MarkDrop* top = deco->getOrnaments()[2];
    probe->setPosition(Vec2(top->x + 20, top->y + 20));
    EXPECT_EQ(deco->isDecoCollidedWithCircle(probe), top);
}

TEST_F(DreamCatcherTest, TipsPulseOnFreeAnchorsOnly) {
    hang(0, 0);
    deco->stopplayCircleAni(true);
    deco->startplayCircleAni(0, true);
    stepTime(0.2f);
    EXPECT_FALSE(deco->getDrops()[0]->tip1->isVisible()) << "a placed anchor shows no tips";
    EXPECT_TRUE(deco->getDrops()[1]->tip1->isVisible());
    EXPECT_TRUE(deco->getDrops()[3]->tip1->isVisible());
    deco->stopplayCircleAni(true);
    // Two seconds are enough for a pulse that was still running to show a tip again, so hidden
    // tips here mean the pulsing has really stopped.
    stepTime(2);
    for (const MarkDrop* mark : deco->getDrops())
        EXPECT_FALSE(mark->tip1->isVisible() || mark->tip2->isVisible());
}

TEST_F(DreamCatcherTest, ANewHoopTakesThePlaceAndKeepsTheDrops) {
    QZSkeletonAnimation* drop = hang(0, 0);
    QZSkeletonAnimation* colour = QZSkeletonAnimation::createWithFile("game/skeleton/p002/drop/002", 1);
    colour->setUserData(DecoLayer::kTappedMark);
    // The position is read before the change, because afterwards getCircle() returns the new hoop.
    const Vec2 at = deco->getCircle()->getPosition();
    circle->changeColor(1, colour);
    EXPECT_EQ(deco->getCircle(), colour);
    EXPECT_EQ(colour->getParent(), deco->getLayer());
    EXPECT_EQ(colour->getPosition(), at);
    EXPECT_EQ(drop->getParent(), colour) << "the hanging drop moves over";
    EXPECT_TRUE(played("P002:007"));
    EXPECT_EQ(host->nextShown, 1);

    // A dragged hoop of style 3 flies from where it was dropped; style 3 becomes the one shown.
    QZSkeletonAnimation* hoop = QZSkeletonAnimation::createWithFile("game/skeleton/p002/drop/007", 1);
    host->addChild(hoop, 2000);
    hoop->setPosition(Vec2(200, 200));
    circle->changeCircle(2, hoop);
    EXPECT_EQ(circle->getCurrentIndex(), 2);
    EXPECT_FALSE(deco->getLayer()->isVisible());
    EXPECT_TRUE(circle->getCurrentDeco()->getLayer()->isVisible());
    // The hoop must not jump when it changes hands: it is still at the drop point right after the
    // call and reaches the hoop's place only after 0.3 seconds.
    EXPECT_EQ(hoop->getPosition(), Vec2(200, 200));
    stepTime(0.3f);
    EXPECT_EQ(hoop->getPosition(), Vec2(680, 420));
    // Indexes run from 0 to 7, so 8 has to be refused before the null hoop is used.
    circle->changeCircle(8, nullptr);
    EXPECT_EQ(circle->getCurrentIndex(), 2) << "no ninth style";
}

TEST_F(DreamCatcherTest, TapsOnTheHoopActOncePer1200Milliseconds) {
    int callbacks = 0;
    deco->setClickCircleCallBack([&](Node*, QZTouchEvent*) { ++callbacks; });
    tap(1, Vec2(680, 420));
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(played("P002:015")) << "no drop yet";
    EXPECT_EQ(deco->getCircle()->getPlayingAnimationName(0), "aniClick");
    // The second tap comes 0.8 seconds after the first and is ignored. The third comes at 1.3
    // seconds, past the 1.2 second limit, and counts; it is only 0.5 seconds after the ignored
    // tap, so an ignored tap must not restart the wait.
    stepTime(0.8f);
    tap(1, Vec2(680, 420));
    EXPECT_EQ(callbacks, 1);
    stepTime(0.5f);
    hang(0, 0);
    tap(1, Vec2(680, 420));
    EXPECT_EQ(callbacks, 2);
    // With a drop on the hoop the tap plays a different sound from the one heard while it was
    // bare.
    EXPECT_TRUE(played("P002:010"));
}

}  // namespace
