/*
 * Checks the choice of reader, the conversion to doubles and the handling of bad ranges, false
 * headers and truncated files. Most tests build a file byte by byte in the temporary folder, open
 * it through CreateReaderFor and compare ReadSamples' output with exact values. The last test has
 * sox write files in several formats and compares each sample with what libsndfile reads; it is
 * skipped where sox is not installed.
 */
#include "audiofiles/ZspAudioFileReader.h"

#include "audiofiles/ZspAiffFileReader.h"
#include "audiofiles/ZspAudioFileTestSupport.h"
#include "audiofiles/ZspWavFileReader.h"
#include "common/ZspExceptions.h"
#include "files/ZspFileTestSupport.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>
#include <functional>
#include <span>
#include <limits>

namespace
{

using zsp::AudioBuffer;
using zsp::AudioFileReader;
using zsp::File;
using zsp::String;
using zsp::testing::ByteWriter;

// Helpers for writing a file into the temporary folder, reading it back and capturing error
// messages. The folder m_work comes from the base class.
class AudioFileReaderTest : public zsp::testing::TemporaryHomeTest
{
protected:
    File Write(std::string const& name, ByteWriter const& w)
    {
        w.WriteTo(m_work / name);
        return File(String((m_work / name).string()));
    }
    // The file's full path in double quotes, as the readers' messages show it, so that whole
    // messages can be compared.
    std::string Quoted(std::string const& name) const { return "\"" + (m_work / name).string() + "\""; }

    // Reads one sample of channel 0 from frame 0.
    static double FirstSample(File const& file)
    {
        auto reader = AudioFileReader::CreateReaderFor(file);
        AudioBuffer<double> out(1, 1);
        // EXPECT lets the function go on and return a value after a failed read, which ASSERT
        // could not do in a function that returns double.
        EXPECT_TRUE(reader->ReadSamples(out, 0, 0, 1, 0, 0));
        return out.GetChannel(0)[0];
    }
    // Turns a throw into text. When nothing is thrown the fixed answer differs from the expected
    // message, so the comparison fails and shows why.
    static std::string MessageOf(std::function<void()> const& f)
    {
        try
        {
            f();
        }
        catch (std::exception const& e)
        {
            return e.what();
        }
        return "no exception";
    }
};

// Each case is a WAV file of a single mono sample. The comparison is exact, so the expected values
// include the rounding to single precision that each sample goes through on its way to double.
TEST_F(AudioFileReaderTest, StoredSamplesArriveAsDoubles)
{
    struct Case
    {
        char const* name;
        int formatTag;
        int bits;
        ByteWriter sample;
        double expected;
    };
    // 8-bit samples are unsigned with 128 as zero, so 255 gives 127 / 128 = 0.9921875. The
    // smallest 24-bit step is 1 / 2^23. A 64-bit 0.1 comes back as 0.1f, and 1e300 is beyond the
    // range of float and becomes infinity.
    Case const cases[] = {
        {"int16-min", 1, 16, ByteWriter().LE(0x8000, 2), -1.0},
        {"int16-half", 1, 16, ByteWriter().LE(0x4000, 2), 0.5},
        {"uint8-zero", 1, 8, ByteWriter().LE(0, 1), -1.0},
        {"uint8-max", 1, 8, ByteWriter().LE(255, 1), 0.9921875},
        {"uint8-mid", 1, 8, ByteWriter().LE(128, 1), 0.0},
        {"int24-min", 1, 24, ByteWriter().LE(0x800000, 3), -1.0},
        {"int24-one", 1, 24, ByteWriter().LE(1, 3), 1.0 / 8388608.0},
        {"int32-max", 1, 32, ByteWriter().LE(0x7FFFFFFF, 4), 1.0}, // single-precision rounding
        {"int32-min", 1, 32, ByteWriter().LE(0x80000000u, 4), -1.0},
        {"float32", 3, 32, ByteWriter().FloatLE(0.1f), static_cast<double>(0.1f)},
        {"float64", 3, 64, ByteWriter().DoubleLE(0.1), static_cast<double>(0.1f)},
        {"float64-huge", 3, 64, ByteWriter().DoubleLE(1e300), std::numeric_limits<double>::infinity()},
    };
    for (auto const& c : cases)
    {
        ByteWriter chunks;
        chunks.RiffChunk("fmt ", zsp::testing::FmtPayload(c.formatTag, 1, 44100, c.bits)).RiffChunk("data", c.sample);
        EXPECT_EQ(FirstSample(Write(std::string(c.name) + ".wav", zsp::testing::RiffWave(chunks))), c.expected)
            << c.name;
    }
}

TEST_F(AudioFileReaderTest, LongReadsGoInBlocksAndMatchSeparateReads)
{
    // More than one block of 65536, so the whole read needs a second block of 34464 frames.
    constexpr int frames = 100000;
    ByteWriter data;
    // The two channels carry different sequences, so a mix-up of channels shows. The cast wraps:
    // for k = 40000, -k is stored as 25536, and the expectation below wraps the same way.
    for (int k = 0; k < frames; ++k)
        data.LE(static_cast<std::uint16_t>(k * 7), 2).LE(static_cast<std::uint16_t>(-k), 2);
    File const file = Write("long.wav", zsp::testing::PcmWav(2, 48000, 16, data));
    auto reader = AudioFileReader::CreateReaderFor(file);
    // Stops the test here, since the lines below dereference the reader.
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetLengthInSamples(), static_cast<unsigned long long>(frames));

