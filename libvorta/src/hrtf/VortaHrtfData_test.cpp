/*
 * Builds small HRTF sets in memory through CreateFromSOS, then searches, copies and clears them
 * and feeds them input that must be refused. rowsOf writes row and column into the coefficient
 * values, so a test can tell which point and ear a filter came from, and makeThree turns such rows
 * into the three-point set several cases share. messageOf converts a thrown zsp::Exception into
 * text, which is compared with the exact wording. Printed metadata is compared down to the blanks,
 * so a change of label, order or padding in the library fails here.
 */
#include "hrtf/VortaHrtfData.h"

#include "common/ZspExceptions.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace
{

using Vorta::HrtfData;
using Vorta::HrtfPoint;
using Vorta::Hrtfs::Architecture;
using Vorta::Hrtfs::FilterType;

// A concrete set for the tests: loading from a file is not what these cases exercise.
class TestSet : public HrtfData
{
public:
    // Declaring the copy constructor below suppresses the implicit default constructor, so it has
    // to be requested here.
    TestSet() = default;
    // Runs the copy constructor of HrtfData, which is what the deep-copy test exercises.
    TestSet(TestSet const&) = default;
    void LoadFromFile(zsp::String const&) override {}
};

// Runs f and hands back the text of the zsp::Exception it throws. An exception of another type
// passes through and fails the test by itself.
std::string messageOf(std::function<void()> const& f)
{
    try
    {
        f();
    }
    catch (zsp::Exception const& e)
    {
        return e.what();
    }
    // A marker that differs from the messages expected here, so a call that should throw but
    // returns shows up as a text mismatch.
    return "<no exception>";
}

// rows × columns sections whose values encode (row, column), so rows can be told apart.
zsp::Matrix<double> rowsOf(unsigned long rows, unsigned long columns, double offset)
{
    // With offset 0.5, element (2, 4) is 0.5 + 200 + 4 = 204.5. Values stay distinct across rows
    // as long as there are fewer than 100 columns.
    zsp::Matrix<double> m(rows, columns);
    for (unsigned long r = 0; r < rows; ++r)
        for (unsigned long c = 0; c < columns; ++c)
            m(r, c) = offset + 100.0 * static_cast<double>(r) + static_cast<double>(c);
    return m;
}

// Three points ahead, right, left on the unit circle.
void makeThree(TestSet& set, zsp::Vector<double> const& itds)
{
    zsp::Point3Array positions(3);
    positions[0] = zsp::Point3(0, 1, 0);
    positions[1] = zsp::Point3(1, 0, 0);
    positions[2] = zsp::Point3(-1, 0, 0);
    zsp::StringPairArray attributes;
    attributes.Set("Organization", "test");
    // The right ear gets the left ear's values plus 0.5, so swapped channels are noticed.
    // ASSERT_TRUE needs a function returning void and leaves just this helper on failure; the
    // calling test goes on.
    ASSERT_TRUE(set.CreateFromSOS(rowsOf(3, 12, 0.0), rowsOf(3, 12, 0.5), itds, positions, 48000.0, attributes));
}

TEST(HrtfData, KeywordsOfArchitecturesAndFilterTypes)
{
    // Lookup accepts aliases, any letter case and surrounding double quotes, and yields the same
    // enumerator.
    EXPECT_EQ(Vorta::Hrtfs::GetFilterType("biquads"), FilterType::BiquadCells);
    EXPECT_EQ(Vorta::Hrtfs::GetFilterType("BIQUAD"), FilterType::BiquadCells);
    EXPECT_EQ(Vorta::Hrtfs::GetFilterType("\"FIR\""), FilterType::FIR);
    EXPECT_EQ(Vorta::Hrtfs::GetFilterType("sh_coeff"), FilterType::SH_COEFF);
    EXPECT_EQ(Vorta::Hrtfs::GetArchitecture("BINAURAL"), Architecture::Binaural);
    EXPECT_EQ(Vorta::Hrtfs::GetArchitecture("unspecified"), Architecture::Unspecified);
    EXPECT_EQ(Vorta::Hrtfs::GetArchitecture("BinauralToTransauralLeastSquares"),
              Architecture::BinauralToTransauralLeastSquares);
    // "Transaural" occurs inside several valid keywords, but a keyword has to match as a whole.
    EXPECT_EQ(messageOf([] { Vorta::Hrtfs::GetArchitecture("Transaural"); }), "invalid hrtf type : \"Transaural\"");
    EXPECT_EQ(messageOf([] { Vorta::Hrtfs::GetFilterType("IIR"); }), "invalid hrtf filter type : \"IIR\"");

    EXPECT_EQ(Vorta::Hrtfs::GetArchitectureName(Architecture::NearfieldCompensationFilter),
              zsp::String("NearfieldCompensationFilter"));
    // Unspecified can be parsed from its keyword yet has no name to print, so parsing and naming
    // are not inverse for it.
    EXPECT_TRUE(Vorta::Hrtfs::GetArchitectureName(Architecture::Unspecified).IsEmpty());
    // The enum has a fixed 32-bit underlying type, so casting -1 is well defined and tests the
    // lower bound of the name lookup.
    EXPECT_TRUE(Vorta::Hrtfs::GetArchitectureName(static_cast<Architecture>(-1)).IsEmpty());
    EXPECT_EQ(Vorta::Hrtfs::GetFilterTypeName(FilterType::BiquadCells), zsp::String("BiquadCells"));
    EXPECT_TRUE(Vorta::Hrtfs::GetFilterTypeName(FilterType::Unknown).IsEmpty());
}

TEST(HrtfData, MetadataClearEmptyAndPrint)
{
    Vorta::HrtfMetadata m;
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_TRUE(Vorta::HrtfMetadata::Empty().IsEmpty());
    // Binaural has the value 0, yet it counts as content, because the empty state is Unspecified.
    m.architecture = Architecture::Binaural;
    EXPECT_FALSE(m.IsEmpty());
    m.filterType = FilterType::BiquadCells;
    m.SetNumDataSamples(36);
    m.SetNumReceivers(2);
    m.SetSamplerate(44100.0);
    m.SetNumMeasurements(710);
    m.attributes.Set("Organization", "MIT");
    // A label of exactly 40 characters is the boundary case: it gets no padding, and the separator
    // follows at once.
    m.attributes.Set("ALabelOfExactlyFortyCharactersXXXXXXXXXX", "long");
    m.attributes.Set("organization", "MIT Media Lab"); // same key, new value
    std::ostringstream os;
    m.Print(os);
    // Labels are padded to 40 columns, for example 9 characters of "hrtf type" plus 31 blanks. The
    // replaced attribute keeps its first spelling and its place ahead of the long label.
    std::string const expected = std::string("hrtf type") + std::string(31, ' ') + " : Binaural\n" +
                                 "filter type" + std::string(29, ' ') + " : BiquadCells\n" +
                                 "coefficients" + std::string(28, ' ') + " : 36\n" +
                                 "channels" + std::string(32, ' ') + " : 2\n" +
                                 "sampling rate" + std::string(27, ' ') + " : 44100\n" +
                                 "points" + std::string(34, ' ') + " : 710\n" +
                                 "Organization" + std::string(28, ' ') + " : MIT Media Lab\n" +
                                 "ALabelOfExactlyFortyCharactersXXXXXXXXXX : long\n";
    EXPECT_EQ(os.str(), expected);

    zsp::StringArray lines;
    lines.PushBack("stale");
    m.Print(lines);
    ASSERT_GE(lines.Size(), 8u);
    EXPECT_EQ(lines[0], zsp::String(std::string("hrtf type") + std::string(31, ' ') + " : Binaural"));
    EXPECT_EQ(lines[7], zsp::String("ALabelOfExactlyFortyCharactersXXXXXXXXXX : long"));

    Vorta::SofaMetadata sofa;
    sofa.SetNumMeasurements(3);
    std::ostringstream sos;
    sofa.Print(sos);
    // 40 characters of padded label plus the five of " : 3\n" make the 45 compared. The base class
    // prints its own labels, not those of HrtfMetadata.
    EXPECT_EQ(sos.str().substr(0, 45), "numMeasurements" + std::string(25, ' ') + " : 3\n");

    m.Clear();
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_EQ(m.attributes.Size(), 0u);
}

TEST(HrtfData, CreateFromSosBuildsASearchableSet)
{
    TestSet set;
    makeThree(set, zsp::Vector<double>{0.0, 0.3, -0.3});
    EXPECT_EQ(set.GetNumPoints(), 3u);
    EXPECT_EQ(set.GetNumChannels(), 2u);
    EXPECT_EQ(set.GetNumCoefficients(), 12u);
    EXPECT_EQ(set.GetFilterType(), FilterType::BiquadCells);
    EXPECT_EQ(set.GetDataType(), Architecture::Binaural);
    EXPECT_EQ(set.metadata.samplerate, 48000.0);
    EXPECT_EQ(set.metadata.attributes.GetValue("organization"), zsp::String("test"));
    EXPECT_TRUE(set.ContainsItdInformations());

    // Tree search; a one-radius set answers the angularly nearest point at any distance.
    EXPECT_EQ(set.GetNearestHrtfPoint(zsp::Point3(0, 1, 0)).index, 0u);
    EXPECT_EQ(set.GetNearestHrtfPoint(zsp::Point3(0, 2, 0)).index, 0u);
    EXPECT_EQ(set.GetNearestHrtfPoint(zsp::Point3(0, 0.5, 0)).index, 0u);
    // Squared distances from (3, 0.2, 0.1) are 4.05 to the right point, 9.65 to the front one and
    // 16.05 to the left one, so index 1 wins.
    HrtfPoint const& right = set.GetNearestHrtfPoint(zsp::Point3(3, 0.2, 0.1));
    EXPECT_EQ(right.index, 1u);
    EXPECT_DOUBLE_EQ(right.itd, 0.3);
    EXPECT_EQ(right.filters.GetNumRows(), 2u);
    // Row 1, column 5 of the input: 100 + 5 = 105 for the left ear, and 105.5 for the right one.
    // This ties the point found to its own input row.
    EXPECT_EQ(right.filters(0, 5), 105.0);
    EXPECT_EQ(right.filters(1, 5), 105.5);
    EXPECT_EQ(set.GetNearestHrtfPoint(zsp::Point3(-0.2, 0, 0)).index, 2u);
}

TEST(HrtfData, CreateFromSosChecksItsInputInOrder)
{
    // Three positions and three ITDs match the three filter rows, so a case that uses them fails
    // for another reason.
    zsp::Point3Array three(3);
    zsp::Vector<double> itds(3);
    zsp::StringPairArray none;
    struct Case
    {
        zsp::Matrix<double> left, right;
        zsp::Point3Array positions;
        zsp::Vector<double> itds;
        double rate;
        char const* message;
    };
    Case const cases[] = {
        {rowsOf(3, 12, 0), rowsOf(3, 6, 0), three, itds, 44100, "left and right data must have the same dimensions"},
        {rowsOf(3, 12, 0), rowsOf(2, 12, 0), three, itds, 44100, "left and right data must have the same dimensions"},
        {rowsOf(3, 12, 0), rowsOf(3, 12, 0), zsp::Point3Array(2), itds, 44100,
         "the number of positions must match the number of rows"},
        {rowsOf(3, 12, 0), rowsOf(3, 12, 0), three, zsp::Vector<double>(4), 44100, "invalid itd size"},
        {rowsOf(3, 12, 0), rowsOf(3, 12, 0), three, itds, 0, "invalid samplerate"},
        {rowsOf(3, 12, 0), rowsOf(3, 12, 0), three, itds, -1, "invalid samplerate"},
        {rowsOf(3, 7, 0), rowsOf(3, 7, 0), three, itds, 44100, "invalid number of sos coefficients"},
        {rowsOf(3, 0, 0), rowsOf(3, 0, 0), three, itds, 44100, "invalid number of sos coefficients"},
    };
    // Each case starts from a filled set, so that a refusal can be told from a set emptied on the
    // way. Seven columns are no multiple of six, and zero columns are refused although zero is
    // one.
    for (Case const& c : cases)
    {
        TestSet set;
        makeThree(set, zsp::Vector<double>{0.0, 0.0, 0.0});
        EXPECT_EQ(messageOf([&] { set.CreateFromSOS(c.left, c.right, c.itds, c.positions, c.rate, none); }),
                  c.message);
        EXPECT_EQ(set.GetNumPoints(), 3u) << c.message; // a refused input leaves the set as it was
    }

    // Zero rows are valid input, unlike zero columns: the result is a set without points.
    TestSet empty;
    EXPECT_TRUE(empty.CreateFromSOS(rowsOf(0, 12, 0), rowsOf(0, 12, 0), zsp::Vector<double>(),
                                    zsp::Point3Array(), 44100, none));
    EXPECT_EQ(empty.GetNumPoints(), 0u);
    EXPECT_FALSE(empty.ContainsItdInformations());
    // A query on a set without points answers a default point instead of reading past the list.
    HrtfPoint const& p = empty.GetNearestHrtfPoint(zsp::Point3(1, 0, 0));
    EXPECT_EQ(p.position.y, 1.0);
    EXPECT_EQ(p.itd, 0.0);
    EXPECT_EQ(p.filters.GetNumElements(), 0u);
}

TEST(HrtfData, TwoPointSetsSearchDirectlyAndTiesGoToTheLowerIndex)
{
    TestSet set;
    zsp::Point3Array positions(2);
    positions[0] = zsp::Point3(1, 0, 0);
    positions[1] = zsp::Point3(-1, 0, 0);
    ASSERT_TRUE(set.CreateFromSOS(rowsOf(2, 6, 0), rowsOf(2, 6, 0), zsp::Vector<double>{0.1, -0.1}, positions,
                                  44100, zsp::StringPairArray()));
    // Both points lie at squared distance 2 from the query. Moving it to x = -0.1 gives 1.81
    // against 2.21 in favour of index 1.
    EXPECT_EQ(set.GetNearestHrtfPoint(zsp::Point3(0, 1, 0)).index, 0u); // halfway: the lower index
    EXPECT_EQ(set.GetNearestHrtfPoint(zsp::Point3(-0.1, 1, 0)).index, 1u);
    EXPECT_EQ(set.GetNearestHrtfPoint(zsp::Point3(0.1, 1, 0)).index, 0u);

    // A smaller set after a larger one drops the old tree.
    TestSet reused;
    makeThree(reused, zsp::Vector<double>{0, 0, 0});
    ASSERT_TRUE(reused.CreateFromSOS(rowsOf(2, 6, 0), rowsOf(2, 6, 0), zsp::Vector<double>{0, 0}, positions, 44100,
                                     zsp::StringPairArray()));
    EXPECT_EQ(reused.GetNearestHrtfPoint(zsp::Point3(0, 1, 0)).index, 0u);
    // The left point was index 2 in the larger set and is index 1 now, so an answer from the old
    // tree would be wrong here.
    EXPECT_EQ(reused.GetNearestHrtfPoint(zsp::Point3(-1, 0.1, 0)).index, 1u);
}

TEST(HrtfData, ItdInformationNeedsMoreThanTheDoubleEpsilon)
{
    TestSet set;
    // These ITDs equal the double epsilon in magnitude, and the test is strictly greater, so they
    // count as no delay.
    makeThree(set, zsp::Vector<double>{0.0, 2.220446049250313e-16, -2.220446049250313e-16});
    EXPECT_FALSE(set.ContainsItdInformations());
    // Refills the same set; a negative delay of about twice the epsilon must count through its
    // magnitude.
    makeThree(set, zsp::Vector<double>{0.0, 0.0, -4.5e-16});
    EXPECT_TRUE(set.ContainsItdInformations());
}

TEST(HrtfData, CopiesAreDeepAndAnswerLikeTheOriginal)
{
    TestSet set;
    makeThree(set, zsp::Vector<double>{0.0, 0.3, -0.3});
    TestSet copy(set);
    for (zsp::Point3 const& q : {zsp::Point3(0, 1, 0), zsp::Point3(2, -1, 0), zsp::Point3(-1, -1, 1)})
    {
        HrtfPoint const& a = set.GetNearestHrtfPoint(q);
        HrtfPoint const& b = copy.GetNearestHrtfPoint(q);
        // Equal answers must come from distinct objects, otherwise the copy would share its points
        // with the original.
        EXPECT_NE(&a, &b);
        EXPECT_EQ(a.index, b.index);
        EXPECT_EQ(a.itd, b.itd);
        EXPECT_TRUE(a.filters == b.filters);
    }
    EXPECT_EQ(copy.metadata.attributes.Size(), 1u);
    // Clearing the copy must leave the original's points and search tree usable, which the last
    // two checks confirm.
    copy.Clear();
    EXPECT_EQ(copy.GetNumPoints(), 0u);
    EXPECT_TRUE(copy.metadata.IsEmpty());
    EXPECT_EQ(set.GetNumPoints(), 3u);
    EXPECT_EQ(set.GetNearestHrtfPoint(zsp::Point3(1, 0, 0)).itd, 0.3);
}

} // namespace
