// The make-up room over the pack's layouts on a headless GL context: the freckle rule (relative
// to the uncut picture, a picture with nothing to erase cleared at once), wiping the freckles
// decided from the freckle texture's pixels read back, the star rules of the make-up steps and
// the frames, and the play-through from the hub and back at both window shapes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/FileUtils.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZLayer.h"
#include "framework/nodes/QZSprite.h"
#include "framework/painting/QZCanvas.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "game/scenes/P007_MakeUp.h"
#include "game/shell/GameManager.h"
#include "game/shell/Loading.h"
#include "game/shell/PLoader.h"
#include "game/shell/ProgressBar.h"
#include "game/widgets/ScrollDoubleLayer.h"
#include "game/widgets/ScrollLayer.h"
#include "game/widgets/ScrollMenuItem.h"
#include "support/PlayScript.h"
#include "support/PlayTest.h"

using engine::Vec2;

namespace {

// One row of the freckle rule: the blank share of the picture now, the blank share it had before
// any wiping, and the expected verdict.
struct ClearedCase {
    float blank, initialBlank;
    bool cleared;
};

// The expected values follow from the share erased of what was there to erase. With half blank at
// the start the limit is 0.5 + 0.85 x 0.5 = 0.925, so 0.92 is refused and 0.93 accepted. An
// initial share of 1 or more leaves nothing to divide by, and those rows expect true whatever the
// current share is.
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
    // The freckle file is set on the class, not on a scene, so it outlives the scene that used it.
    // It is reset here, or the next test in the same process would open with this test's picture.
    void TearDown() override {
        P007_MakeUp::setFreckleFileForTests(nullptr);
        PlayTest::TearDown();
    }

    // Makes the room through its registered loader and hangs it under the test's own scene, with
    // no hub and no scene change before it. The talk is skipped, so the freckle step has begun on
    // return. The checks are EXPECT because gtest's ASSERT macros need a void function; a failure
    // returns null, which callers check before using the scene.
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
        // The drag ends 120 to the left of the freckles' bone. The wander shifts that end up or
        // down, so that passes with different values rub different strips.
        const Vec2 freckles = scene->getFace()->getBoneWorldPosition("queban");
        play().drag(scene->getFreckleTool(), freckles + Vec2(-120, wander), 0.6f);
    }
};

TEST_F(P007_MakeUpTest, WipingClearsTheFrecklesFromTheReadBackPixelsAndStepTwoFollows) {
    P007_MakeUp* scene = open();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->getFreckleLayer(), nullptr);
    // With nothing blank at the start, the relative share equals the plain blank share, which is
    // why the read-back below can be compared with kClearedShare directly.
    EXPECT_FLOAT_EQ(scene->getInitialBlank(), 0) << "the freckle picture is opaque";
    EXPECT_EQ(scene->getStep(), P007_MakeUp::kStepFreckles);
    play().wait(2.5f);

    wipe(scene, 20);
    EXPECT_FALSE(scene->isFrecklesCleared()) << "faint stamps: one pass is not enough";
    EXPECT_EQ(scene->getProgressStarNum(), 0);
    // Up to eleven more passes, twelve with the one above, ending alternately 20 below and 20
    // above the bone. The loop must stop as soon as the freckles are cleared, because the sponge
    // that wipe() drags is gone once step two begins.
    for (int pass = 1; pass < 12 && !scene->isFrecklesCleared(); ++pass) {
        play().wait(0.6f);
        wipe(scene, pass % 2 ? -20.0f : 20.0f);
    }
    // The loop also ends when its passes run out, so the result is asserted before anything is
    // built on it.
    ASSERT_TRUE(scene->isFrecklesCleared());
    EXPECT_GE(scene->readFreckleBlank(), P007_MakeUp::kClearedShare);
    EXPECT_EQ(scene->getProgressStarNum(), 1);
    // Clearing does not change the step at once: the sponge first travels home, and the step
    // follows its arrival.
    play().wait(0.7f);
    EXPECT_EQ(scene->getStep(), P007_MakeUp::kStepEyebrows) << "the sponge is back: the make-up begins";
    EXPECT_EQ(scene->getFreckleTool(), nullptr);
    EXPECT_EQ(scene->getFreckleCanvas(), nullptr);
    EXPECT_NE(scene->getList(), nullptr);
}

