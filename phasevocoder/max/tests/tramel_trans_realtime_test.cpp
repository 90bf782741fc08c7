// tramel.trans~ loaded into this process by the host runtime, its perform run block by block on
// this thread: what each block outputs (zeros where nothing comes from the kernel, silence while
// muted or re-initialising), the delay a click takes against the reported latency, what the
// library exports, that perform allocates nothing after the start-up frames, and that a kernel
// failure is posted from the main thread. The operator new family of this program counts
// allocations per thread (C's malloc and free too, in sanitizer builds), and its pthread lock
// calls are counted.
#include "TramelTransHost.h"

#include "maxtmx/maxtmx.h"
#include "memory/ZspAllocationCounter.h"
#define ZSP_LOCK_COUNTER_DEFINE_HOOK
#include "memory/ZspLockCounter.h"
#include "testsupport/alloc_counter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tramel;

_maxtmx* layerOf(const InProcess& host) { return reinterpret_cast<_maxtmx*>(host.object); }

// What the scope saw, C's malloc and free included (sanitizer builds).
zsp::testing::HeapUse heapUse(const pvtest::AllocationScope& scope) {
  return {scope.count(), scope.frees(), scope.cCount(), scope.cFrees()};
}

bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Fills every input with the next n frames of `signal` (from `at`) and every output with a value
// the external must overwrite, runs one block, and tells whether every output frame is 0.
bool blockIsSilent(InProcess& host, const std::vector<float>& signal, size_t at, long n) {
  for (auto& v : host.ins)
    for (long j = 0; j < n; ++j) v[size_t(j)] = signal[(at + size_t(j)) % signal.size()];
  for (auto& v : host.outs) std::fill(v.begin(), v.end(), 7.0);
  host.runBlock();
  for (auto& v : host.outs)
    for (double s : v)
      if (s != 0.0) return false;
  return true;
}

TEST(TramelTransInProcess, ClickComesOutExactlyTheReportedLatencyLater) {
  // Transposition 0; several windows and oversamplings, 64- and 100-frame vectors (the latter not
  // dividing the window).
  for (const char* box : {"1 1024 0 4", "1 512 0 4", "2 2048 1 8"}) {
    for (long block : {64L, 100L}) {
      InProcess host;
      ASSERT_TRUE(host.open(box, block)) << host.error;
      const int latency = host.latency();
      ASSERT_GT(latency, 0);
      EXPECT_EQ(latency % block, 0) << box;
      std::vector<float> in(size_t(latency) + 4000, 0.0f);
      in[1000] = 0.5f;
      const std::vector<float> out = host.run(in);
      const size_t peak = peakIndex(out);
      EXPECT_EQ(long(peak), 1000L + latency) << box << ", vector " << block;
      EXPECT_GT(out[peak], 0.45f) << box;
      // Nothing comes out before the click's window reaches the output.
      EXPECT_LT(rms(out, 0, size_t(latency) + 1000 - 2048), 1e-6) << box;
    }
  }
}

TEST(TramelTransInProcess, BlocksWithoutKernelOutputCarryZeros) {
  InProcess host;
  ASSERT_TRUE(host.open("2", 64)) << host.error;
  const std::vector<float> tone = sine(440, 48000);
  const int latency = host.latency();
  // The start-up countdown: the kernel's output accumulates, the outputs are zeros (not what the
  // buffers held before).
  size_t at = 0;
  for (int b = 0; b < latency / 64; ++b, at += 64) EXPECT_TRUE(blockIsSilent(host, tone, at, 64)) << "block " << b;
  EXPECT_FALSE(blockIsSilent(host, tone, at, 64));
  at += 64;
  EXPECT_EQ(layerOf(host)->idle_frames.load(), 0);

  // Muted: silence on every channel, the frames counted as idle, the kernel left alone.
  maxsdk::host::setDspEnabled(host.object, false);
  const int countdown = layerOf(host)->start_countdown.load();
  for (int b = 0; b < 10; ++b, at += 64) EXPECT_TRUE(blockIsSilent(host, tone, at, 64));
  EXPECT_EQ(layerOf(host)->idle_frames.load(), 640);
  EXPECT_EQ(layerOf(host)->start_countdown.load(), countdown);
  maxsdk::host::setDspEnabled(host.object, true);
  EXPECT_FALSE(blockIsSilent(host, tone, at, 64));
}

