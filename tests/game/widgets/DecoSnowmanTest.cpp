// The snowman decoration: face parts bound to their bones (the nose's two offsets), slot parts as
// slot pictures, one hand by a drop and both by a tap, the cancel cell by category, the records in
// storage order, and the star and Next rule through the scene's progress stars.
#include <gtest/gtest.h>

#include "SnowmanFixture.h"
#include "engine/core/Scene.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "game/shell/PBase.h"
#include "game/widgets/CreateSnowman.h"
#include "game/widgets/DecoSnowman.h"
#include "game/widgets/MarkDeco.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "game/widgets/ScrollItem.h"
#include "game/widgets/Snowman.h"

using engine::Rect;
using engine::Vec2;

namespace {

// The order of the list's categories, used by open() and by getMark(i, false). The records are
// stored in another order: eyes are category 0 but record 1, cloth is category 4 but record 5.
enum Category { kEyes, kNose, kMouth, kHands, kCloth, kHat, kScarf };

// Works on the snowman of the real scene: cells of the list are tapped or dragged, and the results
// are read from the records, the skeleton's slots and the scene's stars. The list animates, so
// each helper waits until it has settled; a touch sent too early would miss its cell.
class DecoSnowmanTest : public SnowmanFixture {
  protected:
    // The skeleton is shown and centred by hand, as no opening is played here. It must stand in
    // its final place before a drop is aimed at it.
    void SetUp() override {
        SnowmanFixture::SetUp();
        deco = snowman->getDecoration();
        ASSERT_NE(deco, nullptr);
        skeleton = snowman->getSnowman();
        skeleton->setVisible(true);
        skeleton->setPositionX(p003->getSubNode("snowmanLayer")->getContentSize().width / 2);
        deco->getList()->show(0, 165);
        stepTime(0.6f);
    }
    void open(int category) {
        deco->getList()->initScrollLayerAgain(category);
        stepTime(0.8f);
    }
    ScrollItem* cell(int index) const { return cellOf(deco->getList(), index); }
    // A tap on a cell's icon, then past the 500 ms click debounce.
    void tapCell(int index) {
        tap(1, iconPoint(deco->getList(), index));
        stepTime(0.6f);
    }
    // Drags cell `index` out of the open list and drops it at a world point.
    void dropCellAt(int index, const Vec2& point) {
        // Pulls the part out of the list first; the path starts from wherever the finger is after
        // that.
        const Vec2 from = startDragOut(deco->getList(), index);
        for (int i = 1; i <= 10; ++i) {
            touchMove(1, from + (point - from) * (static_cast<float>(i) / 10));
            stepFrames(1);
        }
        touchEnd(1, point);
        stepTime(0.6f);
    }
    // The button's tag tells whether Next has been offered, regardless of how far its animation
    // has run.
    bool nextShown() const { return base->getNextButton()->getUserTag() == PBase::kNextShown; }
    Vec2 boneWorld(const char* bone) const { return skeleton->getBoneWorldPosition(bone); }

    DecoSnowman* deco = nullptr;
    QZSkeletonAnimation* skeleton = nullptr;
};

TEST_F(DecoSnowmanTest, RecordsStandAtTheirBonesInStorageOrder) {
    const char* names[] = {"hat", "eyes", "nose", "mouth", "scarf", "cloth", "handzuo", "handyou"};
    for (int i = 0; i < 8; ++i) {
        const MarkDeco* record = deco->getMark(i, true);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->name, names[i]);
        // -1 means that no cell was chosen; 0 cannot serve for this because it is the number of
        // the cancel cell.
        EXPECT_EQ(record->index, -1);
        EXPECT_FALSE(record->placed);
    }
    EXPECT_EQ(deco->getMark(8, true), nullptr);
    EXPECT_EQ(deco->getMark(0, false), deco->getMark(1, true));  // by category: eyes
    EXPECT_EQ(deco->getMark(4, false), deco->getMark(5, true));  // cloth
    EXPECT_EQ(deco->getMark(7, false), nullptr);                 // the wands keep their own
    // Both hands share one category, which leads to the right hand's record; the left one is
    // reached through its user data. Code that changes the hands by category has to follow this
    // link.
    MarkDeco* right = deco->getMark(3, false);
    EXPECT_EQ(right, deco->getMark(7, true));
    EXPECT_EQ(right->getUserData(), deco->getMark(6, true));  // linked to the left hand
}

