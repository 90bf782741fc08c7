// Direct-form FIR whose coefficient changes glide: every tap moves linearly from its old value to
// its new one over the cross-fade time (advanced every third sample), and the filter always runs
// with the taps of the moment. The multichannel bank gives each channel its own taps and one
// common glide time.
#pragma once

#include "containers/ZspVector.h"
#include "containers/ZspVectorSpan.h"
#include "dsp/ZspAudioProcessorWithOscInAudioInterrupt.h"
#include "dsp/ZspMultichannelProcessor.h"
#include "dsp/ZspRamp.h"

#include <chrono>
#include <cstdint>

namespace zsp
{

class FirXfadingTaps : public AudioProcessorWithOscInAudioInterrupt
{
public:
    using Milliseconds = std::chrono::duration<double, std::milli>;
    static constexpr double DefaultCrossFadeTime = 5.0; // milliseconds

    // order + 1 taps, all 0 (silence), glide time DefaultCrossFadeTime.
    explicit FirXfadingTaps(unsigned int order = 1);
    ~FirXfadingTaps() override;

    // Every tap to 0 at once.
    void clearTaps();
    // Glide to the values (Ramped, over the glide time) or jump (Immediate, or a glide time of 0).
    // A list of another length first changes the number of taps to it.
    void SetCoefficients(VectorSpan<double const> coefficients, Immediateness const& immediateness);
    // Taps resized (values kept up to the shorter length, new ones 0); the history keeps its
    // newest samples in their order.
    void SetNumCoefficients(unsigned int n);
    unsigned int GetNumCoefficients() const noexcept { return taps.GetNumRamps(); }
    // What SetNumCoefficients keeps, taken from `other` into taps already sized (made off the
    // audio thread for a new length): the other's taps of the moment (up to the shorter length,
    // the rest 0, no glide) and its newest samples in their order. Allocates nothing.
    void TakeStateOf(FirXfadingTaps const& other) noexcept;
    void SetCrossFadeTime(Milliseconds const& time) noexcept { taps.SetTimeConstant(time); }
    Milliseconds GetCrossFadeTime() const noexcept { return taps.GetTimeConstant(); }
    MultiRamp const& GetTaps() const noexcept { return taps; }

    // Inlet 0 and outlet 0 connected: channel 0; otherwise Process silences, ProcessAdding skips.
    void Process(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs) override;
    void ProcessAdding(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs) override;
    // y[n] = Σ h[k]·x[n − k]: each product in double precision, the running sum rounded to single
    // precision after each addition; the taps glide by 3 samples before samples 0, 3, 6, … of
    // the call.
    void Process(float* out, float const* in, unsigned long n) noexcept;
    void ProcessAdding(float* out, float const* in, unsigned long n) noexcept;

protected:
    void setSamplerate(double samplerate) override;
    // Empties the history; taps and glide stay.
    void clearState() override;

private:
    template <bool adding>
    void process(float* out, float const* in, unsigned long n) noexcept;
    // Taps that do not glide during the call: the same sums, sample by sample in the same order,
    // computed for several outputs side by side on a linear copy of the history.
    template <bool adding>
    void processSteady(float* out, float const* in, unsigned long n) noexcept;

    // Samples per pass of the steady path: the linear copy holds the history and one pass.
    static constexpr unsigned long SteadyPass = 256;

    MultiRamp taps;
    std::uint32_t writeIndex = 0;
    Vector<float> history;
    // The newest (taps − 1) samples, oldest first, then one pass of input (steady path only).
    Vector<float> linear;
};

class MultiFirXfadingTaps : public MultichannelProcessor<FirXfadingTaps>
{
public:
    explicit MultiFirXfadingTaps(unsigned int numChannels);
    ~MultiFirXfadingTaps() override;

    // The channel's taps glide to the values (h[0] first) over the glide time; a list of another
    // length changes the channel's number of taps first.
    void SetCoefficients(unsigned int channel, VectorSpan<double const> coefficients);
    void SetNumCoefficients(unsigned int channel, unsigned int n);
    void SetCrossFadeTime(FirXfadingTaps::Milliseconds const& time);
    // Channel 0's; DefaultCrossFadeTime without channels.
    FirXfadingTaps::Milliseconds GetCrossFadeTime() const;

    FirXfadingTaps& GetChannel(unsigned int channel) noexcept { return *processors[channel]; }
};

} // namespace zsp
