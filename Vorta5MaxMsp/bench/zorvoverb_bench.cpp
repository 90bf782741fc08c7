// vorta5.zorvoverb~ as maxhost loads it (the external's shared object, created from box text,
// positioned by messages, its DSP chain run block by block), rendering noise offline at 48 kHz in
// 64-frame blocks. The "xRealTime" counter is the audio time rendered over the CPU time spent
// and "ns_per_ch_sample" the CPU time per frame and loudspeaker. The console prints these rate
// counters with a "/s" or "s" suffix; the numbers are the multiple and the nanoseconds.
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

constexpr long kBlock = 64;
constexpr double kRate = 48000.0;
// Noise per input channel, cycled: long enough that the blocks differ, small enough for the cache
// to hold a few of them.
constexpr long kNoiseBlocks = 128;
// Past the position ramps and into a full tail before timing starts.
constexpr long kWarmUpBlocks = long(2.0 * kRate) / kBlock;

t_class* ZorvoVerbClass()
{
    static t_class* const cls = [] {
        maxsdk::host::Settings settings;
        settings.sampleRate = kRate;
        settings.blockSize = kBlock;
        maxsdk::host::configure(settings);
        maxsdk::host::setLineSink([](std::string_view) {});
        maxsdk::host::LoadedClass loaded = maxsdk::host::loadExternal("vorta5.zorvoverb~", ZORVO_BINARY_DIR "/externals");
        if (loaded.cls == nullptr)
            throw std::runtime_error(loaded.error);
        return loaded.cls;
    }();
    return cls;
}

void Send(t_object* x, std::string const& text)
{
    std::vector<t_atom> atoms;
    std::string error;
    if (!maxsdk::host::parseText(text, atoms, error))
        throw std::runtime_error(error);
    maxsdk::host::sendAtoms(x, 0, atoms);
}

// One box with its DSP chain running and noise on every input.
class Box
{
public:
    Box(long sources, long speakers, long internals)
    {
        std::string const text = "@sources " + std::to_string(sources) + " @speakers " + std::to_string(speakers) +
                                 " @internals " + std::to_string(internals);
        std::vector<t_atom> atoms;
        std::string error;
        maxsdk::host::parseText(text, atoms, error);
        object = maxsdk::host::newObject(ZorvoVerbClass(), atoms, error);
        if (object == nullptr)
            throw std::runtime_error(error);
        // Around the listener: evenly spread azimuths, a few elevations, 1.5 to 6 m away.
        for (long s = 0; s < sources; ++s)
        {
            double const azimuth = -180.0 + 360.0 * (double(s) + 0.5) / double(sources);
            double const elevation = double(s % 3) * 15.0 - 15.0;
            double const distance = 1.5 + 1.5 * double(s % 4);
            Send(object, "/source/" + std::to_string(s + 1) + "/aed " + std::to_string(azimuth) + " " +
                             std::to_string(elevation) + " " + std::to_string(distance));
        }
        maxsdk::host::DspLayout const layout = maxsdk::host::dspLayout(object);
        maxsdk::host::DspRequest request;
        request.inletCordChannels.assign(size_t(layout.signalInlets), 1);
        request.outletsConnected = true;
        chain = maxsdk::host::startDsp(object, request, error);
        if (!chain)
            throw std::runtime_error(error);
        if (chain->numInputs() != sources || chain->numOutputs() != speakers)
            throw std::runtime_error("the chain has " + std::to_string(chain->numInputs()) + " inputs and " +
                                     std::to_string(chain->numOutputs()) + " outputs");

        std::mt19937 generator(7);
        std::uniform_real_distribution<double> uniform(-0.5, 0.5);
        noise.resize(size_t(chain->numInputs()));
        for (auto& channel : noise)
        {
            channel.resize(size_t(kNoiseBlocks * kBlock));
            for (double& sample : channel)
                sample = uniform(generator);
        }
        outputs.assign(size_t(chain->numOutputs()), std::vector<double>(size_t(kBlock), 0.0));
        for (auto& channel : outputs)
            outPointers.push_back(channel.data());
        inPointers.resize(noise.size());
        maxsdk::host::setAudioThread(true);
        for (long b = 0; b < kWarmUpBlocks; ++b)
            Render();
        // A silent or broken render would time nothing worth knowing.
        double energy = 0.0;
        for (auto const& channel : outputs)
            for (double sample : channel)
                energy += sample * sample;
        if (!(energy > 0.0 && energy < 1e12))
            throw std::runtime_error("the output after warm-up has energy " + std::to_string(energy));
    }
    ~Box()
    {
        maxsdk::host::setAudioThread(false);
        chain.reset();
        maxsdk::host::stopDsp(object);
        maxsdk::host::freeObject(object);
    }
    Box(Box const&) = delete;
    Box& operator=(Box const&) = delete;

    // One block, as maxhost's renderer runs it: perform, then audio time moves on; main-thread
    // work the block left due runs before the next one.
    void Render()
    {
        for (size_t c = 0; c < noise.size(); ++c)
            inPointers[c] = noise[c].data() + next * kBlock;
        next = (next + 1) % kNoiseBlocks;
        chain->perform(inPointers.data(), outPointers.data());
        maxsdk::host::advanceSamples(kBlock);
        if (maxsdk::host::mainThreadWorkDue())
        {
            maxsdk::host::setAudioThread(false);
            maxsdk::host::serviceMainThread();
            maxsdk::host::setAudioThread(true);
        }
    }

    double const* Output(size_t channel) const { return outputs[channel].data(); }

private:
    t_object* object = nullptr;
    std::unique_ptr<maxsdk::host::DspChain> chain;
    std::vector<std::vector<double>> noise, outputs;
    std::vector<double*> inPointers, outPointers;
    long next = 0;
};

void BM_ZorvoVerbExternal(benchmark::State& state)
{
    long const sources = long(state.range(0)), speakers = long(state.range(1)), internals = long(state.range(2));
    std::unique_ptr<Box> box;
    try
    {
        box = std::make_unique<Box>(sources, speakers, internals);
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
    double const frames = double(state.iterations()) * kBlock;
    state.SetItemsProcessed(std::int64_t(frames));
    // Rates divide by the CPU time of this (the only rendering) thread.
    state.counters["xRealTime"] = benchmark::Counter(frames / kRate, benchmark::Counter::kIsRate);
    // ns of CPU per frame and loudspeaker.
    state.counters["ns_per_ch_sample"] =
        benchmark::Counter(frames * double(speakers) * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_ZorvoVerbExternal)
    ->ArgNames({"sources", "speakers", "internals"})
    ->Args({1, 2, 8})
    ->Args({8, 8, 8})
    ->Args({64, 64, 16});

} // namespace
