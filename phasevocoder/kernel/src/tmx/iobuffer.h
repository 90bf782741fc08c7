#pragma once
// TMXIOBuffer: the multichannel sample FIFO between the module network (the writer: the sound
// output channel, in a kernel thread) and the caller that reads interleaved frames in the format
// it wants (the reader, in the caller's thread). It grows in blocks of frames, never shrinks and
// recycles consumed blocks, so a running kernel stops allocating once it reached its working size.
//
// Threads: one writer and one reader may run at the same time. Write and read positions are
// atomic (the writer stores a channel's samples before it publishes its position; the reader
// never reads past the smallest published position), and the operations on the block lists
// (taking a spare, recycling a consumed block, walking to the next block) run under one short
// lock so they never interleave.

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "tmx/exceptions.h"
#include "tmx/queue.h"
#include "zorevi.h"

namespace tmx_2_99_122 {

class TMXIOBuffer {
public:
    using Block = zorevi::Container::ZorEVIMatrix<float>;
    using Blocks = TMXQueue<Block*>;
    using Position = Blocks::iterator;

    // Sample functors of storeData: each stores a value and accumulates a result. A functor with
    // storeRun(in, out, n, stride) stores whole runs of float input at once (out[i * stride] =
    // in[i]) with the same result as n calls of its operator().
    struct identic {
        float value = 0;
        float operator()(float x) { return x; }
        float result() const { return value; }
        static void storeRun(const float* in, float* out, int n, int stride) { copyRun(in, out, n, stride); }
    };
    struct identicGetMax {
        float max = 0;
        float operator()(float x) {
            const float a = std::fabs(x);
            if (a > max) max = a;
            return x;
        }
        float result() const { return max; }
        void storeRun(const float* in, float* out, int n, int stride) {
            copyRun(in, out, n, stride);
            int i = 0;
#if defined(__SSE2__)
            // Four lanes of magnitudes, two registers to hide the latency of maxps. maxps returns
            // its second operand when the first is NaN, so a NaN never becomes the peak, as in
            // operator().
            if (n >= 8) {
                const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
                __m128 m0 = _mm_set1_ps(max);
                __m128 m1 = m0;
                for (; i + 8 <= n; i += 8) {
                    m0 = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(in + i), magnitude), m0);
                    m1 = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(in + i + 4), magnitude), m1);
                }
                m0 = _mm_max_ps(m0, m1);
                m0 = _mm_max_ps(m0, _mm_shuffle_ps(m0, m0, _MM_SHUFFLE(1, 0, 3, 2)));
                m0 = _mm_max_ps(m0, _mm_shuffle_ps(m0, m0, _MM_SHUFFLE(2, 3, 0, 1)));
                max = _mm_cvtss_f32(m0);
            }
#endif
            for (; i < n; ++i) (*this)(in[i]);
        }
    };
    struct scaleAndLimit {
        float max = 0;
        float scale = 1;
        float operator()(float x) {
            const float a = std::fabs(x);
            if (a > max) max = a;
            const float y = x * scale;
            return y > 1.f ? 1.f : (y < -1.f ? -1.f : y);
        }
        float result() const { return max; }
    };

    explicit TMXIOBuffer(const zorevi::allocator::aligned_allocator<float>& = {});
    TMXIOBuffer(const TMXIOBuffer&) = delete;
    TMXIOBuffer& operator=(const TMXIOBuffer&) = delete;
    ~TMXIOBuffer();

    // Sizes the buffer; false (nothing changed) while a block is in use. Refuses (TMXError) a
    // non-positive block size or a negative channel count.
    bool initBuffers(int framesPerBlock, int channels);

    // Appends n samples of one channel (double input rounded to float); returns the functor.
    template <class T, class F>
    F storeData(const T* in, int n, int channel, F functor);
    // Appends n interleaved frames of all channels; the channels' write positions must be equal.
    template <class T, class F>
    F storeData(const T* in, int nFrames, F functor);
    // Appends n zero samples to one channel.
    void fillData(int n, int channel);
    // Reads up to nFrames interleaved frames converted to T (short, int, float, double); returns
    // the number read.
    template <class T>
    std::int32_t getData(T* out, int nFrames);
    std::int32_t skipData(int nFrames);
    // Empties the buffer; every block becomes a spare. Not concurrent with writer or reader.
    void reset();
    void allocateFreeBuffer();

    int getNumChannels() const { return numChannels; }
    int getBufferFrames() const { return blockFrames; }
    std::int32_t readPos() const { return readPosition.load(std::memory_order_acquire); }
    std::int32_t writePos(int channel) const;
    // Frames readable now: the smallest write position less the read position (0 without channels).
    std::int32_t numAvailableFrames() const;
    std::int64_t numUsedBlocks() const;
    std::int64_t numSpareBlocks() const;
    void setEndFlags();
    bool endFlag(int channel) const;

