// The hand-overs of whole value sets (main thread to perform and back) and of results in order
// (perform to a clock), on one thread and on two at once.
#include "ReportQueue.h"
#include "ValueExchange.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// A set whose fields are all written from one number: a torn read shows as unequal fields.
struct Set {
  long a = 0, b = 0, c = 0;
  std::vector<long> many = std::vector<long>(64, 0);
  void fill(long v) {
    a = b = c = v;
    many.assign(many.size(), v);
  }
  bool whole(long v) const {
    for (long m : many) {
      if (m != v) return false;
    }
    return a == v && b == v && c == v;
  }
  bool operator==(const Set&) const = default;
};

TEST(ValueExchange, TheReaderTakesTheLatestPublishedSetAndAnUnchangedOneIsNotPublished) {
  ValueExchange<Set> x;
  EXPECT_FALSE(x.take()); // nothing published yet: the initial values
  EXPECT_TRUE(x.current().whole(0));
  EXPECT_FALSE(x.publish()); // equal to the latest
  x.edit().fill(1);
  EXPECT_TRUE(x.publish());
  x.edit().fill(2);
  EXPECT_TRUE(x.publish());
  EXPECT_TRUE(x.current().whole(0)); // until taken
  EXPECT_TRUE(x.take());
  EXPECT_TRUE(x.current().whole(2)); // the latest; 1 was never seen
  EXPECT_FALSE(x.take());
  EXPECT_TRUE(x.current().whole(2));
  x.edit().fill(2);
  EXPECT_FALSE(x.publish());
  x.edit().a = 7;
  x.revert();
  EXPECT_TRUE(x.edit().whole(2));
  EXPECT_TRUE(x.latest().whole(2));
  for (long v = 3; v <= 8; ++v) { // the slots keep turning
    x.edit().fill(v);
    EXPECT_TRUE(x.publish());
    if (v % 2) {
      EXPECT_TRUE(x.take());
      EXPECT_TRUE(x.current().whole(v));
    }
  }
  EXPECT_TRUE(x.take()); // 8, published after the reader took 7
  EXPECT_TRUE(x.current().whole(8));
}

TEST(ValueExchange, ConcurrentReaderNeverSeesATornSet) {
  ValueExchange<Set> x;
  std::atomic<bool> done{false};
  long torn = 0, backwards = 0, taken = 0;
  std::thread reader([&] {
    long last = 0;
    while (!done.load()) {
      if (!x.take()) continue;
      ++taken;
      const Set& s = x.current();
      if (!s.whole(s.a)) ++torn;
      if (s.a < last) ++backwards;
      last = s.a;
    }
  });
  for (long v = 1; v <= 20000; ++v) {
    x.edit().fill(v);
    x.publish();
  }
  done = true;
  reader.join();
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(backwards, 0);
  x.take(); // the last set, unless the reader took it already
  EXPECT_TRUE(x.current().whole(20000));
  EXPECT_GT(taken, 0);
}

TEST(ReportQueue, ResultsComeOutInOrderAndAFullRingCountsTheRest) {
  ReportQueue<int, 4> q;
  int v = 0;
  EXPECT_FALSE(q.pop(v));
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(q.push(i), i <= 4);
  EXPECT_EQ(q.takeDropped(), 2ul);
  EXPECT_EQ(q.takeDropped(), 0ul);
  for (int i = 1; i <= 4; ++i) {
    ASSERT_TRUE(q.pop(v));
    EXPECT_EQ(v, i);
  }
  EXPECT_FALSE(q.pop(v));
  for (int i = 7; i <= 9; ++i) EXPECT_TRUE(q.push(i)); // across the ring's end
  for (int i = 7; i <= 9; ++i) {
    ASSERT_TRUE(q.pop(v));
    EXPECT_EQ(v, i);
  }
}

TEST(ReportQueue, ConcurrentPushAndPopKeepTheOrder) {
  ReportQueue<long, 64> q;
  constexpr long kCount = 50000;
  std::thread audio([&] {
    for (long i = 0; i < kCount;) {
      if (q.push(i)) ++i; // else full: the clock is behind; try again
    }
  });
  long expected = 0, v = 0;
  while (expected < kCount) {
    if (q.pop(v)) {
      ASSERT_EQ(v, expected);
      ++expected;
    }
  }
  audio.join();
}

} // namespace
