// The background picture: vocabulary, limits, dump, placement, and files that are missing, too
// large or not pictures.
#include "newviewer/ViewerComponent.h"
#include "newviewer/ViewerImageHeader.h"
#include "newviewer/ViewerPictureDecoder.h"
#include "newviewer/ViewerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <utility>
#include <vector>

using namespace viewer::testing;

namespace
{

zsp::String pictureError(viewer::ViewerComponent& view, zsp::OscMessage const& m)
{
    try
    {
        view.ProcessMessage(m, zsp::MessageFlag());
    }
    catch (std::exception const& e)
    {
        return zsp::String(e.what());
    }
    return zsp::String();
}

zsp::OscMessage pictureFileMessage(juce::File const& f)
{
    zsp::OscMessage m{zsp::OscAddressPattern("/backgroundimage/file")};
    m.Add(zsp::String(f.getFullPathName().toRawUTF8()));
    return m;
}

// Pictures written by JUCE's own writers, and hand-made headers, in a fresh temporary folder.
struct PictureFiles
{
    PictureFiles()
    {
        folder.createDirectory();
        write(png100, juce::PNGImageFormat(), 100, 100);
        write(png150, juce::PNGImageFormat(), 150, 20);
        write(jpeg, juce::JPEGImageFormat(), 64, 48);
        notPicture.replaceWithText("this is not a picture");
        // A PNG signature and header declaring 20000 × 20000 pixels, nothing after it.
        unsigned char const hugePng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                         0, 0, 0x4E, 0x20, 0, 0, 0x4E, 0x20, 8, 6, 0, 0, 0};
        hugeHeader.replaceWithData(hugePng, sizeof(hugePng));
        // A GIF of 1 × 1 on screen whose first frame declares 65535 × 65535 pixels.
        unsigned char const hugeGif[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0,
                                         0x2C, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 2, 2, 0x44, 0x01, 0, 0x3B};
        hugeFrameGif.replaceWithData(hugeGif, sizeof(hugeGif));
        // A small valid GIF: 2 × 2, a global table of two colours.
        unsigned char const smallGif[] = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x80, 0, 0, 0, 0, 0, 255, 255,
                                          255, 0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0, 2, 2, 0x84, 0x51, 0, 0x3B};
        gif.replaceWithData(smallGif, sizeof(smallGif));
    }
    ~PictureFiles() { folder.deleteRecursively(); }
    static void write(juce::File const& f, juce::ImageFileFormat&& format, int w, int h)
    {
        juce::Image image(juce::Image::ARGB, w, h, true);
        image.clear(image.getBounds(), juce::Colours::darkred);
        f.deleteFile();
        juce::FileOutputStream out(f);
        format.writeImageToStream(image, out);
    }
    juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getChildFile("viewer-picture-" + juce::String(juce::Random::getSystemRandom().nextInt64()));
    juce::File png100 = folder.getChildFile("plan100.png");
    juce::File png150 = folder.getChildFile("plan150.png");
    juce::File jpeg = folder.getChildFile("photo.jpg");
    juce::File gif = folder.getChildFile("tiny.gif");
    juce::File notPicture = folder.getChildFile("notes.png");
    juce::File hugeHeader = folder.getChildFile("huge.png");
    juce::File hugeFrameGif = folder.getChildFile("huge.gif");
};

} // namespace

