// Bezier path files read into polylines and move actions, and particle effects started on nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../SpriteTestFixture.h"
#include "engine/actions/Action.h"
#include "engine/actions/BezierTo.h"
#include "engine/actions/Place.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/core/Node.h"
#include "engine/render/ParticleSystem.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/Plist.h"
#include "framework/nodes/QZLayerTile.h"
#include "framework/utils/QZUtils.h"
#include "support/TestPaths.h"

using namespace engine;

namespace {

// Sums the four points with the Bernstein weights, which add up to 1, so t = 0 gives p0 and t = 1
// gives p3. The tests use it as a reference for moves that were built elsewhere.
Vec2 cubic(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float t) {
    const float u = 1 - t;
    return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

// Compares each axis on its own with non-fatal checks, so a loop over many points goes on after a
// miss and reports the later ones as well.
void expectNear(const Vec2& actual, const Vec2& expected, float tolerance = 0.01f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// One path point: anchor, control in, control out.
struct PathPoint {
    // A segment leaves its start point through that point's `out` and arrives at its end point
    // through the end point's `in`. The first point's `in` therefore matters only when a path
    // closes on it.
    Vec2 anchor, in, out;
};

// Four points whose controls all differ, so a move that takes a wrong control shows it.
const std::vector<PathPoint> kPoints = {
    {{0, 0}, {-10, 5}, {20, 30}},
    {{100, 50}, {70, 80}, {130, 10}},
    {{200, 0}, {180, -40}, {230, 20}},
    {{300, 60}, {260, 90}, {330, 70}},
};

}  // namespace

// Fixture that writes small path plists into the writable folder, so that each test can hand the
// QZUtils readers a real file and compare the result with kPoints.
class QZUtilsPathsTest : public SpriteTestFixture {
  protected:
    // Writes a path plist with the given point texts and curve texts; a null list leaves the key out.
    std::string writePath(const std::string& name, const std::vector<std::string>* points,
                          const std::vector<std::string>* curves) {
        ValueMap dict;
        auto toArray = [](const std::vector<std::string>& texts) {
            ValueVector array;
            for (const std::string& t : texts) array.emplace_back(t);
            return Value(array);
        };
        if (points) dict["points"] = toArray(*points);
        if (curves) dict["curves"] = toArray(*curves);
        const std::string path = writablePath() + name;
        // A failed write is recorded but does not stop the helper; the caller still gets the path
        // and goes on to read it.
        EXPECT_TRUE(Plist::writeValueMapToFile(dict, path));
        return path;
    }

    // Gives the text form the path reader expects: anchor, in and out as brace pairs joined by
    // "|". %g drops trailing zeros, so kPoints[1] becomes "{100,50}|{70,80}|{130,10}".
    static std::string pointText(const PathPoint& p) {
        auto pos = [](const Vec2& v) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "{%g,%g}", v.x, v.y);
            return std::string(buf);
        };
        return pos(p.anchor) + "|" + pos(p.in) + "|" + pos(p.out);
    }

    // The first `count` of kPoints and the given curves.
    std::string writeStandardPath(const std::vector<std::string>& curves, size_t count = kPoints.size()) {
        // `count` must not exceed the four entries of kPoints, because the loop indexes without a
        // check. The file name is the same on every call, so a caller has to read one path before
        // it writes the next.
        std::vector<std::string> points;
        for (size_t i = 0; i < count; ++i) points.push_back(pointText(kPoints[i]));
        return writePath("path.plist", &points, &curves);
    }
};

