#include "dsp/ZspAudioBuffer.h"
#include "common/ZspExceptions.h"
#include "math/ZspArray.h"

#include <algorithm>
#include <cstdint>

namespace zsp
{

namespace
{

// Failures of an owning Resize leave with this location; the line is part of the log entry that
// people search for, so it stays fixed whatever the layout of this file.
SourceLineInfo ResizeWrapperLocation() { return SourceLineInfo("ZspAudioBufferImplementation", 1799); }

String ReallocationFailure(unsigned int numChannels, unsigned long numSamples)
{
    String message("memory re-allocation failed (numChannels = ");
    message << String(numChannels) << ", numSamples = " << String(numSamples) << ")";
    return message;
}

} // namespace

// ---- AudioBufferBase ----

template <typename T>
AudioBufferBase<T>::~AudioBufferBase() = default;

template <typename T>
void AudioBufferBase<T>::Resize(unsigned int newNumChannels, unsigned long newNumSamples)
{
    // The table first: when it cannot grow, the counts still describe it.
    if (newNumChannels != numChannels)
        channels.Resize(newNumChannels);
    numChannels = newNumChannels;
    numSamples = newNumSamples;
}

template <typename T>
void AudioBufferBase<T>::SetNumChannels(unsigned int newNumChannels)
{
    if (newNumChannels != numChannels)
        Resize(newNumChannels, numSamples);
}

template <typename T>
void AudioBufferBase<T>::SetNumSamples(unsigned long newNumSamples)
{
    if (newNumSamples != numSamples)
        Resize(numChannels, newNumSamples);
}

template <typename T>
bool AudioBufferBase<T>::AreChannelsContiguous() const noexcept
{
    if (numChannels == 0)
        return true;
    if (channels[0] == nullptr)
        return false;
    // Compared as addresses: the channels of a reference buffer may belong to unrelated blocks.
    std::uintptr_t const stride = numSamples * sizeof(T);
    for (unsigned int i = 1; i < numChannels; ++i)
        if (channels[i] == nullptr ||
            reinterpret_cast<std::uintptr_t>(channels[i]) != reinterpret_cast<std::uintptr_t>(channels[i - 1]) + stride)
            return false;
    return true;
}

template <typename T>
void AudioBufferBase<T>::Zero()
{
    if (numChannels == 0 || numSamples == 0)
        return;
    if (!IsMemoryOwned() && numChannels > 1 && !AreChannelsContiguous())
    {
        for (unsigned int i = 0; i < numChannels; ++i)
            if (channels[i] != nullptr)
                Array::Fill(channels[i], T(0), numSamples);
        return;
    }
    if (channels[0] != nullptr)
        Array::Fill(channels[0], T(0), static_cast<unsigned long>(numChannels) * numSamples);
}

// ---- AudioBuffer ----

template <typename T>
AudioBuffer<T>::AudioBuffer(unsigned int newNumChannels, unsigned long newNumSamples)
{
    Resize(newNumChannels, newNumSamples);
}

template <typename T>
AudioBuffer<T>::AudioBuffer(AudioBuffer const& other) : AudioBufferBase<T>()
{
    *this = other;
}

template <typename T>
AudioBuffer<T>::~AudioBuffer() = default;

template <typename T>
void AudioBuffer<T>::pointChannelsIntoBlock() noexcept
{
    if (samples.IsEmpty() || this->numChannels == 0)
        return; // an empty block keeps the former entries, which are not to be used
    T* const data = samples.Data();
    for (unsigned int i = 0; i < this->numChannels; ++i)
        this->channels[i] = data + static_cast<unsigned long>(i) * this->numSamples;
}

template <typename T>
void AudioBuffer<T>::Resize(unsigned int newNumChannels, unsigned long newNumSamples)
{
    if (newNumChannels == this->numChannels && newNumSamples == this->numSamples)
        return;
    try
    {
        // A product that does not fit would size the block to a wrapped count while the counts
        // promised more: refuse it before anything changes.
        unsigned long total = 0;
        if (__builtin_mul_overflow(static_cast<unsigned long>(newNumChannels), newNumSamples, &total))
            throw Exception(ReallocationFailure(newNumChannels, newNumSamples), ZSP_HERE);

        // Every allocation happens here, before any change, so that a failure leaves the buffer
        // as it was; the resizes below stay within the reserved capacities and cannot fail. The
        // block comes last: once it has moved, nothing else may fail before the table follows.
        this->channels.Reserve(newNumChannels);
        samples.Reserve(total);

        AudioBufferBase<T>::Resize(newNumChannels, newNumSamples);
        samples.Resize(total);
        pointChannelsIntoBlock();
    }
    catch (...)
    {
        RethrowWithLocation(ResizeWrapperLocation());
    }
}

template <typename T>
AudioBuffer<T>& AudioBuffer<T>::operator=(AudioBuffer const& other)
{
    if (&other == this)
        return *this;
    Resize(other.numChannels, other.numSamples);
    // Equal counts give equal block sizes, so this copies within the block.
    std::copy(other.samples.begin(), other.samples.end(), samples.begin());
    pointChannelsIntoBlock();
    return *this;
}

template <typename T>
void AudioBuffer<T>::ResizeAndKeepContent(unsigned int newNumChannels, unsigned long newNumSamples)
{
    if (newNumChannels == this->numChannels && newNumSamples == this->numSamples)
        return;
    AudioBuffer resized(newNumChannels, newNumSamples); // silent
    unsigned int const keptChannels = std::min(this->numChannels, newNumChannels);
    unsigned long const keptSamples = std::min(this->numSamples, newNumSamples);
    if (keptSamples != 0)
        for (unsigned int i = 0; i < keptChannels; ++i)
            std::copy_n(this->channels[i], keptSamples, resized.channels[i]);
    *this = resized;
}

template <typename T>
double AudioBuffer<T>::GetAllocatedSizeInMB() const
{
    return static_cast<double>(samples.Capacity() * sizeof(T)) / 1048576.0;
}

// ---- AudioBufferReference ----

template <typename T>
AudioBufferReference<T>::~AudioBufferReference() = default;

template <typename T>
void AudioBufferReference<T>::SetChannels(T* const* table) noexcept
{
    for (unsigned int i = 0; i < this->numChannels; ++i)
        this->channels[i] = table != nullptr ? table[i] : nullptr;
}

template class AudioBufferBase<float>;
template class AudioBufferBase<double>;
template class AudioBuffer<float>;
template class AudioBuffer<double>;
template class AudioBufferReference<float>;
template class AudioBufferReference<double>;

} // namespace zsp