// The freckle layer, its first picture read back and the sponge's canvas are hidden until the
// talk ends: a change makes them behind its curtain, and the talk's end only shows the step.
TEST_F(P007_MakeUpTest, TheFrecklesAreMadeBehindTheCurtainAndTheTalksEndShowsThem) {
    // This test goes through a real scene change instead of open(), because the work under test
    // happens while the curtain is closed and before the talk is skipped.
    ASSERT_TRUE(launchToHub());
    ASSERT_NE(Loading::gotoScene(GameP007MakeUp, nullptr), nullptr);
    ASSERT_TRUE(play().enterScene(GameP007MakeUp));
    auto* scene = dynamic_cast<P007_MakeUp*>(play().scene());
    ASSERT_NE(scene, nullptr);
    // The pointer is kept to compare after the talk: the same address then shows that the layer
    // made behind the curtain is the one in use.
    engine::RenderTexture* layer = scene->getFreckleLayer();
    ASSERT_NE(layer, nullptr) << "made behind the curtain";
    EXPECT_FLOAT_EQ(scene->getInitialBlank(), 0);
    ASSERT_NE(scene->getFreckleCanvas(), nullptr);
    EXPECT_FALSE(scene->getFreckleCanvas()->isVisible());
    EXPECT_FALSE(scene->getFreckleTool()->isVisible()) << "the step waits for the talk";

    ASSERT_TRUE(play().skipTalk());
    play().step();
    EXPECT_TRUE(scene->getFreckleTool()->isVisible());
    EXPECT_EQ(scene->getFreckleLayer(), layer) << "not made again";
    EXPECT_EQ(scene->getStep(), P007_MakeUp::kStepFreckles);
}

// Both pictures report an initial blank share of 1, for which the rule gives cleared whatever the
// current share is. One stroke is still needed, since the verdict is reached while wiping and not
// on opening.
TEST_F(P007_MakeUpTest, AFrecklePictureWithNothingToEraseIsClearedAtTheFirstStroke) {
    for (const char* file : {"fixtures/p007/clear.png", "fixtures/p007/none.png"}) {
        SCOPED_TRACE(file);
        // Set before open(), because the picture has already been loaded and its blank share
        // measured when open() returns.
        P007_MakeUp::setFreckleFileForTests(file);
        P007_MakeUp* scene = open();
        ASSERT_NE(scene, nullptr);
        EXPECT_FLOAT_EQ(scene->getInitialBlank(), 1);
        play().wait(2.5f);
        wipe(scene, 0);
        EXPECT_TRUE(scene->isFrecklesCleared());
        play().wait(0.7f);
        EXPECT_EQ(scene->getStep(), P007_MakeUp::kStepEyebrows);
        // The first room is taken out before the next picture's room opens, so that two of them do
        // not share the test's scene.
        scene->removeFromParent();
        play().step();
    }
}

