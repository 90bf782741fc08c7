#include "dsp/ZspSignalMatrix.h"

#include "common/ZspExceptions.h"
#include "dsp/ZspMatrixMixing.h"
#include "dsp/ZspRampedLanes.h"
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
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace zsp
{

using MatrixMixing::kNegligibleGain;

namespace
{

// Frames of a piece of the ramped mix handled at a time (the ramp gains of one output's terms are
// stepped for this many frames ahead).
constexpr unsigned long kColumnStretch = 64;

// out[t] = out[t] + in[rows[k]][base + t] × gain, term by term in order, for t below len: the gain is
// the term's own for a held one (step 0), its running gain from `rampGains` for a ramp.
void accumulateTermsPlain(float* o, float const* const* in, std::uint32_t const* rows, unsigned long base,
                          float const* gains, float const* steps, unsigned int count, unsigned long len,
                          float const* rampGains) noexcept
{
    unsigned long t = 0;
#if defined(__SSE2__)
    constexpr unsigned long kWide = 32;
    for (; t + kWide <= len; t += kWide)
    {
        __m128 acc[kWide / 4];
        for (unsigned long v = 0; v < kWide / 4; ++v)
            acc[v] = _mm_loadu_ps(o + t + 4 * v);
        for (unsigned int k = 0; k < count; ++k)
        {
            float const* const x = in[rows[k]] + base + t;
            if (steps[k] == 0.0f)
            {
                __m128 const g = _mm_set1_ps(gains[k]);
                for (unsigned long v = 0; v < kWide / 4; ++v)
                    acc[v] = _mm_add_ps(acc[v], _mm_mul_ps(_mm_loadu_ps(x + 4 * v), g));
            }
            else
            {
                float const* const g = rampGains + k * kColumnStretch + t;
                for (unsigned long v = 0; v < kWide / 4; ++v)
                    acc[v] = _mm_add_ps(acc[v], _mm_mul_ps(_mm_loadu_ps(x + 4 * v), _mm_loadu_ps(g + 4 * v)));
            }
        }
        for (unsigned long v = 0; v < kWide / 4; ++v)
            _mm_storeu_ps(o + t + 4 * v, acc[v]);
    }
    for (; t + 4 <= len; t += 4)
    {
        __m128 acc = _mm_loadu_ps(o + t);
        for (unsigned int k = 0; k < count; ++k)
        {
            __m128 const g =
                steps[k] == 0.0f ? _mm_set1_ps(gains[k]) : _mm_loadu_ps(rampGains + k * kColumnStretch + t);
            acc = _mm_add_ps(acc, _mm_mul_ps(_mm_loadu_ps(in[rows[k]] + base + t), g));
        }
        _mm_storeu_ps(o + t, acc);
    }
#endif
    for (; t < len; ++t)
    {
        float acc = o[t];
        for (unsigned int k = 0; k < count; ++k)
            acc = acc + in[rows[k]][base + t] * (steps[k] == 0.0f ? gains[k] : rampGains[k * kColumnStretch + t]);
        o[t] = acc;
    }
}

#if defined(__x86_64__) || defined(__i386__)
// The same eight samples a lane (multiplies and adds, no fused operation: the same bits).
__attribute__((target("avx"))) void accumulateTermsAvx(float* o, float const* const* in, std::uint32_t const* rows,
                                                       unsigned long base, float const* gains, float const* steps,
                                                       unsigned int count, unsigned long len,
                                                       float const* rampGains) noexcept
{
    unsigned long t = 0;
    // Eight vectors of sums: the sums of one term after another do not wait on each other.
    constexpr unsigned long kWide = 64;
    for (; t + kWide <= len; t += kWide)
    {
        __m256 acc[kWide / 8];
        for (unsigned long v = 0; v < kWide / 8; ++v)
            acc[v] = _mm256_loadu_ps(o + t + 8 * v);
        for (unsigned int k = 0; k < count; ++k)
        {
            float const* const x = in[rows[k]] + base + t;
            if (steps[k] == 0.0f)
            {
                __m256 const g = _mm256_set1_ps(gains[k]);
                for (unsigned long v = 0; v < kWide / 8; ++v)
                    acc[v] = _mm256_add_ps(acc[v], _mm256_mul_ps(_mm256_loadu_ps(x + 8 * v), g));
            }
            else
            {
                float const* const g = rampGains + k * kColumnStretch + t;
                for (unsigned long v = 0; v < kWide / 8; ++v)
                    acc[v] = _mm256_add_ps(acc[v], _mm256_mul_ps(_mm256_loadu_ps(x + 8 * v), _mm256_loadu_ps(g + 8 * v)));
            }
        }
        for (unsigned long v = 0; v < kWide / 8; ++v)
            _mm256_storeu_ps(o + t + 8 * v, acc[v]);
    }
    if (t < len)
        accumulateTermsPlain(o + t, in, rows, base + t, gains, steps, count, len - t, rampGains + t);
}

bool SignalMatrixHasAvx() noexcept
{
    static bool const has = __builtin_cpu_supports("avx");
    return has;
}

// The running gains of `count` ramps (at most 8: gains[ramps[r]] += steps[ramps[r]] after every
// frame, in float) over the first len frames of their places in rampGains, eight frames at a time
// side by side (lane r the ramp r, each lane the scalar running sum); returns the frames done
// (a multiple of 8) and leaves the gains after them.
__attribute__((target("avx"))) unsigned long stepRampsAvx(float* gains, float const* steps, unsigned int const* ramps,
                                                          unsigned int count, unsigned long len,
                                                          float* rampGains) noexcept
{
    float g[8] = {};
    float st[8] = {};
    for (unsigned int r = 0; r < count; ++r)
    {
        g[r] = gains[ramps[r]];
        st[r] = steps[ramps[r]];
    }
    __m256 gv = _mm256_loadu_ps(g);
    __m256 const sv = _mm256_loadu_ps(st);
    unsigned long t = 0;
    for (; t + 8 <= len; t += 8)
    {
        __m256 at[8];
        for (unsigned int u = 0; u < 8; ++u)
        {
            at[u] = gv;
            gv = _mm256_add_ps(gv, sv);
        }
        // Row r holds ramp r's eight frames.
        RampedLanes::TransposeLanes8(at);
        for (unsigned int r = 0; r < count; ++r)
            _mm256_storeu_ps(rampGains + ramps[r] * kColumnStretch + t, at[r]);
    }
    _mm256_storeu_ps(g, gv);
    for (unsigned int r = 0; r < count; ++r)
        gains[ramps[r]] = g[r];
    return t;
}
#endif

void accumulateTerms(float* o, float const* const* in, std::uint32_t const* rows, unsigned long base,
                     float const* gains, float const* steps, unsigned int count, unsigned long len,
                     float const* rampGains) noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    if (SignalMatrixHasAvx())
    {
        accumulateTermsAvx(o, in, rows, base, gains, steps, count, len, rampGains);
        return;
    }
#endif
    accumulateTermsPlain(o, in, rows, base, gains, steps, count, len, rampGains);
}

// The terms one output receives in a piece of the ramped mix, in row order: out += in × gain at
// every sample, then gain += step (a running sum in float, as Array::MulRampAdd runs it; step 0
// for a constant gain, which Array::MulAdd applies: in × gain + out). Every product and sum is the
// float operation of those functions in their order, so the results are the same to the bit, but
// the output is read and written once per stretch whatever the number of terms, the running sums
// of sixteen ramps are stepped side by side (lane by lane, each the scalar sum) into `rampGains`
// (kColumnStretch frames per ramp, one place per term), and eight runs of four samples are summed
// side by side (each sample's sum stays in row order).
void runColumnTerms(float* out, float const* const* in, std::uint32_t const* rows, float* gains, float const* steps,
                    unsigned int count, unsigned long n, float* rampGains) noexcept
{
    for (unsigned long base = 0; base < n; base += kColumnStretch)
    {
        unsigned long const len = std::min(kColumnStretch, n - base);
        // The ramps' gains over the stretch, four ramps at a time.
        // Sixteen ramps at a time: four vectors of four whose running sums are independent, so
        // that they are stepped side by side.
        constexpr unsigned int kHeld = 16;
        unsigned int ramps[kHeld];
        unsigned int held = 0;
        auto const stepHeld = [&]() noexcept {
            unsigned long t = 0;
#if defined(__x86_64__) || defined(__i386__)
            if (SignalMatrixHasAvx())
            {
                unsigned long done = len;
                for (unsigned int first = 0; first < held; first += 8)
                    done = stepRampsAvx(gains, steps, ramps + first, std::min(8u, held - first), len, rampGains);
                for (unsigned int r = 0; r < held; ++r)
                    for (unsigned long u = done; u < len; ++u)
                    {
                        rampGains[ramps[r] * kColumnStretch + u] = gains[ramps[r]];
                        gains[ramps[r]] += steps[ramps[r]];
                    }
                held = 0;
                return;
            }
#endif
#if defined(__SSE2__)
            constexpr unsigned int kVectors = kHeld / 4;
            float g[kHeld] = {};
            float st[kHeld] = {};
            for (unsigned int r = 0; r < held; ++r)
            {
                g[r] = gains[ramps[r]];
                st[r] = steps[ramps[r]];
            }
            unsigned int const vectors = (held + 3) / 4;
            __m128 gv[kVectors];
            __m128 sv[kVectors];
            for (unsigned int v = 0; v < kVectors; ++v)
            {
                gv[v] = _mm_loadu_ps(g + 4 * v);
                sv[v] = _mm_loadu_ps(st + 4 * v);
            }
            for (; t + 4 <= len; t += 4)
            {
                __m128 at[kVectors][4];
                for (unsigned int v = 0; v < kVectors; ++v)
                    for (unsigned int u = 0; u < 4; ++u)
                    {
                        at[v][u] = gv[v];
                        gv[v] = _mm_add_ps(gv[v], sv[v]);
                    }
                for (unsigned int v = 0; v < vectors; ++v)
                {
                    _MM_TRANSPOSE4_PS(at[v][0], at[v][1], at[v][2], at[v][3]);
                    for (unsigned int r = 4 * v; r < held && r < 4 * v + 4; ++r)
                        _mm_storeu_ps(rampGains + ramps[r] * kColumnStretch + t, at[v][r - 4 * v]);
                }
            }
            for (unsigned int v = 0; v < kVectors; ++v)
                _mm_storeu_ps(g + 4 * v, gv[v]);
            for (unsigned int r = 0; r < held; ++r)
                gains[ramps[r]] = g[r];
#endif
            for (unsigned int r = 0; r < held; ++r)
                for (unsigned long u = t; u < len; ++u)
                {
                    rampGains[ramps[r] * kColumnStretch + u] = gains[ramps[r]];
                    gains[ramps[r]] += steps[ramps[r]];
                }
            held = 0;
        };
        for (unsigned int k = 0; k < count; ++k)
            if (steps[k] != 0.0f)
            {
                ramps[held++] = k;
                if (held == kHeld)
                    stepHeld();
            }
        stepHeld();

        accumulateTerms(out + base, in, rows, base, gains, steps, count, len, rampGains);
    }
}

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
    activeCellsStale = true; // the slopes follow the period
}