TEST(TramelTransInProcess, StructuralChangeSilencesUntilReinitialisedOnTheMainThread) {
  for (int channels : {1, 8}) {
    InProcess host;
    ASSERT_TRUE(host.open(std::to_string(channels), 64)) << host.error;
    const std::vector<float> tone = sine(440, 48000);
    const int latency = host.latency();
    size_t at = 0;
    for (int b = 0; b <= latency / 64; ++b, at += 64) blockIsSilent(host, tone, at, 64);
    ASSERT_FALSE(blockIsSilent(host, tone, at, 64));
    at += 64;

    // The request marks the state pending on the main thread: the next block outputs silence and
    // gives the handle back, the queue element then re-creates the kernel and says so out of the
    // rightmost outlet.
    auto requestReinit = host.exported<void (*)(_maxtmx*)>("maxtmx_request_reinit");
    ASSERT_NE(requestReinit, nullptr);
    requestReinit(layerOf(host));
    EXPECT_EQ(layerOf(host)->state.load(), MAXTMX_PENDING);
    EXPECT_TRUE(blockIsSilent(host, tone, at, 64));
    at += 64;
    const std::string reinitialized = "outlet " + std::to_string(channels) + ": reinitialized";
    EXPECT_TRUE(hasLine(host.lines, reinitialized)) << ::testing::PrintToString(host.lines);
    EXPECT_EQ(layerOf(host)->state.load(), MAXTMX_READY);
    EXPECT_EQ(layerOf(host)->use_count.load(), 0);

    // The new kernel starts its countdown again: the output returns after the latency.
    int silent = 0;
    while (silent < 1000 && blockIsSilent(host, tone, at, 64)) ++silent, at += 64;
    EXPECT_EQ(silent * 64, latency);
  }
}

TEST(TramelTransInProcess, ExportsTheLayerAndTheContainerBindingButNotTheKernel) {
  InProcess host;
  ASSERT_TRUE(host.open("", 64)) << host.error;
  for (const char* name : {"maxtmx_init", "maxtmx_init_attributes", "maxtmx_class_init", "maxtmx_delete",
                           "maxtmx_dsp_init", "maxtmx_dsp_get_handle", "maxtmx_dsp_update",
                           "maxtmx_dsp_release_handle", "maxtmx_error", "maxtmx_get_latency", "maxtmx_get_boolean",
                           "class_initZorvoMax", "teskExt_init", "teskRef_own", "tesk_getTrack", "teskTrk_retain",
                           "teskTrk_getInterIndex"})
    EXPECT_NE(host.exported<void*>(name), nullptr) << name;
  for (const char* name : {"tmx_process_f", "tmx_getOutput_f", "tmx_init_cf_transform_sr", "tmx_getErrorMessage",
                           "tmx_deinit"})
    EXPECT_EQ(host.exported<void*>(name), nullptr) << name;
  // Without the container external the binding answers that it is not installed.
  auto teskInit = host.exported<int (*)()>("teskExt_init");
  ASSERT_NE(teskInit, nullptr);
  EXPECT_EQ(teskInit(), -1024);
}

TEST(TramelTransInProcess, PerformAllocatesNothingAfterTheStartUpFrames) {
  for (const char* box : {"1", "2 512 0 4"}) {
    InProcess host;
    {
      // The counter sees the external's allocations: the kernel is made at DSP start.
      const pvtest::AllocationScope start;
      ASSERT_TRUE(host.open(box, 64)) << host.error;
      EXPECT_GT(start.count(), 0u);
    }
    const std::vector<float> tone = sine(220, 48000);
    const int latency = host.latency();
    size_t at = 0;
    for (int b = 0; b < latency / 64 + 40; ++b, at += 64) blockIsSilent(host, tone, at, 64);
    const pvtest::AllocationScope scope;
    for (int b = 0; b < 300; ++b, at += 64) blockIsSilent(host, tone, at, 64);
    ZSP_EXPECT_NO_HEAP_USE(heapUse(scope)) << box;
  }
}

