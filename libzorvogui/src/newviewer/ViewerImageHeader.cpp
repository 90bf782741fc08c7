#include "newviewer/ViewerImageHeader.h"

#include <algorithm>

namespace viewer
{
namespace
{

juce::int64 bigEndian16(unsigned char const* p) { return (juce::int64(p[0]) << 8) | p[1]; }
juce::int64 bigEndian32(unsigned char const* p)
{
    return (juce::int64(p[0]) << 24) | (juce::int64(p[1]) << 16) | (juce::int64(p[2]) << 8) | p[3];
}

std::optional<ImageSize> jpegSize(juce::InputStream& in)
{
    // Segments after the start marker: FF, marker, 16-bit length (counting itself); the frame
    // headers (SOF0 … SOF15 but DHT C4, JPG C8, DAC CC) hold height then width.
    juce::int64 const limit = in.getPosition() + 65536;
    while (in.getPosition() < limit && !in.isExhausted())
    {
        unsigned char marker[2];
        if (in.read(marker, 2) != 2 || marker[0] != 0xFF)
            return std::nullopt;
        while (marker[1] == 0xFF) // fill bytes
            if (in.read(marker + 1, 1) != 1)
                return std::nullopt;
        unsigned char const m = marker[1];
        if (m == 0xD8 || (m >= 0xD0 && m <= 0xD7) || m == 0x01)
            continue; // markers without a length
        if (m == 0xD9 || m == 0xDA)
            return std::nullopt; // end of image or scan data before any frame header
        unsigned char lengthBytes[2];
        if (in.read(lengthBytes, 2) != 2)
            return std::nullopt;
        juce::int64 const length = bigEndian16(lengthBytes);
        if (length < 2)
            return std::nullopt;
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC)
        {
            unsigned char frame[5];
            if (length < 7 || in.read(frame, 5) != 5)
                return std::nullopt;
            return ImageSize{bigEndian16(frame + 3), bigEndian16(frame + 1)};
        }
        if (!in.setPosition(in.getPosition() + length - 2))
            return std::nullopt;
    }
    return std::nullopt;
}

juce::int64 littleEndian16(unsigned char const* p) { return juce::int64(p[0]) | (juce::int64(p[1]) << 8); }

// The decoder allocates the first frame at the size its image descriptor declares, which may
// exceed the logical screen: the larger of the two, side by side.
std::optional<ImageSize> gifSize(juce::InputStream& in, unsigned char const* head)
{
    ImageSize size{littleEndian16(head + 6), littleEndian16(head + 8)};
    // Data cut short or damaged before the first frame's code size is not decoded at all.
    ImageSize refused = size;
    refused.decodable = false;
    if (!in.setPosition(13))
        return refused;
    if ((head[10] & 0x80) != 0 && !in.setPosition(13 + 3 * (juce::int64(2) << (head[10] & 7))))
        return refused;
    for (int blocks = 0; blocks < 4096 && !in.isExhausted(); ++blocks)
    {
        unsigned char introducer = 0;
        if (in.read(&introducer, 1) != 1)
            return refused;
        if (introducer == 0x2C)
        {
            unsigned char d[9]; // left, top, width, height, flags
            if (in.read(d, 9) != 9)
                return refused;
            size.width = std::max(size.width, littleEndian16(d + 4));
            size.height = std::max(size.height, littleEndian16(d + 6));
            refused.width = size.width;
            refused.height = size.height;
            // A local colour table, then the LZW minimum code size of the frame.
            if ((d[8] & 0x80) != 0)
            {
                juce::int64 const table = 3 * (juce::int64(2) << (d[8] & 7));
                if (in.getTotalLength() >= 0 && in.getPosition() + table >= in.getTotalLength())
                    return refused;
                if (!in.setPosition(in.getPosition() + table))
                    return refused;
            }
            unsigned char codeSize = 0;
            if (in.read(&codeSize, 1) != 1)
                return refused;
            size.decodable = codeSize >= 2 && codeSize <= 8;
            return size;
        }
        if (introducer != 0x21)
            return refused; // trailer or damage before any frame
        unsigned char label = 0;
        if (in.read(&label, 1) != 1)
            return refused;
        for (;;) // data sub-blocks up to the empty one
        {
            unsigned char length = 0;
            if (in.read(&length, 1) != 1)
                return refused;
            if (length == 0)
                break;
            if (!in.setPosition(in.getPosition() + length))
                return refused;
        }
    }
    return refused;
}

} // namespace

std::optional<ImageSize> ReadImageSizeFromHeader(juce::InputStream& in)
{
    unsigned char head[24] = {};
    int const got = in.read(head, sizeof(head));
    if (got >= 24 && head[0] == 0x89 && head[1] == 'P' && head[2] == 'N' && head[3] == 'G' && head[12] == 'I' &&
        head[13] == 'H' && head[14] == 'D' && head[15] == 'R')
        return ImageSize{bigEndian32(head + 16), bigEndian32(head + 20)};
    if (got >= 13 && head[0] == 'G' && head[1] == 'I' && head[2] == 'F')
        return gifSize(in, head);
    if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8)
    {
        if (!in.setPosition(2))
            return std::nullopt;
        return jpegSize(in);
    }
    return std::nullopt;
}

bool IsImageSizeAcceptable(ImageSize const& size) noexcept
{
    constexpr juce::int64 maxSide = 16384;
    constexpr juce::int64 maxArea = juce::int64(1) << 26;
    return size.width >= 0 && size.height >= 0 && size.width <= maxSide && size.height <= maxSide &&
           size.width * size.height <= maxArea;
}

} // namespace viewer
