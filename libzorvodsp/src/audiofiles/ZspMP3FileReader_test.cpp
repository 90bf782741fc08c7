/*
 * Checks the MP3 reader against real files that sox synthesises and lame encodes into the
 * fixture's work directory. The tones are opened through AudioFileReader::CreateReaderFor or
 * directly, and their samples are compared with expected levels or with another read of the same
 * tone. SeekProbe sits between reader and decoder to record or refuse seeks, which lets a test
 * tell a sequential read from a repositioned one. Expected lengths and seek targets rest on 1152
 * samples a frame.
 */
#include "audiofiles/ZspMP3FileReader.h"

#include "files/ZspFileTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{

using zsp::AudioBuffer;
using zsp::AudioFileReader;
using zsp::File;
using zsp::MP3FileReader;
using zsp::String;

// Records the decoder seeks, or refuses them.
struct SeekProbe : MP3FileReader
{
    using MP3FileReader::MP3FileReader;
    // The index is recorded before the decision, so refused seeks count too. A call made while the
    // base constructor runs would not reach this override, so `seeks` holds only what later reads
    // ask for.
    bool seekDecoder(int frameIndex) override
    {
        seeks.push_back(frameIndex);
        return refuse ? false : MP3FileReader::seekDecoder(frameIndex);
    }
    std::vector<int> seeks;
    bool refuse = false;
};