TEST(TramelTransInProcess, TranspositionChangedEveryBlockAllocatesNothingInPerform) {
  // A new transposition (a message on the main thread) before every block, swept over the
  // whole attribute range; perform pushes it without allocating, every block carries the
  // kernel's output (none falls short into silence), and the output stays finite.
  for (double range : {1200.0, 4800.0}) {
    InProcess host;
    ASSERT_TRUE(host.open("1 1024 0 4 @envpres 1", 64)) << host.error;
    const std::vector<float> tone = sine(220, 48000);
    size_t at = 0;
    for (int b = 0; b < host.latency() / 64 + 40; ++b, at += 64) blockIsSilent(host, tone, at, 64);
    zsp::testing::HeapUse used;
    bool finite = true;
    int silentBlocks = 0;
    for (int b = 0; b < 300; ++b, at += 64) {
      host.send("transpose " + std::to_string(range * std::sin(2 * std::numbers::pi * b / 100.0)));
      for (auto& v : host.ins)
        for (long j = 0; j < 64; ++j) v[size_t(j)] = tone[(at + size_t(j)) % tone.size()];
      maxsdk::host::setAudioThread(true);
      {
        const pvtest::AllocationScope scope;
        host.chain->perform(host.inPointers.data(), host.outPointers.data());
        used += heapUse(scope);
      }
      maxsdk::host::setAudioThread(false);
      maxsdk::host::advanceSamples(64);
      double energy = 0;
      for (double s : host.outs[0]) {
        finite = finite && std::isfinite(s);
        energy += s * s;
      }
      silentBlocks += energy == 0.0;
    }
    ZSP_EXPECT_NO_HEAP_USE(used) << "range " << range;
    EXPECT_EQ(silentBlocks, 0) << "range " << range;
    EXPECT_TRUE(finite);
  }
}

// A host's audio thread: a thread of its own, started with the object's DSP (so it has run none of
// the object's code before, as in Max, where the main thread makes the kernel and the audio thread
// runs it), on which run() executes one job at a time while the calling thread waits.
class AudioThread {
public:
  AudioThread() : thread_([this] { loop(); }) {}
  ~AudioThread() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  AudioThread(const AudioThread&) = delete;
  AudioThread& operator=(const AudioThread&) = delete;

  void run(const std::function<void()>& job) {
    std::unique_lock<std::mutex> lock(mutex_);
    job_ = &job;
    wake_.notify_all();
    wake_.wait(lock, [this] { return job_ == nullptr; });
  }

private:
  void loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || job_ != nullptr; });
      if (job_ == nullptr) return;
      (*job_)();
      job_ = nullptr;
      wake_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  const std::function<void()>* job_ = nullptr;
  bool stop_ = false;
  std::thread thread_;  // last: starts once the rest is made
};

