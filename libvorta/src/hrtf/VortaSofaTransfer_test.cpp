/*
 * Encodes a small set in memory, installs the reply in a fresh target and compares the two, then
 * damages the same reply in many ways and expects one fixed refusal. Error and out-of-memory
 * replies are checked through KindOf and ErrorMessage. No child process or SOFA file is involved.
 * The patch offsets are worked out by hand from the layout and from the shape of the shared set,
 * so a change to either means working them out again.
 */
#include "hrtf/VortaSofaTransfer.h"

#include "hrtf/VortaHrtfData.h"

#include "common/ZspConsoleLogCapture.h"
#include "common/ZspExceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace Vorta
{
namespace
{

// A set that takes transferred replies; loading from files is not what these cases exercise.
class TransferTarget : public HrtfData
{
public:
    using HrtfData::installTransferredSet;
    void LoadFromFile(zsp::String const&) override {}
};

// Three points of 2 × 12 coefficients with values no two alike, odd ITDs and two attributes.
TransferTarget const& transferSource()
{
    // Built once on first use and shared by the tests, which get it as const.
    static TransferTarget const set = [] {
        TransferTarget s;
        zsp::Matrix<double> left(3, 12);
        zsp::Matrix<double> right(3, 12);
        for (unsigned long r = 0; r < 3; ++r)
            for (unsigned long c = 0; c < 12; ++c)
            {
                // Left values stay between -0.3 and 0 and right values run from about -2.7 to -96,
                // so swapped channels or shifted coefficients show up in the comparison.
                left(r, c) = std::ldexp(1.0 + static_cast<double>(r * 12 + c), -7) - 0.3;
                right(r, c) = -std::ldexp(1.0 + static_cast<double>(r * 12 + c), 3) / 3.0;
            }
        zsp::Point3Array positions(3);
        // The values are picked to reveal a lossy path: 1/3 needs full double precision, 1e-300
        // and 1e300 do not fit a float, and -0.0 differs from 0.0 only in its sign bit.
        positions[0] = zsp::Point3(0.1, 1.0 / 3.0, -0.0);
        positions[1] = zsp::Point3(1e-300, -2.0, 7.5);
        positions[2] = zsp::Point3(-1.0, 0.0, 1e300);
        zsp::StringPairArray attributes;
        attributes.Set("URL", "/sets/a b.sofa");
        // The explicit length of 13 keeps the text from ending at its zero byte.
        attributes.Set("Title", std::string("with \0 inside", 13));
        s.CreateFromSOS(left, right, zsp::Vector<double>{0.125, -1.0 / 7.0, 0.0}, positions, 44100.0, attributes);
        return s;
    }();
    return set;
}

// Returns the refusal's text, or "(installed)" if nothing was thrown, so a wrongly accepted reply
// shows as a plain mismatch.
std::string transferRefusal(std::string const& reply, TransferTarget& target)
{
    try
    {
        target.installTransferredSet(reply, "/sets/x.sofa");
    }
    catch (zsp::Exception const& e)
    {
        return e.what();
    }
    return "(installed)";
}

// The == operator would take -0.0 for 0.0 and miss a lost sign.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(SofaTransfer, ASetArrivesBitForBit)
{
    TransferTarget const& source = transferSource();
    std::string const reply = SofaTransfer::EncodeSet(source);
    EXPECT_EQ(SofaTransfer::KindOf(reply), SofaTransfer::Kind::Set);
    TransferTarget target;
    target.installTransferredSet(reply, "/sets/x.sofa");

    EXPECT_EQ(target.metadata.numMeasurements, 3u);
    EXPECT_EQ(target.GetNumChannels(), 2u);
    EXPECT_EQ(target.GetNumCoefficients(), 12u);
    EXPECT_EQ(target.metadata.samplerate, 44100.0);
    EXPECT_EQ(target.GetDataType(), Hrtfs::Architecture::Binaural);
    EXPECT_EQ(target.GetFilterType(), Hrtfs::FilterType::BiquadCells);
    EXPECT_EQ(target.metadata.attributes.GetAllKeys(), source.metadata.attributes.GetAllKeys());
    EXPECT_EQ(target.metadata.attributes.GetAllValues(), source.metadata.attributes.GetAllValues());
    // Asserted, not just expected: the loop below indexes three points and must not run with
    // fewer.
    ASSERT_EQ(target.GetNumPoints(), 3u);
    for (unsigned long i = 0; i < 3; ++i)
    {
        HrtfPoint const& a = source.GetPoint(i);
        HrtfPoint const& b = target.GetPoint(i);
        EXPECT_EQ(b.index, a.index);
        EXPECT_TRUE(sameBits(b.itd, a.itd)) << i;
        EXPECT_TRUE(sameBits(b.position.x, a.position.x) && sameBits(b.position.y, a.position.y) &&
                    sameBits(b.position.z, a.position.z))
            << i;
        for (unsigned long channel = 0; channel < 2; ++channel)
            for (unsigned long c = 0; c < 12; ++c)
                EXPECT_TRUE(sameBits(b.filters(channel, c), a.filters(channel, c))) << i << " " << c;
    }
}

TEST(SofaTransfer, ShortLongOrLyingRepliesAreRefusedBeforeAnythingIsSized)
{
    zsp::testing::ConsoleLogCapture const log; // one entry per refusal
    std::string const reply = SofaTransfer::EncodeSet(transferSource());
    std::string const refusal = "\"/sets/x.sofa\" could not be read: the SOFA reader's reply is malformed";
    // Each case gets its own target, so the checks for no points and no attributes prove that this
    // refusal came before any change.
    auto refused = [&](std::string const& bytes, std::string const& what) {
        TransferTarget target;
        EXPECT_EQ(transferRefusal(bytes, target), refusal) << what;
        EXPECT_EQ(target.GetNumPoints(), 0u) << what;
        EXPECT_TRUE(target.metadata.attributes.IsEmpty()) << what;
    };
    // Every cut, wherever it falls.
    for (std::size_t size = 0; size < reply.size(); ++size)
        refused(reply.substr(0, size), "cut at " + std::to_string(size));
    // Nothing reads past the last point, so only the exact comparison of total with the remaining
    // bytes catches this.
    refused(reply + '\0', "one byte too many");

    // Layout: 9 header bytes; u32 M, R, N at 9, 13, 17; f64 rate at 21; i32 architecture at 29
    // and filter type at 33; u64 attribute count at 37.
    auto patched = [&](std::size_t offset, auto value) {
        std::string bytes = reply;
        std::memcpy(bytes.data() + offset, &value, sizeof value);
        return bytes;
    };
    // Counted back from the end: 3 points of 228 bytes and three u64 counts make 708 bytes. The
    // point count is here, rows 8 bytes on and columns 16.
    std::size_t const afterAttributes = reply.size() - 3 * (4 + 4 * 8 + 2 * 12 * 8) - 3 * 8;
    // The byte total still fits here; the header's 4 measurements against 3 points give the reply
    // away.
    refused(patched(9, std::uint32_t(4)), "one measurement more than points");
    refused(patched(13, std::uint32_t(3)), "receivers other than rows");
    refused(patched(29, std::int32_t(42)), "no such architecture");
    refused(patched(33, std::int32_t(-1)), "no such filter type");
    // Stopped by the bound of 16 bytes per attribute, before the loop that would try to read 2^60
    // of them.
    refused(patched(37, std::uint64_t(1) << 60), "an attribute count beyond the bytes");
    // The first key's length follows the attribute count, at 37 + 8. Added to the offset, this
    // value would wrap around.
    refused(patched(45, std::numeric_limits<std::uint64_t>::max()), "a key length beyond the bytes");
    refused(patched(afterAttributes, std::uint64_t(1) << 62), "a point count beyond the bytes");
    // rows × columns wraps to the true product's low bits.
    refused(patched(afterAttributes + 16, std::uint64_t(12) | std::uint64_t(1) << 63), "columns that overflow");
    refused(patched(8, 'X'), "an unknown kind");
    refused(patched(0, 'W'), "another magic");
}

TEST(SofaTransfer, ErrorsAndOutOfMemoryReplies)
{
    std::string const message = "\"/a.sofa\" is neither SimpleFreeFieldHRIR nor SimpleFreeFieldSOS";
    std::string const error = SofaTransfer::EncodeError(message);
    EXPECT_EQ(SofaTransfer::KindOf(error), SofaTransfer::Kind::Error);
    EXPECT_EQ(SofaTransfer::ErrorMessage(error), message);
    // With its last byte gone, the message is one byte shorter than its length field says.
    EXPECT_EQ(SofaTransfer::KindOf(error.substr(0, error.size() - 1)), SofaTransfer::Kind::Malformed);
    EXPECT_EQ(SofaTransfer::KindOf(SofaTransfer::EncodeError("")), SofaTransfer::Kind::Malformed);
    EXPECT_EQ(SofaTransfer::KindOf(SofaTransfer::EncodeOutOfMemory()), SofaTransfer::Kind::OutOfMemory);
    // An out-of-memory reply is the 9 header bytes and nothing more.
    EXPECT_EQ(SofaTransfer::KindOf(SofaTransfer::EncodeOutOfMemory() + "x"), SofaTransfer::Kind::Malformed);
    EXPECT_EQ(SofaTransfer::KindOf(""), SofaTransfer::Kind::Malformed);
    EXPECT_TRUE(SofaTransfer::ErrorMessage(SofaTransfer::EncodeOutOfMemory()).empty());

    TransferTarget target;
    // Only a set can be installed: a well-formed error reply is refused as malformed too, and its
    // own message is not passed on.
    EXPECT_EQ(transferRefusal(error, target), "\"/sets/x.sofa\" could not be read: the SOFA reader's reply is malformed");
}

} // namespace
} // namespace Vorta
