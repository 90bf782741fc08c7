/*
 * Builds small WAV, RF64 and Wave64 files byte by byte, writes them to disk and compares what the
 * reader reports with numbers that follow from the layout. ByteWriter collects payloads, RiffChunk
 * and Wave64Chunk put headers around them, and the constructor of WavFileReader parses the result,
 * so refused files show up as an exception message from construction alone. Accepted files are
 * then queried for offsets, lengths and metadata, and some are read into a buffer. Expected values
 * depend on the exact byte counts, so a changed payload needs its expectations worked out again.
 */
#include "audiofiles/ZspWavFileReader.h"

#include "audiofiles/ZspAudioFileTestSupport.h"
#include "files/ZspFileTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

using zsp::AudioBuffer;
using zsp::File;
using zsp::String;
using zsp::WavFileReader;
using zsp::testing::ByteWriter;
using zsp::testing::FmtPayload;
using zsp::testing::RiffWave;
using zsp::testing::Wave64Chunk;
using zsp::testing::Wave64File;

class WavFileReaderTest : public zsp::testing::AudioFileTest
{
protected:
    // Packs each value as a little-endian 16-bit sample; negative values wrap to their two's
    // complement form. The frequent 0x4000 is 16384, which reads back as 16384 / 32768 = 0.5.
    static ByteWriter Samples16(std::initializer_list<int> values)
    {
        ByteWriter w;
        for (int v : values)
            w.LE(static_cast<std::uint16_t>(v), 2);
        return w;
    }
};

TEST_F(WavFileReaderTest, PlainHeaderAndChunkWalk)
{
    WavFileReader const plain(Write("plain.wav", zsp::testing::PcmWav(2, 44100, 16, Samples16({1, 2, 3, 4, 5, 6}))));
    // Two channels of two bytes make a frame of 4 bytes, so the six samples give three frames.
    EXPECT_EQ(plain.GetBytesPerFrame(), 4);
    // 12 bytes of RIFF header, 8 + 16 for the fmt chunk and 8 for the data chunk's own header.
    EXPECT_EQ(plain.GetDataChunkStart(), 44);
    EXPECT_EQ(plain.GetLengthInSamples(), 3u);
    EXPECT_EQ(plain.GetSamplerate(), 44100.0);
    EXPECT_EQ(plain.GetNumChannels(), 2u);
    EXPECT_FALSE(plain.GetMetadata().isRF64 || plain.GetMetadata().isWave64 || plain.GetMetadata().hasBwavMetadata);

    // A 3-byte LIST before "data" is followed by one pad byte.
    ByteWriter odd;
    odd.RiffChunk("fmt ", FmtPayload(1, 1, 8000, 16)).RiffChunk("LIST", ByteWriter().Text("abc"));
    odd.RiffChunk("data", Samples16({0x4000}));
    WavFileReader oddReader(Write("odd.wav", RiffWave(odd)));
    // The LIST chunk takes 8 + 3 + 1 = 12 bytes. A walk that forgot the pad byte would look for
    // the next chunk at an odd offset and miss "data".
    EXPECT_EQ(oddReader.GetDataChunkStart(), 12 + 24 + 12 + 8);
    EXPECT_EQ(oddReader.GetLengthInSamples(), 1u);

    // An unlisted chunk of size 0 ends the walk: no "data", no frames.
    ByteWriter empty;
    empty.RiffChunk("fmt ", FmtPayload(1, 1, 8000, 16)).RiffChunk("zero", ByteWriter());
    // This chunk is well formed and holds one frame, so a length of 0 shows that the walk stopped
    // before it.
    empty.RiffChunk("data", Samples16({0x4000}));
    WavFileReader emptyReader(Write("zero.wav", RiffWave(empty)));
    EXPECT_EQ(emptyReader.GetLengthInSamples(), 0u);
    AudioBuffer<double> out(1, 2);
    // A non-zero start value proves that the read overwrites the buffer with silence instead of
    // leaving it alone.
    out.GetChannel(0)[0] = 5;
    EXPECT_TRUE(emptyReader.ReadSamples(out, 0, 0, 2, 0, 0));
    EXPECT_EQ(out.GetChannel(0)[0], 0.0);

    // "fmt " after "data": the file opens without frames.
    ByteWriter late;
    late.RiffChunk("data", Samples16({0x4000})).RiffChunk("fmt ", FmtPayload(1, 1, 8000, 16));
    EXPECT_EQ(WavFileReader(Write("late.wav", RiffWave(late))).GetLengthInSamples(), 0u);
}