// ---- gains ----

void SignalMatrix::commitCells(unsigned long first, unsigned long count, Immediateness const& immediateness) noexcept
{
    if (!IsRamped(immediateness) || rampLength == 0)
    {
        std::copy_n(pendingGains.Data() + first, count, currentGains.Data() + first);
        std::copy_n(pendingGains.Data() + first, count, previousGains.Data() + first);
        activeCellsStale = true;
        steadyCellsStale = true;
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
    steadyInputs.Resize(numCells);
    steadyOutputs.Resize(numCells);
    steadyGains.Resize(numCells);
    numSteadyCells = 0;
    activeStarts.Resize(numCells);
    activeSlopes.Resize(numCells);
    pieceGains.Resize(numCells);
    pieceSteps.Resize(numCells);
    pieceSilent.Resize(numCells);
    activeColumnEnds.Resize(numOutputs);
    rampCells.Resize(numCells);
    numRampCells = 0;
    columnInputs.Resize(numInputs);
    columnRows.Resize(numInputs);
    columnGains.Resize(numInputs);
    columnSteps.Resize(numInputs);
    columnRampGains.Resize(static_cast<unsigned long>(numInputs) * kColumnStretch);
    unsigned int const groups = (numOutputs + RampedLanes::kLanes - 1) / RampedLanes::kLanes;
    unsigned long const laneCells = static_cast<unsigned long>(numInputs) * groups * RampedLanes::kLanes;
    laneStarts.Resize(laneCells);
    laneSlopes.Resize(laneCells);
    laneGains.Resize(laneCells);
    laneSteps.Resize(laneCells);
    laneMasks.Resize(laneCells);
    laneKinds.Resize(static_cast<unsigned long>(groups) * numInputs);
    laneRows.Resize(static_cast<unsigned long>(groups) * numInputs);
    laneRowCounts.Resize(groups);
    laneRampUnits.Resize(static_cast<unsigned long>(groups) * numInputs);
    numLaneRampUnits = 0;
    laneSink.Resize(kColumnStretch);
    mixByLanes = false;
    activeCellsStale = true;
    steadyCellsStale = true;
    gainsChanged = true;
}

void SignalMatrix::swapGains()
{
    // Same sizes at every call but the first after a resize: plain copies, no allocation.
    std::copy(currentGains.begin(), currentGains.end(), previousGains.begin());
    std::copy(pendingGains.begin(), pendingGains.end(), currentGains.begin());
    activeCellsStale = true;
    steadyCellsStale = true;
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
    addSteadyCells(outputs, inputs);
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
    addSteadyCells(outputs, inputs);
}

void SignalMatrix::addSteadyCells(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs) noexcept
{
    if (steadyCellsStale)
    {
        numSteadyCells = MatrixMixing::ListCells(currentGains, GetNumInputs(), GetNumOutputs(), steadyInputs.Data(),
                                                 steadyOutputs.Data(), steadyGains.Data());
        steadyCellsStale = false;
    }
    MatrixMixing::AddListedCells(outputs, inputs, steadyInputs.Data(), steadyOutputs.Data(), steadyGains.Data(),
                                 numSteadyCells, std::min(GetNumInputs(), inputs.GetNumChannels()),
                                 std::min(GetNumOutputs(), outputs.GetNumChannels()), inputs.GetNumSamples(), this);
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
    namespace Lanes = RampedLanes;
    unsigned int const numInputs = GetNumInputs();
    unsigned int const numOutputs = static_cast<unsigned int>(activeColumnEnds.Size());
    unsigned int const groups = static_cast<unsigned int>(laneRowCounts.Size());
    unsigned long const stride = static_cast<unsigned long>(groups) * Lanes::kLanes;
    std::fill(laneRowCounts.begin(), laneRowCounts.end(), 0u);
    // The ramps of each output (for the cost of stepping them output by output).
    std::uint32_t* const rampsOfColumn = activeColumnEnds.Data();
    std::fill(activeColumnEnds.begin(), activeColumnEnds.end(), 0u);
    std::uint32_t rampUnits = 0;
    unsigned long units = 0;
    unsigned long maskedUnits = 0;
    unsigned long cells = 0;
    for (unsigned int i = 0; i < numInputs; ++i)
        for (unsigned int v = 0; v < groups; ++v)
        {
            unsigned long const first = i * stride + v * Lanes::kLanes;
            unsigned int active = 0;
            bool ramping = false;
            for (unsigned int r = 0; r < Lanes::kLanes; ++r)
            {
                unsigned int const j = v * Lanes::kLanes + r;
                double start = 0.0;
                double slope = 0.0;
                bool adds = false;
                if (j < numOutputs)
                {
                    unsigned long const index = static_cast<unsigned long>(i) * numOutputs + j;
                    double const a = previousGains[index];
                    double const b = currentGains[index];
                    if (std::fabs(b - a) > kGainTolerance)
                    {
                        start = a;
                        slope = (b - a) * rampIncrement;
                        adds = true;
                        ramping = true;
                        ++rampsOfColumn[j];
                    }
                    else if (std::fabs(b) > kNegligibleGain)
                    {
                        start = b;
                        adds = true;
                    }
                }
                laneStarts[first + r] = start;
                laneSlopes[first + r] = slope;
                laneGains[first + r] = static_cast<float>(start);
                laneSteps[first + r] = 0.0f;
                laneMasks[first + r] = adds ? ~0u : 0u;
                active += adds ? 1 : 0;
            }
            unsigned long const unit = static_cast<unsigned long>(v) * numInputs + i;
            laneKinds[unit] = active == 0 ? Lanes::kSilent : active == Lanes::kLanes ? Lanes::kHeld : Lanes::kHeldMasked;
            if (active == 0)
                continue;
            laneRows[static_cast<unsigned long>(v) * numInputs + laneRowCounts[v]++] = i;
            if (ramping)
                laneRampUnits[rampUnits++] = i * groups + v;
            ++units;
            maskedUnits += active == Lanes::kLanes ? 0 : 1;
            cells += active;
        }
    numLaneRampUnits = rampUnits;
    // The costs of a piece, in nanoseconds per 64 frames as measured on a 64 × 64 matrix (dense,
    // a pair of loudspeakers per source, one cell per output; a quarter of the rows or all of
    // them ramping): by lanes, a broadcast product and sum per unit (a blend more when masked, a
    // step more when ramping) and the transposes of each group; by columns, an eighth of that
    // per cell, the outputs' loops, and a chain of dependent steps per eight ramps of an output.
    unsigned long rampGroups = 0;
    for (unsigned int j = 0; j < numOutputs; ++j)
        rampGroups += (rampsOfColumn[j] + 7) / 8;
    unsigned long const lanesCost = 25 * units + 30 * maskedUnits + 12 * rampUnits + 120 * groups;
    unsigned long const columnsCost = 5 * cells + 40 * rampGroups + 25 * numOutputs;
    mixByLanes = lanesCost < columnsCost;
    if (!mixByLanes)
        updateColumnCells();
    activeCellsStale = false;
}

void SignalMatrix::updateColumnCells() noexcept
{
    unsigned int const numInputs = GetNumInputs();
    unsigned int const numOutputs = static_cast<unsigned int>(activeColumnEnds.Size());
    std::uint32_t end = 0;
    std::uint32_t ramps = 0;
    for (unsigned int j = 0; j < numOutputs; ++j)
    {
        for (unsigned int i = 0; i < numInputs; ++i)
        {
            unsigned long const index = static_cast<unsigned long>(i) * numOutputs + j;
            double const a = previousGains[index];
            double const b = currentGains[index];
            if (std::fabs(b - a) > kGainTolerance)
            {
                // A line from a to b over the period.
                activeCells[end] = i;
                activeStarts[end] = a;
                activeSlopes[end] = (b - a) * rampIncrement;
                rampCells[ramps++] = end++;
            }
            else if (std::fabs(b) > kNegligibleGain)
            {
                // A held gain: the line of slope 0, the same in every piece (its value at any
                // position is b, never 0).
                activeCells[end] = i;
                activeStarts[end] = b;
                activeSlopes[end] = 0.0;
                pieceGains[end] = static_cast<float>(b);
                pieceSteps[end] = 0.0f;
                pieceSilent[end++] = 0;
            }
        }
        activeColumnEnds[j] = end;
    }
    numRampCells = ramps;
}

void SignalMatrix::startLanePiece(double position, double after, unsigned long m) noexcept
{
    namespace Lanes = RampedLanes;
    unsigned int const numInputs = GetNumInputs();
    unsigned int const groups = static_cast<unsigned int>(laneRowCounts.Size());
    unsigned long const stride = static_cast<unsigned long>(groups) * Lanes::kLanes;
    // As the columns' pieces: the line from the gain at the piece's position to the gain after
    // its m samples; a cell whose line is 0 throughout adds nothing (held cells are lines of
    // slope 0, cells that add nothing lines at 0).
    for (std::uint32_t u = 0; u < numLaneRampUnits; ++u)
    {
        unsigned int const i = laneRampUnits[u] / groups;
        unsigned int const v = laneRampUnits[u] % groups;
        unsigned long const first = i * stride + v * Lanes::kLanes;
        laneKinds[static_cast<unsigned long>(v) * numInputs + i] =
            Lanes::StartPiece(laneStarts.Data() + first, laneSlopes.Data() + first, position, after, m,
                              laneGains.Data() + first, laneSteps.Data() + first, laneMasks.Data() + first);
    }
}

void SignalMatrix::mixLanes(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs,
                            unsigned long offset, unsigned long m)
{
    namespace Lanes = RampedLanes;
    unsigned int const numInputs = GetNumInputs();
    unsigned int const usedOutputs = std::min(GetNumOutputs(), outputs.GetNumChannels());
    unsigned int const usedInputs = std::min(numInputs, inputs.GetNumChannels());
    unsigned int const groups = static_cast<unsigned int>(laneRowCounts.Size());
    unsigned long const stride = static_cast<unsigned long>(groups) * Lanes::kLanes;
    float const** const channels = columnInputs.Data();
    for (unsigned int i = 0; i < usedInputs; ++i)
        channels[i] = inputs.GetChannel(i) + offset;
    for (unsigned long base = 0; base < m; base += kColumnStretch)
    {
        unsigned long const len = std::min(kColumnStretch, m - base);
        for (unsigned int v = 0; v < groups && v * Lanes::kLanes < usedOutputs; ++v)
        {
            std::uint32_t const* const rows = laneRows.Data() + static_cast<unsigned long>(v) * numInputs;
            unsigned int count = laneRowCounts[v];
            while (count != 0 && rows[count - 1] >= usedInputs)
                --count;
            if (count == 0)
                continue;
            // Lanes past the outputs in hand add into the sink, which starts at 0 for each use.
            float* lanes[Lanes::kLanes];
            bool sink = false;
            for (unsigned int r = 0; r < Lanes::kLanes; ++r)
            {
                unsigned int const j = v * Lanes::kLanes + r;
                sink = sink || j >= usedOutputs;
                lanes[r] = j < usedOutputs ? outputs.GetChannel(j) + offset + base : laneSink.Data();
            }
            if (sink)
                std::fill_n(laneSink.Data(), len, 0.0f);
            Lanes::Accumulate(lanes, channels, base, rows, count,
                              laneKinds.Data() + static_cast<unsigned long>(v) * numInputs,
                              laneGains.Data() + v * Lanes::kLanes, laneSteps.Data() + v * Lanes::kLanes,
                              laneMasks.Data() + v * Lanes::kLanes, stride, len);
        }
    }
}

void SignalMatrix::processAdding(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs)
{
    unsigned long remaining = inputs.GetNumSamples();
    unsigned long offset = 0;
    while (remaining != 0)
    {
        unsigned long const m = std::min(static_cast<unsigned long>(rampLength - rampPosition), remaining);
        double const position = static_cast<double>(rampPosition);
        double const after = position + static_cast<double>(m);
        if (activeCellsStale)
            updateActiveCells();
        if (mixByLanes)
        {
            startLanePiece(position, after, m);
            mixLanes(outputs, inputs, offset, m);
        }
        else
        {
            mixColumns(outputs, inputs, offset, m, position, after);
        }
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

void SignalMatrix::mixColumns(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs,
                              unsigned long offset, unsigned long m, double position, double after)
{
    unsigned int const numOutputs = GetNumOutputs();
    unsigned int const usedOutputs = std::min(numOutputs, outputs.GetNumChannels());
    unsigned int const usedInputs = std::min(GetNumInputs(), inputs.GetNumChannels());
    // Every ramping cell's gain at the start of the piece and its step: the piece's line runs
    // from the gain at its position in the period to the gain after its m samples (the
    // period goes from a to b and lands on b at its last sample), as Array::MulRampAdd runs
    // it; a held gain is the line of slope 0 (set with the cells). A cell whose line is 0
    // throughout adds nothing.
    // (The storage read through plain pointers: the loops keep them in registers.)
    std::uint32_t const* const rows = activeCells.Data();
    std::uint32_t const* const columnEnds = activeColumnEnds.Data();
    double const* const starts = activeStarts.Data();
    double const* const slopes = activeSlopes.Data();
    std::uint32_t const* const ramping = rampCells.Data();
    float* const gainsOfPiece = pieceGains.Data();
    float* const stepsOfPiece = pieceSteps.Data();
    std::uint8_t* const silent = pieceSilent.Data();
    float const last = static_cast<float>(m >= 2 ? m - 1 : 1);
    bool anySilent = false;
    for (std::uint32_t r = 0; r < numRampCells; ++r)
    {
        std::uint32_t const c = ramping[r];
        double const a = starts[c];
        double const slope = slopes[c];
        float const start = static_cast<float>(a + slope * position);
        float const end = static_cast<float>(a + slope * after);
        bool const flat = start == end;
        gainsOfPiece[c] = m < 2 ? end : start;
        stepsOfPiece[c] = flat || m < 2 ? 0.0f : (end - start) / last;
        silent[c] = flat && start == 0.0f;
        anySilent = anySilent || (flat && start == 0.0f);
    }
    // Output by output, its terms in row order: straight from the cells when every one adds
    // something and every row has an input, else the terms that do.
    float const** const channels = columnInputs.Data();
    for (unsigned int i = 0; i < usedInputs; ++i)
        channels[i] = inputs.GetChannel(i) + offset;
    bool const allTerms = !anySilent && usedInputs == GetNumInputs();
    std::uint32_t* const termRows = columnRows.Data();
    float* const termGains = columnGains.Data();
    float* const termSteps = columnSteps.Data();
    float* const termRamps = columnRampGains.Data();
    for (unsigned int j = 0; j < usedOutputs; ++j)
    {
        std::uint32_t const first = j == 0 ? 0 : columnEnds[j - 1];
        if (allTerms)
        {
            if (columnEnds[j] != first)
                runColumnTerms(outputs.GetChannel(j) + offset, channels, rows + first, gainsOfPiece + first,
                               stepsOfPiece + first, columnEnds[j] - first, m, termRamps);
            continue;
        }
        unsigned int count = 0;
        for (std::uint32_t c = first; c < columnEnds[j]; ++c)
        {
            unsigned int const i = rows[c];
            if (i >= usedInputs)
                break;
            if (silent[c] != 0)
                continue;
            termRows[count] = i;
            termGains[count] = gainsOfPiece[c];
            termSteps[count] = stepsOfPiece[c];
            ++count;
        }
        if (count != 0)
            runColumnTerms(outputs.GetChannel(j) + offset, channels, termRows, termGains, termSteps, count, m, termRamps);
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
