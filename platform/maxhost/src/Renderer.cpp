#include "Renderer.h"

#include "Interrupts.h"

#include <fpstate.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace maxhost {

namespace {

// Blocks handed over at once: at most 256, and at most a second of audio (but one block), so that
// the output file is written, and its header completed, at least once a second of audio.
constexpr std::int64_t kBatchBlocks = 256;

// Threaded mode: the jobs handed to the audio thread and not yet written, at most (a few seconds
// of audio). The rest of a run's blocks are prepared as these are written: so a long render holds
// a few seconds of its input and output rather than all of it, reads its input as it goes, and
// leaves little begun when a signal or a failure stops it.
constexpr std::size_t kJobsAhead = 4;

bool refusedBlocks(std::string& error) {
  error = "--perform-vs: the object's 32-bit perform routine takes only blocks of the --vs frames DSP started with";
  return false;
}

} // namespace

bool Renderer::interruptedBlocks(std::string& error) {
  interrupted_ = true;
  error = "interrupted";
  return false;
}

Renderer::Renderer(long blockSize, bool threaded)
    : blockSize_(blockSize), threaded_(threaded), thread_([this] { audioLoop(); }) {}

Renderer::~Renderer() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

long Renderer::numInputs() const { return chain_ ? chain_->numInputs() : 0; }
long Renderer::numOutputs() const { return chain_ ? chain_->numOutputs() : 0; }

bool Renderer::start(t_object* x, const maxsdk::host::DspRequest& request, std::vector<int> routes,
                     AudioReader* reader, AudioWriter* writer, std::string& error) {
  if (!sync(error)) return false;
  chain_.reset();
  auto chain = maxsdk::host::startDsp(x, request, error);
  if (!chain) return false;
  routes.resize(size_t(chain->numInputs()), -1);
  routes_ = std::move(routes);
  reader_ = reader;
  writer_ = writer;
  inChannels_ = reader ? reader->channels() : 0;
  inBuffers_.assign(size_t(chain->numInputs()), std::vector<double>(size_t(blockSize_), 0.0));
  outBuffers_.assign(size_t(chain->numOutputs()), std::vector<double>(size_t(blockSize_), 0.0));
  inPointers_.clear();
  outPointers_.clear();
  for (auto& b : inBuffers_) inPointers_.push_back(b.data());
  for (auto& b : outBuffers_) outPointers_.push_back(b.data());
  chain_ = std::move(chain);
  batchBlocks_ = std::clamp<std::int64_t>(std::int64_t(maxsdk::host::settings().sampleRate / double(blockSize_)), 1,
                                          kBatchBlocks);
  fpBlocks_ = 0;
  fpChanged_ = 0;
  return true;
}

Renderer::FloatingPointModes Renderer::floatingPointModes() const {
  FloatingPointModes m;
  m.blocks = fpBlocks_.load();
  m.changed = fpChanged_.load();
  m.mxcsrBefore = fpMxcsrBefore_.load();
  m.x87Before = fpX87Before_.load();
  m.mxcsrAfter = fpMxcsrAfter_.load();
  m.x87After = fpX87After_.load();
  return m;
}

void Renderer::stop(t_object* x) {
  std::string ignored;
  if (!sync(ignored)) {
    // A signal or a failure stopped the blocks: those not begun are dropped, and DSP stops only
    // once the audio thread has left the one under way.
    dropNotBegun();
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return !busy_; });
    owned_.clear();
  }
  chain_.reset();
  maxsdk::host::stopDsp(x);
}

void Renderer::prepareInput(Job& job, std::int64_t blocks, std::int64_t carry) {
  const std::int64_t frames = blocks * blockSize_;
  job.in.resize(size_t(frames * inChannels_));
  job.out.resize(size_t(frames * std::max(0L, numOutputs())));
  if (reader_ == nullptr || inChannels_ == 0) return;
  const std::int64_t carried = carry * blockSize_;
  reader_->read(job.in.data() + carried * inChannels_, frames - carried);
}

void Renderer::process(Job& job) {
  const long ins = long(inPointers_.size());
  const long outs = long(outPointers_.size());
  const long n = blockSize_;
  while (job.done < job.blocks) {
    if (interruptSignal() != 0) {
      job.interrupted = true;
      break;
    }
    const float* in = job.in.data() + size_t(job.done * n * inChannels_);
    for (long k = 0; k < ins; ++k) {
      double* dst = inPointers_[size_t(k)];
      int channel = routes_[size_t(k)];
      if (channel < 0 || channel >= inChannels_) {
        std::fill(dst, dst + n, 0.0);
      } else {
        for (long i = 0; i < n; ++i) dst[i] = in[i * inChannels_ + channel];
      }
    }
    // The modes the objects find on the audio thread and those they leave to the host.
    const std::uint32_t mxcsr = fpstate::readMxcsr() & fpstate::kMxcsrModes, x87 = fpstate::readX87ControlWord();
    if (!chain_->perform(inPointers_.data(), outPointers_.data(), n)) {
      job.refused = true;
      break;
    }
    const std::uint32_t mxcsrAfter = fpstate::readMxcsr() & fpstate::kMxcsrModes, x87After = fpstate::readX87ControlWord();
    if (fpBlocks_.load(std::memory_order_relaxed) == 0) {
      fpMxcsrBefore_.store(mxcsr, std::memory_order_relaxed);
      fpX87Before_.store(x87, std::memory_order_relaxed);
    }
    fpMxcsrAfter_.store(mxcsrAfter, std::memory_order_relaxed);
    fpX87After_.store(x87After, std::memory_order_relaxed);
    if (mxcsrAfter != mxcsr || x87After != x87) fpChanged_.fetch_add(1, std::memory_order_relaxed);
    fpBlocks_.fetch_add(1, std::memory_order_release);
    float* out = job.out.data() + size_t(job.done * n * outs);
    for (long k = 0; k < outs; ++k) {
      const double* src = outPointers_[size_t(k)];
      for (long i = 0; i < n; ++i) out[i * outs + k] = float(src[i]);
    }
    maxsdk::host::advanceSamples(n);
    ++job.done;
    if (job.stopEarly && maxsdk::host::mainThreadWorkDue()) break;
  }
}