TEST_F(WavFileReaderTest, ExtensibleFormats)
{
    // Makes an extensible fmt payload: 16 basic bytes, then the extension size (2), valid bits
    // (2), channel mask (4) and sub-format identifier (16), 40 in all. The final resize cuts it to
    // the requested size, so 18 keeps the extension size field but loses the identifier.
    auto extensible = [](int size, unsigned char const* subFormat, int bits) {
        ByteWriter fmt = FmtPayload(0xFFFE, 1, 48000, bits);
        fmt.LE(22, 2).LE(static_cast<std::uint16_t>(bits), 2).LE(4, 4);
        fmt.Bytes(std::vector<unsigned char>(subFormat, subFormat + 16));
        fmt.bytes.resize(static_cast<size_t>(size));
        return fmt;
    };
    ByteWriter data = Samples16({0x4000, 0});
    ByteWriter pcm40;
    pcm40.RiffChunk("fmt ", extensible(40, zsp::pcmFormat, 16)).RiffChunk("data", data);
    WavFileReader pcm(Write("pcm40.wav", RiffWave(pcm40)));
    EXPECT_EQ(pcm.GetBytesPerFrame(), 2);
    EXPECT_FALSE(pcm.IsAmbisonic());
    // The same one-sample buffer serves both reads below. Their expected values differ (0.5, then
    // 0.25), so a second read that wrote nothing would be noticed.
    AudioBuffer<double> out(1, 1);
    ASSERT_TRUE(pcm.ReadSamples(out, 0, 0, 1, 0, 0));
    EXPECT_EQ(out.GetChannel(0)[0], 0.5);

    ByteWriter short18;
    // Without the sub-format identifier the reader cannot tell the encoding. The file still opens,
    // but with a frame size of 0.
    short18.RiffChunk("fmt ", extensible(18, zsp::pcmFormat, 16)).RiffChunk("data", data);
    EXPECT_EQ(WavFileReader(Write("pcm18.wav", RiffWave(short18))).GetBytesPerFrame(), 0);

    ByteWriter floats;
    // 0.25 is exact in binary floating point, which allows the comparison for equality.
    floats.RiffChunk("fmt ", extensible(40, zsp::IEEEFloatFormat, 32)).RiffChunk("data", ByteWriter().FloatLE(0.25f));
    WavFileReader floatReader(Write("float.wav", RiffWave(floats)));
    EXPECT_TRUE(floatReader.GetMetadata().usesFloatingPointData);
    ASSERT_TRUE(floatReader.ReadSamples(out, 0, 0, 1, 0, 0));
    EXPECT_EQ(out.GetChannel(0)[0], 0.25);

    ByteWriter amb;
    amb.RiffChunk("fmt ", extensible(40, zsp::ambisonicFormat, 16)).RiffChunk("data", data);
    EXPECT_TRUE(WavFileReader(Write("bformat.amb", RiffWave(amb))).IsAmbisonic());
}

