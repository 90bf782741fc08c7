#pragma once
// Orthogonal n-channel mix followed by a fixed channel permutation: the feedback matrix of the
// late reverberation, the diffuser of the cluster and the source of the reverb panner's order.
// Powers of two (1 included) mix through a normalised Hadamard matrix, 12 channels through three
// 4 x 4 Hadamard blocks, any other count through a Householder reflection; each keeps the total
// energy. Process allocates only for a block longer than any before (owners set the block size).

#include <cstdint>
#include <vector>

#include "processing/ZorvoDspFastHadamardTransform.h"
#include "processing/ZorvoDspSignalProcessing.h"
#include "utils/ZorvoDspAudioBuffer.h"

namespace legacy {
namespace Vorta {

// Entry i is the mixed channel that becomes output channel i.
void GetPermutationForChannels(std::vector<int>& permutation, unsigned n);
// x becomes (I - (2/n) 1 1^T) x, frame by frame, in place; scratch holds frames floats.
void ApplyHouseholder(float* const* channels, float* scratch, uint32_t frames, uint32_t n);

class Shuffle : public zorvodsp::SignalProcessing {
public:
    enum Mode { kHouseholder = 0, kHadamard = 1, kHadamardBlocks = 2 };

    explicit Shuffle(int n);
    ~Shuffle() override;

    // In place allowed (outputs may be the inputs).
    void Process(float* const* outputs, const float* const* inputs, uint32_t count) override;
    void SetBlockSize(int blockSize) override;

    int GetMode() const { return mode_; }
    const std::vector<int>& GetPermutation() const { return permutation_; }

private:
    void reserve(uint32_t frames);

    int n_;
    uint32_t capacity_ = 0;
    std::vector<float> storage_;  // n channels of capacity_ frames
    std::vector<float*> work_;
    std::vector<float> scratch_;
    std::vector<int> permutation_;
    int mode_ = kHouseholder;
    bool permutationOn_ = true;
    zorvodsp::FastHadamardTransform transform_;
};

}  // namespace Vorta
}  // namespace legacy
