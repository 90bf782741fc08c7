#include "newviewer/ViewerPictureDecoder.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

namespace viewer
{

namespace
{

// Everything the reading touches after setjmp lives here, on the heap, so that a jump back
// leaves no local variable in an indeterminate state.
struct PngReading
{
    unsigned char const* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_byte> pixels;
    std::vector<png_bytep> rows;

    ~PngReading() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
};

void readPngBytes(png_structp png, png_bytep out, png_size_t length)
{
    auto* const reading = static_cast<PngReading*>(png_get_io_ptr(png));
    if (length > reading->size - reading->position)
        png_error(png, "data cut short");
    std::memcpy(out, reading->data + reading->position, length);
    reading->position += length;
}

// libpng's error handler must not return: it leaves through the jump set in decodePng.
[[noreturn]] void onPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void onPngWarning(png_structp, png_const_charp) {}

// Interleaved 8-bit RGBA rows, or false.
bool decodePng(PngReading& r, png_uint_32& width, png_uint_32& height)
{
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
    if (r.png == nullptr)
        return false;
    r.info = png_create_info_struct(r.png);
    if (r.info == nullptr)
        return false;
    PngReading* const reading = &r;
    if (setjmp(png_jmpbuf(reading->png)))
        return false;
    png_set_read_fn(reading->png, reading, readPngBytes);
    png_read_info(reading->png, reading->info);
    png_set_expand(reading->png);
    png_set_strip_16(reading->png);
    png_set_gray_to_rgb(reading->png);
    png_set_filler(reading->png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(reading->png);
    png_read_update_info(reading->png, reading->info);
    png_uint_32 const w = png_get_image_width(reading->png, reading->info);
    png_uint_32 const h = png_get_image_height(reading->png, reading->info);
    if (w == 0 || h == 0 || w > 0x7fffffffu / 4 || h > 0x7fffffffu ||
        png_get_rowbytes(reading->png, reading->info) != std::size_t{w} * 4)
        png_error(reading->png, "unexpected layout");
    reading->pixels.resize(std::size_t{w} * h * 4);
    reading->rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        reading->rows[y] = reading->pixels.data() + std::size_t{y} * w * 4;
    png_read_image(reading->png, reading->rows.data());
    width = w;
    height = h;
    return true;
}

juce::Image decodePngData(void const* data, std::size_t size)
{
    auto reading = std::make_unique<PngReading>();
    reading->data = static_cast<unsigned char const*>(data);
    reading->size = size;
    png_uint_32 width = 0, height = 0;
    if (!decodePng(*reading, width, height))
        return {};
    juce::Image image(juce::Image::ARGB, static_cast<int>(width), static_cast<int>(height), false);
    juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::writeOnly);
    png_byte const* p = reading->pixels.data();
    for (int y = 0; y < static_cast<int>(height); ++y)
        for (int x = 0; x < static_cast<int>(width); ++x, p += 4)
            bitmap.setPixelColour(x, y, juce::Colour(p[0], p[1], p[2], p[3]));
    return image;
}

} // namespace

bool IsPngData(void const* data, std::size_t size) noexcept
{
    static unsigned char const signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return size >= sizeof signature && std::memcmp(data, signature, sizeof signature) == 0;
}

juce::Image DecodePicture(void const* data, std::size_t size)
{
    if (IsPngData(data, size))
        return decodePngData(data, size);
    return juce::ImageFileFormat::loadFrom(data, size);
}

juce::Image DecodePictureFile(juce::File const& file)
{
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
        return {};
    return DecodePicture(bytes.getData(), bytes.getSize());
}

} // namespace viewer