    AudioBuffer<double> whole(2, frames), parts(1, frames);
    // Source and destination channel are both 1, so channel 0 of whole is never compared.
    ASSERT_TRUE(reader->ReadSamples(whole, 1, 0, frames, 1, 0));
    ASSERT_TRUE(reader->ReadSamples(parts, 0, 0, 65536, 1, 0));
    // Starts at the block border in source and destination alike, so a slip of one frame there
    // would show against the whole read.
    ASSERT_TRUE(reader->ReadSamples(parts, 0, 65536, frames - 65536, 1, 65536));
    for (int k = 0; k < frames; ++k)
    {
        ASSERT_EQ(whole.GetChannel(1)[k], static_cast<std::int16_t>(-k) / 32768.0) << k;
        ASSERT_EQ(parts.GetChannel(0)[k], whole.GetChannel(1)[k]) << k;
    }

}

TEST_F(AudioFileReaderTest, OutOfRangeReadsChangeNothingAndReadsPastTheEndGiveZeros)
{
    ByteWriter data;
    // Channel 0 holds 4096 * k, which reads as 0.125, 0.25, 0.375 and 0.5; channel 1 is silent.
    for (int k = 1; k <= 4; ++k)
        data.LE(static_cast<std::uint16_t>(k * 4096), 2).LE(0, 2);
    auto reader = AudioFileReader::CreateReaderFor(Write("short.wav", zsp::testing::PcmWav(2, 44100, 16, data)));
    AudioBuffer<double> out(1, 6);
    // 16-bit samples lie within -1..1, so a 9.0 still in place proves that nothing was written.
    for (auto& v : std::span(out.GetChannel(0), 6))
        v = 9.0;
    EXPECT_FALSE(reader->ReadSamples(out, 0, 0, 1, 2, 0)) << "source channel == numChannels";
    EXPECT_FALSE(reader->ReadSamples(out, 1, 0, 1, 0, 0)) << "dest channel";
    // Start 1 plus 6 samples would need 7, and the destination holds 6.
    EXPECT_FALSE(reader->ReadSamples(out, 0, 1, 6, 0, 0)) << "one past the destination";
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(out.GetChannel(0)[k], 9.0);

    // An empty request is valid: it succeeds and writes nothing.
    EXPECT_TRUE(reader->ReadSamples(out, 0, 0, 0, 0, 0));
    EXPECT_EQ(out.GetChannel(0)[0], 9.0);
    ASSERT_TRUE(reader->ReadSamples(out, 0, 0, 6, 0, 2));
    // Frames 2 and 3 are the last in the file; the other four samples must be overwritten with
    // zeros, not left at 9.0.
    double const expected[] = {0.375, 0.5, 0, 0, 0, 0};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(out.GetChannel(0)[k], expected[k]) << k;
}

