// The older readers loading a 60 s, 48 kHz stereo file into float buffers (opening included):
// a 24-bit WAV and a 16-bit AIFF, each beside libsndfile's sf_readf_float of the same file in the
// same run (sox makes the files once). Run (Release):
//   build-release/bin/legacyzorvodsp_bench --benchmark_filter=LegacyAudioFile
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include "audiofiles/ZorvoDspAudioFileReader.h"

namespace {

// 2,880,000 frames; must agree with the rate and duration given to sox below.
constexpr std::uint32_t kLegacyBenchFrames = 60u * 48000u;

// Owns a temporary folder with both test files. Any failure to make them aborts the run, as there
// would be nothing to measure.
struct LegacyBenchFiles {
    LegacyBenchFiles() {
        std::string pattern = (std::filesystem::temp_directory_path() / "legacy-audiobench-XXXXXX").string();
        // mkdtemp replaces the X characters in place, hence the writable data(); only afterwards
        // does pattern hold the real name.
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        folder = pattern;
        wav = folder + "/take.wav";
        aiff = folder + "/take.aiff";
        // One sine per channel, 440 and 1000 Hz, so the two channels differ.
        const std::string synth = " synth 60 sine 440 sine 1000 vol 0.5 2>/dev/null";
        // The -D option turns dithering off, and the && makes a failure of either command visible
        // in the exit status.
        const std::string command = "sox -D -n -r 48000 -c 2 -b 24 " + wav + synth +
                                    " && sox -D -n -r 48000 -c 2 -b 16 " + aiff + synth;
        if (std::system(command.c_str()) != 0) std::abort();
    }
    ~LegacyBenchFiles() { std::filesystem::remove_all(folder); }
    std::string folder, wav, aiff;
};

const LegacyBenchFiles& legacyBenchFiles() {
    // Built on the first call, which comes before the timing loop, and removed at normal program
    // exit.
    static const LegacyBenchFiles files;
    return files;
}

void legacyRead(benchmark::State& state, const std::string& path) {
    // Allocated outside the loop, so opening, reading and conversion are timed but not this
    // buffer.
    legacy::zorvodsp::AudioBuffer buffer(2, kLegacyBenchFrames, true);
    for (auto _ : state) {
        auto reader = legacy::zorvodsp::AudioFileReader::CreateReaderFor(path.c_str());
        benchmark::DoNotOptimize(reader->Read(buffer, 0, kLegacyBenchFrames, 0));
    }
    // Items are frames, not single samples, in both readers' figures, so the rates compare
    // directly.
    state.SetItemsProcessed(state.iterations() * kLegacyBenchFrames);
}

void libsndfileRead(benchmark::State& state, const std::string& path) {
    // libsndfile delivers interleaved frames into one array, while the older reader splits the
    // channels.
    std::vector<float> samples(std::size_t(kLegacyBenchFrames) * 2);
    for (auto _ : state) {
        // sf_open expects a zeroed info when reading, so it is made afresh on each pass.
        SF_INFO info{};
        SNDFILE* const f = sf_open(path.c_str(), SFM_READ, &info);
        if (f == nullptr || info.channels != 2) {
            // SkipWithError does not leave the loop by itself; the break does, after an opened
            // file is closed.
            state.SkipWithError("libsndfile could not open the file as two channels");
            if (f != nullptr) sf_close(f);
            break;
        }
        // Never more frames than the buffer holds, whatever the header declares.
        const sf_count_t frames = std::min<sf_count_t>(info.frames, kLegacyBenchFrames);
        benchmark::DoNotOptimize(sf_readf_float(f, samples.data(), frames));
        sf_close(f);
    }
    state.SetItemsProcessed(state.iterations() * kLegacyBenchFrames);
}

// Each pair reads the same file, so the two results differ only by the reader.
void BM_LegacyAudioFile_Wav24(benchmark::State& state) { legacyRead(state, legacyBenchFiles().wav); }
void BM_LegacyAudioFile_Wav24Libsndfile(benchmark::State& state) { libsndfileRead(state, legacyBenchFiles().wav); }
void BM_LegacyAudioFile_Aiff16(benchmark::State& state) { legacyRead(state, legacyBenchFiles().aiff); }
void BM_LegacyAudioFile_Aiff16Libsndfile(benchmark::State& state) { libsndfileRead(state, legacyBenchFiles().aiff); }

BENCHMARK(BM_LegacyAudioFile_Wav24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LegacyAudioFile_Wav24Libsndfile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LegacyAudioFile_Aiff16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LegacyAudioFile_Aiff16Libsndfile)->Unit(benchmark::kMillisecond);

}  // namespace
