// The older reverberator zorvoverb~ as maxhost loads it, on the scenes of BM_ZorvoVerbExternal
// (48 kHz, 64-frame blocks, noise on every input, sources placed by messages), with the same
// counters: "xRealTime" (audio time over CPU time) and "ns_per_ch_sample" (CPU per frame and
// loudspeaker).
#include "maxsdk_host.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

constexpr long kLegacyBlock = 64;
constexpr double kLegacyRate = 48000.0;
constexpr long kLegacyNoiseBlocks = 128;
constexpr long kLegacyWarmUpBlocks = long(2.0 * kLegacyRate) / kLegacyBlock;

std::vector<t_atom> LegacyParse(std::string const& text)
{
    std::vector<t_atom> atoms;
    std::string error;
    if (!maxsdk::host::parseText(text, atoms, error))
        throw std::runtime_error(error);
    return atoms;
}

t_class* LegacyZorvoVerbClass()
{
    static t_class* const cls = [] {
        maxsdk::host::Settings settings;
        settings.sampleRate = kLegacyRate;
        settings.blockSize = kLegacyBlock;
        maxsdk::host::configure(settings);
        maxsdk::host::setLineSink([](std::string_view) {});
        maxsdk::host::LoadedClass loaded = maxsdk::host::loadExternal("zorvoverb~", ZORVO_BINARY_DIR "/externals");
        if (loaded.cls == nullptr)
            throw std::runtime_error(loaded.error);
        return loaded.cls;
    }();
    return cls;
}

class LegacyBox
{
public:
    LegacyBox(long sources, long speakers, long internals)
    {
        std::string error;
        object = maxsdk::host::newObject(LegacyZorvoVerbClass(),
                                         LegacyParse("@numsources " + std::to_string(sources) + " @numspeakers " +
                                                     std::to_string(speakers) + " @numinternals " +
                                                     std::to_string(internals)),
                                         error);
        if (object == nullptr)
            throw std::runtime_error(error);
        for (long s = 0; s < sources; ++s)
        {
            double const azimuth = -180.0 + 360.0 * (double(s) + 0.5) / double(sources);
            double const distance = 1.5 + 1.5 * double(s % 4);
            maxsdk::host::sendAtoms(object, 0,
                                    LegacyParse("source " + std::to_string(s + 1) + " aed " + std::to_string(azimuth) +
                                                " " + std::to_string(double(s % 3) * 15.0 - 15.0) + " " +
                                                std::to_string(distance)));
        }
        maxsdk::host::DspLayout const layout = maxsdk::host::dspLayout(object);
        maxsdk::host::DspRequest request;
        request.inletCordChannels.assign(size_t(layout.signalInlets), 1);
        request.outletsConnected = true;
        chain = maxsdk::host::startDsp(object, request, error);
        if (!chain)
            throw std::runtime_error(error);
        std::mt19937 generator(7);
        std::uniform_real_distribution<double> uniform(-0.5, 0.5);
        noise.resize(size_t(chain->numInputs()));
        for (auto& channel : noise)
        {
            channel.resize(size_t(kLegacyNoiseBlocks * kLegacyBlock));
            for (double& sample : channel)
                sample = uniform(generator);
        }
        outputs.assign(size_t(chain->numOutputs()), std::vector<double>(size_t(kLegacyBlock), 0.0));
        for (auto& channel : outputs)
            outPointers.push_back(channel.data());
        inPointers.resize(noise.size());
        for (long b = 0; b < kLegacyWarmUpBlocks; ++b)
            Render();
        double energy = 0.0;
        for (auto const& channel : outputs)
            for (double sample : channel)
                energy += sample * sample;
        if (!(energy > 0.0 && energy < 1e12))
            throw std::runtime_error("the output after warm-up has energy " + std::to_string(energy));
    }
    ~LegacyBox()
    {
        chain.reset();
        maxsdk::host::stopDsp(object);
        maxsdk::host::freeObject(object);
    }
    LegacyBox(LegacyBox const&) = delete;
    LegacyBox& operator=(LegacyBox const&) = delete;

    void Render()
    {
        for (size_t c = 0; c < noise.size(); ++c)
            inPointers[c] = noise[c].data() + next * kLegacyBlock;
        next = (next + 1) % kLegacyNoiseBlocks;
        maxsdk::host::setAudioThread(true);
        chain->perform(inPointers.data(), outPointers.data());
        maxsdk::host::setAudioThread(false);
        maxsdk::host::advanceSamples(kLegacyBlock);
        if (maxsdk::host::mainThreadWorkDue())
            maxsdk::host::serviceMainThread();
    }
    double const* Output(size_t channel) const { return outputs[channel].data(); }

private:
    t_object* object = nullptr;
    std::unique_ptr<maxsdk::host::DspChain> chain;
    std::vector<std::vector<double>> noise, outputs;
    std::vector<double*> inPointers, outPointers;
    long next = 0;
};

void BM_LegacyZorvoVerbExternal(benchmark::State& state)
{
    long const sources = long(state.range(0)), speakers = long(state.range(1)), internals = long(state.range(2));
    std::unique_ptr<LegacyBox> box;
    try
    {
        box = std::make_unique<LegacyBox>(sources, speakers, internals);
    }
    catch (std::exception const& e)
    {
        state.SkipWithError(e.what());
        return;
    }
    for (auto _ : state)
    {
        box->Render();
        benchmark::DoNotOptimize(box->Output(0));
        benchmark::ClobberMemory();
    }
    double const frames = double(state.iterations()) * kLegacyBlock;
    state.SetItemsProcessed(std::int64_t(frames));
    state.counters["xRealTime"] = benchmark::Counter(frames / kLegacyRate, benchmark::Counter::kIsRate);
    state.counters["ns_per_ch_sample"] =
        benchmark::Counter(frames * double(speakers) * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_LegacyZorvoVerbExternal)
    ->ArgNames({"sources", "speakers", "internals"})
    ->Args({1, 2, 8})
    ->Args({8, 8, 8})
    ->Args({64, 64, 16});

} // namespace