TEST_F(DecoSnowmanTest, FacePartsFollowTheirBonesAndSlotPartsBecomeSlotPictures) {
    open(kEyes);
    tapCell(1);
    MarkDeco* eyes = deco->getMark(1, true);
    ASSERT_TRUE(eyes->placed);
    EXPECT_EQ(eyes->index, 1);
    // Face parts keep a node of their own on the skeleton, in contrast to slot parts, whose record
    // has none.
    ASSERT_NE(eyes->node, nullptr);
    EXPECT_EQ(eyes->node->getParent(), skeleton);
    EXPECT_EQ(eyes->node->getLocalZOrder(), 100);
    EXPECT_TRUE(played("P003:011"));
    // The part is moved to its bone during the frame update, so one frame has to pass before the
    // positions can be compared.
    stepFrames(1);
    const Vec2 eyesAt = skeleton->convertToWorldSpace(eyes->node->getPosition());
    // The offset from the bone belongs to the part: (10, 20) for the eyes, 33 or 38 to the right
    // for the nose, depending on the cell.
    EXPECT_LT(eyesAt.distance(boneWorld("eyes") + Vec2(10, 20)), 0.5f);

    open(kNose);
    tapCell(1);
    MarkDeco* nose = deco->getMark(2, true);
    stepFrames(1);
    EXPECT_LT(
        skeleton->convertToWorldSpace(nose->node->getPosition()).distance(boneWorld("nose") + Vec2(33, 0)),
        0.5f);
    // Cell 5 sits out of view: its click goes straight to the hook. The old nose leaves.
    engine::Node* firstNose = nose->node;
    deco->onClickItem(cell(5), nullptr, nullptr);
    EXPECT_EQ(nose->index, 5);
    EXPECT_NE(nose->node, firstNose);
    stepFrames(1);
    EXPECT_LT(
        skeleton->convertToWorldSpace(nose->node->getPosition()).distance(boneWorld("nose") + Vec2(38, 0)),
        0.5f);
    // Counts the pictures on the skeleton other than the eyes. Two would mean that the old nose
    // was left under the new one.
    int noses = 0;
    for (engine::Node* child : skeleton->getChildren())
        if (child != eyes->node && dynamic_cast<QZSprite*>(child)) ++noses;
    EXPECT_EQ(noses, 1);

    open(kHat);
    tapCell(2);
    MarkDeco* hat = deco->getMark(0, true);
    EXPECT_TRUE(hat->placed);
    EXPECT_EQ(hat->index, 2);
    EXPECT_EQ(hat->node, nullptr);  // the picture went into the slot
    // Compares textures, not names: the file's picture itself must be in the slot. Cell 2 leads to
    // the file numbered 002, since the cancel cell takes number 0.
    EXPECT_EQ(slotTextureOf(skeleton, "hat"), textureOf("game/03_minigame/p003/hat/cloth002_hat.png"));
}

TEST_F(DecoSnowmanTest, StarsAndNextFollowTheChangedCategories) {
    open(kEyes);
    tapCell(1);
    // The first changed category already gives two stars, and there they stay until all seven are
    // changed. Next has its own limit of three categories.
    EXPECT_EQ(base->getProgressStarNum(), 2);
    EXPECT_FALSE(nextShown());
    open(kNose);
    tapCell(1);
    EXPECT_FALSE(nextShown());
    open(kHat);
    tapCell(1);
    EXPECT_TRUE(nextShown());  // three categories
    EXPECT_EQ(base->getProgressStarNum(), 2);
    // Brings the count from three to six, one short of the third star.
    for (int category : {kMouth, kScarf, kCloth}) {
        open(category);
        tapCell(1);
    }
    EXPECT_EQ(base->getProgressStarNum(), 2);
    open(kHands);
    // One tap dresses both hands, but they count as a single category, the seventh.
    tapCell(1);
    EXPECT_EQ(base->getProgressStarNum(), 3);  // all seven
}

TEST_F(DecoSnowmanTest, ADropDressesOneHandAndATapBoth) {
    open(kHands);
    // The drop is aimed at the left hand's box in the layout; which hand is hit decides which
    // record changes.
    const Rect left = worldBox(p003->getSubNode("handL"));
    dropCellAt(2, Vec2(left.getMidX(), left.getMidY()));
    MarkDeco* leftHand = deco->getMark(6, true);
    MarkDeco* rightHand = deco->getMark(7, true);
    EXPECT_TRUE(leftHand->placed);
    EXPECT_EQ(leftHand->index, 2);
    EXPECT_FALSE(rightHand->placed);
    EXPECT_FALSE(slotPicture(skeleton, "handzuo").empty());
    // The right slot still shows its setup picture, so the drop has not touched the other hand.
    EXPECT_EQ(slotPicture(skeleton, "handyou"), "handyou");  // still the setup picture
    EXPECT_EQ(base->getProgressStarNum(), 2);

    // Another cell than before, so that the left hand's change from 2 to 3 shows that a tap
    // replaces a dropped part and dresses the bare hand as well.
    tapCell(3);
    EXPECT_EQ(leftHand->index, 3);
    EXPECT_EQ(rightHand->index, 3);
    EXPECT_TRUE(rightHand->placed);
    EXPECT_EQ(slotTextureOf(skeleton, "handzuo"),
              textureOf("game/03_minigame/p003/handzuo/cloth003_handzuo.png"));
    EXPECT_NE(slotPicture(skeleton, "handyou"), "handyou");
}

