/*
 * Drives a Scheduler by hand, without a director or scene, by calling update() with chosen time
 * steps. Callbacks mostly append a name to the fixture's log, so one comparison shows both which
 * entries ran and in what order. In each tick the per-frame updates run first, by priority, and
 * the timers follow.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scheduler.h"

using engine::Scheduler;

namespace {

// Targets are told apart by address alone, so plain ints serve and their values are never read.
struct SchedulerTest : ::testing::Test {
    Scheduler* s = new Scheduler();
    std::vector<std::string> log;
    int a = 0, b = 0, c = 0;  // targets
    // Runs before the members are destroyed, so log still exists while the scheduler lets go of
    // the callbacks that refer to it.
    ~SchedulerTest() override { s->release(); }
    Scheduler::Callback rec(const std::string& name) {
        return [this, name](float) { log.push_back(name); };
    }
};

// Lower priorities run first, and equal ones keep insertion order. Timers follow one common order
// rather than being grouped by target: t3 belongs to a, like t1, but runs after b's t2.
TEST_F(SchedulerTest, UpdatesByPriorityThenTimersInInsertionOrder) {
    s->schedule(rec("t1"), &a, 0, false, "k");
    s->scheduleUpdate(&a, 5, false, rec("u5"));
    s->scheduleUpdate(&b, -1, false, rec("u-1"));
    s->scheduleUpdate(&c, 5, false, rec("u5b"));
    s->schedule(rec("t2"), &b, 0, false, "k");
    s->schedule(rec("t3"), &a, 0, false, "k2");
    s->update(0.016f);
    EXPECT_EQ(log, (std::vector<std::string>{"u-1", "u5", "u5b", "t1", "t2", "t3"}));
}

TEST_F(SchedulerTest, ReschedulingAKeyUpdatesTheEntryInsteadOfAddingOne) {
    s->schedule(rec("old"), &a, 0, false, "k");
    s->schedule(rec("new"), &a, 0, false, "k");
    s->scheduleUpdate(&a, 0, false, rec("u-old"));
    s->scheduleUpdate(&a, 0, false, rec("u-new"));
    s->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"u-new", "new"}));
    // A new interval takes effect and restarts the timing.
    s->schedule(rec("slow"), &a, 1.0f, false, "k");
    log.clear();
    s->update(0.5f);
    s->update(0.4f);
    EXPECT_EQ(log, (std::vector<std::string>{"u-new", "u-new"}));
    // The time since rescheduling is 0.5 + 0.4 = 0.9, short of the interval, and this step takes
    // it to 1.1. The timer's entry is last because updates run before timers.
    s->update(0.2f);
    EXPECT_EQ(log.back(), "slow");
}

// Covers removal of the running entry, of another target's later entry, and of an update by
// itself. The second tick shows that only "kill-b" is left.
TEST_F(SchedulerTest, UnscheduleInsideOwnCallbackStopsAtOnce) {
    int runs = 0;
    s->schedule(
        [&](float) {
            ++runs;
            s->unschedule("k", &a);
        },
        &a, 0, false, "k");
    s->schedule(
        [&](float) {
            log.push_back("other");
            s->unscheduleAllForTarget(&b);
        },
        &a, 0, false, "kill-b");
    s->schedule(rec("b"), &b, 0, false, "k");
    s->scheduleUpdate(&c, 0, false, [&](float) {
        s->unscheduleUpdate(&c);
        log.push_back("u");
    });
    s->update(0.1f);
    s->update(0.1f);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(s->isScheduled("k", &a));
    EXPECT_FALSE(s->isScheduled("k", &b));
    EXPECT_FALSE(s->isUpdateScheduled(&c));
    // "b" was removed by an earlier entry in the same tick: never called.
    EXPECT_EQ(log, (std::vector<std::string>{"u", "other", "other"}));
}

// The outer timer has a repeat count of 0, so it fires once and cannot add its entries again. The
// second tick therefore logs three names and the third only two, giving 1 + 3 + 2 = 6.
TEST_F(SchedulerTest, EntriesAddedDuringATickRunFromTheNextTick) {
    s->schedule(
        [&](float) {
            log.push_back("first");
            s->schedule(rec("added"), &b, 0, false, "k");
            s->scheduleUpdate(&c, -100, false, rec("update-added"));
            s->scheduleOnce(rec("once"), &c, 0, "once");
        },
        &a, 0, 0, 0, false, "k");
    s->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    s->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "update-added", "added", "once"}));
    s->update(0.1f);
    EXPECT_EQ(log.size(), 6u);  // "once" is gone, the other two repeat
}

TEST_F(SchedulerTest, TimerGetsTimeSinceItsPreviousRunAndHonoursRepeatAndDelay) {
    std::vector<float> dts;
    s->schedule([&](float dt) { dts.push_back(dt); }, &a, 0.1f, false, "tick");
    // Six steps add up to about 0.1 and may round to just below it. Fourteen steps leave room for
    // two runs of seven, yet are too few for a third run.
    for (int i = 0; i < 14; ++i) s->update(1.0f / 60.0f);
    ASSERT_EQ(dts.size(), 2u);
    for (float dt : dts) EXPECT_GE(dt, 0.1f - 1e-6f);

    int runs = 0;
    // The repeat count excludes the first run, so 2 means three runs. The 4 seconds stepped below
    // go well past the last one, and the finished entry must remove itself.
    s->schedule([&](float) { ++runs; }, &b, 1.0f, 2, 0.5f, false, "r");  // at 0.5, 1.5, 2.5
    for (int i = 0; i < 40; ++i) s->update(0.1f);
    EXPECT_EQ(runs, 3);
    EXPECT_FALSE(s->isScheduled("r", &b));
}

TEST_F(SchedulerTest, PausedTargetsDoNotRunOrAdvance) {
    int runs = 0;
    s->schedule([&](float) { ++runs; }, &a, 1.0f, false, "k");
    s->update(0.9f);
    s->pauseTarget(&a);
    EXPECT_TRUE(s->isTargetPaused(&a));
    s->update(5.0f);
    EXPECT_EQ(runs, 0);
    // The timer resumes from the 0.9 it had reached, so 0.2 more completes the interval. The 5
    // seconds spent paused count for nothing.
    s->resumeTarget(&a);
    s->update(0.2f);
    EXPECT_EQ(runs, 1);
    // A target scheduled as paused stays quiet until resumed.
    s->scheduleUpdate(&b, 0, true, [&](float) { ++runs; });
    s->update(0.1f);
    EXPECT_EQ(runs, 1);
}

// The scale applies to the step that callbacks receive: 0.2 * 0.5 = 0.1. A queued function has run
// once by the time update() returns.
TEST_F(SchedulerTest, TimeScaleAndMainThreadFunctions) {
    float seen = 0;
    s->scheduleUpdate(&a, 0, false, [&](float dt) { seen = dt; });
    s->setTimeScale(0.5f);
    int ran = 0;
    s->performFunctionInMainThread([&] { ++ran; });
    s->update(0.2f);
    EXPECT_FLOAT_EQ(seen, 0.1f);
    EXPECT_EQ(ran, 1);
    s->unscheduleAll();
    EXPECT_FALSE(s->isUpdateScheduled(&a));
}

}  // namespace
