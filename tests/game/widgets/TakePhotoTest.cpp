// The group-photo stage and the visible-rect service: the density kernel, where a tapped-in guest
// stands (within 250 of the heroine while nobody else is on the set, the least crowded x after,
// the random x when nothing is less crowded, animals ignored but lifting the limit), taps on a cell
// toggling its guest (debounced per cell), a drag onto "manlayer", and the heroine's entrance.
#include <gtest/gtest.h>

#include <cmath>

#include "ListPanelFixture.h"
#include "engine/core/Scene.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "game/widgets/ModelBase.h"
#include "game/widgets/PrincessModel.h"
#include "game/widgets/ScrollDiyItem.h"
#include "game/widgets/ScrollLayer.h"
#include "game/widgets/TakePhoto.h"
#include "game/widgets/VisibleRect.h"

using engine::Rect;
using engine::Vec2;

namespace {

class TakePhotoTest : public ListPanelFixture {
  protected:
    void SetUp() override {
        ListPanelFixture::SetUp();
        photoLayout = QZLayerJson::create("game/json/p003_take_photoes.json");
        ASSERT_NE(photoLayout, nullptr);
        scene()->addChild(photoLayout);
        stage = TakePhoto::create(photoLayout);
        ASSERT_NE(stage, nullptr);
        scene()->addChild(stage);
        stepFrames(1);
        leftY = photoLayout->getSubNode("left")->getPositionY();
    }
    ScrollDiyItem* cell(int index) const {
        return dynamic_cast<ScrollDiyItem*>(cellOf(stage->getList(), index));
    }
    void click(int index) { stage->onClickItem(cell(index), nullptr, nullptr); }
    // A guest on the set at a chosen x (its own row's y).
    void place(int index, float x) {
        click(index);
        stage->getGuest(index)->setPositionX(x);
        stepTime(0.6f);  // past the cell's debounce
    }
    float heroineX() const { return stage->getPrincess()->getPositionX(); }

