// The framework's instant actions and the random delay.
#include <cmath>
#include <set>
#include <vector>

#include "../FrameworkTest.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "framework/actions/QZActionDelayTimeRandom.h"
#include "framework/actions/QZActionHide.h"
#include "framework/actions/QZActionSetEnabled.h"
#include "framework/actions/QZActionSetUserTag.h"
#include "framework/actions/QZActionSetZOrder.h"
#include "framework/actions/QZActionShow.h"
#include "framework/actions/QZActionStopEffect.h"

using engine::Node;
using engine::Vec2;

namespace {
class QZInstantActionsTest : public FrameworkTest {};
}  // namespace

TEST_F(QZInstantActionsTest, SetEnabledRunsExactlyWhenTheMoveEnds) {
    QZTestHost* h = addHost({0, 0});
    QZTestHost* child = QZTestHost::create();
    h->addChild(child);
    h->setEnabled(false, true);
    bool enabledAtCall = false;
    // The last step reads the child inside the same sequence, so it sees the state left by the
    // action directly before it and not one set some frames later.
    h->runAction(engine::Sequence::create(
        engine::MoveTo::create(0.2f, Vec2(40, 0)), QZActionSetEnabled::create(true, true),
        engine::CallFunc::create([&] { enabledAtCall = child->isEnabled(); })));
    stepTime(0.1f);
    EXPECT_FALSE(h->isEnabled());
    // 0.1 + 0.12 = 0.22 s is past the 0.2 s move, so the two instant steps behind it have run as
    // well.
    stepTime(0.12f);
    EXPECT_TRUE(h->isEnabled());
    EXPECT_TRUE(child->isEnabled());
    EXPECT_TRUE(enabledAtCall);
}

TEST_F(QZInstantActionsTest, EachActionChangesWhatItNames) {
    QZTestHost* a = addHost({0, 0});
    QZTestHost* b = addHost({0, 0});
    b->setVisible(false);
    // Node a only runs the action; the node given to create() is the one that changes. That is why
    // a stays visible when b is hidden below.
    a->runAction(QZActionShow::create(b));
    stepFrames(1);
    EXPECT_TRUE(b->isVisible());
    EXPECT_TRUE(a->isVisible());
    a->runAction(QZActionHide::create(b));
    // These two take no node and act on the one that runs them.
    a->runAction(QZActionSetZOrder::create(9));
    a->runAction(QZActionSetUserTag::create(2.5f));
    stepFrames(1);
    EXPECT_FALSE(b->isVisible());
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(a->getLocalZOrder(), 9);
    EXPECT_EQ(a->getUserTag(), 2.5f);

    Node* plain = Node::create();
    scene()->addChild(plain);
    plain->runAction(QZActionSetEnabled::create(false, false));  // no mix-in: logged, nothing else
    stepFrames(1);
    EXPECT_TRUE(engine::Log::contains("QZActionSetEnabled", "QZUtils"));

    std::vector<unsigned int> stopped;
    QZActionStopEffect::setStopHandler([&](unsigned int id) { stopped.push_back(id); });
    a->runAction(QZActionStopEffect::create(42));
    stepFrames(1);
    // The handler refers to the local vector, so it is removed before the test ends.
    QZActionStopEffect::setStopHandler(nullptr);
    EXPECT_EQ(stopped, std::vector<unsigned int>{42});
}

TEST_F(QZInstantActionsTest, CopiesOfSequencesRunTheirInstantActions) {
    // A copied sequence must not hold a null step where an instant action was.
    QZTestHost* a = addHost({0, 0});
    QZTestHost* b = addHost({0, 0});
    // The original is never run, so the effects checked below can come only from the clone. Its
    // steps are all instant, and a single frame is enough for the whole sequence.
    engine::Sequence* original = engine::Sequence::create(
        QZActionHide::create(b), QZActionSetZOrder::create(3), QZActionSetUserTag::create(1),
        QZActionSetEnabled::create(false, false), QZActionShow::create(a), QZActionStopEffect::create(1));
    ASSERT_NE(original, nullptr);
    engine::Sequence* copy = original->clone();
    ASSERT_NE(copy, nullptr);
    a->runAction(copy);
    stepFrames(1);
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(a->getLocalZOrder(), 3);
    EXPECT_EQ(a->getUserTag(), 1);
    EXPECT_FALSE(a->isEnabled());
    EXPECT_EQ(QZActionShow::create(a)->reverse(), nullptr);  // still no reverse
}

TEST_F(QZInstantActionsTest, RandomDelayDurations) {
    // Equal bounds leave one possible value, which makes the duration predictable.
    EXPECT_FLOAT_EQ(QZActionDelayTimeRandom::create(1, 1)->getDuration(), 1.0f);
    // The reference keeps the action alive when stopAllActions() lets go of it, so the same object
    // can be started again below.
    engine::RefPtr<QZActionDelayTimeRandom> d(QZActionDelayTimeRandom::create(0.5f, 1.5f));
    std::set<float> seen;
    for (int i = 0; i < 200; ++i) {
        const float t = d->getNewDuration();
        EXPECT_GE(t, 0.5f);
        EXPECT_LT(t, 1.5f);
        // A draw of 0.7345, for example, gives 2345 steps. The tolerance of 0.05 absorbs float
        // rounding, which the factor of 10000 enlarges.
        const float steps = (t - 0.5f) * 10000;
        EXPECT_NEAR(steps, std::round(steps), 0.05f);  // multiples of 0.0001 s
        seen.insert(t);
    }
    // The range holds 10000 different steps, so 200 draws repeat rarely but may repeat; 150 leaves
    // room for that. The fixture's fixed seed keeps the outcome the same from run to run.
    EXPECT_GT(seen.size(), 150u);

    // Each start draws anew; the copy is a plain delay of the last draw.
    QZTestHost* h = addHost({0, 0});
    std::set<float> started;
    for (int i = 0; i < 5; ++i) {
        h->runAction(d.get());
        stepFrames(1);
        started.insert(d->getDuration());
        // Stops the running delay so that the next pass starts it afresh and draws again.
        h->stopAllActions();
    }
    // Two starts may draw the same value, so the test asks for more than one distinct duration and
    // not for five.
    EXPECT_GT(started.size(), 1u);
    engine::DelayTime* copy = d->clone();
    EXPECT_FLOAT_EQ(copy->getDuration(), d->getDuration());
    EXPECT_EQ(dynamic_cast<QZActionDelayTimeRandom*>(copy), nullptr);
}

TEST_F(QZInstantActionsTest, RandomDelayWaitsItsDrawnTime) {
    QZTestHost* h = addHost({0, 0});
    int called = 0;
    h->runAction(engine::Sequence::create(QZActionDelayTimeRandom::create(1, 1),
                                          engine::CallFunc::create([&] { ++called; })));
    // 0.98 s is just short of the fixed 1 s delay; the next step brings the total to 1.03 s.
    stepTime(0.98f);
    EXPECT_EQ(called, 0);
    stepTime(0.05f);
    EXPECT_EQ(called, 1);
}