// Runs `blocks` blocks of `signal` from DSP start, the transposition set to `cents(b)` by a
// message before block b, and counts each perform's allocations and frees (C's malloc and free
// as well in sanitizer builds): the blocks that allocated or freed ("block:count" each, empty
// when none), then the stacks of the first. Perform runs on `audio` when given (the messages stay
// on this thread), else on this thread.
std::string heapUseUnderAutomation(InProcess& host, const std::vector<float>& signal, int blocks,
                                   const std::function<double(int)>& cents, AudioThread* audio = nullptr) {
  std::string where, stacks;
  size_t at = 0;
  for (int b = 0; b < blocks; ++b, at += 64) {
    host.send("transpose " + std::to_string(cents(b)));
    for (auto& v : host.ins)
      for (long j = 0; j < 64; ++j) v[size_t(j)] = signal[(at + size_t(j)) % signal.size()];
    size_t used = 0;
    const std::function<void()> block = [&] {
      maxsdk::host::setAudioThread(true);
      {
        // C's malloc and free too (sanitizer builds): FFTW's, inside the transforms, included.
        const pvtest::AllocationTrace trace(true);
        const pvtest::AllocationScope scope;
        host.chain->perform(host.inPointers.data(), host.outPointers.data());
        used = scope.count() + scope.frees() + trace.cEvents();
        if (used != 0 && stacks.empty()) stacks = trace.stacks();
      }
      maxsdk::host::setAudioThread(false);
    };
    if (audio != nullptr)
      audio->run(block);
    else
      block();
    maxsdk::host::advanceSamples(64);
    if (used != 0) {
      where += ' ';
      where += std::to_string(b);
      where += ':';
      where += std::to_string(used);
    }
  }
  if (!where.empty()) {
    where += '\n';
    where += stacks;
  }
  return where;
}

// A random transposition over low .. high per block.
std::function<double(int)> randomOver(double low, double high, uint32_t seed) {
  return [=](int) mutable {
    seed = seed * 1664525u + 1013904223u;
    return low + (high - low) * double(seed >> 8) / double(1u << 24);
  };
}

TEST(TramelTransInProcess, PerformAllocatesNothingFromDspStartUnderAutomation) {
  // From the first block after DSP start, with the transposition set anew before every block
  // (first the range's ends, then random values over it) and transients on, on several channels:
  // every pool the kernel fills is made before the first block, so perform allocates nothing.
  for (const char* box : {"2 1024 0 4 @transients 1 @mintrans -4800 @maxtrans 4800",
                          "3 2048 1 8 @shapeinv 1 @mintrans -2400 @maxtrans 3600",
                          "2 2048 1 8 @transients 1 @mintrans -1200 @maxtrans 2400",
                          "2 512 0 4 @transients 1 @envpres 1 @stereopres 1 @enable-remix 1",
                          "1 1024 0 4 @transients 1 @transmode auto @mintrans -4800 @maxtrans 4800"}) {
    InProcess host;
    ASSERT_TRUE(host.open(box, 64)) << host.error;
    auto* t = layerOf(host);
    const double low = t->min_trans, high = t->max_trans;
    std::vector<float> signal = sine(196, 48000, 0.3);
    for (size_t i = 1000; i < signal.size(); i += 3000) signal[i] += 0.6f;
    auto random = randomOver(low, high, 77);
    EXPECT_EQ(heapUseUnderAutomation(host, signal, 600,
                                     [&](int b) { return b < 100 ? high : b < 200 ? low : random(b); }),
              "")
        << box;
  }
}

TEST(TramelTransInProcess, EveryFeatureAllocatesNothingOnAnAudioThreadOfItsOwn) {
  // The kernel made on this thread (DSP start runs its first frames here), its blocks run on a
  // thread that has run none of its code (as a host's audio thread): no state of the kernel is
  // made lazily per thread. Every feature attribute on, over the boxes, the transposition set anew
  // before every block, attacks in the signal (transient frames, their remix and relaxation).
  for (const char* box : {"2 1024 0 4 @transients 1 @enable-remix 1 @remix 0.8 1.2 2 50 0.1",
                          "2 1024 0 4 @transients 1 @shapeinv 1 @stereopres 1 @envpres 1 @sinmode additive",
                          "1 1024 0 4 @envtrans 300 @envscale 1.2 0.9 @envwarp 1000 1200 @envmode lpc @lpcorder 20",
                          "2 2048 1 8 @transients 1 @transmode freq @mintrans -2400 @maxtrans 2400 @envscale 0.8 "
                          "@maxfreq 150 @enable-remix 1",
                          "1 1024 0 4 @transients 1 @transmode auto @enable-remix 1 @remix 1 0.5 1.5 20 0.2"}) {
    InProcess host;
    ASSERT_TRUE(host.open(box, 64)) << host.error;
    std::vector<float> signal = sine(196, 48000, 0.3);
    for (size_t i = 1000; i < signal.size(); i += 3000) signal[i] += 0.6f;
    // A setting made before DSP start that re-creates the kernel does so after the first block.
    for (int b = 0; b < 4; ++b) blockIsSilent(host, signal, size_t(b) * 64, 64);
    AudioThread audio;
    auto random = randomOver(layerOf(host)->min_trans, layerOf(host)->max_trans, 31);
    EXPECT_EQ(heapUseUnderAutomation(host, signal, 500, random, &audio), "") << box;
  }
}

