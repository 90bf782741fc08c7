/*
 * Multiplies the channel values of each sample instant by a Hadamard matrix, using sums and
 * differences of whole channel slices. Process2D picks the route: natural ordering goes straight
 * to the butterflies, while the other two first permute the channels by bit reversal and then work
 * in place. The stages run over short time slices, which is possible because no sample instant
 * depends on another. SetSize must have set the size, stage count, scale and reversal table
 * together, since processing reads them without checking that they agree. The optional gain comes
 * last, over the finished channels.
 */
#include "dsp/ZspFastHadamardTransform.h"

#include "common/ZspExceptions.h"
#include "math/ZspArray.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zsp
{

namespace
{

// Frames transformed through all stages at a time: the N channels' slices stay in the
// first-level cache from the first stage to the last.
constexpr unsigned long kFramesPerPass = 128;

using Float4 = float __attribute__((vector_size(16)));

// pOut[t], qOut[t] = pIn[t] + qIn[t], pIn[t] − qIn[t]. Both inputs of a sample are read before
// its outputs are written, so the outputs may be the inputs themselves (in either order).
void Butterfly(float* pOut, float* qOut, float const* pIn, float const* qIn, unsigned long n) noexcept
{
    // Eight samples per turn, as two vectors of four; memcpy does the loads and stores because the
    // pointers need not be aligned to 16 bytes. All four loads come before the first store, which
    // is what lets outputs and inputs coincide.
    unsigned long t = 0;
    for (; t + 8 <= n; t += 8)
    {
        Float4 a0, a1, b0, b1;
        std::memcpy(&a0, pIn + t, sizeof(Float4));
        std::memcpy(&a1, pIn + t + 4, sizeof(Float4));
        std::memcpy(&b0, qIn + t, sizeof(Float4));
        std::memcpy(&b1, qIn + t + 4, sizeof(Float4));
        Float4 const s0 = a0 + b0;
        Float4 const s1 = a1 + b1;
        Float4 const d0 = a0 - b0;
        Float4 const d1 = a1 - b1;
        std::memcpy(pOut + t, &s0, sizeof(Float4));
        std::memcpy(pOut + t + 4, &s1, sizeof(Float4));
        std::memcpy(qOut + t, &d0, sizeof(Float4));
        std::memcpy(qOut + t + 4, &d1, sizeof(Float4));
    }
    // The remaining n mod 8 samples, or all of them when n is below 8; a and b are read first for
    // the same reason as above.
    for (; t < n; ++t)
    {
        float const a = pIn[t];
        float const b = qIn[t];
        pOut[t] = a + b;
        qOut[t] = a - b;
    }
}

} // namespace

// ---- BitReversal ----

BitReversal::BitReversal(unsigned long n) { SetSize(n); }

void BitReversal::SetSize(unsigned long n)
{
    table.Resize(n);
    size = n;
    if (n == 0)
        return;
    // The table for one entry, from which the passes below grow. For n = 8 it becomes 0 1, then 0
    // 2 1 3, then 0 4 2 6 1 5 3 7. Each pass writes entries up to 2d − 1, so n has to be a power
    // of two for the last pass to end exactly at the table's end.
    table[0] = 0;
    // Doubling: the reversed indices of 2d entries follow from those of the first d.
    for (unsigned long d = 1; d < n; d *= 2)
        for (unsigned long k = 0; k < d; ++k)
        {
            // Saved first, because the next line overwrites table[k] and both new entries derive
            // from the old value.
            unsigned long const v = table[k];
            table[k] = 2 * v;
            table[d + k] = 2 * v + 1;
        }
}

// ---- FastHadamardTransform ----

FastHadamardTransform::FastHadamardTransform(unsigned int size, Ordering const& ordering, bool normalize)
    : ordering(ordering), bitReversal(size), normalize(normalize)
{
    SetSize(size);
}

// Renews everything that depends on the size; the ordering and the normalize flag are kept.
void FastHadamardTransform::SetSize(unsigned int size)
{
    this->size = size;
    bitReversal.SetSize(size);
    // Rounding guards against a logarithm that falls just short of a whole number; 8 gives 3. Size
    // 0 is kept away from the logarithm and from the division below, and Process2D then returns at
    // once.
    numStages = size > 0 ? static_cast<std::int32_t>(std::lround(std::log2(static_cast<double>(size)))) : 0;
    halfSize = size / 2;
    scale = size > 0 ? 1.0f / static_cast<float>(size) : 1.0f;
}

StringMap<FastHadamardTransform::Ordering> const& FastHadamardTransform::getOrderingMap()
{
    // Built on the first call and shared afterwards; the language makes this initialisation
    // thread-safe.
    static StringMap<Ordering> const map = [] {
        StringMap<Ordering> m;
        // The first key of each entry is its primary one, the name GetOrderingName returns.
        m.Add(NaturalOrdering, {"natural", "NaturalOrdering"});
        m.Add(DyadicPaleyOrdering, {"dyadic", "DyadicPaleyOrdering"});
        m.Add(SequencyWalshOrdering, {"sequency", "SequencyWalshOrdering"});
        return m;
    }();
    return map;
}

FastHadamardTransform::Ordering FastHadamardTransform::GetOrdering(String const& name)
{
    return getOrderingMap().GetValueOrThrow(name, "invalid ordering scheme : ", ZSP_HERE);
}

String FastHadamardTransform::GetOrderingName(Ordering const& ordering)
{
    return getOrderingMap().GetPrimaryKey(ordering);
}

// The lookup throws before the assignment takes place, so a bad name leaves the old ordering.
void FastHadamardTransform::SetOrdering(String const& name) { ordering = GetOrdering(name); }

void FastHadamardTransform::Process2D(AudioBufferBase<float>& buffer, unsigned long numFrames) const
{
    if (numFrames == 0 || size == 0)
        return;
    // The last branch takes every value that is neither natural nor dyadic, so an ordering outside
    // the enumeration is processed as sequency.
    if (ordering == NaturalOrdering)
        processNaturalOrdering(buffer, buffer, size, numFrames);
    else if (ordering == DyadicPaleyOrdering)
        processDyadicPaleyOrdering(buffer, size, numFrames);
    else
        processSequencyWalshOrdering(buffer, size, numFrames);
    applyScale(buffer, numFrames);
}

void FastHadamardTransform::Process2D(AudioBufferBase<float>& out, AudioBufferBase<float> const& in,
                                      unsigned long numFrames) const
{
    if (numFrames == 0 || size == 0)
        return;
    if (ordering == NaturalOrdering)
    {
        // No copy is needed here: the first stage reads `in` and writes `out`.
        processNaturalOrdering(out, in, size, numFrames);
    }
    else
    {
        // The other orderings permute in place, so the input must be in `out` first. Channels that
        // already share their storage are skipped, since memcpy must not be given overlapping
        // ranges.
        for (unsigned int c = 0; c < size; ++c)
            if (out.GetChannel(c) != in.GetChannel(c))
                std::memcpy(out.GetChannel(c), in.GetChannel(c), numFrames * sizeof(float));
        if (ordering == DyadicPaleyOrdering)
            processDyadicPaleyOrdering(out, size, numFrames);
        else
            processSequencyWalshOrdering(out, size, numFrames);
    }
    applyScale(out, numFrames);
}

void FastHadamardTransform::processNaturalOrdering(AudioBufferBase<float>& out, AudioBufferBase<float> const& in,
                                                   unsigned int n, unsigned long numFrames) const
{
    // One channel has no pairs, so the loops below would write nothing; the copy is the whole
    // transform.
    if (n == 1)
    {
        if (out.GetChannel(0) != in.GetChannel(0))
            std::memcpy(out.GetChannel(0), in.GetChannel(0), numFrames * sizeof(float));
        return;
    }
    unsigned int const half = n / 2;
    for (unsigned long first = 0; first < numFrames; first += kFramesPerPass)
    {
        // The last pass takes what is left: 300 frames run as 128, 128 and 44.
        unsigned long const count = std::min(kFramesPerPass, numFrames - first);
        // Stage 0 reads the input; the others work on the output in place.
        for (unsigned int k = 0; k < half; ++k)
            Butterfly(out.GetChannel(k) + first, out.GetChannel(k + half) + first, in.GetChannel(k) + first,
                      in.GetChannel(k + half) + first, count);
        // Starts at stage 1 because the loop above was stage 0.
        runStages(out, 1, false, first, count);
    }
}

void FastHadamardTransform::processDyadicPaleyOrdering(AudioBufferBase<float>& buffer, unsigned int /*size*/,
                                                       unsigned long numFrames) const
{
    // The permutation covers all frames before the first pass, so every slice finds its channels
    // already in reversed order.
    permuteChannels(buffer, numFrames);
    for (unsigned long first = 0; first < numFrames; first += kFramesPerPass)
        runStages(buffer, 0, false, first, std::min(kFramesPerPass, numFrames - first));
}

void FastHadamardTransform::processSequencyWalshOrdering(AudioBufferBase<float>& buffer, unsigned int /*size*/,
                                                         unsigned long numFrames) const
{
    permuteChannels(buffer, numFrames);
    for (unsigned long first = 0; first < numFrames; first += kFramesPerPass)
        runStages(buffer, 0, true, first, std::min(kFramesPerPass, numFrames - first));
}

void FastHadamardTransform::permuteChannels(AudioBufferBase<float>& buffer, unsigned long numFrames) const
{
    // The samples move, not the channel pointers: the buffer's table belongs to its owner.
    for (unsigned long i = 0; i < size; ++i)
    {
        // Reversal is its own inverse, so swapping when j < i handles each pair once and skips
        // channels that map to themselves. With 8 channels, 4 swaps with 1 and 6 with 3; without
        // the test each pair would be swapped back.
        unsigned long const j = bitReversal[i];
        if (j < i)
            std::swap_ranges(buffer.GetChannel(static_cast<unsigned int>(i)),
                             buffer.GetChannel(static_cast<unsigned int>(i)) + numFrames,
                             buffer.GetChannel(static_cast<unsigned int>(j)));
    }
}

void FastHadamardTransform::runStages(AudioBufferBase<float>& buffer, unsigned int firstStage, bool swapOddGroups,
                                      unsigned long first, unsigned long count) const
{
    for (std::int32_t s = static_cast<std::int32_t>(firstStage); s < numStages; ++s)
    {
        // Stage s has 2^s groups, and partners lie half a group apart. With 8 channels the
        // distances are 4, 2 and 1: stage 1 pairs 0-2, 1-3, 4-6 and 5-7.
        unsigned int const numGroups = 1u << s;
        unsigned int const groupSize = size >> s;
        unsigned int const h = groupSize / 2;
        for (unsigned int g = 0; g < numGroups; ++g)
        {
            unsigned int const start = g * groupSize;
            bool const swapped = swapOddGroups && (g & 1u) != 0;
            for (unsigned int k = 0; k < h; ++k)
            {
                float* const p = buffer.GetChannel(start + k) + first;
                float* const q = buffer.GetChannel(start + h + k) + first;
                // Exchanging the outputs in odd groups is what turns the dyadic row order into the
                // sequency order; the bit-reversed input is the same for both.
                if (swapped)
                    Butterfly(q, p, p, q, count); // p − q into p, p + q into q
                else
                    Butterfly(p, q, p, q, count);
            }
        }
    }
}

void FastHadamardTransform::applyScale(AudioBufferBase<float>& buffer, unsigned long numFrames) const
{
    if (!normalize)
        return;
    // The root of 1/N, so that two passes together scale by 1/N: for 16 channels the gain is 0.25.
    float const gain = std::sqrt(scale);
    for (unsigned int c = 0; c < size; ++c)
        Array::Mul(buffer.GetChannel(c), gain, numFrames);
}

} // namespace zsp
