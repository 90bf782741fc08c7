#include "newviewer/ViewerPictureDecoder.h"

#include "outsidefiles.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio> // jpeglib.h needs FILE declared
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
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

// GIF: the first frame, read as the toolkit's decoder reads it (the frame's own size, its local
// or the global colour table, the transparent index of a graphic control extension before it,
// interlacing), with an LZW decoder that checks every code. The toolkit's follows code chains
// without bound: a chain that loops (a 65-byte file, found by fuzzing) writes past its stack and
// takes the host down.
class GifBytes
{
public:
    GifBytes(void const* data, std::size_t size) : bytes(static_cast<unsigned char const*>(data)), count(size) {}
    // The next byte, or -1 at the end.
    int Next() noexcept { return position < count ? bytes[position++] : -1; }
    bool Read(unsigned char* out, std::size_t n) noexcept
    {
        if (n > count - position)
            return false;
        std::memcpy(out, bytes + position, n);
        position += n;
        return true;
    }
    // Skips data sub-blocks up to their terminator; false when the data ends first.
    bool SkipSubBlocks() noexcept
    {
        for (;;)
        {
            int const n = Next();
            if (n <= 0)
                return n == 0;
            if (static_cast<std::size_t>(n) > count - position)
                return false;
            position += static_cast<std::size_t>(n);
        }
    }

private:
    unsigned char const* bytes;
    std::size_t count;
    std::size_t position = 0;
};

// The LZW codes of one frame, read LSB first across its data sub-blocks.
class GifCodes
{
public:
    explicit GifCodes(GifBytes& in_) : in(in_) {}
    // The next code of `bits` bits, or -1 when the data ends.
    int Next(int bits) noexcept
    {
        while (available < bits)
        {
            if (left == 0)
            {
                int const n = ended ? -1 : in.Next();
                if (n <= 0)
                {
                    ended = true;
                    return -1;
                }
                left = n;
            }
            int const byte = in.Next();
            if (byte < 0)
            {
                ended = true;
                return -1;
            }
            --left;
            accumulator |= static_cast<std::uint32_t>(byte) << available;
            available += 8;
        }
        int const code = static_cast<int>(accumulator & ((1u << bits) - 1u));
        accumulator >>= bits;
        available -= bits;
        return code;
    }

private:
    GifBytes& in;
    std::uint32_t accumulator = 0;
    int available = 0; // bits in the accumulator
    int left = 0;      // bytes left in the current sub-block
    bool ended = false;
};

bool readGifPalette(GifBytes& in, int flags, juce::PixelARGB (&palette)[256])
{
    int const colours = 2 << (flags & 7);
    for (int i = 0; i < colours; ++i)
    {
        unsigned char rgb[3];
        if (!in.Read(rgb, 3))
            return false;
        palette[i].setARGB(0xff, rgb[0], rgb[1], rgb[2]);
        palette[i].premultiply();
    }
    return true;
}