// Step 2's canvas, panel and layer targets are made one a frame once the freckles are cleared,
// and step 2 uses them; what is not made yet when it starts is made then.
TEST_F(P007_MakeUpTest, StepTwosPartsAreMadeOneAFrameAheadAndTheRestWhenItStarts) {
    // This picture is cleared by a single stroke, which brings the test quickly to the moment when
    // the preparation starts. The setting holds until TearDown, so the second room below opens
    // with it too.
    P007_MakeUp::setFreckleFileForTests("fixtures/p007/clear.png");
    P007_MakeUp* scene = open();
    ASSERT_NE(scene, nullptr);
    play().wait(2.5f);
    wipe(scene, 0);
    ASSERT_TRUE(scene->isFrecklesCleared());
    EXPECT_EQ(scene->getStep(), P007_MakeUp::kStepFreckles) << "the sponge is still on its way home";
    // Nothing runs between the wipe and this check, so all the parts were made in the frames of
    // the drag that followed the clearing, while the step was still the freckles.
    EXPECT_EQ(scene->getPrepareStepsLeft(), 0u);
    // The targets' addresses are kept so that the loop after the step change can tell reuse from a
    // second creation.
    engine::RenderTexture* made[P007_MakeUp::kLayerCount];
    for (int layer = 0; layer < P007_MakeUp::kLayerCount; ++layer) {
        made[layer] = scene->getMakeUpLayer(layer);
        EXPECT_NE(made[layer], nullptr) << "layer " << layer << " made ahead";
    }
    play().wait(0.7f);
    ASSERT_EQ(scene->getStep(), P007_MakeUp::kStepEyebrows);
    EXPECT_NE(scene->getList(), nullptr);
    EXPECT_NE(scene->getPaintCanvas(), nullptr);
    for (int layer = 0; layer < P007_MakeUp::kLayerCount; ++layer)
        EXPECT_EQ(scene->getMakeUpLayer(layer), made[layer]) << "layer " << layer << " made again";
    scene->removeFromParent();
    play().step();

    // A second room for the other path: step two starts while parts are still waiting to be made.
    scene = open();
    ASSERT_NE(scene, nullptr);
    // Called directly, with no wiping, so the queue can be watched from its full length.
    scene->prepareMakeUp();
    const size_t steps = scene->getPrepareStepsLeft();
    // The two are the canvas and the panel; the rest is one target for each paint layer.
    EXPECT_EQ(steps, 2u + P007_MakeUp::kLayerCount);
    for (size_t frame = 1; frame <= 2; ++frame) {
        play().step();
        EXPECT_EQ(scene->getPrepareStepsLeft(), steps - frame) << "one a frame";
    }
    // Two frames have passed, so kLayerCount parts are still waiting. Starting the step must make
    // them on the spot and leave the count at zero, or the step would begin without its targets.
    scene->endFreckles();
    EXPECT_EQ(scene->getStep(), P007_MakeUp::kStepEyebrows);
    EXPECT_EQ(scene->getPrepareStepsLeft(), 0u);
    EXPECT_NE(scene->getList(), nullptr);
    EXPECT_NE(scene->getPaintCanvas(), nullptr);
    for (int layer = 0; layer < P007_MakeUp::kLayerCount; ++layer)
        EXPECT_NE(scene->getMakeUpLayer(layer), nullptr) << "layer " << layer;
}

TEST_F(P007_MakeUpTest, AHalfTransparentPictureStillNeedsMostOfItsFrecklesErased) {
    P007_MakeUp::setFreckleFileForTests("fixtures/p007/half.png");
    P007_MakeUp* scene = open();
    ASSERT_NE(scene, nullptr);
    // The share is read back from pixels, so it is compared with a tolerance. At about 0.5 the
    // room is far from the roughly 0.925 that counts as cleared, and half transparency alone must
    // not finish the step.
    EXPECT_NEAR(scene->getInitialBlank(), 0.5f, 0.07f);
    EXPECT_FALSE(scene->isFrecklesCleared());
}

TEST_F(P007_MakeUpTest, ThreeBrushedStepsShowNextAndAllFourGiveTwoStars) {
    P007_MakeUp* scene = open();
    ASSERT_NE(scene, nullptr);
    // Jumps over the sponge. No freckles are wiped off, so the star for clearing them is not given
    // and the count starts from zero in this test.
    scene->endFreckles();
    ASSERT_EQ(scene->getStep(), P007_MakeUp::kStepEyebrows);
    // The indexes are 0 eyebrows, 1 eyeshadow, 2 cheeks and 3 lipstick. After these three calls
    // two different steps are done, one short of what shows Next; the order in which they are done
    // does not matter.
    scene->markStepDone(0);
    scene->markStepDone(0);
    scene->markStepDone(2);
    // The wait gives a button that was wrongly triggered the time to appear, so that its absence
    // means something.
    play().wait(0.5f);
    EXPECT_FALSE(play().isShown(scene->getNextButton())) << "the same step twice counts once";
    scene->markStepDone(1);
    play().wait(1.0f);
    EXPECT_TRUE(play().isShown(scene->getNextButton()));
    EXPECT_EQ(scene->getProgressStarNum(), 0);
    // The fourth different step gives both stars together: the count goes from 0 to 2 with no stop
    // at 1.
    scene->markStepDone(3);
    EXPECT_EQ(scene->getProgressStarNum(), 2);
    scene->markStepDone(7);  // out of range: nothing
    EXPECT_EQ(scene->getProgressStarNum(), 2);
}