// Three categories are changed first, exactly the number Next needs. If cancelling lowered the
// count, Next would be the first thing to be lost.
TEST_F(DecoSnowmanTest, CancelEmptiesTheCategoryButKeepsStarsAndNext) {
    open(kEyes);
    tapCell(1);
    open(kNose);
    tapCell(1);
    open(kHat);
    tapCell(1);
    ASSERT_TRUE(nextShown());
    tapCell(0);  // the cancel cell of the hats
    EXPECT_TRUE(played("P003:031"));
    MarkDeco* hat = deco->getMark(0, true);
    EXPECT_FALSE(hat->placed);
    EXPECT_EQ(hat->index, -1);
    // `placed` and `index` go back, `changed` stays. Stars and Next follow the changed categories,
    // so they outlast a cancel.
    EXPECT_TRUE(hat->changed);
    EXPECT_EQ(slotPicture(skeleton, "hat"), "");

    open(kNose);
    // Kept as an address to look for among the children; it is not dereferenced after the cancel,
    // when the node may be gone.
    engine::Node* nose = deco->getMark(2, true)->node;
    ASSERT_NE(nose, nullptr);
    tapCell(0);
    // A face part has to leave both the record and the skeleton; a pointer left in the record
    // would lead to a removed node.
    EXPECT_EQ(deco->getMark(2, true)->node, nullptr);
    EXPECT_FALSE(deco->getMark(2, true)->placed);
    for (engine::Node* child : skeleton->getChildren()) EXPECT_NE(child, nose);
    EXPECT_TRUE(nextShown());
    EXPECT_EQ(base->getProgressStarNum(), 2);
}

TEST_F(DecoSnowmanTest, TheRecordsTheSceneSavesOnNextBuildTheSameSnowmanAgain) {
    open(kNose);
    deco->onClickItem(cell(5), nullptr, nullptr);
    stepTime(0.6f);
    open(kHat);
    tapCell(2);
    // Collected in storage order, which is also the order in which the store hands its parts back:
    // 0 is the hat, 2 the nose.
    const MarkDeco* parts[8];
    for (int i = 0; i < 8; ++i) parts[i] = snowman->getMark(i, true);
    CreateSnowman* store = CreateSnowman::getInstance();
    ASSERT_TRUE(store->writeSnowmanInfo(parts, CreateSnowman::kCurrentSlot));
    QZSkeletonAnimation* again = store->createSnowmanByXML(CreateSnowman::kCurrentSlot);
    ASSERT_NE(again, nullptr);
    // Has to be in the scene for the next frame to move the nose to its bone.
    scene()->addChild(again);
    stepFrames(1);
    // The keys count from 1 and include the cancel cell, so cell 2 of the hats is saved as 003.
    EXPECT_EQ(store->getPart(0)->key, "P003_hat_003");
    EXPECT_EQ(slotTextureOf(again, "hat"), slotTextureOf(skeleton, "hat"));
    EXPECT_EQ(store->getPart(2)->index, 5);
    ASSERT_NE(store->getPart(2)->node, nullptr);  // the nose, 38 right of its bone as here
    // The rebuilt nose stands 38 from its bone, the offset of cell 5, so the special offset must
    // be applied when loading as well as when tapping.
    EXPECT_LT(again->convertToWorldSpace(store->getPart(2)->node->getPosition())
                  .distance(again->getBoneWorldPosition("nose") + Vec2(38, 0)),
              0.5f);
    // All records but the hat (0) and the nose (2): parts that were never chosen must not come
    // back as placed.
    for (int unplaced : {1, 3, 4, 5, 6, 7}) EXPECT_FALSE(store->getPart(unplaced)->placed) << unplaced;
}

// The drop point lies away from the snowman, so neither the record nor the stars may change: the
// rating follows parts that were placed, not attempts.
TEST_F(DecoSnowmanTest, APartDroppedOffItsTargetIsNotPlaced) {
    open(kEyes);
    dropCellAt(1, Vec2(1000, 650));
    EXPECT_FALSE(deco->getMark(1, true)->placed);
    EXPECT_EQ(base->getProgressStarNum(), 0);
    stepTime(0.5f);  // the failed object flies back and goes
}

}  // namespace
