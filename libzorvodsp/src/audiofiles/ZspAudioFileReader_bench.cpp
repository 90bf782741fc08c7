// Reading one channel of a 60 s, 48 kHz, 24-bit stereo file into doubles through ReadSamples
// (opening included), read through the file descriptor, against libsndfile's
// sf_readf_double of the whole file in the same run; the AIFF reader on the same samples and the
// MP3 reader on a 60 s, 128 kb/s file (sox and lame make the files once). Run (Release):
//   build-release/bin/zorvodsp_bench --benchmark_filter=AudioFile
#include "audiofiles/ZspAiffFileReader.h"
#include "audiofiles/ZspAudioFileReader.h"
#include "audiofiles/ZspWavFileReader.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

constexpr long kFrames = 60L * 48000;

struct Files
{
    Files()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zsp-audiobench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        folder = pattern;
        wav = folder + "/take.wav";
        aiff = folder + "/take.aiff";
        mp3 = folder + "/take.mp3";
        std::string const synth = " synth 60 sine 440 sine 1000 vol 0.5 2>/dev/null";
        std::string const command = "sox -D -n -r 48000 -c 2 -b 24 " + wav + synth + " && sox -D -n -r 48000 -c 2 -b 24 "
                                  + aiff + synth + " && lame --quiet -b 128 " + wav + " " + mp3;
        if (std::system(command.c_str()) != 0)
            std::abort();
    }
    ~Files() { std::filesystem::remove_all(folder); }
    std::string folder, wav, aiff, mp3;
};

Files const& TheFiles()
{
    static Files const files;
    return files;
}

void BM_AudioFile_LibsndfileWholeFile(benchmark::State& state)
{
    std::vector<double> samples(static_cast<size_t>(kFrames) * 2);
    for (auto _ : state)
    {
        SF_INFO info{};
        SNDFILE* const f = sf_open(TheFiles().wav.c_str(), SFM_READ, &info);
        benchmark::DoNotOptimize(sf_readf_double(f, samples.data(), info.frames));
        sf_close(f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_AudioFile_LibsndfileWholeFile)->Unit(benchmark::kMillisecond);

void readOneChannel(benchmark::State& state, std::string const& path)
{
    zsp::AudioBuffer<double> out(1, static_cast<unsigned long>(kFrames));
    for (auto _ : state)
    {
        auto reader = zsp::AudioFileReader::CreateReaderFor(zsp::File(zsp::String(path)));
        auto const n = std::min<unsigned long long>(reader->GetLengthInSamples(), kFrames);
        benchmark::DoNotOptimize(reader->ReadSamples(out, 0, 0, n, 0, 0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_AudioFile_Wav(benchmark::State& state) { readOneChannel(state, TheFiles().wav); }
void BM_AudioFile_Aiff(benchmark::State& state) { readOneChannel(state, TheFiles().aiff); }
void BM_AudioFile_Mp3(benchmark::State& state) { readOneChannel(state, TheFiles().mp3); }
BENCHMARK(BM_AudioFile_Wav)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AudioFile_Aiff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AudioFile_Mp3)->Unit(benchmark::kMillisecond);

} // namespace