class MP3FileReaderTest : public zsp::testing::TemporaryHomeTest
{
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so a machine without the encoders
        // reports skipped tests instead of failures. It covers the whole fixture, including the
        // test that encodes nothing.
        if (std::system("command -v sox >/dev/null 2>&1 && command -v lame >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "sox or lame is not installed";
    }
    // A 44100 Hz constant-bit-rate MP3 of 128 kb/s without VBR/Info header: 417- or 418-byte frames.
    std::string Encode(std::string const& name, int channels, double seconds)
    {
        std::string const wav = (m_work / (name + ".wav")).string();
        std::string const mp3 = (m_work / name).string();
        std::string const command = "sox -D -n -r 44100 -c " + std::to_string(channels) + " -b 16 " + wav
                                  + " synth " + std::to_string(seconds) + " sine 1000 sine 250 vol 0.5 2>/dev/null"
                                  + " && lame --quiet -t -b 128 --cbr " + wav + " " + mp3;
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot be
        // used in a function that returns a string.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return mp3;
    }
    static std::vector<char> Bytes(std::string const& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Puts a 10-byte ID3v2 header and 4096 zero bytes in front of the source, 4106 bytes in all.
    // Each size byte carries seven bits, so 0x20 in the third one means 0x20 × 128 = 4096.
    std::string WithTag(std::string const& source, std::string const& name, unsigned char sizeByte2)
    {
        std::vector<char> bytes = Bytes(source);
        std::vector<char> tag(10 + 4096, 0);
        tag[0] = 'I', tag[1] = 'D', tag[2] = '3', tag[3] = 3;
        tag[8] = static_cast<char>(sizeByte2); // size bytes 00 00 20 00: 4096
        tag[9] = 0;
        bytes.insert(bytes.begin(), tag.begin(), tag.end());
        std::string const path = (m_work / name).string();
        // The temporary stream closes at the end of this statement, so the data is written out
        // before a reader opens the path.
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // The first frame's size without header, from the header at `position`.
    static long long FrameSizeAt(std::vector<char> const& bytes, size_t position)
    {
        // Padding is bit 1 of the third header byte. The 417 is 144 × 128000 / 44100 rounded down,
        // so the result, 413 or 414, holds only for files made by Encode.
        bool const padding = (static_cast<unsigned char>(bytes[position + 2]) >> 1) & 1;
        return 417 + (padding ? 1 : 0) - 4;
    }
};

TEST_F(MP3FileReaderTest, OpensEstimatesLengthAndDecodes)
{
    std::string const path = Encode("tone.mp3", 2, 1.0);
    auto reader = AudioFileReader::CreateReaderFor(File(String(path)));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetMetadata().formatName, "MP3 File");
    EXPECT_EQ(reader->GetDefaultFileExtensionForThisFormat(), ".mp3");
    EXPECT_EQ(reader->GetSamplerate(), 44100.0);
    EXPECT_EQ(reader->GetNumChannels(), 2u);
    EXPECT_EQ(reader->GetMetadata().bitsPerSample, 32);
    EXPECT_TRUE(reader->GetMetadata().usesFloatingPointData);
    std::vector<char> const bytes = Bytes(path);
    // The division drops a partial frame: a file of 16718 bytes with an unpadded first frame would
    // give 16718 / 413 = 40 frames, or 46080 samples.
    long long const frames = static_cast<long long>(bytes.size()) / FrameSizeAt(bytes, 0);
    EXPECT_EQ(reader->GetLengthInSamples(), static_cast<unsigned long long>(frames * 1152));

    // The decoded tone: about 0.5 + 0.5 peak, and energy well above silence.
    auto const n = static_cast<unsigned long>(reader->GetLengthInSamples());
    AudioBuffer<double> out(2, n);
    ASSERT_TRUE(reader->ReadSamples(out, 0, 0, n, 0, 0));
    ASSERT_TRUE(reader->ReadSamples(out, 1, 0, n, 1, 0));
    double peak = 0, energy = 0;
    // The range stays clear of both ends of the one-second tone, where the encoder's delay and
    // padding lower the level.
    for (unsigned long k = 5000; k < 40000; ++k)
    {
        peak = std::max(peak, std::abs(out.GetChannel(1)[k]));
        energy += out.GetChannel(0)[k] * out.GetChannel(0)[k];
    }
    EXPECT_NEAR(peak, 0.5, 0.05); // one sine of amplitude 0.5 a channel
    // A sine of amplitude 0.5 has a mean square of 0.5² / 2 = 0.125, so 0.1 over the 35000 samples
    // leaves some room for coding loss.
    EXPECT_GT(energy / 35000, 0.1);
}

TEST_F(MP3FileReaderTest, Id3TagsAreSkippedOnlyWhenWellFormed)
{
    std::string const plain = Encode("plain.mp3", 1, 0.5);
    std::string const tagged = WithTag(plain, "tagged.mp3", 0x20);
    std::string const broken = WithTag(plain, "broken.mp3", 0xA0); // top bit set: not a size
    MP3FileReader plainReader{File(String(plain))};
    MP3FileReader taggedReader{File(String(tagged))};
    MP3FileReader brokenReader{File(String(broken))};
    EXPECT_EQ(taggedReader.GetLengthInSamples(), plainReader.GetLengthInSamples());
    // A tag that is not recognised stays part of the data behind the length estimate, so its 4106
    // bytes make the estimate longer.
    EXPECT_GT(brokenReader.GetLengthInSamples(), plainReader.GetLengthInSamples());

    auto const n = static_cast<unsigned long>(plainReader.GetLengthInSamples());
    AudioBuffer<double> a(1, n), b(1, n);
    ASSERT_TRUE(plainReader.ReadSamples(a, 0, 0, n, 0, 0));
    ASSERT_TRUE(taggedReader.ReadSamples(b, 0, 0, n, 0, 0));
    // Exact equality is right here, since both readers decode the same frames from the same
    // starting state.
    for (unsigned long k = 0; k < n; ++k)
        ASSERT_EQ(a.GetChannel(0)[k], b.GetChannel(0)[k]) << k;
}

TEST_F(MP3FileReaderTest, SeeksAndMonoFiles)
{
    std::string const path = Encode("mono.mp3", 1, 1.5);
    SeekProbe sequential{File(String(path))};
    EXPECT_EQ(sequential.GetNumChannels(), 1u);
    auto const n = static_cast<unsigned long>(sequential.GetLengthInSamples());
    AudioBuffer<double> whole(1, n);
    ASSERT_TRUE(sequential.ReadSamples(whole, 0, 0, n, 0, 0));
    EXPECT_TRUE(sequential.seeks.empty()) << "reading from frame 0 on never seeks";
    EXPECT_EQ(sequential.GetStreamPosition(), static_cast<long long>(n));

    // Mono: channel 1 does not exist; the decoder fills channel 0 only.
    AudioBuffer<double> two(2, 4);
    EXPECT_FALSE(sequential.ReadSamples(two, 0, 0, 4, 1, 0));
    // The sevens are a marker: they must survive the read, which shows that the second channel
    // pointer is left alone for a mono file.
    int c0[4] = {}, c1[4] = {7, 7, 7, 7};
    int* channels[2] = {c0, c1};
    ASSERT_TRUE(sequential.readSamples(channels, 4, 0));
    EXPECT_EQ(c1[0], 7);

    SeekProbe seeking{File(String(path))};
    AudioBuffer<double> part(1, 3000);
    ASSERT_TRUE(seeking.ReadSamples(part, 0, 0, 3000, 0, 5000));
    // Sample 5000 lies in frame 5000 / 1152 = 4, and the expected seek goes one frame earlier,
    // because an MP3 frame overlaps with the one before it. From frame 3 on, 5000 - 3456 = 1544
    // samples have to be dropped.
    ASSERT_EQ(seeking.seeks, std::vector<int>{3});
    for (unsigned long k = 0; k < 3000; ++k)
        ASSERT_NEAR(part.GetChannel(0)[k], whole.GetChannel(0)[5000 + k], 1e-4) << k;
    // Frames to skip equal to whole blocks (4 × 1152 from frame 0) skip those blocks entirely.
    ASSERT_TRUE(seeking.ReadSamples(part, 0, 0, 100, 0, 1152 * 4));
    // Sample 4608 is the first of frame 4, so with one frame of lead-in the target is 3 again.
    EXPECT_EQ(seeking.seeks.back(), 3);
    for (unsigned long k = 0; k < 100; ++k)
        ASSERT_NEAR(part.GetChannel(0)[k], whole.GetChannel(0)[1152 * 4 + k], 1e-4) << k;

    // A failing seek is no error: a silent block, and the next read seeks again.
    SeekProbe refusing{File(String(path))};
    refusing.refuse = true;
    // `part` still holds tone from the reads above, so the zeros checked below must have been
    // written by this call.
    ASSERT_TRUE(refusing.ReadSamples(part, 0, 0, 1000, 0, 8000));
    EXPECT_EQ(refusing.GetStreamPosition(), -1);
    for (unsigned long k = 0; k < 1000; ++k)
        ASSERT_EQ(part.GetChannel(0)[k], 0.0);
    ASSERT_TRUE(refusing.ReadSamples(part, 0, 0, 10, 0, 8000));
    EXPECT_EQ(refusing.seeks.size(), 2u);
}

TEST_F(MP3FileReaderTest, FilesWithoutFramesFail)
{
    WriteText("text.mp3", std::string(5000, 'x'));
    std::string const path = (m_work / "text.mp3").string();
    try
    {
        // The exception from the reader's constructor has to pass through the factory with its
        // text unchanged.
        AudioFileReader::CreateReaderFor(File(String(path)));
        ADD_FAILURE() << "no exception";
    }
    catch (std::exception const& e)
    {
        EXPECT_EQ(std::string(e.what()), "file \"" + path + "\" is not a valid MP3 file");
    }
}

} // namespace
