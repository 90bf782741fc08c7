/*
 * Writes small SDIF files to temporary paths, loads them through the two set classes and checks
 * either the loaded values or the exact text of the refusal. Loaded values are compared with the
 * fixture functions, which take the same point, speaker, harmonic and tap indices as the matrix
 * builders. Stream ID p + 1 addresses point p, and in a directivity set the frame time s + 1
 * addresses speaker s; the frames written below follow this numbering. Where a case spoils one
 * header entry or one frame, the rest stays valid, so the message can come from that defect alone.
 */
#include "wfs/WFSSdifParser.h"

#include "common/ZspExceptions.h"
#include "sdif/testing/SdifTestSupport_test.h"
#include "wfs/WfsTestSets_test.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace
{

using namespace wfs::testing;
using zsp::testing::TemporarySdifFile;

// A case names the set type, the bytes and the expected text; refusal() turns the load into a
// message and expectRefusal() compares it.
class WfsSetsTest : public zsp::testing::SdifTest
{
protected:
    // The message of the exception a load of the bytes raises ("" when it loads).
    template <typename Set>
    std::string refusal(SdifTestWriter const& writer, std::string& quotedPath)
    {
        TemporarySdifFile const file(writer);
        // Handed out before the load, because the path is known only in here and the caller needs
        // it to build the expected message.
        quotedPath = "\"" + file.Path() + "\"";
        try
        {
            // Construction is the whole load, so nothing has to be called on the set afterwards.
            Set set{zsp::File(file.Path())};
        }
        catch (zsp::Exception const& e)
        {
            // Exceptions of other types are not caught here and fail the test by themselves.
            return e.what();
        }
        return "";
    }
    // The default argument __builtin_LINE() is evaluated at the call, so a failure names the
    // calling case instead of this helper.
    template <typename Set>
    void expectRefusal(SdifTestWriter const& writer, std::string const& text, bool withPath = true,
                       int line = __builtin_LINE())
    {
        std::string path;
        std::string const message = refusal<Set>(writer, path);
        // The whole message is compared, so the trailing space in a text such as "Invalid file "
        // counts: the quoted path follows it directly. A load that succeeds gives "" and fails
        // here too.
        EXPECT_EQ(message, withPath ? text + path : text) << "case at line " << line;
    }
};

// Case and one pair of surrounding quotes must not matter, while the error text must repeat the
// keyword as it was given.
TEST_F(WfsSetsTest, DataTypeKeywords)
{
    EXPECT_EQ(wfs::GetDataType("WfsFilters"), wfs::DataType::WfsFilters);
    EXPECT_EQ(wfs::GetDataType("wfsfilters"), wfs::DataType::WfsFilters);
    EXPECT_EQ(wfs::GetDataType("\"WfsFilters\""), wfs::DataType::WfsFilters);
    EXPECT_EQ(wfs::GetDataType("WFSDIRECTIVITYFILTERS"), wfs::DataType::WfsDirectivityFilters);
    EXPECT_EQ(wfs::GetDataType("PostFilters"), wfs::DataType::PostFilters);
    // Caught by hand because EXPECT_THROW would check the type but not the message.
    try
    {
        wfs::GetDataType("Hrtf");
        ADD_FAILURE() << "no exception";
    }
    catch (zsp::Exception const& e)
    {
        EXPECT_STREQ(e.what(), "unknown wfs data type : Hrtf");
    }
}

// The probe must answer false, without throwing, for a wrong type, an unknown keyword, a file that
// is no SDIF file and a path that does not exist.
TEST_F(WfsSetsTest, DataTypeProbe)
{
    using wfs::DataType;
    struct Case
    {
        char const* keyword;
        DataType asked;
        bool expected;
    };
    for (Case c : {Case{"PostFilters", DataType::PostFilters, true}, Case{"PostFilters", DataType::WfsFilters, false},
                   Case{"Unknown", DataType::WfsFilters, false}, Case{"Unknown", DataType::PostFilters, false}})
    {
        Entries header = filterHeader(1, 1);
        // Relies on DataType being the third entry of filterHeader; if that order changes, this
        // line replaces another value.
        header[2].second = c.keyword;
        // No frame follows the header: the probe has to decide from the table alone.
        TemporarySdifFile const file(startSet(header));
        EXPECT_EQ(wfs::WfsSdifParser::ContainsThisTypeOfData(zsp::File(file.Path()), c.asked), c.expected)
            << c.keyword;
    }
    TemporarySdifFile const text("plain text");
    EXPECT_FALSE(wfs::WfsSdifParser::ContainsThisTypeOfData(zsp::File(text.Path()), DataType::WfsFilters));
    EXPECT_FALSE(wfs::WfsSdifParser::ContainsThisTypeOfData(zsp::File("/no/such/file.sdif"), DataType::WfsFilters));
}

TEST_F(WfsSetsTest, FilterSetLoads)
{
    // Four points and eight speakers differ on purpose in the checks below, so swapped dimensions
    // would show up.
    TemporarySdifFile const file(filterSet(4, 8));
    wfs::WfsFilterSet const set{zsp::File(file.Path())};
    EXPECT_EQ(set.GetNumPoints(), 4u);
    EXPECT_EQ(set.GetNumSpeakers(), 8u);
    EXPECT_EQ(set.GetSampleRate(), 48000.0);
    EXPECT_EQ(std::string(set.GetPath().c_str()), file.Path());
    // ASSERT rather than EXPECT, since the loop indexes the points and must not run past a short
    // vector.
    ASSERT_EQ(set.GetPoints().size(), 4u);
    for (unsigned p = 0; p < 4; ++p)
    {
        auto const& point = set.GetPoints()[p];
        // Point numbers count from 0, although the stream IDs in the file count from 1.
        EXPECT_EQ(point.pointNumber, p);
        EXPECT_EQ(point.numSpeakers, 8u);
        EXPECT_EQ(point.position.x, fixtureX(p));
        EXPECT_EQ(point.position.y, fixtureY(p));
        ASSERT_EQ(point.delays.Size(), 8u);
        ASSERT_EQ(point.gains.Size(), 8u);
        for (unsigned s = 0; s < 8; ++s)
        {
            // Exact comparison works as long as the fixture values survive storage in the file and
            // conversion to double unchanged.
            EXPECT_EQ(point.delays[s], fixtureDelay(p, s));
            EXPECT_EQ(point.gains[s], fixtureGain(p, s));
        }
    }
    EXPECT_EQ(set.GetPositions().Size(), 4u);
    EXPECT_TRUE(wfs::WfsSdifParser::ContainsThisTypeOfData(zsp::File(file.Path()), wfs::DataType::WfsFilters));
    EXPECT_FALSE(
        wfs::WfsSdifParser::ContainsThisTypeOfData(zsp::File(file.Path()), wfs::DataType::WfsDirectivityFilters));
}

TEST_F(WfsSetsTest, DirectivitySetLoads)
{
    // One frame per point and speaker, 4 x 8 = 32, each with 3 harmonics of 5 taps. The four sizes
    // all differ, so an exchanged index cannot pass unnoticed.
    TemporarySdifFile const file(directivitySet(4, 8, 3, 5)); // 32 frames
    wfs::WfsDirectivitySet const set{zsp::File(file.Path())};
    EXPECT_EQ(set.GetNumPoints(), 4u);
    EXPECT_EQ(set.GetNumSpeakers(), 8u);
    EXPECT_EQ(set.GetNumHarmonics(), 3u);
    EXPECT_EQ(set.GetFiltersLength(), 5u);
    EXPECT_EQ(set.GetSampleRate(), 44100.0);
    for (unsigned p = 0; p < 4; ++p)
    {
        auto const& point = set.GetPoints()[p];
        EXPECT_EQ(point.pointNumber, p);
        EXPECT_EQ(point.position.x, fixtureX(p));
        EXPECT_EQ(point.position.y, fixtureY(p));
        ASSERT_EQ(point.filters.size(), 8u);
        for (unsigned s = 0; s < 8; ++s)
        {
            ASSERT_EQ(point.filters[s].size(), 3u);
            for (unsigned k = 0; k < 3; ++k)
            {
                ASSERT_EQ(point.filters[s][k].Size(), 5u);
                // Every tap is compared, which ties the order [speaker][harmonic][tap] in memory
                // to the order of the XFIR rows and columns.
                for (unsigned t = 0; t < 5; ++t)
                    EXPECT_EQ(point.filters[s][k][t], fixtureTap(p, s, k, t)) << p << s << k << t;
            }
        }
    }
    EXPECT_TRUE(wfs::WfsSdifParser::ContainsThisTypeOfData(zsp::File(file.Path()),
                                                           wfs::DataType::WfsDirectivityFilters));
}

// Unlike the keyword test above, this goes through the constructor, which must accept the same
// spellings in a real header.
TEST_F(WfsSetsTest, DataTypeInAnyCaseOrQuoted)
{
    for (char const* keyword : {"wfsFILTERS", "\"WfsFilters\""})
    {
        Entries header = filterHeader(1, 2);
        header[2].second = keyword;
        SdifTestWriter w = startSet(header);
        w.Frame("XWFS", 1, 0, filterMatrices(0, 2));
        TemporarySdifFile const file(w);
        wfs::WfsFilterSet const set{zsp::File(file.Path())};
        // The second speaker's delay shows that the frame was read, not just the header accepted.
        EXPECT_EQ(set.GetPoints()[0].delays[1], fixtureDelay(0, 1)) << keyword;
    }
}

// The loader counts frames, not distinct stream IDs: IDs 1, 1 and 2 make three frames for three
// points, so the set loads although ID 3 never occurs.
TEST_F(WfsSetsTest, RepeatedStreamIDsLeaveTheUnfilledPointSilent)
{
    SdifTestWriter w = startSet(filterHeader(3, 4));
    w.Frame("XWFS", 1, 0, filterMatrices(5, 4)); // overwritten by the next frame
    w.Frame("XWFS", 1, 0, filterMatrices(0, 4));
    w.Frame("XWFS", 2, 0, filterMatrices(1, 4));
    TemporarySdifFile const file(w);
    wfs::WfsFilterSet const set{zsp::File(file.Path())};
    auto const& points = set.GetPoints();
    EXPECT_EQ(points[0].position.x, fixtureX(0));
    EXPECT_EQ(points[0].delays[3], fixtureDelay(0, 3));
    EXPECT_EQ(points[1].gains[2], fixtureGain(1, 2));
    // The third point: at the origin, one zero delay and gain per speaker.
    EXPECT_EQ(points[2].position.x, 0.0);
    EXPECT_EQ(points[2].position.y, 0.0);
    ASSERT_EQ(points[2].delays.Size(), 4u);
    ASSERT_EQ(points[2].gains.Size(), 4u);
    for (unsigned s = 0; s < 4; ++s)
        EXPECT_EQ(points[2].gains[s] + points[2].delays[s], 0.0);
}

// Header refusals keep their own place; failures of the frame loop are passed on from the
// loader's catch clauses, the library's own exceptions and the standard ones apart.
TEST_F(WfsSetsTest, RefusalLocations)
{
    // Returns 0 when nothing is thrown, which matches none of the expected values, so a load that
    // succeeds by mistake fails the comparison.
    auto lineOf = [](auto&& load) -> unsigned long {
        try
        {
            load();
        }
        catch (zsp::Exception const& e)
        {
            EXPECT_STREQ(e.GetLocation().GetFile().c_str(), "WFSSdifParser");
            return e.GetLocation().GetLine();
        }
        return 0;
    };
    // A bare SDIF header without any name-value table, so both loaders refuse it before looking at
    // frames.
    TemporarySdifFile const noHeader(SdifTestWriter().Header());
    EXPECT_EQ(lineOf([&] { wfs::WfsFilterSet{zsp::File(noHeader.Path())}; }), 139u);
    EXPECT_EQ(lineOf([&] { wfs::WfsDirectivitySet{zsp::File(noHeader.Path())}; }), 679u);
    SdifTestWriter w = startSet(filterHeader(2, 2));
    // ID 7 is outside 1 to 2, so this refusal arises in the frame loop and not in the header
    // checks.
    w.Frame("XWFS", 7, 0, filterMatrices(0, 2));
    TemporarySdifFile const badID(w);
    EXPECT_EQ(lineOf([&] { wfs::WfsFilterSet{zsp::File(badID.Path())}; }), 296u);
    EXPECT_EQ(lineOf([] { wfs::GetDataType("x"); }), 50u);
}

// Covers the refusals in the order header, frame addressing, matrix shapes, frame count and file
// size. The texts begin with capitals here except for the frame messages; the directivity loader
// has its own wording.
TEST_F(WfsSetsTest, FilterSetRefusals)
{
    using Set = wfs::WfsFilterSet;
    expectRefusal<Set>(SdifTestWriter().Raw("not an sdif file"), "Invalid file ");
    {
        SdifTestWriter w;
        // A table is present and readable, but its TableName is another one.
        w.Header().NameValueTable({{"TableName", "HrtfInfos"}, {"SamplingRate", "1"}});
        expectRefusal<Set>(w, "Invalid header ");
    }
    struct Missing
    {
        char const* key;
        char const* value; // nullptr: removed
        char const* message;
    };
    for (Missing m : {Missing{"SamplingRate", nullptr, "Error reading samplingRate "},
                      Missing{"SamplingRate", "-1", "Error reading samplingRate "},
                      Missing{"DataType", nullptr, "Error reading dataType "},
                      Missing{"DataType", "Banana", "Error reading dataType "},
                      Missing{"DataType", "WfsDirectivityFilters", "Invalid dataType "},
                      Missing{"DataType", "PostFilters", "Invalid dataType "},
                      Missing{"NumSources", nullptr, "Error reading numSources "},
                      Missing{"NumSources", "-2", "Error reading numSources "},
                      Missing{"NumSpeakers", nullptr, "Error reading numSpeakers "}})
    {
        // Rebuilds the valid header with one entry left out or given a new value; the order of the
        // others is kept.
        Entries header;
        for (auto const& e : filterHeader(1, 2))
            if (e.first != m.key)
                header.push_back(e);
            else if (m.value != nullptr)
                header.emplace_back(e.first, m.value);
        SdifTestWriter w = startSet(header);
        // A complete frame follows, so the header entry is the sole reason to refuse.
        w.Frame("XWFS", 1, 0, filterMatrices(0, 2));
        SCOPED_TRACE(m.key);
        expectRefusal<Set>(w, m.message);
    }
    // Stream ID 0 and beyond the point count.
    for (unsigned id : {0u, 3u})
    {
        // With two points the valid IDs are 1 and 2, so 0 and 3 are the nearest ones outside at
        // either end. The valid first frame shows that the check applies to later frames as well.
        SdifTestWriter w = startSet(filterHeader(2, 2));
        w.Frame("XWFS", 1, 0, filterMatrices(0, 2));
        w.Frame("XWFS", id, 0, filterMatrices(1, 2));
        expectRefusal<Set>(w, "too many frames ? ");
    }
    // XCAR with two rows.
    {
        SdifTestWriter w = startSet(filterHeader(1, 2));
        // A position is one row of coordinates; the second row makes the matrix ambiguous, so it
        // is refused rather than cut.
        w.Frame("XWFS", 1, 0, {Matrix{"XCAR", sdif::eFloat4, 2, 2, {1, 2, 3, 4}, {}}});
        expectRefusal<Set>(w, "exception reading XCAR matrix ");
    }
    // XDEL with a column count other than the speaker count.
    {
        SdifTestWriter w = startSet(filterHeader(1, 3));
        auto matrices = filterMatrices(0, 3);
        // Index 1 is the XDEL matrix in filterMatrices. The header promises three speakers and the
        // matrix has two columns.
        matrices[1] = Matrix{"XDEL", sdif::eFloat4, 1, 2, {1, 2}, {}};
        w.Frame("XWFS", 1, 0, matrices);
        // This message carries no path, hence the false.
        expectRefusal<Set>(w, "Invalid XDEL matrix", false);
    }
    // Fewer frames than points.
    {
        SdifTestWriter w = startSet(filterHeader(3, 2));
        w.Frame("XWFS", 1, 0, filterMatrices(0, 2));
        w.Frame("XWFS", 2, 0, filterMatrices(1, 2));
        expectRefusal<Set>(w, "invalid number of XWFS frames ? ");
    }
    // A truncated file.
    {
        std::string bytes = filterSet(2, 8).Bytes();
        // The header stays whole and the data end early, so the read itself has to fail.
        bytes.resize(bytes.size() - 20);
        expectRefusal<Set>(SdifTestWriter().Raw(bytes), "Error reading file ");
    }
    // A frame declaring more matrices than the file can hold ends the read at once.
    {
        SdifTestWriter w = startSet(filterHeader(1, 2));
        // 0x7FFFFFFF is 2147483647 matrices in a frame with no data behind it; a loop trusting
        // that count would run for a very long time.
        w.FrameHeader("XWFS", 16, 0.0, 1, 0x7FFFFFFFu);
        expectRefusal<Set>(w, "Error reading file ");
    }
    // A header asking for more values than the file holds is refused before sizing anything.
    {
        // 100000 x 100000 is 10^10 delays, or 80 GB as doubles, and the product does not fit in 32
        // bits. The loader has to compare with the file size before it allocates.
        SdifTestWriter w = startSet(filterHeader(100000, 100000));
        w.Frame("XWFS", 1, 0, filterMatrices(0, 2));
        expectRefusal<Set>(w, "Error reading file ");
    }
}

// The expected texts differ from the filter set's in their capitals, and the comparison is exact,
// so the two tables cannot be merged.
TEST_F(WfsSetsTest, DirectivitySetRefusals)
{
    using Set = wfs::WfsDirectivitySet;
    expectRefusal<Set>(SdifTestWriter().Raw("SDIX"), "invalid file ");
    {
        SdifTestWriter w;
        w.Header().NameValueTable({{"TableName", "Other"}});
        expectRefusal<Set>(w, "invalid header ");
    }
    struct Missing
    {
        char const* key;
        char const* value;
        char const* message;
    };
    // Adds the two sizes that only directivity sets have, NumHarmonics and FiltersLength.
    for (Missing m : {Missing{"SamplingRate", nullptr, "error reading samplingRate "},
                      Missing{"DataType", nullptr, "error reading dataType "},
                      Missing{"DataType", "Nope", "error reading dataType "},
                      Missing{"DataType", "WfsFilters", "Invalid dataType "},
                      Missing{"NumSources", nullptr, "error reading numSources "},
                      Missing{"NumSpeakers", "-1", "error reading numSpeakers "},
                      Missing{"NumHarmonics", nullptr, "error reading numHarmonics "},
                      Missing{"FiltersLength", nullptr, "error reading filtersLength "}})
    {
        Entries header;
        for (auto const& e : directivityHeader(1, 1, 1, 2))
            if (e.first != m.key)
                header.push_back(e);
            else if (m.value != nullptr)
                header.emplace_back(e.first, m.value);
        SdifTestWriter w = startSet(header);
        w.Frame("XWFS", 1, 1, directivityMatrices(0, 0, 1, 2));
        SCOPED_TRACE(m.key);
        expectRefusal<Set>(w, m.message);
    }
    struct FrameCase
    {
        unsigned id;
        double time;
        char const* message;
    };
    // One point and two speakers allow ID 1 with time 1 or 2. Whole times 0 and 3 lie outside the
    // speakers, 2.5 is no whole number and -1 is negative, which gives two different messages.
    for (FrameCase c : {FrameCase{1, 0.0, "too many speakers ? "}, FrameCase{1, 3.0, "too many speakers ? "},
                        FrameCase{1, 2.5, "invalid time "}, FrameCase{1, -1.0, "invalid time "},
                        FrameCase{0, 1.0, "too many frames ? "}, FrameCase{2, 1.0, "too many frames ? "}})
    {
        SdifTestWriter w = startSet(directivityHeader(1, 2, 1, 2));
        w.Frame("XWFS", c.id, c.time, directivityMatrices(0, 0, 1, 2));
        SCOPED_TRACE(c.time);
        expectRefusal<Set>(w, c.message);
    }
    // A frame declaring more matrices than the file can hold ends the read at once.
    {
        SdifTestWriter w = startSet(directivityHeader(1, 1, 1, 2));
        w.FrameHeader("XWFS", 16, 1.0, 1, 0x7FFFFFFFu);
        expectRefusal<Set>(w, "Error reading file ");
    }
    // XFIR rows or columns other than the harmonics and the filter length.
    for (auto shape : {std::pair{2u, 2u}, std::pair{1u, 3u}})
    {
        SdifTestWriter w = startSet(directivityHeader(1, 1, 1, 2));
        w.Frame("XWFS", 1, 1, directivityMatrices(0, 0, shape.first, shape.second));
        expectRefusal<Set>(w, "exception reading XFIR matrix ");
    }
    // 4 points x 8 speakers need 32 frames.
    {
        SdifTestWriter w = directivitySet(4, 8, 1, 2);
        std::string bytes = w.Bytes();
        // Points 0 to 2 get 8 frames and point 3 gets 7, so 31 of the 32 frames are there and each
        // one is valid by itself.
        SdifTestWriter shorter = startSet(directivityHeader(4, 8, 1, 2));
        for (unsigned p = 0; p < 4; ++p)
            for (unsigned s = 0; s < (p == 3 ? 7u : 8u); ++s)
                shorter.Frame("XWFS", p + 1, s + 1.0, directivityMatrices(p, s, 1, 2));
        expectRefusal<Set>(shorter, "invalid number of XWFS frames ? ");
    }
    {
        // 1000 x 64 x 9 x 4096 is 2359296000 coefficients, almost 19 GB as doubles, while the file
        // holds a single tiny frame.
        SdifTestWriter w = startSet(directivityHeader(1000, 64, 9, 4096));
        w.Frame("XWFS", 1, 1, directivityMatrices(0, 0, 1, 2));
        expectRefusal<Set>(w, "Error reading file ");
    }
}

} // namespace