private:
    static void copyRun(const float* in, float* out, int n, int stride) {
        if (stride == 1) {
            std::memcpy(out, in, static_cast<std::size_t>(n) * sizeof(float));
        } else {
            for (int i = 0; i < n; ++i) out[static_cast<std::ptrdiff_t>(i) * stride] = in[i];
        }
    }
    Position allocateBuffer();
    Position nextBlock(Position p);
    void checkChannel(int channel, const char* where) const;
    void checkCount(int n, const char* where) const;
    // The per-channel write loop; copy(block, frame, take, offsetIntoInput) writes one run.
    template <class Write>
    void writeRuns(int n, int channel, Write write);
    template <class Copy>
    std::int32_t readRuns(int nFrames, Copy copy);

    int blockFrames = 0;
    int numChannels = 0;
    Blocks blocks{true};
    std::vector<Position> writeBlocks;
    std::unique_ptr<std::atomic<std::int32_t>[]> writePositions;
    std::vector<std::int32_t> writeOffsets;
    Position readBlock;
    std::unique_ptr<std::atomic<std::int32_t>[]> endFlags;
    std::atomic<std::int32_t> readPosition{0};
    std::int32_t readOffset = 0;
    mutable std::mutex listMutex;  // the block lists: taking, recycling and walking
};

// Sample conversion of getData.
template <class T>
T convertSample(float x);
template <>
inline short convertSample<short>(float x) {
    if (std::isnan(x)) return 0;
    if (x >= 1.f) return 32767;
    if (x <= -1.f) return -32767;
    return static_cast<short>(std::lrint(x * 32767.f));
}
template <>
inline int convertSample<int>(float x) {
    if (std::isnan(x)) return 0;
    if (x >= 1.f) return 2147483647;
    if (x <= -1.f) return -2147483647 - 1;
    return static_cast<int>(std::lrint(static_cast<double>(x) * 2147483648.0));
}
template <>
inline float convertSample<float>(float x) {
    return x;
}
template <>
inline double convertSample<double>(float x) {
    return x;
}

template <class Write>
void TMXIOBuffer::writeRuns(int n, int channel, Write write) {
    Position block = writeBlocks[static_cast<std::size_t>(channel)];
    std::int32_t offset = writeOffsets[static_cast<std::size_t>(channel)];
    std::int32_t position = writePositions[channel].load(std::memory_order_relaxed);
    int done = 0;
    while (done < n) {
        int room = block == blocks.end() ? -1 : blockFrames - offset;
        int take = std::min(n - done, room);
        if (take <= 0) {
            block = take < 0 ? allocateBuffer() : nextBlock(block);
            offset = 0;
            take = std::min(n - done, blockFrames);
        }
        write(**block, offset, take, done);
        done += take;
        offset += take;
        position += take;
        writePositions[channel].store(position, std::memory_order_release);
    }
    if (block != blocks.end() && offset == blockFrames) {
        block = nextBlock(block);
        offset = 0;
    }
    writeBlocks[static_cast<std::size_t>(channel)] = block;
    writeOffsets[static_cast<std::size_t>(channel)] = offset;
}

template <class T, class F>
F TMXIOBuffer::storeData(const T* in, int n, int channel, F functor) {
    checkChannel(channel, "TMXIOBuffer::storeData");
    checkCount(n, "TMXIOBuffer::storeData");
    const int channels = numChannels;
    writeRuns(n, channel, [&](Block& b, int frame, int take, int from) {
        float* data = b.data();
        if constexpr (std::is_same_v<T, float> && requires(F f, const float* x, float* y) { f.storeRun(x, y, 0, 1); }) {
            functor.storeRun(in + from, data + static_cast<std::ptrdiff_t>(frame) * channels + channel, take, channels);
        } else {
            for (int i = 0; i < take; ++i)
                data[(frame + i) * channels + channel] = functor(static_cast<float>(in[from + i]));
        }
    });
    return functor;
}

