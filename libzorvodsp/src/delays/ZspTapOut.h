// One extra reader of a zsp::Delay: its own delay with its own glide, interpolation mode and
// allpass state, reading a line that its owner writes. The line must outlive the reader.
#pragma once

#include "common/ZspImmediateness.h"
#include "delays/ZspDelayLine.h"
#include "dsp/ZspRamp.h"

namespace zsp
{

class TapOut
{
public:
    using Milliseconds = Delay::Milliseconds;
    using InterpolationMode = Delay::InterpolationMode;

    // Nearest, 30 ms, delay 0, at 44100 Hz until told otherwise.
    explicit TapOut(Delay& line) noexcept : m_line(line) {}
    virtual ~TapOut() = default;
    TapOut(TapOut const&) = delete;
    TapOut& operator=(TapOut const&) = delete;

    // Negative (and not-a-number) delays are ignored. A delay beyond the line's maximum raises
    // it. Immediateness 0 jumps; any other value glides over the interpolation time.
    void SetDelay(Milliseconds delay, Immediateness const& immediateness);
    Milliseconds GetDelay() const noexcept { return Milliseconds(m_ramp.GetTargetValue() * 1000.0 / m_samplerate); }
    double GetDelayInSamples() const noexcept { return m_ramp.GetTargetValue(); }
    bool IsGliding() const noexcept { return m_ramp.IsRamping(); }

    // Keeps the delay in ms: the new length in samples is reached by a glide.
    void SetSamplerate(double samplerate);
    double GetSamplerate() const noexcept { return m_samplerate; }

    void SetInterpolationMode(InterpolationMode const& mode) noexcept { m_mode = mode; }
    InterpolationMode GetInterpolationMode() const noexcept { return m_mode; }
    // Stored from 0 up; 0 makes later changes immediate.
    void SetInterpolationTime(Milliseconds time) noexcept;
    Milliseconds GetInterpolationTime() const noexcept { return Milliseconds(m_interpolationTime); }

    float GetAllpassState() const noexcept { return m_allpassState; }
    void SetAllpassState(float state) noexcept { m_allpassState = state; }
    void Clear() noexcept { m_allpassState = 0.0f; }

    // n samples from the line at the tap's delay (per sample while its glide runs), the first
    // one `offset` samples after the write index. Neither writes the line nor moves its write
    // index.
    void Process(float* out, unsigned long n, unsigned long offset = 0)
    {
        m_line.ReadWithRamp(out, n, m_ramp, m_mode, m_allpassState, offset);
    }

    Delay& GetLine() noexcept { return m_line; }
    Ramp const& GetRamp() const noexcept { return m_ramp; }
    // The kernel weights of the reader's fixed reads, for an owner that reads it itself
    // (Delay::TapOutScaledPieces).
    Delay::WeightCache& GetWeightCache() noexcept { return m_weights; }

private:
    Delay& m_line;
    double m_samplerate = 44100.0;
    InterpolationMode m_mode = InterpolationMode::Nearest;
    double m_interpolationTime = Delay::DefaultInterpolationTime.count(); // ms
    Ramp m_ramp;                                                          // the delay in samples
    float m_allpassState = 0.0f;
    Delay::WeightCache m_weights;
};

} // namespace zsp
