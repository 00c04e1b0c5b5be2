// The custom actions on chosen points of their paths (a table over the four kinds), the fling of a
// decoration sprite driven by an injected drag and the virtual clock, its speed rule with its bad
// inputs, its clone, and the two dormant pieces: the following particle system and the key table.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ListWidgetFixture.h"
#include "engine/actions/Action.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "framework/utils/QZUtils.h"
#include "game/tables/ScrollItemTemplate.h"
#include "game/widgets/ArrowPathBezier.h"
#include "game/widgets/CircleBy.h"
#include "game/widgets/DecorSprite.h"
#include "game/widgets/KeyListener.h"
#include "game/widgets/ParaMove.h"
#include "game/widgets/ParabolaMove.h"
#include "game/widgets/ParticleSystemQuadEx.h"

using engine::Node;
using engine::Vec2;

namespace {

// Drives the custom actions and sprites on a live scene with a clock the tests move by hand. Two
// clocks matter here: stepTime and stepFrames run the actions, while advanceWall moves the clock
// that a drag's duration is measured on. A test that needs a drag speed has to move the second
// one, or the drag counts as taking no time.
class CustomActionsTest : public ListWidgetFixture {
  protected:
    // Reads the path from the scroll item table, so the row "P004_deco_002" must exist: its entry
    // is dereferenced without a check.
    std::string decorFile() const {
        return ConfigDataTemplate<ScrollItemTemplate>::Tem("P004_deco_002")->itemFilePath;
    }
};

// Compares the axes one by one, so that a failure shows which coordinate is off; `what` names the
// table row or the step.
void expectNear(const Vec2& actual, const Vec2& expected, const std::string& what, float tolerance = 0.01f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

}  // namespace

// Steps each action by hand (startWithTarget, one update, stop) instead of running it, so `t` is
// the exact fraction of the duration and no frame rounding enters. The factories are kept apart
// from the rows because several rows sample the same path at different times, each with a fresh
// action.
TEST_F(CustomActionsTest, PathsPassTheirPointsAtChosenTimes) {
    // Each action starts on a target at (100, 200) in a parent at (200, 200) scaled by 0.5.
    using Make = std::function<engine::ActionInterval*()>;
    // Captured by reference below, so it has to outlive the lambda; it is filled when the parabola
    // factory runs, not when the lambda is defined.
    float parabolaSeconds = 0;
    const Make para0 = [] { return ParaMove::create(0.7f, 200, 0); };
    const Make para90 = [] { return ParaMove::create(0.7f, 200, 90); };
    const Make para45 = [] { return ParaMove::create(0.7f, 200, 45); };
    // Centre (100, 50), a = 30, c = 18, so the half height is sqrt(30 * 30 - 18 * 18) = 24, which
    // gives the y values 50 - 24 = 26 and 50 + 24 = 74. The centre is absolute in the parent: the
    // target's start at (100, 200) does not count.
    const Make ellipse = [] { return CircleBy::createWithDuration(1, EllipseConfig{100, 50, 30, 18}); };
    const Make flat = [] { return CircleBy::createWithDuration(1, EllipseConfig{100, 50, 30, 30}); };
    // With c = 40 above a = 30 the root would be taken of 900 - 1600 = -700. The half height has
    // to become 0 instead, which gives the same line as a = c.
    const Make noEllipse = [] { return CircleBy::createWithDuration(1, EllipseConfig{100, 50, 30, 40}); };
    // The arc runs between the two given points, not from where the target stands. At 45 degrees
    // over 300 points its top is near 300 / 4 = 75.
    const Make parabola = [&] {
        return ParabolaMove::create(Vec2(0, 0), Vec2(300, 0), 45, 10, parabolaSeconds);
    };
    // The first point is the end and the second the control point, both as offsets from the start.
    // Halfway the offset is 0.5 * (50, 100) + 0.25 * (100, 0) = (50, 50), so the target moves from
    // (100, 200) to (150, 250).
    const Make arrow = [] { return ArrowPathBezier::create(1, {Vec2(100, 0), Vec2(50, 100)}); };
    struct Case {
        const char* what;
        const Make* make;
        float t;
        Vec2 expected;  // the target's position in its parent
    } cases[] = {
        // The throw is worked in world space: (100, 200) in the parent is (250, 300) in the world,
        // and the arc's world offsets are halved back in the parent.
        {"throw at 0 degrees, halfway: right and down", &para0, 0.5f, Vec2(391.8f, -3.721f)},
        {"throw at 0 degrees, end", &para0, 1.0f, Vec2(683.6f, -614.886f)},
        {"throw at 90 degrees, first quarter: up", &para90, 0.25f, Vec2(100, 294.970f)},
        {"throw at 90 degrees, halfway: still above, falling back", &para90, 0.5f, Vec2(100, 288.079f)},
        {"throw at 90 degrees, end: below the start", &para90, 1.0f, Vec2(100, -31.286f)},
        {"throw at 45 degrees, halfway", &para45, 0.5f, Vec2(306.334f, 202.612f)},
        {"ellipse start: right end", &ellipse, 0, Vec2(130, 50)},
        {"ellipse quarter: clockwise, below the centre", &ellipse, 0.25f, Vec2(100, 26)},
        {"ellipse half: left end", &ellipse, 0.5f, Vec2(70, 50)},
        {"ellipse three quarters: above", &ellipse, 0.75f, Vec2(100, 74)},
        {"ellipse end: back at the start", &ellipse, 1, Vec2(130, 50)},
        {"a = c: on the line through the centre", &flat, 0.25f, Vec2(100, 50)},
        {"a = c: the left end", &flat, 0.5f, Vec2(70, 50)},
        {"c > a: the same line, no NaN", &noEllipse, 0.25f, Vec2(100, 50)},
        {"parabola halfway", &parabola, 0.5f, Vec2(150, 74.94f)},
        {"parabola lands on its end point", &parabola, 1, Vec2(300, 0)},
        {"quadratic Bezier halfway", &arrow, 0.5f, Vec2(150, 250)},
        {"quadratic Bezier end", &arrow, 1, Vec2(200, 200)},
    };
    // Every row gets its own parent and target, so no position or turn is carried over. The
    // parent's offset and scale tell world-space paths from those worked in the parent: a throw at
    // 0 degrees ends 291.8 world points to the right, which is 583.6 in the parent, hence 683.6.
    for (const Case& c : cases) {
        Node* parent = Node::create();
        parent->setPosition(Vec2(200, 200));
        parent->setScale(0.5f);
        Node* target = Node::create();
        target->setPosition(Vec2(100, 200));
        parent->addChild(target);
        scene()->addChild(parent);
        engine::RefPtr<engine::ActionInterval> action((*c.make)());
        ASSERT_TRUE(action) << c.what;
        action->startWithTarget(target);
        action->update(c.t);
        // The expected values are rounded, so the tolerance is wider than the helper's default.
        expectNear(target->getPosition(), c.expected, c.what, 0.05f);
        action->stop();
        parent->removeFromParent();
    }
    EXPECT_NEAR(parabolaSeconds, 0.7743f, 1e-3f) << "the flight time is written to the caller";
}

// The turn is added per update, not per second: five frames of 20 degrees give 100. A different
// frame rate would change the total.
TEST_F(CustomActionsTest, TurningActionsTurnOnEveryUpdate) {
    Node* target = Node::create();
    scene()->addChild(target);
    target->runAction(ParaMove::create(0.7f, 200, 0));
    stepFrames(5);
    EXPECT_FLOAT_EQ(target->getRotation(), 100) << "20 degrees per frame";

    // The counter is static and outlives a test, and the Bezier rows of the path table also update
    // it, so it must be reset before it is measured.
    ArrowPathBezier::s_rotation = 0;
    Node* arrowA = Node::create();
    Node* arrowB = Node::create();
    scene()->addChild(arrowA);
    scene()->addChild(arrowB);
    arrowA->runAction(ArrowPathBezier::create(1, {Vec2(100, 0), Vec2(50, 100)}));
    arrowB->runAction(ArrowPathBezier::create(1, {Vec2(100, 0), Vec2(50, 100)}));
    stepFrames(2);
    // Two arrows over two frames make four updates, and together they bring the shared counter to
    // -40. With a counter per arrow each would have made just two of those steps.
    EXPECT_EQ(ArrowPathBezier::s_rotation, -40) << "one counter for every arrow";
    // The second arrow is the last to update in the frame, so its rotation equals the counter's
    // final value.
    EXPECT_FLOAT_EQ(arrowB->getRotation(), -40);

    // The Bezier move is stackable: a move by others shifts the rest of the curve.
    arrowA->stopAllActions();
    arrowA->setPosition(Vec2(0, 0));
    auto* move = ArrowPathBezier::create(1, {Vec2(100, 0), Vec2(0, 0)});
    // This action is never handed to runAction, so the test holds its own reference until the
    // release at the end.
    move->retain();
    move->startWithTarget(arrowA);
    move->update(0.5f);
    // At half time the curve stands at 0.25 * 100 = 25, so this push puts the node at (25, 40).
    // The next update must notice the difference from where it last left the node and carry the 40
    // along to the end, (100, 0) + (0, 40).
    arrowA->setPosition(arrowA->getPosition() + Vec2(0, 40));
    move->update(1);
    expectNear(arrowA->getPosition(), Vec2(100, 40), "shifted by the outside move");
    move->stop();
    move->release();
}

// An arc that cannot exist gives null and a flight time of 0. The -1 put in beforehand shows that
// the 0 is written by the call and is not a leftover.
TEST_F(CustomActionsTest, ArcsThatReachNothingAreRefused) {
    float seconds = -1;
    EXPECT_EQ(ParabolaMove::create(Vec2(10, 10), Vec2(10, 300), 45, 10, seconds), nullptr) << "vertical";
    EXPECT_EQ(seconds, 0);
    seconds = -1;
    // The end point lies about 53 degrees up from the start. A throw at 10 degrees passes x = 300
    // no higher than 300 * tan(10) = 53, far below 400, whatever its speed.
    EXPECT_EQ(ParabolaMove::create(Vec2(0, 0), Vec2(300, 400), 10, 10, seconds), nullptr)
        << "too flat to climb";
    EXPECT_EQ(seconds, 0);
    // A negative horizontal distance is a valid throw and must not be caught by the check for
    // vertical ones.
    EXPECT_NE(ParabolaMove::create(Vec2(300, 0), Vec2(0, 0), 45, 10, seconds), nullptr) << "to the left";
    EXPECT_GT(seconds, 0);
}

// The speed is 320 times the points per millisecond, with 200 as the least: 300 points in 100 ms
// give 3 * 320 = 960. The minimum takes over below 0.625 points per ms. There is no upper limit,
// as 1000 points in 1 ms give 320000.
TEST_F(CustomActionsTest, FlingSpeedFollowsTheDrag) {
    struct Case {
        float distance;
        long long elapsedMs;
        float speed;
    } cases[] = {
        {100, 500, 200},                                  // 0.2 points per ms: 64, raised to the minimum
        {300, 100, 960}, {1000, 1, 320000}, {0, 0, 200},  // no time and no distance: no NaN
        {50, 0, 200},                                     // no time: no infinity
        {50, -20, 200},                                   // the clock set back
        {0, 800, 200},                                    // a touch without a move
    };
    for (const Case& c : cases) {
        const float speed = DecorSprite::flingSpeed(c.distance, c.elapsedMs);
        // Checked apart from the value, so that a division by zero time is reported as such.
        EXPECT_TRUE(std::isfinite(speed));
        EXPECT_FLOAT_EQ(speed, c.speed) << c.distance << " points in " << c.elapsedMs << " ms";
    }
}

TEST_F(CustomActionsTest, DraggedDecorationFliesByItsDragSpeedAndGoes) {
    DecorSprite* sprite = DecorSprite::create(decorFile());
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(Vec2(200, 300));
    sprite->setMoveAble(true);
    scene()->addChild(sprite);
    // The sprite removes itself from the scene at the end of the fling; this reference keeps it
    // readable for the last checks.
    engine::RefPtr<DecorSprite> keep(sprite);

    // 300 points to the right in 100 ms through the real touch path.
    touchBegin(1, Vec2(200, 300));
    // Has to come between touch and move: these 100 ms are the time in the speed, 300 / 100 * 320
    // = 960.
    advanceWall(100);
    touchMove(1, Vec2(500, 300));
    touchEnd(1, Vec2(500, 300));
    // The fling's direction and distance are taken from this point to the sprite's position, here
    // 300 points straight to the right.
    EXPECT_EQ(sprite->getDragStartPosition(), Vec2(200, 300));
    expectNear(sprite->getPosition(), Vec2(500, 300), "dragged");

    sprite->PlayBezierAction();
    stepTime(0.35f);  // half the throw
    // Flight time at half of the throw; the whole throw covers kFlightPerSecond units of it. The
    // expected point is the usual throw formula, with no vertical speed at 0 degrees.
    const double d = ParaMove::kFlightPerSecond * 0.5;
    expectNear(
        sprite->getPosition(),
        Vec2(static_cast<float>(500 + 960 * d), static_cast<float>(300 - 0.5 * ParaMove::kGravity * d * d)),
        "960 points per unit of flight time to the right, falling", 0.5f);
    // The second half of the throw, the half second of fading, and a little slack for frame
    // rounding.
    stepTime(0.35f + 0.5f + 0.05f);
    EXPECT_EQ(sprite->getParent(), nullptr) << "faded and removed";
    EXPECT_EQ(sprite->getOpacity(), 0);
}

TEST_F(CustomActionsTest, UntouchedDecorationFliesSlowlyFromTheOrigin) {
    DecorSprite* sprite = DecorSprite::create(decorFile());
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(Vec2(0, 100));  // straight up from (0, 0)
    scene()->addChild(sprite);
    // Without a touch the sprite still has the origin as its drag start. Its 100 points over 5000
    // ms would give a speed of 6.4, so the minimum of 200 applies.
    advanceWall(5000);
    sprite->PlayBezierAction();
    stepTime(0.35f);
    const double d = ParaMove::kFlightPerSecond * 0.5;
    expectNear(sprite->getPosition(),
               Vec2(0, static_cast<float>(100 + 200 * d - 0.5 * ParaMove::kGravity * d * d)), "200 upwards",
               0.5f);
}

// Both casts matter: a clone made by the base class would look the same but lose the fling, for
// the sprite itself and for its children.
TEST_F(CustomActionsTest, DecorationCloneIsADecoration) {
    DecorSprite* sprite = DecorSprite::create(decorFile());
    ASSERT_NE(sprite, nullptr);
    sprite->setUserTag(7);
    sprite->setPosition(Vec2(40, 50));
    sprite->setOpacity(120);
    DecorSprite* child = DecorSprite::create(decorFile());
    // Tag 11 is how the child's copy is found again below, so the clone has to carry the tags over
    // too.
    sprite->addChild(child, 3, 11);
    scene()->addChild(sprite);

    auto* copy = dynamic_cast<DecorSprite*>(sprite->clone(true, true));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getTexture(), sprite->getTexture());
    EXPECT_EQ(copy->getSpriteFileName(), decorFile());
    EXPECT_FLOAT_EQ(copy->getUserTag(), 7);
    EXPECT_EQ(copy->getPosition(), Vec2(40, 50));
    EXPECT_EQ(copy->getOpacity(), 120);
    ASSERT_EQ(copy->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<DecorSprite*>(copy->getChildByTag(11)), nullptr);
}

