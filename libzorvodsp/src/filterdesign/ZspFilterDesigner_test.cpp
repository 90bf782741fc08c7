#include "filterdesign/ZspFilterDesigner.h"

#include "common/ZspExceptions.h"
#include "filterdesign/ZspEllipticDesign.h"
#include "filterdesign/ZspFilterDesignFixture_test.h"
#include "filterdesign/ZspFilterTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>

namespace zsp
{
namespace
{

using testing::cd;
using FilterType = DigitalFilterDesignBase::FilterType;
using Topology = DigitalFilterDesigner::AnalogFilterTopology;

bool IsPassThrough(CascadeCoefficients const& c)
{
    return c.GetNumCascades() == 1 && c.GetCascade(0) == BiquadCoefficients();
}

void ExpectSameCascade(CascadeCoefficients const& a, CascadeCoefficients const& b)
{
    ASSERT_EQ(a.GetNumCascades(), b.GetNumCascades());
    for (unsigned long i = 0; i < a.GetNumCascades(); ++i)
        EXPECT_EQ(a.GetCascade(i), b.GetCascade(i)) << "section " << i;
}

CascadeCoefficients DesignFilter(std::string const& family, unsigned n, double f1, double f2, double Rp, double Rs,
                           double fs, FilterType type)
{
    static std::map<std::string, Topology> const topologies = {{"butter", Topology::Butterworth},
                                                               {"cheby1", Topology::Chebyshev1},
                                                               {"cheby2", Topology::Chebyshev2},
                                                               {"bessel", Topology::Bessel},
                                                               {"ellip", Topology::Elliptic}};
    return DigitalFilterDesigner::DigitalDesign(n, f1, f2, Rp, Rs, fs, type, topologies.at(family));
}

// Every prototype and response type, orders 1 to 8, at 44.1 and 48 kHz against scipy's
// iirfilter. The section grouping and the place of the gain are our own (scipy returns one
// zero-pole-gain set), so the comparison is on what the grouping leaves invariant: the pole
// multiset, the zeros, the overall gain and the response. The zeros that the chain computes for
// Bessel designs are an n-fold root at ±1, which any double computation splits by about
// ε^(1/n); their product polynomial is compared instead of the split roots.
TEST(DigitalFilterDesigner, MatchesScipyDesigns)
{
    std::map<std::string, FilterType> const types = {{"lowpass", FilterType::LowPass},
                                                     {"highpass", FilterType::HighPass},
                                                     {"bandpass", FilterType::BandPass},
                                                     {"bandstop", FilterType::BandStop}};
    std::vector<testing::FixtureRecord> const records = testing::LoadFilterDesignFixture("design");
    ASSERT_EQ(records.size(), 320u);
    for (testing::FixtureRecord const& r : records)
    {
        std::string const& family = r.header[1];
        std::string const& btype = r.header[2];
        unsigned const n = static_cast<unsigned>(r.Number(3));
        double const fs = r.Number(4);
        SCOPED_TRACE(family + " " + btype + " order " + std::to_string(n) + " fs " + r.header[4]);
        CascadeCoefficients const cascade =
            DesignFilter(family, n, r.Number(5), r.Number(6), r.Number(7), r.Number(8), fs, types.at(btype));
        ASSERT_FALSE(IsPassThrough(cascade));
        EXPECT_TRUE(cascade.IsStable());

        testing::CascadeRoots const ours = testing::RootsOfCascade(cascade);
        std::vector<cd> const zeros = r.Complex("zeros");
        std::vector<cd> const poles = r.Complex("poles");
        double const gain = r.Real("gain")[0];

        EXPECT_LT(testing::MultisetDistance(ours.poles, poles), 1e-9);
        if (family == "bessel")
        {
            std::vector<cd> const mine = testing::PolyFromRoots(ours.zeros);
            std::vector<cd> const theirs = testing::PolyFromRoots(zeros);
            ASSERT_EQ(mine.size(), theirs.size());
            double largest = 0.0;
            for (cd const& c : theirs)
                largest = std::max(largest, std::abs(c));
            for (unsigned long i = 0; i < mine.size(); ++i)
                EXPECT_NEAR(std::abs(mine[i] - theirs[i]) / largest, 0.0, 1e-10) << "coefficient " << i;
        }
        else
            EXPECT_LT(testing::MultisetDistance(ours.zeros, zeros), family == "butter" || family == "cheby1" ? 1e-14 : 1e-9);
        EXPECT_NEAR(ours.gain / gain, 1.0, 1e-9);

        // Magnitudes within 1e-6 relative; bins where the reference is more than 120 dB below the
        // peak (deep in a stop band) are held to 1e-12 of the peak instead.
        std::vector<double> const& mag = r.Real("mag");
        double peak = 0.0;
        for (unsigned long i = 1; i < mag.size(); i += 2)
            peak = std::max(peak, mag[i]);
        for (unsigned long i = 0; i + 1 < mag.size(); i += 2)
        {
            double const reference = mag[i + 1];
            double const value = std::abs(testing::CascadeResponse(cascade, mag[i], fs));
            EXPECT_LE(std::fabs(value - reference), std::max(1e-6 * reference, 1e-12 * peak)) << "at " << mag[i] << " Hz";
        }
    }
}

TEST(DigitalFilterDesigner, KeywordsAndAliases)
{
    EXPECT_EQ(DigitalFilterDesignBase::GetDigitalFilterType("lowpass"), FilterType::LowPass);
    EXPECT_EQ(DigitalFilterDesignBase::GetDigitalFilterType("HighPass"), FilterType::HighPass);
    EXPECT_EQ(DigitalFilterDesignBase::GetDigitalFilterType("\"bandpass\""), FilterType::BandPass);
    EXPECT_EQ(DigitalFilterDesignBase::GetDigitalFilterType("BANDSTOP"), FilterType::BandStop);
    struct Alias
    {
        char const* name;
        Topology topology;
    };
    for (Alias const& a : {Alias{"BUTTERWORTH", Topology::Butterworth}, Alias{"chebyshev1", Topology::Chebyshev1},
                           Alias{"chebyshevType1", Topology::Chebyshev1}, Alias{"chebyshev 1", Topology::Chebyshev1},
                           Alias{"chebyshev-1", Topology::Chebyshev1}, Alias{"chebyshev2", Topology::Chebyshev2},
                           Alias{"ChebyshevType2", Topology::Chebyshev2}, Alias{"chebyshev 2", Topology::Chebyshev2},
                           Alias{"chebyshev-2", Topology::Chebyshev2}, Alias{"bessel", Topology::Bessel},
                           Alias{"\"elliptic\"", Topology::Elliptic}, Alias{"cauer", Topology::Elliptic}})
        EXPECT_EQ(DigitalFilterDesigner::GetAnalogFilterTopology(a.name), a.topology) << a.name;
    EXPECT_EQ(DigitalFilterDesigner::getAnalogFilterTopologyMap().GetUniqueListOfKeys(" ", false),
              String("butterworth chebyshev1 chebyshev2 bessel elliptic"));

    try
    {
        DigitalFilterDesigner::DigitalDesign(2, 1000, 0, 1, 40, 48000, "allpass", "butterworth");
        ADD_FAILURE() << "no exception";
    }
    catch (Exception const& e)
    {
        EXPECT_STREQ(e.what(), "invalid filter type : \"allpass\"");
        EXPECT_EQ(e.GetLocation().GetFile(), String("ZspDigitalFilterDesign"));
        EXPECT_EQ(e.GetLocation().GetLine(), 39u);
    }
    try
    {
        DigitalFilterDesigner::DigitalDesign(2, 1000, 0, 1, 40, 48000, "lowpass", "chebyshev3");
        ADD_FAILURE() << "no exception";
    }
    catch (Exception const& e)
    {
        EXPECT_STREQ(e.what(), "invalid filter topology : \"chebyshev3\"");
        EXPECT_EQ(e.GetLocation().GetFile(), String("ZspFilterDesigner"));
        EXPECT_EQ(e.GetLocation().GetLine(), 44u);
    }
    // The names reach the same design as the values.
    ExpectSameCascade(DigitalFilterDesigner::DigitalDesign(3, 800, 0, 1, 40, 44100, "HIGHPASS", "Chebyshev-1"),
                      DigitalFilterDesigner::DigitalDesign(3, 800, 0, 1, 40, 44100, FilterType::HighPass,
                                                           Topology::Chebyshev1));
}

TEST(DigitalFilterDesigner, BandEdgeRules)
{
    double const fs = 48000.0;
    // Equal band edges: the upper one 1 % above the lower one in the prewarped domain.
    double const upper = fs / std::numbers::pi * std::atan(1.01 * std::tan(std::numbers::pi * 1000.0 / fs));
    CascadeCoefficients const same = DesignFilter("butter", 2, 1000, 1000, 1, 40, fs, FilterType::BandPass);
    CascadeCoefficients const explicitEdges = DesignFilter("butter", 2, 1000, upper, 1, 40, fs, FilterType::BandPass);
    ASSERT_EQ(same.GetNumCascades(), explicitEdges.GetNumCascades());
    for (double f : {200.0, 1000.0, 1005.0, 3000.0})
        EXPECT_NEAR(std::abs(testing::CascadeResponse(same, f, fs)),
                    std::abs(testing::CascadeResponse(explicitEdges, f, fs)), 1e-12);

    // The lowest edge is 10 Hz.
    ExpectSameCascade(DesignFilter("butter", 2, 5, 0, 1, 40, fs, FilterType::LowPass),
                      DesignFilter("butter", 2, 10, 0, 1, 40, fs, FilterType::LowPass));
    // At 96 kHz the highest edge is 22050 Hz.
    ExpectSameCascade(DesignFilter("butter", 2, 30000, 0, 1, 40, 96000, FilterType::LowPass),
                      DesignFilter("butter", 2, 22050, 0, 1, 40, 96000, FilterType::LowPass));
    // At 32 kHz it stays below the Nyquist frequency (0.999 of it), not at 22050 Hz.
    CascadeCoefficients const clamped = DesignFilter("butter", 3, 20000, 0, 1, 40, 32000, FilterType::HighPass);
    ExpectSameCascade(clamped, DesignFilter("butter", 3, 0.999 * 16000, 0, 1, 40, 32000, FilterType::HighPass));
    EXPECT_FALSE(clamped.ContainsNaNOrInf());
    EXPECT_TRUE(clamped.IsStable());
    EXPECT_NEAR(std::abs(testing::CascadeResponse(clamped, 15984, 32000)), std::sqrt(0.5), 1e-6);
}

TEST(DigitalFilterDesigner, DispatchRules)
{
    double const fs = 44100.0;
    // Elliptic designs raise Rs to Rp + 1.
    ExpectSameCascade(DesignFilter("ellip", 4, 1000, 0, 1, 0.5, fs, FilterType::LowPass),
                      EllipticDesign::DigitalDesign(4, 1000, 0, 1, 2, fs, FilterType::LowPass));
    // An unknown topology value designs a Butterworth filter; its high-pass has n zeros at +1.
    CascadeCoefficients const seven =
        DigitalFilterDesigner::DigitalDesign(4, 1000, 0, 1, 40, fs, FilterType::HighPass, static_cast<Topology>(7));
    ExpectSameCascade(seven, ButterworthDesign::DigitalDesign(4, 1000, 0, fs, FilterType::HighPass));
    testing::CascadeRoots const roots = testing::RootsOfCascade(seven);
    ASSERT_EQ(roots.zeros.size(), 4u);
    for (cd const& z : roots.zeros)
        EXPECT_NEAR(std::abs(z - 1.0), 0.0, 1e-7); // a double root of (1, −2, 1)·g per section
}

TEST(DigitalFilterDesigner, FailuresGiveOnePassThroughSection)
{
    double const fs = 48000.0;
    // An elliptic order that cannot reach the ripples within double precision.
    EXPECT_THROW(EllipticDesign::DigitalDesign(25, 1000, 0, 3, 4, fs, FilterType::LowPass), Exception);
    EXPECT_TRUE(IsPassThrough(DesignFilter("ellip", 25, 1000, 0, 3, 4, fs, FilterType::LowPass)));
    // No pass-band ripple: the elliptic zeros would be infinite.
    EXPECT_THROW(EllipticDesign::DigitalDesign(4, 1000, 0, 0, 40, fs, FilterType::LowPass), Exception);
    EXPECT_TRUE(IsPassThrough(DesignFilter("ellip", 4, 1000, 0, 0, 40, fs, FilterType::LowPass)));
    EXPECT_TRUE(IsPassThrough(DesignFilter("ellip", 4, 1000, 0, -1, 40, fs, FilterType::LowPass)));
    // Bessel orders beyond the pole table.
    EXPECT_FALSE(IsPassThrough(DesignFilter("bessel", 12, 1000, 0, 1, 40, fs, FilterType::LowPass)));
    EXPECT_THROW(BesselDesign::DigitalDesign(26, 1000, 0, fs, FilterType::LowPass), Exception);
    EXPECT_TRUE(IsPassThrough(DesignFilter("bessel", 26, 1000, 0, 1, 40, fs, FilterType::LowPass)));
    // Order 0 and an unusable sample rate.
    EXPECT_TRUE(IsPassThrough(DesignFilter("butter", 0, 1000, 0, 1, 40, fs, FilterType::LowPass)));
    EXPECT_TRUE(IsPassThrough(DesignFilter("cheby2", 2, 1000, 0, 1, 40, 0.0, FilterType::LowPass)));
    EXPECT_TRUE(IsPassThrough(DesignFilter("cheby2", 2, 1000, 0, 1, 40, std::nan(""), FilterType::LowPass)));
}

// The one caller in the system: a Butterworth high-pass of the ambisonic order at the
// compensation frequency.
TEST(DigitalFilterDesigner, NearFieldHighPass)
{
    for (unsigned order = 1; order <= 5; ++order)
    {
        CascadeCoefficients const c =
            DigitalFilterDesigner::DigitalDesign(order, 100, 0, 0, 0, 48000, "highpass", "butterworth");
        EXPECT_EQ(c.GetNumCascades(), (order + 1) / 2);
        EXPECT_NEAR(std::abs(testing::CascadeResponse(c, 100, 48000)), std::sqrt(0.5), 1e-9);
        EXPECT_NEAR(std::abs(testing::CascadeResponse(c, 24000, 48000)), 1.0, 1e-9);
    }
}

} // namespace
} // namespace zsp
