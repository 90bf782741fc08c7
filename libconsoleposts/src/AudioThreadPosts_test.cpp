// The console lines of the audio thread: kept without allocating or locking, posted from the main
// thread's next turn, once each and in order; a long line cut, lines beyond the slots counted.
// And the lock counter those checks rely on.
#define ZSP_ALLOCATION_COUNTER_DEFINE_HOOK
#include "memory/ZspAllocationCounter.h"
#define ZSP_LOCK_COUNTER_DEFINE_HOOK
#include "memory/ZspLockCounter.h"

#include "AudioThreadPosts.h"

#include <maxsdk_host.h>

#include <gtest/gtest.h>

#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using consoleposts::AudioThreadPosts;

// One call of the poster as the tests saw it; the text is copied because the pointer handed over
// leads into a slot that is reused later.
struct Posted {
  std::int32_t kind;
  std::string text;
  bool onAudioThread;
  bool operator==(const Posted&) const = default;
};

// Gives each test a freshly configured host and two places to look: posted, filled by the record
// poster, and lines, filled by the host's console sink when the plain poster is in use.
class AudioThreadPostsTest : public ::testing::Test {
protected:
  void SetUp() override {
    maxsdk::host::configure(maxsdk::host::Settings{});
    maxsdk::host::setLineSink([this](std::string_view line) { lines.emplace_back(line); });
  }
  // The sink holds a pointer to this fixture, so it is taken off before the fixture goes.
  void TearDown() override { maxsdk::host::setLineSink(nullptr); }

  // The context is the vector given to the constructor. Asking isr() here shows on which side the
  // line came out, which is how the tests prove that posting waited for the main thread.
  static void record(t_object*, std::int32_t kind, const char* text, void* context) {
    static_cast<std::vector<Posted>*>(context)->push_back({kind, text, isr() != 0});
  }

  // Keeps the lines on this thread marked as the audio thread; what that took from the heap and
  // how many locks it waited on.
  static void keepOnAudioThread(AudioThreadPosts& posts, const std::vector<std::string>& texts,
                                zsp::testing::HeapUse& used, std::size_t& locks) {
    maxsdk::host::setAudioThread(true);
    {
      // The counters start after the texts were built and are read before their scope ends, so the
      // figures cover the calls of Keep and nothing else.
      const zsp::testing::AllocationCounter counter;
      const zsp::testing::LockCounter lockCounter;
      for (const std::string& text : texts) posts.Keep(consoleposts::kError, {"perform: ", text});
      used = counter.GetHeapUse();
      locks = lockCounter.GetCount();
    }
    maxsdk::host::setAudioThread(false);
  }

  std::vector<Posted> posted;
  std::vector<std::string> lines;
};

TEST_F(AudioThreadPostsTest, KeptLinesArePostedFromTheMainThreadOnceEachInOrder) {
  AudioThreadPosts posts(nullptr, 4, &record, &posted);
  zsp::testing::HeapUse used;
  std::size_t locks = 0;
  keepOnAudioThread(posts, {"first", "second", "third"}, used, locks);
  ZSP_EXPECT_NO_HEAP_USE(used) << "keeping";
  EXPECT_EQ(locks, 0u);
  EXPECT_TRUE(posted.empty()) << "nothing is posted on the audio thread";

  EXPECT_TRUE(maxsdk::host::mainThreadWorkDue());
  maxsdk::host::serviceMainThread();
  // The third field is false throughout: the poster ran after the audio thread mark was taken off.
  const std::vector<Posted> expected = {{consoleposts::kError, "perform: first", false},
                                        {consoleposts::kError, "perform: second", false},
                                        {consoleposts::kError, "perform: third", false}};
  EXPECT_EQ(posted, expected);
  // A second turn finds posted equal to written and therefore posts nothing.
  maxsdk::host::serviceMainThread();
  EXPECT_EQ(posted.size(), 3u) << "each line once";
}

