// Sound files of the older library: byte-exact headers written by the writers, tiny files built
// byte by byte here (independent of the code under test), files written by sox and lame for the
// cross-checks, and the corrupt headers the readers must refuse with a clear message.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "audiofiles/ZorvoDspAiffFileReader.h"
#include "audiofiles/ZorvoDspAiffFileWriter.h"
#include "audiofiles/ZorvoDspAudioFileReader.h"
#include "audiofiles/ZorvoDspAudioFileWriter.h"
#include "audiofiles/ZorvoDspMP3FileReader.h"
#include "audiofiles/ZorvoDspWavFileReader.h"
#include "audiofiles/ZorvoDspWavFileWriter.h"
#include "math/ZorvoDspExceptions.h"
#include "matrix/ZorvoDspMatrix.h"

namespace legacy::zorvodsp {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// Little helpers that build files byte by byte.
void le(Bytes& b, std::uint64_t v, int n) { for (int i = 0; i < n; ++i) b.push_back(std::uint8_t(v >> (8 * i))); }
// Most significant byte first, the order AIFF uses: be(b, 0x0102, 2) appends 01 02, where le would
// append 02 01. Just the low n bytes of v are stored, so higher bits are dropped.
void be(Bytes& b, std::uint64_t v, int n) { for (int i = n - 1; i >= 0; --i) b.push_back(std::uint8_t(v >> (8 * i))); }
void text(Bytes& b, const char* s) { b.insert(b.end(), s, s + std::strlen(s)); }

// A WAV file: RIFF, a "fmt " chunk and a "data" chunk of the given bytes.
Bytes makeWav(int tag, int channels, int rate, int bits, const Bytes& data, std::uint32_t dataSize = 0xFFFFFFFF) {
    // The default dataSize of 0xFFFFFFFF means "write the real size"; another value goes into the
    // data chunk's size field as it is, while the RIFF size still follows the real bytes. No pad
    // byte is added after odd data.
    Bytes b;
    text(b, "RIFF");
    // 4 bytes for "WAVE", 24 for the fmt chunk with its header and 8 for the data chunk's header.
    // With 12 bytes of samples the field holds 48.
    le(b, 4 + 24 + 8 + data.size(), 4);
    text(b, "WAVEfmt ");
    le(b, 16, 4);
    le(b, std::uint16_t(tag), 2);
    // The unsigned casts let the tests pass negative numbers: -2 channels is stored as FE FF,
    // which a reader taking a signed 16-bit field sees as -2 again.
    le(b, std::uint16_t(channels), 2);
    le(b, std::uint32_t(rate), 4);
    le(b, std::uint32_t(rate * channels * bits / 8), 4);
    le(b, std::uint16_t(channels * bits / 8), 2);
    le(b, std::uint16_t(bits), 2);
    text(b, "data");
    le(b, dataSize == 0xFFFFFFFF ? data.size() : dataSize, 4);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// An AIFF file with an optional chunk before COMM and the sound data.
Bytes makeAiff(int channels, std::int32_t frames, int bits, const Bytes& data, const char* compression = nullptr,
               const Bytes& extraChunk = {}) {
    Bytes comm;
    be(comm, std::uint16_t(channels), 2);
    be(comm, std::uint32_t(frames), 4);
    be(comm, std::uint16_t(bits), 2);
    // 44100 as an 80-bit extended float: the exponent field 0x400E is 16398, minus the bias 16383
    // gives 15, and the mantissa starts with 0xAC44, which is 44100 itself.
    const unsigned char rate44100[10] = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    comm.insert(comm.end(), rate44100, rate44100 + 10);
    if (compression) text(comm, compression);
    Bytes body;
    text(body, compression ? "AIFC" : "AIFF");
    body.insert(body.end(), extraChunk.begin(), extraChunk.end());
    text(body, "COMM");
    be(body, comm.size(), 4);
    body.insert(body.end(), comm.begin(), comm.end());
    text(body, "SSND");
    // The SSND size counts the two 4-byte fields, offset and block size, that stand before the
    // samples; both are zero here.
    be(body, data.size() + 8, 4);
    be(body, 0, 8);
    body.insert(body.end(), data.begin(), data.end());
    Bytes b;
    text(b, "FORM");
    be(b, body.size(), 4);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

class LegacyAudioFiles : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("legacy_audiofiles_" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string path(const std::string& name) const { return (root_ / name).string(); }
    std::string write(const std::string& name, const Bytes& bytes) const {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a reader opens the path.
        std::ofstream(path(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path(name);
    }
    Bytes read(const std::string& file) const {
        std::ifstream in(file, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // The message of the exception the call throws, or "" when it throws none.
    template <typename F>
    static std::string messageOf(F&& call) {
        // Just the library's Exception is caught; another type passes through and fails the test.
        // A returned value is dropped, so an unexpected success shows up as "".
        try {
            call();
        } catch (const Exception& e) {
            return e.what();
        }
        return "";
    }
    // Reads a whole file into a float buffer through the factory.
    static std::vector<float> load(const std::string& file, std::uint32_t channel = 0) {
        auto reader = AudioFileReader::CreateReaderFor(file.c_str());
        AudioBuffer buffer(reader->GetNumChannels(), std::uint32_t(reader->GetLengthInSamples()), true);
        EXPECT_TRUE(reader->Read(buffer, 0, buffer.GetNumFrames(), 0));
        return std::vector<float>(buffer.GetChannel(channel), buffer.GetChannel(channel) + buffer.GetNumFrames());
    }

    fs::path root_;
};

// The formats are scaled so that the lowest integer becomes -1: 16384 / 32768, 4194304 / 8388608
// and (192 - 128) / 128 all give 0.5. These fractions are exact in binary, so the floats can be
// compared for equality.
TEST_F(LegacyAudioFiles, IntegerSamplesBecomeFloats) {
    // 16-bit 16384 and -32768, 24-bit 4194304, 8-bit unsigned WAV 192, AIFF 8-bit signed 64.
    Bytes d16;
    le(d16, 16384, 2);
    le(d16, std::uint16_t(-32768), 2);
    EXPECT_EQ(load(write("a.wav", makeWav(1, 1, 44100, 16, d16))), (std::vector<float>{0.5f, -1.0f}));
    Bytes d24;
    le(d24, 4194304, 3);
    EXPECT_EQ(load(write("b.wav", makeWav(1, 1, 44100, 24, d24))), (std::vector<float>{0.5f}));
    EXPECT_EQ(load(write("c.wav", makeWav(1, 1, 44100, 8, {192, 128, 0}))), (std::vector<float>{0.5f, 0.0f, -1.0f}));
    Bytes a16;
    be(a16, 16384, 2);
    EXPECT_EQ(load(write("d.aiff", makeAiff(1, 1, 16, a16))), (std::vector<float>{0.5f}));
    EXPECT_EQ(load(write("e.aiff", makeAiff(1, 1, 8, {64}))), (std::vector<float>{0.5f}));
    // "sowt" marks little-endian samples in an AIFC file: 00 40 is 0x4000, or 16384. Read
    // big-endian it would be 64, about 0.002.
    EXPECT_EQ(load(write("f.aifc", makeAiff(1, 1, 16, {0x00, 0x40}, "sowt"))), (std::vector<float>{0.5f}));
    Bytes f32;
    float half = 0.25f;
    std::uint32_t bits;
    std::memcpy(&bits, &half, 4);
    le(f32, bits, 4);
    EXPECT_EQ(load(write("g.wav", makeWav(3, 1, 48000, 32, f32))), (std::vector<float>{0.25f}));
}

TEST_F(LegacyAudioFiles, TypeComesFromFirstBytesThenExtension) {
    Bytes a16;
    be(a16, 16384, 2);
    // Contents and extension disagree on purpose, in both directions, and the contents decide
    // which reader is made.
    auto reader = AudioFileReader::CreateReaderFor(write("aiff.wav", makeAiff(1, 1, 16, a16)).c_str());
    EXPECT_EQ(std::string(reader->GetFormatName().c_str()), "AIFF File");
    reader = AudioFileReader::CreateReaderFor(write("wav.aif", makeWav(1, 1, 44100, 16, {0, 0})).c_str());
    EXPECT_EQ(std::string(reader->GetFormatName().c_str()), "WAV File");
    EXPECT_EQ(AudioFilesManager::TryToDetermineFileType(write("x.BWF", {1, 2}).c_str()), String("WAV File"));
    EXPECT_EQ(AudioFilesManager::TryToDetermineFileType(write("x.Aif", {1, 2}).c_str()), String("AIFF File"));
    EXPECT_EQ(AudioFileReader::CreateReaderFor(""), nullptr);
    const std::string other = write("x.txt", Bytes(100, 'x'));
    EXPECT_EQ(messageOf([&] { AudioFileReader::CreateReaderFor(other.c_str()); }),
              "file " + other + " is not a valid audio file");
    EXPECT_EQ(messageOf([&] { AudioFileReader::CreateReaderFor(path("none.wav").c_str()); }),
              "file " + path("none.wav") + " does not exist");
    // FF FB opens like an MPEG frame header, but two bytes cannot hold a frame. The text comes
    // from the MP3 reader's own constructor, so the type was accepted and the decoding refused.
    const std::string tiny = write("tiny.mp3", {0xFF, 0xFB});
    EXPECT_EQ(messageOf([&] { AudioFileReader::CreateReaderFor(tiny.c_str()); }),
              "file " + tiny + " is not a valid MP3 file");
}

TEST_F(LegacyAudioFiles, CorruptHeadersAreRefused) {
    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;
    };
    Bytes sixFrames(12, 0);
    Bytes riff64 = makeWav(1, 1, 44100, 16, {0, 0});
    std::memcpy(riff64.data(), "RF64", 4);  // RF64 without "ds64" after "WAVE"
    Bytes beyond = makeWav(1, 1, 44100, 16, sixFrames, 1000000);  // data size beyond the file
    Bytes oddSsnd = makeAiff(1, 1000, 16, sixFrames);
    // Counted from the end: 12 sample bytes, 8 bytes of offset and block size, then the 4-byte
    // SSND size. Index size - 24 is its top byte, so 20 becomes 0x7F000014.
    oddSsnd[oddSsnd.size() - 12 - 12] = 0x7F;  // SSND size far beyond the file
    // The WAV rows stop at different points of readHeader: a channel count of 0 or -2 makes
    // frameBytes zero or negative, tag 2 is turned away inside the fmt chunk, and both RF64 files
    // end at the missing "ds64". The 12-bit, 64-bit, negative-rate and oversized rows get through
    // the chunk walk and are left to IsReadableLayout and IsValid.
    const Case cases[] = {
        {"negative.wav", makeWav(1, -2, 44100, 16, sixFrames), " is not a valid WAV file"},
        {"zero.wav", makeWav(1, 0, 44100, 16, sixFrames), " is not a valid WAV file"},
        {"bits12.wav", makeWav(1, 1, 44100, 12, sixFrames), " is not a valid WAV file"},
        {"bits64.wav", makeWav(3, 1, 44100, 64, Bytes(16, 0)), " is not a valid WAV file"},
        {"tag2.wav", makeWav(2, 1, 44100, 16, sixFrames), " is not a valid WAV file"},
        {"rate.wav", makeWav(1, 1, -44100, 16, sixFrames), " is not a valid WAV file"},
        {"rf64.wav", riff64, " is not a valid WAV file"},
        {"beyond.wav", beyond, " is not a valid WAV file"},
        {"truncated.wav", Bytes(riff64.begin(), riff64.begin() + 30), " is not a valid WAV file"},
        {"negative.aiff", makeAiff(-2, 3, 16, sixFrames), " is not a valid AIFF file"},
        {"zero.aiff", makeAiff(0, 3, 16, sixFrames), " is not a valid AIFF file"},
        {"bits12.aiff", makeAiff(1, 3, 12, sixFrames), " is not a valid AIFF file"},
        {"adpcm.aifc", makeAiff(1, 3, 16, sixFrames, "ima4"), " is not a valid AIFF file"},
        {"ssnd.aiff", oddSsnd, " is not a valid AIFF file"},
    };
    for (const Case& c : cases) {
        const std::string file = write(c.name, c.bytes);
        EXPECT_EQ(messageOf([&] { AudioFileReader::CreateReaderFor(file.c_str()); }), "file " + file + c.message)
            << c.name;
    }
}

TEST_F(LegacyAudioFiles, ChunksAndEnds) {
    // An odd-sized text chunk before COMM: its pad byte is skipped.
    Bytes name;
    text(name, "NAME");
    // The size counts the 5 letters without the pad. A reader that moved on by 5 instead of 6
    // would look for COMM one byte early.
    be(name, 5, 4);
    text(name, "hello");
    name.push_back(0);
    Bytes a16;
    be(a16, 16384, 2);
    be(a16, 8192, 2);
    EXPECT_EQ(load(write("named.aiff", makeAiff(1, 2, 16, a16, nullptr, name))), (std::vector<float>{0.5f, 0.25f}));
    // A COMM frame count above what SSND holds: the SSND count wins.
    auto reader = AudioFileReader::CreateReaderFor(write("short.aiff", makeAiff(1, 50, 16, a16)).c_str());
    EXPECT_EQ(reader->GetLengthInSamples(), 2);
    // Reading from and across the end gives zeros.
    AudioBuffer buffer(1, 4, true);
    // 7.0 is a marker that no sample in these files can produce: a zero found later was written by
    // the read, and a remaining 7.0 shows untouched memory.
    buffer.Fill(7.0f);
    // Starting at frame 1 of 2, one real sample is left (8192 / 32768 = 0.25) and the other three
    // places are cleared. The read still counts as a success.
    EXPECT_TRUE(reader->Read(buffer, 0, 4, 1));
    EXPECT_EQ(std::vector<float>(buffer.GetChannel(0), buffer.GetChannel(0) + 4),
              (std::vector<float>{0.25f, 0.0f, 0.0f, 0.0f}));
    buffer.Fill(7.0f);
    EXPECT_TRUE(reader->Read(buffer, 0, 4, 100));
    EXPECT_EQ(buffer.GetChannel(0)[3], 0.0f);
    // Read argument checks: 0 frames touch nothing; ranges and channels that do not fit refuse.
    buffer.Fill(7.0f);
    EXPECT_TRUE(reader->Read(buffer, 0, 0, 0));
    EXPECT_EQ(buffer.GetChannel(0)[0], 7.0f);
    EXPECT_FALSE(reader->Read(buffer, 1, 4, 0));
    AudioBuffer none(0, 4, true);
    EXPECT_FALSE(reader->Read(none, 0, 4, 0));
    // One channel of a stereo WAV into a channel of a wider buffer.
    Bytes st;
    le(st, 16384, 2);
    le(st, std::uint16_t(-16384), 2);
    auto stereo = AudioFileReader::CreateReaderFor(write("st.wav", makeWav(1, 2, 44100, 16, st)).c_str());
    AudioBuffer three(3, 1, true);
    three.Fill(7.0f);
    // File channel 1 holds -16384 / 32768 = -0.5 and lands in buffer channel 2; the marker kept in
    // channel 0 shows that a channel not asked for is left alone.
    EXPECT_TRUE(stereo->ReadChannel(three, 2, 0, 1, 1, 0));
    EXPECT_EQ(three.GetChannel(2)[0], -0.5f);
    EXPECT_EQ(three.GetChannel(0)[0], 7.0f);
    EXPECT_FALSE(stereo->ReadChannel(three, 0, 0, 1, 2, 0));
}

TEST_F(LegacyAudioFiles, WriterRefusalsAndFactories) {
    EXPECT_EQ(messageOf([&] { AudioFileWriter::CreateWriterFor(path("a.wav").c_str(), 44100, 1, 12, true); }),
              "Invalid bits depth : 12");
    EXPECT_EQ(messageOf([&] { AudioFileWriter::CreateWriterFor(path("a.aif").c_str(), 16000, 1, 16, true); }),
              "Invalid samplerate : 16000");
    EXPECT_EQ(messageOf([&] { AudioFileWriter::CreateWriterFor(path("a.MP3").c_str(), 44100, 1, 16, true); }),
              "MP3 encoding is not supported. Cannot write file : " + path("a.MP3"));
    EXPECT_EQ(messageOf([&] { AudioFileWriter::CreateWriterFor(path("a.ogg").c_str(), 44100, 1, 16, true); }),
              "Cannot determine file type : " + path("a.ogg"));
    EXPECT_EQ(messageOf([&] { AudioFileWriter::CreateWriterFor(path("a.ogg").c_str(), 44100, 1, true); }),
              "Unknown audio format for file : " + path("a.ogg"));
    EXPECT_EQ(AudioFileWriter::CreateWriterFor("", 44100, 1, true), nullptr);
    EXPECT_NE(AudioFileWriter::CreateWriterFor(path("low.wav").c_str(), 4410, 1, 16, true), nullptr);
    const std::string kept = write("kept.wav", {1, 2, 3});
    // The last argument, false, forbids overwriting. The bytes read back afterwards prove that the
    // refusal comes before the file is opened for writing, which would have emptied it.
    EXPECT_EQ(messageOf([&] { AudioFileWriter::CreateWriterFor(kept.c_str(), 44100, 1, 16, false); }),
              "File already exists : " + kept);
    EXPECT_EQ(read(kept), (Bytes{1, 2, 3}));
    // Words from floats: the clamps, 0.5, NaN.
    EXPECT_EQ(AudioFileWriter::FloatToWord(1.0f), INT32_MAX);
    EXPECT_EQ(AudioFileWriter::FloatToWord(3.0f), INT32_MAX);
    EXPECT_EQ(AudioFileWriter::FloatToWord(-1.0f), INT32_MIN);
    EXPECT_EQ(AudioFileWriter::FloatToWord(0.5f), 1073741824);
    // Converting NaN to an integer is undefined in C++, so the function has to catch it first and
    // give silence.
    EXPECT_EQ(AudioFileWriter::FloatToWord(std::nanf("")), 0);
}

TEST_F(LegacyAudioFiles, WavHeaderBytes) {
    // 1 channel, 8 bits, 3 frames: data size 3, one pad byte, RIFF size 100, 108 bytes.
    {
        auto writer = AudioFileWriter::CreateWriterFor(path("w8.wav").c_str(), 44100, 1, 8, true);
        AudioBuffer source(1, 3, true);
        source.GetChannel(0)[0] = 0.5f;
        source.GetChannel(0)[1] = -1.0f;
        source.GetChannel(0)[2] = std::nanf("");
        EXPECT_TRUE(writer->WriteFromAudioBuffer(source, 0, 3));
    }
    Bytes expected;
    text(expected, "RIFF");
    // 4 for "WAVE", 60 for the JUNK chunk, 24 for fmt and 12 for data with its header, 3 samples
    // and pad byte make 100. "RIFF" and this field itself are not counted, hence 108 for the file.
    le(expected, 100, 4);
    text(expected, "WAVEJUNK");
    // The JUNK and fmt bodies make 68 bytes in both layouts tested here, 52 + 16 and 28 + 40, so
    // the samples start at offset 104 either way.
    le(expected, 52, 4);
    expected.resize(expected.size() + 52, 0);
    text(expected, "fmt ");
    le(expected, 16, 4);
    le(expected, 1, 2);
    le(expected, 1, 2);
    le(expected, 44100, 4);
    le(expected, 44100, 4);
    le(expected, 1, 2);
    le(expected, 8, 2);
    text(expected, "data");
    le(expected, 3, 4);
    // 0.5 becomes 64 + 128 = 192, -1.0 becomes 0 and NaN becomes the silence value 128. The last 0
    // is the pad byte, not a sample, and the load below must return three frames.
    for (unsigned char s : {192, 0, 128, 0}) expected.push_back(s);
    EXPECT_EQ(read(path("w8.wav")), expected);
    EXPECT_EQ(load(path("w8.wav")), (std::vector<float>{0.5f, -1.0f, 0.0f}));

    // 3 channels at 16 bits: extensible with the PCM GUID and mask 0.
    AudioFileWriter::CreateWriterFor(path("w3.wav").c_str(), 48000, 3, 16, true).reset();
    const Bytes three = read(path("w3.wav"));
    ASSERT_EQ(three.size(), 104u);
    EXPECT_EQ(std::string(three.begin() + 12, three.begin() + 16), "JUNK");
    EXPECT_EQ(three[16], 28);
    EXPECT_EQ(std::string(three.begin() + 48, three.begin() + 52), "fmt ");
    // The fmt body starts at 56, after 12 bytes of RIFF header, 36 of JUNK and 8 of chunk header.
    // The channel mask lies 20 bytes into it at 76, and the GUID follows at 80.
    EXPECT_EQ(three[52], 40);
    EXPECT_EQ((Bytes{three[56], three[57]}), (Bytes{0xFE, 0xFF}));
    EXPECT_EQ((Bytes(three.begin() + 76, three.begin() + 80)), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ((Bytes(three.begin() + 80, three.begin() + 96)),
              (Bytes{1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71}));
    // 2 channels at 32 bits: plain fmt with tag 3; float samples round-trip exactly.
    {
        // Without a bit depth the factory makes a 32-bit float file. The sample -1.5 checks that
        // the float path does not clamp as FloatToWord does.
        auto writer = AudioFileWriter::CreateWriterFor(path("f.wav").c_str(), 96000, 2, true);
        AudioBuffer source(2, 2, true);
        source.Clear();
        source.GetChannel(0)[0] = 0.1f;
        source.GetChannel(1)[1] = -1.5f;
        EXPECT_TRUE(writer->WriteFromAudioBuffer(source, 0, 2));
    }
    const Bytes f = read(path("f.wav"));
    // With a JUNK body of 52 bytes the fmt body starts at 12 + 60 + 8 = 80, so this is the low
    // byte of the format tag.
    EXPECT_EQ(f[80], 3);
    EXPECT_EQ(load(path("f.wav"), 0), (std::vector<float>{0.1f, 0.0f}));
    EXPECT_EQ(load(path("f.wav"), 1), (std::vector<float>{0.0f, -1.5f}));
}

TEST_F(LegacyAudioFiles, AiffHeaderBytesAndRoundTrip) {
    {
        auto writer = AudioFileWriter::CreateWriterFor(path("a.aiff").c_str(), 44100, 1, 16, true);
        AudioBuffer source(1, 10, true);
        source.Clear();
        source.GetChannel(0)[9] = -0.5f;
        EXPECT_TRUE(writer->WriteFromAudioBuffer(source, 0, 10));
    }
    const Bytes a = read(path("a.aiff"));
    Bytes header;
    text(header, "FORM");
    // 4 for "AIFF", 26 for COMM and 36 for SSND make 66, and 74 with the FORM header.
    be(header, 66, 4);
    text(header, "AIFFCOMM");
    be(header, 18, 4);
    be(header, 1, 2);
    be(header, 10, 4);
    be(header, 16, 2);
    for (unsigned char v : {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}) header.push_back(v);
    text(header, "SSND");
    be(header, 28, 4);
    be(header, 0, 8);
    ASSERT_EQ(a.size(), 74u);
    EXPECT_EQ(Bytes(a.begin(), a.begin() + 54), header);
    EXPECT_EQ(load(path("a.aiff")).back(), -0.5f);

    // 8193 frames go out in two writes (8192 and 1); 24 bits round-trip to the 24-bit step.
    struct Counting : AiffFileWriter {
        using AiffFileWriter::AiffFileWriter;
        // Records the frame count of a block and passes the call on, so the file is still written.
        // It works because WriteFromAudioBuffer hands its blocks to the virtual Write.
        bool Write(const int** channels, std::uint32_t n) override {
            sizes.push_back(n);
            return AiffFileWriter::Write(channels, n);
        }
        std::vector<std::uint32_t> sizes;
    };
    AudioBuffer ramp(2, 8193, true);
    for (std::uint32_t i = 0; i < 8193; ++i) {
        // A rising ramp from -0.5 to just under 0.5, negated in channel 1 so that swapped channels
        // would show.
        ramp.GetChannel(0)[i] = float(i) / 8193.0f - 0.5f;
        ramp.GetChannel(1)[i] = -ramp.GetChannel(0)[i];
    }
    {
        Counting writer(path("r.aif").c_str(), 48000, 2, 24);
        EXPECT_TRUE(writer.WriteFromAudioBuffer(ramp, 0, 8193));
        EXPECT_EQ(writer.sizes, (std::vector<std::uint32_t>{8192, 1}));
    }
    const std::vector<float> back = load(path("r.aif"), 1);
    ASSERT_EQ(back.size(), 8193u);
    // One 24-bit step is 1 / 2^23. The ramp's own step of 1 / 8193 is about a thousand times
    // larger, so a shift by one frame cannot hide in the tolerance.
    for (std::uint32_t i = 0; i < 8193; i += 97) EXPECT_NEAR(back[i], ramp.GetChannel(1)[i], 1.0f / 8388608.0f);
    for (double rate : {1.0, 2.0, 8820.0, 192000.0}) {
        unsigned char bytes[10];
        AiffFileWriter::EncodeSampleRate(rate, bytes);
        // Decoded by the definition of the 80-bit extended value.
        const int exponent = (bytes[0] << 8 | bytes[1]) - 16383;
        const double mantissa = double(std::uint32_t(bytes[2]) << 24 | std::uint32_t(bytes[3]) << 16 |
                                       std::uint32_t(bytes[4]) << 8 | bytes[5]);
        // The mantissa has an explicit leading one, so its top 32 bits stand for mantissa / 2^31.
        // For 2.0, 2^31 scaled by 2^(1 - 31) is 2. These rates are whole numbers below 2^32, so
        // the lower half is not needed.
        EXPECT_EQ(std::ldexp(mantissa, exponent - 31), rate);
    }
}

// sox writes the files; the older readers must read what sox meant.
TEST_F(LegacyAudioFiles, ReadsWhatSoxWrites) {
    if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
    struct Case {
        const char* name;
        const char* options;
    };
    const Case cases[] = {{"s16.wav", "-b 16 -e signed-integer"},   {"s24.wav", "-b 24 -e signed-integer"},
                          {"u8.wav", "-b 8 -e unsigned-integer"},   {"f32.wav", "-b 32 -e floating-point"},
                          {"s16.aiff", "-b 16 -e signed-integer"},  {"s24.aiff", "-b 24 -e signed-integer"},
                          {"s32.aiff", "-b 32 -e signed-integer"},  {"s6.wav", "-b 16 -e signed-integer -c 6"}};
    for (const Case& c : cases) {
        const std::string file = path(c.name);
        // A 100-sample ramp from -0.5 in steps of 1/128, exact in 8 bits and above (no dither).
        const std::string raw = path(std::string(c.name) + ".raw");
        Bytes samples;
        for (int i = 0; i < 100; ++i) {
            const float v = -0.5f + float(i) / 128.0f;
            std::uint32_t u;
            std::memcpy(&u, &v, 4);
            le(samples, u, 4);
        }
        write(std::string(c.name) + ".raw", samples);
        // -D turns off dither, whose noise would break the exact comparison below, and -L matches
        // the little-endian words that le wrote. Raw input has no header, so rate, encoding and
        // channels are given here.
        const std::string convert = "sox -D -t raw -r 44100 -e floating-point -b 32 -c 1 -L " + raw + " " +
                                    c.options + " " + file + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(convert.c_str()), 0) << convert;
        const std::vector<float> got = load(file);
        ASSERT_EQ(got.size(), 100u) << c.name;
        for (int i = 0; i < 100; ++i) EXPECT_EQ(got[std::size_t(i)], -0.5f + float(i) / 128.0f) << c.name << " " << i;
    }
}

TEST_F(LegacyAudioFiles, Mp3ThroughTheOlderInterface) {
    if (std::system("command -v sox >/dev/null 2>&1 && command -v lame >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "sox or lame is not installed";
    const std::string wav = path("tone.wav"), mp3 = path("tone.mp3");
    // A gain of -6 dB brings the sine to about half of full scale, which the peak limits 0.3 and
    // 0.7 further down rely on; they are wide because MP3 is lossy. lame's -t leaves out the info
    // tag frame.
    const std::string command = "sox -n -r 44100 -c 1 -b 16 " + wav + " synth 1 sine 440 gain -6 >/dev/null 2>&1" +
                                " && lame --quiet -t -b 128 --cbr " + wav + " " + mp3;
    ASSERT_EQ(std::system(command.c_str()), 0);
    // An ID3v2 tag of 257 bytes in front: size bytes 00 00 02 01.
    Bytes tagged = {'I', 'D', '3', 3, 0, 0, 0, 0, 2, 1};
    // ID3v2 sizes carry seven bits in a byte: 2 * 128 + 1 = 257, where eight bits would give 513.
    // The size leaves out the 10-byte tag header, so the audio begins at offset 267.
    tagged.resize(tagged.size() + 257, 0);
    const Bytes plain = read(mp3);
    tagged.insert(tagged.end(), plain.begin(), plain.end());
    const std::string taggedPath = write("tagged.mp3", tagged);
    for (const std::string& file : {mp3, taggedPath}) {
        auto reader = AudioFileReader::CreateReaderFor(file.c_str());
        const AudioFileInfo info = reader->GetInfo();
        EXPECT_EQ(std::string(info.formatName.c_str()), "MP3 File");
        EXPECT_EQ(info.sampleRate, 44100.0);
        EXPECT_EQ(info.numChannels, 1u);
        EXPECT_TRUE(info.usesFloatingPointData);
        // An MPEG-1 Layer III frame holds 1152 samples and the length counts whole frames. One
        // second needs at least 39 of them, or 44928 samples, since 38 make just 43776.
        EXPECT_EQ(info.lengthInSamples % 1152, 0);
        EXPECT_GE(info.lengthInSamples, 44100);
        // Consecutive reads, then a read past the end: zeros; channel 1 untouched.
        AudioBuffer buffer(2, 1000, true);
        buffer.Fill(7.0f);
        EXPECT_TRUE(reader->Read(buffer, 0, 1000, 0));
        // 1000 is not a multiple of 1152, so this read has to go on from the inside of a frame.
        EXPECT_TRUE(reader->Read(buffer, 0, 1000, 1000));
        float peak = 0.0f;
        for (std::uint32_t i = 0; i < 1000; ++i) peak = std::max(peak, std::fabs(buffer.GetChannel(0)[i]));
        EXPECT_GT(peak, 0.3f);
        EXPECT_LT(peak, 0.7f);
        EXPECT_EQ(buffer.GetChannel(1)[0], 7.0f);
        reader->Read(buffer, 0, 1000, std::uint64_t(info.lengthInSamples) + 5000);
        for (std::uint32_t i = 0; i < 1000; ++i) EXPECT_EQ(buffer.GetChannel(0)[i], 0.0f);
    }
}

TEST_F(LegacyAudioFiles, Mp3IntensityStereoFrameWithEveryLongBandDecodes) {
    // A damaged stream (found by fuzzing) whose intensity-stereo frame has data in every long
    // band: the decoder's stereo step runs one band past its first channel's row. It decodes
    // without a fault (the sanitizer build checks that no undefined behaviour is reported).
    const std::string file = std::string(ZORVO_TEST_DATA_DIR) + "/audiofiles/intensity-stereo-all-bands.mp3";
    try {
        // The reader is built directly instead of through the factory, and a refusal counts as a
        // failure: the stream has to get as far as decoding for the test to mean anything.
        MP3FileReader reader(file.c_str());
        ASSERT_LE(reader.GetNumChannels(), 2u);
        const std::uint64_t length = std::uint64_t(std::max<std::int64_t>(reader.GetLengthInSamples(), 0));
        AudioBuffer buffer(reader.GetNumChannels(), 512, true);
        reader.Read(buffer, 0, 512, 0);
        reader.Read(buffer, 0, 256, length / 2);
        for (std::uint32_t c = 0; c < buffer.GetNumChannels(); ++c)
            for (std::uint32_t i = 0; i < 512; ++i) EXPECT_TRUE(std::isfinite(buffer.GetChannel(c)[i]));
    } catch (const Exception& e) {
        ADD_FAILURE() << "refused: " << e.what();
    }
}

TEST_F(LegacyAudioFiles, BufferSavesLoadsAndPrints) {
    AudioBuffer source(2, 3, true);
    const float values[2][3] = {{0.5f, -0.25f, 0.0f}, {1.0f, 2.0f, -3.0f}};
    for (std::uint32_t c = 0; c < 2; ++c) std::copy_n(values[c], 3, source.GetChannel(c));
    // 32-bit WAV holds floats: values outside [-1, 1] come back as they were.
    ASSERT_TRUE(source.SaveAsAudioFile(path("buffer.wav").c_str(), 44100.0, true));
    // A 1 by 1 buffer, so that the load has to resize it to the file's 2 channels and 3 frames.
    AudioBuffer loaded(1, 1, true);
    ASSERT_TRUE(loaded.LoadFromAudioFile(path("buffer.wav").c_str()));
    ASSERT_EQ(loaded.GetNumChannels(), 2u);
    ASSERT_EQ(loaded.GetNumFrames(), 3u);
    for (std::uint32_t c = 0; c < 2; ++c)
        EXPECT_EQ(std::vector<float>(loaded.GetChannel(c), loaded.GetChannel(c) + 3),
                  std::vector<float>(values[c], values[c] + 3));
    // 16-bit AIFF clips to full scale; one channel alone.
    ASSERT_TRUE(source.SaveAsAudioFile(path("buffer.aif").c_str(), 48000.0, 16, true));
    // Loading a single channel makes the buffer one channel wide, so file channel 1 is read back
    // as channel 0.
    ASSERT_TRUE(loaded.LoadChannelFromAudioFile(path("buffer.aif").c_str(), 1));
    EXPECT_EQ(loaded.GetNumChannels(), 1u);
    // 2.0 clips to 32767 / 32768, one step below 1.0, hence the tolerance; -3.0 clips to -32768 /
    // 32768, exactly -1.
    EXPECT_NEAR(loaded.GetChannel(0)[1], 1.0f, 1.0f / 32768.0f);
    EXPECT_EQ(loaded.GetChannel(0)[2], -1.0f);
    EXPECT_EQ(messageOf([&] { loaded.LoadChannelFromAudioFile(path("buffer.aif").c_str(), 2); }),
              "Invalid channel index 2 for file " + path("buffer.aif"));
    EXPECT_FALSE(loaded.LoadFromAudioFile(""));
    EXPECT_EQ(messageOf([&] { source.SaveAsAudioFile(path("bad.wav").c_str(), 12345.0, 16, true); }),
              "Invalid samplerate : 12345");
    // Matrices: rows are channels.
    Matrix<float> matrix(1, 1);
    // The 1 by 1 target is resized to 2 rows of 3, so matrix(1, 2) is channel 1, frame 2.
    source.CopyToMatrix(matrix);
    EXPECT_EQ(matrix.GetNumRows(), 2u);
    EXPECT_EQ(matrix(1, 2), -3.0f);
    AudioBuffer fromMatrix(1, 1, true);
    fromMatrix.CopyFromMatrix(matrix);
    EXPECT_EQ(fromMatrix.GetNumChannels(), 2u);
    EXPECT_EQ(fromMatrix.GetChannel(0)[1], -0.25f);
    std::ostringstream printed, expected;
    source.Print(printed, 2);
    matrix.Print(expected, 2, "");
    EXPECT_EQ(printed.str(), expected.str());
    EXPECT_TRUE(source.SaveAsMatFile(path("buffer.mat").c_str(), "x"));
}

}  // namespace
}  // namespace legacy::zorvodsp
