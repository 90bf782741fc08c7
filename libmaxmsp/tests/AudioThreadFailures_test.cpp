// maxmsp.test~ loaded into this process, two objects with their DSP chains running: a message
// handler that throws while the audio thread runs the queue, and a Process that throws, are
// reported from the main thread's next turn, once, in the failing object's name, while the
// failing block takes nothing from the heap and waits on no lock beyond what the throw itself
// costs. The operator new family of this program counts allocations per thread (C's malloc and
// free too, in sanitizer builds), and its pthread lock calls are counted.
#define ZSP_ALLOCATION_COUNTER_DEFINE_HOOK
#include "memory/ZspAllocationCounter.h"
#define ZSP_LOCK_COUNTER_DEFINE_HOOK
#include "memory/ZspLockCounter.h"

#include "DocumentedVocabulary.h"

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the blocks of one object took: heap and waiting locks.
struct BlockCost {
  zsp::testing::HeapUse heap;
  std::size_t locks = 0;
};

// As the test processor's failure: an exception whose what() is a fixed text.
struct SameKindOfFailure : std::exception {
  const char* what() const noexcept override { return "the test processor throws"; }
};

// One throw and catch of such a failure on this thread, as the audio thread: what it costs by
// itself (libstdc++ takes every exception object from the heap).
BlockCost costOfAThrow() {
  BlockCost cost;
  maxsdk::host::setAudioThread(true);
  for (int round = 0; round < 2; ++round) { // the first one warms the unwinder
    const zsp::testing::AllocationCounter counter;
    const zsp::testing::LockCounter locks;
    try {
      throw SameKindOfFailure();
    } catch (const std::exception&) {
    }
    cost = {counter.GetHeapUse(), locks.GetCount()};
  }
  maxsdk::host::setAudioThread(false);
  return cost;
}

class AudioThreadFailures : public ::testing::Test {
protected:
  struct Post {
    const t_object* owner;
    std::string line;
    bool onAudioThread;
  };

  void SetUp() override {
    maxsdk::host::setPostHook([this](const t_object* owner, std::string_view line) {
      posts.push_back({owner, std::string(line), isr() != 0});
    });
  }
  void TearDown() override { maxsdk::host::setPostHook(nullptr); }

  // An object whose blocks' heap use and locks add to `cost`.
  std::unique_ptr<maxhosttest::InProcessBlocks> make(BlockCost& cost) {
    auto host = std::make_unique<maxhosttest::InProcessBlocks>(
        "maxmsp.test~", "@inputs 1 @outputs 1", [&cost](const std::function<void()>& perform) {
          const zsp::testing::AllocationCounter counter;
          const zsp::testing::LockCounter locks;
          perform();
          cost.locks += locks.GetCount();
          const zsp::testing::HeapUse used = counter.GetHeapUse();
          cost.heap += used;
          return used;
        });
    EXPECT_TRUE(host->ready()) << host->error;
    return host;
  }

  std::vector<Post> posts;
};

void expectSame(const BlockCost& cost, const BlockCost& expected, const std::string& what) {
  EXPECT_EQ(cost.heap.allocations, expected.heap.allocations) << what;
  EXPECT_EQ(cost.heap.frees, expected.heap.frees) << what;
  EXPECT_EQ(cost.heap.cAllocations, expected.heap.cAllocations) << what;
  EXPECT_EQ(cost.heap.cFrees, expected.heap.cFrees) << what;
  EXPECT_EQ(cost.locks, expected.locks) << what;
}

TEST_F(AudioThreadFailures, AThrowingHandlerAndAThrowingBlockArePostedOnceInTheFailingObjectsName) {
  const BlockCost throwCost = costOfAThrow();
  for (const char* message : {"/throw", "/throw/block"}) {
    SCOPED_TRACE(message);
    BlockCost soundCost, failingCost;
    auto sound = make(soundCost);
    auto failing = make(failingCost);
    ASSERT_TRUE(sound->ready() && failing->ready());
    sound->blocks(4);
    failing->blocks(4);
    // Which object is which: each one's "/report" is posted in its name.
    posts.clear();
    ASSERT_TRUE(failing->send("/report"));
    failing->blocks(1);
    ASSERT_EQ(posts.size(), 1u);
    const t_object* const failingObject = posts[0].owner;
    ASSERT_TRUE(sound->send("/report"));
    sound->blocks(1);
    ASSERT_EQ(posts.size(), 2u);
    ASSERT_NE(posts[1].owner, failingObject);

    posts.clear();
    soundCost = failingCost = BlockCost{};
    ASSERT_TRUE(failing->send(message)); // queued: DSP runs
    ASSERT_TRUE(sound->send("/gain 0.5"));
    sound->blocks(1);
    failing->blocks(1); // the failure; then the main thread's turn
    expectSame(soundCost, BlockCost{}, "the other object's block");
    expectSame(failingCost, throwCost, "the failing block, beyond its own throw");
    const std::string reason = std::string(message) == "/throw"
                                   ? "error occurred when processing \"/throw\". Reason: the test processor throws "
                                   : "unknown exception "; // as every entry point posts a foreign exception
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].owner, failingObject);
    EXPECT_EQ(posts[0].line, "error maxmsp.test~: " + reason);
    EXPECT_FALSE(posts[0].onAudioThread);

    // Once: the next blocks run and post nothing.
    failingCost = BlockCost{};
    failing->blocks(3);
    sound->blocks(3);
    expectSame(failingCost, BlockCost{}, "the failing object's next blocks");
    EXPECT_EQ(posts.size(), 1u);
  }
}

} // namespace