TEST_F(AudioFileReaderTest, ReaderChoiceAndFactoryFailures)
{
    ByteWriter data;
    data.LE(0x4000, 2);
    ByteWriter const wav = zsp::testing::PcmWav(1, 44100, 16, data);

    // Content first: a WAV file named .aif is read by the WAV reader.
    auto reader = AudioFileReader::CreateReaderFor(Write("take.aif", wav));
    // The name would have led to the AIFF reader; the bytes "RIFF" are tested first.
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetMetadata().formatName, "WAV File");
    EXPECT_EQ(reader->GetDefaultFileExtensionForThisFormat(), ".wav");

    // An empty path is the one case that gives null, where a missing file throws.
    EXPECT_EQ(AudioFileReader::CreateReaderFor(File(String())), nullptr);
    EXPECT_THROW(AudioFileReader::CreateReaderFor(File(String((m_work / "missing.wav").string()))),
                 zsp::exceptions::NoSuchFile);
    // A folder (or a fifo, a device) by the name: the outside-file gate's refusal.
    EXPECT_EQ(MessageOf([&] { AudioFileReader::CreateReaderFor(File(String(W))); }),
              "\"" + W + "\" is a folder, not a file");

    // The text starts with none of the known tags, so the extension picks the reader. The message
    // is then that reader's own, naming its format, and not the factory's general one.
    ByteWriter text;
    text.Text("hello, this is no audio");
    File const textWav = Write("text.wav", text);
    EXPECT_EQ(MessageOf([&] { AudioFileReader::CreateReaderFor(textWav); }),
              "file " + Quoted("text.wav") + " is not a valid WAV file");
    File const textAif = Write("text.AIFF", text);
    EXPECT_EQ(MessageOf([&] { AudioFileReader::CreateReaderFor(textAif); }),
              "file " + Quoted("text.AIFF") + " is not a valid AIFF file");

    // The type test alone does not look past the first four bytes, so plain text with a fitting
    // extension still gets a type. The upper-case .W64 shows that case does not matter.
    EXPECT_EQ(AudioFileReader::TryToDetermineFileType(Write("riff.bin", wav)), "WAV File");
    EXPECT_EQ(AudioFileReader::TryToDetermineFileType(Write("x.W64", text)), "WAV File");
    EXPECT_EQ(AudioFileReader::TryToDetermineFileType(Write("x.mp3", text)), "MP3 File");
    EXPECT_EQ(AudioFileReader::TryToDetermineFileType(Write("x.txt", text)), "unknown");
    // The four letters alone are enough to outweigh the .wav in the name.
    ByteWriter form;
    form.Text("FORM");
    EXPECT_EQ(AudioFileReader::TryToDetermineFileType(Write("form.wav", form)), "AIFF File");
    // The two missing bytes read as zero, so "RI" does not match "RIFF", and .txt belongs to no
    // format.
    EXPECT_EQ(AudioFileReader::TryToDetermineFileType(Write("tiny.txt", ByteWriter().Text("RI"))), "unknown");
}

