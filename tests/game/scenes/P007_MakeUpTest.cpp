// The make-up room over the pack's layouts on a headless GL context: the freckle rule (relative
// to the uncut picture, a picture with nothing to erase cleared at once), wiping the freckles
// decided from the freckle texture's pixels read back, the star rules of the make-up steps and
// the frames, and the play-through from the hub and back at both window shapes.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/core/Scene.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "game/scenes/P007_MakeUp.h"
#include "game/shell/GameManager.h"
#include "game/shell/PLoader.h"
#include "game/shell/ProgressBar.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "game/widgets/ScrollLayer.h"
#include "framework/painting/QZCanvas.h"
#include "support/PlayScript.h"
#include "support/PlayTest.h"

using engine::Vec2;

namespace {

struct ClearedCase {
    float blank, initialBlank;
    bool cleared;
};

TEST(P007_MakeUpRule, TheErasedShareCountsRelativeToTheUncutPicture) {
    const ClearedCase cases[] = {
        {0.0f, 0.0f, false},
        {0.84f, 0.0f, false},
        {0.85f, 0.0f, true},
        {1.0f, 0.0f, true},
        // Half transparent at the start: 85 % of the other half must go.
        {0.85f, 0.5f, false},
        {0.92f, 0.5f, false},
        {0.93f, 0.5f, true},
        // Nothing to erase (a transparent picture or none): cleared at once, never stuck.
        {1.0f, 1.0f, true},
        {0.0f, 1.0f, true},
        {1.0f, 1.5f, true},
    };
    for (const ClearedCase& c : cases)
        EXPECT_EQ(P007_MakeUp::isFreckleCleared(c.blank, c.initialBlank), c.cleared)
            << "b " << c.blank << ", b0 " << c.initialBlank;
}

class P007_MakeUpTest : public testing_support::PlayTest {
  protected:
    void TearDown() override {
        P007_MakeUp::setFreckleFileForTests(nullptr);
        PlayTest::TearDown();
    }

    P007_MakeUp* open() {
        PLoader* loader = PLoader::getLoader(GameP007MakeUp);
        EXPECT_NE(loader, nullptr) << "the make-up room registers game 11";
        if (!loader) return nullptr;
        auto* scene = dynamic_cast<P007_MakeUp*>(loader->getCreateSceneSelector()(nullptr));
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        this->scene()->addChild(scene);
        play().step();
        EXPECT_TRUE(play().skipTalk());
        play().step();
        return scene;
    }
    // One pass of the sponge from its place across the freckles.
    void wipe(P007_MakeUp* scene, float wander) {
        const Vec2 freckles = scene->getFace()->getBoneWorldPosition("queban");
        play().drag(scene->getFreckleTool(), freckles + Vec2(-120, wander), 0.6f);
    }
};

TEST_F(P007_MakeUpTest, WipingClearsTheFrecklesFromTheReadBackPixelsAndStepTwoFollows) {
    P007_MakeUp* scene = open();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->getFreckleLayer(), nullptr);
    EXPECT_FLOAT_EQ(scene->getInitialBlank(), 0) << "the freckle picture is opaque";
    EXPECT_EQ(scene->getStep(), P007_MakeUp::kStepFreckles);
    play().wait(2.5f);

    wipe(scene, 20);
    EXPECT_FALSE(scene->isFrecklesCleared()) << "faint stamps: one pass is not enough";
    EXPECT_EQ(scene->getProgressStarNum(), 0);
    for (int pass = 1; pass < 12 && !scene->isFrecklesCleared(); ++pass) {
        play().wait(0.6f);
        wipe(scene, pass % 2 ? -20.0f : 20.0f);
    }
    ASSERT_TRUE(scene->isFrecklesCleared());
    EXPECT_GE(scene->readFreckleBlank(), P007_MakeUp::kClearedShare);
    EXPECT_EQ(scene->getProgressStarNum(), 1);
    play().wait(0.7f);
    EXPECT_EQ(scene->getStep(), P007_MakeUp::kStepEyebrows) << "the sponge is back: the make-up begins";
    EXPECT_EQ(scene->getFreckleTool(), nullptr);
    EXPECT_EQ(scene->getFreckleCanvas(), nullptr);
    EXPECT_NE(scene->getList(), nullptr);
}

