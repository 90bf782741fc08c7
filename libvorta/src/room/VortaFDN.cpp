/*
 * Runs a feedback delay network in sub-blocks: the taps read the lines, the filters shape what was
 * read, the outputs take it, and the same signal plus the input is mixed by the matrix and written
 * back. The sub-block is never longer than the shortest delay, so reading can come before writing.
 * SetLineDelay keeps that shortest delay up to date and processBlock relies on it. The input gain
 * scales what enters the lines and is divided out again at the output.
 */
#include "room/VortaFDN.h"

#include <algorithm>
#include <cmath>

namespace Vorta
{

// ---- FeedbackStructure ----

template <typename Filter, typename Tap>
FeedbackStructure<Filter, Tap>::FeedbackStructure(std::uint32_t numChannels) : matrix(numChannels)
{
    lines.Reserve(numChannels);
    taps.Reserve(numChannels);
    filters.Reserve(numChannels);
    airAbsorptions.Reserve(numChannels);
    for (std::uint32_t i = 0; i < numChannels; ++i)
    {
        Filter* const filter = new Filter();
        filters.PushBack(filter);
        filter->SetParameters(0.0, 0.0, 0.0, 0.0, 250.0, 4000.0, zsp::Immediateness::Immediate);
        airAbsorptions.PushBack(new AirAbsorption(2));
        // The tap keeps reading this very line. The line is allocated on its own, so its address
        // stays the same while the vectors fill.
        zsp::Delay* const line = new zsp::Delay(InitialLineLength, zsp::Delay::DefaultInterpolationMode);
        lines.PushBack(line);
        taps.PushBack(new Tap(*line));
    }
    // Nearest reading: a line read at a whole delay costs a copy, and delay changes glide.
    for (std::uint32_t i = 0; i < numChannels; ++i)
    {
        lines[i]->SetInterpolationMode(zsp::Delay::InterpolationMode::Nearest);
        lines[i]->SetInterpolationTime(zsp::Delay::DefaultInterpolationTime);
        taps[i]->SetInterpolationMode(zsp::Delay::InterpolationMode::Nearest);
        taps[i]->SetInterpolationTime(zsp::Delay::DefaultInterpolationTime);
        taps[i]->SwitchToNearestDelayValueWhenPossible(true);
    }
}

template <typename Filter, typename Tap>
FeedbackStructure<Filter, Tap>::~FeedbackStructure() = default;

template <typename Filter, typename Tap>
void FeedbackStructure<Filter, Tap>::SetSamplerate(double samplerate)
{
    for (zsp::Delay* line : lines)
        line->SetSamplerate(samplerate);
    for (Tap* tap : taps)
        tap->SetSamplerate(samplerate);
    for (Filter* filter : filters)
        filter->SetSamplerate(samplerate);
    for (AirAbsorption* air : airAbsorptions)
        air->SetSamplerate(samplerate);
    matrix.SetSamplerate(samplerate);
}

template <typename Filter, typename Tap>
void FeedbackStructure<Filter, Tap>::SetMaxBlockSize(unsigned int maxBlockSize)
{
    // Every per-line object runs on sub-blocks of up to SubBlockSize frames, even under a
    // smaller host block.
    unsigned int const frames = std::max(maxBlockSize, FDNBase<Filter, Tap>::SubBlockSize);
    // A host block of 16 frames still gives 64 here, and one of 512 gives 512.
    for (zsp::Delay* line : lines)
        line->SetMaxBlockSize(frames);
    for (Tap* tap : taps)
        tap->SetMaxBlockSize(frames);
    for (Filter* filter : filters)
        filter->SetMaxBlockSize(frames);
    for (AirAbsorption* air : airAbsorptions)
        air->SetMaxBlockSize(frames);
    // The matrix only ever mixes the network's fixed sub-block buffer; sized for it here, it
    // never resizes on the audio thread.
    matrix.SetMaxBlockSize(FDNBase<Filter, Tap>::SubBlockSize);
}

template <typename Filter, typename Tap>
void FeedbackStructure<Filter, Tap>::Clear()
{
    for (zsp::Delay* line : lines)
        line->Clear();
    for (Tap* tap : taps)
        tap->Clear();
    for (Filter* filter : filters)
        filter->Clear();
    for (AirAbsorption* air : airAbsorptions)
        air->Clear();
    matrix.Clear();
}

// ---- FDNBase ----

template <typename Filter, typename Tap>
FDNBase<Filter, Tap>::FDNBase(std::uint32_t numChannels)
    : zsp::AudioProcessorWithOscInAudioInterrupt(numChannels, numChannels),
      structure(numChannels),
      lineBuffer(numChannels, SubBlockSize),
      feedbackBuffer(numChannels, SubBlockSize),
      delayGenerator(numChannels, Delgen::DefaultMinimum, Delgen::DefaultMaximum, 0.5)
{
    // processBlock divides by this gain, so it has to hold a usable value before the first
    // `update`: it starts at 1 at once, with no ramp.
    inputGain.SetSamplerate(GetSamplerate());
    inputGain.SetValue(1.0, zsp::Immediateness::Immediate);
}

template <typename Filter, typename Tap>
FDNBase<Filter, Tap>::~FDNBase() = default;

template <typename Filter, typename Tap>
double FDNBase<Filter, Tap>::SetLineDelay(unsigned int line, Milliseconds delay,
                                          zsp::Immediateness const& immediateness)
{
    double value = delay.count();
    // NaN would pass both comparisons below as false and reach the line, so it is turned away
    // first and the current delay is returned.
    if (std::isnan(value))
        return structure.taps[line]->GetDelay().count();
    double const minimum = GetMinimumLineDelay();
    // At 48 kHz the minimum is 1.333 ms, so 0.5 ms becomes 1.333 and 2000 ms becomes 1500.
    if (value < minimum)
        value = minimum;
    else if (value > MaximumDelayLength.count())
        value = MaximumDelayLength.count();
    // Compared after the limits are applied. The value is not raised again when a line gets
    // longer, because a gliding tap may still be reading at its old, shorter delay.
    if (value < shortestDelay)
        shortestDelay = value;
    // Line and tap must get the same value: the line makes room for the delay, the tap reads at it
    // and is what GetDelays reports.
    structure.lines[line]->SetDelay(Milliseconds(value), immediateness);
    structure.taps[line]->SetDelay(Milliseconds(value), immediateness);
    return value;
}

template <typename Filter, typename Tap>
double FDNBase<Filter, Tap>::SetLineDelayInSamples(unsigned int line, double samples,
                                                   zsp::Immediateness const& immediateness)
{
    // Uses the running rate and the same limits: 4800 samples at 48 kHz are 100 ms, while 32
    // samples end up as 64.
    return SetLineDelay(line, Milliseconds(samples * 1000.0 / GetSamplerate()), immediateness);
}

template <typename Filter, typename Tap>
zsp::Vector<double> FDNBase<Filter, Tap>::GetDelays() const
{
    zsp::Vector<double> delays(GetNumChannels());
    for (unsigned int i = 0; i < GetNumChannels(); ++i)
        delays[i] = structure.taps[i]->GetDelay().count();
    return delays;
}

template <typename Filter, typename Tap>
unsigned int FDNBase<Filter, Tap>::GetSubBlockLength() const noexcept
{
    // The shortest delay is kept in milliseconds, so its length in samples follows the rate: 1.333
    // ms is 64 samples at 48 kHz but 58 at 44.1 kHz.
    double const samples = std::floor(shortestDelay * 0.001 * GetSamplerate());
    // Written as a negation so that NaN also ends here. The result is at least 1, since a length
    // of 0 would keep processBlock from ever advancing.
    if (!(samples >= 1.0))
        return 1;
    return samples >= SubBlockSize ? SubBlockSize : static_cast<unsigned int>(samples);
}

template <typename Filter, typename Tap>
void FDNBase<Filter, Tap>::processBlock(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs)
{
    unsigned int const numChannels = GetNumChannels();
    unsigned long const numFrames = inputs.GetNumSamples();
    unsigned long const subBlock = GetSubBlockLength();

    for (unsigned long offset = 0; offset < numFrames;)
    {
        // With sub-blocks of 64, a host block of 100 frames runs as 64 and then 36.
        unsigned long const n = std::min(subBlock, numFrames - offset);
        // The gain read before the advance serves the whole sub-block.
        double const x = inputGain.GetCurrentValue();
        inputGain.Advance(n);

        if (numChannels == 0)
        {
            structure.matrix.Process(feedbackBuffer, feedbackBuffer);
            offset += n;
            continue;
        }

        // With a gain of 0.5 the lines hold half the input's level and the output is doubled
        // again. The gain must not be zero here.
        float const outputGain = normaliseOutput ? static_cast<float>(1.0 / x) : 1.0f;
        float const gain = static_cast<float>(x);
        for (unsigned int i = 0; i < numChannels; ++i)
        {
            float* const line = lineBuffer.GetChannel(i);
            // Reads before this sub-block is written. That works because n does not exceed the
            // shortest delay, so the samples wanted are already in the line.
            structure.taps[i]->Process(line, n);
            structure.filters[i]->Process(line, line, n);
            if (airEnabled)
                structure.airAbsorptions[i]->Process(line, line, n);
            // Input before output: the two may share their samples.
            float const* const in = inputs.GetChannel(i) + offset;
            float* const out = outputs.GetChannel(i) + offset;
            float* const feedback = feedbackBuffer.GetChannel(i);
            for (unsigned long t = 0; t < n; ++t)
                feedback[t] = in[t] * gain + line[t];
            // The output is the filtered line alone; the input is heard only after it has passed
            // through a line.
            for (unsigned long t = 0; t < n; ++t)
                out[t] = line[t] * outputGain;
        }
        // Runs after the channel loop because it needs the feedback of each line. It mixes the
        // full buffer, but only the first n frames are written below.
        structure.matrix.Process(feedbackBuffer, feedbackBuffer);
        // The bound is scaled by the gain because the output is divided by it: at 0.5 the lines
        // stop at half of LargestLevel, which comes out as LargestLevel.
        float const largest = static_cast<float>(LargestLevel * x);
        for (unsigned int i = 0; i < numChannels; ++i)
        {
            float* const feedback = feedbackBuffer.GetChannel(i);
            for (unsigned long t = 0; t < n; ++t)
                feedback[t] = std::clamp(feedback[t], -largest, largest);
            // Writes at the current position, then moves it by the same n, so the next sub-block
            // continues without a gap or overlap.
            structure.lines[i]->TapIn(feedback, n, 0);
            structure.lines[i]->AdvanceWriteIndex(n);
        }
        offset += n;
    }
}

// The member definitions are in this source file, so another filter or tap type needs its own pair
// of lines here and in the header.
template class FeedbackStructure<zsp::FadedHLShelf, zsp::TapOutEconomy>;
template class FDNBase<zsp::FadedHLShelf, zsp::TapOutEconomy>;

} // namespace Vorta