TEST(ViewerBackgroundImage, VocabularyLimitsAndDump)
{
    viewer::ViewerComponent view;
    viewer::BackgroundImage& p = view.GetBackgroundImage();
    struct Case
    {
        zsp::OscMessage message;
        bool handled;
    };
    Case const cases[] = {
        {Msg("/backgroundimage/scale 250"), true},
        {Msg("/backgroundimage/opacity 7"), true},
        {Msg("/backgroundimage/angle 0.5"), true},
        {Msg("/backgroundimage/offset/x -0.25"), true},
        {Msg("/backgroundimage/offset/y 0.5"), true},
        {Msg("/backgroundimage/quality \"high\""), true},
        {Msg("/backgroundimage/clear 1"), false},
        {Msg("/backgroundimage 1"), false},
        {Msg("/backgroundimage/scale"), false},
        {Msg("/backgroundimage/scale 1 2"), false},
        {Msg("/backgroundimage/scale \"big\""), false},
        {MsgD("/backgroundimage/scale", std::numeric_limits<double>::quiet_NaN()), false},
        {MsgD("/backgroundimage/opacity", std::numeric_limits<double>::infinity()), false},
        {MsgD("/backgroundimage/angle", -std::numeric_limits<double>::infinity()), false},
        {MsgD("/backgroundimage/offset/x", 1e300), false},
        {Msg("/backgroundimage/visible 1.5"), false},
        {Msg("/backgroundimage/file 3"), false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(view.ProcessMessage(c.message, zsp::MessageFlag()), c.handled) << c.message.ToString();
    EXPECT_FLOAT_EQ(p.GetImageScale(), 2.5f);
    EXPECT_FLOAT_EQ(p.GetOpacity(), 7.0f); // not limited here
    EXPECT_EQ(p.GetQuality(), juce::Graphics::highResamplingQuality);
    EXPECT_EQ(pictureError(view, Msg("/backgroundimage/quality \"HIGH\"")),
              zsp::String("unknown resampling quality : \"HIGH\""));
    EXPECT_EQ(p.GetQuality(), juce::Graphics::highResamplingQuality);
    view.ProcessMessage(Msg("/backgroundimage/scale 800"), zsp::MessageFlag());
    EXPECT_FLOAT_EQ(p.GetImageScale(), 5.0f);
    view.ProcessMessage(Msg("/backgroundimage/scale -3"), zsp::MessageFlag());
    EXPECT_FLOAT_EQ(p.GetImageScale(), 0.0f);
    view.ProcessMessage(Msg("/backgroundimage/scale 250"), zsp::MessageFlag());

    zsp::OscBundle const state = p.GetCurrentStateAsOscBundle();
    char const* const expected[] = {"/backgroundimage/file \"\"",    "/backgroundimage/visible true",
                                    "/backgroundimage/opacity 7",     "/backgroundimage/scale 250",
                                    "/backgroundimage/angle 0.5",     "/backgroundimage/offset/x -0.25",
                                    "/backgroundimage/offset/y 0.5", "/backgroundimage/quality \"high\""};
    ASSERT_EQ(state.Size(), std::size(expected));
    for (unsigned long i = 0; i < state.Size(); ++i)
        EXPECT_EQ(state[i].GetMessage()->ToString(), zsp::String(expected[i]));
    // The dump played into another view gives the same dump.
    viewer::ViewerComponent copy;
    for (auto const& e : state)
        EXPECT_TRUE(copy.ProcessMessage(*e.GetMessage(), zsp::MessageFlag())) << e.GetMessage()->ToString();
    EXPECT_EQ(copy.GetBackgroundImage().GetCurrentStateAsOscBundle().ToString(zsp::String("\n")),
              state.ToString(zsp::String("\n")));
    zsp::OscDocumentation const doc = p.GetOscDocumentation(true);
    ASSERT_EQ(doc.GetNumEntries(), 8u);
    EXPECT_EQ(doc.GetEntry(0).pattern.ToString(), zsp::String("/backgroundimage/file"));
    EXPECT_EQ(doc.GetEntry(7).description, zsp::String("set the resampling quality of the background image (low, medium, high)"));
}

TEST(ViewerBackgroundImage, LoadingAndPlacement)
{
    PictureFiles files;
    viewer::ViewerComponent view;
    viewer::BackgroundImage& p = view.GetBackgroundImage();
    EXPECT_TRUE(view.ProcessMessage(pictureFileMessage(files.png100), zsp::MessageFlag()));
    ASSERT_TRUE(p.GetImage().isValid());
    EXPECT_EQ(p.GetFile(), zsp::String(files.png100.getFullPathName().toRawUTF8()));
    // Scale 100 %: R = 180, k = 358, centred on (300, 300); at 1 % the picture spans 121 … 479.
    juce::AffineTransform t = p.GetImageTransform();
    EXPECT_NEAR(t.mat00, 358.0f, 1e-3f);
    view.ProcessMessage(Msg("/backgroundimage/scale 1"), zsp::MessageFlag());
    t = p.GetImageTransform();
    juce::Point<float> a(0.0f, 0.0f), b(100.0f, 100.0f);
    t.transformPoint(a.x, a.y);
    t.transformPoint(b.x, b.y);
    EXPECT_NEAR(a.x, 121.0f, 1e-3f);
    EXPECT_NEAR(b.x, 479.0f, 1e-3f);
    EXPECT_NEAR(a.y, 121.0f, 1e-3f);
    juce::Image const drawn = SnapshotToPng(view, "background-picture-1-percent");
    // Dark red under the half-transparent grid inside, the grey background outside.
    EXPECT_LT(drawn.getPixelAt(200, 200).getGreen(), 40);
    EXPECT_GT(drawn.getPixelAt(100, 200).getGreen(), 150);
    // 150 wide at 1 %: sw = 1, the picture spans 121 … 658.
    EXPECT_TRUE(view.ProcessMessage(pictureFileMessage(files.png150), zsp::MessageFlag()));
    juce::Point<float> right(150.0f, 0.0f);
    p.GetImageTransform().transformPoint(right.x, right.y);
    EXPECT_NEAR(right.x, 658.0f, 1e-3f);
    // A 600 × 400 view: the centre of a 100 × 100 picture stays at y = 300.
    EXPECT_TRUE(view.ProcessMessage(pictureFileMessage(files.png100), zsp::MessageFlag()));
    view.setSize(600, 400);
    juce::Point<float> centre(50.0f, 50.0f);
    p.GetImageTransform().transformPoint(centre.x, centre.y);
    EXPECT_NEAR(centre.y, 300.0f, 1e-3f);
    // JPEG and GIF decode too.
    EXPECT_TRUE(view.ProcessMessage(pictureFileMessage(files.jpeg), zsp::MessageFlag()));
    EXPECT_EQ(p.GetImage().getWidth(), 64);
    EXPECT_TRUE(view.ProcessMessage(pictureFileMessage(files.gif), zsp::MessageFlag()));
    EXPECT_EQ(p.GetImage().getWidth(), 2);
    // Blank names and "/clear" empty picture and path.
    EXPECT_TRUE(view.ProcessMessage(Msg("/backgroundimage/file \"   \""), zsp::MessageFlag()));
    EXPECT_FALSE(p.GetImage().isValid());
    EXPECT_TRUE(p.GetFile().IsEmpty());
    EXPECT_TRUE(view.ProcessMessage(pictureFileMessage(files.png100), zsp::MessageFlag()));
    EXPECT_TRUE(view.ProcessMessage(Msg("/backgroundimage/clear"), zsp::MessageFlag()));
    EXPECT_FALSE(p.GetImage().isValid());
    EXPECT_TRUE(p.GetFile().IsEmpty());
}

TEST(ViewerBackgroundImage, MissingHugeAndUndecodableFiles)
{
    PictureFiles files;
    viewer::ViewerComponent view;
    viewer::BackgroundImage& p = view.GetBackgroundImage();
    EXPECT_TRUE(view.ProcessMessage(pictureFileMessage(files.png100), zsp::MessageFlag()));
    zsp::String const good = p.GetFile();
    auto quoted = [](juce::File const& f) { return zsp::String(f.getFullPathName().toRawUTF8()).Quoted('"'); };

    // Missing: NoSuchFile, nothing changed.
    juce::File const missing = files.folder.getChildFile("absent.png");
    EXPECT_FALSE(pictureError(view, pictureFileMessage(missing)).IsEmpty());
    EXPECT_EQ(p.GetFile(), good);
    EXPECT_TRUE(p.GetImage().isValid());
    // Too large by its header: refused before decoding, nothing changed.
    for (juce::File const& f : {files.hugeHeader, files.hugeFrameGif})
    {
        EXPECT_EQ(pictureError(view, pictureFileMessage(f)), zsp::String("image too large: ") + quoted(f));
        EXPECT_EQ(p.GetFile(), good);
        EXPECT_TRUE(p.GetImage().isValid());
    }
    // Not a picture: the path is kept with no picture, and the failure is reported.
    EXPECT_EQ(pictureError(view, pictureFileMessage(files.notPicture)),
              zsp::String("cannot decode image file ") + quoted(files.notPicture));
    EXPECT_EQ(p.GetFile(), zsp::String(files.notPicture.getFullPathName().toRawUTF8()));
    EXPECT_FALSE(p.GetImage().isValid());
    // A GIF frame with an LZW code size of 0 (found by fuzzing: the toolkit's decoder writes out
    // of bounds on it) is not handed to the decoder.
    juce::File const badGif(juce::String(ZORVO_SOURCE_DIR) + "/libzorvogui/fuzz/picture-seeds/gif-code-size-0.gif");
    ASSERT_TRUE(badGif.existsAsFile());
    EXPECT_EQ(pictureError(view, pictureFileMessage(badGif)), zsp::String("cannot decode image file ") + quoted(badGif));
    EXPECT_FALSE(p.GetImage().isValid());
    // A frame of 54018 × 54227 pixels behind a local colour table cut short (found by fuzzing:
    // the decoder spent seconds allocating it).
    juce::File const hugeGif(juce::String(ZORVO_SOURCE_DIR) +
                             "/libzorvogui/fuzz/picture-seeds/gif-huge-frame-local-table.gif");
    ASSERT_TRUE(hugeGif.existsAsFile());
    EXPECT_EQ(pictureError(view, pictureFileMessage(hugeGif)), zsp::String("image too large: ") + quoted(hugeGif));
    // A PNG with one byte of its sBIT chunk changed (found by fuzzing: the toolkit's PNG reader
    // crashed the process on it): reported as undecodable, and the view goes on.
    juce::File const badSbit(juce::String(ZORVO_SOURCE_DIR) + "/libzorvogui/fuzz/picture-seeds/png-bad-sbit.png");
    ASSERT_TRUE(badSbit.existsAsFile());
    EXPECT_EQ(pictureError(view, pictureFileMessage(badSbit)),
              zsp::String("cannot decode image file ") + quoted(badSbit));
    EXPECT_FALSE(p.GetImage().isValid());
    // The view keeps working.
    EXPECT_TRUE(view.ProcessMessage(pictureFileMessage(files.png100), zsp::MessageFlag()));
    EXPECT_TRUE(p.GetImage().isValid());
}

// PNG data is decoded apart from the toolkit: the pixels (colour and alpha) of a picture written
// by the toolkit's PNG writer come back as written; data cut anywhere, or damaged in its pixel
// data, gives no picture and no crash.
TEST(ViewerPictureDecoder, PngPixelsAndDamagedData)
{
    juce::Image written(juce::Image::ARGB, 7, 5, true);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            written.setPixelAt(x, y, juce::Colour(static_cast<juce::uint8>(30 * x), static_cast<juce::uint8>(50 * y),
                                                  static_cast<juce::uint8>(200 - 20 * x), static_cast<juce::uint8>(255)));
    written.setPixelAt(3, 2, juce::Colour(static_cast<juce::uint8>(10), 20, 30, static_cast<juce::uint8>(0)));
    juce::MemoryOutputStream out;
    juce::PNGImageFormat png;
    ASSERT_TRUE(png.writeImageToStream(written, out));
    juce::MemoryBlock const bytes = out.getMemoryBlock();
    ASSERT_TRUE(viewer::IsPngData(bytes.getData(), bytes.getSize()));

    juce::Image const read = viewer::DecodePicture(bytes.getData(), bytes.getSize());
    ASSERT_TRUE(read.isValid());
    ASSERT_EQ(read.getWidth(), 7);
    ASSERT_EQ(read.getHeight(), 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(read.getPixelAt(x, y).getARGB(), written.getPixelAt(x, y).getARGB()) << x << " " << y;

    for (std::size_t cut : {std::size_t{8}, std::size_t{20}, std::size_t{40}, bytes.getSize() - 13})
        EXPECT_FALSE(viewer::DecodePicture(bytes.getData(), cut).isValid()) << cut;
    // Every byte after the signature changed in turn: decoded or refused, never a crash.
    for (std::size_t i = 8; i < bytes.getSize(); ++i)
    {
        juce::MemoryBlock damaged(bytes);
        static_cast<unsigned char*>(damaged.getData())[i] ^= 0x5a;
        (void)viewer::DecodePicture(damaged.getData(), damaged.getSize());
    }
    EXPECT_FALSE(viewer::IsPngData("GIF89a", 6));
}

// JPEG data is decoded apart from the toolkit too: a picture written by the toolkit's JPEG
// writer comes back close to its colours (JPEG is lossy); a damaged file (found by fuzzing the
// older plane's background picture: the toolkit's reader made libjpeg write through a null
// pointer), data cut anywhere or damaged anywhere gives no picture and no crash.
TEST(ViewerPictureDecoder, JpegPixelsAndDamagedData)
{
    juce::Image written(juce::Image::RGB, 32, 16, true);
    written.clear({0, 0, 16, 16}, juce::Colour(200, 40, 40));
    written.clear({16, 0, 16, 16}, juce::Colour(30, 60, 220));
    juce::MemoryOutputStream out;
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality(1.0f);
    ASSERT_TRUE(jpeg.writeImageToStream(written, out));
    juce::MemoryBlock const bytes = out.getMemoryBlock();
    ASSERT_TRUE(viewer::IsJpegData(bytes.getData(), bytes.getSize()));
    juce::Image const read = viewer::DecodePicture(bytes.getData(), bytes.getSize());
    ASSERT_TRUE(read.isValid());
    ASSERT_EQ(read.getWidth(), 32);
    ASSERT_EQ(read.getHeight(), 16);
    for (auto const& [x, y] : {std::pair{3, 3}, std::pair{12, 10}, std::pair{20, 4}, std::pair{28, 14}})
    {
        juce::Colour const a = read.getPixelAt(x, y), b = written.getPixelAt(x, y);
        EXPECT_NEAR(a.getRed(), b.getRed(), 4) << x << " " << y;
        EXPECT_NEAR(a.getGreen(), b.getGreen(), 4) << x << " " << y;
        EXPECT_NEAR(a.getBlue(), b.getBlue(), 4) << x << " " << y;
    }
    // A grey picture is expanded.
    juce::Image grey(juce::Image::SingleChannel, 8, 8, true);
    grey.clear(grey.getBounds(), juce::Colour(0x80808080u));
    juce::MemoryOutputStream greyOut;
    ASSERT_TRUE(jpeg.writeImageToStream(grey, greyOut));
    EXPECT_TRUE(viewer::DecodePicture(greyOut.getData(), greyOut.getDataSize()).isValid());

    juce::File const damaged(juce::String(ZORVO_SOURCE_DIR) + "/libzorvogui/fuzz/picture-seeds/jpeg-damaged.jpg");
    ASSERT_TRUE(damaged.existsAsFile());
    EXPECT_FALSE(viewer::DecodePictureFile(damaged).isValid());
    // A frame header of 10008 x 60672 pixels after a stray byte, which the header scan stops at
    // and libjpeg skips (239 bytes, found by fuzzing: libjpeg's pixels and the picture took 3.6
    // GB): refused by the size libjpeg reads.
    juce::File const huge(juce::String(ZORVO_SOURCE_DIR) +
                          "/libzorvogui/fuzz/picture-seeds/jpeg-huge-frame-after-stray-byte.jpg");
    ASSERT_TRUE(huge.existsAsFile());
    juce::FileInputStream hugeHeader(huge);
    EXPECT_FALSE(viewer::ReadImageSizeFromHeader(hugeHeader).has_value());
    EXPECT_FALSE(viewer::DecodePictureFile(huge).isValid());
    for (std::size_t cut : {std::size_t{3}, std::size_t{20}, bytes.getSize() / 2, bytes.getSize() - 2})
        (void)viewer::DecodePicture(bytes.getData(), cut);
    for (std::size_t i = 3; i < bytes.getSize(); i += 3)
    {
        juce::MemoryBlock changed(bytes);
        static_cast<unsigned char*>(changed.getData())[i] ^= 0x5a;
        (void)viewer::DecodePicture(changed.getData(), changed.getSize());
    }
    EXPECT_FALSE(viewer::IsJpegData("\xff\xd8", 2));
}

// A GIF written by a plain LZW encoder of the test's own (codes LSB first, one dictionary entry
// per code, the code size growing as the decoder expects), first frame only.
struct GifSpec
{
    int width = 0, height = 0, minimum = 2;
    std::vector<int> indices; // row by row, in display order
    std::vector<juce::Colour> colours;
    bool local = false;        // the colours as the frame's table, else the global one
    bool interlaced = false;
    int transparent = -1;
};

std::vector<unsigned char> gifBytesOf(GifSpec const& g)
{
    std::vector<int> order; // the rows in the order they are stored
    if (g.interlaced)
    {
        for (auto const& [start, step] : {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}})
            for (int y = start; y < g.height; y += step)
                order.push_back(y);
    }
    else
        for (int y = 0; y < g.height; ++y)
            order.push_back(y);
    std::vector<int> stream;
    for (int y : order)
        for (int x = 0; x < g.width; ++x)
            stream.push_back(g.indices[static_cast<std::size_t>(y * g.width + x)]);

    std::vector<unsigned char> codes;
    std::uint32_t accumulator = 0;
    int filled = 0;
    auto put = [&](int code, int bits) {
        accumulator |= static_cast<std::uint32_t>(code) << filled;
        for (filled += bits; filled >= 8; filled -= 8, accumulator >>= 8)
            codes.push_back(static_cast<unsigned char>(accumulator & 0xff));
    };
    int const clear = 1 << g.minimum;
    int size = g.minimum + 1, next = clear + 2;
    std::map<std::pair<int, int>, int> dictionary;
    put(clear, size);
    int prefix = stream[0];
    for (std::size_t i = 1; i < stream.size(); ++i)
    {
        auto const found = dictionary.find({prefix, stream[i]});
        if (found != dictionary.end())
        {
            prefix = found->second;
            continue;
        }
        put(prefix, size);
        dictionary[{prefix, stream[i]}] = next++;
        if (next > (1 << size) && size < 12)
            ++size;
        prefix = stream[i];
    }
    put(prefix, size);
    put(clear + 1, size);
    if (filled > 0)
        codes.push_back(static_cast<unsigned char>(accumulator & 0xff));

    std::vector<unsigned char> b{'G', 'I', 'F', '8', '9', 'a'};
    auto le16 = [&](int v) {
        b.push_back(static_cast<unsigned char>(v & 0xff));
        b.push_back(static_cast<unsigned char>(v >> 8));
    };
    int tableBits = 0;
    while ((2 << tableBits) < static_cast<int>(g.colours.size()))
        ++tableBits;
    auto table = [&] {
        for (int i = 0; i < (2 << tableBits); ++i)
        {
            juce::Colour const c = i < static_cast<int>(g.colours.size()) ? g.colours[static_cast<std::size_t>(i)]
                                                                         : juce::Colours::black;
            b.insert(b.end(), {c.getRed(), c.getGreen(), c.getBlue()});
        }
    };
    le16(g.width);
    le16(g.height);
    b.insert(b.end(), {static_cast<unsigned char>(g.local ? 0 : 0x80 | tableBits), 0, 0});
    if (!g.local)
        table();
    b.insert(b.end(), {'!', 0xfe, 3, 'h', 'i', '!', 0}); // a comment, skipped
    if (g.transparent >= 0)
        b.insert(b.end(), {'!', 0xf9, 4, 1, 0, 0, static_cast<unsigned char>(g.transparent), 0});
    b.push_back(',');
    le16(0);
    le16(0);
    le16(g.width);
    le16(g.height);
    b.push_back(static_cast<unsigned char>((g.local ? 0x80 | tableBits : 0) | (g.interlaced ? 0x40 : 0)));
    if (g.local)
        table();
    b.push_back(static_cast<unsigned char>(g.minimum));
    for (std::size_t i = 0; i < codes.size(); i += 255)
    {
        std::size_t const n = std::min<std::size_t>(255, codes.size() - i);
        b.push_back(static_cast<unsigned char>(n));
        b.insert(b.end(), codes.begin() + static_cast<std::ptrdiff_t>(i), codes.begin() + static_cast<std::ptrdiff_t>(i + n));
    }
    b.insert(b.end(), {0, ';'});
    return b;
}

// GIF data is decoded apart from the toolkit too: every pixel of the first frame as the test's
// encoder wrote it (and as the toolkit's decoder reads such valid files), with the frame's own
// or the global table, interlaced rows and a transparent colour; a frame whose LZW chain loops
// (found by fuzzing: the toolkit's decoder wrote past its stack and took the host down), a cut or
// damaged file give at most part of a picture and no crash.
TEST(ViewerPictureDecoder, GifFramesTablesTransparencyAndDamagedData)
{
    GifSpec runs; // long runs: the dictionary is used, codes grow past 3 bits
    runs.width = 37;
    runs.height = 9;
    runs.colours = {juce::Colour(10, 20, 30), juce::Colour(200, 100, 0), juce::Colour(0, 255, 128),
                    juce::Colour(255, 255, 255)};
    for (int y = 0; y < runs.height; ++y)
        for (int x = 0; x < runs.width; ++x)
            runs.indices.push_back((x / 5 + y) % 4 == 0 ? 0 : (x * x + y) % 4);
    GifSpec interlaced; // 256 colours, the frame's own table
    interlaced.width = 13;
    interlaced.height = 21;
    interlaced.minimum = 8;
    interlaced.local = true;
    interlaced.interlaced = true;
    for (int i = 0; i < 256; ++i)
        interlaced.colours.push_back(juce::Colour(static_cast<juce::uint8>(i), static_cast<juce::uint8>(255 - i),
                                                  static_cast<juce::uint8>(i * 7)));
    for (int y = 0; y < interlaced.height; ++y)
        for (int x = 0; x < interlaced.width; ++x)
            interlaced.indices.push_back((x * 7 + y * 13) % 256);
    GifSpec transparent = runs;
    transparent.transparent = 2;

    for (GifSpec const* g : {&runs, &interlaced, &transparent})
    {
        std::vector<unsigned char> const bytes = gifBytesOf(*g);
        juce::Image const read = viewer::DecodePicture(bytes.data(), bytes.size());
        ASSERT_TRUE(read.isValid());
        ASSERT_EQ(read.getWidth(), g->width);
        ASSERT_EQ(read.getHeight(), g->height);
        EXPECT_EQ(read.hasAlphaChannel(), g->transparent >= 0);
        for (int y = 0; y < g->height; ++y)
            for (int x = 0; x < g->width; ++x)
            {
                int const index = g->indices[static_cast<std::size_t>(y * g->width + x)];
                juce::Colour const expected = index == g->transparent ? juce::Colour(0x00000000u)
                                                                       : g->colours[static_cast<std::size_t>(index)];
                ASSERT_EQ(read.getPixelAt(x, y).getARGB(), expected.getARGB()) << x << " " << y;
            }
        // Valid files read as the toolkit's decoder reads them.
        juce::MemoryInputStream stream(bytes.data(), bytes.size(), false);
        juce::Image const toolkit = juce::GIFImageFormat().decodeImage(stream);
        ASSERT_TRUE(toolkit.isValid());
        for (int y = 0; y < g->height; ++y)
            for (int x = 0; x < g->width; ++x)
                ASSERT_EQ(read.getPixelAt(x, y).getARGB(), toolkit.getPixelAt(x, y).getARGB()) << x << " " << y;

        for (std::size_t cut = 6; cut < bytes.size(); cut += 7)
            (void)viewer::DecodePicture(bytes.data(), cut);
        for (std::size_t i = 6; i < bytes.size(); ++i)
        {
            std::vector<unsigned char> changed = bytes;
            changed[i] ^= 0x5a;
            (void)viewer::DecodePicture(changed.data(), changed.size());
        }
    }

    juce::File const loop(juce::String(ZORVO_SOURCE_DIR) + "/libzorvogui/fuzz/picture-seeds/gif-lzw-cycle.gif");
    ASSERT_TRUE(loop.existsAsFile());
    juce::Image const looped = viewer::DecodePictureFile(loop);
    ASSERT_TRUE(looped.isValid()); // its first code is no colour: nothing is drawn
    EXPECT_EQ(looped.getPixelAt(5, 5).getARGB(), 0xff000000u);
}

// Data that is neither PNG (with its whole signature), JPEG nor GIF is not decoded: the toolkit's
// format search took a file whose bytes 1 to 3 read "PNG" (found by fuzzing) for a PNG and its
// reader crashed on it.
TEST(ViewerPictureDecoder, OnlyPngJpegAndGifAreDecoded)
{
    juce::File const noSignature(juce::String(ZORVO_SOURCE_DIR) +
                                 "/libzorvogui/fuzz/picture-seeds/png-without-signature.png");
    ASSERT_TRUE(noSignature.existsAsFile());
    EXPECT_FALSE(viewer::DecodePictureFile(noSignature).isValid());
    EXPECT_FALSE(viewer::DecodePicture("xPNG\r\n\x1a\n", 8).isValid());
    PictureFiles files;
    EXPECT_TRUE(viewer::DecodePictureFile(files.gif).isValid());
    EXPECT_FALSE(viewer::DecodePictureFile(files.notPicture).isValid());
}

TEST(ViewerImageHeader, SizesOfTheKnownFormats)
{
    PictureFiles files;
    struct Case
    {
        juce::File file;
        bool known;
        juce::int64 width, height;
        bool acceptable;
    };
    Case const cases[] = {
        {files.png100, true, 100, 100, true},    {files.png150, true, 150, 20, true},
        {files.jpeg, true, 64, 48, true},        {files.gif, true, 2, 2, true},
        {files.notPicture, false, 0, 0, true},   {files.hugeHeader, true, 20000, 20000, false},
        {files.hugeFrameGif, true, 65535, 65535, false},
    };
    for (Case const& c : cases)
    {
        juce::FileInputStream in(c.file);
        ASSERT_TRUE(in.openedOk());
        std::optional<viewer::ImageSize> const size = viewer::ReadImageSizeFromHeader(in);
        EXPECT_EQ(size.has_value(), c.known) << c.file.getFileName();
        if (size)
        {
            EXPECT_EQ(size->width, c.width) << c.file.getFileName();
            EXPECT_EQ(size->height, c.height) << c.file.getFileName();
            EXPECT_EQ(viewer::IsImageSizeAcceptable(*size), c.acceptable) << c.file.getFileName();
        }
    }
    EXPECT_TRUE(viewer::IsImageSizeAcceptable({16384, 4096}));
    EXPECT_FALSE(viewer::IsImageSizeAcceptable({16385, 1}));
    EXPECT_FALSE(viewer::IsImageSizeAcceptable({16384, 4097})); // above 2^26 pixels
}