TEST_F(P007_MakeUpTest, AFrecklePictureWithNothingToEraseIsClearedAtTheFirstStroke) {
    for (const char* file : {"fixtures/p007/clear.png", "fixtures/p007/none.png"}) {
        SCOPED_TRACE(file);
        P007_MakeUp::setFreckleFileForTests(file);
        P007_MakeUp* scene = open();
        ASSERT_NE(scene, nullptr);
        EXPECT_FLOAT_EQ(scene->getInitialBlank(), 1);
        play().wait(2.5f);
        wipe(scene, 0);
        EXPECT_TRUE(scene->isFrecklesCleared());
        play().wait(0.7f);
        EXPECT_EQ(scene->getStep(), P007_MakeUp::kStepEyebrows);
        scene->removeFromParent();
        play().step();
    }
}

TEST_F(P007_MakeUpTest, AHalfTransparentPictureStillNeedsMostOfItsFrecklesErased) {
    P007_MakeUp::setFreckleFileForTests("fixtures/p007/half.png");
    P007_MakeUp* scene = open();
    ASSERT_NE(scene, nullptr);
    EXPECT_NEAR(scene->getInitialBlank(), 0.5f, 0.07f);
    EXPECT_FALSE(scene->isFrecklesCleared());
}

TEST_F(P007_MakeUpTest, ThreeBrushedStepsShowNextAndAllFourGiveTwoStars) {
    P007_MakeUp* scene = open();
    ASSERT_NE(scene, nullptr);
    scene->endFreckles();
    ASSERT_EQ(scene->getStep(), P007_MakeUp::kStepEyebrows);
    scene->markStepDone(0);
    scene->markStepDone(0);
    scene->markStepDone(2);
    play().wait(0.5f);
    EXPECT_FALSE(play().isShown(scene->getNextButton())) << "the same step twice counts once";
    scene->markStepDone(1);
    play().wait(1.0f);
    EXPECT_TRUE(play().isShown(scene->getNextButton()));
    EXPECT_EQ(scene->getProgressStarNum(), 0);
    scene->markStepDone(3);
    EXPECT_EQ(scene->getProgressStarNum(), 2);
    scene->markStepDone(7);  // out of range: nothing
    EXPECT_EQ(scene->getProgressStarNum(), 2);
}

TEST_F(P007_MakeUpTest, LipstickChangesOnlyInsideTheMouthSquareAndOnlyToANewSkin) {
    P007_MakeUp* scene = open();
    ASSERT_NE(scene, nullptr);
    const Vec2 mouth = scene->getFace()->getBoneWorldPosition("kouhong");
    EXPECT_FALSE(scene->tryLipstick(mouth + Vec2(30, 0), 3)) << "outside the 50 x 50 square";
    EXPECT_TRUE(scene->tryLipstick(mouth + Vec2(20, -20), 3));
    EXPECT_EQ(scene->getFace()->getUserString(), "skin003");
    EXPECT_FALSE(scene->tryLipstick(mouth, 3)) << "already worn";
    EXPECT_TRUE(scene->tryLipstick(mouth, 0));
    EXPECT_EQ(scene->getFace()->getUserString(), "skin000");
}

TEST_F(P007_MakeUpTest, TheThirdChangeToAnotherFrameGivesAStarAndNextWaitsForAPhoto) {
    P007_MakeUp* scene = open();
    ASSERT_NE(scene, nullptr);
    scene->endFreckles();
    for (int done = 0; done < 3; ++done) scene->markStepDone(done);
    scene->onClickNextButton(nullptr, nullptr);
    ASSERT_TRUE(play().waitUntil([scene] { return scene->getFrameList() != nullptr; }, 4.0f, "the frames"));
    EXPECT_EQ(scene->getStep(), P007_MakeUp::kStepFrame);
    ASSERT_NE(scene->getLayerJson()->getSubNode(P007_MakeUp::kFacePlaceHolder), nullptr);
    EXPECT_FALSE(scene->getLayerJson()->getSubNode(P007_MakeUp::kFacePlaceHolder)->isVisible());
    EXPECT_EQ(scene->getFace()->getParent(), scene->getLayerJson()) << "the face moved into the frame layout";
    ASSERT_NE(scene->getProgressBar(), nullptr);
    EXPECT_EQ(scene->getProgressBar()->getParent(), scene->getLayerJson()) << "the stars survive the change";
    play().wait(1.0f);
    EXPECT_FALSE(play().isShown(scene->getNextButton()));

    const int before = scene->getProgressStarNum();
    struct Change {
        int frame, changes;
        bool star;
    };
    const Change changes[] = {{1, 0, false}, {2, 1, false}, {2, 1, false},
                              {3, 2, false}, {1, -1, true}, {4, -1, true}};
    for (const Change& c : changes) {
        scene->changeFrame(c.frame);
        EXPECT_EQ(scene->getFrameChanges(), c.changes) << "frame " << c.frame;
        EXPECT_EQ(scene->getProgressStarNum(), before + (c.star ? 1 : 0)) << "frame " << c.frame;
    }
    EXPECT_TRUE(scene->isPhotoPulse());
    play().wait(1.0f);
    EXPECT_FALSE(play().isShown(scene->getNextButton())) << "no photo yet";
    scene->onSnapshotClosed();
    play().wait(1.0f);
    EXPECT_TRUE(play().isShown(scene->getNextButton()));
}

