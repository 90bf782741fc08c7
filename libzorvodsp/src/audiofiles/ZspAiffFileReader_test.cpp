/*
 * Builds small AIFF and AIFF-C files byte by byte, opens them with AiffFileReader and checks
 * header values, samples, markers and error messages. Payloads are wrapped into chunks, the chunks
 * into a form, and Write stores the form as a file for the reader to open. Expected samples are
 * fractions of full scale, so a stored 0x4000 in 16 bits reads as 0.5.
 */
#include "audiofiles/ZspAiffFileReader.h"

#include "audiofiles/ZspAudioFileTestSupport.h"
#include "files/ZspFileTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

using zsp::AiffFileReader;
using zsp::AudioBuffer;
using zsp::File;
using zsp::String;
using zsp::testing::AiffForm;
using zsp::testing::ByteWriter;
using zsp::testing::CommPayload;
using zsp::testing::SsndPayload;

class AiffFileReaderTest : public zsp::testing::AudioFileTest
{
protected:
    // Reads the first frame of one stored channel into a one-sample buffer.
    static double First(AiffFileReader& reader, unsigned channel = 0)
    {
        AudioBuffer<double> out(1, 1);
        EXPECT_TRUE(reader.ReadSamples(out, 0, 0, 1, channel, 0));
        return out.GetChannel(0)[0];
    }
};

TEST_F(AiffFileReaderTest, PlainAiffHeaderRateAndSamples)
{
    ByteWriter chunks;
    chunks.AiffChunk("COMM", CommPayload(2, 2, 16, 44100));
    // Two interleaved stereo frames: the first holds 0x8000 on the left and 0x4000 on the right,
    // which are the -1.0 and 0.5 expected below.
    chunks.AiffChunk("SSND", SsndPayload(ByteWriter().BE(0x8000, 2).BE(0x4000, 2).BE(1, 2).BE(2, 2)));
    ByteWriter const file = AiffForm("AIFF", chunks);
    // 44100 Hz as stored by every AIFF writer.
    EXPECT_EQ(std::vector<unsigned char>(file.bytes.begin() + 20 + 8, file.bytes.begin() + 20 + 12),
              (std::vector<unsigned char>{0x40, 0x0E, 0xAC, 0x44}));
    auto reader = AiffFileReader::CreateReaderFor(Write("take.aiff", file));
    ASSERT_NE(reader, nullptr);
    auto& aiff = dynamic_cast<AiffFileReader&>(*reader);
    EXPECT_EQ(aiff.GetSamplerate(), 44100.0);
    EXPECT_EQ(aiff.GetBytesPerFrame(), 4);
    // 12 bytes of form header, 8 + 18 for the "COMM" chunk, then 8 for the "SSND" chunk header and
    // 8 for its offset and block size.
    EXPECT_EQ(aiff.GetDataChunkStart(), 12 + 26 + 16);
    EXPECT_EQ(aiff.GetLengthInSamples(), 2u);
    EXPECT_EQ(aiff.GetMetadata().formatName, "AIFF File");
    EXPECT_EQ(aiff.GetDefaultFileExtensionForThisFormat(), ".aiff");
    EXPECT_EQ(First(aiff, 0), -1.0);
    EXPECT_EQ(First(aiff, 1), 0.5);

    // A rate with a fraction loses it: 22050.5 Hz.
    ByteWriter fraction;
    ByteWriter comm = CommPayload(1, 1, 8, 22050);
    comm.bytes[8 + 6] = 0x80; // the bit below the integer part of the mantissa
    fraction.AiffChunk("COMM", comm).AiffChunk("SSND", SsndPayload(ByteWriter().BE(0x80, 1)));
    AiffFileReader signed8(Write("frac.aif", AiffForm("AIFF", fraction)));
    EXPECT_EQ(signed8.GetSamplerate(), 22050.0);
    EXPECT_EQ(First(signed8), -1.0); // 8-bit AIFF samples are signed
}