// The square is centred on the mouth's bone and reaches 25 to each side: an offset of 30 falls
// outside, while (20, -20) is inside on both axes. A refusal has two causes, a place outside and a
// skin already worn, and both return false. The face's user string holds the name of the skin
// worn.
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
    // Three different steps are enough for Next, and they give no star yet.
    for (int done = 0; done < 3; ++done) scene->markStepDone(done);
    scene->onClickNextButton(nullptr, nullptr);
    // The frame list appears some time after the click, so the test waits for it before reading
    // anything of the new layout.
    ASSERT_TRUE(play().waitUntil([scene] { return scene->getFrameList() != nullptr; }, 4.0f, "the frames"));
    EXPECT_EQ(scene->getStep(), P007_MakeUp::kStepFrame);
    ASSERT_NE(scene->getLayerJson()->getSubNode(P007_MakeUp::kFacePlaceHolder), nullptr);
    EXPECT_FALSE(scene->getLayerJson()->getSubNode(P007_MakeUp::kFacePlaceHolder)->isVisible());
    EXPECT_EQ(scene->getFace()->getParent(), scene->getLayerJson()) << "the face moved into the frame layout";
    ASSERT_NE(scene->getProgressBar(), nullptr);
    EXPECT_EQ(scene->getProgressBar()->getParent(), scene->getLayerJson()) << "the stars survive the change";
    play().wait(1.0f);
    EXPECT_FALSE(play().isShown(scene->getNextButton()));

    // The stars are compared with this starting count, so the table tells only what the frames
    // add.
    const int before = scene->getProgressStarNum();
    struct Change {
        int frame, changes;
        bool star;
    };
    // The first choice of frame 1 counts nothing. Frame 2 makes one change, choosing 2 again adds
    // none, and frame 3 makes two. Going back to 1 is the third change: it gives the star and sets
    // the counter to -1. Frame 4 leaves it at -1, so the star is not given twice.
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
    // Closing the snapshot is what opens the way on. It is called directly here, so no photo has
    // to be taken through the screen.
    scene->onSnapshotClosed();
    play().wait(1.0f);
    EXPECT_TRUE(play().isShown(scene->getNextButton()));
}

// --- the brushes, the layers and the stickers ---

class P007_MakeUpBrushTest : public P007_MakeUpTest {
  protected:
    // Steps 2 to 6 at once, the panel ready for touches.
    P007_MakeUp* openMakeUp() {
        // Ends the freckle step by hand, so these tests start at the eyebrows without wiping. A
        // null from open() is passed on, and its failure is already recorded there.
        P007_MakeUp* scene = open();
        if (!scene) return nullptr;
        scene->endFreckles();
        EXPECT_TRUE(play().panelReady(scene->getList()));
        return scene;
    }
    // Returns whether the category's list is ready for touches. The wait after the tap is longer
    // than the 0.3 s after which the cells are rebuilt, so a cell looked up afterwards belongs to
    // the new category and not to the one just left.
    bool chooseMenu(P007_MakeUp* scene, int menu) {
        // The last category sits at the column's foot: the column is pushed up first.
        if (menu == 4) {
            const Vec2 from = testing_support::PlayDriver::centreOf(scene->getList()->getMenuItems()[3]);
            play().dragAt(from, from + Vec2(0, 250), 0.4f);
            play().wait(0.5f);
        }
        if (!play().tapMenu(scene->getList(), menu)) return false;
        play().wait(0.8f);
        return play().panelReady(scene->getList());
    }
    Vec2 bone(P007_MakeUp* scene, const char* name) { return scene->getFace()->getBoneWorldPosition(name); }
    static engine::Node* cellIcon(P007_MakeUp* scene, int cell) {
        return testing_support::PlayDriver::cellIcon(scene->getList(), cell);
    }
    // The brush draws a little left of and below the finger.
    const Vec2 kTip = Vec2(24, 6);
};

// The panel's menus rebuild their cells 0.3 s after a tap: with the scene's later pictures in,
// that rebuild decodes nothing.
TEST_F(P007_MakeUpBrushTest, AMenuTapDecodesNoPictureOnceTheLaterPicturesAreIn) {
    P007_MakeUp* scene = openMakeUp();
    ASSERT_NE(scene, nullptr);
    const engine::FileUtils* files = engine::FileUtils::getInstance();
    // Each picture must exist in the pack before the wait below can stand for having them all
    // loaded.
    for (const std::string& picture : scene->getLaterPictures())
        EXPECT_FALSE(files->existingFullPath(picture).empty()) << picture << " is not in the pack";
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    ASSERT_TRUE(play().waitForPreloads("the later pictures"));
    // The list frames are held for the whole run from the launch, which this scene did not have.
    std::set<std::string> known;
    // The set holds full paths, the same form as the cache's keys. With another form a shared
    // picture would count as new when a menu brings it in.
    for (const std::string& picture : PLoader::getSharedPictures())
        known.insert(files->existingFullPath(picture));
    // Adds the keys of the textures cached now and removes none, so the set grows only when a key
    // turns up that was not seen before.
    auto cached = [cache, &known] {
        for (const engine::RefPtr<engine::Texture2D>& texture : cache->getCachedTextures())
            known.insert(cache->getKeyForTexture(texture.get()));
    };
    for (int menu = 1; menu <= 4; ++menu) {
        // Collected again before each tap, so that textures which came in since the last menu are
        // not blamed on this one.
        cached();
        const size_t before = known.size();
        ASSERT_TRUE(chooseMenu(scene, menu));
        cached();
        EXPECT_EQ(known.size(), before) << "menu " << menu << " decoded its cells";
    }
}

