/*
 * Folds any number of inputs into a left and a right channel, filters their sum and their
 * difference separately, and turns the results back into two ears. Source positions play no part:
 * the input number alone decides the side. The filters depend only on the sample rate, through two
 * tables read with the same row index. Process clears the outputs and hands over to ProcessAdding,
 * which cuts the block into pieces that fit the preallocated buffers; the filters carry their
 * state from piece to piece.
 */
#include "pan/VortaBinauralPanningIACC.h"

#include "pan/VortaNullPanning.h"

#include <algorithm>
#include <cmath>

namespace Vorta
{

namespace BinauralPanningIACCHelper
{

namespace
{

// Sum filters (ISCC), one row per rate of kRates.
constexpr Table kIsccTables[10] = {
    {0.50263671, -1.84285952, 0.89663301, -1.82977533, 0.88423502, -1.89867674, 0.90423356, -1.92246232, 0.92716682},
    {0.50178937, -1.90137341, 0.92747189, -1.89211475, 0.91860286, -1.93020651, 0.93289398, -1.94689016, 0.94915673},
    {0.501261, -1.933375, 0.947239, -1.926606, 0.940695, -1.949527, 0.950952, -1.961725, 0.962924},
    {0.50115569, -1.9393449, 0.95108349, -1.9330827, 0.94501561, -1.95357873, 0.95478494, -1.96482541, 0.9658398},
    {0.50056989, -1.9696005, 0.97310982, -1.96615827, 0.96973102, -1.9748044, 0.97516439, -1.98098426, 0.9812862},
    {0.50051437, -1.97231131, 0.97527503, -1.96914664, 0.97216433, -1.97686261, 0.97716659, -1.98254427, 0.98279917},
    {0.50022679, -1.98558678, 0.98646939, -1.98385667, 0.984756, -1.98742033, 0.9875108, -1.99052806, 0.99060383},
    {0.50019883, -1.98681408, 0.98755976, -1.98522359, 0.98598345, -1.98844134, 0.98851777, -1.99129851, 0.99136251},
    {0.5000546, -1.99299215, 0.99321344, -1.99212514, 0.99235073, -1.99371485, 0.99373753, -1.99527313, 0.99529211},
    {0.50004072, -1.99357655, 0.99376339, -1.99277986, 0.99297033, -1.99422599, 0.99424514, -1.99565795, 0.99567397},
};

// Difference filters (IDCC), likewise.
constexpr Table kIdccTables[10] = {
    {0.49347959, -1.81434491, 0.86672403, -1.8278598, 0.87937435, -1.95928042, 0.96292565, -1.91943207, 0.92404932},
    {0.49551047, -1.88046433, 0.90601316, -1.89004666, 0.91511826, -1.97252268, 0.97426873, -1.94472931, 0.94695498},
    {0.496764, -1.917755, 0.931358, -1.924767, 0.9381, -1.980399, 0.981319, -1.960149, 0.961326},
    {0.49702934, -1.92483712, 0.93637154, -1.93132891, 0.94262919, -1.98200886, 0.98278692, -1.96335191, 0.96434839},
    {0.49841423, -1.96144523, 0.96490406, -1.96501992, 0.96840349, -1.99037912, 0.9906098, -1.98017114, 0.98046784},
    {0.49855053, -1.9647971, 0.96771932, -1.96808399, 0.9709422, -1.9911774, 0.99137207, -1.98179535, 0.98204585},
    {0.49924933, -1.98143243, 0.98230434, -1.98323075, 0.9840829, -1.99523814, 0.99529589, -1.99011542, 0.99018989},
    {0.49931688, -1.98299086, 0.98372763, -1.98464418, 0.9853642, -1.99562776, 0.99567653, -1.99091891, 0.99098182},
    {0.49966538, -1.99089624, 0.99111509, -1.99179791, 0.9920117, -1.99763132, 0.99764577, -1.99506546, 0.99508412},
    {0.49969906, -1.99164956, 0.99183435, -1.99247814, 0.99265865, -1.99782473, 0.99783693, -1.99546706, 0.9954828},
};

// Row used when a rate is not listed. It must stay the position of 44.1 kHz in kRates and in both
// tables, which share one row order.
constexpr unsigned int kIndex44100 = 2;

// Finds the row by exact match on whole hertz: 44100.7 counts as 44100, but 44101 matches nothing
// listed near it unless kRates holds it, and no interpolation between rows takes place.
unsigned int tableIndex(double samplerate) noexcept
{
    // The rate truncated to whole hertz; rates outside the list take 44.1 kHz.
    if (!(samplerate >= 0.0 && samplerate < 1.0e9))
        return kIndex44100;
    // The range test has to come first: converting a negative, NaN or too large double to unsigned
    // is undefined. It is written as a negation because every comparison with NaN is false, which
    // sends NaN to the fallback too.
    auto const rate = static_cast<unsigned int>(samplerate);
    for (unsigned int i = 0; i < 10; ++i)
        if (kRates[i] == rate)
            return i;
    return kIndex44100;
}

} // namespace

// Returns a reference to constant data that lives as long as the program, so callers may keep it.
Table const& SumTableFor(double samplerate) noexcept { return kIsccTables[tableIndex(samplerate)]; }

Table const& DifferenceTableFor(double samplerate) noexcept { return kIdccTables[tableIndex(samplerate)]; }

} // namespace BinauralPanningIACCHelper

// Needs at least two inputs, since processing reads inputs 0 and 1 without asking; Create sees to
// that.
BinauralPanningIACC::BinauralPanningIACC(unsigned int numInputs)
    : BinauralPanning(numInputs, Type::Binaural), sumBuffer(512), sumFilter(2), differenceBuffer(512),
      differenceFilter(2), mixBuffer(2, 512)
{
    addSubProcessor(sumFilter);
    addSubProcessor(differenceFilter);
    // A new panner has no sound to fade from.
    chooseFilters(GetSamplerate(), zsp::Immediateness::Immediate);
    // The 512 frames given above are only a starting size; this brings all three buffers to the
    // real block size.
    setMaxBlockSize(GetMaxBlockSize());
}

BinauralPanningIACC::~BinauralPanningIACC() = default;

// The caller owns the returned object. Fewer than two inputs, or any output count but two, gives a
// NullPanning in place of a null pointer.
Pan* BinauralPanningIACC::Create(unsigned int numInputs, unsigned int numOutputs)
{
    if (numInputs > 1 && numOutputs == 2)
        return new BinauralPanningIACC(numInputs);
    return new NullPanning(numInputs, numOutputs);
}

// Both filters take the row of the same rate and change in the same manner. If only one of them
// changed, sum and difference would no longer belong together and the stereo image would shift.
void BinauralPanningIACC::chooseFilters(double samplerate, zsp::Immediateness const& immediateness)
{
    using Table = BinauralPanningIACCHelper::Table;
    Table const& sum = BinauralPanningIACCHelper::SumTableFor(samplerate);
    Table const& difference = BinauralPanningIACCHelper::DifferenceTableFor(samplerate);
    sumFilter.SetCoefficients(zsp::CascadeCoefficients::FromZorvo(zsp::VectorSpan<double const>(sum, 9)),
                              immediateness);
    differenceFilter.SetCoefficients(
        zsp::CascadeCoefficients::FromZorvo(zsp::VectorSpan<double const>(difference, 9)), immediateness);
}

// Deliberately empty: moving a source changes nothing, because its side follows from its input
// number.
void BinauralPanningIACC::updateSourcePosition(unsigned int, zsp::Point3 const&, zsp::Immediateness const&) {}

void BinauralPanningIACC::setSamplerate(double samplerate)
{
    // The cascades already run at the new rate (sub-processors go first).
    chooseFilters(samplerate, zsp::Immediateness::Ramped);
}

void BinauralPanningIACC::setMaxBlockSize(unsigned int maxBlockSize)
{
    // At least one frame, because the buffer size is the step of the loop in ProcessAdding: a step
    // of 0 would never end. All three buffers must have the same length, as one index runs through
    // them.
    unsigned int const n = std::max(maxBlockSize, 1u);
    sumBuffer.Resize(n);
    differenceBuffer.Resize(n);
    if (mixBuffer.GetNumSamples() != n)
        mixBuffer.Resize(2, n);
}

void BinauralPanningIACC::clearState()
{
    // The filters are the only memory between blocks; the buffers are overwritten by each piece
    // before they are read.
    sumFilter.Clear();
    differenceFilter.Clear();
}

void BinauralPanningIACC::SetFilterCrossFadeTime(Milliseconds const& time)
{
    // NaN is tested first because std::max(NaN, 0.0) returns NaN. Negative times become 0.
    Milliseconds const t(std::isnan(time.count()) ? 0.0 : std::max(time.count(), 0.0));
    sumFilter.SetCrossFadeTime(t);
    differenceFilter.SetCrossFadeTime(t);
}

BinauralPanning::Milliseconds BinauralPanningIACC::GetFilterCrossFadeTime() const
{
    // Asking one filter is enough, as the setter writes the same time to both.
    return sumFilter.GetCrossFadeTime();
}

void BinauralPanningIACC::SetCrossFadeType(zsp::Crossfade::Type const& type)
{
    sumFilter.SetCrossFadeType(type);
    differenceFilter.SetCrossFadeType(type);
}

zsp::Crossfade::Type BinauralPanningIACC::GetCrossFadeType() const { return sumFilter.GetCrossFadeType(); }

void BinauralPanningIACC::Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs)
{
    // Cleared even when something is not connected, so the outputs are silent then. The inputs
    // must not share memory with the outputs, or they would be wiped before being read.
    outputs.Zero();
    if (AreAllInletsAndOutletsConnected())
        ProcessAdding(outputs, inputs);
}

