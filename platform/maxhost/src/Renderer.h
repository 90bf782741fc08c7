// Runs an object's DSP chain on an audio thread, block by block, between WAV input and output.
#pragma once

#include "AudioFiles.h"
#include "maxsdk_host.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace maxhost {

class Renderer {
public:
  // Deterministic mode: run() hands blocks to the audio thread and returns when they are done;
  // the audio thread stops after any block that leaves main-thread work due (a clock, a queue
  // element), which run() then services before going on. Threaded mode: run() queues the blocks
  // and returns at once; sync() waits for them. The audio thread is handed a few seconds of them
  // ahead of those written, the rest as poll(), run() and sync() write those done.
  // A signal (Interrupts.h) stops the blocks at the next one: those not begun are dropped.
  // blockSize: the frames of every block handed to perform (the object may have been told
  // another vector size at DSP start).
  Renderer(long blockSize, bool threaded);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Switches DSP on for x. routes[k] is the input file channel that feeds perform input k, or
  // -1 for silence. Output channels go to `writer` (if any) in order.
  bool start(t_object* x, const maxsdk::host::DspRequest& request, std::vector<int> routes,
             AudioReader* reader, AudioWriter* writer, std::string& error);
  void stop(t_object* x);
  bool running() const { return chain_ != nullptr; }
  long numInputs() const;
  long numOutputs() const;
  long blockFrames() const { return blockSize_; }

  bool run(std::int64_t blocks, std::string& error);
  bool sync(std::string& error);
  // Threaded mode: writes the blocks done so far and runs due main-thread work.
  bool poll(std::string& error) { return threaded_ ? collect(error) : true; }
  std::int64_t blocksRendered() const { return rendered_; }
  // A signal stopped the blocks (run, sync or poll returned false with "interrupted"); the
  // blocks done before it were written.
  bool interrupted() const { return interrupted_; }

  // The floating-point modes of the audio thread around the perform calls since DSP started
  // (MXCSR without its exception flags, and the x87 control word): before the first block, after
  // the last, and the number of blocks after which they differed from before. With --threaded,
  // read after sync().
  struct FloatingPointModes {
    std::int64_t blocks = 0;
    std::int64_t changed = 0;
    std::uint32_t mxcsrBefore = 0, x87Before = 0, mxcsrAfter = 0, x87After = 0;
  };
  FloatingPointModes floatingPointModes() const;

private:
  struct Job {
    std::int64_t blocks = 0;
    std::int64_t done = 0;
    bool stopEarly = false;
    bool finished = false;
    bool refused = false; // a 32-bit chain refused blocks of another length than announced
    bool interrupted = false; // a signal stopped it before its last block (Interrupts.h)
    std::vector<float> in;  // blocks x blockSize x input file channels
    std::vector<float> out; // blocks x blockSize x output channels
  };

  void audioLoop();
  void process(Job& job);
  // Threaded mode: the pending blocks handed to the audio thread, up to kJobsAhead jobs.
  void handOver();
  // Threaded mode: the jobs handed over and not begun, and the blocks not handed over, given up
  // as a job stopped before its first block (collected in its turn, as the signal's).
  void dropNotBegun();
  void prepareInput(Job& job, std::int64_t blocks, std::int64_t carry);
  bool writeOutput(const Job& job, std::string& error);
  bool collect(std::string& error); // writes finished queued jobs (threaded mode)
  bool advanceIdle(std::int64_t blocks, std::string& error);
  bool interruptedBlocks(std::string& error);

  const long blockSize_;
  const bool threaded_;
  std::int64_t batchBlocks_ = 1; // blocks of one job: at most a second of audio

  std::unique_ptr<maxsdk::host::DspChain> chain_;
  std::vector<int> routes_;
  AudioReader* reader_ = nullptr;
  AudioWriter* writer_ = nullptr;
  int inChannels_ = 0;
  std::vector<std::vector<double>> inBuffers_, outBuffers_;
  std::vector<double*> inPointers_, outPointers_;
  Job job_; // deterministic mode
  // Written by the audio thread around each perform, read by floatingPointModes().
  std::atomic<std::int64_t> fpBlocks_{0}, fpChanged_{0};
  std::atomic<std::uint32_t> fpMxcsrBefore_{0}, fpX87Before_{0}, fpMxcsrAfter_{0}, fpX87After_{0};
  std::int64_t rendered_ = 0;
  bool interrupted_ = false;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::deque<Job*> queue_;              // handed to the audio thread, in order, not begun
  std::deque<std::unique_ptr<Job>> owned_; // threaded jobs, in order, until written
  std::int64_t pending_ = 0;            // threaded: blocks asked for, not yet handed over
  bool busy_ = false;                   // the audio thread runs a job
  bool quit_ = false;
  std::thread thread_;
};

} // namespace maxhost