// --- the brushes, the layers and the stickers ---

class P007_MakeUpBrushTest : public P007_MakeUpTest {
  protected:
    // Steps 2 to 6 at once, the panel ready for touches.
    P007_MakeUp* openMakeUp() {
        P007_MakeUp* scene = open();
        if (!scene) return nullptr;
        scene->endFreckles();
        EXPECT_TRUE(play().panelReady(scene->getList()));
        return scene;
    }
    bool chooseMenu(P007_MakeUp* scene, int menu) {
        if (!play().tapMenu(scene->getList(), menu)) return false;
        play().wait(0.8f);
        return play().panelReady(scene->getList());
    }
    Vec2 bone(P007_MakeUp* scene, const char* name) { return scene->getFace()->getBoneWorldPosition(name); }
};

TEST_F(P007_MakeUpBrushTest, ABrushDraggedFromThePanelPaintsItsLayerWhereItTouches) {
    P007_MakeUp* scene = openMakeUp();
    ASSERT_NE(scene, nullptr);
    for (int layer = 0; layer < P007_MakeUp::kLayerCount; ++layer)
        EXPECT_FLOAT_EQ(scene->readLayerPaint(layer), 0) << "bare at the start, layer " << layer;
    ASSERT_TRUE(chooseMenu(scene, 2));
    EXPECT_EQ(scene->getStep(), P007_MakeUp::kStepCheeks);
    // The pen sits beside the touch: aim the tip at the cheeks.
    play().dragOut(testing_support::PlayDriver::cellIcon(scene->getList(), 0), bone(scene, "saihong"), 0.6f);
    play().wait(0.3f);
    std::fprintf(stderr, "offset %f %f\n", scene->getPaintCanvas()->getTouchDrawOffset().x, scene->getPaintCanvas()->getTouchDrawOffset().y);
    std::fprintf(stderr, "paint %f %f %f %f\n", scene->readLayerPaint(0), scene->readLayerPaint(1), scene->readLayerPaint(2), scene->readLayerPaint(3));
    EXPECT_GT(scene->readLayerPaint(P007_MakeUp::kLayerCheeks), 0);
    EXPECT_TRUE(scene->isStepDone(2));
}

// --- the play-through ---

template <class Window>
class P007_MakeUpPlayThrough : public Window {
  protected:
    void fromTheHubAndBack() {
        const testing_support::PlayScript* hubScript = testing_support::PlayScript::find(GameHome);
        const testing_support::PlayScript* script = testing_support::PlayScript::find(GameP007MakeUp);
        ASSERT_NE(hubScript, nullptr);
        ASSERT_NE(script, nullptr);
        this->launch();
        hubScript->run(this->play());
        ASSERT_TRUE(this->play().tap("room007"));
        ASSERT_TRUE(this->play().enterScene(GameP007MakeUp));
        script->run(this->play());
        EXPECT_TRUE(this->play().enterScene(GameHome));
        EXPECT_EQ(this->play().failures(), 0);
        for (const char* key : {"P007:011", "P007:008", "Common:button"})
            EXPECT_TRUE(this->play().sounds().played(key)) << key;
    }
};

using P007_MakeUpPlayTest = P007_MakeUpPlayThrough<testing_support::PlayTest>;
using P007_MakeUpWidePlayTest = P007_MakeUpPlayThrough<testing_support::WidePlayTest>;

TEST_F(P007_MakeUpPlayTest, FromTheHubThroughTheMakeUpAndThePhotoAndBack) {
    fromTheHubAndBack();
}

TEST_F(P007_MakeUpWidePlayTest, FromTheHubThroughTheMakeUpAndThePhotoAndBack) {
    fromTheHubAndBack();
}

}  // namespace
