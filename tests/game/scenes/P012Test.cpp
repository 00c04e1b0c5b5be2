// The cake-pop making over the pack's layout on a headless GL context: the mixer's stirs (five
// circles, then the end of the mixing; paused on release, resumed by the next drag), the dipper's
// scoops (refused while one runs, never a sixth), the stick slots filled in turn with the stars and
// Next they bring, the sticks handed to the show; and the play-through from the hub into the show
// at both window shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/storage/FileUtils.h"
#include "framework/layout/QZLayerJson.h"
#include "framework/nodes/QZButton.h"
#include "framework/nodes/QZSprite.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/utils/QZUtils.h"
#include "game/scenes/P012.h"
#include "game/scenes/P014_Main.h"
#include "game/shell/GameManager.h"
#include "game/shell/GameSugarShowCommand.h"
#include "game/shell/PLoader.h"
#include "game/widgets/CircleBy.h"
#include "game/widgets/ScrollItem.h"
#include "game/widgets/ScrollLayer.h"
#include "support/PlayScript.h"
#include "support/PlayTest.h"

using engine::Node;
using engine::Vec2;

namespace {

// The helpers jump to a given step by calling the handler that ends the step before it, so a test
// of the sticks does not have to frost, mix and scoop first. The gestures are likewise passed
// straight to the scene's handlers.
class P012Test : public testing_support::PlayTest {
  protected:
    void SetUp() override {
        PlayTest::SetUp();
        P012::resetFirstShowForTests();
    }

    // Builds the scene through its loader and gives it one frame. A missing loader or a wrong type
    // is recorded by an EXPECT and answered with null, since ASSERT cannot be used in a function
    // that returns a value.
    P012* open() {
        PLoader* loader = PLoader::getLoader(GameP012);
        EXPECT_NE(loader, nullptr) << "the cake-pop making registers game 21";
        if (!loader) return nullptr;
        EXPECT_EQ(loader->getAsyncLoadSceneSelector(), nullptr);
        auto* scene = dynamic_cast<P012*>(loader->getCreateSceneSelector()(nullptr));
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        // The local variable hides the fixture's scene() method, so `this->` is needed to reach
        // the running scene.
        this->scene()->addChild(scene);
        play().step();
        return scene;
    }
    static QZSprite* sprite(P012* scene, const char* prefix, int n) {
        return scene->getLayerJson()->getSubSprite(QZUtils::stringAddInt(prefix, n, 3).c_str());
    }
    static QZSprite* mixer(P012* scene) { return scene->getLayerJson()->getSubSprite("mixericon"); }
    static QZSkeletonAnimation* dipper(P012* scene) {
        return scene->getLayerJson()->getSubSkeleton("dipper");
    }
    // The mixer in place for stirring, as after the frosting.
    P012* atMixing() {
        P012* scene = open();
        if (!scene) return nullptr;
        // Stands in for the end of the frosting. The mixer still has to travel in, hence the
        // second of waiting before it is expected to be movable.
        scene->onFrostPlayAniEnded();
        stepTime(1.0f);
        EXPECT_TRUE(mixer(scene)->isMoveAble());
        return scene;
    }
    // The dipper in place, as after the mixing.
    P012* atScooping() {
        P012* scene = open();
        if (!scene) return nullptr;
        // No wait follows, as the handler for the arrival is itself what makes the dipper ready.
        scene->onDipperMoveInEnded();
        return scene;
    }
    // Puts the dipper over the bowl, as a finger would.
    static void overBowl(P012* scene) {
        Node* bowl = scene->getLayerJson()->getSubNode("bowl");
        Node* d = dipper(scene);
        // Bowl and dipper may hang under different parents, so the bowl's place goes to world
        // coordinates and from there into the dipper's parent. Copying the position directly would
        // be right only under a common parent.
        d->setPosition(
            d->getParent()->convertToNodeSpace(bowl->getParent()->convertToWorldSpace(bowl->getPosition())));
    }
    // The stick list in place.
    P012* atSticks() {
        P012* scene = open();
        if (!scene) return nullptr;
        // The list needs time to come in, and until then getStickList() may be null.
        // tapStickCell() uses it without a check, so tests must come through here or wait for it
        // themselves.
        scene->onBeginStick();
        stepTime(1.0f);
        EXPECT_NE(scene->getStickList(), nullptr);
        return scene;
    }
    void tapStickCell(P012* scene, int index) {
        auto* cell = dynamic_cast<ScrollItem*>(scene->getStickList()->getItemFromIndex(index));
        ASSERT_NE(cell, nullptr);
        scene->onClickStickScrollItem(cell, nullptr, nullptr);
    }
};

// --- the mixer ---

TEST_F(P012Test, TheMixersStirringPictureIsAmongThePicturesReadAhead) {
    P012* scene = open();
    ASSERT_NE(scene, nullptr);
    // The name is derived from the mixer's present picture, so it has to be taken before the
    // arrival swaps that picture. Afterwards the suffix would be added a second time.
    const std::string stirring = QZUtils::addFileSuffix(mixer(scene)->getSpriteFileName().c_str(), "_", "s");
    const std::vector<std::string> later = scene->getLaterPictures();
    EXPECT_NE(std::find(later.begin(), later.end(), stirring), later.end()) << stirring;
    EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(stirring)) << stirring;
    scene->onFrostPlayAniEnded();
    stepTime(1.0f);
    EXPECT_EQ(mixer(scene)->getSpriteFileName(), stirring) << "the picture the arrival swaps in";
}