// The number of points is the estimated length divided by the spacing, rounded down. With 10
// samples the estimate is about 90, so spacing 7 gives 12 points (12.86) and spacing 4 gives 22
// (22.5); with 2 samples it is 50, and spacing 7 gives 7.
TEST_F(QZUtilsPathsTest, SegmentSamplingFollowsTheTruncatedLengthEstimate) {
    // A straight segment with controls at a third and two thirds: B(t) = (100 t, 0).
    const Vec2 p0(0, 0), p1(100.0f / 3, 0), p2(200.0f / 3, 0), p3(100, 0);
    struct Case {
        int spacing, samples;
        size_t count;  // the estimate reaches t = (samples - 1) / samples
    } cases[] = {
        {7, 10, 12},                // about 90 units
        {4, 10, 22}, {7, 2, 7},     // 50 units
        {7, 1, 7},                  // samples below 2 count as 2
        {7, 0, 7},   {200, 10, 0},  // shorter than one spacing: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "spacing " << c.spacing << " samples " << c.samples);
        // The marker at (-1, -1) has to survive as element 0, which is why the counts and indexes
        // below are shifted by one.
        std::vector<Vec2> out{Vec2(-1, -1)};  // appended to, not cleared
        QZUtils::getPointVector(out, p0, p1, p2, p3, c.spacing, c.samples);
        ASSERT_EQ(out.size(), c.count + 1);
        expectNear(out[0], Vec2(-1, -1));
        // The points lie at t = i / count, starting on p0 and leaving p3 out. Since the segment is
        // linear in t, 12 points fall at x = 0, 8.33, 16.67 and so on. With a count of 0 the loop
        // does not run, so nothing is divided by zero.
        for (size_t i = 0; i < c.count; ++i) expectNear(out[i + 1], Vec2(100.0f * i / c.count, 0), 0.01f);
    }
    // Spacing 0 counts as 1: about one point per unit of the 90 estimated.
    std::vector<Vec2> one, zero;
    QZUtils::getPointVector(one, p0, p1, p2, p3, 1, 10);
    QZUtils::getPointVector(zero, p0, p1, p2, p3, 0, 10);
    EXPECT_EQ(zero.size(), one.size());
    // Either 89 or 90 is accepted, because the float estimate may land just under 90 and then
    // round down to 89.
    EXPECT_GE(one.size(), 89u);
    EXPECT_LE(one.size(), 90u);
    // The 7 / 10 case ends short of the end point: x = 11 / 12 of the way.
    std::vector<Vec2> out;
    QZUtils::getPointVector(out, p0, p1, p2, p3, 7, 10);
    ASSERT_EQ(out.size(), 12u);
    EXPECT_NEAR(out.back().x, 1100.0f / 12, 0.01f);
}

// Reads one file in two ways: first as raw points per curve, then as polylines, which are compared
// with segments sampled directly through getPointVector.
TEST_F(QZUtilsPathsTest, PointsAreReadPerCurveAndPolylinesJoinTheirSegments) {
    // The three curves cover the normal case, a single point that cannot form a segment, and a
    // pair that shares point 2 with the first curve.
    const std::string file = writeStandardPath({"0,1,2", "3", "2,3"});

    const auto curves = QZUtils::preReadBezierPlist(file.c_str());
    ASSERT_EQ(curves.size(), 3u);
    ASSERT_EQ(curves[0].size(), 3u);
    ASSERT_EQ(curves[1].size(), 1u);
    ASSERT_EQ(curves[2].size(), 2u);
    for (size_t i = 0; i < 3; ++i) {
        expectNear(curves[0][i].endPosition, kPoints[i].anchor);
        // The raw reading keeps a point's own two controls together, `in` first and `out` second.
        // They are not yet paired into segments, which would take `out` from one point and `in`
        // from the next.
        expectNear(curves[0][i].controlPoint1, kPoints[i].in);
        expectNear(curves[0][i].controlPoint2, kPoints[i].out);
    }
    expectNear(curves[2][0].endPosition, kPoints[2].anchor);

    const auto lines = QZUtils::readBezierPonitsFromPlist(file.c_str(), 5, 20);
    ASSERT_EQ(lines.size(), 3u);
    std::vector<Vec2> expected;
    // Each call appends to `expected`, so the two segments end up back to back in one list, the
    // same way the reader joins them.
    for (size_t j = 1; j < 3; ++j)
        QZUtils::getPointVector(expected, kPoints[j - 1].anchor, kPoints[j - 1].out, kPoints[j].in,
                                kPoints[j].anchor, 5, 20);
    // Sampling leaves a segment's end point out, so the last anchor has to be added once at the
    // end. Anchors in between need no such step, because the next segment starts on them.
    expected.push_back(kPoints[2].anchor);
    ASSERT_EQ(lines[0].size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) expectNear(lines[0][i], expected[i]);
    // The second segment starts where the first one's points stopped short of point 1.
    std::vector<Vec2> first;
    QZUtils::getPointVector(first, kPoints[0].anchor, kPoints[0].out, kPoints[1].in, kPoints[1].anchor, 5,
                            20);
    expectNear(lines[0][first.size()], kPoints[1].anchor);

    EXPECT_TRUE(lines[1].empty());  // one point: no segment
    expectNear(lines[2].back(), kPoints[3].anchor);
}