TEST_F(AudioFileReaderTest, WorkBufferNeverGrowsPastTheFilesData)
{
    // The header claims 2^31 frames of 8 channels; the file holds 3.
    ByteWriter chunks;
    chunks.RiffChunk("fmt ", zsp::testing::FmtPayload(1, 8, 44100, 16));
    // The chunk header is written by hand so that its size can differ from the 48 bytes of samples
    // that follow.
    chunks.Text("data").LE(0xFFFFFFF0u, 4);
    for (int k = 0; k < 3 * 8; ++k)
        chunks.LE(0x2000, 2);
    File const file = Write("claims.wav", zsp::testing::RiffWave(chunks));

    // Makes the protected work buffer's size visible. The inherited constructor opens the file
    // directly, without the factory.
    struct Probe : zsp::WavFileReader
    {
        using WavFileReader::WavFileReader;
        unsigned long WorkSamples() const { return workBuffer.GetNumSamples(); }
    };
    Probe reader(file);
    // A frame is 8 channels of 2 bytes, so the claimed size divided by 16 is 268435455 frames.
    EXPECT_EQ(reader.GetLengthInSamples(), 0xFFFFFFF0ull / 16);
    // Spans four blocks, of which only the first finds frames in the file; the others must be
    // zeros without touching the work buffer.
    AudioBuffer<double> out(1, 200000);
    ASSERT_TRUE(reader.ReadSamples(out, 0, 0, 200000, 7, 0));
    // The buffer starts out at 512 samples, so this also shows that it was resized down to the
    // frames really held.
    EXPECT_LE(reader.WorkSamples(), 3u);
    // 0x2000 is 8192, and 8192 / 32768 = 0.25. Index 2 is the last frame held, index 3 the first
    // zero.
    EXPECT_EQ(out.GetChannel(0)[2], 0.25);
    EXPECT_EQ(out.GetChannel(0)[3], 0.0);
    EXPECT_EQ(out.GetChannel(0)[199999], 0.0);
}

TEST_F(AudioFileReaderTest, AFileCutShortAfterOpeningIsAnErrorNotACrash)
{
    // Another program truncates the file between the reader's opening and its read: a file the
    // reader had mapped would raise SIGBUS there and end the host.
    ByteWriter data;
    // Values stay below 32768, so each sample is its own index as a positive 16-bit number. The
    // AIFF data below holds the same values in big-endian order.
    for (int k = 0; k < 20000; ++k)
        data.LE(static_cast<std::uint16_t>(k), 2);
    ByteWriter big;
    for (int k = 0; k < 20000; ++k)
        big.BE(static_cast<std::uint32_t>(k), 2);
    ByteWriter aiff;
    aiff.AiffChunk("COMM", zsp::testing::CommPayload(1, 20000, 16, 44100))
        .AiffChunk("SSND", zsp::testing::SsndPayload(big));
    for (auto const& [name, bytes] : {std::pair{std::string("cut.wav"), zsp::testing::PcmWav(1, 44100, 16, data)},
                                      std::pair{std::string("cut.aif"), zsp::testing::AiffForm("AIFF", aiff)}})
    {
        File const file = Write(name, bytes);
        auto reader = AudioFileReader::CreateReaderFor(file);
        ASSERT_NE(reader, nullptr) << name;
        // Has to come after the reader is made, which is when it takes the file's length. The
        // samples alone need 40000 bytes, so with the header a little under 10000 frames remain.
        std::filesystem::resize_file(file.GetFullPathName().GetStdString(), 20000);
        AudioBuffer<double> out(1, 20000);
        // About half the samples are still there; the read fails where the file now ends.
        EXPECT_EQ(MessageOf([&] { reader->ReadSamples(out, 0, 0, 20000, 0, 0); }),
                  "File " + Quoted(name) + " became shorter while it was read")
            << name;
        // A read within what is left still works.
        ASSERT_TRUE(reader->ReadSamples(out, 0, 0, 100, 0, 0)) << name;
        // The exception does not spoil the reader: each read seeks to its own start again.
        EXPECT_EQ(out.GetChannel(0)[99], 99 / 32768.0) << name;
    }
    // A reader opening the file as it is now reads it whole.
    auto const shorter = AudioFileReader::CreateReaderFor(Write("whole.wav", zsp::testing::PcmWav(1, 44100, 16, data)));
    AudioBuffer<double> out(1, 20000);
    EXPECT_TRUE(shorter->ReadSamples(out, 0, 0, 20000, 0, 0));
}

} // namespace

