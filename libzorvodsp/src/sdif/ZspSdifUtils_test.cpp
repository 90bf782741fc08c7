// The spatial data readers over SDIF files, driven as the HRTF and WFS loaders drive them.
#include "sdif/ZspSdifUtils.h"

#include "common/ZspExceptions.h"
#include "files/ZspFile.h"
#include "sdif/testing/SdifTestSupport_test.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

using zsp::SdifUtils;
using zsp::testing::SdifTest;
using zsp::testing::SdifTestWriter;
using zsp::testing::TemporarySdifFile;
using SdifMatrix = zsp::testing::SdifTestWriter::Matrix;

namespace
{

// Shared set-up for the reader tests: it writes a small file, opens it and leaves it where a
// loader would call a reader. Each test closes the file it was given.
class SdifUtilsTest : public SdifTest
{
protected:
    // Opens a file of HRTF frames holding the matrices and stands on the first matrix header.
    sdif::SdifFileS* AtMatrix(std::vector<SdifMatrix> const& matrices,
                              std::vector<std::pair<std::string, std::string>> const& table = {})
    {
        SdifTestWriter w;
        w.Header();
        if (!table.empty())
            w.NameValueTable(table);
        // The type declarations go in after the optional name-value table and before the single
        // frame that holds all the matrices.
        w.Types(SdifTestWriter::SpatialTypes()).Frame("HRTF", 0, 0, matrices);
        sdif::SdifFileS* const file = OpenAtFirstFrame(w);
        // The frame header has to be read before the matrix header. After both, the next unread
        // bytes are the first matrix's data, which is what the readers expect.
        SdifFReadFrameHeader(file);
        SdifFReadMatrixHeader(file);
        return file;
    }

    // Runs the call and returns the text of its zsp::Exception, or an empty text when nothing was
    // thrown, so a missing refusal shows up as a failed comparison. Exceptions of other types pass
    // through and fail the test.
    static std::string RefusalOf(auto&& read)
    {
        try
        {
            read();
        }
        catch (zsp::Exception const& e)
        {
            return e.what();
        }
        return "";
    }
};

// A tolerance is needed because sine and cosine of converted angles are inexact: the cosine of a
// rounded quarter turn is about 6e-17, not 0.
void ExpectNear(zsp::Point3 const& p, double x, double y, double z)
{
    EXPECT_NEAR(p.x, x, 1e-12);
    EXPECT_NEAR(p.y, y, 1e-12);
    EXPECT_NEAR(p.z, z, 1e-12);
}

} // namespace

TEST_F(SdifUtilsTest, SignaturesCompareExactly)
{
    sdif::SdifFileS* const file = AtMatrix({SdifMatrix{"XCAR", sdif::eFloat4, 1, 3, {1, 2, 3}, {}}});
    EXPECT_TRUE(SdifUtils::CheckFrameSignature(file, "HRTF"));
    EXPECT_FALSE(SdifUtils::CheckFrameSignature(file, "hrtf"));
    EXPECT_TRUE(SdifUtils::CheckMatrixSignature(file, "XCAR"));
    // One character short, then one too many: a prefix match in either direction must not count.
    EXPECT_FALSE(SdifUtils::CheckMatrixSignature(file, "XCA"));
    EXPECT_FALSE(SdifUtils::CheckMatrixSignature(file, "XCARX"));
    SdifFClose(file);
}