template <class T, class F>
F TMXIOBuffer::storeData(const T* in, int nFrames, F functor) {
    checkCount(nFrames, "TMXIOBuffer::storeData");
    if (numChannels == 0) return functor;
    const std::int32_t first = writePositions[0].load(std::memory_order_relaxed);
    for (int c = 1; c < numChannels; ++c)
        if (writePositions[c].load(std::memory_order_relaxed) != first)
            throw TMXError("TMXIOBuffer::storeData cannot write store multi channel input if write positions are not "
                           "synchone)",
                           nullptr, eTMXError, -1);
    const int channels = numChannels;
    // Channel 0 carries the shared write state; every channel takes it over below.
    writeRuns(nFrames, 0, [&](Block& b, int frame, int take, int from) {
        float* data = b.data() + frame * channels;
        const T* src = in + static_cast<std::ptrdiff_t>(from) * channels;
        for (int i = 0; i < take * channels; ++i) data[i] = functor(static_cast<float>(src[i]));
        for (int c = 1; c < channels; ++c)
            writePositions[c].store(writePositions[0].load(std::memory_order_relaxed) + take, std::memory_order_release);
    });
    for (int c = 1; c < numChannels; ++c) {
        writeBlocks[static_cast<std::size_t>(c)] = writeBlocks[0];
        writeOffsets[static_cast<std::size_t>(c)] = writeOffsets[0];
    }
    return functor;
}

template <class Copy>
std::int32_t TMXIOBuffer::readRuns(int nFrames, Copy copy) {
    checkCount(nFrames, "TMXIOBuffer::getData");
    std::int32_t position = readPosition.load(std::memory_order_relaxed);
    if (position == 0) {
        std::lock_guard<std::mutex> lock(listMutex);
        readBlock = blocks.begin();
    }
    const std::int32_t available = numAvailableFrames();
    const std::int32_t count = std::min<std::int32_t>(nFrames, available);
    std::int32_t done = 0;
    while (done < count) {
        int take = std::min(count - done, blockFrames - readOffset);
        if (take == 0) {
            std::lock_guard<std::mutex> lock(listMutex);
            blocks.recycleFront();
            readBlock = blocks.begin();
            readOffset = 0;
            take = std::min(count - done, blockFrames);
        }
        copy(**readBlock, readOffset, take, done);
        readOffset += take;
        done += take;
        position += take;
        readPosition.store(position, std::memory_order_release);
    }
    return count;
}

template <class T>
std::int32_t TMXIOBuffer::getData(T* out, int nFrames) {
    const int channels = numChannels;
    return readRuns(nFrames, [&](const Block& b, int frame, int take, int to) {
        const float* data = b.data() + frame * channels;
        T* dst = out + static_cast<std::ptrdiff_t>(to) * channels;
        for (int i = 0; i < take * channels; ++i) dst[i] = convertSample<T>(data[i]);
    });
}

// Procedural interface: every function but create and delete refuses a null buffer with a
// TMXError (kind 48, code -1), and a negative count, a channel outside the buffer or a zero block
// size with the same error.
TMXIOBuffer* createIOBuffer(int frames, int channels, void*);
void deleteIOBuffer(TMXIOBuffer* iob);
void resetIOBuffer(TMXIOBuffer* iob, int frames);
int getNumChannels(TMXIOBuffer* iob);
int readPos(TMXIOBuffer* iob);
int writePos(TMXIOBuffer* iob, int chan);
int getBufferFrames(TMXIOBuffer* iob);
int getNumAvailableFrames(TMXIOBuffer* iob);
void skipData(TMXIOBuffer* iob, int numFrames);
int getData(TMXIOBuffer* iob, short* out, int numFrames);
int getData(TMXIOBuffer* iob, int* out, int numFrames);
int getData(TMXIOBuffer* iob, float* out, int numFrames);
int getData(TMXIOBuffer* iob, double* out, int numFrames);
void storeData(TMXIOBuffer* iob, const float* in, int numSamples, int channel);
void storeData(TMXIOBuffer* iob, const double* in, int numSamples, int channel);
void storeData(TMXIOBuffer* iob, const float* in, int numFrames);
void storeData(TMXIOBuffer* iob, const double* in, int numFrames);

}  // namespace tmx_2_99_122
