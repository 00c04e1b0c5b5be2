// QZUtils clock, dates, random numbers, numbered keys and node queries.
#include <string>
#include <vector>

#include "../FrameworkTest.h"
#include "engine/base/EngineClock.h"

using engine::Node;
using engine::Vec2;

namespace {
// Checks the QZUtils helpers that are not about sound: time and dates taken from the engine clock,
// seeded random numbers, padded number suffixes, and scale, rotation and visibility gathered along
// a node's parents. The tests share no data of their own; the clock is set or stepped by hand, so
// the expected times are exact.
class QZUtilsTest : public FrameworkTest {};
}  // namespace

TEST_F(QZUtilsTest, ClockAndDatesFollowTheEngineClock) {
    engine::EngineClock::instance().setLocalDate(2026, 3, 4, 5, 6, 7);
    EXPECT_EQ(QZUtils::getSystemYMDHMS(), "20260304050607");
    EXPECT_EQ(QZUtils::getSystemYMD(), "20260304");
    const long long start = QZUtils::millisecond();
    // Three frames of 0.1 s make 300 ms; the 250 ms of wall time added below count without any
    // frame, giving 550.
    stepFrames(3, 0.1f);
    EXPECT_EQ(QZUtils::millisecond() - start, 300);
    advanceWall(250);
    EXPECT_EQ(QZUtils::millisecond() - start, 550);
}

TEST_F(QZUtilsTest, RandomIntBoundsAndSeeding) {
    EXPECT_EQ(QZUtils::randomInt(0), 0);
    // The upper bound is excluded, so a range of 1 can only give 0.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(QZUtils::randomInt(1), 0);
    std::vector<int> first, second;
    QZUtils::randomizeWithSeed(3);
    for (int i = 0; i < 20; ++i) first.push_back(QZUtils::randomInt(1000));
    QZUtils::randomizeWithSeed(3);
    for (int i = 0; i < 20; ++i) second.push_back(QZUtils::randomInt(1000));
    EXPECT_EQ(first, second);
    for (int v : first) {
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 1000);
    }
}

TEST_F(QZUtilsTest, StringAddIntPadding) {
    struct Case {
        int number;
        int digits;
        const char* expected;
    };
    // The width is a minimum, so 1234 is not cut to 3 digits, and a minus sign counts towards it.
    // Zeros pad up to width 9, blanks from 10 on. Width 25 would be 24 blanks and the 7, so the
    // cut to 19 loses the digit.
    const std::vector<Case> cases = {
        {7, 3, "key007"},       {7, 1, "key7"},
        {7, 0, "key7"},         {1234, 3, "key1234"},
        {7, 9, "key000000007"}, {7, 10, "key         7"},
        {-7, 3, "key-07"},      {7, 25, "key                   "},  // cut to 19 characters (19 blanks)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + " / " + std::to_string(c.digits));
        EXPECT_EQ(QZUtils::stringAddInt("key", c.number, c.digits), c.expected);
        std::string text = "key";
        // The overload for a string variable appends in place and returns that same object.
        EXPECT_EQ(&QZUtils::stringAddInt(text, c.number, c.digits), &text);
        EXPECT_EQ(text, c.expected);
    }
    EXPECT_EQ(QZUtils::stringAddInt(nullptr, 5, 2), "05");
}

TEST_F(QZUtilsTest, NodeQueries) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setScale(0.5f, 3);
    child->setScale(2, 1);
    parent->setRotationSkewX(10);
    parent->setRotationSkewY(20);
    child->setRotationSkewX(5);
    child->setRotationSkewY(-5);
    // Scales multiply per axis, 0.5 * 2 and 3 * 1, while rotations add up: 10 + 5 and 20 - 5 both
    // give 15.
    EXPECT_EQ(QZUtils::getNodeToWorldScale(child), Vec2(1, 3));
    EXPECT_FLOAT_EQ(QZUtils::getNodeToWorldRotation(child), 15);
    EXPECT_EQ(QZUtils::getNodeToWorldRotationXY(child), Vec2(15, 15));
    EXPECT_EQ(QZUtils::getNodeToWorldScale(nullptr), Vec2(1, 1));

    EXPECT_TRUE(QZUtils::isVisibleInParent(child));
    parent->setVisible(false);
    // The child's own flag is still on; one hidden ancestor is enough.
    EXPECT_FALSE(QZUtils::isVisibleInParent(child));
    EXPECT_TRUE(QZUtils::isVisibleInParent(nullptr));
}
