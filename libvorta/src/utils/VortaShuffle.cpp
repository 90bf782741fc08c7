/*
 * Mixes N input channels through an energy-preserving matrix and writes them, permuted and scaled,
 * to the outputs. The constructor derives mode, transform size, output gain and permutation from
 * the channel count, and Process relies on these agreeing. Each block is mixed in mixingBuffer by
 * one of three branches, then a shared last pass picks the source channels and applies the gain.
 * OSC messages can switch the permutation and the Hadamard ordering, but not the mode.
 */
#include "utils/VortaShuffle.h"

#include "common/ZspCase.h"
#include "common/ZspExceptions.h"
#include "math/ZspArray.h"
#include "osc/ZspOscBundle.h"
#include "osc/ZspOscDocumentation.h"
#include "osc/ZspOscMessage.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace Vorta
{

namespace
{

// Each table must hold every index from 0 to its length minus 1 exactly once; a repeat would
// double one mixed channel and lose another, and the mix would no longer preserve energy.
constexpr std::uint32_t kPermutation4[] = {1, 2, 3, 0};
constexpr std::uint32_t kPermutation6[] = {1, 2, 3, 5, 4, 0};
constexpr std::uint32_t kPermutation8[] = {6, 1, 2, 3, 5, 4, 7, 0};
constexpr std::uint32_t kPermutation12[] = {11, 10, 0, 4, 3, 7, 9, 8, 6, 2, 1, 5};
constexpr std::uint32_t kPermutation16[] = {11, 15, 12, 10, 0, 4, 13, 3, 7, 9, 14, 8, 6, 2, 1, 5};

// An empty span means no fixed table. A table's length must equal its case label, since the caller
// copies the whole table into a vector of n entries.
std::span<std::uint32_t const> fixedTable(std::uint32_t n)
{
    switch (n)
    {
    case 4: return kPermutation4;
    case 6: return kPermutation6;
    case 8: return kPermutation8;
    case 12: return kPermutation12;
    case 16: return kPermutation16;
    default: return {};
    }
}

// The reflection's 2 / n in single precision: the float nearest to it but not above. The nearest
// float is above for every n of the Householder mode, and the reflection then gives the mean of
// the channels back about 1 + 2^-24 n times larger each pass: a gain above 1 in a feedback loop.
float HouseholderFactor(unsigned int n)
{
    float factor = static_cast<float>(2.0 / static_cast<double>(n));
    // Multiplying in double keeps the rounding error visible. For n = 3 the float is about
    // 0.66666669 and the product about 2.00000006, so it steps down to 0.66666663; a float product
    // would round back to 2.
    if (static_cast<double>(factor) * n > 2.0)
        factor = std::nextafter(factor, 0.0f);
    return factor;
}

} // namespace

zsp::Vector<std::uint32_t> Shuffle::GetPermutationForChannels(std::uint32_t n)
{
    zsp::Vector<std::uint32_t> permutation(n);
    std::span<std::uint32_t const> const table = fixedTable(n);
    if (!table.empty())
    {
        std::copy(table.begin(), table.end(), permutation.begin());
        return permutation;
    }
    // Comparing i + 1 with n avoids the unsigned wrap of n − 1 at n = 0. For n = 5 the result is
    // 1, 2, 3, 4, 0.
    for (std::uint32_t i = 0; i + 1 < n; ++i)
        permutation[i] = i + 1;
    if (n > 0)
        permutation[n - 1] = 0;
    return permutation;
}

Shuffle::Shuffle(std::uint32_t numChannels_)
    : zsp::AudioProcessorWithOscInAudioInterrupt(numChannels_, numChannels_),
      numChannels(numChannels_),
      mixingBuffer(numChannels_, zsp::AudioProcessorBase::kDefaultMaxBlockSize),
      sum(zsp::AudioProcessorBase::kDefaultMaxBlockSize),
      transform(2, zsp::FastHadamardTransform::DefaultOrdering, false)
{
    unsigned int transformSize = 0;
    // The bit test isolates the lowest set bit, which equals the number only for powers of two: 8
    // gives 8, but 6 gives 2 and stays Householder. Zero would pass the comparison, hence its own
    // check.
    if (numChannels == 12)
        mode = Mode::Mixed, transformSize = 4;
    else if (numChannels == 24)
        mode = Mode::Mixed, transformSize = 8;
    else if (numChannels != 0 && (numChannels & (~numChannels + 1)) == numChannels)
        mode = Mode::Hadamard, transformSize = numChannels;
    // Size 4 gives a gain of 0.5, size 16 gives 0.25. Householder mode skips this: its gain stays
    // 1 and Process never runs its transform.
    if (transformSize != 0)
    {
        transform.SetSize(transformSize);
        transform.ApplyNormalizationScaling(false);
        transform.SetOrdering(zsp::FastHadamardTransform::NaturalOrdering);
        // The transform is unnormalised; its 1/√size is the output gain, so that the mix stays
        // orthogonal.
        outputGain = static_cast<float>(1.0 / std::sqrt(static_cast<double>(transformSize)));
    }
    blockView.Resize(transformSize, zsp::AudioProcessorBase::kDefaultMaxBlockSize);
    permutation = GetPermutationForChannels(numChannels);
}

Shuffle::~Shuffle() = default;

zsp::String Shuffle::GetModeName(Mode mode)
{
    switch (mode)
    {
    case Mode::Hadamard: return "hadamard";
    case Mode::Mixed: return "mixed";
    case Mode::Householder: break;
    }
    return "householder";
}

void Shuffle::SetHadamardOrdering(zsp::String const& name)
{
    // Returning before the transform sees the name means that even an unknown name raises nothing
    // in this mode.
    if (mode == Mode::Householder)
        return;
    transform.SetOrdering(name);
}

zsp::String Shuffle::GetHadamardOrderingName() const
{
    return zsp::FastHadamardTransform::GetOrderingName(transform.GetOrdering());
}

void Shuffle::setMaxBlockSize(unsigned int maxBlockSize)
{
    sum.Resize(maxBlockSize);
    mixingBuffer.Resize(numChannels, maxBlockSize);
}

// ---- audio ----

void Shuffle::householder(zsp::AudioBufferBase<float>& buffer, std::span<float> scratch)
{
    unsigned int const n = buffer.GetNumChannels();
    if (n == 0)
        return;
    unsigned long const frames = std::min<unsigned long>(buffer.GetNumSamples(), scratch.size());
    float* const total = scratch.data();
    // The first channel seeds the sum, so scratch needs no clearing. The sum must be complete
    // before any channel is changed, as the work is in place.
    std::copy_n(buffer.GetChannel(0), frames, total);
    for (unsigned int c = 1; c < n; ++c)
        zsp::Array::Add(total, buffer.GetChannel(c), frames);
    // With n = 3 and a frame of 1, 0, 0 the total becomes about −2/3 and the channels about 1/3,
    // −2/3, −2/3, whose squares again add up to 1.
    zsp::Array::Mul(total, -HouseholderFactor(n), frames);
    for (unsigned int c = 0; c < n; ++c)
        zsp::Array::Add(buffer.GetChannel(c), total, frames);
}

void Shuffle::Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs)
{
    unsigned long const frames = inputs.GetNumSamples();
    if (frames != mixingBuffer.GetNumSamples())
        SetMaxBlockSize(static_cast<unsigned int>(frames));
    if (numChannels == 0)
        return;

    switch (mode)
    {
    case Mode::Householder:
        for (unsigned int c = 0; c < numChannels; ++c)
            std::copy_n(inputs.GetChannel(c), frames, mixingBuffer.GetChannel(c));
        householder(mixingBuffer, std::span<float>(sum.Data(), frames));
        break;
    case Mode::Hadamard:
        transform.Process2D(mixingBuffer, inputs, frames);
        break;
    case Mode::Mixed:
    {
        for (unsigned int c = 0; c < numChannels; ++c)
            std::copy_n(inputs.GetChannel(c), frames, mixingBuffer.GetChannel(c));
        unsigned int const d = transform.GetSize();
        for (unsigned int block = 0; block < 3; ++block)
        {
            blockView.SetNumSamples(frames);
            // For 12 channels the blocks start at channels 0, 4 and 8. The view takes an offset
            // into the channel pointers, so the transform works directly in mixingBuffer.
            blockView.SetChannels(mixingBuffer.GetArrayOfChannels() + block * d);
            transform.Process2D(blockView, frames);
        }
        break;
    }
    }

    // Output channel i reads mixed channel p[i] in place: no samples move between channels
    // before this final gain pass.
    unsigned int const numOut = std::min(numChannels, outputs.GetNumChannels());
    unsigned long const n = std::min(frames, outputs.GetNumSamples());
    for (unsigned int i = 0; i < numOut; ++i)
    {
        // In mixed mode only the permutation carries signal between blocks: with 12 channels,
        // output 0 takes mixed channel 11, from the third block. When disabled, each output stays
        // within its own block.
        float const* const source = mixingBuffer.GetChannel(permutationEnabled ? permutation[i] : i);
        zsp::Array::Mul(outputs.GetChannel(i), source, outputGain, n);
    }
}

