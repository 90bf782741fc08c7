// Energy-preserving channel mixing of the reverberator: the feedback matrix of the late
// reverberation network and the decorrelating mixer of the cluster. N inputs are multiplied by a
// fixed orthogonal matrix chosen from N when the object is built (a Householder reflection, a
// Hadamard transform, or three Hadamard blocks for 12 and 24 channels), then permuted so that
// every channel ends up far from its neighbours.
//
// The permutation tables are shared with the diffuse panner, which builds its mixing matrix from
// the same tables, so they are part of the library's contract.
#pragma once

#include "containers/ZspVector.h"
#include "dsp/ZspAudioBuffer.h"
#include "dsp/ZspAudioProcessorWithOscInAudioInterrupt.h"
#include "dsp/ZspFastHadamardTransform.h"

#include <cstdint>
#include <span>

namespace Vorta
{

class Shuffle : public zsp::AudioProcessorWithOscInAudioInterrupt
{
public:
    enum class Mode : std::int32_t
    {
        Householder = 0, // y = (I − (2/N)·1·1ᵀ)·x
        Hadamard = 1,    // y = H_N·x / √N, N a power of two
        Mixed = 2,       // three blocks of N/3 channels, each H_(N/3)·x / √(N/3); N = 12 or 24
    };

    // Chooses the mode from N; it never changes afterwards.
    explicit Shuffle(std::uint32_t numChannels);
    ~Shuffle() override;

    // n channel indices, a permutation of 0 … n − 1: output channel i takes mixed channel p[i].
    // 4, 6, 8, 12 and 16 channels have fixed tables chosen to spread each channel far from its
    // neighbours; any other count gets the rotation p[i] = i + 1, p[n − 1] = 0 (empty for 0).
    static zsp::Vector<std::uint32_t> GetPermutationForChannels(std::uint32_t n);

    // The Householder reflection about the all-ones vector, in place on every channel of the
    // buffer over `scratch.size()` frames at most (the buffer's frame count otherwise):
    // x_j += −(2/N)·Σ x_k. `scratch` holds the running sum.
    static void householder(zsp::AudioBufferBase<float>& buffer, std::span<float> scratch);

    // `outputs` may be `inputs`. A block length other than the present one resizes the scratch
    // buffers first (an allocation when it grows).
    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;

    std::uint32_t GetNumChannels() const noexcept { return numChannels; }
    Mode GetMode() const noexcept { return mode; }
    static zsp::String GetModeName(Mode mode);
    zsp::Vector<std::uint32_t> const& GetPermutation() const noexcept { return permutation; }
    bool IsPermutationEnabled() const noexcept { return permutationEnabled; }
    void EnablePermutation(bool enable) noexcept { permutationEnabled = enable; }
    // Throws "invalid ordering scheme : " and the quoted name for an unknown name. Has no
    // effect in Householder mode.
    void SetHadamardOrdering(zsp::String const& name);
    zsp::String GetHadamardOrderingName() const;
    // 1, 1/√N or 1/√(N/3), by mode.
    float GetOutputGain() const noexcept { return outputGain; }

    // ---- OSC ----
    // "/mode" (only the present mode is accepted), "/permutation", "/hadamard".
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    zsp::MaxMspDocumentation GetMaxMspDocumentation() const override;

protected:
    void setMaxBlockSize(unsigned int maxBlockSize) override;
    zsp::OscDocumentation getOscDocumentation() const override;
    zsp::OscBundle getCurrentStateAsOscBundle() const override;

private:
    std::uint32_t numChannels;
    zsp::AudioBuffer<float> mixingBuffer;
    zsp::Vector<float> sum;
    zsp::Vector<std::uint32_t> permutation;
    Mode mode = Mode::Householder;
    bool permutationEnabled = true;
    zsp::FastHadamardTransform transform;
    // One block of the mixed mode, pointing into the mixing buffer.
    zsp::AudioBufferReference<float> blockView;
    float outputGain = 1.0f;
};

} // namespace Vorta