TEST_F(SdifUtilsTest, CartesianPositions)
{
    sdif::SdifFileS* file = AtMatrix({SdifMatrix{"XCAR", sdif::eFloat8, 2, 3, {1, 2, 3, -4, 5.5, 6}, {}}});
    zsp::Point3Array points;
    // 2 rows x 3 columns x 8 bytes. The result is the byte count from which a caller works out the
    // padding.
    EXPECT_EQ(SdifUtils::ReadXCARMatrix(file, points), 48u);
    ASSERT_EQ(points.Size(), 2u);
    ExpectNear(points[1], -4, 5.5, 6);
    SdifFClose(file);

    file = AtMatrix({SdifMatrix{"XCAR", sdif::eFloat4, 2, 3, {1, 2, 3, 4, 5, 6}, {}}});
    zsp::Vector<zsp::Point2> flat;
    // The planar overload still reports all 24 bytes, including the third column it leaves out of
    // the points.
    EXPECT_EQ(SdifUtils::ReadXCARMatrix(file, flat), 24u);
    ASSERT_EQ(flat.Size(), 2u);
    EXPECT_EQ(flat[1], (zsp::Point2{4, 5}));
    SdifFClose(file);

    // Four columns suit neither overload. A refusal reads no row, so both can be tried on the same
    // matrix.
    file = AtMatrix({SdifMatrix{"XCAR", sdif::eFloat4, 1, 4, {1, 2, 3, 4}, {}}});
    EXPECT_EQ(RefusalOf([&] { SdifUtils::ReadXCARMatrix(file, points); }), "Invalid XCAR matrix");
    EXPECT_EQ(RefusalOf([&] { SdifUtils::ReadXCARMatrix(file, flat); }), "Invalid XCAR matrix");
    SdifFClose(file);

    // The shape is right here, so only the integer type can cause the refusal.
    file = AtMatrix({SdifMatrix{"XCAR", sdif::eInt4, 1, 3, {1, 2, 3}, {}}});
    EXPECT_EQ(RefusalOf([&] { SdifUtils::ReadXCARMatrix(file, points); }), "Invalid XCAR matrix");
    SdifFClose(file);

    // An empty matrix is valid. `points` still holds the two points of the first file, since the
    // refusals left it alone, and this read must empty it.
    file = AtMatrix({SdifMatrix{"XCAR", sdif::eFloat4, 0, 3, {}, {}}});
    EXPECT_EQ(SdifUtils::ReadXCARMatrix(file, points), 0u);
    EXPECT_TRUE(points.IsEmpty());
    SdifFClose(file);
}

TEST_F(SdifUtilsTest, AzimuthElevationDistanceRows)
{
    struct Case
    {
        double a, e, d, x, y, z;
    };
    // The sine of 60 degrees, the height of the two points that share elevation 60 once folded.
    double const s = std::sqrt(3.0) / 2.0;
    // Each row is azimuth, elevation, distance and the expected x, y, z. (30, 120) goes over the
    // pole and must meet (210, 60): x = sin 210 * cos 60 = -0.25, z = sin 60. Distance -1 lands on
    // the opposite side, at -y. Elevation -450 is one whole turn beyond -90, so it points straight
    // down, whatever the azimuth.
    std::vector<Case> const cases = {
        {90, 0, 2, 2, 0, 0},    {0, 0, 1, 0, 1, 0},         {-90, 0, 1, -1, 0, 0},       {0, 90, 1, 0, 0, 1},
        {30, 120, 1, -0.25, -s / 2, s}, {210, 60, 1, -0.25, -s / 2, s}, {0, 0, -1, 0, -1, 0}, {720, -450, 1, 0, 0, -1},
    };
    std::vector<double> values;
    for (Case const& c : cases)
        values.insert(values.end(), {c.a, c.e, c.d});
    // Both settings must give the same points, because the conversion folds the angles even when
    // not asked to normalise.
    for (bool normalise : {false, true})
    {
        sdif::SdifFileS* const file =
            AtMatrix({SdifMatrix{"XAED", sdif::eFloat8, std::uint32_t(cases.size()), 3, values, {}}});
        zsp::Point3Array points;
        // Eight rows of three Float8 values, 24 bytes a row.
        EXPECT_EQ(SdifUtils::ReadXAEDMatrix(file, points, normalise), cases.size() * 24);
        for (std::size_t i = 0; i < cases.size(); ++i)
            ExpectNear(points[i], cases[i].x, cases[i].y, cases[i].z);
        SdifFClose(file);
    }
}