// ---- OSC ----

bool Shuffle::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag)
{
    if (processCommonAndDspMessage(message, flag))
        return true;
    if (message.GetNumArguments() != 1)
        return false;
    zsp::OscArgument const& argument = message.GetArgument(0);
    bool handled = false;
    if (argument.GetType() == 's')
    {
        zsp::String const& text = argument.GetValueAsString();
        // An OSC address may contain wildcards and match several of these, so the tests are
        // separate and not chained.
        if (message.PatternMatches("/mode"))
        {
            // The present mode's name must pass, because a saved state contains it.
            if (!text.IsEqual(GetModeName(mode), zsp::Case::Sensitive))
                throw zsp::Exception(zsp::String("cannot change mode to ") + text, ZSP_HERE);
            handled = true;
        }
        if (message.PatternMatches("/hadamard"))
        {
            SetHadamardOrdering(text);
            handled = true;
        }
    }
    // OSC true/false or an integer; a float is not a boolean here.
    if (message.CheckArgumentsFormat("b", true) && message.PatternMatches("/permutation"))
    {
        permutationEnabled = argument.GetValueAsBool();
        handled = true;
    }
    return handled;
}

// Every address here is one that ProcessMessage reads back; /mode makes it throw when the
// receiving object has another mode.
zsp::OscBundle Shuffle::getCurrentStateAsOscBundle() const
{
    zsp::OscBundle state;
    state.AddNewMessage("/mode", GetModeName(mode));
    state.AddNewMessage("/permutation", permutationEnabled);
    state.AddNewMessage("/hadamard", GetHadamardOrderingName());
    return state;
}

// Addresses and type letters mirror the tests in ProcessMessage and must change together with
// them.
zsp::OscDocumentation Shuffle::getOscDocumentation() const
{
    zsp::OscDocumentation doc;
    zsp::String const noTitle;
    doc.Add(zsp::OscAddressPattern("/mode"), 's', "set shuffling mode", noTitle);
    doc.Add(zsp::OscAddressPattern("/permutation"), 'b', "enable permutation of the channels", noTitle);
    doc.Add(zsp::OscAddressPattern("/hadamard"), 's', "set flavor of Hadamard processing", noTitle);
    return doc;
}

zsp::MaxMspDocumentation Shuffle::GetMaxMspDocumentation() const
{
    zsp::MaxMspDocumentation doc;
    doc.digest = "Random recombination of channels";
    doc.description = "vorta5.shuffle~ performs a random recombination of input signals in order to reduce "
                      "correlation";
    doc.seeAlso = "vorta5.zorvoverb~, vorta5.matrix~, vorta5.diagmatrix~";
    return doc;
}

} // namespace Vorta
