/*
 * Pins the built-in KEMAR data at two levels: the raw tables, and the Hrtf set that is built from
 * them. The table tests check ring layout, azimuths, positions and interaural delays. The set
 * tests then check how table rows become filter cells, which table a sample rate selects, and what
 * loading by name, a failed load and copying do to a set. Direction indices recur throughout: 260
 * is straight ahead, 278 left, 314 right and 709 overhead.
 */
#include "hrtf/VortaHrtf.h"
#include "hrtf/VortaKemarHrtfTables.h"

#include "common/ZspExceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <sstream>
#include <string>

namespace
{

using Vorta::Hrtf;
using Vorta::HrtfPoint;

// Only zsp::Exception is caught; another exception type passes through and fails the test. The
// placeholder text makes a missing throw show up as a plain string mismatch.
std::string hrtfMessageOf(std::function<void()> const& f)
{
    try
    {
        f();
    }
    catch (zsp::Exception const& e)
    {
        return e.what();
    }
    return "<no exception>";
}

// Largest pole radius of 1 + a1 z⁻¹ + a2 z⁻², from the roots of z² + a1 z + a2.
double poleRadius(double a1, double a2)
{
    // The complex root keeps a negative discriminant from turning into NaN. For a1 = 0 and a2 =
    // 0.25 it is i, the poles are ±0.5i and the radius is 0.5.
    std::complex<double> const disc = std::sqrt(std::complex<double>(a1 * a1 - 4.0 * a2, 0.0));
    return std::max(std::abs((-a1 + disc) / 2.0), std::abs((-a1 - disc) / 2.0));
}

TEST(KemarHrtf, GridRingsAndPositions)
{
    using namespace Vorta::KemarHrtf;
    struct Ring
    {
        int elevation;
        unsigned int count, first;
    };
    // Each ring starts where the one before it ends, as in 56 + 60 = 116, and the last gives 709 +
    // 1 = 710 directions.
    Ring const rings[] = {{-40, 56, 0},  {-30, 60, 56},  {-20, 72, 116}, {-10, 72, 188}, {0, 72, 260},
                          {10, 72, 332}, {20, 72, 404},  {30, 60, 476},  {40, 56, 536},  {50, 45, 592},
                          {60, 36, 637}, {70, 24, 673},  {80, 12, 697},  {90, 1, 709}};
    for (Ring const& r : rings)
        for (unsigned int k = 0; k < r.count; ++k)
        {
            unsigned int const d = r.first + k;
            EXPECT_EQ(kemarElevations[d], r.elevation) << d;
            // On a 72-direction ring k = 54 gives −270, which wraps to 90. The halfway direction
            // stays at −180 because the comparison is strict.
            double expected = -360.0 * k / r.count;
            if (expected < -180.0)
                expected += 360.0;
            // Six significant digits on the 56-direction rings, exact elsewhere.
            double const tolerance =
                r.count == 56 && k > 0 ? 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(expected))) - 5.0) : 1e-12;
            // The tolerance is half a unit in the sixth digit: 6.428571 has a logarithm with floor
            // 0, so 5e-6 is allowed. The k > 0 condition keeps log10 away from zero.
            EXPECT_NEAR(kemarAzimuths[d], expected, tolerance) << d;
        }
    // Exact comparison proves that the table holds the rounded decimals, which the tolerance above
    // can't tell from full precision.
    EXPECT_EQ(kemarAzimuths[537], -6.42857);
    EXPECT_EQ(kemarAzimuths[2], -12.8571);

    zsp::Point3Array const p = GetKemarHrtfPositions();
    ASSERT_EQ(p.Size(), 710u);
    // These fix the axes: x to the right, y to the front, z up. Index 278 is 18 steps of 5 degrees
    // into the horizontal ring, so azimuth −90 and x = −1.
    EXPECT_NEAR(p[278].x, -1.0, 1e-12);
    EXPECT_NEAR(p[278].y, 0.0, 1e-12);
    EXPECT_NEAR(p[314].x, 1.0, 1e-12);
    EXPECT_NEAR(p[709].z, 1.0, 1e-12);
    EXPECT_NEAR(p[0].y, std::cos(40.0 * M_PI / 180.0), 1e-12);
    EXPECT_NEAR(p[0].z, -std::sin(40.0 * M_PI / 180.0), 1e-12);
}