TEST_F(CustomActionsTest, ParticleSystemFollowsItsNode) {
    ParticleSystemQuadEx* particles = ParticleSystemQuadEx::create("particles/starRank001.plist");
    ASSERT_NE(particles, nullptr);
    EXPECT_EQ(ParticleSystemQuadEx::create("particles/none.plist"), nullptr);
    Node* holder = Node::create();
    holder->setPosition(Vec2(100, 0));
    holder->addChild(particles);
    scene()->addChild(holder);

    // The offset is stored even when there is no node to follow, but the position must not take it
    // over.
    particles->followNode(nullptr, Vec2(3, 4));
    stepFrames(1);
    EXPECT_EQ(particles->getPosition(), Vec2()) << "following nothing moves nothing";
    EXPECT_EQ(particles->getFollowOffset(), Vec2(3, 4));

    Node* leader = Node::create();
    leader->setPosition(Vec2(400, 300));
    scene()->addChild(leader);
    particles->followNode(leader, Vec2(5, -5));
    stepFrames(1);
    // The leader at (400, 300) in the world is (300, 300) in the holder, which stands at (100, 0);
    // the offset (5, -5) makes it (305, 295).
    EXPECT_EQ(particles->getPosition(), Vec2(305, 295))
        << "the leader's world point in the holder, plus the offset";
    leader->setPosition(Vec2(500, 300));
    stepFrames(1);
    EXPECT_EQ(particles->getPosition(), Vec2(405, 295));
    EXPECT_GT(particles->getParticleCount(), 0u) << "it still emits";

    // Letting go leaves the particles at the last followed point; they neither jump back nor react
    // to the leader's next move.
    particles->followNode(nullptr, Vec2());
    leader->setPosition(Vec2(0, 0));
    stepFrames(1);
    EXPECT_EQ(particles->getPosition(), Vec2(405, 295));
}

