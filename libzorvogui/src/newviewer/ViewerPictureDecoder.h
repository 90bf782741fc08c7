// Decoding of the scene view's pictures. PNG data goes through libpng with error handling of our
// own: the toolkit's PNG reader returns from its libpng error handler instead of leaving it, so a
// damaged chunk (a bad sBIT, say) makes libpng jump into a frame that no longer exists and the
// host crashes. Other formats go through the toolkit's decoders. Thread-safe (no state).
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace viewer
{

// True when the data starts with the PNG signature.
bool IsPngData(void const* data, std::size_t size) noexcept;

// The picture, or a null image when the data cannot be decoded. A PNG is read as 8-bit RGBA
// (palettes, grey, 16-bit channels and interlacing converted); libpng's warnings are ignored.
// Sizes are not checked here: the caller checks the header first (ReadImageSizeFromHeader).
juce::Image DecodePicture(void const* data, std::size_t size);
juce::Image DecodePictureFile(juce::File const& file);

} // namespace viewer