struct PictureCase {
    int layer, colour;
    const char* file;
};

// An eyebrow colour of 2 is cell 1, the first after the cancel cell, and gives picture 001; 7
// gives 006. The other lists paint from their first cell, so colour 1 gives 001 there. An empty
// name means that there is nothing to paint, and it is also the answer for a layer number past the
// last one.
TEST(P007_MakeUpRule, EyebrowCellsCountFromTheCancelCellTheOthersFromOne) {
    // The colour number is the cell index + 1.
    const PictureCase cases[] = {
        {P007_MakeUp::kLayerEyebrowLeft, 2, "eyebrow/l/meimaol001.png"},
        {P007_MakeUp::kLayerEyebrowRight, 2, "eyebrow/r/meimaor001.png"},
        {P007_MakeUp::kLayerEyebrowLeft, 7, "eyebrow/l/meimaol006.png"},
        {P007_MakeUp::kLayerEyeshadow, 1, "eyeshadow/yanying001.png"},
        {P007_MakeUp::kLayerEyeshadow, 8, "eyeshadow/yanying008.png"},
        {P007_MakeUp::kLayerCheeks, 3, "cheek/saihong003.png"},
        // The eyebrows' cancel cell paints nothing; neither does a colour before the first touch.
        {P007_MakeUp::kLayerEyebrowLeft, 1, ""},
        {P007_MakeUp::kLayerCheeks, -1, ""},
        {P007_MakeUp::kLayerCount, 2, ""},
    };
    for (const PictureCase& c : cases)
        EXPECT_EQ(P007_MakeUp::colourPicture(c.layer, c.colour), c.file) << c.layer << " " << c.colour;
}

// One stroke: the step, whether the eraser is held, the rectangle the pen covers, and the sound
// expected, with null for silence.
struct SoundCase {
    int step;
    bool eraser;
    engine::Rect pen;
    const char* key;
};

// A brush is checked against the areas of its own step, the eraser against the areas of all steps:
// on the left eyebrow the cheek brush is silent, yet the eraser sounds during the cheek step. A
// partial overlap is enough, as the pen on the left eyebrow spans 490 to 510 in height and the
// eyebrow begins at 500. The lipstick brush has no sound of its own here.
TEST(P007_MakeUpRule, TheBrushingSoundPlaysOnlyOverTheStepsOwnAreas) {
    // Eyebrows left and right, eyeshadow, cheeks.
    const std::vector<engine::Rect> areas = {
        {100, 500, 90, 30}, {300, 500, 90, 30}, {150, 420, 260, 60}, {130, 300, 300, 80}};
    const engine::Rect onLeftBrow(120, 490, 20, 20), onShadow(200, 440, 20, 20), onCheek(200, 320, 20, 20),
        offFace(700, 100, 20, 20);
    const SoundCase cases[] = {
        {P007_MakeUp::kStepEyebrows, false, onLeftBrow, "P007:009"},
        {P007_MakeUp::kStepEyebrows, false, onShadow, nullptr},
        {P007_MakeUp::kStepEyeshadow, false, onShadow, "P007:010"},
        {P007_MakeUp::kStepEyeshadow, false, onCheek, nullptr},
        {P007_MakeUp::kStepCheeks, false, onCheek, "P007:014"},
        {P007_MakeUp::kStepCheeks, false, onLeftBrow, nullptr},
        {P007_MakeUp::kStepLipstick, false, onCheek, nullptr},
        {P007_MakeUp::kStepCheeks, true, onLeftBrow, "P007:018"},
        {P007_MakeUp::kStepLipstick, true, onShadow, "P007:018"},
        {P007_MakeUp::kStepEyebrows, true, offFace, nullptr},
    };
    for (const SoundCase& c : cases) {
        const char* key = P007_MakeUp::brushSoundKey(c.step, c.eraser, areas, c.pen);
        // EXPECT_STREQ compares the text and not the pointers, and takes a null as equal only to
        // another null, so the silent rows need no separate check.
        EXPECT_STREQ(key, c.key) << "step " << c.step << (c.eraser ? ", eraser" : "") << " at "
                                 << c.pen.origin.x << ", " << c.pen.origin.y;
    }
    // The areas can still be empty when a stroke asks for its sound; the answer must then be
    // silence and not a read past the end of the list.
    EXPECT_EQ(P007_MakeUp::brushSoundKey(P007_MakeUp::kStepCheeks, false, {}, onCheek), nullptr)
        << "no areas yet";
}