TEST(TramelTransInProcess, LpcEnvelopeAtEveryOrderAllocatesNothingInPerform) {
  // The all-pole envelope with its order changed every ten blocks over 0 .. 1024 (the
  // autocorrelation summed directly up to order 102, through an FFT of twice the window from 103;
  // the polynomial's spectrum in double precision) and the transposition at random: every
  // transform's plan is made with the kernel, so perform allocates nothing (the FFT of the
  // autocorrelation used to be planned in the first block at order 103 or more: 6241 allocations).
  InProcess host;
  ASSERT_TRUE(host.open("1 1024 @envpres 1 @envmode lpc @mintrans -2400 @maxtrans 2400", 64)) << host.error;
  std::vector<float> signal = sine(196, 48000, 0.3);
  for (size_t i = 1000; i < signal.size(); i += 3000) signal[i] += 0.6f;
  // The envelope mode set before DSP start re-creates the kernel after the first block.
  for (int b = 0; b < 4; ++b) blockIsSilent(host, signal, size_t(b) * 64, 64);
  ASSERT_TRUE(hasLine(host.lines, "outlet 1: reinitialized")) << ::testing::PrintToString(host.lines);
  const int orders[] = {0, 1, 12, 102, 103, 500, 1023, 1024};
  auto random = randomOver(-2400, 2400, 11);
  auto orderAndTransposition = [&](int b) {
    host.send("lpcorder " + std::to_string(orders[size_t(b / 10) % std::size(orders)]));
    return random(b);
  };
  EXPECT_EQ(heapUseUnderAutomation(host, signal, 400, orderAndTransposition), "");
}

TEST(TramelTransInProcess, PerformAllocatesNothingInThousandsOfRandomJumpsOverTheWidestRange) {
  // A sung line (a gliding harmonic tone) with clicks that the transient detection takes as
  // attacks, the transposition jumping at random over -4800 .. 4800 cents before every block for
  // 5 s (3750 blocks): each jump changes the hop, the frames a block computes and how far ahead
  // the output runs, and attacks land at every one of them. No block from DSP start on allocates
  // or frees.
  for (const char* box : {"1 1024 @transients 1 @mintrans -4800 @maxtrans 4800",
                          "2 1024 @transients 1 @envpres 1 @mintrans -4800 @maxtrans 4800"}) {
    InProcess host;
    ASSERT_TRUE(host.open(box, 64)) << host.error;
    std::vector<float> signal(5 * 48000);
    double phase = 0;
    for (size_t j = 0; j < signal.size(); ++j) {
      phase += 2 * std::numbers::pi * (150.0 + 60.0 * std::sin(2 * std::numbers::pi * double(j) / 24000.0)) / kRate;
      double x = 0;
      for (int h = 1; h <= 8; ++h) x += std::sin(h * phase) / h;
      signal[j] = float(0.3 * (x + (j % 2000 == 700 ? 1.5 : 0.0)));
    }
    EXPECT_EQ(heapUseUnderAutomation(host, signal, int(signal.size() / 64), randomOver(-4800, 4800, 5)), "") << box;
  }
}

