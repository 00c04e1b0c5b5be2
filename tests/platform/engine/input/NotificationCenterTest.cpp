/*
 * Checks that the notification center runs matching observers inside postNotification, filters
 * them by name and optional sender, and copes with a list that changes during a post. Addresses of
 * local ints serve as observer identities, and the callbacks record what happened in locals
 * captured by reference. Both tests work on the one shared instance.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/input/NotificationCenter.h"
#include "support/EngineFixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

TEST_F(EngineTest, NotificationsReachObserversSynchronouslyAndRemovalWorks) {
    NotificationCenter* nc = NotificationCenter::getInstance();
    std::vector<std::string> log;
    int a = 0, b = 0;
    Node* sender = Node::create();
    Node* other = Node::create();
    nc->addObserver(
        &a, [&](Ref* o) { log.push_back(o == sender ? "a:sender" : "a:other"); }, "showcompleted");
    nc->addObserver(
        &a, [&](Ref*) { log.push_back("a:dup"); }, "showcompleted");  // same pair: ignored
    nc->addObserver(
        &b, [&](Ref*) { log.push_back("b:filtered"); }, "showcompleted", sender);
    nc->addObserver(
        &b, [&](Ref*) { log.push_back("b:gohome"); }, "gohome");
    nc->postNotification("showcompleted", sender);
    nc->postNotification("showcompleted", other);
    nc->postNotification("gohome");
    // Within one post the calls follow the order of registration; `other` fails b's sender filter,
    // so the second post reaches a alone.
    EXPECT_EQ(log, (std::vector<std::string>{"a:sender", "b:filtered", "a:other", "b:gohome"}));

    log.clear();
    nc->removeObserver(&a, "showcompleted");
    nc->postNotification("showcompleted", sender);
    EXPECT_EQ(log, (std::vector<std::string>{"b:filtered"}));
    EXPECT_EQ(nc->removeAllObservers(&b), 2);
    EXPECT_EQ(nc->getObserverCount(), 0u);
}

TEST_F(EngineTest, ObserversChangedWhilePostingTakeEffectSafely) {
    NotificationCenter* nc = NotificationCenter::getInstance();
    int a = 0, b = 0, c = 0;
    int bCalls = 0, cCalls = 0;
    nc->addObserver(
        &a,
        [&](Ref*) {
            // b is removed before its turn in the running post, so it gets no call. c joins too
            // late for this post and is first called by the next one.
            nc->removeObserver(&b, "n");
            nc->addObserver(
                &c, [&](Ref*) { ++cCalls; }, "n");
            nc->removeAllObservers(&a);
        },
        "n");
    nc->addObserver(
        &b, [&](Ref*) { ++bCalls; }, "n");
    nc->postNotification("n");
    EXPECT_EQ(bCalls, 0);
    EXPECT_EQ(cCalls, 0);
    nc->postNotification("n");
    EXPECT_EQ(cCalls, 1);
}

}  // namespace
