#include "dsp/ZspSignalMatrix.h"

#include "common/ZspExceptions.h"
#include "dsp/ZspMatrixMixing.h"
#include "math/ZspArray.h"
#include "osc/ZspCommonPatterns.h"
#include "osc/ZspOscIndexMatching.h"
#include "osc/ZspOscBundle.h"
#include "osc/ZspOscDocumentation.h"
#include "osc/ZspOscMessage.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace zsp
{

using MatrixMixing::kNegligibleGain;

namespace
{

// One gain ramp of the ramped mix: out += in × gain, then gain += step, sample by sample in
// float, as Array::MulRampAdd runs it (the gain is a running sum).
struct SignalMatrixRamp
{
    float* out;
    float const* in;
    float gain;
    float step;
};

// K ramps side by side, of one row or of several: each output gets exactly the samples of its
// ramps run one after the other in the list's order (no output is an input; at every sample the
// ramps are applied in list order, so two ramps of different rows into one output add in row
// order), and the running sums overlap instead of waiting for one another. With SSE the gains
// are vectors of four lanes (the unused lanes at gain and step 0): four samples' gains are
// stepped lane-wise and turned to a vector per ramp, applied with one multiply and one add per
// four samples; every product and sum is the float operation of the plain loop, so the results
// are the same to the bit. Two vectors (eight ramps) keep two chains of sums in flight.
template <int K>
void runSignalMatrixRamps(SignalMatrixRamp const* ramps, unsigned long n) noexcept
{
    static_assert(K >= 1 && K <= 8);
    constexpr int kVectors = (K + 3) / 4;
    float* out[K];
    float const* in[K];
    float gain[4 * kVectors] = {};
    float step[4 * kVectors] = {};
    for (int k = 0; k < K; ++k)
    {
        out[k] = ramps[k].out;
        in[k] = ramps[k].in;
        gain[k] = ramps[k].gain;
        step[k] = ramps[k].step;
    }
    unsigned long t = 0;
#if defined(__SSE2__)
    __m128 g[kVectors];
    __m128 s[kVectors];
    for (int v = 0; v < kVectors; ++v)
    {
        g[v] = _mm_loadu_ps(gain + 4 * v);
        s[v] = _mm_loadu_ps(step + 4 * v);
    }
    for (; t + 4 <= n; t += 4)
    {
        // The gains at samples t .. t + 3, then (transposed) ramp by ramp.
        __m128 perRamp[4 * kVectors];
        for (int v = 0; v < kVectors; ++v)
        {
            __m128 g0 = g[v];
            g[v] = _mm_add_ps(g[v], s[v]);
            __m128 g1 = g[v];
            g[v] = _mm_add_ps(g[v], s[v]);
            __m128 g2 = g[v];
            g[v] = _mm_add_ps(g[v], s[v]);
            __m128 g3 = g[v];
            g[v] = _mm_add_ps(g[v], s[v]);
            _MM_TRANSPOSE4_PS(g0, g1, g2, g3);
            perRamp[4 * v] = g0;
            perRamp[4 * v + 1] = g1;
            perRamp[4 * v + 2] = g2;
            perRamp[4 * v + 3] = g3;
        }
        for (int k = 0; k < K; ++k)
            _mm_storeu_ps(out[k] + t,
                          _mm_add_ps(_mm_loadu_ps(out[k] + t), _mm_mul_ps(_mm_loadu_ps(in[k] + t), perRamp[k])));
    }
    for (int v = 0; v < kVectors; ++v)
        _mm_storeu_ps(gain + 4 * v, g[v]);
#endif
    for (; t < n; ++t)
    {
        for (int k = 0; k < K; ++k)
        {
            out[k][t] += in[k][t] * gain[k];
            gain[k] += step[k];
        }
    }
}

// The true ramps of the ramped mix, held in the order the mix meets them (row by row, columns in
// order) and run eight at a time. Whatever adds into an output at once (a constant gain, a ramp
// too short to hold) first runs the held ramps if one of them adds into that output, so every
// output receives its terms in the mix's order.
class SignalMatrixHeldRamps
{
public:
    static constexpr unsigned int kCapacity = 8;

    explicit SignalMatrixHeldRamps(unsigned long numFrames) noexcept : n(numFrames) {}

    void hold(SignalMatrixRamp const& ramp) noexcept
    {
        ramps[count++] = ramp;
        if (count == kCapacity)
            run();
    }
    void releaseFor(float const* out) noexcept
    {
        for (unsigned int k = 0; k < count; ++k)
            if (ramps[k].out == out)
            {
                run();
                return;
            }
    }
    void run() noexcept
    {
        switch (count)
        {
        case 8: runSignalMatrixRamps<8>(ramps, n); break;
        case 7: runSignalMatrixRamps<7>(ramps, n); break;
        case 6: runSignalMatrixRamps<6>(ramps, n); break;
        case 5: runSignalMatrixRamps<5>(ramps, n); break;
        case 4: runSignalMatrixRamps<4>(ramps, n); break;
        case 3: runSignalMatrixRamps<3>(ramps, n); break;
        case 2: runSignalMatrixRamps<2>(ramps, n); break;
        case 1: runSignalMatrixRamps<1>(ramps, n); break;
        default: break;
        }
        count = 0;
    }

private:
    SignalMatrixRamp ramps[kCapacity];
    unsigned int count = 0;
    unsigned long n;
};

} // namespace

SignalMatrix::SignalMatrix(unsigned int numInputs, unsigned int numOutputs)
    : AudioProcessorWithOscInAudioInterrupt(numInputs, numOutputs), workBuffer(1, kDefaultMaxBlockSize)
{
    resizeBuffers(numInputs, numOutputs);
    computeRampPeriod(kDefaultRampTime);
}

SignalMatrix::~SignalMatrix() = default;

void SignalMatrix::SetSize(unsigned int numInputs, unsigned int numOutputs)
{
    if (numInputs == GetNumInputs() && numOutputs == GetNumOutputs())
        return;
    resizeBuffers(numInputs, numOutputs);
    computeRampPeriod(kDefaultRampTime);
    SetNumInputs(numInputs);
    SetNumOutputs(numOutputs);
}

void SignalMatrix::SetRampTime(Milliseconds const& time) { computeRampPeriod(time.count()); }

void SignalMatrix::computeRampPeriod(double milliseconds)
{
    rampTime = (std::isnan(milliseconds) || milliseconds < 0.0) ? 0.0 : milliseconds;
    double const samples = std::trunc(rampTime * 0.001 * GetSamplerate());
    rampLength = samples >= static_cast<double>(std::numeric_limits<std::int32_t>::max())
                     ? std::numeric_limits<std::int32_t>::max()
                     : static_cast<std::int32_t>(samples);
    if (rampLength <= 0)
    {
        rampIncrement = 1.0;
        swapGains();
    }
    else
    {
        rampIncrement = 1.0 / static_cast<double>(rampLength);
    }
    rampPosition = 0;
}

// ---- gains ----

void SignalMatrix::commitCells(unsigned long first, unsigned long count, Immediateness const& immediateness) noexcept
{
    if (!IsRamped(immediateness) || rampLength == 0)
    {
        std::copy_n(pendingGains.Data() + first, count, currentGains.Data() + first);
        std::copy_n(pendingGains.Data() + first, count, previousGains.Data() + first);
        activeCellsStale = true;
    }
    gainsChanged = true;
}

void SignalMatrix::SetGains(double gain, Immediateness const& immediateness)
{
    std::fill(pendingGains.begin(), pendingGains.end(), gain);
    commitCells(0, pendingGains.Size(), immediateness);
}

void SignalMatrix::SetRowGains(unsigned int row, VectorSpan<double> gains, Immediateness const& immediateness)
{
    unsigned long const first = cell(row, 0);
    if (gains.Data() != pendingGains.Data() + first)
        std::copy_n(gains.Data(), GetNumOutputs(), pendingGains.Data() + first);
    commitCells(first, GetNumOutputs(), immediateness);
}

void SignalMatrix::SetGain(unsigned int row, unsigned int column, double gain, Immediateness const& immediateness)
{
    unsigned long const index = cell(row, column);
    pendingGains[index] = gain;
    commitCells(index, 1, immediateness);
}

VectorSpan<double> SignalMatrix::GetPendingGainsForRow(unsigned int row) noexcept
{
    return VectorSpan<double>(pendingGains.Data() + cell(row, 0), GetNumOutputs());
}

void SignalMatrix::resizeBuffers(unsigned int numInputs, unsigned int numOutputs)
{
    if (numOutputs != workBuffer.GetNumChannels())
        workBuffer.Resize(numOutputs, workBuffer.GetNumSamples());
    unsigned long const numCells = static_cast<unsigned long>(numInputs) * numOutputs;
    floatGains.Resize(numCells);
    previousGains.Resize(numCells);
    currentGains.Resize(numCells);
    pendingGains.Resize(numCells);
    std::fill(floatGains.begin(), floatGains.end(), 0.0f);
    std::fill(previousGains.begin(), previousGains.end(), 0.0);
    std::fill(currentGains.begin(), currentGains.end(), 0.0);
    std::fill(pendingGains.begin(), pendingGains.end(), 0.0);
    activeCells.Resize(numCells);
    activeRowEnds.Resize(numInputs);
    activeCellsStale = true;
    gainsChanged = true;
}

void SignalMatrix::swapGains()
{
    // Same sizes at every call but the first after a resize: plain copies, no allocation.
    std::copy(currentGains.begin(), currentGains.end(), previousGains.begin());
    std::copy(pendingGains.begin(), pendingGains.end(), currentGains.begin());
    activeCellsStale = true;
    if (!gainsChanged)
        return;
    for (unsigned long k = 0; k < currentGains.Size(); ++k)
        if (std::fabs(currentGains[k] - previousGains[k]) > kGainTolerance)
            return; // another period ramps to the new values
    gainsChanged = false;
    useMatrixProduct = MatrixMixing::IsDense(currentGains);
}

// ---- audio ----

void SignalMatrix::Process(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs)
{
    if (GetNumConnectedInlets() == 0)
    {
        outputs.Zero();
        return;
    }
    if (rampLength != 0 && gainsChanged)
    {
        outputs.Zero();
        processAdding(outputs, inputs);
        return;
    }
    if (useMatrixProduct && MatrixMixing::IsContiguous(inputs) && MatrixMixing::IsContiguous(outputs))
    {
        mixByProduct(outputs, inputs, false);
        return;
    }
    outputs.Zero();
    rampPosition = 0;
    MatrixMixing::AddCells(outputs, inputs, currentGains, std::min(GetNumInputs(), inputs.GetNumChannels()),
                           std::min(GetNumOutputs(), outputs.GetNumChannels()), inputs.GetNumSamples());
}

void SignalMatrix::ProcessAdding(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs)
{
    if (GetNumConnectedInlets() == 0)
        return;
    if (rampLength != 0 && gainsChanged)
    {
        processAdding(outputs, inputs);
        return;
    }
    if (useMatrixProduct && MatrixMixing::IsContiguous(inputs) && MatrixMixing::IsContiguous(outputs) &&
        workBuffer.GetNumSamples() != 0)
    {
        mixByProduct(outputs, inputs, true);
        return;
    }
    rampPosition = 0;
    MatrixMixing::AddCells(outputs, inputs, currentGains, std::min(GetNumInputs(), inputs.GetNumChannels()),
                           std::min(GetNumOutputs(), outputs.GetNumChannels()), inputs.GetNumSamples());
}

void SignalMatrix::mixByProduct(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs, bool adding)
{
    unsigned int const usedOutputs = std::min(GetNumOutputs(), outputs.GetNumChannels());
    unsigned int const usedInputs = std::min(GetNumInputs(), inputs.GetNumChannels());
    unsigned long const numFrames = inputs.GetNumSamples();
    Array::DoubleToSingle(floatGains.Data(), currentGains.Data(), currentGains.Size());

    if (!adding)
    {
        MatrixMixing::MultiplyTransposed(outputs, 0, inputs, 0, floatGains.Data(), usedOutputs, usedInputs, numFrames);
        // Outputs the matrix does not feed stay silent.
        for (unsigned int m = usedOutputs; m < outputs.GetNumChannels(); ++m)
            Array::Fill(outputs.GetChannel(m), 0.0f, outputs.GetNumSamples());
        return;
    }
    // The product goes through the work buffer, at most its length at a time, and is then added.
    unsigned long const chunk = workBuffer.GetNumSamples();
    unsigned int const rows = std::min(usedOutputs, workBuffer.GetNumChannels());
    for (unsigned long offset = 0; offset < numFrames; offset += chunk)
    {
        unsigned long const count = std::min(chunk, numFrames - offset);
        MatrixMixing::MultiplyTransposed(workBuffer, 0, inputs, offset, floatGains.Data(), rows, usedInputs, count);
        for (unsigned int m = 0; m < rows; ++m)
            Array::Add(outputs.GetChannel(m) + offset, workBuffer.GetChannel(m), count);
    }
}

void SignalMatrix::updateActiveCells() noexcept
{
    unsigned int const numInputs = static_cast<unsigned int>(activeRowEnds.Size());
    unsigned int const numOutputs = GetNumOutputs();
    std::uint32_t end = 0;
    for (unsigned int i = 0; i < numInputs; ++i)
    {
        unsigned long const row = static_cast<unsigned long>(i) * numOutputs;
        for (unsigned int j = 0; j < numOutputs; ++j)
            if (previousGains[row + j] != 0.0 || currentGains[row + j] != 0.0)
                activeCells[end++] = j;
        activeRowEnds[i] = end;
    }
    activeCellsStale = false;
}

void SignalMatrix::processAdding(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs)
{
    unsigned int const numOutputs = GetNumOutputs();
    unsigned int const usedOutputs = std::min(numOutputs, outputs.GetNumChannels());
    unsigned int const usedInputs = std::min(GetNumInputs(), inputs.GetNumChannels());
    unsigned long remaining = inputs.GetNumSamples();
    unsigned long offset = 0;
    while (remaining != 0)
    {
        unsigned long const m = std::min(static_cast<unsigned long>(rampLength - rampPosition), remaining);
        double const position = static_cast<double>(rampPosition);
        if (activeCellsStale)
            updateActiveCells();
        SignalMatrixHeldRamps held(m);
        for (unsigned int i = 0; i < usedInputs; ++i)
        {
            float const* const in = inputs.GetChannel(i) + offset;
            // The row's cells with a gain, in column order (a cell whose two gains are zero adds
            // nothing).
            for (std::uint32_t c = i == 0 ? 0 : activeRowEnds[i - 1]; c < activeRowEnds[i]; ++c)
            {
                unsigned int const j = activeCells[c];
                if (j >= usedOutputs)
                    break;
                unsigned long const index = static_cast<unsigned long>(i) * numOutputs + j;
                double const a = previousGains[index];
                double const b = currentGains[index];
                float* const out = outputs.GetChannel(j) + offset;
                if (std::fabs(b - a) > kGainTolerance)
                {
                    // The chunk's line runs from the gain at its position in the period to the
                    // gain after its m samples: the period goes from a to b and lands on b at
                    // its last sample.
                    double const step = (b - a) * rampIncrement;
                    float const start = static_cast<float>(a + step * position);
                    float const end = static_cast<float>(a + step * (position + static_cast<double>(m)));
                    if (start == end || m < 2)
                    {
                        held.releaseFor(out);
                        Array::MulRampAdd(out, in, start, end, m);
                        continue;
                    }
                    // Array::MulRampAdd's step.
                    held.hold({out, in, start, (end - start) / static_cast<float>(m - 1)});
                }
                else if (std::fabs(b) > kNegligibleGain)
                {
                    held.releaseFor(out);
                    Array::MulAdd(out, in, static_cast<float>(b), m);
                }
            }
        }
        held.run();
        rampPosition += static_cast<std::int32_t>(m);
        if (rampPosition >= rampLength)
        {
            swapGains();
            rampPosition = 0;
        }
        remaining -= m;
        offset += m;
    }
}

void SignalMatrix::setSamplerate(double /*samplerate*/) { computeRampPeriod(rampTime); }

void SignalMatrix::setMaxBlockSize(unsigned int maxBlockSize)
{
    if (maxBlockSize != workBuffer.GetNumSamples())
        workBuffer.Resize(workBuffer.GetNumChannels(), maxBlockSize);
}

// ---- OSC ----

String SignalMatrix::getOscPatternFor(unsigned int row, unsigned int column, bool rowFirst) const
{
    String const rowPart = "/row/" + String(row + 1);
    String const columnPart = "/col/" + String(column + 1);
    return rowFirst ? rowPart + columnPart : columnPart + rowPart;
}

bool SignalMatrix::ProcessMessage(OscMessage const& message, MessageFlag const& flag)
{
    if (processCommonAndDspMessage(message, flag))
        return true;
    Immediateness const immediateness = flag.value == 1 ? Immediateness::Immediate : Immediateness::Ramped;
    bool handled = false;

    if (processNumberMessage(message))
        handled = true;

    double value = 0.0;
    if (message.PatternStartsWith(CommonPatterns::ramp().ToString()) && MatrixMixing::ReadNumber(message, value) &&
        message.PatternMatches(rampTimeAddress))
    {
        computeRampPeriod(value);
        handled = true;
    }

    if (message.PatternMatches(CommonPatterns::clear()))
    {
        SetGains(0.0, immediateness);
        handled = true;
    }

    if (processCellMessage(message, immediateness))
        handled = true;
    return handled;
}

bool SignalMatrix::processNumberMessage(OscMessage const& message)
{
    OscAddressPattern const& pattern = message.GetPattern();
    if (pattern.GetNumPatterns() == 0 || pattern.GetLastPattern() != CommonPatterns::number().GetLastPattern())
        return false;
    unsigned long long count = 0;
    if (!MatrixMixing::ReadCount(message, count))
        return false;
    bool accepted = false;
    if (message.PatternMatches(rowNumberAddress))
    {
        if (count != GetNumInputs())
            throw Exception("cannot change /row/number", ZSP_HERE);
        accepted = true;
    }
    if (message.PatternMatches(colNumberAddress))
    {
        if (count != GetNumOutputs())
            throw Exception("cannot change /col/number", ZSP_HERE);
        accepted = true;
    }
    return accepted;
}

bool SignalMatrix::processCellMessage(OscMessage const& message, Immediateness const& immediateness)
{
    OscAddressPattern const& pattern = message.GetPattern();
    unsigned long const numParts = pattern.GetNumPatterns();
    if (numParts < 4 || numParts > 6)
        return false;
    double value = 0.0;
    if (!MatrixMixing::ReadNumber(message, value))
        return false;

    // What follows the four cell parts: nothing (linear), "/value" (linear), "/db" or "/value/db".
    auto matches = [](String const& part, OscAddress const& word) {
        return OscAddressPattern::matchOscPattern(part, word.GetLastPattern());
    };
    bool decibels = false;
    if (numParts == 5)
    {
        if (!matches(pattern.GetPattern(4), CommonPatterns::value()))
        {
            if (!matches(pattern.GetPattern(4), CommonPatterns::db()))
                return false;
            decibels = true;
        }
    }
    else if (numParts == 6)
    {
        if (!matches(pattern.GetPattern(4), CommonPatterns::value()) || !matches(pattern.GetPattern(5), CommonPatterns::db()))
            return false;
        decibels = true;
    }
    double const gain = decibels ? MatrixMixing::DecibelsToGain(value) : value;

    bool const rowFirst = matches(pattern.GetPattern(0), CommonPatterns::row()) &&
                          matches(pattern.GetPattern(2), CommonPatterns::col());
    bool const columnFirst = matches(pattern.GetPattern(0), CommonPatterns::col()) &&
                             matches(pattern.GetPattern(2), CommonPatterns::row());
    if (!rowFirst && !columnFirst)
        return false;

    // Row and column are read from the address once (a wildcard part is matched per index), so
    // a cell message costs the same for any matrix size. With both orders possible (wildcard
    // words), a cell that the row-first reading selects is not set a second time.
    bool handled = false;
    if (rowFirst)
        OscIndexMatching::ForEachMatchingIndex(pattern, 1, GetNumInputs(), [&](unsigned long i) {
            OscIndexMatching::ForEachMatchingIndex(pattern, 3, GetNumOutputs(), [&](unsigned long j) {
                SetGain(static_cast<unsigned int>(i), static_cast<unsigned int>(j), gain, immediateness);
                handled = true;
            });
        });
    if (columnFirst)
        OscIndexMatching::ForEachMatchingIndex(pattern, 3, GetNumInputs(), [&](unsigned long i) {
            OscIndexMatching::ForEachMatchingIndex(pattern, 1, GetNumOutputs(), [&](unsigned long j) {
                if (rowFirst && OscIndexMatching::SelectsIndex(pattern, 1, GetNumInputs(), i) &&
                    OscIndexMatching::SelectsIndex(pattern, 3, GetNumOutputs(), j))
                    return;
                SetGain(static_cast<unsigned int>(i), static_cast<unsigned int>(j), gain, immediateness);
                handled = true;
            });
        });
    return handled;
}

OscBundle SignalMatrix::getCurrentStateAsOscBundle() const
{
    OscBundle state;
    state.AddNewMessage(rowNumberAddress, GetNumInputs());
    state.AddNewMessage(colNumberAddress, GetNumOutputs());
    for (unsigned int i = 0; i < GetNumInputs(); ++i)
        for (unsigned int j = 0; j < GetNumOutputs(); ++j)
            state.AddNewMessage(getOscPatternFor(i, j, true) + "/value", currentGains[cell(i, j)]);
    state.AddNewMessage(rampTimeAddress, Milliseconds(rampTime));
    return state;
}

OscDocumentation SignalMatrix::getOscDocumentation() const
{
    String const linear("set (linear) value of the i-th row and j-th column");
    String const decibels("set (dB) value of the i-th row and j-th column");
    OscDocumentation documentation;
    documentation.Add(OscAddressPattern("/row/number"), 'i', "set the number of rows", "number of row");
    documentation.Add(OscAddressPattern("/col/number"), 'i', "set the number of columns", "number of columns");
    documentation.Add(OscAddressPattern("/row/[index]/col/[index]"), 'n', linear, "set value (linear)");
    documentation.Add(OscAddressPattern("/row/[index]/col/[index]/value"), 'n', linear, "set value (linear)");
    documentation.Add(OscAddressPattern("/row/[index]/col/[index]/db"), 'n', decibels, "set value (dB)");
    documentation.Add(OscAddressPattern("/col/[index]/row/[index]"), 'n', linear, "set value (linear)");
    documentation.Add(OscAddressPattern("/col/[index]/row/[index]/value"), 'n', linear, "set value (linear)");
    documentation.Add(OscAddressPattern("/col/[index]/row/[index]/db"), 'n', decibels, "set value (dB)");
    documentation.Add(OscAddressPattern("/ramp/time"), 'n', "set ramp time (in msec)", String());
    documentation.Add(OscAddressPattern("/clear"), String(), "set all values to 0 (linear)", String());
    return documentation;
}

MaxMspDocumentation SignalMatrix::GetMaxMspDocumentation() const
{
    MaxMspDocumentation documentation;
    documentation.digest = "Signal matrix";
    documentation.description = "vorta5.matrix~ is similar to <o>matrix~</o> but might be slightly more optimized";
    documentation.seeAlso = "vorta5.diagmatrix~, vorta5.mul~, vorta5.routing~, vorta5.mc~, *~, matrix~, matrixctrl";
    return documentation;
}

} // namespace zsp
