// The snowman photo scene: the density kernel and where a tapped-in character stands (within 250
// of the heroine while nobody is on the set, the least crowded x after, animals at the random x
// and in front), taps on a cell toggling its character, the shadow following the dragged
// snowman, the replayed wand effect, Next and the save hook's snowman file, and a damaged slot 7.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/base/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/storage/FileUtils.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZLayer.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "game/scenes/P003_TakePhotoes.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/widgets/CreateSnowman.h"
#include "game/widgets/MarkDeco.h"
#include "game/widgets/ModelBase.h"
#include "game/widgets/PrincessModel.h"
#include "game/widgets/ScrollDiyItem.h"
#include "game/widgets/ScrollLayer.h"
#include "support/PlayTest.h"

using engine::Vec2;

namespace {

TEST(P003TakePhotoesRules, TheKernelIsAGaussianOfSigma40TimesTheWeight) {
    const struct {
        float distance, weight, expected;
    } cases[] = {
        {0, 1, 0.99735570f},    {40, 500, 302.46341f},      {-40, 500, 302.46341f},
        {100, 1, 0.043820750f}, {250, 500, 1.6425023e-06f}, {2000, 500, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        EXPECT_FLOAT_EQ(P003_TakePhotoes::getKerelnFromDistance(c.distance, c.weight), c.expected);
    }
}

TEST(P003TakePhotoesRules, CellsHoldTheirModelsAndScales) {
    const int models[] = {3, 2, 5, 6, 4, 7, 8};
    const float scales[] = {0.72f, 0.72f, 0.7f, 0.7f, 0.7f, 0.65f, 0.65f};
    for (int cell = 0; cell < P003_TakePhotoes::kGuestCount; ++cell) {
        EXPECT_EQ(P003_TakePhotoes::modelOfCell(cell), models[cell]);
        EXPECT_FLOAT_EQ(P003_TakePhotoes::scaleOfCell(cell), scales[cell]);
    }
    EXPECT_EQ(P003_TakePhotoes::modelOfCell(7), -1);
    EXPECT_EQ(P003_TakePhotoes::modelOfCell(-1), -1);
}

class P003TakePhotoesTest : public testing_support::PlayTest {
  protected:
    // Slot 7 holds the default snowman with the eyes of cell 3, as the snowman scene would write.
    void writeCurrentSnowman() {
        CreateSnowman* store = CreateSnowman::getInstance();
        store->loadDefaultSnowman();
        store->getPart(1)->index = 3;
        const auto parts = store->getParts();
        ASSERT_TRUE(store->writeSnowmanInfo(parts.data(), CreateSnowman::kCurrentSlot));
    }
    void openPhotoScene() {
        GameManager::getInstance()->setTitleState(false);
        launch();
        ASSERT_TRUE(play().enterScene(GameP014Main, 8.0f));
        ASSERT_NE(Loading::gotoScene(GameP003TakePhotoes, nullptr), nullptr);
        ASSERT_TRUE(play().enterScene(GameP003TakePhotoes));
        ASSERT_NE(photo(), nullptr);
        layout = photo()->getLayerJson();
        ASSERT_NE(layout, nullptr);
        left = layout->getSubNode("left")->getPosition();
        right = layout->getSubNode("right")->getPosition();
    }
    P003_TakePhotoes* photo() { return dynamic_cast<P003_TakePhotoes*>(play().scene()); }
    ScrollDiyItem* cell(int index) {
        return dynamic_cast<ScrollDiyItem*>(photo()->getList()->getItemFromIndex(index));
    }
    void click(int index) {
        photo()->onClickItem(cell(index), nullptr, nullptr);
        play().wait(0.6f);  // past the cell's debounce
    }
    float scanFrom() { return layout->convertToNodeSpace(Vec2(130, 0)).x; }

    QZLayerJson* layout = nullptr;
    Vec2 left, right;
};

TEST_F(P003TakePhotoesTest, WhereATappedInCharacterStands) {
    writeCurrentSnowman();
    openPhotoScene();
    PrincessModel* heroine = photo()->getPrincess();
    ASSERT_NE(heroine, nullptr);
    const float y = left.y;
    heroine->setPosition(600, y);  // on the row, so that the reach is along it
    ASSERT_LE(scanFrom(), 350);
    // Nobody on the set: the least crowded point within 250 of the heroine, the earlier of two
    // equal ones; far from her nothing within reach is less crowded and the drawn x stays.
    EXPECT_EQ(photo()->findEmptyMostPointFromStayModel(Vec2(600, y)), 350);
    EXPECT_EQ(photo()->findEmptyMostPointFromStayModel(Vec2(1000, y)), 1000);

    // An animal on the set lifts the reach but adds no crowd: the far side wins.
    click(5);
    ModelBase* animal = photo()->getGuest(5);
    ASSERT_TRUE(animal->getModelIsMoveScene());
    EXPECT_EQ(animal->getPositionY(), left.y - 240);
    EXPECT_GE(animal->getPositionX(), left.x);
    EXPECT_LT(animal->getPositionX(), right.x);
    EXPECT_EQ(animal->getLocalZOrder(), P003_TakePhotoes::kFrontZOrder);
    EXPECT_GT(photo()->findEmptyMostPointFromStayModel(Vec2(600, y)), 850);

    // A human guest then stands away from the heroine, at its row.
    click(0);
    ModelBase* guest = photo()->getGuest(0);
    ASSERT_TRUE(guest->getModelIsMoveScene());
    EXPECT_EQ(guest->getParent(), layout);
    EXPECT_EQ(guest->getPositionY(), left.y - 40);
    EXPECT_FLOAT_EQ(guest->getScale(), 0.72f);
    EXPECT_GT(std::abs(guest->getPositionX() - 600), 250);
    EXPECT_EQ(photo()->getModelNumIntoScene(), 2);
    EXPECT_TRUE(cell(0)->getModelIsMoveScene());
}

TEST_F(P003TakePhotoesTest, TappingACellTakesItsCharacterOffAndOnAgainOncePer500Ms) {
    writeCurrentSnowman();
    openPhotoScene();
    ModelBase* guest = photo()->getGuest(2);
    ASSERT_NE(guest, nullptr);
    click(2);
    ASSERT_TRUE(guest->getModelIsMoveScene());
    EXPECT_EQ(guest->getPositionY(), left.y);
    const int z = guest->getLocalZOrder();
    EXPECT_GT(z, P003_TakePhotoes::kFirstZ);
    photo()->onClickItem(cell(2), nullptr, nullptr);
    EXPECT_FALSE(guest->getModelIsMoveScene());
    EXPECT_EQ(guest->getParent(), nullptr) << "off the set, kept alive by the scene";
    EXPECT_FALSE(cell(2)->getModelIsMoveScene());
    photo()->onClickItem(cell(2), nullptr, nullptr);
    EXPECT_FALSE(guest->getModelIsMoveScene()) << "a second tap within 500 ms is ignored";
    play().wait(0.6f);
    photo()->onClickItem(cell(2), nullptr, nullptr);
    EXPECT_TRUE(guest->getModelIsMoveScene());
    EXPECT_GT(guest->getLocalZOrder(), z) << "a fresh z";
}

TEST_F(P003TakePhotoesTest, TheShadowShrinksAsTheSnowmanRisesAndFollowsItDown) {
    writeCurrentSnowman();
    openPhotoScene();
    QZLayer* layer = photo()->getSnowmanLayer();
    engine::Node* shadow = layout->getSubNode("shadow");
    ASSERT_NE(photo()->getSnowman(), nullptr);
    EXPECT_FLOAT_EQ(shadow->getScale(), 0.8f);
    const Vec2 home = layer->getPosition();
    const Vec2 start = photo()->getSnowmanStart();
    EXPECT_EQ(shadow->getPosition(), layout->convertToNodeSpace(start + Vec2(0, 15)));
    const struct {
        Vec2 by;
        float scale;
    } cases[] = {{{30, 64}, 0.675f}, {{-20, 128}, 0.55f}, {{40, 0}, 0.8f}, {{-10, -40}, 0.8f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.by.y);
        shadow->setScale(0.8f);
        layer->setPosition(home + c.by);
        EXPECT_TRUE(photo()->onMoveSnowman(layer, nullptr));
        EXPECT_FLOAT_EQ(shadow->getScale(), c.scale);
        const Vec2 world = start + c.by;
        if (c.by.y >= 0)
            EXPECT_FLOAT_EQ(shadow->getPositionX(), layout->convertToNodeSpace(world).x);
        else
            EXPECT_EQ(shadow->getPosition(), layout->convertToNodeSpace(world + Vec2(0, 15)));
    }
}

TEST_F(P003TakePhotoesTest, TheWandEffectReplaysUntilNextAndThePhotoGetsItsSnowmanFile) {
    writeCurrentSnowman();
    CreateSnowman::getInstance()->setWandEffect("snowmanwand002.plist");
    openPhotoScene();
    engine::ParticleSystem* wand = photo()->getWandEffect();
    ASSERT_NE(wand, nullptr);
    EXPECT_EQ(wand->getParent(), photo()->getSnowmanLayer());
    EXPECT_TRUE(play().sounds().played("P003:023"));
    // Next shows at once but takes touches only after 2 s.
    ASSERT_NE(photo()->getNextButton(), nullptr);
    EXPECT_FALSE(photo()->getNextButton()->isEnabled());
    play().wait(2.1f);
    EXPECT_TRUE(photo()->getNextButton()->isEnabled());

    // The save hook copies the records read from slot 7 to the photo's slot, as they stood at the
    // save: the file writer's worker writes them while the store's records go on changing.
    const std::string file = CreateSnowman::snowmanFilePath(4);
    std::remove(file.c_str());
    photo()->onSaveDiyItemCallBack(kDiySaveSnowman, 4);
    CreateSnowman::getInstance()->loadDefaultSnowman();
    ASSERT_TRUE(CreateSnowman::getInstance()->readSnowmanInfo(4));
    EXPECT_EQ(CreateSnowman::getInstance()->getPart(1)->index, 3);

    ASSERT_TRUE(play().tapNext());
    EXPECT_EQ(photo()->getWandEffect(), nullptr);
    EXPECT_TRUE(play().starDialogToHub());
}

TEST_F(P003TakePhotoesTest, ADamagedCurrentSnowmanShowsTheDefaultOne) {
    std::ofstream(CreateSnowman::snowmanFilePath(CreateSnowman::kCurrentSlot),
                  std::ios::binary | std::ios::trunc)
        << "\x01 not a snowman";
    engine::Log::clear();
    openPhotoScene();
    EXPECT_NE(photo()->getSnowman(), nullptr);
    EXPECT_TRUE(engine::Log::contains("the default snowman stands on the set"));
}

}  // namespace