TEST_F(SdifUtilsTest, NonFiniteAnglesRefuseTheMatrixWithoutLooping)
{
    double const inf = std::numeric_limits<double>::infinity();
    // An infinite azimuth in the first row and a NaN elevation in the second, so neither row can
    // be converted.
    sdif::SdifFileS* const file = AtMatrix(
        {SdifMatrix{"XAED", sdif::eFloat8, 2, 3, {inf, 0, 1, 0, std::numeric_limits<double>::quiet_NaN(), 1}, {}}});
    zsp::Point3Array points;
    EXPECT_EQ(RefusalOf([&] { SdifUtils::ReadXAEDMatrix(file, points, true); }), "Invalid XAED matrix");
    SdifFClose(file);
}

TEST_F(SdifUtilsTest, ScalarsCoefficientsAndRows)
{
    // Three matrices in one frame, read in turn: a Float8 scalar, a Float4 scalar and one with a
    // column too many.
    sdif::SdifFileS* file = AtMatrix({SdifMatrix{"XITD", sdif::eFloat8, 1, 1, {0.25}, {}},
                                      SdifMatrix{"XITD", sdif::eFloat4, 1, 1, {0.5}, {}},
                                      SdifMatrix{"XITD", sdif::eFloat4, 1, 2, {1, 2}, {}}});
    double itd = 0;
    EXPECT_EQ(SdifUtils::ReadXITDMatrix(file, itd), 8u);
    EXPECT_EQ(itd, 0.25);
    // No padding is read before this header, because the 8 bytes of the first matrix already end
    // on an 8-byte boundary.
    SdifFReadMatrixHeader(file);
    EXPECT_EQ(SdifUtils::ReadXITDMatrix(file, itd), 4u);
    // The 4-byte scalar is followed by 4 bytes of padding. Without this step the next matrix
    // header would be read from the wrong place.
    SdifFReadPadding(file, SdifFPaddingCalculate(file->BinaryStream, 4));
    EXPECT_EQ(itd, 0.5);
    SdifFReadMatrixHeader(file);
    EXPECT_EQ(RefusalOf([&] { SdifUtils::ReadXITDMatrix(file, itd); }), "Invalid XITD matrix");
    SdifFClose(file);

    file = AtMatrix({SdifMatrix{"XFIR", sdif::eFloat4, 2, 3, {1, 2, 3, 4, 5, 6}, {}}});
    // Five places for six values: the size is checked before any row is read, so the same matrix
    // can then be read into `six`.
    zsp::Vector<double> five(5);
    EXPECT_EQ(RefusalOf([&] { SdifUtils::ReadXFIRMatrix(file, five); }), "Invalid XFIR matrix");
    zsp::Vector<double> six(6);
    EXPECT_EQ(SdifUtils::ReadXFIRMatrix(file, six), 24u);
    EXPECT_EQ(six, (zsp::Vector<double>{1, 2, 3, 4, 5, 6}));
    SdifFClose(file);

    file = AtMatrix({SdifMatrix{"XIIR", sdif::eInt2, 1, 2, {1, 2}, {}}});
    zsp::Vector<double> two(2);
    // The coefficient reader insists on floats, while the row reader takes the Int2 values and
    // converts them: 2 columns x 2 bytes = 4.
    EXPECT_EQ(RefusalOf([&] { SdifUtils::ReadXIIRMatrix(file, two); }), "Invalid XIIR matrix");
    EXPECT_EQ(SdifUtils::ReadRowVectorCoefficients(file, two), 4u); // any type for a row
    EXPECT_EQ(two, (zsp::Vector<double>{1, 2}));
    SdifFClose(file);

    file = AtMatrix({SdifMatrix{"XDEL", sdif::eFloat4, 3, 2, {1, 2, 3, 4, 5, 6}, {}}});
    // Three rows are not a row vector. The refusal consumes nothing, so the loop below still
    // starts at the first row.
    EXPECT_EQ(RefusalOf([&] { SdifUtils::ReadRowVectorCoefficients(file, two); }), "Invalid XDEL matrix");
    // These are the first columns of the three rows, which shows that each call moves on by one
    // row.
    for (double first : {1.0, 3.0, 5.0})
    {
        EXPECT_EQ(SdifUtils::ReadOneRow(file, two), 8u);
        EXPECT_EQ(two[0], first);
    }
    zsp::Vector<double> three(3);
    // The column check comes before any read, so this refuses even though the three rows are used
    // up.
    EXPECT_EQ(RefusalOf([&] { SdifUtils::ReadOneRow(file, three); }), "Invalid XDEL matrix");
    SdifFClose(file);
}