    QZLayerJson* photoLayout = nullptr;
    TakePhoto* stage = nullptr;
    float leftY = 0;
};

TEST_F(TakePhotoTest, VisibleRectPointsFollowTheView) {
    const Rect r = VisibleRect::getVisibleRect();
    EXPECT_EQ(r.size.width, 1363);
    EXPECT_EQ(r.size.height, 768);
    EXPECT_EQ(VisibleRect::center(), Vec2(r.getMidX(), r.getMidY()));
    EXPECT_EQ(VisibleRect::left(), Vec2(r.getMinX(), r.getMidY()));
    EXPECT_EQ(VisibleRect::right(), Vec2(r.getMaxX(), r.getMidY()));
    EXPECT_EQ(VisibleRect::top(), Vec2(r.getMidX(), r.getMaxY()));
    EXPECT_EQ(VisibleRect::bottom(), Vec2(r.getMidX(), r.getMinY()));
    EXPECT_EQ(VisibleRect::leftTop(), Vec2(r.getMinX(), r.getMaxY()));
    EXPECT_EQ(VisibleRect::rightTop(), Vec2(r.getMaxX(), r.getMaxY()));
    EXPECT_EQ(VisibleRect::leftBottom(), Vec2(r.getMinX(), r.getMinY()));
    EXPECT_EQ(VisibleRect::rightBottom(), Vec2(r.getMaxX(), r.getMinY()));
}

TEST_F(TakePhotoTest, TheKernelIsAGaussianOfDeviation40) {
    struct Case {
        float distance, weight, expected;
    };
    const Case cases[] = {{0, 1, 100 / 100.26513f},
                          {40, 1, static_cast<float>(std::exp(-0.5) / 100.26513238030574 * 100)},
                          {40, 500, static_cast<float>(std::exp(-0.5) / 100.26513238030574 * 500 * 100)},
                          {-40, 1, static_cast<float>(std::exp(-0.5) / 100.26513238030574 * 100)},
                          {1000, 500, 0}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(TakePhoto::getKerelnFromDistance(c.distance, c.weight), c.expected) << c.distance;
}

TEST_F(TakePhotoTest, TheFirstGuestStandsWithin250OfTheHeroine) {
    ASSERT_FLOAT_EQ(heroineX(), 900);
    // The farthest point within reach, the leftmost of the two; the reach is a circle around her.
    const float y = stage->getPrincess()->getPositionY();
    EXPECT_FLOAT_EQ(stage->findEmptyMostPointFromStayModel(Vec2(800, y)), 650);
    EXPECT_FLOAT_EQ(stage->findEmptyMostPointFromStayModel(Vec2(1100, y)), 650);
    EXPECT_FLOAT_EQ(stage->findEmptyMostPointFromStayModel(Vec2(800, y + 150)), 700);
    // Nothing within reach is less crowded than a point far away: the point stays.
    EXPECT_FLOAT_EQ(stage->findEmptyMostPointFromStayModel(Vec2(300, y)), 300);

    click(0);  // model 3
    ModelBase* guest = stage->getGuest(0);
    EXPECT_TRUE(guest->getModelIsMoveScene());
    EXPECT_EQ(guest->getParent(), photoLayout);
    EXPECT_FLOAT_EQ(guest->getPositionY(), leftY - 40);
    EXPECT_TRUE(std::fabs(guest->getPositionX() - heroineX()) <= 250 || guest->getPositionX() < 650);
    EXPECT_FLOAT_EQ(guest->getScale(), 0.72f);
    EXPECT_EQ(guest->getLocalZOrder(), TakePhoto::kFirstZ + 1);
    EXPECT_TRUE(cell(0)->getModelIsMoveScene());
}

TEST_F(TakePhotoTest, LaterGuestsGoToTheLeastCrowdedXAndAnimalsCountForNobody) {
    place(5, 700);  // the dog: on the set, in nobody's crowd
    ModelBase* dog = stage->getGuest(5);
    EXPECT_TRUE(dog->getIsAnimal());
    EXPECT_EQ(dog->getLocalZOrder(), TakePhoto::kAnimalZOrder);
    EXPECT_FLOAT_EQ(dog->getPositionY(), leftY - 240);
    // The animal lifts the 250 limit: the whole scan counts now, and its far left is empty.
    EXPECT_FLOAT_EQ(stage->findEmptyMostPointFromStayModel(Vec2(800, leftY)), 130);

    stage->removeModelFromScene(dog, cell(5));
    place(2, 300);  // model 5, a human guest far left
    // The least crowded x lies between the guest and the heroine's reach.
    const float x = stage->findEmptyMostPointFromStayModel(Vec2(800, leftY));
    EXPECT_GT(x, 300);
    EXPECT_LT(x, 900 - 250);
    EXPECT_LT(TakePhoto::getKerelnFromDistance(x - 300, 1) + TakePhoto::getKerelnFromDistance(900 - x, 500),
              TakePhoto::getKerelnFromDistance(100, 500));
}

TEST_F(TakePhotoTest, ACellTapTogglesItsGuestOncePer500Ms) {
    click(1);
    ModelBase* guest = stage->getGuest(1);
    ASSERT_TRUE(guest->getModelIsMoveScene());
    click(1);  // within 500 ms: ignored
    EXPECT_TRUE(guest->getModelIsMoveScene());
    stepTime(0.6f);
    click(1);
    EXPECT_FALSE(guest->getModelIsMoveScene());
    EXPECT_EQ(guest->getParent(), nullptr);
    EXPECT_FALSE(cell(1)->getModelIsMoveScene());
    EXPECT_EQ(stage->getModelNumIntoScene(), 0);
    stepTime(0.6f);
    click(1);
    EXPECT_TRUE(guest->getModelIsMoveScene());
    EXPECT_EQ(guest->getLocalZOrder(), TakePhoto::kFirstZ + 2);
}

TEST_F(TakePhotoTest, AGuestDraggedOntoTheSetStaysThere) {
    stage->getList()->show(0, 65);
    stepTime(2.0f);  // shown, and its first-show hint over
    const Vec2 from = startDragOut(stage->getList(), 0);
    const Vec2 to(600, 300);
    for (int i = 1; i <= 10; ++i) {
        touchMove(1, from + (to - from) * (static_cast<float>(i) / 10));
        stepFrames(1);
    }
    touchEnd(1, to);
    stepTime(0.5f);
    ModelBase* guest = stage->getGuest(0);
    EXPECT_TRUE(guest->getModelIsMoveScene());
    EXPECT_TRUE(cell(0)->getModelIsMoveScene());
    EXPECT_EQ(guest->getSkeleton()->getAnimationName(1), "aniIdle");
}

TEST_F(TakePhotoTest, TheHeroineStandsInPlaceOfTavimoAndFadesInOnHerEntrance) {
    PrincessModel* heroine = stage->getPrincess();
    EXPECT_EQ(heroine->getParent(), photoLayout);
    EXPECT_EQ(photoLayout->getSubNode("tavimo"), heroine);
    EXPECT_FLOAT_EQ(heroine->getScale(), 0.7f);
    EXPECT_EQ(heroine->getSkeleton()->getOpacity(), 0);
    stage->princessEnter(nullptr, nullptr);
    stepTime(1.5f);
    EXPECT_EQ(heroine->getSkeleton()->getOpacity(), 255);
    EXPECT_TRUE(stage->getList()->getScrollIsShowed());
}

}  // namespace
