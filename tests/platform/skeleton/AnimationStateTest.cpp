#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkeletonFixtures.h"
#include "skeleton/AnimationState.h"
#include "skeleton/Skeleton.h"

using namespace skel;

namespace {

constexpr float kEps = 1e-3f;

// A skeleton with its state and a log of every report as text ("start 0 walk", "event hit a 0.5",
// "complete 0 2", "end 0 walk").
class StateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        loaded = skeleton_fixtures::load();
        ASSERT_TRUE(loaded.data);
        skeleton = std::make_unique<Skeleton>(*loaded.data);
        stateData = std::make_unique<AnimationStateData>(*loaded.data);
        state = std::make_unique<AnimationState>(stateData.get());
        state->listener = [this](int track, EventType type, const Event* e, int loopCount) {
            std::string t = std::to_string(track);
            const TrackEntry* current = state->getCurrent(track);
            std::string name = current && current->animation ? current->animation->getName() : "?";
            switch (type) {
                case EventType::Start:
                    reports.push_back("start " + t + " " + name);
                    break;
                case EventType::End:
                    reports.push_back("end " + t);
                    break;
                case EventType::Complete:
                    reports.push_back("complete " + t + " " + std::to_string(loopCount));
                    break;
                case EventType::Event:
                    reports.push_back("event " + e->data->name + " " + e->stringValue + " " +
                                      std::to_string(e->intValue) + " @" +
                                      std::to_string(e->time).substr(0, 4));
                    break;
            }
        };
    }
    void step(float dt) {
        state->update(dt);
        state->apply(*skeleton);
        skeleton->updateWorldTransform();
    }
    Bone& bone(const char* name) { return *skeleton->findBone(name); }

    skeleton_fixtures::Loaded loaded;
    std::unique_ptr<Skeleton> skeleton;
    std::unique_ptr<AnimationStateData> stateData;
    std::unique_ptr<AnimationState> state;
    std::vector<std::string> reports;
};

}  // namespace

TEST_F(StateTest, PosesAtChosenTimes) {
    struct Case {
        const char* animation;
        bool loop;
        float time;
        const char* bone;
        char field;
        float expected;
    };
    const Case cases[] = {
        {"aniIdle", false, 0.5f, "body", 'r', 95}, {"aniIdle", false, 1.0f, "body", 'r', 100},
        {"aniIdle", false, 1.5f, "body", 'r', 95}, {"aniIdle", true, 2.5f, "body", 'r', 95},
        {"aniIdle", false, 3.0f, "body", 'r', 90},  // held at the last key
        {"walk", false, 0.5f, "root", 'x', 0},      // stepped: holds the first key
        {"walk", false, 0.999f, "root", 'x', 0},   {"walk", false, 1.5f, "root", 'x', 60},
        {"walk", false, 1.5f, "root", 'y', 10},    {"walk", true, 3.5f, "root", 'x', 60},
        {"ease", false, 0.5f, "head", 'x', 150},  // symmetric ease: halfway at half time
        {"ease", false, 1.0f, "head", 'x', 200},   {"grow", false, 0.5f, "body", 'X', 1.5f},
        {"grow", false, 0.5f, "body", 'Y', 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.animation) + " @" + std::to_string(c.time) + " " + c.field);
        SetUp();
        TrackEntry* e = state->setAnimation(0, c.animation, c.loop);
        ASSERT_NE(e, nullptr);
        e->time = c.time;
        state->apply(*skeleton);
        Bone& b = bone(c.bone);
        float v = c.field == 'r'   ? b.rotation
                  : c.field == 'x' ? b.x
                  : c.field == 'y' ? b.y
                  : c.field == 'X' ? b.scaleX
                                   : b.scaleY;
        EXPECT_NEAR(v, c.expected, 0.05f);
    }
    // The Bezier eases in: a quarter of the time covers less than a quarter of the way.
    SetUp();
    state->setAnimation(0, "ease", false)->time = 0.25f;
    state->apply(*skeleton);
    EXPECT_GT(bone("head").x, 101);
    EXPECT_LT(bone("head").x, 120);
}