TEST_F(WavFileReaderTest, BroadcastAdmAndChannelAllocationChunks)
{
    // Lays out the fixed bext fields in order: 256 bytes of description, two texts of 32, date
    // (10), time (8), time reference (8), version (2), 64 identifier bytes and 190 zeros. That is
    // 602 bytes, and whatever follows is the coding history.
    auto bext = [](std::string const& history) {
        ByteWriter w;
        w.Text(std::string("A take") + std::string(250, '\0')).Text(std::string(32, 'o')).Text(std::string(32, 'r'));
        w.Text("2026-12-17").Text("07:30:00").LE(5, 4).LE(1, 4).LE(2, 2);
        for (int i = 0; i < 64; ++i)
            w.LE(static_cast<std::uint8_t>(i == 0 ? 255 : i == 1 ? 7 : 0), 1);
        w.Zeros(190).Text(history);
        return w;
    };
    // Two 16-bit counts are followed by two entries of 2 + 12 + 14 + 11 + 1 = 40 bytes, 84 in all.
    // The size argument cuts the table short.
    auto chna = [](int size) {
        ByteWriter w;
        w.LE(2, 2).LE(2, 2);
        for (int e = 0; e < 2; ++e)
            w.LE(static_cast<std::uint16_t>(e + 1), 2).Text("ATU_0000000" + std::to_string(e + 1))
                .Text("AT_00031001_01").Text("AP_00031001").Zeros(1);
        w.bytes.resize(static_cast<size_t>(size));
        return w;
    };
    ByteWriter chunks;
    chunks.RiffChunk("fmt ", FmtPayload(1, 1, 48000, 16)).RiffChunk("bext", bext(""));
    chunks.RiffChunk("chna", chna(84)).RiffChunk("axml", ByteWriter().Text("<adm/>"));
    chunks.RiffChunk("data", Samples16({1}));
    WavFileReader reader(Write("bwf.wav", RiffWave(chunks)));
    EXPECT_TRUE(reader.GetMetadata().hasBwavMetadata);
    auto const& values = reader.GetBwavValues();
    // The count includes the coding history, which is present as a key even when its text is
    // empty.
    ASSERT_EQ(values.Size(), 9u);
    EXPECT_EQ(values.GetAllKeys()[0], "bwav description");
    // The description keeps its full field width, including the zero bytes after "A take".
    EXPECT_EQ(values.GetValue("bwav description").GetStdString().size(), 256u);
    EXPECT_EQ(values.GetValue("bwav origination date"), "2026-12-17");
    // The low word 5 and the high word 1 combine to 1 * 2^32 + 5.
    EXPECT_EQ(values.GetValue("bwav time reference"), "4294967301");
    // Each byte is printed in decimal without padding: 255, 7 and then 62 single zeros.
    EXPECT_EQ(values.GetValue("bwav smpte umid"), "2557" + std::string(62, '0'));
    EXPECT_EQ(values.GetValue("bwav bwf version"), "2");
    EXPECT_EQ(values.GetValue("bwav coding history"), "");
    EXPECT_EQ(reader.GetAxmlText(), "<adm/>");
    auto const& table = reader.GetChnaChunk();
    ASSERT_EQ(table.uids.Size(), 2u);
    EXPECT_EQ(table.trackIndices[1], 2);
    EXPECT_EQ(table.uids[1], "ATU_00000002");
    EXPECT_EQ(table.trackRefs[0], "AT_00031001_01");
    EXPECT_EQ(table.packRefs[0], "AP_00031001");

    ByteWriter second;
    second.RiffChunk("fmt ", FmtPayload(1, 1, 48000, 16)).RiffChunk("bext", bext("A=PCM,F="));
    // 43 bytes leave 39 after the counts, one short of a whole entry, so no entry is taken. The
    // odd size also needs a pad byte before "data" can be found.
    second.RiffChunk("chna", chna(43)).RiffChunk("data", Samples16({1}));
    WavFileReader other(Write("bwf2.wav", RiffWave(second)));
    EXPECT_EQ(other.GetBwavValues().GetValue("bwav coding history"), "A=PCM,F=");
    EXPECT_EQ(other.GetChnaChunk().uids.Size(), 0u);
    EXPECT_EQ(other.GetLengthInSamples(), 1u);
}

TEST_F(WavFileReaderTest, Rf64TakesTheDataSizeFromDs64)
{
    ByteWriter ds64;
    // The fields are the RIFF size, the data size (4 bytes), the sample count (2) and an empty
    // table.
    ds64.LE(1000, 8).LE(4, 8).LE(2, 8).LE(0, 4);
    ByteWriter w;
    w.Text("RF64").LE(0xFFFFFFFFu, 4).Text("WAVE").RiffChunk("ds64", ds64);
    w.RiffChunk("fmt ", FmtPayload(1, 1, 44100, 16));
    // The 32-bit size is only a marker here. Three samples follow, but the 4 bytes given in ds64
    // cover two of them, so the value 7 stays outside the data.
    w.Text("data").LE(0xFFFFFFFFu, 4).Append(Samples16({0x4000, 0x2000, 7}));
    WavFileReader reader(Write("big.rf64.wav", w));
    EXPECT_TRUE(reader.GetMetadata().isRF64);
    EXPECT_EQ(reader.GetLengthInSamples(), 2u);

    ByteWriter noDs64;
    // With no ds64 chunk there is nothing to replace the 32-bit marker sizes, so the file is
    // refused.
    noDs64.Text("RF64").LE(0xFFFFFFFFu, 4).Text("WAVE").RiffChunk("fmt ", FmtPayload(1, 1, 44100, 16));
    EXPECT_EQ(MessageOf([&] { WavFileReader r(Write("nods64.wav", noDs64)); }),
              "file " + Quoted("nods64.wav") + " is not a valid WAV file");
}

