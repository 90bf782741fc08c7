// libFuzzer target of the scene view's picture loading: the header size check, then (when the
// size is acceptable or unknown) the decoders, as the background picture loads a file.
// Started with PICTURE_FUZZ_SEED_DIR set, it first writes PNG and JPEG seeds made by the
// toolkit's own writers into that folder.
#include "newviewer/ViewerImageHeader.h"
#include "newviewer/ViewerPictureDecoder.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

namespace
{

void writePictureSeed(juce::File const& folder, char const* name, juce::ImageFileFormat& format, int w, int h)
{
    juce::Image image(juce::Image::ARGB, w, h, true);
    juce::Graphics g(image);
    g.setGradientFill(juce::ColourGradient(juce::Colours::red, 0.0f, 0.0f, juce::Colours::blue.withAlpha(0.5f),
                                           static_cast<float>(w), static_cast<float>(h), false));
    g.fillAll();
    juce::File const f = folder.getChildFile(name);
    f.deleteFile();
    juce::FileOutputStream out(f);
    format.writeImageToStream(image, out);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (char const* dir = std::getenv("PICTURE_FUZZ_SEED_DIR"))
    {
        juce::File const folder(juce::String::fromUTF8(dir));
        folder.createDirectory();
        juce::PNGImageFormat png;
        juce::JPEGImageFormat jpeg;
        writePictureSeed(folder, "gradient.png", png, 17, 9);
        writePictureSeed(folder, "gradient.jpg", jpeg, 16, 12);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(unsigned char const* data, size_t size)
{
    juce::MemoryInputStream header(data, size, false);
    if (std::optional<viewer::ImageSize> const s = viewer::ReadImageSizeFromHeader(header);
        s && (!viewer::IsImageSizeAcceptable(*s) || !s->decodable))
        return 0; // refused before decoding
    juce::Image const image = viewer::DecodePicture(data, size);
    if (image.isValid())
        (void)image.getPixelAt(image.getWidth() - 1, image.getHeight() - 1);
    return 0;
}