// The first three rows follow x = -(width / 2) and y = height / 2 - pen / 2 with whole halves: a
// 48 x 12 box with a pen of 60 gives -24 and 6 - 30 = -24. The odd sizes 49, 13 and 61 give the
// same result, since 24.5 becomes 24. An empty box with no pen still gives -30 across and not
// zero.
TEST(P007_MakeUpRule, TheBrushDrawsAtItsTipWithHalvesTruncated) {
    struct Case {
        engine::Size box;
        int pen;
        Vec2 offset;
    };
    const Case cases[] = {
        {{100, 60}, 60, {-50, 0}},
        {{48, 12}, 60, {-24, -24}},
        {{49, 13}, 61, {-24, -24}},
        {{0, 0}, 0, {-30, 0}},
    };
    for (const Case& c : cases) {
        const Vec2 offset = P007_MakeUp::brushDrawOffset(c.box, c.pen);
        EXPECT_EQ(offset, c.offset) << c.box.width << " x " << c.box.height << ", pen " << c.pen;
    }
}

// Two strokes with the same cheek brush: the first passes over the canvas where no layer lies, the
// second ends on the cheeks. What counts the step is paint that lands in a layer, not the drag
// itself.
TEST_F(P007_MakeUpBrushTest, ABrushPaintsOnlyTheLayerUnderItsTipAndThatCountsTheStep) {
    P007_MakeUp* scene = openMakeUp();
    ASSERT_NE(scene, nullptr);
    for (int layer = 0; layer < P007_MakeUp::kLayerCount; ++layer)
        EXPECT_FLOAT_EQ(scene->readLayerPaint(layer), 0) << "bare at the start, layer " << layer;
    ASSERT_TRUE(chooseMenu(scene, 2));
    EXPECT_EQ(scene->getStep(), P007_MakeUp::kStepCheeks);
    // Brushed inside the canvas but between the layers: nothing shows, nothing counts.
    play().dragOut(cellIcon(scene, 0), bone(scene, "face") + Vec2(24, 200), 0.6f);
    play().wait(0.3f);
    EXPECT_FLOAT_EQ(scene->readLayerPaint(P007_MakeUp::kLayerCheeks), 0);
    EXPECT_FALSE(scene->isStepDone(2));

    // The finger aims at the bone plus kTip, so that the mark, which is drawn left of and below
    // the finger, falls on the cheeks.
    play().dragOut(cellIcon(scene, 0), bone(scene, "saihong") + kTip, 0.6f, 0.3f);
    play().wait(0.3f);
    EXPECT_GT(scene->readLayerPaint(P007_MakeUp::kLayerCheeks), 0.05f);
    // The layers share one brush, so the other three are read as well: paint must not spill into a
    // layer the tip did not touch.
    for (int other :
         {P007_MakeUp::kLayerEyebrowLeft, P007_MakeUp::kLayerEyebrowRight, P007_MakeUp::kLayerEyeshadow})
        EXPECT_FLOAT_EQ(scene->readLayerPaint(other), 0) << "layer " << other;
    EXPECT_TRUE(scene->isStepDone(2));
    EXPECT_TRUE(play().sounds().played("P007:014"));
    EXPECT_NE(scene->getBrushTool(), nullptr) << "the drop leaves the brush beside the panel";
}

