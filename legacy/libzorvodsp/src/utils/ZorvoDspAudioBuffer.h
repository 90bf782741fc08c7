#pragma once
// Multichannel block of float samples: an owning buffer keeps its channels in one malloc'd block
// (channel i at i * numFrames), a non-owning one points into someone else's memory (host signal
// vectors, a sub-range of another buffer). No operation checks indices or offsets.

#include <cstdint>
#include <iosfwd>
#include <vector>

namespace legacy {
namespace zorvodsp {

class String;
template <typename T>
class Matrix;

class AudioBuffer {
public:
    // Owning when allocate is true; throws Exception "memory allocation failed".
    AudioBuffer(uint32_t numChannels, uint32_t numFrames, bool allocate);
    // Non-owning view: channel i = channels[i] + offset.
    AudioBuffer(float* const* channels, uint32_t numChannels, uint32_t numFrames, uint32_t offset);
    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;
    virtual ~AudioBuffer();

    uint32_t GetNumChannels() const { return numChannels_; }
    uint32_t GetNumFrames() const { return numFrames_; }
    bool OwnsMemory() const { return ownsMemory_; }
    float* GetChannel(uint32_t channel) const { return channels_[channel]; }
    float* const* GetChannels() const { return channels_.data(); }

    virtual void SetChannelPointers(float* const* channels, uint32_t numChannels, uint32_t numFrames,
                                    uint32_t offset);
    // Main thread only (may allocate). A failure leaves counts, pointers and samples unchanged.
    virtual void Resize(uint32_t numChannels, uint32_t numFrames);
    virtual void SetFromInterleaved(const double* data, uint32_t numFrames, uint32_t numChannels);
    virtual void SetFromInterleaved(const float* data, uint32_t numFrames, uint32_t numChannels);
    virtual void NegateChannel(uint32_t channel);
    virtual void Negate();
    virtual void ApplyGainToChannel(uint32_t channel, float gain);
    virtual void ApplyGain(float gain);
    virtual void ApplyGainRampToChannel(uint32_t channel, float startGain, float endGain);
    virtual void ApplyGainRamp(float startGain, float endGain);
    virtual void Clear();
    virtual void AddToChannel(uint32_t channel, uint32_t offset, const float* source, uint32_t count, float gain);
    virtual void AddChannelFrom(uint32_t dstChannel, uint32_t dstOffset, const AudioBuffer& source,
                                uint32_t srcChannel, uint32_t srcOffset, float gain);
    virtual void AddFrom(const AudioBuffer& source, float gain);
    virtual void WriteChannel(uint32_t channel, uint32_t offset, const float* source, uint32_t count, float gain);
    virtual void CopyChannelFrom(uint32_t dstChannel, uint32_t dstOffset, const AudioBuffer& source,
                                 uint32_t srcChannel, uint32_t srcOffset, float gain);
    virtual void CopyFrom(const AudioBuffer& source, float gain);
    virtual void AddChannelFromRamped(uint32_t dstChannel, uint32_t dstOffset, const AudioBuffer& source,
                                      uint32_t srcChannel, uint32_t srcOffset, float startGain, float endGain);
    virtual void CopyChannelFromRamped(uint32_t dstChannel, uint32_t dstOffset, const AudioBuffer& source,
                                       uint32_t srcChannel, uint32_t srcOffset, float startGain, float endGain);
    // Permutes the channel pointers: channel i becomes the former channel order[i].
    virtual void ReorderChannels(const uint32_t* order);
    // Source channel i goes to channel i mod numChannels: the first ones copied, later ones added.
    virtual void FoldFrom(const AudioBuffer& source, float gain);
    virtual void Fill(float value);
    virtual void FillChannel(uint32_t channel, float value);
    virtual void FillChannelLinear(uint32_t channel, float start, float end);
    virtual void FillChannelWithNoise(uint32_t channel, float amplitude);
    virtual void FillWithNoise(float amplitude);
    virtual void SetImpulses();
    virtual void SetChannelImpulse(uint32_t channel);

    // Matrices, MAT-files, sound files and text (a matrix row is a channel, a column a frame).
    // Main thread only: these allocate and do file I/O.
    virtual void CopyFromMatrix(const Matrix<float>& matrix);
    virtual void CopyToMatrix(Matrix<float>& matrix) const;
    virtual bool SaveAsMatFile(const String& path, const String& name) const;
    // 32-bit samples (floats in WAV, integers in AIFF); false when no writer can be made.
    virtual bool SaveAsAudioFile(const String& path, double sampleRate, bool overwrite) const;
    virtual bool SaveAsAudioFile(const String& path, double sampleRate, uint32_t bitsPerSample, bool overwrite) const;
    // Throws "Invalid channel index <i> for file <path>" for a channel the file does not have.
    virtual bool LoadChannelFromAudioFile(const String& path, uint32_t channel);
    virtual bool LoadFromAudioFile(const String& path);
    virtual void Print(std::ostream& os, int decimals) const;
    virtual void PrintMatlabLike(std::ostream& os, int decimals) const;
    virtual void PrintLatexLike(std::ostream& os, int decimals) const;

protected:
    uint32_t numChannels_ = 0;
    uint32_t numFrames_ = 0;
    bool ownsMemory_ = false;
    std::vector<float*> channels_;

private:
    uint32_t copyCount(uint32_t dstOffset, const AudioBuffer& source, uint32_t srcOffset) const;

    float* samples_ = nullptr;
    std::vector<float*> scratch_;
};

// A view whose Resize only stores the counts; the caller points the channels afterwards.
class AudioBufferReference : public AudioBuffer {
public:
    AudioBufferReference();
    ~AudioBufferReference() override;
    void Resize(uint32_t numChannels, uint32_t numFrames) override;
};

// destination channel i mod b receives source channel i mod a for i below max(a, b): copied for
// i below min(a, b), added after.
void CopyBufferScaled(AudioBuffer& destination, const AudioBuffer& source, float gain);

}  // namespace zorvodsp
}  // namespace legacy