TEST_F(AiffFileReaderTest, AifcCompressions)
{
    // Makes a mono file of one frame, so each case differs in compression, sample bytes and bit
    // depth alone.
    auto make = [&](std::string const& name, std::string const& compression, ByteWriter const& data, int bits) {
        ByteWriter chunks;
        chunks.AiffChunk("FVER", ByteWriter().BE(0xA2805140u, 4));
        chunks.AiffChunk("COMM", CommPayload(1, 1, bits, 48000, compression));
        chunks.AiffChunk("SSND", SsndPayload(data));
        return Write(name, AiffForm("AIFC", chunks));
    };
    // The bytes are written low byte first; read in the default big-endian order they would give
    // 0x0040 and not 0.5.
    AiffFileReader sowt(make("sowt.aifc", "sowt", ByteWriter().LE(0x4000, 2), 16));
    EXPECT_TRUE(sowt.IsLittleEndian());
    EXPECT_EQ(First(sowt), 0.5);
    ByteWriter floatBytes;
    floatBytes.BE(0x3E800000, 4); // 0.25f
    AiffFileReader fl32(make("fl32.aifc", "fl32", floatBytes, 32));
    EXPECT_TRUE(fl32.GetMetadata().usesFloatingPointData);
    EXPECT_EQ(First(fl32), 0.25);
    // 24-bit samples are shifted left by 8: 0x400000 becomes 2^30, half of full scale.
    AiffFileReader none(make("none.aifc", "NONE", ByteWriter().BE(0x400000, 3), 24));
    EXPECT_EQ(First(none), 0.5);
    // The chunks are well formed, but the reader does not accept this compression and sets the
    // rate to 0, so the constructor throws.
    File const ulaw = make("ulaw.aifc", "ulaw", ByteWriter().BE(0, 2), 16);
    EXPECT_EQ(MessageOf([&] { AiffFileReader r(ulaw); }), "file " + Quoted("ulaw.aifc") + " is not a valid AIFF file");

    ByteWriter badRate;
    ByteWriter comm = CommPayload(1, 1, 16, 48000);
    // The rate starts at byte 8 of the payload, so this is the low byte of its exponent, one above
    // the largest accepted value, 0x1C.
    comm.bytes[9] = 0x1D;
    badRate.AiffChunk("COMM", comm).AiffChunk("SSND", SsndPayload(ByteWriter().BE(0, 2)));
    EXPECT_EQ(MessageOf([&] { AiffFileReader r(Write("rate.aif", AiffForm("AIFF", badRate))); }),
              "file " + Quoted("rate.aif") + " is not a valid AIFF file");
    // Refused at the form type, before any chunk is looked at.
    EXPECT_EQ(MessageOf([&] { AiffFileReader r(Write("type.aif", AiffForm("WAVE", ByteWriter()))); }),
              "file " + Quoted("type.aif") + " is not a valid AIFF file");

    // A channel count of -1 fails instead of sizing a buffer of 2^32 - 1 channels.
    ByteWriter negative;
    negative.AiffChunk("COMM", CommPayload(0xFFFF, 1, 16, 48000)).AiffChunk("SSND", SsndPayload(ByteWriter().Zeros(4)));
    EXPECT_EQ(MessageOf([&] { AiffFileReader r(Write("neg.aif", AiffForm("AIFF", negative))); }),
              "file " + Quoted("neg.aif") + " is not a valid AIFF file");
}

TEST_F(AiffFileReaderTest, LengthComesFromCommAndSsnd)
{
    ByteWriter data;
    data.Zeros(10); // 5 frames of 16-bit mono
    ByteWriter before;
    // With "SSND" first, the frame size is still unknown when its length is read, so the 7 frames
    // of "COMM" stand although the data holds 5.
    before.AiffChunk("SSND", SsndPayload(data)).AiffChunk("COMM", CommPayload(1, 7, 16, 8000));
    EXPECT_EQ(AiffFileReader(Write("before.aif", AiffForm("AIFF", before))).GetLengthInSamples(), 7u);
    ByteWriter after;
    after.AiffChunk("COMM", CommPayload(1, 7, 16, 8000)).AiffChunk("SSND", SsndPayload(data));
    // The length field counts the 8 bytes of offset and block size: 18 / 2 = 9, more than 7.
    EXPECT_EQ(AiffFileReader(Write("after.aif", AiffForm("AIFF", after))).GetLengthInSamples(), 7u);
    ByteWriter fewer;
    fewer.AiffChunk("COMM", CommPayload(1, 70, 16, 8000)).AiffChunk("SSND", SsndPayload(data));
    // Here "COMM" claims more than the chunk length allows: the smaller of 70 and 18 / 2 is 9.
    EXPECT_EQ(AiffFileReader(Write("fewer.aif", AiffForm("AIFF", fewer))).GetLengthInSamples(), 9u);
}