void BinauralPanningIACC::ProcessAdding(zsp::AudioBufferBase<float>& outputs,
                                        zsp::AudioBufferBase<float> const& inputs)
{
    // Blocks longer than the buffers go through them in pieces: nothing is allocated here.
    unsigned long const n = outputs.GetNumSamples();
    // With buffers of 512 frames, a block of 1200 is done in pieces of 512, 512 and 176.
    unsigned long const chunk = sumBuffer.Size();
    for (unsigned long done = 0; done < n; done += chunk)
        processChunk(outputs, inputs, done, std::min(chunk, n - done));
}

// Handles `n` frames starting at `offset`, which applies to inputs and outputs only; the work
// buffers are always filled from 0, so `n` must not exceed their size.
void BinauralPanningIACC::processChunk(zsp::AudioBufferBase<float>& outputs,
                                       zsp::AudioBufferBase<float> const& inputs, unsigned long offset,
                                       unsigned long n)
{
    float* const left = mixBuffer.GetChannel(0);
    float* const right = mixBuffer.GetChannel(1);
    // Inputs 0 and 1 are taken as they are, muted or not.
    std::copy_n(inputs.GetChannel(0) + offset, n, left);
    std::copy_n(inputs.GetChannel(1) + offset, n, right);
    // Bounded by both the buffer and the panner, as either may have fewer channels than the other.
    for (unsigned int i = 2; i < inputs.GetNumChannels() && i < GetNumInputs(); ++i)
    {
        if (!isInletActive(i) || IsSourceMuted(i))
            continue;
        // Even inputs go left and odd ones right: with five inputs, 0, 2 and 4 are summed on the
        // left, 1 and 3 on the right.
        float* const side = (i % 2 == 0) ? left : right;
        float const* const in = inputs.GetChannel(i) + offset;
        for (unsigned long k = 0; k < n; ++k)
            side[k] += in[k];
    }
    for (unsigned long k = 0; k < n; ++k)
    {
        sumBuffer[k] = left[k] + right[k];
        differenceBuffer[k] = left[k] - right[k];
    }
    // Each buffer is both source and target, so replacing mode is required: adding would mix the
    // unfiltered signal back in.
    sumFilter.processBlock(sumBuffer.Data(), sumBuffer.Data(), n, zsp::AudioProcessorBase::ProcessingMode::kReplacing);
    differenceFilter.processBlock(differenceBuffer.Data(), differenceBuffer.Data(), n,
                                  zsp::AudioProcessorBase::ProcessingMode::kReplacing);
    float* const out0 = outputs.GetChannel(0) + offset;
    float* const out1 = outputs.GetChannel(1) + offset;
    for (unsigned long k = 0; k < n; ++k)
    {
        // Sum plus difference gives the left side, sum minus difference the right. With the
        // filters left out, left = 1 and right = 0 would give 2 and 0, so the halving has to come
        // from the filters. Results are added, which keeps what other processors have already
        // written.
        out0[k] += sumBuffer[k] + differenceBuffer[k];
        out1[k] += sumBuffer[k] - differenceBuffer[k];
    }
}

} // namespace Vorta
