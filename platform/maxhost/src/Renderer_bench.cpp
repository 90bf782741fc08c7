// The host's own cost per block (dispatch to the audio thread, buffer conversion, WAV input and
// output) with the trivial test external, against the 1.33 ms of a 64-sample block at 48 kHz.
#include "AudioFiles.h"
#include "Renderer.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr long kBlock = 64;
constexpr double kRate = 48000;
// 4096 is a multiple of kBlocksPerRun, so one opening of the input serves exactly 4096 / 256 = 16
// runs and none of them reads past its end.
constexpr std::int64_t kFileBlocks = 4096;  // about 5.5 s of stereo input
constexpr std::int64_t kBlocksPerRun = 256;

struct Fixture {
  Fixture() {
    maxsdk::host::Settings s;
    s.sampleRate = kRate;
    s.blockSize = kBlock;
    maxsdk::host::configure(s);
    maxsdk::host::setLineSink([](std::string_view) {});
    auto loaded = maxsdk::host::loadExternal("maxhost.test~", ZORVO_BINARY_DIR "/externals");
    std::string error;
    object = maxsdk::host::newObject(loaded.cls, {}, error);
    t_atom args[2];
    atom_setlong(args, 2);
    object_attr_setvalueof(object, gensym("gain"), 1, args);
    // The process id keeps two benchmark runs at the same time out of each other's directory,
    // which the destructor removes whole.
    dir = fs::temp_directory_path() / ("maxhost_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    auto writer = maxhost::AudioWriter::create((dir / "in.wav").string(), 2, kRate, error);
    std::vector<float> samples(size_t(kFileBlocks * kBlock * 2));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = float(i % 97) / 97.0f - 0.5f;
    writer->write(samples.data(), kFileBlocks * kBlock, error);
  }
  ~Fixture() {
    maxsdk::host::freeObject(object);
    fs::remove_all(dir);
  }
  t_object* object = nullptr;
  fs::path dir;
};

// Built on the first call and shared by both benchmarks, so they drive the same object. Each must
// stop DSP on it before it returns, as the next one starts a renderer of its own.
Fixture& fixture() {
  static Fixture f;
  return f;
}

void report(benchmark::State& state, std::int64_t blocks) {
  state.counters["blocks"] = double(blocks);
  // Inverted rates: seconds per block, and that time in percent of the block's 1.333 ms.
  state.counters["s_per_block"] = benchmark::Counter(double(blocks), benchmark::Counter::kIsRate |
                                                                         benchmark::Counter::kInvert);
  // The library turns this into elapsed time over the given value. For 1000 blocks the value is
  // 1000 * 64 / 48000 / 100 = 0.01333; if they took 0.01333 s, the counter shows 1, one percent of
  // their 1.333 s of audio.
  state.counters["budget_pct"] = benchmark::Counter(double(blocks) * kBlock / kRate / 100.0,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_BlocksWithoutFiles(benchmark::State& state) {
  Fixture& f = fixture();
  maxhost::Renderer renderer(kBlock, false);
  maxsdk::host::DspRequest request;
  request.inletCordChannels = {1, 1};
  request.outletsConnected = true;
  std::string error;
  renderer.start(f.object, request, {-1, -1}, nullptr, nullptr, error);
  std::int64_t blocks = 0;
  for (auto _ : state) {
    renderer.run(kBlocksPerRun, error);
    blocks += kBlocksPerRun;
  }
  renderer.stop(f.object);
  report(state, blocks);
}
// Wall-clock time, because the blocks are computed on the renderer's audio thread while the
// benchmark's thread waits; its CPU time would leave that work out.
BENCHMARK(BM_BlocksWithoutFiles)->UseRealTime();

void BM_BlocksWithWavInputAndOutput(benchmark::State& state) {
  Fixture& f = fixture();
  maxhost::Renderer renderer(kBlock, false);
  maxsdk::host::DspRequest request;
  request.inletCordChannels = {1, 1};
  request.outletsConnected = true;
  std::string error;
  std::unique_ptr<maxhost::AudioReader> reader;
  std::unique_ptr<maxhost::AudioWriter> writer;
  std::int64_t left = 0;
  std::int64_t blocks = 0;
  for (auto _ : state) {
    // `left` starts at 0, so the first iteration opens the files too. Later ones come here after
    // 16 runs, with the clock paused so that opening and closing files is not measured.
    if (left < kBlocksPerRun) {
      state.PauseTiming();
      // The renderer was given bare pointers to the reader and the writer, so DSP stops before
      // either is replaced.
      renderer.stop(f.object);
      writer.reset();
      reader = maxhost::AudioReader::open((f.dir / "in.wav").string(), error);
      writer = maxhost::AudioWriter::create((f.dir / "out.wav").string(), 2, kRate, error);
      renderer.start(f.object, request, {0, 1}, reader.get(), writer.get(), error);
      left = kFileBlocks;
      state.ResumeTiming();
    }
    renderer.run(kBlocksPerRun, error);
    left -= kBlocksPerRun;
    blocks += kBlocksPerRun;
  }
  // Also needed before the function ends: the locals are destroyed in reverse order, the writer
  // and the reader before the renderer.
  renderer.stop(f.object);
  report(state, blocks);
}
BENCHMARK(BM_BlocksWithWavInputAndOutput)->UseRealTime();

} // namespace