TEST_F(AiffFileReaderTest, MarkersAndTheEndOfTheWalk)
{
    ByteWriter mark;
    // The chunk starts with the number of markers; each then has an identifier, a position, a
    // length byte and a name.
    mark.BE(2, 2);
    mark.BE(1, 2).BE(100, 4).BE(4, 1).Text("Cue1").Zeros(1); // even name: pad byte
    // The length byte and five letters make six bytes, already even, so no pad byte follows.
    mark.BE(2, 2).BE(2000, 4).BE(5, 1).Text("Loop2");
    ByteWriter plain;
    plain.AiffChunk("COMM", CommPayload(1, 1, 16, 8000)).AiffChunk("SSND", SsndPayload(ByteWriter().Zeros(2)));
    // Comes after the samples and is still read, because this form has no "FVER" chunk.
    plain.AiffChunk("MARK", mark);
    AiffFileReader reader(Write("marks.aif", AiffForm("AIFF", plain)));
    auto const& markers = reader.GetMetadata().markers;
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0]->identifier, 1);
    EXPECT_EQ(markers[0]->position, 100);
    EXPECT_EQ(markers[0]->name, "Cue1");
    EXPECT_EQ(markers[1]->position, 2000);
    EXPECT_EQ(markers[1]->name, "Loop2");

    // With "FVER", "COMM" and "SSND" all seen, the walk stops before "MARK".
    ByteWriter aifc;
    aifc.AiffChunk("FVER", ByteWriter().BE(0xA2805140u, 4)).AiffChunk("COMM", CommPayload(1, 1, 16, 8000, "NONE"));
    aifc.AiffChunk("SSND", SsndPayload(ByteWriter().Zeros(2))).AiffChunk("MARK", mark);
    EXPECT_TRUE(AiffFileReader(Write("marks.aifc", AiffForm("AIFC", aifc))).GetMetadata().markers.empty());
}

TEST_F(AiffFileReaderTest, FramesPastTheDataReadAsZeros)
{
    ByteWriter data;
    // The 3-byte write keeps the low 24 bits of each product, giving samples that differ from
    // their neighbours, so a read from the wrong frame or channel would show.
    for (int k = 0; k < 5000; ++k)
        data.BE(static_cast<std::uint32_t>(k) * 1234567u, 3);
    ByteWriter chunks;
    // 5000 / 3 gives 1666 whole frames; the last two samples belong to no frame.
    chunks.AiffChunk("COMM", CommPayload(3, 5000 / 3, 24, 96000)).AiffChunk("SSND", SsndPayload(data));
    AiffFileReader reader(Write("agree.aif", AiffForm("AIFF", chunks)));
    AudioBuffer<double> read(1, 2000);
    // Asks for 2000 frames of the third channel, 334 more than the file has, and still expects
    // success.
    ASSERT_TRUE(reader.ReadSamples(read, 0, 0, 2000, 2, 0));
    EXPECT_EQ(read.GetChannel(0)[1666], 0.0);
    EXPECT_NE(read.GetChannel(0)[1665], 0.0);
    // Frame 1665 of channel 2 is sample 3 × 1665 + 2 = 4997. The shift by 8 drops everything above
    // 24 bits, as the 3-byte write did, and left-justifies the rest as the reader does; dividing
    // by 2^31 scales it to ±1.
    EXPECT_EQ(read.GetChannel(0)[1665], static_cast<std::int32_t>((3 * 1665 + 2) * 1234567u << 8) / 2147483648.0);
}

} // namespace