TEST_F(P012Test, TheEffectsOfTheMixingAndTheSticksAreAmongThePicturesReadAhead) {
    P012* scene = atMixing();
    ASSERT_NE(scene, nullptr);
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    std::set<engine::Texture2D*> readAhead;
    // Effects are matched by texture pointer, not by file name. That works because the cache hands
    // back one texture for a file, whether it is asked for here or by an effect.
    for (const std::string& picture : scene->getLaterPictures()) readAhead.insert(cache->addImage(picture));
    // Every effect showing anywhere in the scene, each time a step has started some.
    std::set<engine::Texture2D*> shown;
    // A lambda cannot call itself by name through `auto`, so it is held in a std::function that it
    // captures by reference. It walks the whole tree, since effects may hang anywhere below the
    // scene.
    const std::function<void(Node*)> collect = [&](Node* node) {
        if (auto* effect = dynamic_cast<engine::ParticleSystem*>(node)) shown.insert(effect->getTexture());
        for (Node* child : node->getChildren()) collect(child);
    };
    QZSprite* m = mixer(scene);
    // Runs one round more than there are stirs, because it is the extra call that ends the mixing.
    // The effects are collected right after each call, before a short one could be gone.
    for (int stir = 0; stir <= P012::kStirs; ++stir) {
        scene->onMixerWillMoveTo(m, nullptr);
        collect(this->scene());
        stepTime(P012::kStirSeconds + 0.05f);
    }
    ASSERT_EQ(scene->getProgressStarNum(), 1) << "the mixing ended";
    scene->onBeginStick();
    stepTime(1.0f);
    ASSERT_NE(scene->getStickList(), nullptr);
    for (int stick = 0; stick < P012::kBallCount; ++stick) {
        tapStickCell(scene, stick);
        collect(this->scene());
        stepFrames(2);
    }
    ASSERT_EQ(scene->getNextButton()->getUserTag(), PBase::kNextShown);
    // Looks on each of 60 frames, as an effect may start late and be removed again between two
    // widely spaced looks.
    for (int frame = 0; frame < 60; ++frame) {  // Next's effects come as it shows
        stepFrames(1);
        collect(this->scene());
    }
    // The stir's, the mixing's end, the first star's, the stick's, Next's flash and hint, the last
    // stick's.
    EXPECT_GE(shown.size(), 6u);
    // The minimum of six above matters here: with nothing collected this loop would pass without
    // having checked anything.
    for (engine::Texture2D* texture : shown)
        EXPECT_EQ(readAhead.count(texture), 1u) << "an effect not read ahead";
}

