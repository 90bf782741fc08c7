// Picture sizes read from file headers before decoding, so that a file declaring a huge
// picture is refused before the decoder allocates it. Knows PNG, JPEG and GIF (the formats the
// toolkit decodes); any other content gives no size. Thread-safe (no state).
#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace viewer
{

struct ImageSize
{
    juce::int64 width = 0;
    juce::int64 height = 0;
    // False when the header holds a value the toolkit's decoder mishandles (a GIF frame whose
    // LZW code size is outside 2 … 8 makes it write out of bounds): such data is not decoded.
    bool decodable = true;
};

// The size the header declares, or nothing when the data is none of the known formats or its
// header is cut short. Reads at most the first 64 KiB of a JPEG's segments.
std::optional<ImageSize> ReadImageSizeFromHeader(juce::InputStream& stream);

// Largest side and area of a picture the view accepts (16384 pixels, 2^26 pixels).
bool IsImageSizeAcceptable(ImageSize const& size) noexcept;

} // namespace viewer
