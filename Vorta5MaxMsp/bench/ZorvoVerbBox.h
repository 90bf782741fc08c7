// vorta5.zorvoverb~ (or the older zorvoverb~) as maxhost loads it, for the benchmarks: the
// external's shared object, created from box text, sources placed by messages, its DSP chain run
// block by block at 48 kHz in 64-frame blocks with noise on every input.
#pragma once

#include "maxsdk_host.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace zorvoverbbench
{

// Frames per block: 64, or the count ZORVO_BENCH_BLOCK gives (16 to 4096), for the figures of
// larger blocks (read once, when the host is configured).
inline long BlockFrames()
{
    static long const frames = [] {
        char const* asked = std::getenv("ZORVO_BENCH_BLOCK");
        long const value = asked != nullptr ? std::atol(asked) : 0;
        return value >= 16 && value <= 4096 ? value : 64L;
    }();
    return frames;
}
constexpr double kRate = 48000.0;
// Noise per input channel, cycled: long enough that the blocks differ, small enough for the cache
// to hold a few of them.
constexpr long kNoiseBlocks = 128;
// Past the position ramps and into a full tail before timing starts.
inline long WarmUpBlocks() { return long(2.0 * kRate) / BlockFrames(); }
// Blocks that a state report asked while the DSP runs may take to reach the console.
constexpr long kSettleBlocks = 16;

// Where the externals are loaded from: this build's externals folder, or the folder
// ZORVO_BENCH_EXTERNALS names (another build's, such as the previous release's, to time it with
// the same benchmark; scripts/bench-alternating.py runs the two in alternating processes).
inline std::string ExternalsFolder()
{
    char const* other = std::getenv("ZORVO_BENCH_EXTERNALS");
    return other != nullptr && *other != '\0' ? std::string(other) : std::string(ZORVO_BINARY_DIR "/externals");
}

// The class of an external of ExternalsFolder(), loaded once; the host is configured at the first.
inline t_class* ExternalClass(std::string const& name)
{
    static std::map<std::string, t_class*> loadedClasses;
    if (loadedClasses.empty())
    {
        maxsdk::host::Settings settings;
        settings.sampleRate = kRate;
        settings.blockSize = BlockFrames();
        maxsdk::host::configure(settings);
        maxsdk::host::setLineSink([](std::string_view) {});
    }
    t_class*& cls = loadedClasses[name];
    if (cls == nullptr)
    {
        maxsdk::host::LoadedClass loaded = maxsdk::host::loadExternal(name, ExternalsFolder());
        if (loaded.cls == nullptr)
        {
            loadedClasses.erase(name);
            throw std::runtime_error(loaded.error);
        }
        cls = loaded.cls;
    }
    return cls;
}

inline t_class* ZorvoVerbClass() { return ExternalClass("vorta5.zorvoverb~"); }

inline std::vector<t_atom> Parse(std::string const& text)
{
    std::vector<t_atom> atoms;
    std::string error;
    if (!maxsdk::host::parseText(text, atoms, error))
        throw std::runtime_error(error);
    return atoms;
}

inline void Send(t_object* x, std::string const& text) { maxsdk::host::sendAtoms(x, 0, Parse(text)); }

// Around the listener: evenly spread azimuths, a few elevations, 1.5 to 6 m away; `turn` (degrees)
// rotates the whole scene, `farther` scales every distance.
inline std::string SourceMove(long source, long sources, double turn, double farther = 1.0)
{
    double const azimuth = -180.0 + 360.0 * (double(source) + 0.5) / double(sources) + turn;
    double const elevation = double(source % 3) * 15.0 - 15.0;
    double const distance = farther * (1.5 + 1.5 * double(source % 4));
    return "/source/" + std::to_string(source + 1) + "/aed " + std::to_string(azimuth) + " " +
           std::to_string(elevation) + " " + std::to_string(distance);
}

// One box with its DSP chain running and noise on every input.
class Box
{
public:
    Box(long sources, long speakers, long internals)
        : Box("vorta5.zorvoverb~",
              "@sources " + std::to_string(sources) + " @speakers " + std::to_string(speakers) + " @internals " +
                  std::to_string(internals),
              placements(sources), speakers)
    {
    }

    // Any external of the family: its box text, then the messages that set it up and those that
    // place its sources (one signal input per source, one output per loudspeaker). `expected`: a
    // text the object's "/post/state" must post after them (the set-up took), else it throws with
    // the errors the object posted. While another box's DSP runs the messages are queued for this
    // box's first blocks: then the state is asked again after the warm-up.
    Box(std::string const& external, std::string const& text, std::vector<std::string> const& placement,
        long speakers, std::vector<std::string> const& setup = {}, std::string const& expected = {})
        : numSources(long(placement.size()))
    {
        long const sources = numSources;
        std::string error;
        object = maxsdk::host::newObject(ExternalClass(external), Parse(text), error);
        if (object == nullptr)
            throw std::runtime_error(error);
        std::string posts;
        bool found = expected.empty();
        auto const listen = [&](std::string_view line) {
            if (line.find("error") != std::string_view::npos)
                posts += std::string(line) + "\n";
            if (!expected.empty() && line.find(expected) != std::string_view::npos)
                found = true;
        };
        maxsdk::host::setLineSink(listen);
        for (std::string const& message : setup)
            Send(message);
        for (std::string const& message : placement)
            Send(message);
        if (!expected.empty())
            Send("/post/state");
        maxsdk::host::setLineSink([](std::string_view) {});
        bool const queued = sys_getdspstate() != 0; // another box runs: queued for this one
        if (!found && !queued)
        {
            maxsdk::host::freeObject(object);
            throw std::runtime_error("the set-up did not take: " + posts);
        }
        maxsdk::host::DspLayout const layout = maxsdk::host::dspLayout(object);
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
            channel.resize(size_t(kNoiseBlocks * BlockFrames()));
            for (double& sample : channel)
                sample = uniform(generator);
        }
        outputs.assign(size_t(chain->numOutputs()), std::vector<double>(size_t(BlockFrames()), 0.0));
        for (auto& channel : outputs)
            outPointers.push_back(channel.data());
        inPointers.resize(noise.size());
        for (long b = 0; b < WarmUpBlocks(); ++b)
            Render();
        if (!found)
        {
            maxsdk::host::setLineSink(listen);
            Send("/post/state");
            for (long b = 0; b < kSettleBlocks && !found; ++b)
            {
                Render();
                maxsdk::host::serviceMainThread();
            }
            maxsdk::host::setLineSink([](std::string_view) {});
            if (!found)
            {
                chain.reset();
                maxsdk::host::stopDsp(object);
                maxsdk::host::freeObject(object);
                throw std::runtime_error("the set-up did not take: " + posts);
            }
        }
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
        chain.reset();
        maxsdk::host::stopDsp(object);
        maxsdk::host::freeObject(object);
    }
    Box(Box const&) = delete;
    Box& operator=(Box const&) = delete;

    // Queued for the next block, as a message from the patcher while the audio runs.
    void Send(std::string const& text) const { zorvoverbbench::Send(object, text); }
    void Send(std::vector<t_atom> const& atoms) const { maxsdk::host::sendAtoms(object, 0, atoms); }

    // The audio thread's part of a block: the queued messages, then the DSP.
    void Perform()
    {
        for (size_t c = 0; c < noise.size(); ++c)
            inPointers[c] = noise[c].data() + next * BlockFrames();
        next = (next + 1) % kNoiseBlocks;
        maxsdk::host::setAudioThread(true);
        chain->perform(inPointers.data(), outPointers.data());
        maxsdk::host::setAudioThread(false);
    }

    // Audio time moves on; main-thread work the block left due runs before the next one.
    static void Advance()
    {
        maxsdk::host::advanceSamples(BlockFrames());
        if (maxsdk::host::mainThreadWorkDue())
            maxsdk::host::serviceMainThread();
    }

    // One block, as maxhost's renderer runs it.
    void Render()
    {
        Perform();
        Advance();
    }

    // From the next block on, every input is exact zero.
    void FeedSilence()
    {
        for (auto& channel : noise)
            std::fill(channel.begin(), channel.end(), 0.0);
    }

    // DSP switched off and on again, as the host's audio switch does (the object's "dsp64" runs
    // on this thread); the next Perform is the first block of the new chain.
    void RestartDsp()
    {
        chain.reset();
        maxsdk::host::stopDsp(object);
        std::string error;
        chain = maxsdk::host::startDsp(object, request, error);
        if (!chain)
            throw std::runtime_error(error);
    }

    double const* Output(size_t channel) const { return outputs[channel].data(); }
    long NumSources() const { return numSources; }

private:
    static std::vector<std::string> placements(long sources)
    {
        std::vector<std::string> messages;
        for (long s = 0; s < sources; ++s)
            messages.push_back(SourceMove(s, sources, 0.0));
        return messages;
    }

    long numSources;
    t_object* object = nullptr;
    maxsdk::host::DspRequest request;
    std::unique_ptr<maxsdk::host::DspChain> chain;
    std::vector<std::vector<double>> noise, outputs;
    std::vector<double*> inPointers, outPointers;
    long next = 0;
};

} // namespace zorvoverbbench
