// The Walsh-Hadamard transform across N audio channels (N a power of two): at every sample
// instant the N channel values are multiplied by the N × N Hadamard matrix, by log2 N butterfly
// stages of sums and differences over whole channel blocks (N log2 N additions per sample
// instead of N² multiply-adds). The output rows come in natural (Hadamard), sequency (Walsh)
// or dyadic (Paley) order. The reverberation engine's shuffle stage mixes its feedback network
// with it.
#pragma once

#include "common/ZspString.h"
#include "containers/ZspStringMap.h"
#include "containers/ZspVector.h"
#include "dsp/ZspAudioBuffer.h"

#include <cstdint>

namespace zsp
{

// table[i] is i with its log2 N low bits reversed.
class BitReversal
{
public:
    // n is a power of two, at least 1.
    explicit BitReversal(unsigned long n);

    void SetSize(unsigned long n);
    unsigned long GetSize() const noexcept { return size; }
    Vector<unsigned long> const& GetTable() const noexcept { return table; }
    unsigned long operator[](unsigned long i) const noexcept { return table[i]; }

private:
    Vector<unsigned long> table;
    std::uint64_t size = 0;
};

class FastHadamardTransform
{
public:
    enum Ordering : std::int32_t
    {
        SequencyWalshOrdering = 0,
        DyadicPaleyOrdering = 1,
        NaturalOrdering = 2,
    };
    static constexpr Ordering DefaultOrdering = NaturalOrdering;

    // size is a power of two, at least 1; nothing checks it.
    FastHadamardTransform(unsigned int size, Ordering const& ordering = DefaultOrdering, bool normalize = false);

    void SetSize(unsigned int size);
    unsigned int GetSize() const noexcept { return size; }
    int GetNumStages() const noexcept { return numStages; }

    void SetOrdering(Ordering const& ordering) noexcept { this->ordering = ordering; }
    // Throws "invalid ordering scheme : " and the quoted name for a name that is not a key; the
    // ordering is then unchanged.
    void SetOrdering(String const& name);
    Ordering GetOrdering() const noexcept { return ordering; }

    // The keyword table: "natural"/"NaturalOrdering", "dyadic"/"DyadicPaleyOrdering",
    // "sequency"/"SequencyWalshOrdering", in this order; case ignored, quoted keys accepted.
    static StringMap<Ordering> const& getOrderingMap();
    static Ordering GetOrdering(String const& name);
    // "natural", "dyadic" or "sequency"; empty for any other value.
    static String GetOrderingName(Ordering const& ordering);

    // With the flag set every output is scaled by 1/√N: the transform is then orthonormal and its
    // own inverse in the natural ordering. Off (as the shuffle stage uses it, scaling by itself),
    // the outputs are the plain sums and differences. GetScale() keeps 1/N.
    void ApplyNormalizationScaling(bool normalize) noexcept { this->normalize = normalize; }
    bool IsNormalizing() const noexcept { return normalize; }
    float GetScale() const noexcept { return scale; }

    // Channels 0 … N−1 over their first numFrames samples, in place; channels beyond N are not
    // touched. Allocates nothing.
    void Process2D(AudioBufferBase<float>& buffer, unsigned long numFrames) const;
    // The same from `in` into `out`; the two may be the same buffer.
    void Process2D(AudioBufferBase<float>& out, AudioBufferBase<float> const& in, unsigned long numFrames) const;

protected:
    // Natural order from `in` into `out` (the first stage reads `in`, the others run in place).
    void processNaturalOrdering(AudioBufferBase<float>& out, AudioBufferBase<float> const& in, unsigned int size,
                                unsigned long numFrames) const;
    // In place: bit-reversal permutation of the channels, then the stages, the pairs of every odd
    // group giving difference then sum.
    void processSequencyWalshOrdering(AudioBufferBase<float>& buffer, unsigned int size, unsigned long numFrames) const;
    // In place: bit-reversal permutation of the channels, then the natural stages.
    void processDyadicPaleyOrdering(AudioBufferBase<float>& buffer, unsigned int size, unsigned long numFrames) const;

private:
    void permuteChannels(AudioBufferBase<float>& buffer, unsigned long numFrames) const;
    void runStages(AudioBufferBase<float>& buffer, unsigned int firstStage, bool swapOddGroups,
                   unsigned long first, unsigned long count) const;
    void applyScale(AudioBufferBase<float>& buffer, unsigned long numFrames) const;

    unsigned int size = 0;
    Ordering ordering = DefaultOrdering;
    std::int32_t numStages = 0;
    unsigned int halfSize = 0;
    float scale = 1.0f;
    BitReversal bitReversal;
    bool normalize = false;
};

} // namespace zsp