TEST_F(SdifUtilsTest, NameValueLookUpsUseTheFirstTableOfAName)
{
    SdifTestWriter w;
    // The first table has no "TableName" entry but still takes number 1, so the first "HrtfInfos"
    // is number 2 and the second is 3.
    w.Header()
        .NameValueTable({{"SamplingRate", "1"}})
        .NameValueTable({{"TableName", "HrtfInfos"}, {"SamplingRate", "44100"}})
        .NameValueTable({{"TableName", "HrtfInfos"}, {"SamplingRate", "48000"}, {"Only", "here"}})
        .Frame("1GAI", 0, 0, {});
    sdif::SdifFileS* const file = OpenAtFirstFrame(w);
    EXPECT_EQ(SdifUtils::GetIndexOfNVTByName(file, "HrtfInfos"), 2);
    EXPECT_EQ(SdifUtils::GetIndexOfNVTByName(file, "hrtfinfos"), -1);
    zsp::String value = "unchanged";
    EXPECT_TRUE(SdifUtils::GetValueFromNVT(value, file, "HrtfInfos", "SamplingRate"));
    EXPECT_EQ(value, "44100");
    value = "unchanged";
    // "Only" exists in the second table of that name, but the lookup stays with the first match
    // and does not go on to later ones.
    EXPECT_FALSE(SdifUtils::GetValueFromNVT(value, file, "HrtfInfos", "Only"));
    EXPECT_FALSE(SdifUtils::GetValueFromNVT(value, file, "Other", "SamplingRate"));
    // Both failed lookups must leave the caller's text as it was.
    EXPECT_EQ(value, "unchanged");
    SdifFClose(file);
}

TEST_F(SdifUtilsTest, ValidityProbeIsSilent)
{
    TemporarySdifFile const empty("");
    TemporarySdifFile const shortFile("SDI");
    // Only the first four bytes decide, so the text after "SDIF" does no harm; "SDI" is too short
    // and "SDIX" differs in the last byte.
    TemporarySdifFile const good("SDIFanything");
    TemporarySdifFile const wrong("SDIXanything");
    EXPECT_FALSE(SdifUtils::IsValidSdifFile(zsp::File("/no/such/file.sdif")));
    EXPECT_FALSE(SdifUtils::IsValidSdifFile(zsp::File(empty.Path())));
    EXPECT_FALSE(SdifUtils::IsValidSdifFile(zsp::File(shortFile.Path())));
    EXPECT_FALSE(SdifUtils::IsValidSdifFile(zsp::File(wrong.Path())));
    EXPECT_TRUE(SdifUtils::IsValidSdifFile(zsp::File(good.Path())));
    EXPECT_EQ(output.Text(), "");
    // The probe turns error output off while it works; after failed opens and rejected files alike
    // it must be on again.
    EXPECT_EQ(gSdifErrorOutputEnabled.load(), 1);
}