// The frame's pixels, as far as its codes go (the rest stays clear).
void decodeGifFrame(GifBytes& in, juce::Image& image, bool interlaced, juce::PixelARGB const (&palette)[256])
{
    int const minimum = in.Next();
    if (minimum < 2 || minimum > 8)
        return;
    constexpr int kMaxCodes = 4096;
    std::vector<std::uint16_t> prefix(kMaxCodes), suffix(kMaxCodes);
    std::vector<std::uint8_t> stack(kMaxCodes + 1);
    int const clear = 1 << minimum, end = clear + 1;
    int bits = minimum + 1, next = clear + 2, previous = -1, first = 0;
    for (int i = 0; i < clear; ++i)
        suffix[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(i);

    juce::Image::BitmapData const pixels(image, juce::Image::BitmapData::writeOnly);
    bool const alpha = image.hasAlphaChannel();
    int x = 0, y = 0, step = interlaced ? 8 : 1, pass = 0;
    auto put = [&](int index) {
        std::uint8_t* const p = pixels.getPixelPointer(x, y);
        if (alpha)
            reinterpret_cast<juce::PixelARGB*>(p)->set(palette[index]);
        else
            reinterpret_cast<juce::PixelRGB*>(p)->set(palette[index]);
        if (++x < pixels.width)
            return true;
        x = 0;
        y += step;
        while (interlaced && y >= pixels.height && pass < 3)
        {
            static int const starts[3] = {4, 2, 1}, steps[3] = {8, 4, 2};
            y = starts[pass];
            step = steps[pass++];
        }
        return y < pixels.height;
    };
    GifCodes codes(in);
    for (;;)
    {
        int code = codes.Next(bits);
        if (code < 0 || code == end)
            return;
        if (code == clear)
        {
            bits = minimum + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (previous < 0)
        {
            if (code >= clear)
                return; // a first code must be a colour
            if (!put(code))
                return;
            previous = first = code;
            continue;
        }
        if (code > next || (code == next && next >= kMaxCodes))
            return; // a code not yet defined
        int const read = code;
        std::size_t depth = 0;
        if (code == next)
        {
            stack[depth++] = static_cast<std::uint8_t>(first);
            code = previous;
        }
        // Each entry's prefix is an earlier code: the chain ends within the table's size.
        while (code >= clear)
        {
            stack[depth++] = static_cast<std::uint8_t>(suffix[static_cast<std::size_t>(code)]);
            code = prefix[static_cast<std::size_t>(code)];
        }
        first = code;
        stack[depth++] = static_cast<std::uint8_t>(first);
        if (next < kMaxCodes)
        {
            prefix[static_cast<std::size_t>(next)] = static_cast<std::uint16_t>(previous);
            suffix[static_cast<std::size_t>(next)] = static_cast<std::uint16_t>(first);
            if (++next == (1 << bits) && bits < 12)
                ++bits;
        }
        previous = read;
        while (depth > 0)
            if (!put(stack[--depth]))
                return;
    }
}

juce::Image decodeGifData(void const* data, std::size_t size)
{
    GifBytes in(data, size);
    unsigned char header[13];
    if (!in.Read(header, sizeof header) ||
        (std::memcmp(header, "GIF87a", 6) != 0 && std::memcmp(header, "GIF89a", 6) != 0) ||
        (header[6] | header[7] << 8) == 0 || (header[8] | header[9] << 8) == 0)
        return {};
    juce::PixelARGB palette[256] = {};
    if ((header[10] & 0x80) != 0 && !readGifPalette(in, header[10], palette))
        return {};
    int transparent = -1;
    for (;;)
    {
        int const introducer = in.Next();
        if (introducer < 0 || introducer == ';')
            return {};
        if (introducer == '!')
        {
            int const label = in.Next();
            if (label < 0)
                return {};
            if (label == 0xf9)
            {
                // Graphic control: flags, delay (2 bytes), transparent index.
                int const n = in.Next();
                unsigned char control[255];
                if (n < 0 || !in.Read(control, static_cast<std::size_t>(n)))
                    return {};
                if (n >= 4 && (control[0] & 1) != 0)
                    transparent = control[3];
            }
            if (!in.SkipSubBlocks())
                return {};
            continue;
        }
        if (introducer != ',')
            continue;
        unsigned char frame[9];
        if (!in.Read(frame, sizeof frame))
            return {};
        int const width = frame[4] | frame[5] << 8, height = frame[6] | frame[7] << 8;
        if (width == 0 || height == 0)
            return {};
        juce::PixelARGB local[256];
        std::copy(std::begin(palette), std::end(palette), std::begin(local));
        if ((frame[8] & 0x80) != 0 && !readGifPalette(in, frame[8], local))
            return {};
        if (transparent >= 0)
            local[transparent].setARGB(0, 0, 0, 0);
        juce::Image image(transparent >= 0 ? juce::Image::ARGB : juce::Image::RGB, width, height, true);
        decodeGifFrame(in, image, (frame[8] & 0x40) != 0, local);
        return image;
    }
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
    // Nothing goes to the toolkit's format search: it handed data whose bytes 1 to 3 read "PNG"
    // (without the rest of the signature) to its own PNG reader, which crashed on it (found by
    // fuzzing).
    if (size >= 3 && std::memcmp(data, "GIF", 3) == 0)
        return decodeGifData(data, size);
    return {};
}

juce::Image DecodePictureFile(juce::File const& file)
{
    std::string bytes, refusal;
    if (!outside::ReadWhole(file.getFullPathName().toStdString(), outside::formats::Picture, bytes, refusal))
        return {};
    return DecodePicture(bytes.data(), bytes.size());
}

} // namespace viewer
