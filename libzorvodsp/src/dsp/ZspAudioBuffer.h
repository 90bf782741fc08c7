// Blocks of audio: channels of equal length reached through a table of one pointer per channel.
// Processors compute in float; the host boundary hands doubles, which the processor base
// converts into float buffers it owns. The kinds of buffer differ only in who owns the samples:
// AudioBuffer owns one contiguous block (channel after channel, not interleaved),
// AudioBufferReference owns none and points wherever its user says.
#pragma once

#include "containers/ZspVector.h"

namespace zsp
{

template <typename T>
class AudioBufferBase
{
public:
    virtual ~AudioBufferBase();

    // Table and counts only: a changed channel count keeps the first min(old, new) pointers and
    // adds null ones. Owning buffers also resize their samples.
    virtual void Resize(unsigned int numChannels, unsigned long numSamples);
    // Resize with the other count unchanged; nothing when the count is already the present one.
    virtual void SetNumChannels(unsigned int numChannels);
    virtual void SetNumSamples(unsigned long numSamples);
    virtual double GetAllocatedSizeInMB() const { return 0.0; }
    virtual bool IsMemoryOwned() const = 0;

    // Sets every sample of every channel to 0: one operation when the channels lie one after
    // the other, else one per channel (touching nothing between them).
    void Zero();

    unsigned int GetNumChannels() const noexcept { return numChannels; }
    unsigned long GetNumSamples() const noexcept { return numSamples; }
    T* GetChannel(unsigned int index) noexcept { return channels[index]; }
    T const* GetChannel(unsigned int index) const noexcept { return channels[index]; }
    // The channel table (numChannels entries); null when there is no channel.
    T* const* GetArrayOfChannels() noexcept { return channels.Data(); }
    T const* const* GetArrayOfChannels() const noexcept { return channels.Data(); }

    // True when each channel starts exactly numSamples after the previous one (always for one
    // channel or none); a null entry breaks contiguity.
    bool AreChannelsContiguous() const noexcept;

protected:
    AudioBufferBase() noexcept = default;
    AudioBufferBase(AudioBufferBase const&) = default;
    AudioBufferBase& operator=(AudioBufferBase const&) = default;

    unsigned int numChannels = 0;
    unsigned long numSamples = 0;
    Vector<T*> channels;
};

// Owns its samples in one block of numChannels × numSamples, silent when built.
template <typename T>
class AudioBuffer : public AudioBufferBase<T>
{
public:
    explicit AudioBuffer(unsigned int numChannels = 0, unsigned long numSamples = 0);
    AudioBuffer(AudioBuffer const& other);
    AudioBuffer& operator=(AudioBuffer const& other);
    ~AudioBuffer() override;

    // Keeps the flat block: samples that remain keep their place in it (not in their channel),
    // new samples are 0. Returns at once when both counts are unchanged. A failure leaves the
    // buffer exactly as it was.
    void Resize(unsigned int numChannels, unsigned long numSamples) override;
    // The capacity of the block, not its size: a shrunk buffer still reports its reservation.
    double GetAllocatedSizeInMB() const override;
    bool IsMemoryOwned() const override { return true; }

    // Keeps the first samples of each channel that remains; new channels and samples are 0.
    // The old and the new block exist together during the call.
    virtual void ResizeAndKeepContent(unsigned int numChannels, unsigned long numSamples);

    // The sample block, channel after channel.
    T* GetData() noexcept { return samples.Data(); }
    T const* GetData() const noexcept { return samples.Data(); }

private:
    void pointChannelsIntoBlock() noexcept;

    Vector<T> samples;
};

// Owns no samples: its user sizes it, then stores channel pointers into memory owned elsewhere.
template <typename T>
class AudioBufferReference : public AudioBufferBase<T>
{
public:
    AudioBufferReference() noexcept = default;
    ~AudioBufferReference() override;

    bool IsMemoryOwned() const override { return false; }

    void SetChannel(unsigned int index, T* channel) noexcept { this->channels[index] = channel; }
    // Copies numChannels pointers from the table; a null table nulls every entry.
    void SetChannels(T* const* table) noexcept;
};

extern template class AudioBufferBase<float>;
extern template class AudioBufferBase<double>;
extern template class AudioBuffer<float>;
extern template class AudioBuffer<double>;
extern template class AudioBufferReference<float>;
extern template class AudioBufferReference<double>;

} // namespace zsp
