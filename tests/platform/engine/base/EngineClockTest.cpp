/*
 * Checks a shared clock in virtual mode, where time moves only when told to. Frame steps advance
 * frame time and wall time together, while a wall step leaves frame time alone.
 */
#include <gtest/gtest.h>

#include "engine/base/EngineClock.h"

using namespace engine;

class EngineClockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EngineClock::instance().setVirtual(true);
        EngineClock::instance().resetVirtual();
    }
    // The clock is one shared instance, so virtual mode must not leak into later tests.
    void TearDown() override { EngineClock::instance().setVirtual(false); }
};

TEST_F(EngineClockTest, FrameStepsMoveBothReadingsWallAloneMovesWall) {
    auto& c = EngineClock::instance();
    const int64_t wall = c.wallMillis();
    c.advanceFrame(0.25);
    EXPECT_DOUBLE_EQ(c.frameTime(), 0.25);
    EXPECT_EQ(c.wallMillis(), wall + 250);
    c.advanceWall(60000);
    EXPECT_DOUBLE_EQ(c.frameTime(), 0.25);
    EXPECT_EQ(c.wallMillis(), wall + 60250);
}

TEST_F(EngineClockTest, LocalDateRoundTripsAcrossMonthsAndLeapDays) {
    auto& c = EngineClock::instance();
    struct Case {
        // Weekdays count from Sunday as 0: 29 February 2024 was a Thursday, hence 4.
        int y, m, d, wday;
    } cases[] = {{2026, 12, 31, 4}, {2024, 2, 29, 4}, {2000, 3, 1, 3}};
    for (const auto& k : cases) {
        c.setLocalDate(k.y, k.m, k.d, 23, 59, 58);
        LocalDate d = c.localDate();
        EXPECT_EQ(d.year, k.y);
        EXPECT_EQ(d.month, k.m);
        EXPECT_EQ(d.day, k.d);
        EXPECT_EQ(d.hour, 23);
        EXPECT_EQ(d.second, 58);
        EXPECT_EQ(d.weekday, k.wday);
    }
    c.advanceWall(2000);
    EXPECT_EQ(c.localDate().day, 2);  // last case: 2000-03-01 23:59:58 + 2 s
}