// Drives the handler as a dragging finger would. While a circle runs, further moves must neither
// start another nor raise the count, or one long drag would finish the mixing at once.
TEST_F(P012Test, FiveStirsOnlyCircleAndTheSixthEndsTheMixingWithTheFirstStar) {
    P012* scene = atMixing();
    ASSERT_NE(scene, nullptr);
    QZSprite* m = mixer(scene);
    for (int stir = 1; stir <= P012::kStirs; ++stir) {
        SCOPED_TRACE(stir);
        EXPECT_FALSE(scene->onMixerWillMoveTo(m, nullptr)) << "the mixer never follows the finger";
        EXPECT_EQ(scene->getStirCount(), stir);
        EXPECT_NE(m->getActionByTag(P012::kTagStir), nullptr);
        scene->onMixerWillMoveTo(m, nullptr);
        EXPECT_EQ(scene->getStirCount(), stir) << "no new stir while a circle runs";
        // The small extra time carries the clock past the end of the circle, so the next call
        // finds the mixer free and starts a new stir.
        stepTime(P012::kStirSeconds + 0.05f);
        EXPECT_EQ(scene->getProgressStarNum(), 0);
    }
    scene->onMixerWillMoveTo(m, nullptr);
    // With five stirs the count reaches 6 on the closing call, but no sixth circle starts: the
    // mixer is switched off and the star comes instead.
    EXPECT_EQ(scene->getStirCount(), P012::kStirs + 1);
    EXPECT_EQ(m->getActionByTag(P012::kTagStir), nullptr);
    EXPECT_FALSE(m->isEnabled());
    EXPECT_EQ(scene->getProgressStarNum(), 1);
    for (int i = 1; i <= 8; ++i) EXPECT_FALSE(sprite(scene, "breadbowl", i)->isVisible()) << i;
    stepTime(2.0f);
    QZSkeletonAnimation* d = dipper(scene);
    EXPECT_LT(d->getPositionX(), P012::kOffScreenX) << "the dipper comes in";
}

TEST_F(P012Test, ReleasingPausesTheCircleAndTheMixtureAndTheNextDragResumesThem) {
    P012* scene = atMixing();
    ASSERT_NE(scene, nullptr);
    QZSprite* m = mixer(scene);
    QZSkeletonAnimation* mixture = scene->getLayerJson()->getSubSkeleton("mixspine");
    scene->onMixerWillMoveTo(m, nullptr);
    // Stops partway through the circle, so that there is a remainder left to resume.
    stepTime(0.3f);
    scene->onMixerTouchEnded(m, nullptr);
    const Vec2 paused = m->getPosition();
    stepTime(0.5f);
    EXPECT_EQ(m->getPosition(), paused) << "the circle stands still";
    EXPECT_EQ(mixture->getTimeScale(), 0.0f);
    // The stir action stays attached while paused. That is how the next drag can tell a circle to
    // be resumed from one that has to be started, and why the count stays at 1 below.
    EXPECT_NE(m->getActionByTag(P012::kTagStir), nullptr);

    scene->onMixerWillMoveTo(m, nullptr);
    EXPECT_EQ(scene->getStirCount(), 1) << "resumed, not a new stir";
    EXPECT_EQ(mixture->getTimeScale(), 1.0f);
    stepTime(0.2f);
    EXPECT_NE(m->getPosition(), paused);
    // The circle has used 0.3 s before the pause and 0.2 s after it, so one more full stir time is
    // more than it needs. The time spent paused must not have counted.
    stepTime(P012::kStirSeconds);
    EXPECT_EQ(m->getActionByTag(P012::kTagStir), nullptr) << "the circle ran its remaining time";
}

