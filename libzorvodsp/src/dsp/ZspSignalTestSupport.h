// Test aid of the mixing blocks: messages sent as the host sends them, with the console posts
// they cause, and buffers filled with reproducible signals.
#pragma once

#include "common/ZspConsoleLogCapture.h"
#include "dsp/ZspAudioBuffer.h"
#include "dsp/ZspAudioProcessorWithOscInAudioInterrupt.h"
#include "osc/ZspOscBundle.h"
#include "osc/ZspOscInterfaceTestSupport.h"
#include "osc/ZspOscMessage.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace zsp::testing
{

inline OscMessage Message(char const* line) { return OscMessage::CreateFromText(String(line)); }

struct MessageOutcome
{
    bool handled = false;
    std::vector<std::string> posts;
};

// Runs the message now (as the host does while audio is stopped) with the given flag, inside a
// bundle so that a thrown error is reported as the host reports it; whether it was handled and
// what the processor posted ("when processing ..." for unhandled or failed messages).
inline MessageOutcome Send(AudioProcessorWithOscInAudioInterrupt& processor, OscMessage const& message,
                           MessageFlag const& flag = MessageFlag::kNotify)
{
    ConsoleLogCapture const log;
    ConsoleRecorder console(processor);
    MessageOutcome outcome;
    outcome.handled = processor.ProcessOsc(OscBundle(message), flag, false);
    outcome.posts = console.Texts();
    return outcome;
}

inline MessageOutcome Send(AudioProcessorWithOscInAudioInterrupt& processor, char const* line,
                           MessageFlag const& flag = MessageFlag::kNotify)
{
    return Send(processor, Message(line), flag);
}

// Uniform values in [−1, 1) from a fixed seed.
inline void FillRandom(AudioBufferBase<float>& buffer, unsigned int seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (unsigned int c = 0; c < buffer.GetNumChannels(); ++c)
        for (unsigned long t = 0; t < buffer.GetNumSamples(); ++t)
            buffer.GetChannel(c)[t] = uniform(generator);
}

inline void Fill(AudioBufferBase<float>& buffer, float value)
{
    for (unsigned int c = 0; c < buffer.GetNumChannels(); ++c)
        for (unsigned long t = 0; t < buffer.GetNumSamples(); ++t)
            buffer.GetChannel(c)[t] = value;
}

// The gain at sample t of a ramp from a to b over the period [rampStart, rampStart + period),
// played in blocks of blockSize samples from sample 0: every piece of the period between block
// boundaries runs linearly from the gain at its first position p to the gain at p + its length
// m, reached on its last sample (one sample takes the latter). Before the period a, after it b.
inline double ChunkedRampGain(unsigned long t, unsigned long blockSize, unsigned long rampStart,
                              unsigned long period, double a, double b)
{
    if (t < rampStart)
        return a;
    if (t >= rampStart + period)
        return b;
    unsigned long const first = std::max(rampStart, t / blockSize * blockSize);
    unsigned long const last = std::min(rampStart + period, (t / blockSize + 1) * blockSize);
    double const step = (b - a) / static_cast<double>(period);
    double const start = a + step * static_cast<double>(first - rampStart);
    double const end = a + step * static_cast<double>(last - rampStart);
    unsigned long const m = last - first;
    return m == 1 ? end : start + (end - start) * static_cast<double>(t - first) / static_cast<double>(m - 1);
}

// Host connection counts: inlets first, then outlets.
inline void Connect(AudioProcessorWithOscInAudioInterrupt& processor, std::vector<short> const& counts)
{
    processor.SetInletsAndOutletsStatus(counts.data(), false);
}

} // namespace zsp::testing