TEST_F(P007_MakeUpBrushTest, TheEyebrowsCancelCellRedrawsBothEyebrowsBare) {
    P007_MakeUp* scene = openMakeUp();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(chooseMenu(scene, 0));
    play().dragOut(cellIcon(scene, 3), bone(scene, "meimaol") + kTip, 0.6f, 0.3f);
    play().wait(0.3f);
    // Without paint here, the bare layers after the cancel would prove nothing.
    ASSERT_GT(scene->readLayerPaint(P007_MakeUp::kLayerEyebrowLeft), 0);
    ASSERT_TRUE(play().tapCell(scene->getList(), 0));
    // The redraw is given a frame before the pixels are read.
    play().step();
    EXPECT_FLOAT_EQ(scene->readLayerPaint(P007_MakeUp::kLayerEyebrowLeft), 0);
    EXPECT_FLOAT_EQ(scene->readLayerPaint(P007_MakeUp::kLayerEyebrowRight), 0);
    // The cancel takes the paint away but not the progress, so a child's Next button does not
    // depend on keeping the colours.
    EXPECT_TRUE(scene->isStepDone(0)) << "the step stays done";
}

TEST_F(P007_MakeUpBrushTest, TheEraserCutsPaintAwayAndCountsTheStepItErasesIn) {
    P007_MakeUp* scene = openMakeUp();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(chooseMenu(scene, 2));
    play().dragOut(cellIcon(scene, 1), bone(scene, "saihong") + kTip, 0.6f, 0.3f);
    play().wait(0.5f);
    // The painted share is kept as the measure, because the eraser is expected to reduce the paint
    // and not to remove it all.
    const float painted = scene->readLayerPaint(P007_MakeUp::kLayerCheeks);
    ASSERT_GT(painted, 0);
    // The category changes to the eyeshadow while the paint lies on the cheeks. The eraser
    // therefore has to work on another step's layer, and the step it counts is the open one and
    // not the one whose paint it cuts.
    ASSERT_TRUE(chooseMenu(scene, 1));
    EXPECT_FALSE(scene->isStepDone(1));
    const Vec2 cheeks = bone(scene, "saihong");
    play().dragThrough(testing_support::PlayDriver::centreOf(scene->getEraser()),
                       {cheeks + Vec2(-60, 0), cheeks + Vec2(60, 0), cheeks + Vec2(-60, 0)}, 0.5f);
    play().wait(0.2f);
    EXPECT_LT(scene->readLayerPaint(P007_MakeUp::kLayerCheeks), painted);
    EXPECT_TRUE(scene->isStepDone(1)) << "erasing inside the canvas counts the eyeshadow";
    EXPECT_TRUE(play().sounds().played("P007:018"));
}

// The cell's number is the skin's number: cell 4 gives skin004, and cell 0 is the cancel cell that
// goes back to skin000. The step is counted in a second move, when the brush left beside the panel
// is itself dragged over the lips.
TEST_F(P007_MakeUpBrushTest, ALipstickFromThePanelChangesTheSkinAndItsBrushCountsTheStep) {
    P007_MakeUp* scene = openMakeUp();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(chooseMenu(scene, 3));
    // A tap on the cancel cell while the lips are bare does nothing.
    play().sounds().clear();
    ASSERT_TRUE(play().tapCell(scene->getList(), 0));
    // Silence shows that the tap was ignored, since the skin would read the same either way.
    EXPECT_FALSE(play().sounds().played("P007:016"));
    const Vec2 lips = bone(scene, "kouhong");
    play().dragOut(cellIcon(scene, 4), lips + kTip, 0.6f, 0.3f);
    play().wait(0.6f);
    EXPECT_EQ(scene->getFace()->getUserString(), "skin004");
    EXPECT_FALSE(scene->isStepDone(3)) << "the list's drag does not count the lipstick";
    QZSprite* tool = scene->getBrushTool();
    // The drop has to leave the brush out, as the next drag starts from it.
    ASSERT_NE(tool, nullptr);
    play().dragThrough(testing_support::PlayDriver::centreOf(tool),
                       {lips + Vec2(-20, 0), lips + Vec2(40, 10)}, 0.5f);
    EXPECT_TRUE(scene->isStepDone(3));
    ASSERT_TRUE(play().tapCell(scene->getList(), 0));
    EXPECT_EQ(scene->getFace()->getUserString(), "skin000");
}