// --- the dipper ---

TEST_F(P012Test, ADipperScoopingIsRefusedAndNoSixthBallIsScooped) {
    P012* scene = atScooping();
    ASSERT_NE(scene, nullptr);
    QZSkeletonAnimation* d = dipper(scene);
    for (int ball = 1; ball <= P012::kBallCount; ++ball) {
        SCOPED_TRACE(ball);
        ASSERT_EQ(static_cast<int>(d->getUserTag()), P012::kTagDipperReady);
        // Touching is allowed only with the ready tag. The same question is asked again after the
        // scoop has begun and must then be refused.
        EXPECT_TRUE(scene->onDipperTouchAble(d, nullptr));
        // The dipper has to be over the bowl before the move is reported, since its place decides
        // whether a scoop begins. It is put back each round because the scoop moves it.
        overBowl(scene);
        EXPECT_FALSE(scene->onDipperWillMoveTo(d, nullptr));
        EXPECT_EQ(scene->getBallCount(), ball);
        EXPECT_EQ(static_cast<int>(d->getUserTag()), P012::kTagDipperScooping);
        EXPECT_FALSE(scene->onDipperTouchAble(d, nullptr)) << "refused while scooping";
        // The count goes up when the scoop starts, but the ball's sprite appears later, within the
        // 2 s that follow.
        EXPECT_FALSE(sprite(scene, "basic", ball)->isVisible());
        stepTime(2.0f);
        EXPECT_TRUE(sprite(scene, "basic", ball)->isVisible());
    }
    EXPECT_FALSE(d->isMoveAble());
    // Forces one more attempt by calling the handler although the dipper is locked, so the limit
    // is shown to hold in the handler as well as in the touch check.
    overBowl(scene);
    scene->onDipperWillMoveTo(d, nullptr);
    EXPECT_EQ(scene->getBallCount(), P012::kBallCount);
    stepTime(1.0f);
    EXPECT_NE(scene->getStickList(), nullptr) << "the sticks follow the fifth ball";
}

// --- the sticks ---

TEST_F(P012Test, TapsFillTheSlotsInTurnAndBringTheStarsAndNext) {
    P012* scene = atSticks();
    ASSERT_NE(scene, nullptr);
    // Seven taps for five slots: after slot 5 the filling begins again at 1, so the sixth tap
    // replaces the first stick. The second star comes with the first stick and is not given again;
    // Next comes with the fifth and stays.
    const struct {
        int cell;
        int slot;
        int stars;
        bool next;
    } taps[] = {{3, 1, 2, false}, {0, 2, 2, false}, {6, 3, 2, false}, {1, 4, 2, false},
                {2, 5, 2, true},  {4, 1, 2, true},  {5, 2, 2, true}};
    for (const auto& t : taps) {
        SCOPED_TRACE(t.slot);
        tapStickCell(scene, t.cell);
        EXPECT_EQ(scene->getLastStickSlot(), t.slot);
        QZSprite* stick = sprite(scene, "stick", t.slot);
        EXPECT_TRUE(stick->isVisible());
        // Cells count from 0 and sticks from 1, so cell 3 leaves tag 4 on the slot and loads the
        // picture numbered 4. The tag is what identifies the chosen stick later.
        EXPECT_EQ(static_cast<int>(stick->getUserTag()), t.cell + 1);
        EXPECT_EQ(stick->getSpriteFileName(),
                  "game/03_minigame/p012/stick/" + QZUtils::stringAddInt("", t.cell + 1, 3) + ".png");
        EXPECT_EQ(scene->getProgressStarNum(), t.stars);
        EXPECT_EQ(scene->getNextButton()->getUserTag() == PBase::kNextShown, t.next);
    }
}