// Files written by sox, read by the readers and by libsndfile: the same doubles.
namespace
{

class AudioFileCrossCheckTest : public zsp::testing::TemporaryHomeTest
{
};

TEST_F(AudioFileCrossCheckTest, SoxFilesReadAsLibsndfileReadsThem)
{
    // The shell looks sox up; without it the test counts as skipped, not failed.
    if (std::system("command -v sox >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "sox is not installed";
    struct Case
    {
        char const* name;
        char const* options;
        char const* format;
    };
    // The tolerance below is chosen by finding "32" or "64" in the name, so a new entry's name has
    // to show a sample size that needs it.
    Case const cases[] = {
        {"s24.wav", "-b 24 -e signed-integer", "WAV File"},
        {"u8.wav", "-b 8 -e unsigned-integer", "WAV File"},
        {"f32.wav", "-b 32 -e floating-point", "WAV File"},
        {"f64.wav", "-b 64 -e floating-point", "WAV File"},
        {"s16.aiff", "-b 16 -e signed-integer", "AIFF File"},
        {"s32.aif", "-b 32 -e signed-integer", "AIFF File"},
        {"f32.aifc", "-b 32 -e floating-point -t aifc", "AIFF File"},
        {"s16.w64", "-b 16 -e signed-integer", "WAV File"},
    };
    for (auto const& c : cases)
    {
        std::string const path = (m_work / c.name).string();
        // Each channel gets its own signal (a tone, a sweep and noise), so swapped channels cannot
        // pass. -D turns dither off, and 0.2 s at 22050 Hz makes 4410 frames.
        std::string const command = std::string("sox -D -n -r 22050 -c 3 ") + c.options + " " + path
                                  + " synth 0.2 sine 440 sine 300-9000 whitenoise vol 0.9 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;

        SF_INFO info{};
        SNDFILE* const sf = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(sf, nullptr) << c.name;
        // libsndfile delivers all channels interleaved, so the buffer needs frames times channels
        // doubles while the call below counts in frames.
        std::vector<double> reference(static_cast<size_t>(info.frames * info.channels));
        sf_command(sf, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_FALSE);
        ASSERT_EQ(sf_readf_double(sf, reference.data(), info.frames), info.frames);
        sf_close(sf);

        auto reader = AudioFileReader::CreateReaderFor(File(String(path)));
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->GetMetadata().formatName, c.format) << c.name;
        ASSERT_EQ(reader->GetLengthInSamples(), static_cast<unsigned long long>(info.frames)) << c.name;
        ASSERT_EQ(reader->GetNumChannels(), 3u);
        EXPECT_EQ(reader->GetSamplerate(), 22050.0);
        auto const frames = static_cast<unsigned long>(info.frames);
        AudioBuffer<double> out(3, frames);
        for (unsigned channel = 0; channel < 3; ++channel)
        {
            ASSERT_TRUE(reader->ReadSamples(out, channel, 0, frames, channel, 0));
            for (unsigned long k = 0; k < frames; ++k)
            {
                // Frame 2 of channel 1 is at index 2 * 3 + 1 = 7.
                double const expected = reference[k * 3 + channel];
                // 32-bit integers and 64-bit floats pass through single precision here.
                double const tolerance = std::string(c.name).find("32") != std::string::npos
                                          || std::string(c.name).find("64") != std::string::npos
                                       ? 1e-7
                                       : 0.0;
                // A tolerance of 0 demands equality, which integers of up to 24 bits can meet
                // because they fit a float exactly. Rounding a value below 1 to float is off by at
                // most 2^-25, about 3e-8, well within 1e-7.
                ASSERT_NEAR(out.GetChannel(channel)[k], expected, tolerance) << c.name << " " << channel << " " << k;
            }
        }
    }
}

} // namespace
