// Economy readers of a delay line (see delays/ZspDelayEconomy.h for the switching rule):
// TapOutEconomy is one tap of a line written by its owner (the feedback-delay network writes
// with zsp::Delay::TapIn and moves the write index itself); MultiTapOutEconomy reads one input
// at N delays, the early-reflection stage of the reverberation network.
#pragma once

#include "containers/ZspOwnedVector.h"
#include "delays/ZspDelayLine.h"
#include "delays/ZspTapOut.h"
#include "dsp/ZspAudioProcessorWithOscInAudioInterrupt.h"

namespace zsp
{

class TapOutEconomy
{
public:
    using Milliseconds = Delay::Milliseconds;
    using InterpolationMode = Delay::InterpolationMode;

    // Nearest, 30 ms, delay 0, 44100 Hz, switching on. The line must outlive the tap.
    explicit TapOutEconomy(Delay& line) noexcept : m_tap(line) {}
    virtual ~TapOutEconomy() = default;
    TapOutEconomy(TapOutEconomy const&) = delete;
    TapOutEconomy& operator=(TapOutEconomy const&) = delete;

    // Off: the requested mode is used at once and always.
    void SwitchToNearestDelayValueWhenPossible(bool enable) noexcept;
    bool IsSwitchingToNearestDelayValueWhenPossible() const noexcept { return m_switchToNearest; }

    // Requested and current mode.
    void SetInterpolationMode(InterpolationMode const& mode) noexcept;
    InterpolationMode GetRequestedInterpolationMode() const noexcept { return m_requestedMode; }
    InterpolationMode GetInterpolationMode() const noexcept { return m_tap.GetInterpolationMode(); }
    // From 0 up; 0 makes later changes immediate.
    void SetInterpolationTime(Milliseconds time) noexcept { m_tap.SetInterpolationTime(time); }
    Milliseconds GetInterpolationTime() const noexcept { return m_tap.GetInterpolationTime(); }

    // zsp::TapOut::SetDelay, then the requested mode comes back.
    void SetDelay(Milliseconds delay, Immediateness const& immediateness);
    Milliseconds GetDelay() const noexcept { return m_tap.GetDelay(); }
    double GetDelayInSeconds() const noexcept { return m_tap.GetDelayInSamples() / m_tap.GetSamplerate(); }
    void SetSamplerate(double samplerate);
    void SetMaxBlockSize(unsigned int) noexcept { restoreRequestedMode(); }
    void Clear() noexcept { m_tap.Clear(); }

    // The switching rule, then n samples from the line (nothing written, index unmoved).
    void Process(float* out, unsigned long n);

    TapOut& GetTap() noexcept { return m_tap; }
    TapOut const& GetTap() const noexcept { return m_tap; }

private:
    void restoreRequestedMode() noexcept { m_tap.SetInterpolationMode(m_requestedMode); }

    InterpolationMode m_requestedMode = InterpolationMode::Nearest;
    TapOut m_tap; // its mode is the current mode
    bool m_switchToNearest = true;
};

class MultiTapOutEconomy : public AudioProcessorWithOscInAudioInterrupt
{
public:
    using Milliseconds = Delay::Milliseconds;
    using InterpolationMode = Delay::InterpolationMode;

    MultiTapOutEconomy(unsigned int numTaps, Milliseconds maxDelay = Delay::DefaultDelayLineLength);
    ~MultiTapOutEconomy() override;

    unsigned int GetNumTaps() const noexcept { return static_cast<unsigned int>(m_taps.Size()); }
    // New taps read like tap 0 does now (mode and interpolation time) with a 0 ms delay; the
    // number of outputs follows (which clears the line).
    void SetNumDelays(unsigned int numTaps);
    // Tap indices are below the number of taps (not checked).
    TapOutEconomy& GetTap(unsigned int index) noexcept { return *m_taps[index]; }
    Delay& GetLine() noexcept { return m_line; }

    // The line's mode and every tap's requested and current mode.
    void SetInterpolationMode(InterpolationMode const& mode) noexcept;
    // The last mode set through SetInterpolationMode.
    String GetInterpolationModeAsString() const { return m_line.GetInterpolationModeAsString(); }
    Milliseconds GetInterpolationTime() const noexcept { return m_line.GetInterpolationTime(); }
    // The line takes a positive time, the taps any time from 0 up.
    void SetInterpolationTime(Milliseconds time) noexcept;
    void SetDelay(unsigned int tap, Milliseconds delay, Immediateness const& immediateness);
    void SetDelayInSamples(unsigned int tap, double samples, Immediateness const& immediateness);
    Milliseconds GetDelay(unsigned int tap) const noexcept { return m_taps[tap]->GetDelay(); }
    Vector<double> GetDelays() const;
    void SwitchToNearestDelayValueWhenPossible(bool enable) noexcept;

    void Process(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs) override;
    // Inlet 0 inactive (auto-mute): silence, the line neither written nor advanced. Outlets that
    // are not connected are left untouched and their taps' glides wait.
    void Process(AudioBufferBase<float>& outputs, float const* in, unsigned long n);

    String GetOutletDescription(int index, PatchCordType const& cord) const override;

protected:
    void setSamplerate(double samplerate) override;
    void setMaxBlockSize(unsigned int maxBlockSize) override;
    void clearState() override;

private:
    Delay m_line; // a sub-processor
    OwnedVector<TapOutEconomy> m_taps;
};

} // namespace zsp