TEST_F(P007_MakeUpBrushTest, AStickerTapLandsOnTheFaceAndCancelTakesTheNewestAway) {
    P007_MakeUp* scene = openMakeUp();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(chooseMenu(scene, 4));
    ScrollDoubleLayer* list = scene->getList();
    ASSERT_EQ(scene->getStep(), P007_MakeUp::kStepStickers);
    for (int cell : {1, 2, 3}) ASSERT_TRUE(play().tapCell(list, cell));
    ASSERT_EQ(list->getPutIntoStackNodeNumber(), 3);
    EXPECT_TRUE(play().sounds().played("P007:017"));
    // A tapped sticker gets a random place, so all of them are checked. The position belongs to
    // the sticker's parent, while isInsideFace takes the face's own coordinates; hence the way
    // through world space.
    for (engine::Node* sticker : scene->getStickerLayer()->getChildren()) {
        const Vec2 world = sticker->getParent()->convertToWorldSpace(sticker->getPosition());
        EXPECT_TRUE(scene->isInsideFace(scene->getFace()->convertToNodeSpace(world)));
    }
    // Kept only to compare addresses afterwards. The sprite may be gone once the cancel has run,
    // so the pointer must not be used for anything else.
    QZSprite* newest = list->getStackTopSprite();
    ASSERT_TRUE(play().tapCell(list, 0));
    // The wait lets the cancelled sticker leave before the stack is read.
    play().wait(1.0f);
    EXPECT_EQ(list->getPutIntoStackNodeNumber(), 2);
    EXPECT_NE(list->getStackTopSprite(), newest);

    // Dropped beside the face: refused, and the stack keeps what it had.
    play().dragOut(cellIcon(scene, 3), bone(scene, "face") + Vec2(-500, 0), 0.6f);
    play().wait(0.8f);
    EXPECT_EQ(list->getPutIntoStackNodeNumber(), 2);
    play().dragOut(cellIcon(scene, 3), bone(scene, "face") + Vec2(30, 150), 0.6f);
    play().wait(0.8f);
    EXPECT_EQ(list->getPutIntoStackNodeNumber(), 3) << "dropped on the forehead";
}

TEST_F(P007_MakeUpBrushTest, AStickerWithNoPlaceOnTheFaceOrNoRoomInTheStackIsRefusedQuietly) {
    P007_MakeUp* scene = openMakeUp();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(chooseMenu(scene, 4));
    ScrollDoubleLayer* list = scene->getList();
    // With room for one sticker the second tap meets the full stack at once, without filling it to
    // the real limit.
    list->setStackMaxNum(1);
    ASSERT_TRUE(play().tapCell(list, 1));
    // Cleared after the first sticker, whose own sound would otherwise hide whether the refused
    // one was silent.
    play().sounds().clear();
    ASSERT_TRUE(play().tapCell(list, 2));
    EXPECT_EQ(list->getPutIntoStackNodeNumber(), 1) << "the full stack takes no more";
    EXPECT_FALSE(play().sounds().played("P007:017"));

    // The sticker layer taken far off the face: no draw can land inside, the search ends.
    list->setStackMaxNum(P007_MakeUp::kStickerStackMax);
    QZLayer* layer = scene->getStickerLayer();
    // The layer is unbound from the face before it is moved, so that the position set next is its
    // own and does not follow the face.
    scene->getFace()->removeBindNode(layer);
    layer->setPosition(Vec2(5000, 5000));
    // A value that no successful search on the face is expected to leave: reading it unchanged
    // afterwards shows that a failed search does not write to its result.
    Vec2 place(-1, -1);
    EXPECT_FALSE(scene->randomStickerPlace(&place));
    EXPECT_EQ(place, Vec2(-1, -1));
    ASSERT_TRUE(play().tapCell(list, 2));
    EXPECT_EQ(list->getPutIntoStackNodeNumber(), 1) << "nothing pushed";
    EXPECT_FALSE(play().sounds().played("P007:017")) << "no sound";
    // The one child left is the sticker accepted at the start, so the refused one was not left
    // behind in the layer either.
    EXPECT_EQ(layer->getChildrenCount(), 1u);
}

// --- the play-through ---

template <class Window>
class P007_MakeUpPlayThrough : public Window {
  protected:
    // Plays the whole room as a child would: the hub's script, the tap on the door, then the
    // room's own script, which has to end with the way back to the hub. Both scripts are looked up
    // before the launch, so a missing one fails before anything is played.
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
        // The driver's count runs over both scripts, so this one check at the end covers the hub's
        // steps as well as the room's.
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

// The same path in the wide window, where the layout differs and the taps and drags have to find
// their targets again.
TEST_F(P007_MakeUpWidePlayTest, FromTheHubThroughTheMakeUpAndThePhotoAndBack) {
    fromTheHubAndBack();
}

}  // namespace
