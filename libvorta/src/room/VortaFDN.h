// The feedback delay network of the late reverberation: N parallel delay lines, each read by a
// tap, filtered by a cross-faded shelf that sets its frequency-dependent decay and optionally by
// an air absorption; the filtered line outputs are the N outputs and, with the N inputs added,
// are mixed by the energy-preserving shuffle matrix and written back into the lines.
//
// FeedbackStructure owns the per-line objects and the matrix. FDNBase is the processor base of
// the network: the block algorithm, the working buffers, the flags and the input-gain ramp; its
// derived class (the late reverberation) computes every gain in `update`. Both are templates
// over the line filter and the tap; the library instantiates them with zsp::FadedHLShelf and
// zsp::TapOutEconomy only.
#pragma once

#include "common/ZspImmediateness.h"
#include "containers/ZspOwnedVector.h"
#include "delays/ZspDelayLine.h"
#include "delays/ZspTapOutEconomy.h"
#include "dsp/ZspAudioBuffer.h"
#include "dsp/ZspAudioProcessorWithOscInAudioInterrupt.h"
#include "dsp/ZspHLShelf.h"
#include "dsp/ZspRamp.h"
#include "filters/VortaAirAbsorption.h"
#include "room/VortaDelgen.h"
#include "utils/VortaShuffle.h"

#include <chrono>
#include <cstdint>

namespace Vorta
{

template <typename Filter, typename Tap>
class FeedbackStructure
{
public:
    using Milliseconds = std::chrono::duration<double, std::milli>;

    // Capacity of a new line; it grows when a longer delay is set.
    static constexpr Milliseconds InitialLineLength{300.0};

    explicit FeedbackStructure(std::uint32_t numChannels);
    ~FeedbackStructure();
    FeedbackStructure(FeedbackStructure const&) = delete;
    FeedbackStructure& operator=(FeedbackStructure const&) = delete;

    // Lines, taps, filters, air absorptions, then the matrix.
    void SetSamplerate(double samplerate);
    void SetMaxBlockSize(unsigned int maxBlockSize);
    void Clear();

    std::uint32_t GetNumChannels() const noexcept { return static_cast<std::uint32_t>(lines.Size()); }

    // Declared in this order so that destruction runs matrix, air absorptions, filters, taps,
    // lines: every tap goes before the line it reads.
    zsp::OwnedVector<zsp::Delay> lines;
    zsp::OwnedVector<Tap> taps;
    zsp::OwnedVector<Filter> filters;
    zsp::OwnedVector<AirAbsorption> airAbsorptions;
    Shuffle matrix;
};

template <typename Filter, typename Tap>
class FDNBase : public zsp::AudioProcessorWithOscInAudioInterrupt
{
public:
    using Milliseconds = std::chrono::duration<double, std::milli>;

    static constexpr Milliseconds MaximumDelayLength{1500.0};
    // The working buffers' length: the upper bound of a processing sub-block.
    static constexpr unsigned int SubBlockSize = 64;
    // The shortest line, in samples at the running rate.
    static constexpr double MinimumDelayInSamples = 64.0;
    static constexpr double InitialShortestDelay = 52.91; // ms
    // The lines hold at most ±LargestLevel in the outputs' units (what a line gives once divided
    // by the input gain): 120 dB above full scale, as large as the largest input sample the host
    // entry lets in. A tail that decays stays far below it at any input level a signal chain
    // meets; a lossless one (infinite) fed without a pause keeps adding its input for as long as
    // it plays, and is held here, so that its output stays finite over any duration.
    static constexpr double LargestLevel = zsp::AudioProcessorBase::kLargestInput;

    explicit FDNBase(std::uint32_t numChannels);
    ~FDNBase() override;

    std::uint32_t GetNumChannels() const noexcept { return structure.GetNumChannels(); }

    // Recomputes every line filter, air-absorption distance and the input-gain target.
    virtual void update(zsp::Immediateness const& immediateness) = 0;

    // The rule of every delay change: a value below 64 samples takes 64 samples, above
    // MaximumDelayLength that maximum; the shortest delay follows a smaller result; then line and
    // tap take it (at once, or gliding over their interpolation time). Returns the delay set.
    // Not a number: nothing changes.
    double SetLineDelay(unsigned int line, Milliseconds delay, zsp::Immediateness const& immediateness);
    double SetLineDelayInSamples(unsigned int line, double samples, zsp::Immediateness const& immediateness);
    // The taps' delays (targets), in ms; one line's without building the list (the audio thread
    // asks; the line below N).
    zsp::Vector<double> GetDelays() const;
    double GetLineDelay(unsigned int line) const noexcept { return structure.taps[line]->GetDelay().count(); }
    double GetMinimumLineDelay() const noexcept { return MinimumDelayInSamples * 1000.0 / GetSamplerate(); }
    // The smallest delay ever set (ms); it only decreases.
    double GetShortestDelay() const noexcept { return shortestDelay; }
    // Frames per sub-block: the shortest delay in whole samples, at most SubBlockSize.
    unsigned int GetSubBlockLength() const noexcept;

    void SetInfinite(bool enable) noexcept { infinite = enable; }
    bool IsInfinite() const noexcept { return infinite; }
    void EnableAirAbsorption(bool enable) noexcept { airEnabled = enable; }
    bool IsAirAbsorptionEnabled() const noexcept { return airEnabled; }
    double GetInputGain() const noexcept { return inputGain.GetCurrentValue(); }
    zsp::Ramp const& GetInputGainRamp() const noexcept { return inputGain; }

    FeedbackStructure<Filter, Tap>& GetStructure() noexcept { return structure; }
    FeedbackStructure<Filter, Tap> const& GetStructure() const noexcept { return structure; }

protected:
    // One host block through the network, in sub-blocks no longer than the shortest delay (so
    // that each sample written is read back exactly its line's delay later). `outputs` may be
    // `inputs`; both have N channels of the same length.
    void processBlock(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs);

    FeedbackStructure<Filter, Tap> structure;
    bool infinite = false;
    bool airEnabled = true;
    double shortestDelay = InitialShortestDelay;
    zsp::AudioBuffer<float> lineBuffer;
    zsp::AudioBuffer<float> feedbackBuffer;
    // True for the life of the object: the outputs are divided by the input gain, so the level
    // of the tail does not depend on it.
    bool normaliseOutput = true;
    zsp::Ramp inputGain;
    Delgen delayGenerator;
};

extern template class FeedbackStructure<zsp::FadedHLShelf, zsp::TapOutEconomy>;
extern template class FDNBase<zsp::FadedHLShelf, zsp::TapOutEconomy>;

} // namespace Vorta