TEST_F(SdifUtilsTest, ReaderLoopOfAnHrtfShapedFile)
{
    // The loaders' calling order over a file of two HRTF frames and an unwanted frame between.
    SdifTestWriter w;
    w.Header()
        .NameValueTable({{"TableName", "HrtfInfos"}, {"SamplingRate", "44100"}})
        .Types(SdifTestWriter::SpatialTypes());
    for (int i = 0; i < 2; ++i)
    {
        w.Frame("HRTF", 0, i, {SdifMatrix{"XCAR", sdif::eFloat4, 1, 3, {double(i), 1, 0}, {}},
                               SdifMatrix{"XFIR", sdif::eFloat4, 2, 3, {1, 2, 3, 4, 5, 6}, {}}});
        w.Frame("1GAI", 0, i, {SdifMatrix{"1GAI", sdif::eFloat4, 1, 1, {0.5}, {}}});
    }
    sdif::SdifFileS* const file = OpenAtFirstFrame(w);
    int frames = 0;
    double sum = 0;
    // Ends on a recorded error or, through the break below, at the end of the file; the check
    // after the loop tells the two apart.
    while (SdifFLastError(file) == nullptr)
    {
        SdifFReadFrameHeader(file);
        if (SdifUtils::CheckFrameSignature(file, "HRTF"))
        {
            ++frames;
            for (std::uint32_t m = 0; m < SdifFCurrNbMatrix(file); ++m)
            {
                SdifFReadMatrixHeader(file);
                std::uint64_t bytes = 0;
                if (SdifUtils::CheckMatrixSignature(file, "XCAR"))
                {
                    zsp::Point3Array p;
                    bytes = SdifUtils::ReadXCARMatrix(file, p);
                    sum += p[0].x;
                }
                else
                {
                    // Sized for 2 x 3 values beforehand, as the reader does not resize the vector.
                    zsp::Vector<double> taps(6);
                    bytes = SdifUtils::ReadXFIRMatrix(file, taps);
                    sum += taps[5];
                }
                // Needed after each matrix: 12 bytes of XCAR take 4 of padding, 24 bytes of XFIR
                // take none.
                SdifFReadPadding(file, SdifFPaddingCalculate(file->BinaryStream, bytes));
            }
        }
        else
            SdifFSkipFrameData(file);
        // Reads the signature of the next frame, whose header is then completed at the top of the
        // loop.
        std::size_t counter = 0;
        if (SdifFGetSignature(file, &counter) == sdif::eEof)
            break;
    }
    EXPECT_EQ(SdifFLastError(file), nullptr);
    EXPECT_EQ(frames, 2);
    // The x positions 0 and 1, plus the last coefficient, 6, of each of the two XFIR matrices.
    EXPECT_EQ(sum, 0 + 1 + 6 + 6);
    SdifFClose(file);
}

TEST_F(SdifUtilsTest, ThreadsReadTheirOwnFilesAtOnce)
{
    // Each loader opens, reads and closes its own record; list nodes come from the shared pool.
    SdifTestWriter w;
    w.Header().NameValueTable({{"TableName", "HrtfInfos"}, {"Rate", "48000"}}).Types(SdifTestWriter::SpatialTypes());
    // The first coefficient is the frame number, so a lost, repeated or mixed-up frame would
    // change the sum each thread checks.
    for (int i = 0; i < 20; ++i)
        w.Frame("HRTF", 0, i, {SdifMatrix{"XFIR", sdif::eFloat4, 1, 4, {double(i), 1, 2, 3}, {}}});
    TemporarySdifFile const path(w);
    // Counted atomically because the threads add to it; the test asserts once, on its own thread.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    // Four threads of ten rounds each. They capture `path` and `failures` by reference, so they
    // must be joined before these go out of scope.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int round = 0; round < 10; ++round)
            {
                sdif::SdifFileS* const file = SdifFOpen(path.Path().c_str(), sdif::eReadFile);
                SdifFReadGeneralHeader(file);
                SdifFReadAllASCIIChunks(file);
                zsp::String rate;
                if (!SdifUtils::GetValueFromNVT(rate, file, "HrtfInfos", "Rate") || rate != "48000")
                    ++failures;
                double sum = 0;
                while (SdifFLastError(file) == nullptr)
                {
                    SdifFReadFrameHeader(file);
                    // One matrix header per frame is enough, as each frame was written with a
                    // single matrix.
                    SdifFReadMatrixHeader(file);
                    zsp::Vector<double> taps(4);
                    // The matrix is read first, as the innermost argument, and its 16 bytes then
                    // give a padding of 0. The calculation works from the byte count, so no stream
                    // is passed.
                    SdifFReadPadding(file, SdifFPaddingCalculate(nullptr, SdifUtils::ReadXFIRMatrix(file, taps)));
                    sum += taps[0];
                    std::size_t counter = 0;
                    if (SdifFGetSignature(file, &counter) == sdif::eEof)
                        break;
                }
                // 0 + 1 + ... + 19 = 190. The error check also catches a loop that stopped early
                // on a recorded error.
                if (sum != 190.0 || SdifFLastError(file) != nullptr)
                    ++failures;
                SdifFClose(file);
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
}
