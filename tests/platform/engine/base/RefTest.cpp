/*
 * Follows reference counts through creation, the autorelease pool and RefPtr, using a small
 * counted object. Tests compare the live object count before and after, so a leak or a failed
 * construction that stays behind shows up as a difference. The last test covers the log's stored
 * lines.
 */
#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"

using namespace engine;

namespace {
struct Probe : Ref {
    Probe() = default;
    explicit Probe(int v) : value(v) {}
    bool initOk = true;
    int value = 0;
    // Assigns and returns the argument, so a caller can choose whether creation succeeds.
    bool init(bool ok) { return initOk = ok; }
};
}  // namespace

TEST(Ref, CreateAutoreleasesAndPoolDrainFrees) {
    const int live = Ref::liveObjectCount();
    Probe* p = createAndInit<Probe>(true);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getReferenceCount(), 1u);
    EXPECT_TRUE(AutoreleasePool::current().contains(p));
    // The count goes 1 on creation (the pool's), 2 here, 1 after the drain and 0 on release, which
    // frees the object.
    p->retain();
    AutoreleasePool::current().clear();
    EXPECT_EQ(p->getReferenceCount(), 1u);
    p->release();
    EXPECT_EQ(Ref::liveObjectCount(), live);
}

TEST(Ref, FailedInitDeletesAndReturnsNull) {
    const int live = Ref::liveObjectCount();
    EXPECT_EQ(createAndInit<Probe>(false), nullptr);
    // The trailing 3 goes to the constructor, so this object is fully built before its init step
    // fails and it is deleted.
    EXPECT_EQ(createWith<Probe>([](Probe*) { return false; }, 3), nullptr);
    EXPECT_EQ(Ref::liveObjectCount(), live);
}

TEST(Ref, CreateWithRunsTheGivenInitStepOnAnObjectMadeFromTheArguments) {
    const int live = Ref::liveObjectCount();
    int seen = 0;
    Probe* p = createWith<Probe>(
        [&](Probe* made) {
            seen = made->value;
            return made->init(true);
        },
        7);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(seen, 7);
    EXPECT_TRUE(p->initOk);
    EXPECT_EQ(p->getReferenceCount(), 1u);
    EXPECT_TRUE(AutoreleasePool::current().contains(p));
    AutoreleasePool::current().clear();
    EXPECT_EQ(Ref::liveObjectCount(), live);
}

TEST(Ref, RefPtrHoldsOneReference) {
    const int live = Ref::liveObjectCount();
    {
        Probe* raw = createAndInit<Probe>(true);
        RefPtr<Probe> a(raw);
        RefPtr<Probe> b = a;
        // One each for the pool, a and b; the raw pointer holds none. Draining the pool takes away
        // the first.
        EXPECT_EQ(raw->getReferenceCount(), 3u);
        AutoreleasePool::current().clear();
        EXPECT_EQ(raw->getReferenceCount(), 2u);
        b.reset();
        EXPECT_EQ(raw->getReferenceCount(), 1u);
    }
    EXPECT_EQ(Ref::liveObjectCount(), live);
}

TEST(Log, SinkKeepsTaggedLines) {
    Log::clear();
    Log::setEchoToStderr(false);
    Log::print("QZUtils", "value %d of %s", 7, "x");
    Log::setEchoToStderr(true);
    // Fatal, because the lines below index the first entry.
    ASSERT_EQ(Log::lines().size(), 1u);
    EXPECT_EQ(Log::lines()[0].tag, "QZUtils");
    EXPECT_EQ(Log::lines()[0].text, "value 7 of x");
    EXPECT_TRUE(Log::contains("7 of", "QZUtils"));
    EXPECT_FALSE(Log::contains("7 of", "other"));
}
