// Guests and animals on the real skeleton runtime with the stand-in skeletons: building from the
// model table, the idle loop and the return to it, timed and tapped standby reactions with their
// sounds, the animal tap throttle, the silence after "showcompleted", the random reaction draw and
// the whole-model drag.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "WidgetsTest.h"
#include "engine/base/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/NotificationCenter.h"
#include "engine/storage/FileUtils.h"
#include "framework/skeleton/QZSkeletonAnimation.h"
#include "framework/skeleton/QZSkeletonData.h"
#include "game/shell/Common.h"
#include "game/shell/SoundTable.h"
#include "game/widgets/GuestModel.h"
#include "support/TestPaths.h"

using engine::Vec2;

namespace {

// Half of the 1363 x 768 content size, with 681.5 cut to 681. The build test compares the
// skeleton's position and getMiddlePoint() with it, and the drag test measures its offsets from
// it.
const Vec2 kCentre(681, 384);
// On every model's body: the stand-in skins centre their pictures on the skeleton's origin.
const Vec2 kOnBody(681, 420);

class GuestModelTest : public widgets_test::WidgetsTest {
  protected:
    // A guest standing in the running scene with its idle loop started.
    GuestModel* addGuest(int number, bool playIdle = true) {
        // A model that cannot be built comes back as null before the scene is touched, so callers
        // assert on the pointer before using it.
        GuestModel* guest = GuestModel::create(number, playIdle);
        if (!guest) return nullptr;
        guest->setPosition(kCentre);
        scene()->addChild(guest);
        // One frame passes before the guest is handed out, so a test's own timing starts after the
        // guest has entered the scene.
        stepFrames(1);
        return guest;
    }
    // Track 1 carries the idle loop as well as the reactions, so its name tells which of them is
    // running. An empty string means that nothing plays there, as with a guest created with
    // playIdle false.
    static std::string onTrack1(GuestModel* guest) {
        return guest->getSkeleton()->getPlayingAnimationName(1);
    }
};

TEST_F(GuestModelTest, BuildsFromItsModelRow) {
    struct Case {
        int number;
        bool animal;
        const char* skeleton;
    };
    const Case cases[] = {
        {2, false, "game/skeleton/mguest/mguest.json"},
        {5, false, "game/skeleton/fguest/fguest4.json"},
        {7, true, "game/skeleton/dog/dog.json"},
        {8, true, "game/skeleton/cat/cat.json"},
    };
    // The models are read straight from create() and never enter the scene, so size, anchor,
    // skeleton and idle name must all be in place once construction ends.
    for (const Case& c : cases) {
        GuestModel* guest = GuestModel::create(c.number, true);
        ASSERT_NE(guest, nullptr) << c.number;
        EXPECT_EQ(guest->getModelNo(), c.number);
        EXPECT_EQ(guest->getIsAnimal(), c.animal) << c.number;
        EXPECT_EQ(guest->getContentSize(), engine::Size(1363, 768));
        EXPECT_EQ(guest->getAnchorPoint(), Vec2(0.5f, 0.5f));
        EXPECT_FALSE(guest->isIgnoreAnchorPointForPosition());
        QZSkeletonAnimation* skeleton = guest->getSkeleton();
        ASSERT_NE(skeleton, nullptr);
        EXPECT_EQ(skeleton->getParent(), guest);
        EXPECT_EQ(skeleton->getLocalZOrder(), ModelBase::kSkeletonZOrder);
        EXPECT_EQ(skeleton->getPosition(), kCentre);
        EXPECT_EQ(guest->getMiddlePoint(), kCentre);
        EXPECT_EQ(skeleton->getSkeletonData(), skeleton->getCachedData()->getSkeletonData());
        EXPECT_EQ(guest->getPlayNameWithChannel1(), "aniIdle");
        EXPECT_TRUE(skeleton->isClickAble());
        EXPECT_FALSE(skeleton->isTouchSwallowsTouches());
    }
    // Rows 3 and 5 wear skins "b" of their skeletons.
    GuestModel* third = GuestModel::create(3, true);
    ASSERT_NE(third, nullptr);
    ASSERT_NE(third->getSkeleton()->getSkeleton()->getSkin(), nullptr);
    EXPECT_EQ(third->getSkeleton()->getSkeleton()->getSkin()->getName(), "b");
}

TEST_F(GuestModelTest, AModelThatCannotBeBuiltIsNull) {
    // These numbers lie on both sides of the rows built elsewhere in these tests (2 to 8).
    // Clearing the log in each round ties the message to the current number; otherwise the first
    // failure would satisfy the later checks.
    for (int number : {0, 10, -1}) {
        engine::Log::clear();
        EXPECT_EQ(GuestModel::create(number, true), nullptr) << number;
        EXPECT_TRUE(engine::Log::contains("no character-model row", "ModelBase")) << number;
    }
    // A row whose skeleton is not in the package.
    engine::FileUtils::getInstance()->resetForTests(testing_support::makeTempDir("qz-no-assets"),
                                                    writablePath());
    engine::Log::clear();
    // Row 2 builds in the other tests, so here the failure has to come from the file lookup, which
    // now searches a fresh temporary directory. The log text differs from the one for a missing
    // row.
    EXPECT_EQ(GuestModel::create(2, true), nullptr);
    EXPECT_TRUE(engine::Log::contains("cannot be loaded", "ModelBase"));
}

TEST_F(GuestModelTest, IdlesOnTrackOneOnlyWhenAskedTo) {
    GuestModel* idle = addGuest(2, true);
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(onTrack1(idle), "aniIdle");
    GuestModel* still = addGuest(4, false);
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(onTrack1(still), "");
    // Without the idle loop no standby reaction can start.
    still->setStandbyAnimation("start", "aniSmile", "aniNod", "end");
    EXPECT_FALSE(still->randomFindStandByAniIndex());
}

TEST_F(GuestModelTest, TimedStandbyReactionsPlayOnceAndReturnToIdle) {
    GuestModel* guest = addGuest(2);
    ASSERT_NE(guest, nullptr);
    // The words "start" and "end" only frame the argument list. Three reactions are stored,
    // numbered from 0, so getStandbyIndex() can index getStandbyAnimations() directly.
    guest->setStandbyAnimation("start", "aniSmile", "aniNod", "aniShake", "end");
    guest->startPlayStandByAnimationSchedule(15);
    // 148 steps of 0.1 s stop at 14.8 s, just short of the first firing at 15 s. Each round then
    // takes 0.4 + 0.6 + 14 = 15 s, so every round starts 0.2 s before the timer and looks at the
    // track about 0.2 s into the reaction. Changing one of these waits shifts all later rounds.
    stepFrames(148, 0.1f);  // long waits in big steps
    EXPECT_EQ(onTrack1(guest), "aniIdle");
    std::set<std::string> seen;
    // No reaction has index -1, so the first round passes the no-repeat check whatever was drawn.
    int previous = -1;
    for (int round = 0; round < 6; ++round) {
        stepTime(0.4f);  // the timer fires every 15 s
        const std::string reaction = onTrack1(guest);
        ASSERT_NE(reaction, "aniIdle") << "round " << round;
        EXPECT_EQ(reaction, guest->getStandbyAnimations()[static_cast<size_t>(guest->getStandbyIndex())]);
        EXPECT_NE(guest->getStandbyIndex(), previous) << "the same reaction twice in a row";
        previous = guest->getStandbyIndex();
        seen.insert(reaction);
        stepTime(0.6f);  // the reactions last 0.5 s
        EXPECT_EQ(onTrack1(guest), "aniIdle") << "back to idle after " << reaction;
        stepFrames(140, 0.1f);
    }
    // As no reaction follows itself, six rounds must show at least two names. The third may be
    // missed by chance, so it is not demanded.
    EXPECT_GE(seen.size(), 2u);
    guest->stopStandbyAnimationSchedule();
    stepFrames(300, 0.1f);
    EXPECT_EQ(onTrack1(guest), "aniIdle");
}

TEST_F(GuestModelTest, ReactionsNeverInterruptEachOther) {
    GuestModel* guest = addGuest(3);
    ASSERT_NE(guest, nullptr);
    guest->setStandbyAnimation("start", "aniSmile", "aniNod", "end");
    tap(1, kOnBody);
    const std::string reaction = onTrack1(guest);
    // The tap draws at random, so either name is right; the drawn one is kept for the comparisons
    // below.
    ASSERT_TRUE(reaction == "aniSmile" || reaction == "aniNod") << reaction;
    stepTime(0.2f);
    tap(1, kOnBody);  // during the reaction: nothing
    // A direct call is turned down just like the tap, because a reaction starts only while track 1
    // is idling.
    guest->playStandbyAnimation(0);
    EXPECT_EQ(onTrack1(guest), reaction);
    // The name alone could not reveal a restart, since the same reaction might be drawn again. The
    // track time can: it stands at the 0.2 s stepped above, where a restart would have put it back
    // near 0.
    EXPECT_NEAR(guest->getSkeleton()->getCurrent(1)->time, 0.2f, 0.02f) << "the reaction did not restart";
    stepTime(0.4f);
    EXPECT_EQ(onTrack1(guest), "aniIdle");
    // One standby animation: the same every time, but a guest's tap needs two.
    guest->setStandbyAnimation("start", "aniShake", "end");
    tap(1, kOnBody);
    EXPECT_EQ(onTrack1(guest), "aniIdle");
    for (int i = 0; i < 3; ++i) {
        guest->playStandbyAnimation(0);
        EXPECT_EQ(onTrack1(guest), "aniShake");
        // The reaction lasts 0.5 s and has to end first, or the next call would be ignored.
        stepTime(0.6f);
    }
}

TEST_F(GuestModelTest, StandbySoundsMatchTheirAnimationsOrPlayAlone) {
    const char* const sounds[] = {"P005:020", "P005:021", "P003:026"};
    // A key missing from the sound table could never play, and the checks for silence below would
    // then pass without proving anything.
    for (const char* key : sounds) ASSERT_TRUE(hasSoundKey(key)) << key;
    GuestModel* guest = addGuest(2);
    ASSERT_NE(guest, nullptr);
    guest->setStandbyAnimation("start", "aniSmile", "aniNod", "aniShake", "end");

    struct Case {
        int soundCount;
        int index;
        const char* expected;  // null: silent
    };
    const Case cases[] = {
        {1, 0, "P005:020"}, {1, 2, "P005:020"},  // one sound goes with every reaction
        {2, 1, nullptr},                         // two sounds for three animations: none
        {3, 1, "P005:021"}, {3, 2, "P003:026"},  // as many as animations: the same index
        {0, 0, nullptr},
    };
    // Case {3, 2} plays the third reaction, aniShake, with the third sound, P003:026. Case {2, 1}
    // still plays aniNod, but none of the three sounds may be heard.
    for (const Case& c : cases) {
        if (c.soundCount == 0) guest->setStandbySound("start", "end");
        if (c.soundCount == 1) guest->setStandbySound("start", sounds[0], "end");
        if (c.soundCount == 2) guest->setStandbySound("start", sounds[0], sounds[1], "end");
        if (c.soundCount == 3) guest->setStandbySound("start", sounds[0], sounds[1], sounds[2], "end");
        // The record of played sounds is emptied in each case, so played() answers for this
        // reaction alone.
        Common::sound.reset();
        guest->playCurAggreagteAniAndStandbySound(c.index, false, 1, true);
        EXPECT_EQ(onTrack1(guest), guest->getStandbyAnimations()[static_cast<size_t>(c.index)]);
        for (const char* key : sounds) {
            // This checks the expected sound and the silence of the others together. The null test
            // has to come first, because comparing a std::string with a null pointer is undefined.
            EXPECT_EQ(played(key), c.expected && std::string(key) == c.expected)
                << c.soundCount << " sounds, index " << c.index << ", " << key;
        }
        stepTime(0.6f);
    }
    // Timed reactions stay silent when their sounds are switched off.
    guest->setStandbySound("start", sounds[0], "end");
    // The switch silences only the sound: the reaction itself must still start.
    guest->setTimerPlaySound(false);
    Common::sound.reset();
    guest->playStandbyAnimation(0);
    EXPECT_NE(onTrack1(guest), "aniIdle");
    EXPECT_FALSE(played(sounds[0]));
}

TEST_F(GuestModelTest, AnAnimalSoundsOncePerTwoSecondsAndReactsMeanwhile) {
    GuestModel* dog = addGuest(7);
    ASSERT_NE(dog, nullptr);
    ASSERT_TRUE(dog->getIsAnimal());
    dog->setClickModelSound("start", "P005:021", "end");
    dog->setStandbyAnimation("start", "aniAdd", "aniHappy", "end");

    tap(1, kOnBody);
    // The id stands for one playing of the sound. After the first tap played() stays true, so only
    // a changed id can show that a later tap sounded again.
    const int first = lastSoundId("P005:021");
    EXPECT_GE(first, 0);
    EXPECT_EQ(onTrack1(dog), "aniIdle") << "the click sound ends the tap";

    stepTime(0.5f);
    tap(1, kOnBody);  // within 2 s: a standby reaction instead
    const std::string reaction = onTrack1(dog);
    EXPECT_TRUE(reaction == "aniAdd" || reaction == "aniHappy") << reaction;

    // This is 0.5 + 1.6 = 2.1 s after the first tap but only 1.6 s after the second, so a tap
    // answered with a reaction does not start the 2 s anew. The reaction from 0.5 s has also ended
    // by now.
    stepTime(1.6f);
    ASSERT_EQ(onTrack1(dog), "aniIdle");
    const int before = lastSoundId("P005:021");
    tap(1, kOnBody);
    EXPECT_NE(lastSoundId("P005:021"), before) << "2 s later the click sound again";
    EXPECT_EQ(onTrack1(dog), "aniIdle");

    // Each animal has its own throttle.
    GuestModel* cat = GuestModel::create(8, true);
    ASSERT_NE(cat, nullptr);
    cat->setClickModelSound("start", "P005:020", "end");
    // The cat is not in the scene, so no tap can reach it and the handler is called directly. The
    // dog has sounded at this same moment of the virtual clock; a throttle shared between animals
    // would keep the cat silent.
    cat->onClickGuestModel(cat->getSkeleton(), nullptr);
    EXPECT_TRUE(played("P005:020"));
}

TEST_F(GuestModelTest, AfterShowCompletedNoModelSoundPlays) {
    GuestModel* guest = addGuest(2);
    ASSERT_NE(guest, nullptr);
    guest->setStandbyAnimation("start", "aniSmile", "aniNod", "end");
    guest->setStandbySound("start", "P005:020", "end");
    // The notification clears the guest's sound flag and nothing else: the reaction below still
    // plays, but silently, until setplaySound(true) turns the sound on again.
    engine::NotificationCenter::getInstance()->postNotification("showcompleted");
    EXPECT_FALSE(guest->getplaySound());
    guest->playStandbyAnimation(0);
    EXPECT_NE(onTrack1(guest), "aniIdle");
    EXPECT_FALSE(played("P005:020"));
    stepTime(0.6f);
    guest->setplaySound(true);
    guest->playStandbyAnimation(0);
    EXPECT_TRUE(played("P005:020"));

    // A model outside the running scene does not listen.
    guest->retain();
    // The reference taken just before keeps the guest alive when its parent lets go, so its flag
    // can still be read afterwards; release() at the end balances it.
    guest->removeFromParent();
    engine::NotificationCenter::getInstance()->postNotification("showcompleted");
    // The flag was set to true above, so a guest that still listened would show false here.
    EXPECT_TRUE(guest->getplaySound());
    guest->release();
}

TEST_F(GuestModelTest, RandomReactionsNeverRepeatTheLastOne) {
    GuestModel* guest = GuestModel::create(2, true);
    ASSERT_NE(guest, nullptr);
    // With a single name there is nothing else to draw, so the no-repeat rule gives way and the
    // same name comes back each time.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(guest->playRandomAnimal("start", "aniSmile", "end"), "aniSmile");
    std::set<std::string> seen;
    // The five draws above leave "aniSmile" as the last name, so the very first draw of the loop
    // already has a name to avoid.
    std::string last = guest->getLastPlayRanAni();
    for (int i = 0; i < 60; ++i) {
        const std::string drawn = guest->playRandomAnimal("start", "aniSmile", "aniNod", "aniShake", "end");
        EXPECT_NE(drawn, last);
        EXPECT_EQ(guest->getLastPlayRanAni(), drawn);
        seen.insert(drawn);
        last = drawn;
    }
    EXPECT_EQ(seen.size(), 3u);
    // Names that all equal the last one end the draw instead of looping for ever.
    EXPECT_EQ(guest->playRandomAnimal("start", last.c_str(), last.c_str(), "end"), last);
    EXPECT_EQ(guest->playRandomAnimal("start", "end"), "");
}

TEST_F(GuestModelTest, TheWholeModelCanBeDraggedToTheFront) {
    GuestModel* guest = addGuest(4);
    ASSERT_NE(guest, nullptr);
    guest->initMoveEvent();
    int released = 0;
    // The callback receives the guest itself, although the touch lands on its skeleton.
    guest->setModelTouchEndCallBack([&](engine::Node* node, QZTouchEvent*) {
        EXPECT_EQ(node, guest);
        ++released;
    });
    touchBegin(1, kOnBody);
    EXPECT_EQ(guest->getLocalZOrder(), ModelBase::kDraggedZOrder);
    touchMove(1, kOnBody + Vec2(30, 0));
    // Both offsets count from the point where the touch began, so they do not add up: the guest
    // ends at (681 + 100, 384 - 20) = (781, 364), not 130 points to the right.
    touchMove(1, kOnBody + Vec2(100, -20));
    EXPECT_NEAR(guest->getPositionX(), kCentre.x + 100, 1);
    EXPECT_NEAR(guest->getPositionY(), kCentre.y - 20, 1);
    touchEnd(1, kOnBody + Vec2(100, -20));
    EXPECT_EQ(released, 1);
    // A touch beside the skeleton is not the model's.
    touchBegin(2, Vec2(100, 100));
    touchEnd(2, Vec2(100, 100));
    EXPECT_EQ(released, 1);
}

}  // namespace