TEST_F(StateTest, SlotAttachmentColourAndDrawOrderKeys) {
    skeleton->setSkin("skin001");
    state->setAnimation(0, "dress", false);
    Slot* hat = skeleton->findSlot("hat");
    Slot* head = skeleton->findSlot("head");
    step(0.25f);
    EXPECT_EQ(hat->getAttachment(), nullptr);
    EXPECT_NEAR(head->a, 0.75f, kEps);
    EXPECT_EQ(skeleton->getDrawOrder()[0]->data.name, "body");
    step(0.5f);  // 0.75
    EXPECT_EQ(hat->getAttachment(), skeleton->getAttachment("hat", "hat"));
    EXPECT_NEAR(head->a, 0.25f, kEps);
    std::vector<std::string> order;
    for (Slot* s : skeleton->getDrawOrder()) order.push_back(s->data.name);
    EXPECT_EQ(order, (std::vector<std::string>{"head", "hat", "body", "cape", "box"}));
    step(0.5f);  // 1.25: the null key clears, the last order key restores the setup order
    EXPECT_EQ(hat->getAttachment(), nullptr);
    EXPECT_NEAR(head->a, 0, kEps);
    EXPECT_EQ(skeleton->getDrawOrder()[0]->data.name, "body");
}

TEST_F(StateTest, EventsAndCompleteCountsWhileLooping) {
    state->setAnimation(0, "aniIdle", true);
    for (int i = 0; i < 18; ++i) step(0.25f);  // 4.5 s
    EXPECT_EQ(reports,
              (std::vector<std::string>{"start 0 aniIdle", "event hit a 3 @0.50", "event hit b 3 @1.50",
                                        "complete 0 1", "event hit a 3 @0.50", "event hit b 3 @1.50",
                                        "complete 0 2", "event hit a 3 @0.50"}));

    // A step over ten thousand loops is one step: one lap of events, one complete with the count.
    reports.clear();
    step(20000.0f);
    EXPECT_EQ(reports,
              (std::vector<std::string>{"event hit b 3 @1.50", "event hit a 3 @0.50", "complete 0 10002"}));
}

TEST_F(StateTest, OnceThroughFiresKeysAtTheStartAndCompletesOnce) {
    state->setAnimation(0, "walk", false);
    step(0);
    step(1);
    step(1);
    step(1);
    EXPECT_EQ(reports, (std::vector<std::string>{"start 0 walk", "event step  0 @0.00", "event step  7 @1.00",
                                                 "complete 0 1"}));
    EXPECT_NEAR(bone("root").x, 80, kEps);  // the end pose is kept
}

TEST_F(StateTest, NegativeTimeScaleRunsBackwards) {
    state->setAnimation(0, "aniIdle", true);
    step(1.0f);
    EXPECT_NEAR(bone("body").rotation, 100, kEps);
    reports.clear();
    state->timeScale = -1;
    step(0.5f);
    EXPECT_NEAR(state->getCurrent(0)->time, 0.5f, kEps);
    EXPECT_NEAR(bone("body").rotation, 95, kEps);
    EXPECT_EQ(reports, (std::vector<std::string>{"event hit a 3 @0.50"}));
    step(0.75f);  // -0.25 wraps to 1.75 of the previous lap
    EXPECT_NEAR(bone("body").rotation, 92.5f, kEps);
    EXPECT_EQ(reports.back(), "complete 0 0");

    // Played once backwards: keys come in reverse, the start completes it, the pose holds at 0.
    SetUp();
    state->setAnimation(0, "walk", false);
    step(1.5f);
    reports.clear();
    state->getCurrent(0)->timeScale = -1;  // the entry's own scale multiplies the state's
    step(2.0f);
    EXPECT_EQ(reports,
              (std::vector<std::string>{"event step  7 @1.00", "event step  0 @0.00", "complete 0 1"}));
    EXPECT_NEAR(bone("root").x, 0, kEps);
}

