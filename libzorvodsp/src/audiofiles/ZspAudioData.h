// Stored sample kinds of the audio-file readers and the converters that turn interleaved stored
// samples into one 32-bit word per sample and channel: left-justified integers (full scale ±2^31)
// or the bit pattern of a 32-bit float.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <limits>

namespace zsp
{
namespace AudioData
{
// Sample kinds.
struct Int8 {};
struct UInt8 {};
struct Int16 {};
struct Int24 {};
struct Int32 {};
struct Float32 {};
struct Float64 {};
// Byte orders.
struct LittleEndian {};
struct BigEndian {};

namespace detail
{
template <typename Order, int width>
inline std::uint64_t Gather(unsigned char const* p) noexcept
{
    std::uint64_t v = 0;
    for (int b = 0; b < width; ++b)
    {
        int const index = std::is_same_v<Order, BigEndian> ? b : width - 1 - b;
        v = (v << 8) | p[index];
    }
    return v;
}

template <typename Source, typename Order> struct Decode;

template <typename Order> struct Decode<UInt8, Order>
{
    static constexpr int width = 1;
    static std::int32_t Get(unsigned char const* p) noexcept
    {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0] - 128) << 24);
    }
};
template <typename Order> struct Decode<Int8, Order>
{
    static constexpr int width = 1;
    static std::int32_t Get(unsigned char const* p) noexcept
    {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 24);
    }
};
template <typename Order> struct Decode<Int16, Order>
{
    static constexpr int width = 2;
    static std::int32_t Get(unsigned char const* p) noexcept
    {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(Gather<Order, 2>(p)) << 16);
    }
};
template <typename Order> struct Decode<Int24, Order>
{
    static constexpr int width = 3;
    static std::int32_t Get(unsigned char const* p) noexcept
    {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(Gather<Order, 3>(p)) << 8);
    }
};
template <typename Order> struct Decode<Int32, Order>
{
    static constexpr int width = 4;
    static std::int32_t Get(unsigned char const* p) noexcept
    {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(Gather<Order, 4>(p)));
    }
};
template <typename Order> struct Decode<Float32, Order>
{
    static constexpr int width = 4;
    static std::int32_t Get(unsigned char const* p) noexcept
    {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(Gather<Order, 4>(p)));
    }
};
template <typename Order> struct Decode<Float64, Order>
{
    static constexpr int width = 8;
    static std::int32_t Get(unsigned char const* p) noexcept
    {
        std::uint64_t const bits = Gather<Order, 8>(p);
        double d;
        std::memcpy(&d, &bits, 8);
        // Out-of-range values become infinities, as the hardware rounds them.
        constexpr double largest = std::numeric_limits<float>::max();
        float f;
        if (d > largest)
            f = std::numeric_limits<float>::infinity();
        else if (d < -largest)
            f = -std::numeric_limits<float>::infinity();
        else
            f = static_cast<float>(d);
        std::int32_t word;
        std::memcpy(&word, &f, 4);
        return word;
    }
};
} // namespace detail
} // namespace AudioData

class AudioFileReader;

// One converter per destination kind, source kind and byte order. Sample k of source channel i
// starts at byte (k × numSourceChannels + i) × width. Destination channels without a source
// channel get zeros; null destination channels are skipped.
template <typename Destination, typename Source, typename Order>
struct AudioFileReaderReadHelper
{
    static void read(int** destData, long long destOffset, unsigned int numDestChannels, void const* sourceData,
                     unsigned int numSourceChannels, long long numSamples) noexcept
    {
        using D = AudioData::detail::Decode<Source, Order>;
        auto const* const source = static_cast<unsigned char const*>(sourceData);
        long long const stride = static_cast<long long>(D::width) * numSourceChannels;
        for (unsigned int i = 0; i < numDestChannels; ++i)
        {
            int* const dest = destData[i];
            if (dest == nullptr)
                continue;
            int* const out = dest + destOffset;
            if (i >= numSourceChannels)
            {
                std::memset(out, 0, static_cast<size_t>(numSamples) * sizeof(int));
                continue;
            }
            unsigned char const* const first = source + static_cast<long long>(i) * D::width;
            // In place over a narrower source: convert backwards so nothing is overwritten early.
            if (static_cast<void const*>(out) == static_cast<void const*>(first) && stride < 4)
            {
                for (long long k = numSamples; k-- > 0;)
                    out[k] = D::Get(first + k * stride);
            }
            else
            {
                for (long long k = 0; k < numSamples; ++k)
                    out[k] = D::Get(first + k * stride);
            }
        }
    }
};

} // namespace zsp
