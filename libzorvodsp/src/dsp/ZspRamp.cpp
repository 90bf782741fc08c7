/*
 * Times linear moves in whole samples: setting a value fixes a start, a target, a sample count and
 * a per-sample increment, and later calls consume that count. Ramp either writes the samples or
 * just advances; MultiRamp shares one count among its entries, so they arrive together. A rate
 * change rescales the counts and derives the increments again from the distance left. Neither
 * class locks, so setting and advancing must not overlap between threads.
 */
#include "dsp/ZspRamp.h"

#include "math/ZspArray.h"

#include <algorithm>
#include <cmath>

namespace zsp
{

namespace
{

// Samples in `milliseconds` at `samplerate`, to the nearest integer; 0 for a time that is not
// positive (a negative count would otherwise wrap to an endless ramp).
std::uint64_t RampLength(double milliseconds, double samplerate) noexcept
{
    // 30 ms at 44100 Hz gives 1323 samples, while 0.01 ms gives 0.441 and rounds to 0, so callers
    // must handle a zero length even for a positive time.
    long long const samples = std::llrint(milliseconds * 0.001 * samplerate);
    return samples > 0 ? static_cast<std::uint64_t>(samples) : 0;
}

// The same duration at a new rate.
std::uint64_t Rescaled(std::uint64_t samples, double oldRate, double newRate) noexcept
{
    return RampLength(static_cast<double>(samples) * 1000.0 / oldRate, newRate);
}

// m samples from `first` to `last` (m ≥ 2): one step computed once, the last sample exact.
template <typename T>
void LinearRun(T* output, T first, T last, unsigned long m) noexcept
{
    // The run includes both ends, so it has m - 1 intervals: 1 to 0 over 64 samples steps by
    // -1/63. With m = 1 this would divide by zero.
    T const step = (last - first) / static_cast<T>(m - 1);
    for (unsigned long i = 0; i + 1 < m; ++i)
        output[i] = first + static_cast<T>(i) * step;
    output[m - 1] = last;
}

} // namespace

// ---- Ramp ----

void Ramp::SetTimeConstant(Milliseconds const& time) noexcept
{
    m_timeConstant = std::max(time.count(), 0.0);
}

// Clearing both counts matters: a ramp length left over would be re-armed by the next change of
// sample rate.
void Ramp::jumpTo(double value) noexcept
{
    m_startValue = m_currentValue = m_targetValue = value;
    m_increment = 0.0;
    m_remainingSamples = m_rampSamples = 0;
}

// Leaves the current value untouched, so a change during a ramp continues without a jump; 0 to 1
// in 10 ms at 1000 Hz is 10 samples of 0.1.
void Ramp::startRamp(double value) noexcept
{
    m_startValue = m_currentValue;
    m_targetValue = value;
    m_rampSamples = m_remainingSamples = RampLength(m_timeConstant, m_samplerate);
    // A ramp of 0 samples jumps to the target at the next Process; its increment is unused.
    m_increment = m_rampSamples != 0 ? (m_targetValue - m_currentValue) / static_cast<double>(m_rampSamples) : 0.0;
}

void Ramp::SetValue(double value, Immediateness const& immediateness) noexcept
{
    if (!IsRamped(immediateness) || m_timeConstant == 0.0)
        jumpTo(value);
    else
        startRamp(value);
}

void Ramp::Start(double value, Milliseconds const& time) noexcept
{
    SetTimeConstant(time);
    // Tests the time as given, not as stored: -5 ms is stored as 0 but takes the other branch, and
    // the value then moves at the next Process or Advance of at least one sample.
    if (time.count() == 0.0)
        jumpTo(value);
    else
        startRamp(value);
}

void Ramp::SetSamplerate(double samplerate) noexcept
{
    if (samplerate == m_samplerate)
        return;
    double const oldRate = m_samplerate;
    m_samplerate = samplerate;
    m_rampSamples = Rescaled(m_rampSamples, oldRate, samplerate);
    // A finished ramp is re-armed toward its target, which holds a value that had arrived.
    m_remainingSamples = m_remainingSamples != 0 ? Rescaled(m_remainingSamples, oldRate, samplerate) : m_rampSamples;
    // The distance left is spread over the new count: 240 samples left at 48 kHz become 480 at 96
    // kHz, with the increment halved.
    if (m_remainingSamples != 0)
        m_increment = (m_targetValue - m_currentValue) / static_cast<double>(m_remainingSamples);
}

template <typename Sample>
void Ramp::process(Sample* output, unsigned long count) noexcept
{
    while (count != 0 && m_remainingSamples != 0)
    {
        // m uses up either the block or the ramp, so this body runs at most once per call.
        unsigned long const m = static_cast<unsigned long>(std::min<std::uint64_t>(count, m_remainingSamples));
        double const end = m_currentValue + static_cast<double>(m) * m_increment;
        if (m == 1)
            output[0] = static_cast<Sample>(end);
        else
            LinearRun<Sample>(output, static_cast<Sample>(m_currentValue), static_cast<Sample>(end), m);
        m_currentValue = end;
        m_remainingSamples -= m;
        output += m;
        count -= m;
    }
    // With 3 ramp samples left and a block of 8, the last 5 land here and hold the exact target,
    // free of the rounding in the summed increments.
    if (count != 0)
    {
        m_currentValue = m_targetValue;
        Array::Fill(output, static_cast<Sample>(m_targetValue), count);
    }
}

void Ramp::Advance(unsigned long count) noexcept
{
    // Zero samples must not complete a pending ramp of length 0, which matches process.
    if (count == 0)
        return;
    if (m_remainingSamples == 0)
    {
        m_currentValue = m_targetValue; // as Process: a ramp of 0 samples arrives at once
        return;
    }
    std::uint64_t const m = std::min<std::uint64_t>(count, m_remainingSamples);
    m_currentValue += static_cast<double>(m) * m_increment;
    m_remainingSamples -= m;
    if (m_remainingSamples == 0)
        m_currentValue = m_targetValue;
}

void Ramp::Process(float* output, unsigned long count) noexcept { process(output, count); }
void Ramp::Process(double* output, unsigned long count) noexcept { process(output, count); }

// ---- MultiRamp ----

MultiRamp::MultiRamp(unsigned int numRamps)
{
    SetNumRamps(numRamps);
}

void MultiRamp::SetNumRamps(unsigned int numRamps)
{
    if (numRamps == m_numRamps)
        return;
    m_startValues.Resize(numRamps);
    m_currentValues.Resize(numRamps);
    m_targetValues.Resize(numRamps);
    m_increments.Resize(numRamps);
    m_numRamps = numRamps;
}

void MultiRamp::SetSamplerate(double samplerate) noexcept
{
    if (samplerate == m_samplerate)
        return;
    double const oldRate = m_samplerate;
    m_samplerate = samplerate;
    m_rampSamples = Rescaled(m_rampSamples, oldRate, samplerate);
    m_remainingSamples = m_remainingSamples != 0 ? Rescaled(m_remainingSamples, oldRate, samplerate) : m_rampSamples;
    if (m_remainingSamples != 0)
        for (unsigned int i = 0; i < m_numRamps; ++i)
            m_increments[i] = (m_targetValues[i] - m_currentValues[i]) / static_cast<double>(m_remainingSamples);
}

// The copies are sized by the list, so it must have m_numRamps entries; SetValues resizes before
// calling.
void MultiRamp::applyImmediately(VectorSpan<double const> values) noexcept
{
    std::copy(values.begin(), values.end(), m_startValues.begin());
    std::copy(values.begin(), values.end(), m_currentValues.begin());
    std::copy(values.begin(), values.end(), m_targetValues.begin());
    std::fill(m_increments.begin(), m_increments.end(), 0.0);
    m_rampSamples = m_remainingSamples = 0;
}

void MultiRamp::SetValuesAtOnceKeepingCount(VectorSpan<double const> values) noexcept
{
    for (unsigned int i = 0; i < m_numRamps; ++i)
    {
        // With 4 ramps and 2 values, entries 2 and 3 get 0.
        double const v = i < values.Size() ? values[i] : 0.0;
        m_startValues[i] = m_currentValues[i] = m_targetValues[i] = v;
        m_increments[i] = 0.0;
    }
    m_rampSamples = m_remainingSamples = 0;
}

void MultiRamp::SetValues(VectorSpan<double const> values, Immediateness const& immediateness)
{
    if (values.Size() != m_numRamps)
        SetNumRamps(static_cast<unsigned int>(values.Size()));

    if (!IsRamped(immediateness) || m_timeConstant == 0.0)
    {
        applyImmediately(values);
        return;
    }
    std::uint64_t const length = RampLength(m_timeConstant, m_samplerate);
    // Without this exit a time too short for one sample, or a negative one, which is stored
    // unclamped here, would divide by zero below.
    if (length == 0)
    {
        applyImmediately(values);
        return;
    }
    std::copy(m_currentValues.begin(), m_currentValues.end(), m_startValues.begin());
    std::copy(values.begin(), values.end(), m_targetValues.begin());
    m_rampSamples = m_remainingSamples = length;
    for (unsigned int i = 0; i < m_numRamps; ++i)
        m_increments[i] = (m_targetValues[i] - m_currentValues[i]) / static_cast<double>(m_rampSamples);
}

void MultiRamp::Advance(unsigned long numSamples) noexcept
{
    if (m_remainingSamples == 0)
        return;
    // Capping at the samples left prevents overshoot: 64 asked with 12 left moves each value by 12
    // increments.
    std::uint64_t const m = std::min<std::uint64_t>(numSamples, m_remainingSamples);
    Array::MulAdd(m_currentValues.Data(), m_increments.Data(), static_cast<double>(m), m_numRamps);
    m_remainingSamples -= m;
    if (m_remainingSamples == 0)
        std::copy(m_targetValues.begin(), m_targetValues.end(), m_currentValues.begin());
}

// Hands out the live vector, not a copy: the next advance changes what the caller sees.
Vector<double>& MultiRamp::GetValues(unsigned long numSamples) noexcept
{
    Advance(numSamples);
    return m_currentValues;
}

} // namespace zsp