TEST_F(CustomActionsTest, KeyListenerKeepsDigitReceivers) {
    EXPECT_EQ(KeyListener::create(nullptr), nullptr);
    // The listener adds itself to the node it is given and schedules its dispatch there, which is
    // why create refuses null.
    KeyListener* keys = KeyListener::create(scene());
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->getParent(), scene());
    EXPECT_TRUE(keys->isScheduled(KeyListener::kDispatchKey));

    float got = 0;
    keys->registeReceiver('3', [&](float v) { got = v; });
    keys->registeReceiver('x', [&](float) { got = -1; });
    // ':' is the character right after '9', so it catches an upper bound that is one too wide. A
    // receiver stored for it or for 'x' would lie outside the ten digits.
    keys->registeReceiver(':', [&](float) { got = -1; });
    // Registered by character, looked up by number: '3' becomes 3.
    ASSERT_TRUE(keys->getReceiver(3));
    keys->getReceiver(3)(2.5f);
    EXPECT_FLOAT_EQ(got, 2.5f);
    for (int digit = 0; digit < 10; ++digit) {
        if (digit != 3) {
            EXPECT_FALSE(keys->getReceiver(digit)) << digit;
        }
        EXPECT_FALSE(keys->isKeyPressed(digit));
    }
    stepFrames(2);
    engine::RefPtr<KeyListener> hold(keys);
    // Removed without cleanup, so the unscheduling has to come from leaving the scene; the
    // reference taken just before keeps the listener alive for the check.
    keys->removeFromParentAndCleanup(false);
    EXPECT_FALSE(keys->isScheduled(KeyListener::kDispatchKey)) << "leaving the scene unschedules it";
}