// The first control of a move comes from the array entry just before its target, not from the
// previously listed point. For "2,1,3" the move from 2 to 1 uses the out control of point 0, and
// the move from 1 to 3 uses that of point 2. On a closed curve the last listed entry gives way to
// a move back to point 0.
TEST_F(QZUtilsPathsTest, MoveActionsTakeTheirFirstControlFromThePointBeforeTheirTargetInTheArray) {
    // A move that starts on point `from`'s anchor and ends on point `to`'s, through the out
    // control of point `control` and the in control of `to`.
    struct Move {
        int from, control, to;
    };
    struct Case {
        const char* curve;
        size_t points;  // how many of kPoints the file holds
        bool closed;
        int placed;
        std::vector<Move> moves;
    } cases[] = {
        {"0,1,2", 3, false, 0, {{0, 0, 1}, {1, 1, 2}}},
        {"0,2", 3, false, 0, {{0, 1, 2}}},  // point 1 is skipped, its out control is not
        {"2,1,3", 4, false, 2, {{2, 0, 1}, {1, 2, 3}}},
        {"0,1,2,0", 3, true, 0, {{0, 0, 1}, {1, 1, 2}, {2, 2, 0}}},
        // Closing comes from the array's last point and goes back to point 0, whatever is listed.
        {"0,1,2,0", 4, true, 0, {{0, 0, 1}, {1, 1, 2}, {2, 3, 0}}},
        {"1,2,3,2", 4, true, 1, {{1, 1, 2}, {2, 2, 3}, {3, 3, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.curve << " over " << c.points << " points" << (c.closed ? ", closed" : ""));
        const std::string file = writeStandardPath({c.curve}, c.points);
        auto lists = QZUtils::readBezierActionPlist(file.c_str(), 1.0f, c.closed);
        ASSERT_EQ(lists.size(), 1u);
        const auto& actions = lists[0];
        // There is one action per listed point: a Place for the first and a move for each later
        // one, so "0,1,2" gives three. Closing replaces the last entry and leaves the count as it
        // is.
        ASSERT_EQ(actions.size(), c.moves.size() + 1);
        ASSERT_NE(dynamic_cast<Place*>(actions.at(0)), nullptr);

        Node* node = Node::create();
        // The actions are driven by hand, without a scene or a clock: each is started on the node
        // and then set to a chosen progress between 0 and 1.
        actions.at(0)->startWithTarget(node);
        actions.at(0)->update(1);
        expectNear(node->getPosition(), kPoints[c.placed].anchor);
        // Each move, started where the previous one ended, passes its cubic at every chosen time.
        for (size_t m = 1; m < actions.size(); ++m) {
            SCOPED_TRACE(testing::Message() << "move " << m);
            auto* move = dynamic_cast<BezierTo*>(actions.at(m));
            ASSERT_NE(move, nullptr);
            EXPECT_FLOAT_EQ(move->getDuration(), 1.0f);
            const Move& expected = c.moves[m - 1];
            const PathPoint& from = kPoints[expected.from];
            const PathPoint& to = kPoints[expected.to];
            // The node is put on the start anchor before the move starts, so that an error in an
            // earlier move does not carry over into this one.
            node->setPosition(from.anchor);
            move->startWithTarget(node);
            // The times inside the curve are the ones that expose a wrong control. At t = 0.25 the
            // first control weighs 3 * 0.75 * 0.75 * 0.25, about 0.42, while at t = 1 only the end
            // anchor counts.
            for (float t : {0.25f, 0.5f, 0.8f, 1.0f}) {
                move->update(t);
                expectNear(node->getPosition(),
                           cubic(from.anchor, kPoints[expected.control].out, to.in, to.anchor, t), 0.05f);
            }
        }
    }
}

// Both readers agree only when the listed points follow each other in the array, since then the
// point listed before a target is also the one stored before it.
TEST_F(QZUtilsPathsTest, ACurveOfConsecutivePointsMovesAlongItsPolyline) {
    const std::string file = writeStandardPath({"0,1,2"}, 3);
    const auto lines = QZUtils::readBezierPonitsFromPlist(file.c_str(), 5, 20);
    const auto lists = QZUtils::readBezierActionPlist(file.c_str(), 1.0f, false);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lists.size(), 1u);
    ASSERT_EQ(lists[0].size(), 3u);
    // The polyline holds each segment's points evenly spaced in t, the second segment starting on
    // point 1's anchor, then point 2's anchor.
    const std::vector<Vec2>& line = lines[0];
    // The search starts at 1 because index 0 is the start of the first segment. It stops on the
    // point that lies on point 1's anchor, which is where the second segment begins.
    size_t second = 1;
    while (second < line.size() && line[second].distance(kPoints[1].anchor) > 0.01f) ++second;
    // Fails the test if the anchor was not found or nothing follows it; otherwise the indexes
    // below could run past the polyline.
    ASSERT_LT(second + 1, line.size());
    const size_t starts[] = {0, second, line.size() - 1};

    Node* node = Node::create();
    for (size_t m = 1; m < 3; ++m) {
        SCOPED_TRACE(testing::Message() << "move " << m);
        auto* move = dynamic_cast<BezierTo*>(lists[0].at(m));
        ASSERT_NE(move, nullptr);
        node->setPosition(kPoints[m - 1].anchor);
        move->startWithTarget(node);
        // The number of polyline points in this segment is also the divisor of its t values, so
        // point i of the segment belongs to progress i / count of the move.
        const size_t count = starts[m] - starts[m - 1];
        for (size_t i = 0; i < count; ++i) {
            move->update(static_cast<float>(i) / static_cast<float>(count));
            expectNear(node->getPosition(), line[starts[m - 1] + i], 0.05f);
        }
        move->update(1);
        expectNear(node->getPosition(), line[starts[m]], 0.05f);
    }
}

// A move to point 0 would need the out control of a point at index -1, so the whole curve is
// refused. Point 0 in first place is fine, as the node is only placed there, and so is point 0 in
// last place on a closed curve, where the closing move takes its control from the array's last
// point.
TEST_F(QZUtilsPathsTest, ACurveWhoseMoveWouldNeedAPointBeforePointZeroGivesNoActions) {
    struct Case {
        const char* curve;
        bool closed;
        bool refused;
    } cases[] = {
        {"1,0,2", false, true}, {"1,0,2", true, true}, {"2,0", false, true},
        {"2,0", true, false},  // the closing move goes back to point 0 whatever is listed
        {"0,2", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.curve << (c.closed ? " closed" : " open"));
        // Clearing for every row matters because the log is also checked for the absence of a
        // message, and one left by an earlier refused row would break that.
        Log::clear();
        const std::string file = writeStandardPath({"0,1", c.curve}, 3);
        auto lists = QZUtils::readBezierActionPlist(file.c_str(), 1.0f, c.closed);
        // The other curve is unaffected, and each list stays at its curve's place.
        ASSERT_EQ(lists.size(), 2u);
        // The good curve "0,1" gives a Place and one move in both modes: open, the move goes to
        // point 1; closed, it is the closing move to point 0.
        EXPECT_EQ(lists[0].size(), 2u);
        // Counts the commas plus one, so "1,0,2" lists 3 points and should give 3 actions when it
        // is accepted.
        const size_t listed = std::count(c.curve, c.curve + std::strlen(c.curve), ',') + 1u;
        EXPECT_EQ(lists[1].size(), c.refused ? 0u : listed);
        EXPECT_EQ(Log::contains("curve 1 lists point 0"), c.refused);
        EXPECT_EQ(Log::contains(file), c.refused);
        // The polyline reader has no such neighbour to read: the curve is a polyline there.
        const auto lines = QZUtils::readBezierPonitsFromPlist(file.c_str(), 5, 10);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_FALSE(lines[1].empty());
    }
}

// Runs the actions through the scheduler instead of by hand. Three moves of 0.5 s take 1.5 s,
// which the steps below cover as 1 + 1 + 2 + 2 frames of 0.25 s.
TEST_F(QZUtilsPathsTest, ClosedPathCarriesANodeRoundOnTheClock) {
    const std::string file = writeStandardPath({"0,1,2,0"});
    auto lists = QZUtils::readBezierActionPlist(file.c_str(), 0.5f, true);
    ASSERT_EQ(lists.size(), 1u);
    std::vector<FiniteTimeAction*> steps(lists[0].begin(), lists[0].end());
    Node* node = Node::create();
    // The start far off the path shows that the Place takes effect before the first move; without
    // it the curve would begin at (999, 999).
    node->setPosition(Vec2(999, 999));
    scene()->addChild(node);
    node->runAction(Sequence::create(steps));
    stepFrames(1, 0.25f);
    expectNear(node->getPosition(),
               cubic(kPoints[0].anchor, kPoints[0].out, kPoints[1].in, kPoints[1].anchor, 0.5f), 0.05f);
    stepFrames(1, 0.25f);
    expectNear(node->getPosition(), kPoints[1].anchor, 0.05f);
    stepFrames(2, 0.25f);
    expectNear(node->getPosition(), kPoints[2].anchor, 0.05f);
    stepFrames(2, 0.25f);
    expectNear(node->getPosition(), kPoints[0].anchor, 0.05f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// Damage anywhere in a file empties the result of all three readers. "index-past.plist" shows
// this: its first curve "0,1" is good, yet nothing is returned because the second lists point 2
// where only 0 and 1 exist.
TEST_F(QZUtilsPathsTest, DamagedPathFilesAreLoggedAndGiveNothing) {
    const std::vector<std::string> good = {pointText(kPoints[0]), pointText(kPoints[1])};
    const std::vector<std::string> curves = {"0,1"};
    struct Case {
        const char* name;
        std::vector<std::string> points;
        std::vector<std::string> curves;
        // These flags decide whether a key is written at all. The list may be filled in while its
        // flag keeps it out of the file.
        bool withPoints, withCurves;
        const char* log;
    } cases[] = {
        {"no-curves.plist", good, curves, true, false, "no \"points\" or \"curves\""},
        {"no-points.plist", good, curves, false, true, "no \"points\" or \"curves\""},
        {"index-past.plist", good, {"0,1", "1,2"}, true, true, "lists point 2 of 2"},
        {"index-negative.plist", good, {"-1,0"}, true, true, "lists point -1"},
        {"index-far.plist",
         {good[0], good[1], pointText(kPoints[2])},
         {"0,5"},
         true,
         true,
         "curve 0 lists point 5 of 3"},
        {"two-parts.plist", {pointText(kPoints[0]), "{1,2}|{3,4}"}, curves, true, true, "point 1 is not"},
        {"no-comma.plist",
         {pointText(kPoints[0]), "{1,2}|{3 4}|{5,6}"},
         curves,
         true,
         true,
         "point 1 is not"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::clear();
        const std::string file =
            writePath(c.name, c.withPoints ? &c.points : nullptr, c.withCurves ? &c.curves : nullptr);
        EXPECT_TRUE(QZUtils::preReadBezierPlist(file.c_str()).empty());
        EXPECT_TRUE(QZUtils::readBezierPonitsFromPlist(file.c_str(), 5, 10).empty());
        EXPECT_TRUE(QZUtils::readBezierActionPlist(file.c_str(), 1, true).empty());
        EXPECT_TRUE(Log::contains(c.log));
        EXPECT_TRUE(Log::contains(c.name));
    }
    Log::clear();
    // A file that cannot be found and a null name both end in an empty result, so callers need no
    // check of their own before reading.
    EXPECT_TRUE(QZUtils::preReadBezierPlist("missing/path.plist").empty());
    EXPECT_TRUE(QZUtils::preReadBezierPlist(nullptr).empty());
    EXPECT_TRUE(Log::contains("no \"points\" or \"curves\""));
}

TEST_F(QZUtilsPathsTest, TheAssetPackPathReads) {
    // The ends can be checked exactly whatever the spacing, because a polyline starts with the
    // sample at t = 0 and ends with the added last anchor.
    const auto lines = QZUtils::readBezierPonitsFromPlist("fixtures/path.plist", 10, 10);
    ASSERT_EQ(lines.size(), 2u);
    expectNear(lines[0].front(), Vec2(0, 0));
    expectNear(lines[0].back(), Vec2(200, 0));
    expectNear(lines[1].front(), Vec2(200, 0));
    expectNear(lines[1].back(), Vec2(300, 50));
}

TEST_F(QZUtilsPathsTest, ParticlesArePlacedScaledTurnedAndNamedOnTheirParent) {
    const char* file = "fixtures/particles/finite.plist";

    Node* plain = Node::create();
    plain->setContentSize(Size(200, 100));
    scene()->addChild(plain);
    // A framework layer centres on its content rectangle (here the tile grid), not on its size.
    QZLayerTile* tiles = QZLayerTile::create(solidPng("tile.png", Color4B(255, 0, 0, 255)).c_str(), 1, 3, 2);
    ASSERT_NE(tiles, nullptr);
    // The layer's own position must not show up in the expected result, since an effect's position
    // is relative to its parent.
    tiles->setPosition(Vec2(50, 40));
    scene()->addChild(tiles);

    struct Case {
        Node* parent;
        bool atCentre;
        Vec2 expected;
    } cases[] = {
        {plain, true, Vec2(100, 50)},
        {plain, false, Vec2(7, 9)},
        {tiles, true, Vec2(24, 16)},  // the grid of 48 x 32
    };
    for (const Case& c : cases) {
        // The same offset (7, 9) is passed in every row, so the centred rows also show that it is
        // ignored when the centre is asked for.
        ParticleSystem* p = QZUtils::playParticle(file, c.parent, 5, false, c.atCentre, Vec2(7, 9), 1.5f, 30);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getParent(), c.parent);
        expectNear(p->getPosition(), c.expected);
        EXPECT_FLOAT_EQ(p->getScale(), 1.5f);
        EXPECT_FLOAT_EQ(p->getRotation(), 30);
        EXPECT_EQ(p->getLocalZOrder(), 5);
        // The effect is named after its file as passed in, which lets a caller find it again later
        // with getChildByName.
        EXPECT_EQ(p->getName(), file);
        EXPECT_FALSE(p->isAutoRemoveOnFinish());
        p->removeFromParent();
    }
}

TEST_F(QZUtilsPathsTest, AFiniteEffectWithAutoRemoveLeavesItsParent) {
    Node* parent = Node::create();
    scene()->addChild(parent);
    ParticleSystem* finite =
        QZUtils::playParticle("fixtures/particles/finite.plist", parent, 0, true, false, Vec2(), 1, 0);
    ParticleSystem* endless =
        QZUtils::playParticle("fixtures/particles/endless.plist", parent, 0, true, false, Vec2(), 1, 0);
    ASSERT_NE(finite, nullptr);
    ASSERT_NE(endless, nullptr);
    EXPECT_TRUE(finite->isAutoRemoveOnFinish());
    stepTime(0.25f);
    EXPECT_GT(finite->getParticleCount(), 0u);
    // Emission stops at 0.5 s; the last particle dies within its life after that.
    stepTime(0.5f + finite->getLife() + 1);
    // The finite effect is looked up by name because its pointer may no longer be valid once it
    // has removed itself. The endless one was started with auto-remove too, but it does not finish
    // and so stays.
    EXPECT_EQ(parent->getChildByName("fixtures/particles/finite.plist"), nullptr);
    EXPECT_EQ(parent->getChildByName("fixtures/particles/endless.plist"), endless);
}

TEST_F(QZUtilsPathsTest, ParticlesNeedAParentAndAReadableFile) {
    Node* parent = Node::create();
    scene()->addChild(parent);
    Log::clear();
    EXPECT_EQ(QZUtils::playParticle("fixtures/particles/finite.plist", nullptr, 0, true, true, Vec2(), 1, 0),
              nullptr);
    EXPECT_TRUE(Log::contains("no parent"));
    EXPECT_EQ(QZUtils::playParticle("particles/missing.plist", parent, 0, true, true, Vec2(), 1, 0), nullptr);
    // A file that cannot be read must not leave a half-made effect behind on the parent.
    EXPECT_TRUE(parent->getChildren().empty());
}