TEST_F(P012Test, NextHandsTheFiveSticksToTheShow) {
    standIn(GameP012Show);
    P012* scene = atSticks();
    ASSERT_NE(scene, nullptr);
    // The same cell twice is allowed and fills two slots. The handed-on numbers are the cells plus
    // one in slot order: 6, 0, 3, 3, 1 become 7, 1, 4, 4, 2.
    for (int cell : {6, 0, 3, 3, 1}) tapStickCell(scene, cell);
    scene->onClickNextButton(scene->getNextButton(), nullptr);
    GameManager* manager = GameManager::getInstance();
    auto* command = dynamic_cast<GameSugarShowCommand*>(manager->getFirstGameCommand());
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->getSticks(), (std::vector<int>{7, 1, 4, 4, 2}));
    // The button is disabled by the press, which keeps a second tap from queueing the sticks
    // again.
    EXPECT_FALSE(scene->getNextButton()->isEnabled());
}

TEST_F(P012Test, TheStirPathCirclesTheBowlFromItsPlace) {
    P012* scene = open();
    ASSERT_NE(scene, nullptr);
    Node* bowl = scene->getLayerJson()->getSubNode("bowl");
    // The ellipse is given in the coordinates of the mixer's parent, so the bowl's place is
    // converted there first. A bowl at (300, 100) in that space puts the centre at (560, 340).
    const Vec2 bowlInMixerParent = mixer(scene)->getParent()->convertToNodeSpace(
        bowl->getParent()->convertToWorldSpace(bowl->getPosition()));
    const EllipseConfig& e = scene->getStirEllipse();
    EXPECT_FLOAT_EQ(e.centerX, bowlInMixerParent.x + 260);
    EXPECT_FLOAT_EQ(e.centerY, bowlInMixerParent.y + 240);
    EXPECT_FLOAT_EQ(e.aLength, 100);
    EXPECT_FLOAT_EQ(e.cLength, 8);
}

// --- the play-through ---

// From the launch through the hub's script into the cake-pop room, the five steps and Next into
// the show, which receives the sticks.
template <class Window>
class P012PlayThrough : public Window {
  protected:
    void SetUp() override {
        Window::SetUp();
        P012::resetFirstShowForTests();
    }
    void fromTheHub() {
        this->standIn(GameP012Show);
        const testing_support::PlayScript* hubScript = testing_support::PlayScript::find(GameHome);
        const testing_support::PlayScript* script = testing_support::PlayScript::find(GameP012);
        // Both scripts are looked up before the launch, so a missing one is reported at once and
        // not after the hub has been played.
        ASSERT_NE(hubScript, nullptr);
        ASSERT_NE(script, nullptr);
        this->launch();
        hubScript->run(this->play());
        ASSERT_TRUE(this->play().tap("room012"));
        ASSERT_TRUE(this->play().enterScene(GameP012));
        script->run(this->play());
        // The script's last act is Next, so the show is entered after it returns. The failure
        // count covers both scripts, as it is read once at the end.
        EXPECT_TRUE(this->play().enterScene(GameP012Show));
        EXPECT_EQ(this->play().failures(), 0);
        for (const char* key :
             {"P012:013", "P012:014", "P012:015", "P012:026", "P012:017", "P012:018", "P012:024", "P012:019"})
            EXPECT_TRUE(this->play().sounds().played(key)) << key;
    }
};

using P012PlayTest = P012PlayThrough<testing_support::PlayTest>;
using P012WidePlayTest = P012PlayThrough<testing_support::WidePlayTest>;

// The same path runs again below in the wide window, where the layout is placed differently and a
// tap could miss its target.
TEST_F(P012PlayTest, FromTheHubThroughTheFiveStepsIntoTheShow) {
    fromTheHub();
}

TEST_F(P012WidePlayTest, FromTheHubThroughTheFiveStepsIntoTheShow) {
    fromTheHub();
}

}  // namespace
