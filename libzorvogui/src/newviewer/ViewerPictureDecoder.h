// Decoding of the scene view's pictures (and of the older plane's background picture). PNG and
// JPEG data go through libpng and libjpeg with error handling of our own: the toolkit's readers
// return from the libraries' error handlers instead of leaving them, so a damaged PNG chunk (a
// bad sBIT, say) makes libpng jump into a frame that no longer exists, and a damaged JPEG makes
// libjpeg go on with a broken state and write through a null pointer; the host crashes. GIF has a
// reader of our own too: the toolkit's follows LZW code chains without bound and writes past its
// stack on a chain that loops. Nothing else is decoded. Thread-safe (no state).
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace viewer
{

// True when the data starts with the PNG signature.
bool IsPngData(void const* data, std::size_t size) noexcept;
// True when the data starts as a JPEG file does (a start-of-image marker, then a marker).
bool IsJpegData(void const* data, std::size_t size) noexcept;

// The picture, or a null image when the data cannot be decoded. A PNG is read as 8-bit RGBA
// (palettes, grey, 16-bit channels and interlacing converted); libpng's warnings are ignored. A
// JPEG is read as RGB (grey expanded); libjpeg's warnings are ignored. A GIF gives its first
// frame at the frame's own size, ARGB when a graphic control extension before it names a
// transparent colour, RGB otherwise; pixels after a damaged or missing code stay clear.
// Sizes are not checked here: the caller checks the header first (ReadImageSizeFromHeader).
juce::Image DecodePicture(void const* data, std::size_t size);
// The file is read through the outside-file gate with the picture limit: what is not a regular
// file within it (a fifo, a device, a folder) gives a null image without a byte read.
juce::Image DecodePictureFile(juce::File const& file);

} // namespace viewer