void Renderer::audioLoop() {
  maxsdk::host::setAudioThread(true);
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return quit_ || !queue_.empty(); });
    if (quit_) return;
    Job* job = queue_.front();
    queue_.pop_front();
    busy_ = true;
    lock.unlock();
    process(*job);
    lock.lock();
    busy_ = false;
    job->finished = true;
    done_.notify_all();
  }
}

bool Renderer::writeOutput(const Job& job, std::string& error) {
  if (writer_ == nullptr || job.done == 0) return true;
  const long outs = numOutputs();
  const int channels = writer_->channels();
  const std::int64_t frames = job.done * blockSize_;
  if (outs == channels) return writer_->write(job.out.data(), frames, error);
  // The object changed its channel count since the file was opened: fit the file's layout.
  std::vector<float> fitted(size_t(frames * channels), 0.0f);
  for (std::int64_t f = 0; f < frames; ++f) {
    for (int c = 0; c < std::min<int>(channels, int(outs)); ++c) {
      fitted[size_t(f * channels + c)] = job.out[size_t(f * outs + c)];
    }
  }
  return writer_->write(fitted.data(), frames, error);
}

bool Renderer::advanceIdle(std::int64_t blocks, std::string& error) {
  for (std::int64_t b = 0; b < blocks; ++b) {
    if (interruptSignal() != 0) return interruptedBlocks(error);
    maxsdk::host::advanceSamples(blockSize_);
    maxsdk::host::serviceMainThread();
  }
  return true;
}

bool Renderer::run(std::int64_t blocks, std::string& error) {
  if (blocks <= 0) return true;
  if (!chain_) return advanceIdle(blocks, error);
  if (threaded_) {
    pending_ += blocks;
    return collect(error);
  }
  std::int64_t carry = 0;
  while (blocks > 0) {
    std::int64_t n = std::min(blocks, batchBlocks_);
    Job& job = job_;
    job.blocks = n;
    job.done = 0;
    job.stopEarly = true;
    job.finished = false;
    job.interrupted = false;
    prepareInput(job, n, carry);
    {
      std::unique_lock lock(mutex_);
      queue_.push_back(&job);
      wake_.notify_all();
      done_.wait(lock, [&] { return job.finished; });
    }
    if (job.refused) return refusedBlocks(error);
    if (!writeOutput(job, error)) return false;
    rendered_ += job.done;
    if (job.interrupted) return interruptedBlocks(error);
    carry = n - job.done;
    if (carry > 0 && inChannels_ > 0) {
      const size_t from = size_t(job.done * blockSize_ * inChannels_);
      std::memmove(job.in.data(), job.in.data() + from, (job.in.size() - from) * sizeof(float));
    }
    blocks -= job.done;
    maxsdk::host::serviceMainThread();
  }
  return true;
}

void Renderer::handOver() {
  while (pending_ > 0) {
    {
      std::lock_guard lock(mutex_);
      if (owned_.size() >= kJobsAhead) return;
    }
    const std::int64_t n = std::min(pending_, batchBlocks_);
    auto job = std::make_unique<Job>();
    job->blocks = n;
    prepareInput(*job, n, 0);
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(job.get());
      owned_.push_back(std::move(job));
    }
    pending_ -= n;
    wake_.notify_all();
  }
}

void Renderer::dropNotBegun() {
  std::lock_guard lock(mutex_);
  for (Job* job : queue_) {
    job->interrupted = true;
    job->finished = true;
  }
  queue_.clear();
  if (pending_ > 0) {
    auto dropped = std::make_unique<Job>();
    dropped->blocks = pending_;
    dropped->interrupted = true;
    dropped->finished = true;
    owned_.push_back(std::move(dropped));
    pending_ = 0;
  }
}

bool Renderer::collect(std::string& error) {
  // A signal: the blocks not begun are dropped, the job under way ends at its next block.
  if (interruptSignal() != 0) dropNotBegun();
  for (;;) {
    std::unique_ptr<Job> job;
    {
      std::lock_guard lock(mutex_);
      if (owned_.empty() || !owned_.front()->finished) break;
      job = std::move(owned_.front());
      owned_.pop_front();
    }
    if (job->refused) return refusedBlocks(error);
    rendered_ += job->done;
    if (!writeOutput(*job, error)) return false;
    if (job->interrupted) return interruptedBlocks(error);
  }
  handOver();
  maxsdk::host::serviceMainThread();
  return true;
}

bool Renderer::sync(std::string& error) {
  if (!threaded_) return true;
  for (;;) {
    if (!collect(error)) return false;
    std::unique_lock lock(mutex_);
    if (owned_.empty() && pending_ == 0) return true;
    done_.wait_for(lock, std::chrono::milliseconds(1));
  }
}

} // namespace maxhost
