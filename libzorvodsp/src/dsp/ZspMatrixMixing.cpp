/*
 * Mixes input channels into output channels through a gain matrix stored row by row, one row per
 * input, so the gain from input k to output m is at k × numOutputs + m. A dense matrix goes
 * through MultiplyTransposed, which cuts the outputs into tiles of four and then single ones, and
 * picks the AVX2 tiles at run time where the processor has them. A sparse one is turned by
 * ListCells into a list of cells, which AddListedCells then adds up for each block. IsDense and
 * IsContiguous supply the tests for choosing between the two, and the remaining functions convert
 * decibels and read numeric OSC arguments.
 */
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

using Float4 = float __attribute__((vector_size(16)));

// Copies through memcpy, so p needs only float alignment; reading through a Float4 pointer would
// demand 16 bytes.
Float4 Load(float const* p) noexcept
{
    Float4 v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

void Store(float* p, Float4 v) noexcept { std::memcpy(p, &v, sizeof(v)); }

// Outputs m … m + R − 1 over numFrames samples. Each input sample is loaded once for the R
// outputs, and every sum runs over k in increasing order, as in a plain loop, so the tiles and
// the scalar tail give the same results.
template <unsigned int R>
void MultiplyTile(float* const* outRows, AudioBufferBase<float> const& in, unsigned long inOffset, float const* gains,
                  unsigned int m, unsigned int numOutputs, unsigned int numInputs, unsigned long numFrames) noexcept
{
    unsigned long t = 0;
    // Whole groups of 8 frames: with 100 frames t stops at 96 and the scalar loop does the last 4.
    for (; t + 8 <= numFrames; t += 8)
    {
        // Left uninitialised and filled by the k = 0 pass, so numInputs must be at least 1;
        // MultiplyTransposed deals with 0 before it gets here.
        Float4 acc[R][2];
        for (unsigned int k = 0; k < numInputs; ++k)
        {
            float const* const x = in.GetChannel(k) + inOffset + t;
            Float4 const x0 = Load(x);
            Float4 const x1 = Load(x + 4);
            // Points at the gain from input k to the tile's first output. With 5 outputs, k = 2
            // and m = 0 that is index 10, and g[3] at index 13 leads to output 3.
            float const* const g = gains + static_cast<unsigned long>(k) * numOutputs + m;
            for (unsigned int r = 0; r < R; ++r)
            {
                Float4 const p0 = x0 * g[r];
                Float4 const p1 = x1 * g[r];
                // The sum starts as the first product, not as 0 plus it, because adding to 0 would
                // turn a negative zero into a positive one and differ from the scalar tail.
                acc[r][0] = k == 0 ? p0 : acc[r][0] + p0;
                acc[r][1] = k == 0 ? p1 : acc[r][1] + p1;
            }
        }
        for (unsigned int r = 0; r < R; ++r)
        {
            Store(outRows[r] + t, acc[r][0]);
            Store(outRows[r] + t + 4, acc[r][1]);
        }
    }
    for (; t < numFrames; ++t)
        for (unsigned int r = 0; r < R; ++r)
        {
            float sum = in.GetChannel(0)[inOffset + t] * gains[m + r];
            for (unsigned int k = 1; k < numInputs; ++k)
                sum = sum + in.GetChannel(k)[inOffset + t] * gains[static_cast<unsigned long>(k) * numOutputs + m + r];
            outRows[r][t] = sum;
        }
}

#if defined(__x86_64__) || defined(__i386__)
// The same tiles eight frames wide where the processor has AVX2: each sum still runs over k in
// increasing order with separate products and additions, so the results are the same bits.
using Float8 = float __attribute__((vector_size(32)));

// The target attribute permits AVX2 instructions in this function alone, whatever the rest of the
// program is built for. It must therefore run only after HasAvx2 has returned true; on an older
// processor it would stop with an illegal instruction.
template <unsigned int R>
__attribute__((target("avx2"))) void MultiplyTileAvx2(float* const* outRows, AudioBufferBase<float> const& in,
                                                       unsigned long inOffset, float const* gains, unsigned int m,
                                                       unsigned int numOutputs, unsigned int numInputs,
                                                       unsigned long numFrames) noexcept
{
    unsigned long t = 0;
    for (; t + 16 <= numFrames; t += 16)
    {
        // k = 0 starts the sums (the caller has at least one input); then k in increasing order.
        Float8 x0;
        Float8 x1;
        std::memcpy(&x0, in.GetChannel(0) + inOffset + t, sizeof(x0));
        std::memcpy(&x1, in.GetChannel(0) + inOffset + t + 8, sizeof(x1));
        Float8 acc[R][2];
        for (unsigned int r = 0; r < R; ++r)
        {
            acc[r][0] = x0 * gains[m + r];
            acc[r][1] = x1 * gains[m + r];
        }
        for (unsigned int k = 1; k < numInputs; ++k)
        {
            float const* const x = in.GetChannel(k) + inOffset + t;
            std::memcpy(&x0, x, sizeof(x0));
            std::memcpy(&x1, x + 8, sizeof(x1));
            float const* const g = gains + static_cast<unsigned long>(k) * numOutputs + m;
            for (unsigned int r = 0; r < R; ++r)
            {
                // Product and sum are rounded separately; a fused multiply-add rounds once and
                // could change the last bit.
                acc[r][0] += x0 * g[r];
                acc[r][1] += x1 * g[r];
            }
        }
        for (unsigned int r = 0; r < R; ++r)
        {
            std::memcpy(outRows[r] + t, &acc[r][0], sizeof(Float8));
            std::memcpy(outRows[r] + t + 8, &acc[r][1], sizeof(Float8));
        }
    }
    // Up to 15 frames are left here, against 7 in the narrower tile. The order of the sum is the
    // same, so where the tail begins does not show in the result.
    for (; t < numFrames; ++t)
        for (unsigned int r = 0; r < R; ++r)
        {
            float sum = in.GetChannel(0)[inOffset + t] * gains[m + r];
            for (unsigned int k = 1; k < numInputs; ++k)
                sum = sum + in.GetChannel(k)[inOffset + t] * gains[static_cast<unsigned long>(k) * numOutputs + m + r];
            outRows[r][t] = sum;
        }
}

// Takes the outputs in fours and then singly: 9 outputs give tiles at m = 0 and m = 4 and a single
// row at m = 8. It carries the same target as the tiles, which allows the compiler to inline them
// here.
__attribute__((target("avx2"))) void MultiplyTransposedAvx2(AudioBufferBase<float>& out, unsigned long outOffset,
                                                             AudioBufferBase<float> const& in, unsigned long inOffset,
                                                             float const* gains, unsigned int numOutputs,
                                                             unsigned int numInputs, unsigned long numFrames) noexcept
{
    unsigned int m = 0;
    for (; m + 4 <= numOutputs; m += 4)
    {
        float* const rows[4] = {out.GetChannel(m) + outOffset, out.GetChannel(m + 1) + outOffset,
                                out.GetChannel(m + 2) + outOffset, out.GetChannel(m + 3) + outOffset};
        MultiplyTileAvx2<4>(rows, in, inOffset, gains, m, numOutputs, numInputs, numFrames);
    }
    for (; m < numOutputs; ++m)
    {
        float* const rows[1] = {out.GetChannel(m) + outOffset};
        MultiplyTileAvx2<1>(rows, in, inOffset, gains, m, numOutputs, numInputs, numFrames);
    }
}

bool HasAvx2() noexcept
{
    // The processor is queried on the first call only; later calls read the stored answer.
    static bool const has = __builtin_cpu_supports("avx2");
    return has;
}
#else
// Always false on other architectures, so the empty function below is never entered. It exists so
// that MultiplyTransposed compiles unchanged.
bool HasAvx2() noexcept { return false; }
void MultiplyTransposedAvx2(AudioBufferBase<float>&, unsigned long, AudioBufferBase<float> const&, unsigned long,
                            float const*, unsigned int, unsigned int, unsigned long) noexcept
{
}
#endif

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
    // The comparison is strict: 12 significant gains of 16 are exactly 0.75 and not dense, 13 of
    // 16 are. A NaN gain does not count as significant.
    return static_cast<double>(significant) / static_cast<double>(gains.Size()) > 0.75;
}

