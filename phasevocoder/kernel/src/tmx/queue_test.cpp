/*
 * Checks the queue's recycling by counting live objects and heap allocations. The tests push
 * elements, recycle them to the spares and push again, then compare the counts with what owning,
 * locking or taking an element should leave alive. The live count is a static shared by the tests,
 * so some set it to a known value before relying on it.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "testsupport/alloc_counter.h"
#include "tmx/queue.h"

using namespace tmx_2_99_122;

namespace {
struct Tracked {
    static int alive;
    int value;
    explicit Tracked(int v) : value(v) { ++alive; }
    virtual ~Tracked() { --alive; }
};
int Tracked::alive = 0;
}  // namespace

TEST(RecyclingQueue, ReusesNodesAndDeletesReplacedObjectsOnlyWhenOwning) {
    for (bool owning : {true, false}) {
        SCOPED_TRACE(owning);
        Tracked::alive = 0;
        Tracked* a = new Tracked(1);
        Tracked* b = new Tracked(2);
        {
            TMXQueue<Tracked*> q(owning);
            q.push_back(a);
            EXPECT_EQ(q.size(), 1);
            q.recycleFront();
            EXPECT_EQ(q.size(), 0);
            EXPECT_EQ(q.spareCount(), 1);
            q.push_back(b);
            EXPECT_EQ(q.spareCount(), 0);
            EXPECT_EQ(q.front(), b);
            // The second push reuses the node that still holds a. An owning queue deletes a at
            // that point, leaving 1 object; otherwise both remain.
            EXPECT_EQ(Tracked::alive, owning ? 1 : 2);
        }
        EXPECT_EQ(Tracked::alive, owning ? 0 : 2);
        if (!owning) {
            delete a;
            delete b;
        }
    }
}

TEST(RecyclingQueue, LockProtocol) {
    TMXQueue<Tracked*> q;
    // No spare: nothing to lock.
    EXPECT_EQ(q.lockFirstSpare(), nullptr);
    EXPECT_FALSE(q.isLocked());

    Tracked* o = new Tracked(1);
    q.push_back(o);
    q.recycleFront();
    Tracked** slot = q.lockFirstSpare();
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(*slot, o);
    EXPECT_TRUE(q.isLocked());

    // Pushing another object breaks the protocol and changes nothing.
    Tracked* other = new Tracked(2);
    try {
        q.push_back(other);
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "TMXQueue<T*>::push_back: TMXQueue is locked\n");
    }
    EXPECT_THROW(q.insert(q.end(), other), std::logic_error);
    EXPECT_EQ(q.size(), 0);
    EXPECT_EQ(q.spareCount(), 1);
    // A rejected push takes no ownership, so the object still belongs to the test.
    delete other;

    // Refilled in place and pushed: unlocked, nothing deleted.
    (*slot)->value = 5;
    // Only o is left, so a deletion by the push below would show as 0.
    Tracked::alive = 1;
    q.push_back(o);
    EXPECT_FALSE(q.isLocked());
    EXPECT_EQ(Tracked::alive, 1);
    EXPECT_EQ(q.front()->value, 5);
}

TEST(RecyclingQueue, ValueElementsAndTakeFront) {
    TMXQueue<int> values;
    values.push_back(3);
    values.recycleFront();
    int* slot = values.lockFirstSpare();
    ASSERT_NE(slot, nullptr);
    // Value queues compare addresses, not values, so pushing any separate variable while locked is
    // refused, even one equal to the spare.
    const int copy = 4;
    try {
        values.push_back(copy);
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "TMXQueue<>::push_back: Queue is locked\n");
    }
    try {
        values.insert(values.end(), copy);
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "TMXQueue<>::insert: TMXQueue is locked\n");
    }
    *slot = 8;
    values.push_back(*slot);
    EXPECT_EQ(values.front(), 8);

    // takeFront leaves a null element behind; the next push stores into it without deleting.
    Tracked::alive = 0;
    TMXQueue<Tracked*> q;
    q.push_back(new Tracked(1));
    // The caller now owns the object. Both it and the one pushed next must be alive at the end,
    // hence the count of 2.
    std::unique_ptr<Tracked> taken(q.takeFront());
    EXPECT_EQ(q.spareCount(), 1);
    q.push_back(new Tracked(2));
    EXPECT_EQ(Tracked::alive, 2);
}

TEST(RecyclingQueue, SteadyStateAllocatesNothing) {
    TMXQueue<Tracked*> q;
    for (int i = 0; i < 4; ++i) q.push_back(new Tracked(i));
    for (int i = 0; i < 4; ++i) q.recycleFront();
    // Opened after the four nodes and objects exist, so the setup is not counted. Each round takes
    // the first spare and returns it to the end, so the four objects rotate: round 4 reuses the
    // one from round 0.
    pvtest::AllocationScope scope;
    for (int round = 0; round < 1000; ++round) {
        Tracked** slot = q.lockFirstSpare();
        ASSERT_NE(slot, nullptr);
        (*slot)->value = round;
        q.push_back(*slot);
        q.recycleFront();
    }
    EXPECT_EQ(scope.count(), 0u);
}
