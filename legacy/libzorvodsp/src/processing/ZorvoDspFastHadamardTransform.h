#pragma once
// The Walsh-Hadamard transform across n channels (n a power of two), sample by sample and in
// place: n log2 n single-precision additions per frame, no scaling. Runs the newer library's
// butterflies; this class keeps the older interface and ordering numbers. Process is
// real-time safe; construction and SetSize allocate (main thread).

#include <cstdint>

#include "dsp/ZspFastHadamardTransform.h"

namespace legacy {
namespace zorvodsp {

class FastHadamardTransform {
public:
    // Orderings: 1 dyadic (Paley), 2 natural (Sylvester), any other value sequency (Walsh).
    enum { DyadicOrdering = 1, NaturalOrdering = 2, SequencyOrdering = 0 };

    // Throws the library exception when the tables cannot be allocated.
    FastHadamardTransform(int size, int ordering, std::uint8_t option);
    FastHadamardTransform(const FastHadamardTransform&) = delete;
    FastHadamardTransform& operator=(const FastHadamardTransform&) = delete;

    // Also rebuilds the channel permutation, so every ordering stays defined for the new size.
    void SetSize(int size);
    void SetOrdering(const int& ordering);
    // Kept for callers; the transform does not read it.
    void SetOption(std::uint8_t option) { option_ = option; }

    int GetSize() const { return size_; }
    int GetOrdering() const { return ordering_; }
    int GetLog2Size() const { return log2Size_; }
    int GetHalfSize() const { return halfSize_; }
    float GetInverseSize() const { return inverseSize_; }  // 1/n, for callers that normalise
    std::uint8_t GetOption() const { return option_; }

    // Transforms the first n arrays of `channels` over `frames` samples; the channel count is
    // not consulted (the caller provides at least n arrays). Allocates nothing.
    void Process(float** channels, int numChannels, int frames);

private:
    int size_ = 0;
    int ordering_ = NaturalOrdering;
    int log2Size_ = 0;
    int halfSize_ = 0;
    float inverseSize_ = 1.0f;
    std::uint8_t option_ = 0;
    ::zsp::FastHadamardTransform transform_;
    ::zsp::AudioBufferReference<float> view_;
};

}  // namespace zorvodsp
}  // namespace legacy