TEST_F(StateTest, MixingBlendsFromThePreviousEntry) {
    EXPECT_FALSE(stateData->setMix("walk", "nothing", 1));
    ASSERT_TRUE(stateData->setMix("walk", "walk", 0.5f));
    const Animation* walk = loaded.data->findAnimation("walk");
    EXPECT_FLOAT_EQ(stateData->getMix(walk, walk), 0.5f);
    EXPECT_FLOAT_EQ(stateData->getMix(walk, loaded.data->findAnimation("ease")), 0);

    state->setAnimation(0, "walk", false);
    step(1.5f);
    EXPECT_NEAR(bone("root").x, 60, kEps);
    TrackEntry* second = state->setAnimation(0, "walk", false);
    EXPECT_NE(second->previous, nullptr);
    step(0.25f);  // previous at 1.75 (x 70), current at 0.25 (x 0, stepped), halfway mixed
    EXPECT_NEAR(bone("root").x, 35, kEps);
    step(0.25f);  // mix over: the current alone
    EXPECT_NEAR(bone("root").x, 0, kEps);
    EXPECT_EQ(second->previous, nullptr);

    // No mix for the pair: the switch is immediate.
    state->setAnimation(0, "ease", false);
    EXPECT_EQ(state->getCurrent(0)->previous, nullptr);
}

TEST_F(StateTest, QueueClearAndReplaceFromAListener) {
    state->setAnimation(0, "walk", false);
    TrackEntry* queued = state->addAnimation(0, "ease", false, 0);
    ASSERT_NE(queued, nullptr);
    EXPECT_FLOAT_EQ(queued->delay, 2);  // after walk ends
    step(1);
    step(1);
    step(0.5f);
    EXPECT_EQ(reports, (std::vector<std::string>{"start 0 walk", "event step  0 @0.00", "event step  7 @1.00",
                                                 "complete 0 1", "end 0", "start 0 ease"}));
    EXPECT_EQ(state->getCurrent(0), queued);
    EXPECT_NEAR(queued->time, 0.5f, kEps);  // the time past the delay is carried over

    // Unknown names change nothing.
    EXPECT_EQ(state->setAnimation(0, "fly", true), nullptr);
    EXPECT_EQ(state->addAnimation(0, "fly", true, 0), nullptr);
    EXPECT_EQ(state->getCurrent(0), queued);

    // An empty track starts a queued animation at once; a paused entry keeps its time.
    TrackEntry* grow = state->addAnimation(2, "grow", false, 0.5f);
    EXPECT_EQ(state->getCurrent(2), grow);
    EXPECT_EQ(state->getTrackCount(), 3);
    grow->timeScale = 0;
    step(0.5f);
    EXPECT_FLOAT_EQ(grow->time, 0);

    // A complete listener that starts another animation on its own track.
    state->setAnimation(0, "ease", false);
    reports.clear();
    state->listener = [this](int track, EventType type, const Event*, int) {
        if (type == EventType::Complete && track == 0) state->setAnimation(0, "aniIdle", true);
        if (type == EventType::End) reports.push_back("end " + std::to_string(track));
    };
    step(1.0f);  // ease completes
    ASSERT_NE(state->getCurrent(0), nullptr);
    EXPECT_EQ(state->getCurrent(0)->animation->getName(), "aniIdle");
    step(0.1f);

    reports.clear();
    state->clearTrack(0);
    EXPECT_EQ(state->getCurrent(0), nullptr);
    state->clearTracks();
    EXPECT_EQ(reports, (std::vector<std::string>{"end 0", "end 2"}));
    EXPECT_EQ(state->getCurrent(2), nullptr);
    step(0.1f);  // nothing left to play
}
