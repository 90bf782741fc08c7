// buffer~ objects read by an audio thread while the main thread replaces them.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

class BuffersRaced : public ::testing::Test {
protected:
  static void SetUpTestSuite() { maxsdk::host::configure({}); }
  maxsdk::test::Lines lines;
};

TEST_F(BuffersRaced, ABlockReadsWhileTheMainThreadReplacesTheBuffer) {
  // The audio thread's lookups, locks and reads race the main thread's replacements; under the
  // address sanitizer a read of a freed buffer~ fails the test.
  std::string error;
  t_buffer_ref* ref = buffer_ref_new(nullptr, gensym("rt.raced"));
  std::atomic<bool> done{false};
  std::atomic<long> blocks{0}, bad{0};
  std::thread audio([&] {
    while (!done.load()) {
      t_buffer_obj* b = buffer_ref_getobject(ref);
      if (b != nullptr) buffer_getsamplerate(b); // a freed buffer~ answers 0, never a freed read
      float* s = b ? buffer_locksamples(b) : nullptr;
      if (s != nullptr) {
        // A buffer~ of n frames holds n in every sample: its last sample is still there.
        long n = long(s[0]);
        if (n < 1 || n > 300 || s[n - 1] != s[0]) bad.fetch_add(1);
        buffer_unlocksamples(b);
      }
      blocks.fetch_add(1);
    }
  });
  for (long i = 1; i <= 300; ++i) {
    std::vector<float> samples(static_cast<size_t>(i), static_cast<float>(i));
    maxsdk::host::newBuffer(gensym("rt.raced"), 1, i, 1000.0, samples.data(), error);
  }
  while (blocks.load() < 10) std::this_thread::yield();
  done.store(true);
  audio.join();
  EXPECT_EQ(bad.load(), 0);
  object_free(maxsdk::host::findBuffer(gensym("rt.raced")));
  object_free(ref);
  lines.take(); // a buffer~ freed between lookup and lock is reported as not a buffer~
}

} // namespace