TEST_F(WavFileReaderTest, Wave64ChunksAreRoundedToEightBytes)
{
    // With the 24-byte header the chunks span 124 and 16777241 bytes, rounded up to 128 and
    // 16777248. The larger payload, 2^24 + 1, is the first whole number a float cannot hold, so
    // rounding done in float would miss the next chunk.
    for (std::size_t payload : {std::size_t(100), (std::size_t(1) << 24) + 1})
    {
        ByteWriter chunks;
        Wave64Chunk(chunks, "fmt ", FmtPayload(1, 1, 44100, 8));
        ByteWriter data;
        data.Zeros(payload);
        data.bytes[0] = 255;
        Wave64Chunk(chunks, "data", data);
        // A second fmt chunk right after the rounded data: read only when the walk finds it.
        Wave64Chunk(chunks, "fmt ", FmtPayload(1, 1, 96000, 8));
        WavFileReader reader(Write("take.w64", Wave64File(chunks)));
        EXPECT_TRUE(reader.GetMetadata().isWave64);
        EXPECT_EQ(reader.GetSamplerate(), 96000.0) << payload;
        // The file header takes 40 bytes, the fmt chunk 24 + 16, and the data chunk's header 24.
        EXPECT_EQ(reader.GetDataChunkStart(), 40 + 24 + 16 + 24);
        // Mono 8-bit frames are one byte each, so the length equals the payload and must not
        // include the rounding bytes.
        EXPECT_EQ(reader.GetLengthInSamples(), payload);
    }
    EXPECT_EQ(MessageOf([&] {
                  ByteWriter w;
                  // The first four letters alone are not enough: the rest of the 16-byte
                  // identifier is zero here and must be rejected.
                  w.Text("riff").Zeros(12);
                  WavFileReader r(Write("badriff.w64", w));
              }),
              "invalid riff chunk for w64");
    EXPECT_EQ(MessageOf([&] {
                  ByteWriter w;
                  // The riff identifier is right this time, so parsing gets as far as the second
                  // one, which is built from upper-case letters.
                  w.Bytes(zsp::testing::Wave64Id("riff")).LE(100, 8).Bytes(zsp::testing::Wave64Id("WAVE"));
                  WavFileReader r(Write("badwave.w64", w));
              }),
              "invalid wave chunk for w64");
    EXPECT_EQ(MessageOf([&] {
                  ByteWriter w;
                  // The format is recognised by its first four bytes and refused with a message of
                  // its own.
                  w.Text("BW64").Zeros(8);
                  WavFileReader r(Write("x.bw64", w));
              }),
              "BW64 chunk is not handled");
}

TEST_F(WavFileReaderTest, CorruptHeadersFailOrEndTheWalk)
{
    // A channel count of -1 once sized a buffer of 2^32 - 1 channels.
    ByteWriter negative;
    // Read as a signed 16-bit number, 0xFFFF is the channel count -1.
    negative.RiffChunk("fmt ", FmtPayload(1, 0xFFFF, 44100, 16)).RiffChunk("data", Samples16({1, 2}));
    EXPECT_EQ(MessageOf([&] { WavFileReader r(Write("negative.wav", RiffWave(negative))); }),
              "file " + Quoted("negative.wav") + " is not a valid WAV file");

    // Wave64 chunk sizes below 24 (and of 2^63 and above) used to walk back forever.
    for (std::uint64_t size : {std::uint64_t(0), std::uint64_t(8), std::uint64_t(23), std::uint64_t(1) << 63})
    {
        ByteWriter chunks;
        Wave64Chunk(chunks, "fmt ", FmtPayload(1, 1, 44100, 16));
        // The chunk is written by hand so that its size field can disagree with its content. A
        // Wave64 size counts the 24-byte header, so 23 is the largest value that is too small,
        // while 2^63 turns negative as a signed 64-bit number.
        chunks.Bytes(zsp::testing::Wave64Id("data")).LE(size, 8).Zeros(16);
        WavFileReader reader(Write("loop.w64", Wave64File(chunks)));
        EXPECT_EQ(reader.GetLengthInSamples(), 0u) << size;
    }

    // Sample sizes above 64 bits take the frame size from the byte rate (6000 / 1000 bytes).
    ByteWriter fmt;
    // In order: PCM, 2 channels, 1000 Hz, 6000 bytes per second, 6 bytes per frame and 200 bits.
    // Six bytes shared by two channels are 3 bytes each, hence the 24 bits expected below.
    fmt.LE(1, 2).LE(2, 2).LE(1000, 4).LE(6000, 4).LE(6, 2).LE(200, 2);
    ByteWriter wide;
    // The first three bytes are 00 00 40, a little-endian 24-bit 0x400000: 4194304 / 8388608 =
    // 0.5.
    wide.RiffChunk("fmt ", fmt).RiffChunk("data", Samples16({0, 0x40, 0, 0, 0, 0}));
    WavFileReader reader(Write("wide.wav", RiffWave(wide)));
    EXPECT_EQ(reader.GetBytesPerFrame(), 6);
    EXPECT_EQ(reader.GetMetadata().bitsPerSample, 24);
    AudioBuffer<double> out(1, 1);
    ASSERT_TRUE(reader.ReadSamples(out, 0, 0, 1, 0, 0));
    EXPECT_EQ(out.GetChannel(0)[0], 0.5);
    ByteWriter zeroRate = wide;
    zeroRate.bytes[12 + 8 + 4] = 0;
    zeroRate.bytes[12 + 8 + 5] = 0;
    EXPECT_EQ(MessageOf([&] { WavFileReader r(Write("zerorate.wav", zeroRate)); }),
              "file " + Quoted("zerorate.wav") + " is not a valid WAV file");
}

