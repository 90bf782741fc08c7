/*
 * Checks counts, channel orderings, names and normalisation keywords against literal tables, and
 * adds properties for ranges the tables do not reach: counts are converted there and back, and
 * each ordering must visit every degree of an order once. The orderings are mostly read through
 * orderAndDegree, which presets its outputs so that an untouched result can be seen. The tests do
 * not depend on each other; what they share is the keyword map, built on first use and constant
 * afterwards.
 */
#include "spherical/ZspSphericalHarmonics.h"

#include "common/ZspConsoleLogCapture.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace
{

using SH = zsp::SphericalHarmonic;
using Norm = SH::Norm;
using Sorting = SH::Sorting;
// Repeats the marker for "no complete set", as the constant in the implementation has internal
// linkage.
constexpr unsigned int kNone = static_cast<unsigned int>(-1);

TEST(SphericalHarmonicNaming, ComponentCounts)
{
    EXPECT_EQ(SH::OrderToNumberOfComponents(3, 3), 16u);
    EXPECT_EQ(SH::OrderToNumberOfComponents(3, 2), 7u);
    EXPECT_EQ(SH::OrderToNumberOfComponents(0, 3), 1u);
    EXPECT_EQ(SH::OrderToNumberOfComponents(3, 4), 0u);
    EXPECT_EQ(SH::OrderToNumberOfComponents(3, 1), 0u);

    struct Case
    {
        unsigned int components, dimension, order;
    };
    // 15 and 17 lie on either side of the complete set 16, and 8 just above 7. No components would
    // work out as order −1 in 3-D and −0.5 in 2-D, so both must give the marker.
    for (Case c : std::vector<Case>{{16, 3, 3}, {15, 3, kNone}, {17, 3, kNone}, {7, 2, 3}, {8, 2, kNone},
                                    {0, 3, kNone}, {0, 2, kNone}, {1, 3, 0}, {1, 2, 0}, {4, 3, 1},
                                    {3, 2, 1}, {16, 4, kNone}, {1, 1, kNone}})
        EXPECT_EQ(SH::NumberOfComponentsToOrder(c.components, c.dimension), c.order)
            << c.components << " components in " << c.dimension << "-D";
    // Round trip over a range of orders.
    for (unsigned int order = 0; order < 60; ++order)
    {
        // The inverse goes through a float square root, which must come out whole for each count
        // here, up to 3600 at order 59.
        EXPECT_EQ(SH::NumberOfComponentsToOrder(SH::OrderToNumberOfComponents(order, 3), 3), order);
        EXPECT_EQ(SH::NumberOfComponentsToOrder(SH::OrderToNumberOfComponents(order, 2), 2), order);
    }
}

std::pair<unsigned int, int> orderAndDegree(unsigned int index, unsigned int dimension, Sorting sorting)
{
    // 99 is no result for the indices tested here, so finding it after the call shows that nothing
    // was written.
    unsigned int l = 99;
    int m = 99;
    SH::GetOrderAndDegreeFromIndex(l, m, index, dimension, sorting);
    return {l, m};
}

using OD = std::pair<unsigned int, int>;

TEST(SphericalHarmonicNaming, ThreeDimensionalOrderings)
{
    // Index 0..15 under each ordering.
    std::vector<OD> const acn = {{0, 0},  {1, -1}, {1, 0},  {1, 1},  {2, -2}, {2, -1}, {2, 0}, {2, 1},
                                 {2, 2},  {3, -3}, {3, -2}, {3, -1}, {3, 0},  {3, 1},  {3, 2}, {3, 3}};
    // Each order runs from its highest degree down to 0, plus before minus; FMH below starts with
    // 0 instead, except in order 1.
    std::vector<OD> const sid = {{0, 0},  {1, 1},  {1, -1}, {1, 0},  {2, 2},  {2, -2}, {2, 1}, {2, -1},
                                 {2, 0},  {3, 3},  {3, -3}, {3, 2},  {3, -2}, {3, 1},  {3, -1}, {3, 0}};
    // FuMa's channel order W X Y Z R S T U V K L M N O P Q.
    std::vector<OD> const fmh = {{0, 0},  {1, 1},  {1, -1}, {1, 0},  {2, 0},  {2, 1},  {2, -1}, {2, 2},
                                 {2, -2}, {3, 0},  {3, 1},  {3, -1}, {3, 2},  {3, -2}, {3, 3}, {3, -3}};
    for (unsigned int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(orderAndDegree(i, 3, Sorting::ACN), acn[i]) << "ACN " << i;
        EXPECT_EQ(orderAndDegree(i, 3, Sorting::SID), sid[i]) << "SID " << i;
        EXPECT_EQ(orderAndDegree(i, 3, Sorting::FMH), fmh[i]) << "FMH " << i;
    }
    // Every ordering visits each (order, degree) of an order once.
    for (Sorting s : {Sorting::ACN, Sorting::SID, Sorting::FMH})
    {
        // Starts where the tables end, so these orders are covered by a property instead of listed
        // values.
        for (unsigned int l = 4; l <= 9; ++l)
        {
            // One counter for each degree from −l to l, with degree m at position m + l: in order
            // 4, degree −4 is at 0 and degree 4 at 8.
            std::vector<int> seen(2 * l + 1, 0);
            for (unsigned int i = l * l; i < (l + 1) * (l + 1); ++i)
            {
                auto const [order, degree] = orderAndDegree(i, 3, s);
                ASSERT_EQ(order, l);
                // Has to be an ASSERT: a degree out of range would index outside seen in the next
                // step, so the test must stop here.
                ASSERT_LE(degree < 0 ? -degree : degree, static_cast<int>(l));
                ++seen[static_cast<unsigned>(degree + static_cast<int>(l))];
            }
            // 2l + 1 indices fill 2l + 1 counters, so all ones means that no degree is missing or
            // repeated.
            EXPECT_EQ(seen, std::vector<int>(2 * l + 1, 1)) << static_cast<int>(s) << " order " << l;
        }
    }
}

TEST(SphericalHarmonicNaming, TwoDimensionalOrderings)
{
    std::vector<OD> const acn = {{0, 0}, {1, -1}, {1, 1}, {2, -2}, {2, 2}, {3, -3}, {3, 3}};
    std::vector<OD> const sid = {{0, 0}, {1, 1}, {1, -1}, {2, 2}, {2, -2}, {3, 3}, {3, -3}};
    for (unsigned int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(orderAndDegree(i, 2, Sorting::ACN), acn[i]);
        EXPECT_EQ(orderAndDegree(i, 2, Sorting::SID), sid[i]);
        // Above order 0 there is no degree 0 in 2-D, which leaves SID and FMH with nothing to
        // differ in, so they share a table.
        EXPECT_EQ(orderAndDegree(i, 2, Sorting::FMH), sid[i]);
        EXPECT_EQ(orderAndDegree(i, 5, Sorting::ACN), acn[i]) << "other dimensions read as 2-D";
    }
}

TEST(SphericalHarmonicNaming, UnknownOrderingLeavesOutputsAlone)
{
    EXPECT_EQ(orderAndDegree(5, 3, static_cast<Sorting>(3)), OD(99, 99));
    // Index 0 has a shortcut of its own; this shows that the ordering is checked before it.
    EXPECT_EQ(orderAndDegree(0, 2, static_cast<Sorting>(-1)), OD(99, 99));
    EXPECT_EQ(SH::GetHarmonicName(5, 3, static_cast<Sorting>(7), false), "Y(0,0)");
}

TEST(SphericalHarmonicNaming, HarmonicNames)
{
    EXPECT_EQ(SH::GetHarmonicName(1, -1, false), "Y(1,-1)");
    EXPECT_EQ(SH::GetHarmonicName(1, -1, true), "Y(1,-1) (Y)");
    EXPECT_EQ(SH::GetHarmonicName(4, 2, false), "Y(4,2)");
    EXPECT_EQ(SH::GetHarmonicName(4, 2, true), "Y(4,2)");
    EXPECT_EQ(SH::GetHarmonicName(4u, 3u, Sorting::FMH, true), "Y(2,0) (R)");
    EXPECT_EQ(SH::GetHarmonicName(3u, 3u, Sorting::FMH, true), "Y(1,0) (Z)");
    EXPECT_EQ(SH::GetHarmonicName(0u, 3u, Sorting::ACN, true), "Y(0,0) (W)");
    EXPECT_EQ(SH::GetHarmonicName(15u, 3u, Sorting::SID, false), "Y(3,0)");
    // In 2-D, index 3 belongs to order 2 and is odd, hence degree −2 under ACN; its letter is the
    // fifth of RSTUV.
    EXPECT_EQ(SH::GetHarmonicName(3u, 2u, Sorting::ACN, true), "Y(2,-2) (V)");

    // The letters in FuMa channel order spell the B-format sequence.
    std::string letters;
    for (unsigned int i = 0; i < 16; ++i)
    {
        unsigned int l = 0;
        int m = 0;
        SH::GetOrderAndDegreeFromIndex(l, m, i, 3, Sorting::FMH);
        letters += SH::GetHarmonicLetterCode(l, m).GetStdString();
    }
    EXPECT_EQ(letters, "WXYZRSTUVKLMNOPQ");
    EXPECT_EQ(SH::GetHarmonicLetterCode(4, 0), "");
    EXPECT_EQ(SH::GetHarmonicLetterCode(2, 3), "");
    EXPECT_EQ(SH::GetHarmonicLetterCode(1, -2), "");
}

TEST(SphericalHarmonicNaming, SortingAndNormalizationNames)
{
    EXPECT_EQ(SH::GetSortingName(Sorting::ACN), "ACN");
    EXPECT_EQ(SH::GetSortingName(Sorting::SID), "SID");
    EXPECT_EQ(SH::GetSortingName(Sorting::FMH), "FMH");
    EXPECT_EQ(SH::GetSortingName(static_cast<Sorting>(3)), "ACN");
    EXPECT_EQ(SH::DefaultSorting, Sorting::ACN);

    // Listed by enumerator value, 0 to 6, because the loop casts its counter to Norm.
    std::vector<char const*> const names = {"Unnormalized", "SN3D", "SN2D", "N3D", "N2D", "FuMa", "MaxN"};
    for (int v = 0; v < 7; ++v)
        EXPECT_EQ(SH::GetNormalizationName(static_cast<Norm>(v)), names[static_cast<unsigned>(v)]);
    EXPECT_EQ(SH::GetNormalizationName(static_cast<Norm>(7)), "");
    EXPECT_EQ(SH::GetNormalizationName(static_cast<Norm>(-1)), "");
}

TEST(SphericalHarmonicNaming, NormalizationsValidPerDimension)
{
    // Unnormalized, SN3D, SN2D, N3D, N2D, FuMa, MaxN.
    std::vector<bool> const in2D = {true, false, true, false, true, true, true};
    // Differs from the 2-D row just at the SN and N entries, which are tied to one dimension.
    std::vector<bool> const in3D = {true, true, false, true, false, true, true};
    for (int v = 0; v < 7; ++v)
    {
        Norm const norm = static_cast<Norm>(v);
        EXPECT_EQ(SH::IsValidNormalizationForDimension(norm, 2), in2D[static_cast<unsigned>(v)]) << v;
        EXPECT_EQ(SH::IsValidNormalizationForDimension(norm, 3), in3D[static_cast<unsigned>(v)]) << v;
        EXPECT_FALSE(SH::IsValidNormalizationForDimension(norm, 1));
        EXPECT_FALSE(SH::IsValidNormalizationForDimension(norm, 4));
    }
    EXPECT_FALSE(SH::IsValidNormalizationForDimension(static_cast<Norm>(7), 2));
    EXPECT_FALSE(SH::IsValidNormalizationForDimension(static_cast<Norm>(7), 3));
}

TEST(SphericalHarmonicNaming, NormalizationKeywords)
{
    struct Case
    {
        char const* name;
        Norm norm;
    };
    // Mixes upper and lower case, spellings with hyphens, spaces or neither, and names in matching
    // single or double quotes.
    for (Case c : std::vector<Case>{{"SN3D", Norm::SN3D},
                                    {"sn3d", Norm::SN3D},
                                    {"SchmidtSeminormalized3D", Norm::SN3D},
                                    {"Schmidt-Seminormalized-3D", Norm::SN3D},
                                    {"Seminormalized 3D", Norm::SN3D},
                                    {"schmidt-seminormalized2d", Norm::SN2D},
                                    {"Seminormalized 2D", Norm::SN2D},
                                    {"FullyNormalized3D", Norm::N3D},
                                    {"FULL-3D-NORMALIZATION", Norm::N3D},
                                    {"Full-2D-Normalization", Norm::N2D},
                                    {"n2d", Norm::N2D},
                                    {"\"fuma\"", Norm::FuMa},
                                    {"Furse Malham", Norm::FuMa},
                                    {"furse-malham", Norm::FuMa},
                                    {"Max Normalization", Norm::MaxN},
                                    {"max-normalization", Norm::MaxN},
                                    {"Unnormalized", Norm::Unnormalized},
                                    {"'N3D'", Norm::N3D}})
    {
        EXPECT_TRUE(SH::IsValidNormalizationName(c.name)) << c.name;
        EXPECT_EQ(SH::GetNormalization(c.name), c.norm) << c.name;
    }
    // Every display name reads back as its value.
    for (int v = 0; v < 7; ++v)
        EXPECT_EQ(SH::GetNormalization(SH::GetNormalizationName(static_cast<Norm>(v))), static_cast<Norm>(v));

    // Spaces inside or after a keyword count, an unmatched quote is not removed, and a shortened
    // keyword does not match.
    for (char const* bad : {"SN 3D", "", "N3", "Seminormalized3D ", "fuma\"", "ambix"})
        EXPECT_FALSE(SH::IsValidNormalizationName(bad)) << bad;
}

TEST(SphericalHarmonicNaming, UnknownNormalizationThrows)
{
    // Has to exist before the throw, so that the text posted with the exception is captured and
    // can be counted below.
    zsp::testing::ConsoleLogCapture log;
    try
    {
        SH::GetNormalization("SN 3D");
        FAIL() << "no exception";
    }
    catch (zsp::Exception const& e)
    {
        EXPECT_STREQ(e.what(), "invalid normalization : \"SN 3D\"");
        // The lookup hands over its own __FILE__, and the location reports it without directory
        // and extension.
        EXPECT_EQ(e.GetLocation().GetFile(), "ZspSphericalHarmonics");
    }
    EXPECT_EQ(log.GetTexts().size(), 1u); // posted once
}

TEST(SphericalHarmonicNaming, ListOfNormalizations)
{
    // Follows the order in which the map is filled, so rearranging its Add calls changes this
    // text.
    EXPECT_EQ(SH::GetListOfNormalization(", "), "sn3d, sn2d, n3d, n2d, fuma, maxn, unnormalized");
    EXPECT_EQ(SH::GetListOfNormalization(" "), "sn3d sn2d n3d n2d fuma maxn unnormalized");
    // 6 + 6 + 3 + 3 + 3 + 3 + 1 keywords, in the order of the Add calls; a keyword added to the
    // map has to be counted here.
    EXPECT_EQ(zsp::SphericalHarmonicHelper::getNormalizationMap().Size(), 25u);
}

} // namespace