void MultiplyTransposed(AudioBufferBase<float>& out, unsigned long outOffset, AudioBufferBase<float> const& in,
                        unsigned long inOffset, float const* gains, unsigned int numOutputs,
                        unsigned int numInputs, unsigned long numFrames) noexcept
{
    // The tiles start their sums from input 0, so a matrix without inputs has to be answered here.
    // All-zero bytes are 0.0f.
    if (numInputs == 0)
    {
        for (unsigned int m = 0; m < numOutputs; ++m)
            std::memset(out.GetChannel(m) + outOffset, 0, numFrames * sizeof(float));
        return;
    }
    // Both paths give the same samples, so this choice affects speed only.
    if (HasAvx2())
    {
        MultiplyTransposedAvx2(out, outOffset, in, inOffset, gains, numOutputs, numInputs, numFrames);
        return;
    }
    // Four outputs at a time: eight accumulators of four frames stay in registers.
    unsigned int m = 0;
    for (; m + 4 <= numOutputs; m += 4)
    {
        float* const rows[4] = {out.GetChannel(m) + outOffset, out.GetChannel(m + 1) + outOffset,
                                out.GetChannel(m + 2) + outOffset, out.GetChannel(m + 3) + outOffset};
        MultiplyTile<4>(rows, in, inOffset, gains, m, numOutputs, numInputs, numFrames);
    }
    for (; m < numOutputs; ++m)
    {
        float* const rows[1] = {out.GetChannel(m) + outOffset};
        MultiplyTile<1>(rows, in, inOffset, gains, m, numOutputs, numInputs, numFrames);
    }
}