TEST_F(WavFileReaderTest, FramesLongerThanTheScratchAreaReadOneByOne)
{
    constexpr int channels = 3000; // 6000 bytes a frame
    ByteWriter data;
    // Only the last channel is non-zero, with 1024, 2048 and 3072 in successive frames. A wrong
    // frame stride or channel offset would therefore deliver 0 or the value of another frame.
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < channels; ++c)
            data.LE(static_cast<std::uint16_t>(c == channels - 1 ? (k + 1) * 1024 : 0), 2);
    WavFileReader reader(Write("wide.wav", zsp::testing::PcmWav(channels, 44100, 16, data)));
    AudioBuffer<double> out(1, 4);
    // Four frames are asked for and three exist, so the last output must be filled with zero while
    // the call still succeeds.
    ASSERT_TRUE(reader.ReadSamples(out, 0, 0, 4, channels - 1, 0));
    double const expected[] = {1024 / 32768.0, 2048 / 32768.0, 3072 / 32768.0, 0};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(out.GetChannel(0)[k], expected[k]) << k;
}

} // namespace

namespace
{

TEST_F(WavFileReaderTest, SampleSizesWithoutConverterDeliverZeros)
{
    for (int bits : {12, 64})
    {
        ByteWriter chunks;
        // At 64 bits the 24 bytes are three frames and the text is the third, so its bytes are not
        // zero. An output of 0 then means that nothing was converted.
        chunks.RiffChunk("fmt ", FmtPayload(1, 1, 44100, bits)).RiffChunk("data", ByteWriter().Zeros(16).Text("abcdefgh"));
        WavFileReader reader(Write("odd-size.wav", RiffWave(chunks)));
        // Rules out the trivial case in which the zeros come from a file without frames.
        ASSERT_GT(reader.GetLengthInSamples(), 0u) << bits;
        int samples[3] = {5, 5, 5};
        int* channels[1] = {samples};
        ASSERT_TRUE(reader.readSamples(channels, 3, 0));
        EXPECT_EQ(samples[0], 0) << bits;
        EXPECT_EQ(samples[2], 0) << bits;
    }
}

} // namespace

namespace
{

TEST_F(WavFileReaderTest, ChannelAllocationTableCutByTheEndOfTheFile)
{
    ByteWriter chunks;
    // The data chunk stands before the damaged table, so the audio must stay readable.
    chunks.RiffChunk("fmt ", FmtPayload(1, 1, 48000, 16)).RiffChunk("data", Samples16({1}));
    ByteWriter entry;
    entry.LE(1, 2).Text("ATU_00000001").Text("AT_00031001_01").Text("AP_00031001").Zeros(1);
    // The header promises 1000 entries of 40 bytes, but one whole entry and 10 spare bytes follow.
    // Only the complete entry may be taken.
    chunks.Text("chna").LE(4 + 40 * 1000, 4).LE(1000, 2).LE(1000, 2).Append(entry).Zeros(10);
    WavFileReader reader(Write("cut.wav", RiffWave(chunks)));
    EXPECT_EQ(reader.GetChnaChunk().uids.Size(), 1u);
    // The count from the header is kept as it was read, so it can exceed the number of entries in
    // the table. Loops over the entries must use the size of the lists.
    EXPECT_EQ(reader.GetChnaChunk().numTracks, 1000);
    EXPECT_EQ(reader.GetLengthInSamples(), 1u);
}

} // namespace
