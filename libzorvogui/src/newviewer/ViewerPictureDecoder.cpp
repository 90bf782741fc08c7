#include "newviewer/ViewerPictureDecoder.h"

#include <png.h>

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE declared
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>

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

// The JPEG reading, as the PNG reading: libjpeg's default error handler ends the process, and
// the toolkit's returns from it, after which libjpeg goes on with a broken state and writes
// through a null pointer (found by fuzzing). Ours leaves through the jump set in decodeJpeg.
struct JpegReading
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    std::jmp_buf jump{};
    bool created = false;
    std::vector<unsigned char> pixels; // rows of 3 (colour) or 1 (grey) bytes a pixel
    int components = 0;

    ~JpegReading()
    {
        if (created)
            jpeg_destroy_decompress(&info);
    }
};

[[noreturn]] void onJpegError(j_common_ptr info)
{
    std::longjmp(static_cast<JpegReading*>(info->client_data)->jump, 1);
}

void onJpegMessage(j_common_ptr, int) {}

bool decodeJpeg(JpegReading& r, void const* data, std::size_t size, unsigned& width, unsigned& height)
{
    JpegReading* const reading = &r;
    reading->info.err = jpeg_std_error(&reading->errors);
    reading->errors.error_exit = onJpegError;
    reading->errors.emit_message = onJpegMessage;
    reading->info.client_data = reading;
    if (setjmp(reading->jump))
        return false;
    reading->created = true; // destroying a struct whose creation failed is safe
    jpeg_create_decompress(&reading->info);
    jpeg_mem_src(&reading->info, static_cast<unsigned char const*>(data), static_cast<unsigned long>(size));
    jpeg_read_header(&reading->info, TRUE);
    reading->info.out_color_space = reading->info.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&reading->info);
    unsigned const w = reading->info.output_width;
    unsigned const h = reading->info.output_height;
    reading->components = reading->info.output_components;
    if (w == 0 || h == 0 || (reading->components != 1 && reading->components != 3) || w > 0x7fffffffu / 4 ||
        h > 0x7fffffffu / 4)
        return false;
    std::size_t const stride = std::size_t{w} * static_cast<std::size_t>(reading->components);
    reading->pixels.resize(stride * h);
    while (reading->info.output_scanline < h)
    {
        JSAMPROW row = reading->pixels.data() + stride * reading->info.output_scanline;
        if (jpeg_read_scanlines(&reading->info, &row, 1) != 1)
            return false;
    }
    jpeg_finish_decompress(&reading->info);
    width = w;
    height = h;
    return true;
}

juce::Image decodeJpegData(void const* data, std::size_t size)
{
    auto reading = std::make_unique<JpegReading>();
    unsigned width = 0, height = 0;
    if (!decodeJpeg(*reading, data, size, width, height))
        return {};
    juce::Image image(juce::Image::RGB, static_cast<int>(width), static_cast<int>(height), false);
    juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::writeOnly);
    unsigned char const* p = reading->pixels.data();
    bool const grey = reading->components == 1;
    for (int y = 0; y < static_cast<int>(height); ++y)
        for (int x = 0; x < static_cast<int>(width); ++x, p += grey ? 1 : 3)
            bitmap.setPixelColour(x, y, grey ? juce::Colour(p[0], p[0], p[0]) : juce::Colour(p[0], p[1], p[2]));
    return image;
}

} // namespace

bool IsJpegData(void const* data, std::size_t size) noexcept
{
    static unsigned char const start[3] = {0xff, 0xd8, 0xff};
    return size >= sizeof start && std::memcmp(data, start, sizeof start) == 0;
}

bool IsPngData(void const* data, std::size_t size) noexcept
{
    static unsigned char const signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return size >= sizeof signature && std::memcmp(data, signature, sizeof signature) == 0;
}

juce::Image DecodePicture(void const* data, std::size_t size)
{
    if (IsPngData(data, size))
        return decodePngData(data, size);
    if (IsJpegData(data, size))
        return decodeJpegData(data, size);
    // Only GIF is left to the toolkit: its format search would hand data whose bytes 1 to 3 read
    // "PNG" (without the rest of the signature) to its own PNG reader, which crashes on it
    // (found by fuzzing).
    juce::MemoryInputStream stream(data, size, false);
    juce::GIFImageFormat gif;
    if (!gif.canUnderstand(stream))
        return {};
    stream.setPosition(0);
    return gif.decodeImage(stream);
}

juce::Image DecodePictureFile(juce::File const& file)
{
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
        return {};
    return DecodePicture(bytes.getData(), bytes.getSize());
}

} // namespace viewer