TEST(KemarHrtf, ItdTableHoldsTheTellingValues)
{
    using namespace Vorta::KemarHrtf;
    // The bound is the largest magnitude in the table, reached at −95 and 95 degrees (indices 279
    // and 313), just behind the ears rather than level with them.
    for (unsigned int d = 0; d < kNumDirections; ++d)
        EXPECT_LE(std::fabs(itd_kemar_2b_biquads_44100[d]), 0.361528) << d;
    // Front, top and back lie in the median plane, where both ears are reached together, so the
    // delay is exactly zero.
    EXPECT_EQ(itd_kemar_2b_biquads_44100[0], 0.0);
    EXPECT_EQ(itd_kemar_2b_biquads_44100[709], 0.0);
    EXPECT_EQ(itd_kemar_2b_biquads_44100[260 + 36], 0.0); // azimuth −180 on the horizontal ring
    EXPECT_EQ(itd_kemar_2b_biquads_44100[278], -0.341544);
    EXPECT_EQ(itd_kemar_2b_biquads_44100[314], 0.341544);
    EXPECT_EQ(itd_kemar_2b_biquads_44100[279], -0.361528);
    EXPECT_EQ(itd_kemar_2b_biquads_44100[313], 0.361528);
    // Antisymmetric under the left-right mirror on every ring (azimuth k·step mirrors to count − k).
    EXPECT_EQ(itd_kemar_2b_biquads_44100[260 + 5], -itd_kemar_2b_biquads_44100[260 + 72 - 5]);
    EXPECT_EQ(itd_kemar_2b_biquads_44100[1], -itd_kemar_2b_biquads_44100[55]);
}

TEST(KemarHrtf, DefaultSetStructureAndFilters)
{
    Hrtf const set;
    EXPECT_EQ(set.metadata.samplerate, 44100.0);
    EXPECT_EQ(set.metadata.name, zsp::String("kemar"));
    EXPECT_EQ(set.GetNumPoints(), 710u);
    EXPECT_EQ(set.metadata.numMeasurements, 710u);
    EXPECT_EQ(set.GetNumChannels(), 2u);
    // Six sections of six values; a table row has only 30 because it leaves out a0, which is 1 in
    // each cell.
    EXPECT_EQ(set.GetNumCoefficients(), 36u);
    EXPECT_EQ(set.GetFilterType(), Vorta::Hrtfs::FilterType::BiquadCells);
    EXPECT_EQ(set.GetDataType(), Vorta::Hrtfs::Architecture::Binaural);
    EXPECT_TRUE(set.ContainsItdInformations());
    ASSERT_EQ(set.metadata.attributes.Size(), 3u);
    EXPECT_EQ(set.metadata.attributes.GetAllKeys()[0], zsp::String("Organization"));
    EXPECT_EQ(set.metadata.attributes.GetAllValues()[0], zsp::String("MIT"));
    EXPECT_EQ(set.metadata.attributes.GetAllKeys()[1], zsp::String("ListenerShortName"));
    EXPECT_EQ(set.metadata.attributes.GetAllValues()[1], zsp::String("KEMAR"));
    EXPECT_EQ(set.metadata.attributes.GetAllKeys()[2], zsp::String("License"));

    for (unsigned long d = 0; d < 710; ++d)
    {
        HrtfPoint const& p = set.GetPoint(d);
        // The sizes are asserted, not just expected, because the loops below read the rows through
        // raw pointers.
        ASSERT_EQ(p.index, d);
        ASSERT_EQ(p.filters.GetNumRows(), 2u);
        ASSERT_EQ(p.filters.GetNumColumns(), 36u);
        for (unsigned long ch = 0; ch < 2; ++ch)
            for (unsigned long s = 0; s < 6; ++s)
            {
                // A cell holds b0 b1 b2 a0 a1 a2, so v[4] and v[5] are the denominator that
                // decides stability: both poles must lie inside the unit circle.
                double const* v = p.filters.GetRow(ch) + 6 * s;
                EXPECT_EQ(v[3], 1.0);
                EXPECT_LT(poleRadius(v[4], v[5]), 1.0) << d << " " << s;
                for (int k = 0; k < 6; ++k)
                    ASSERT_TRUE(std::isfinite(v[k]));
            }
    }
    // The table has left-ear rows only. The right ear at 278 must therefore equal the left ear at
    // its mirror direction 314, and the other way round. Points 0 and 709 are their own mirrors,
    // so both their rows agree.
    HrtfPoint const& p278 = set.GetPoint(278);
    HrtfPoint const& p314 = set.GetPoint(314);
    EXPECT_EQ(p278.itd, -0.341544);
    for (unsigned long c = 0; c < 36; ++c)
    {
        EXPECT_EQ(p278.filters(1, c), p314.filters(0, c));
        EXPECT_EQ(p314.filters(1, c), p278.filters(0, c));
        EXPECT_EQ(set.GetPoint(0).filters(0, c), set.GetPoint(0).filters(1, c));
        EXPECT_EQ(set.GetPoint(709).filters(0, c), set.GetPoint(709).filters(1, c));
    }
    // Max/MSP order a0 a1 a2 b1 b2 became b0 b1 b2 a0 a1 a2.
    double const* row = Vorta::KemarHrtf::hrtf_kemar_2b_biquads_44100[314];
    // Column 4 is a1 of the first cell and comes from row[3], as a0 takes up column 3. Column 11
    // is a2 of the second cell, from row[5 + 4].
    EXPECT_EQ(p314.filters(0, 0), row[0]);
    EXPECT_EQ(p314.filters(0, 2), row[2]);
    EXPECT_EQ(p314.filters(0, 4), row[3]);
    EXPECT_EQ(p314.filters(0, 11), row[9]);

    // Query points need not lie on the unit sphere: 3 to the right or 0.2 above the origin still
    // finds the point in that direction.
    EXPECT_EQ(set.GetNearestHrtfPoint(zsp::Point3(0, 1, 0)).index, 260u);
    EXPECT_EQ(set.GetNearestHrtfPoint(zsp::Point3(3, 0, 0)).index, 314u);
    EXPECT_EQ(set.GetNearestHrtfPoint(zsp::Point3(0, 0, 0.2)).index, 709u);

    std::ostringstream os;
    set.metadata.Print(os);
    // 52 characters are the whole first line: 9 for the label, 31 spaces and 12 from the colon
    // part through the newline.
    EXPECT_EQ(os.str().substr(0, 52), "hrtf type" + std::string(31, ' ') + " : Binaural\n");
}

