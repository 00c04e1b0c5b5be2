#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Integer.h"
#include "engine/base/RefVector.h"

using namespace engine;

namespace {

// Each Integer starts at count 1 (autoreleased); draining the pool leaves only the vector's hold.
class RefVectorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AutoreleasePool::current().clear();
        _live = Ref::liveObjectCount();
    }
    void TearDown() override {
        AutoreleasePool::current().clear();
        EXPECT_EQ(Ref::liveObjectCount(), _live) << "the vector leaked or over-released an element";
    }
    int _live = 0;
};

}  // namespace

TEST_F(RefVectorTest, EveryWayInRetainsAndEveryWayOutReleases) {
    Integer* a = Integer::create(1);
    Integer* b = Integer::create(2);
    Integer* c = Integer::create(3);
    {
        Vector<Integer*> v;
        v.pushBack(a);
        v.pushBack(c);
        v.insert(1, b);
        EXPECT_EQ(a->getReferenceCount(), 2u);
        ASSERT_EQ(v.size(), 3u);
        EXPECT_EQ(v.at(1)->getValue(), 2);
        EXPECT_EQ(v[2], c);
        EXPECT_EQ(v.getIndex(b), 1);
        EXPECT_TRUE(v.contains(c));
        EXPECT_EQ(*v.find(c), c);

        int sum = 0;
        for (Integer* i : v) sum += i->getValue();
        EXPECT_EQ(sum, 6);

        AutoreleasePool::current().clear();  // now only the vector holds them
        EXPECT_EQ(a->getReferenceCount(), 1u);

        a->retain();  // keep `a` alive to look at it after its removal
        v.eraseObject(a);
        EXPECT_EQ(a->getReferenceCount(), 1u);
        EXPECT_FALSE(v.contains(a));
        EXPECT_EQ(v.getIndex(a), -1);
        v.eraseObject(a);  // absent: nothing happens
        a->release();

        Vector<Integer*> copy = v;  // copies hold their own references
        EXPECT_EQ(b->getReferenceCount(), 2u);
        copy.clear();
        EXPECT_EQ(b->getReferenceCount(), 1u);

        auto next = v.erase(v.begin());  // releases b, which is freed
        EXPECT_EQ(*next, c);
        v.replace(0, Integer::create(9));  // c is freed, the new one is held
        EXPECT_EQ(v.front()->getValue(), 9);
    }  // destruction releases the rest
}

TEST_F(RefVectorTest, SelfAssignmentAndSharedElementsSurvive) {
    Vector<Integer*> v;
    v.pushBack(Integer::create(5));
    AutoreleasePool::current().clear();
    Vector<Integer*>& alias = v;
    v = alias;
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v.at(0)->getReferenceCount(), 1u);

    Vector<Integer*> other;
    other.pushBack(v.at(0));
    v = other;  // the shared element is retained before the old hold is released
    EXPECT_EQ(v.at(0)->getValue(), 5);
    EXPECT_EQ(v.at(0)->getReferenceCount(), 2u);

    Vector<Integer*> moved(std::move(other));
    EXPECT_TRUE(other.empty());  // NOLINT: moved-from state on purpose
    EXPECT_EQ(moved.at(0)->getReferenceCount(), 2u);
    moved.popBack();
    EXPECT_EQ(v.at(0)->getReferenceCount(), 1u);
}
