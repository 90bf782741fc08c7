// Linear moves of parameter values, so that changes in the audio path do not click.
//
// Ramp moves one value at audio rate: each Process call writes one value per sample. MultiRamp
// moves a set of values at block rate: the caller advances them by a number of samples and
// reads the values reached. Both time their ramps in samples from a time in milliseconds and
// keep that time in milliseconds when the sample rate changes. A ramp belongs to one processor
// and is used from one thread at a time; processing and advancing never allocate.
#pragma once

#include "common/ZspImmediateness.h"
#include "containers/ZspVector.h"
#include "containers/ZspVectorSpan.h"

#include <chrono>
#include <cstdint>

namespace zsp
{

class Ramp
{
public:
    using Milliseconds = std::chrono::duration<double, std::milli>;

    Ramp() noexcept = default;
    virtual ~Ramp() = default;

    // Used by later Ramped changes; negative times count as 0.
    void SetTimeConstant(Milliseconds const& time) noexcept;
    // Immediate: jumps to the value and stops any ramp. Ramped: a fresh ramp from the value
    // reached so far over the whole time constant (immediate when the time constant is 0).
    void SetValue(double value, Immediateness const& immediateness) noexcept;
    // Stores the time (negative as 0) as the time constant; exactly 0 is an immediate change,
    // anything else a ramp over the stored time.
    void Start(double value, Milliseconds const& time) noexcept;
    // Keeps a running ramp's target and remaining time in milliseconds.
    void SetSamplerate(double samplerate) noexcept;

    // Writes `count` samples and advances: one linear run from the last value written (repeated
    // as the first sample) to the value the samples' increments reach, then the target held.
    void Process(float* output, unsigned long count) noexcept;
    void Process(double* output, unsigned long count) noexcept;
    // Advances by `count` samples without writing them (block-rate users): the value moves by
    // the increments of the samples left, and lands exactly on the target when none remain.
    void Advance(unsigned long count) noexcept;

    double GetCurrentValue() const noexcept { return m_currentValue; }
    double GetTargetValue() const noexcept { return m_targetValue; }
    double GetStartValue() const noexcept { return m_startValue; }
    double GetIncrement() const noexcept { return m_increment; }
    double GetSamplerate() const noexcept { return m_samplerate; }
    Milliseconds GetTimeConstant() const noexcept { return Milliseconds(m_timeConstant); }
    std::uint64_t GetRemainingSamples() const noexcept { return m_remainingSamples; }
    std::uint64_t GetRampSamples() const noexcept { return m_rampSamples; }
    bool IsRamping() const noexcept { return m_remainingSamples != 0; }
    // Not ramping, and standing at exactly its target (a ramp that ended with a block of Process
    // stands a rounding step beside it until the next call).
    bool RestsAtTarget() const noexcept { return m_remainingSamples == 0 && m_currentValue == m_targetValue; }

private:
    void jumpTo(double value) noexcept;
    void startRamp(double value) noexcept;
    template <typename Sample>
    void process(Sample* output, unsigned long count) noexcept;

    double m_startValue = 0.0;
    double m_currentValue = 0.0;
    double m_targetValue = 0.0;
    double m_increment = 0.0;
    double m_samplerate = 44100.0;
    std::uint64_t m_remainingSamples = 0;
    std::uint64_t m_rampSamples = 0;
    double m_timeConstant = 30.0; // milliseconds
};

class MultiRamp
{
public:
    using Milliseconds = std::chrono::duration<double, std::milli>;

    explicit MultiRamp(unsigned int numRamps);
    virtual ~MultiRamp() = default;

    // Entries that remain keep their values; new entries are 0.
    void SetNumRamps(unsigned int numRamps);
    unsigned int GetNumRamps() const noexcept { return m_numRamps; }

    // Stored as given; a time that is not positive makes Ramped changes immediate.
    void SetTimeConstant(Milliseconds const& time) noexcept { m_timeConstant = time.count(); }
    Milliseconds GetTimeConstant() const noexcept { return Milliseconds(m_timeConstant); }
    void SetSamplerate(double samplerate) noexcept;

    // One value per ramp. A list of another length first resizes the ramps to it (new entries
    // start at 0), so no entry is ever read beyond the list.
    void SetValues(VectorSpan<double const> values, Immediateness const& immediateness);
    void SetValues(VectorSpan<double> values, Immediateness const& immediateness)
    {
        SetValues(VectorSpan<double const>(values.Data(), values.Size()), immediateness);
    }
    void SetValues(Vector<double> const& values, Immediateness const& immediateness)
    {
        SetValues(VectorSpan<double const>(values.Data(), values.Size()), immediateness);
    }

    // Every entry at once to its value, the number of entries kept: values beyond it are left
    // out, entries beyond the values go to 0. Allocates nothing.
    void SetValuesAtOnceKeepingCount(VectorSpan<double const> values) noexcept;

    // Advances every value by numSamples samples (one scaled vector addition) and returns them;
    // the last advance of a ramp lands exactly on the targets.
    Vector<double>& GetValues(unsigned long numSamples) noexcept;
    void Advance(unsigned long numSamples) noexcept;
    bool IsRamping() const noexcept { return m_remainingSamples != 0; }

    Vector<double> const& GetCurrentValues() const noexcept { return m_currentValues; }
    Vector<double> const& GetTargetValues() const noexcept { return m_targetValues; }
    Vector<double> const& GetIncrements() const noexcept { return m_increments; }
    std::uint64_t GetRemainingSamples() const noexcept { return m_remainingSamples; }
    std::uint64_t GetRampSamples() const noexcept { return m_rampSamples; }

private:
    void applyImmediately(VectorSpan<double const> values) noexcept;

    double m_samplerate = 44100.0;
    unsigned int m_numRamps = 0;
    Vector<double> m_startValues;
    Vector<double> m_currentValues;
    Vector<double> m_targetValues;
    Vector<double> m_increments;
    std::uint64_t m_rampSamples = 0;
    std::uint64_t m_remainingSamples = 0;
    double m_timeConstant = 30.0; // milliseconds
};

} // namespace zsp