unsigned long ListCells(Vector<double> const& gains, unsigned int numInputs, unsigned int numOutputs,
                        std::uint32_t* inputs, std::uint32_t* outputs, float* floatGains) noexcept
{
    unsigned long count = 0;
    for (unsigned int i = 0; i < numInputs; ++i)
        for (unsigned int j = 0; j < numOutputs; ++j)
        {
            // For 2 inputs and 3 outputs, the gains 0.5, 0, 0, 0, 1, 0.25 give the cells (0, 0),
            // (1, 1) and (1, 2), and the function returns 3. The cells of one input come out next
            // to each other, which AddListedCells relies on to ask for each row's activity once.
            double const g = gains[static_cast<unsigned long>(i) * numOutputs + j];
            if (std::fabs(g) > kNegligibleGain)
            {
                inputs[count] = i;
                outputs[count] = j;
                floatGains[count++] = static_cast<float>(g);
            }
        }
    return count;
}

// Only adds to out and never clears it, so whatever the channels held before the call remains in
// the mix.
void AddListedCells(AudioBufferBase<float>& out, AudioBufferBase<float> const& in, std::uint32_t const* inputs,
                    std::uint32_t const* outputs, float const* floatGains, unsigned long count, unsigned int numInputs,
                    unsigned int numOutputs, unsigned long numFrames, AudioProcessorWithAutoMute const* activity) noexcept
{
    // The activity of a row is asked once, at its first cell.
    std::uint32_t row = ~std::uint32_t(0);
    bool rowActive = true;
    for (unsigned long c = 0; c < count; ++c)
    {
        std::uint32_t const i = inputs[c];
        std::uint32_t const j = outputs[c];
        // Tested before anything is looked up, so neither IsInletActive nor GetChannel receives an
        // index beyond the given counts, even when the lists were built for a larger matrix.
        if (i >= numInputs || j >= numOutputs)
            continue;
        // row starts at the largest 32-bit value, which no input below numInputs can equal, so the
        // first cell in range always asks for its activity.
        if (i != row)
        {
            row = i;
            rowActive = activity == nullptr || activity->IsInletActive(i);
        }
        if (rowActive)
            Array::MulAdd(out.GetChannel(j), in.GetChannel(i), floatGains[c], numFrames);
    }
}

// 20 dB gives 10, −20 dB gives 0.1, and minus infinity gives exactly 0.
double DecibelsToGain(double decibels) noexcept { return std::pow(10.0, decibels / 20.0); }

bool ReadCount(OscMessage const& message, unsigned long long& count) noexcept
{
    // The casts below have no sign test of their own and depend on this check: an 'i' of −1 would
    // wrap to 18446744073709551615. When it fails, count keeps the caller's value.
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
    // The number of arguments is tested first, so an empty message is never asked for argument 0.
    // On false, value is left untouched.
    if (message.GetNumArguments() != 1 || !message.GetArgument(0).IsNumber())
        return false;
    value = message.GetArgument(0).GetValueAsDouble();
    return true;
}

} // namespace zsp::MatrixMixing