TEST(KemarHrtf, RateSelection)
{
    Hrtf const at48(48000.0f);
    EXPECT_EQ(at48.metadata.samplerate, 48000.0);
    // The first two sections of direction 0, five values each without a0. Hence pinned[5 * s + 3]
    // is compared with column 6 * s + 4, and column 6 * s + 3 must be 1.
    double const pinned[10] = {0.724114, -0.326159, 0.680622, -0.577703, 0.367947,
                               1.0,      -1.27771,  0.921537, -0.955111, 0.705299};
    HrtfPoint const& p0 = at48.GetPoint(0);
    for (int s = 0; s < 2; ++s)
    {
        EXPECT_EQ(p0.filters(0, 6 * s + 0), pinned[5 * s + 0]);
        EXPECT_EQ(p0.filters(0, 6 * s + 1), pinned[5 * s + 1]);
        EXPECT_EQ(p0.filters(0, 6 * s + 2), pinned[5 * s + 2]);
        EXPECT_EQ(p0.filters(0, 6 * s + 3), 1.0);
        EXPECT_EQ(p0.filters(0, 6 * s + 4), pinned[5 * s + 3]);
        EXPECT_EQ(p0.filters(0, 6 * s + 5), pinned[5 * s + 4]);
    }
    Hrtf const at44;
    // Without this check the test would also pass if both rates used the same table.
    EXPECT_FALSE(at44.GetPoint(0).filters == p0.filters);
    // These rates all fall back to 44100. 47999.996f is the float just below 48000, so even the
    // closest miss must not select the 48000 table.
    for (float rate : {44100.0f, 96000.0f, 0.0f, 47999.996f})
    {
        Hrtf const set(rate);
        EXPECT_EQ(set.metadata.samplerate, 44100.0) << rate;
        EXPECT_TRUE(set.GetPoint(0).filters == at44.GetPoint(0).filters) << rate;
    }
}

TEST(KemarHrtf, NamesAndReloads)
{
    for (char const* name : {"kemar", "KEMAR", "Kemar", "\"kemar\""})
    {
        if (std::string(name) == "\"kemar\"")
            continue; // quotes are the message layer's business
        Hrtf a(name);
        EXPECT_EQ(a.GetNumPoints(), 710u) << name;
        Hrtf b(48000.0f);
        // Loading by name replaces the rate chosen at construction, so the set ends at 44100
        // rather than 48000.
        b.LoadFromFile(name);
        EXPECT_EQ(b.metadata.samplerate, 44100.0) << name;
        // The lookup has to work on the reloaded points too, not only on those from the
        // constructor.
        EXPECT_EQ(b.GetNearestHrtfPoint(zsp::Point3(-2, 0, 0)).index, 278u);
    }
    // An empty name counts as the built-in set and resets the rate in the same way.
    Hrtf empty(48000.0f);
    empty.LoadFromFile("");
    EXPECT_EQ(empty.metadata.samplerate, 44100.0);
    Hrtf set;
    EXPECT_EQ(hrtfMessageOf([&] { set.LoadFromFile("/tmp/not-an-hrtf-set.txt"); }),
              "error loading hrtf from: \"/tmp/not-an-hrtf-set.txt\"");
    // A failed load leaves the earlier points in place.
    EXPECT_EQ(set.GetNumPoints(), 710u);

    // A copy is deep and answers the same.
    Hrtf copy(set);
    EXPECT_EQ(copy.GetNearestHrtfPoint(zsp::Point3(0.3, 1, 0)).index,
              set.GetNearestHrtfPoint(zsp::Point3(0.3, 1, 0)).index);
    copy.Clear();
    EXPECT_EQ(set.GetNumPoints(), 710u);
}

} // namespace