TEST_F(AudioThreadPostsTest, ALongLineIsCutAndLinesBeyondTheSlotsAreCounted) {
  // Two slots for five lines: the first two are kept, the other three find the ring full and are
  // just counted.
  AudioThreadPosts posts(nullptr, 2, &record, &posted);
  zsp::testing::HeapUse used;
  std::size_t locks = 0;
  keepOnAudioThread(posts, {std::string(3000, 'x'), "kept", "dropped 1", "dropped 2", "dropped 3"}, used, locks);
  ZSP_EXPECT_NO_HEAP_USE(used) << "keeping";
  EXPECT_EQ(locks, 0u);
  maxsdk::host::serviceMainThread();
  ASSERT_EQ(posted.size(), 3u);
  // A slot holds 1024 bytes; less the closing zero and the 9 bytes of "perform: ", 1014 of the
  // 3000 letters remain.
  EXPECT_EQ(posted[0].text, "perform: " + std::string(AudioThreadPosts::kTextBytes - 1 - 9, 'x'));
  EXPECT_EQ(posted[1].text, "perform: kept");
  // The warning follows the kept lines, since PostKept empties the slots before it looks at the
  // dropped count.
  EXPECT_EQ(posted[2], (Posted{consoleposts::kWarning, "3 console posts of the audio thread were dropped", false}));

  // Room again: the next line is kept and posted.
  keepOnAudioThread(posts, {"again"}, used, locks);
  maxsdk::host::serviceMainThread();
  // One more line and no second warning, because the count was set back to 0 when it was posted.
  ASSERT_EQ(posted.size(), 4u);
  EXPECT_EQ(posted[3].text, "perform: again");
}

TEST_F(AudioThreadPostsTest, AReportOnTheMainThreadIsPostedAtOnceAfterWhatWasKept) {
  AudioThreadPosts posts(nullptr, 4, &record, &posted);
  maxsdk::host::setAudioThread(true);
  posts.Report(consoleposts::kWarning, {"kept ", "first"});
  maxsdk::host::setAudioThread(false);
  EXPECT_TRUE(posted.empty());
  // No main thread turn is served in this test: Report itself posts the waiting line before its
  // own.
  posts.Report(consoleposts::kMessage, {"at once"});
  const std::vector<Posted> expected = {{consoleposts::kWarning, "kept first", false},
                                        {consoleposts::kMessage, "at once", false}};
  EXPECT_EQ(posted, expected);
}

TEST_F(AudioThreadPostsTest, ThePlainPosterPostsEachKindAsTheConsoleDoes) {
  // Without a poster argument PostPlain is used, so the output arrives in lines and not in posted.
  AudioThreadPosts posts(nullptr, 8);
  maxsdk::host::setAudioThread(true);
  // Kind 7 takes a slot like the others but matches no case of PostPlain, so five kept texts give
  // four console lines.
  for (std::int32_t kind : {std::int32_t(consoleposts::kMessage), std::int32_t(consoleposts::kWarning),
                            std::int32_t(consoleposts::kError), std::int32_t(consoleposts::kBug), std::int32_t(7)})
    posts.Keep(kind, "text");
  maxsdk::host::setAudioThread(false);
  EXPECT_TRUE(lines.empty());
  maxsdk::host::serviceMainThread();
  EXPECT_EQ(lines, (std::vector<std::string>{"post : text", "warn : text", "error : text", "bug : text"}));
}

TEST(LockCounter, CountsTheLocksThisThreadWaitsOnButNotItsTries) {
  std::mutex mutex;
  std::recursive_mutex recursive;
  std::shared_mutex shared;
  const zsp::testing::LockCounter counter;
  { const std::lock_guard lock(mutex); }
  {
    const std::lock_guard outer(recursive);
    const std::lock_guard inner(recursive);
  }
  { const std::shared_lock lock(shared); }
  { const std::unique_lock lock(shared); }
  // One lock of the plain mutex, two of the recursive one (taking it again counts too), one shared
  // and one exclusive: 5.
  EXPECT_EQ(counter.GetCount(), 5u);
  if (mutex.try_lock()) mutex.unlock();
  EXPECT_EQ(counter.GetCount(), 5u) << "a try is not counted";
  // Joined at once, so the other thread's lock is surely over before the count is read again.
  std::thread([&mutex] { const std::lock_guard lock(mutex); }).join();
  EXPECT_EQ(counter.GetCount(), 5u) << "another thread's lock is not counted";
}

} // namespace
