#include "dsp/ZspMatrixMixing.h"

#include "math/ZspArray.h"
#include "osc/ZspOscMessage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zsp::MatrixMixing
{

namespace
{

// Frames mixed per pass: the inputs' slices of one pass stay in the first-level cache while
// every output row is built from them.
constexpr unsigned long kFramesPerPass = 256;

} // namespace

bool IsContiguous(AudioBufferBase<float> const& buffer) noexcept
{
    return buffer.IsMemoryOwned() || buffer.GetNumChannels() < 2 || buffer.GetNumSamples() == 0 ||
           buffer.AreChannelsContiguous();
}

bool IsDense(Vector<double> const& gains) noexcept
{
    if (gains.IsEmpty())
        return false;
    unsigned long const significant = static_cast<unsigned long>(
        std::count_if(gains.begin(), gains.end(), [](double g) { return std::fabs(g) > kNegligibleGain; }));
    return static_cast<double>(significant) / static_cast<double>(gains.Size()) > 0.75;
}

void MultiplyTransposed(AudioBufferBase<float>& out, unsigned long outOffset, AudioBufferBase<float> const& in,
                        unsigned long inOffset, float const* gains, unsigned int numOutputs,
                        unsigned int numInputs, unsigned long numFrames) noexcept
{
    for (unsigned long first = 0; first < numFrames; first += kFramesPerPass)
    {
        unsigned long const count = std::min(kFramesPerPass, numFrames - first);
        for (unsigned int m = 0; m < numOutputs; ++m)
        {
            float* const row = out.GetChannel(m) + outOffset + first;
            if (numInputs == 0)
            {
                std::memset(row, 0, count * sizeof(float));
                continue;
            }
            Array::Mul(row, in.GetChannel(0) + inOffset + first, gains[m], count);
            for (unsigned int k = 1; k < numInputs; ++k)
                Array::MulAdd(row, in.GetChannel(k) + inOffset + first, gains[k * numOutputs + m], count);
        }
    }
}

void AddCells(AudioBufferBase<float>& out, AudioBufferBase<float> const& in, Vector<double> const& gains,
              unsigned int numInputs, unsigned int numOutputs, unsigned long numFrames) noexcept
{
    for (unsigned int i = 0; i < numInputs; ++i)
        for (unsigned int j = 0; j < numOutputs; ++j)
        {
            double const g = gains[static_cast<unsigned long>(i) * numOutputs + j];
            if (std::fabs(g) > kNegligibleGain)
                Array::MulAdd(out.GetChannel(j), in.GetChannel(i), static_cast<float>(g), numFrames);
        }
}

double DecibelsToGain(double decibels) noexcept { return std::pow(10.0, decibels / 20.0); }

bool ReadCount(OscMessage const& message, unsigned long long& count) noexcept
{
    if (!message.CheckArgumentsFormat("u", true))
        return false;
    OscArgument const& argument = message.GetArgument(0);
    switch (argument.GetType())
    {
    case 'i':
        count = static_cast<unsigned long long>(argument.GetInt32());
        break;
    case 'h':
        count = static_cast<unsigned long long>(argument.GetInt64());
        break;
    default:
        count = static_cast<unsigned long long>(argument.GetValueAsDouble());
        break;
    }
    return true;
}

bool ReadNumber(OscMessage const& message, double& value) noexcept
{
    if (message.GetNumArguments() != 1 || !message.GetArgument(0).IsNumber())
        return false;
    value = message.GetArgument(0).GetValueAsDouble();
    return true;
}

} // namespace zsp::MatrixMixing
