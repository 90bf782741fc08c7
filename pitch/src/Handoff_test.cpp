// The lock-free handover between the main and the audio thread.
#include "Handoff.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

std::atomic<int> alive{0};

struct Item {
  explicit Item(int v) : value(v) { ++alive; }
  ~Item() { --alive; }
  int value;
  Item* next = nullptr;
};

TEST(Handoff, LatestPublishedWinsAndRetiredItemsAreFreedByCollect) {
  {
    Handoff<Item> h;
    h.publish(new Item(1));
    h.publish(new Item(2)); // replaces 1, never seen by the audio side
    EXPECT_EQ(alive, 1);
    Item* taken = h.take();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->value, 2);
    EXPECT_EQ(h.take(), nullptr);
    h.giveBack(taken);
    EXPECT_TRUE(h.hasPending());
    taken = h.take();
    h.publish(new Item(3));
    h.giveBack(taken); // a newer one is pending: retired instead
    Item* three = h.take();
    EXPECT_EQ(three->value, 3);
    EXPECT_EQ(alive, 2);
    h.collect();
    EXPECT_EQ(alive, 1); // 3 is held by the audio side of this test
    delete three;
    h.publish(new Item(4)); // freed with the handoff
  }
  EXPECT_EQ(alive, 0);
}

TEST(Handoff, ConcurrentPublishTakeRetire) {
  alive = 0;
  {
    Handoff<Item> h;
    std::atomic<bool> done{false};
    std::thread audio([&] {
      Item* current = nullptr;
      while (!done.load()) {
        if (Item* p = h.take()) {
          h.retire(current);
          current = p;
        }
      }
      h.retire(current);
    });
    for (int i = 0; i < 20000; ++i) {
      h.publish(new Item(i));
      if (i % 7 == 0) h.collect();
    }
    done = true;
    audio.join();
  }
  EXPECT_EQ(alive, 0);
}

} // namespace