TEST(TramelTransInProcess, DspStartAtAnotherVectorSizeResizesTheBuffers) {
  // 64 frames, then 256 (the interleave buffers grow with the new kernel), then 32: each time the
  // click comes out exactly the new latency later, on both channels.
  InProcess host;
  ASSERT_TRUE(host.open("2 512 0 4", 64)) << host.error;
  for (long block : {256L, 32L}) {
    ASSERT_TRUE(host.restart(block)) << host.error;
    const int latency = host.latency();
    EXPECT_EQ(latency % block, 0);
    std::vector<float> in(size_t(latency) + 3000, 0.0f);
    in[700] = 0.5f;
    const std::vector<float> out = host.run(in);
    EXPECT_EQ(long(peakIndex(out)), 700L + latency) << "vector " << block;
    EXPECT_NEAR(host.outs[1][0], host.outs[0][0], 1e-6);
  }
}

TEST(TramelTransInProcess, AKernelFailureIsPostedOnceFromTheMainThreadInTheFailingObjectsName) {
  // Two objects; the kernel of the second fails a block (through the test builds' hook, as the
  // kernel's refusals fail: -1 and the text). Neither block allocates or frees, the failing one
  // waits on no lock, nothing is posted on the audio thread, and the main thread's next turn
  // posts one line in the failing object's name with the text of its own failure; the other
  // object goes on. (A block that runs the kernel takes the FFT registry's lock per transform.)
  struct Post {
    const t_object* owner;
    std::string line;
    bool onAudioThread;
  };
  std::vector<Post> posts;
  maxsdk::host::setPostHook(
      [&posts](const t_object* owner, std::string_view line) { posts.push_back({owner, std::string(line), isr() != 0}); });
  InProcess sound, failing;
  ASSERT_TRUE(sound.open("1", 64)) << sound.error;
  ASSERT_TRUE(failing.open("1", 64)) << failing.error;
  const auto failNext = failing.exported<void (*)(_maxtmx*, const char*)>("maxtmx_test_fail_next_process");
  ASSERT_NE(failNext, nullptr) << "the test builds' hook";
  const std::vector<float> tone = sine(330, 48000);
  size_t at = 0;
  for (int b = 0; b <= sound.latency() / 64 + 2; ++b, at += 64) {
    blockIsSilent(sound, tone, at, 64);
    blockIsSilent(failing, tone, at, 64);
  }
  posts.clear();

  failNext(layerOf(failing), "the kernel refused this block (test)");
  for (InProcess* host : {&sound, &failing}) {
    for (auto& v : host->ins)
      for (long j = 0; j < 64; ++j) v[size_t(j)] = tone[(at + size_t(j)) % tone.size()];
    for (auto& v : host->outs) std::fill(v.begin(), v.end(), 7.0);
    maxsdk::host::setAudioThread(true);
    {
      const pvtest::AllocationScope scope;
      const zsp::testing::LockCounter locks;
      host->chain->perform(host->inPointers.data(), host->outPointers.data());
      ZSP_EXPECT_NO_HEAP_USE(heapUse(scope)) << (host == &failing ? "the failing block" : "the other block");
      if (host == &failing) {
        EXPECT_EQ(locks.GetCount(), 0u) << "the failing block";
      }
    }
    maxsdk::host::setAudioThread(false);
  }
  at += 64;
  EXPECT_TRUE(posts.empty()) << "posted on the audio thread: " << posts.front().line;
  EXPECT_EQ(layerOf(failing)->state.load(), MAXTMX_FAILED);
  EXPECT_EQ(layerOf(sound)->state.load(), MAXTMX_READY);
  for (double s : failing.outs[0]) EXPECT_EQ(s, 0.0);

  maxsdk::host::serviceMainThread();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].owner, failing.object);
  EXPECT_EQ(posts[0].line, "error tramel.trans~: perform: the kernel refused this block (test)");
  EXPECT_FALSE(posts[0].onAudioThread);

  // Once: the failed object stays silent and says nothing more; the other one sounds.
  for (int b = 0; b < 4; ++b, at += 64) {
    EXPECT_TRUE(blockIsSilent(failing, tone, at, 64));
    EXPECT_FALSE(blockIsSilent(sound, tone, at, 64));
  }
  EXPECT_EQ(posts.size(), 1u);
  maxsdk::host::setPostHook(nullptr);
}

} // namespace
