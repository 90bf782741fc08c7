/*
 * Checks the ambisonic encoders mostly through their gain rows: a test builds a panner, moves
 * source 0 to a known direction and compares the row with harmonics worked out independently.
 * Positions are set with Immediate, so the rows read back hold final gains and not values in the
 * middle of a ramp. Panners come as base pointers and are cast to the concrete class by reference,
 * so a factory that returned another class would fail the test with std::bad_cast. Other tests
 * cover the channel counts, messages, texts and one block of real audio, where gains and signal
 * path meet.
 */
#include "hoa/VortaHoaPanning.h"

#include "hoa/VortaHoaHelper.h"
#include "hoa/VortaHoaTestSupport_test.h"
#include "pan/VortaNullPanning.h"
#include "pan/VortaPanTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{

using Vorta::AmbisonicPanning;
using Vorta::HOA2DPanning;
using Vorta::HOA3DPanning;
using Vorta::HoaPanning;
using Vorta::Pan;
using Norm = zsp::SphericalHarmonic::Norm;
using zsp::Immediateness;
using zsp::Point3;

// The caller owns the panner. A refused channel count still gives an object, a null panner, so the
// result can be dereferenced and then tested with isNull.
std::unique_ptr<Pan> makeHoaPan(unsigned int inputs, unsigned int outputs, Pan::Type type)
{
    return std::unique_ptr<Pan>(Pan::Create(inputs, outputs, type, Pan::SubType::Direct));
}

bool isNull(Pan const& p) { return dynamic_cast<Vorta::NullPanning const*>(&p) != nullptr; }

// Builds a one-argument message; the overloads differ in the argument's type, text for names such
// as a normalisation and an integer for an order or a dimension.
zsp::OscMessage hoaMessage(char const* address, char const* text)
{
    zsp::OscMessage m{zsp::OscAddressPattern(address)};
    m.Add(text);
    return m;
}

zsp::OscMessage hoaMessage(char const* address, int value)
{
    zsp::OscMessage m{zsp::OscAddressPattern(address)};
    m.Add(value);
    return m;
}

// Moves source 0 and then reads its row, so the gains reflect the mode, normalisation and listener
// position in force at the call. Settings under test must therefore be made before it. The source
// stays at p afterwards.
std::vector<double> gainsFor(HoaPanning& pan, Point3 const& p)
{
    pan.SetSourcePosition(0, p, Immediateness::Immediate, true);
    return PanTest::row(pan, 0);
}

TEST(VortaHoaPanning, OrdersFromChannelCounts)
{
    struct Case
    {
        Pan::Type type;
        unsigned int outputs;
        int order; // −1: a null panner
    };
    // 16 = (3+1)² and 7 = 2·3+1 both give order 3, and a single output is order 0 in either
    // dimension. 15 and 8 fit neither formula, and zero outputs are refused as well.
    std::vector<Case> const cases = {
        {Pan::Type::Hoa3D, 16, 3}, {Pan::Type::Hoa3D, 1, 0}, {Pan::Type::Hoa3D, 15, -1}, {Pan::Type::Hoa3D, 0, -1},
        {Pan::Type::Hoa2D, 7, 3},  {Pan::Type::Hoa2D, 1, 0}, {Pan::Type::Hoa2D, 8, -1},  {Pan::Type::Hoa2D, 0, -1},
    };
    for (Case const& c : cases)
    {
        std::unique_ptr<Pan> const pan(c.type == Pan::Type::Hoa3D ? HOA3DPanning::Create(2, c.outputs)
                                                                   : HOA2DPanning::Create(2, c.outputs));
        std::string const what = Pan::GetTypeName(c.type).GetStdString() + " " + std::to_string(c.outputs);
        // Compared as a condition, so a valid count that yields a null panner fails just like an
        // invalid one that does not.
        EXPECT_EQ(isNull(*pan), c.order < 0) << what;
        if (c.order >= 0)
        {
            EXPECT_EQ(pan->GetHoaOrder(), static_cast<unsigned int>(c.order)) << what;
            EXPECT_EQ(pan->Is2DPanner(), c.type == Pan::Type::Hoa2D) << what;
        }
        // Holds for null panners too: they keep the output count asked for, even 0.
        EXPECT_EQ(pan->GetNumOutputs(), c.outputs) << what;
    }
    for (unsigned int outputs : {2u, 5u, 0u})
    {
        std::unique_ptr<Pan> const pan(AmbisonicPanning::Create(1, outputs));
        EXPECT_TRUE(isNull(*pan)) << outputs;
    }
    EXPECT_TRUE(makeHoaPan(1, 4, Pan::Type::BFormat)->Is2DPanner() == false);
    EXPECT_TRUE(makeHoaPan(1, 3, Pan::Type::BFormat)->Is2DPanner());
}

TEST(VortaHoaPanning, ThreeDimensionalGainsAreTheScipyHarmonics)
{
    for (Norm const norm : {Norm::SN3D, Norm::N3D})
    {
        auto const pan = makeHoaPan(1, 81, Pan::Type::Hoa3D); // order 8
        auto& hoa = dynamic_cast<HoaPanning&>(*pan);
        hoa.SetEncodingNormalization(norm);
        for (HoaTest::HarmonicRecord const& r : HoaTest::harmonicRecords())
        {
            // The factor 3 puts the source off the unit sphere, so the match also shows that
            // distance does not enter the gains.
            std::vector<double> const g = gainsFor(hoa, HoaTest::fromZenithAzimuth(r.theta, r.phi) * 3.0);
            // The records hold N3D values; SN3D is smaller by √(2n+1), for example by √3 ≈ 1.732
            // at degree 1 and not at all at degree 0.
            double const expected = norm == Norm::N3D ? r.n3d : r.n3d / std::sqrt(2.0 * r.n + 1.0);
            EXPECT_NEAR(g[HoaTest::acn(r.n, r.m)], expected, 1e-10)
                << "Y(" << r.n << "," << r.m << ") " << r.theta << " " << r.phi;
        }
    }
}

TEST(VortaHoaPanning, TwoDimensionalGainsAtElevatedSources)
{
    constexpr double deg = std::numbers::pi / 180.0;
    for (Norm const norm : {Norm::SN2D, Norm::N2D})
    {
        auto const pan = makeHoaPan(1, 5, Pan::Type::Hoa2D);
        auto& hoa = dynamic_cast<HoaPanning&>(*pan);
        hoa.SetEncodingNormalization(norm);
        // N2D scales the components of order 1 and up by √2; the first component is 1 in both
        // normalisations.
        double const k = norm == Norm::N2D ? std::sqrt(2.0) : 1.0;
        for (double elevation : {0.0, 40.0})
            for (double phi : {10.0, -120.0})
            {
                double const e = elevation * deg;
                double const a = phi * deg;
                // The point lies at distance 0.5 with elevation e and azimuth a, counted from +x
                // towards +y.
                std::vector<double> const g =
                    gainsFor(hoa, Point3(std::cos(e) * std::cos(a), std::cos(e) * std::sin(a), std::sin(e)) * 0.5);
                // Expected row: 1, sin a, cos a, sin 2a, cos 2a, the sine ahead of the cosine in
                // each order. An elevated source weakens order l by cos(e)^l: at 40° the factors
                // are about 0.766 and 0.587.
                std::vector<double> expected{1.0};
                for (unsigned int l = 1; l <= 2; ++l)
                {
                    expected.push_back(k * std::pow(std::cos(e), l) * std::sin(l * a));
                    expected.push_back(k * std::pow(std::cos(e), l) * std::cos(l * a));
                }
                PanTest::expectGains(g, expected, 1e-12, "2D elevation " + std::to_string(elevation));
            }
    }
}

TEST(VortaHoaPanning, FirstOrderBFormat)
{
    // 1/√3, the W gain of a horizontal source. With three outputs it leaves 2/3 of the energy to X
    // and Y, hence √(2/3) ≈ 0.816 for a source straight ahead; with four outputs that source gets
    // √2 in Y.
    double const w = 0.5773502691896258;
    auto const three = makeHoaPan(1, 3, Pan::Type::BFormat);
    auto const four = makeHoaPan(1, 4, Pan::Type::BFormat);
    auto& a3 = dynamic_cast<AmbisonicPanning&>(*three);
    auto& a4 = dynamic_cast<AmbisonicPanning&>(*four);
    a3.SetSourcePosition(0, {0, 1, 0}, Immediateness::Immediate, true);
    a4.SetSourcePosition(0, {0, 1, 0}, Immediateness::Immediate, true);
    PanTest::expectGains(PanTest::row(a3, 0), {w, 0.0, 0.8164965809277261}, 1e-15, "3 outputs ahead");
    PanTest::expectGains(PanTest::row(a4, 0), {w, 0.0, 1.4142135623730951, 0.0}, 1e-15, "4 outputs ahead");
    // Up and to the right: X = √2 cos φ cos θ, Z = √2 sin θ; the horizontal form keeps unit energy.
    Point3 const p(1.0, 0.0, 1.0);
    a3.SetSourcePosition(0, p, Immediateness::Immediate, true);
    a4.SetSourcePosition(0, p, Immediateness::Immediate, true);
    // p is at 45° elevation, so cos θ = sin θ = 1/√2 and both X and Z come to √2 · 1/√2 = 1, while
    // W stays at 1/√3.
    PanTest::expectGains(PanTest::row(a4, 0), {w, 1.0, 0.0, 1.0}, 1e-12, "4 outputs up right");
    EXPECT_NEAR(PanTest::energy(PanTest::row(a3, 0)), 1.0, 1e-12);
    // X drops to √(2/3) · 1/√2 = √(1/3), and W rises to √(2/3) to make up the energy that
    // elevation takes from X and Y.
    PanTest::expectGains(PanTest::row(a3, 0), {std::sqrt(1.0 - 1.0 / 3.0), std::sqrt(1.0 / 3.0), 0.0}, 1e-12,
                         "3 outputs up right");
    EXPECT_EQ(a4.GetOutletDescription(3, zsp::PatchCordType()), "Z");
    EXPECT_EQ(a3.GetOutletDescription(0, zsp::PatchCordType()), "W");
    // The index just past the last signal output is the dumpout, so it is 3 here and 4 for the
    // four-output form.
    EXPECT_EQ(a3.GetOutletDescription(3, zsp::PatchCordType()), "dumpout");
    EXPECT_EQ(a4.GetOutletDescription(4, zsp::PatchCordType(1)), "dumpout");
}

TEST(VortaHoaPanning, SourceAtTheListenerReadsAsPlusX)
{
    auto const pan = makeHoaPan(1, 9, Pan::Type::Hoa3D);
    auto& hoa = dynamic_cast<HoaPanning&>(*pan);
    std::vector<double> const atX = gainsFor(hoa, {2, 0, 0});
    std::vector<double> const ahead = gainsFor(hoa, {0, 2, 0});
    // A source at the listener has no direction; it must give exactly the +x row, not NaN or
    // zeros.
    EXPECT_EQ(gainsFor(hoa, {0, 0, 0}), atX);
    // The direction is seen from the listener.
    hoa.SetListenerPosition({1, 1, 0}, Immediateness::Immediate, false);
    EXPECT_EQ(gainsFor(hoa, {1, 1, 0}), atX);
    // (1, 3, 0) seen from (1, 1, 0) is (0, 2, 0), the position that gave the row named ahead.
    PanTest::expectGains(gainsFor(hoa, {1, 3, 0}), ahead, 1e-15);
}

TEST(VortaHoaPanning, NormalisationAndOrderMessages)
{
    auto const pan = makeHoaPan(1, 16, Pan::Type::Hoa3D);
    auto& hoa = dynamic_cast<HoaPanning&>(*pan);
    hoa.SetSourcePosition(0, {0, 1, 0}, Immediateness::Immediate, true);
    PanTest::expectRefused(hoa, hoaMessage("/norm", "SN2D"), "invalid normalization for 3D HOA : \"SN2D\"");
    // A refused name leaves the earlier normalisation in place.
    EXPECT_EQ(hoa.GetEncodingNormalization(), Norm::SN3D);
    EXPECT_TRUE(hoa.ProcessMessage(hoaMessage("/norm", "SN3D"), zsp::MessageFlag::kNotify));
    EXPECT_TRUE(hoa.ProcessMessage(hoaMessage("/norm", "N3D"), zsp::MessageFlag::kNotify));
    EXPECT_EQ(hoa.GetEncodingNormalization(), Norm::N3D);
    // The source has not moved since the message, so the new value shows that the change itself
    // recomputed the gains. The pending gain is read because the change is ramped and the current
    // gain may still be on its way from 1 to √3.
    EXPECT_NEAR(hoa.GetPendingGain(0, 1), std::sqrt(3.0), 1e-12); // Y(1,−1) ahead, recomputed at once
    // The order follows from the 16 outputs, so the message is accepted only as a confirmation: 3
    // passes, 2 is refused.
    EXPECT_TRUE(hoa.ProcessMessage(hoaMessage("/order", 3), zsp::MessageFlag::kNotify));
    PanTest::expectRefused(hoa, hoaMessage("/order", 2), "cannot dynamically change /order");
    PanTest::expectRefused(hoa, hoaMessage("/dimension", 2), "cannot dynamically change /dimension");
    auto const planar = makeHoaPan(1, 5, Pan::Type::Hoa2D);
    PanTest::expectRefused(*planar, hoaMessage("/norm", "N3D"), "invalid normalization for 2D HOA : \"N3D\"");
    // Every name in both dimensions: accepted where the dimension defines it, refused otherwise.
    for (char const* name : {"Unnormalized", "SN3D", "SN2D", "N3D", "N2D", "FuMa", "MaxN"})
        for (Pan* p : {pan.get(), planar.get()})
        {
            // The expected answer comes from the library's own rule, so the loop checks that the
            // panner agrees with it for each name and dimension. The panners keep their state from
            // one name to the next.
            Norm const norm = zsp::SphericalHarmonic::GetNormalization(name);
            bool const valid = zsp::SphericalHarmonic::IsValidNormalizationForDimension(norm, p->Is2DPanner() ? 2 : 3);
            EXPECT_EQ(p->ProcessMessage(hoaMessage("/norm", name), zsp::MessageFlag::kNotify), valid) << name;
            if (valid)
            {
                EXPECT_EQ(p->GetEncodingNormalization(), norm);
            }
            // Runs after refused names too: the encoder must still give finite gains with the
            // normalisation it kept.
            p->SetSourcePosition(0, {0.3, -1, 0.2}, Immediateness::Immediate, true);
            for (double g : PanTest::row(dynamic_cast<HoaPanning&>(*p), 0))
                EXPECT_TRUE(std::isfinite(g)) << name;
        }
}

TEST(VortaHoaPanning, ComputationModes)
{
    auto const pan = makeHoaPan(1, 9, Pan::Type::Hoa3D);
    auto& hoa = dynamic_cast<HoaPanning&>(*pan);
    PanTest::expectThrowsText([&] { hoa.SetHoaComputationMode(zsp::String("x")); }, "invalid mode : \"x\"");
    hoa.SetHoaComputationMode(zsp::String("fast"));
    EXPECT_EQ(hoa.GetHoaEncodingInfos().computationMode, Vorta::HoaEncodingMode::Fast);
    // A mode change takes effect at the source's next update, which gainsFor triggers by setting
    // the position again; reading the row alone could still show gains of the former mode.
    std::vector<double> const fast = gainsFor(hoa, {0, 1, 0});
    hoa.SetHoaComputationMode(Vorta::HoaEncodingMode::Precise);
    PanTest::expectGains(gainsFor(hoa, {0, 1, 0}), fast, 1e-6);
}

TEST(VortaHoaPanning, OutletTextsAndInfos)
{
    auto const pan = makeHoaPan(1, 16, Pan::Type::Hoa3D);
    // Cord type 0 means one outlet per channel, so 0 to 15 are harmonics and 16 is the dumpout.
    // With type 1 a single outlet carries the whole field, and index 1 is already the dumpout.
    EXPECT_EQ(pan->GetOutletDescription(0, zsp::PatchCordType(0)), "output #1 : Y(0,0) (W)");
    EXPECT_EQ(pan->GetOutletDescription(1, zsp::PatchCordType(0)), "output #2 : Y(1,-1) (Y)");
    EXPECT_EQ(pan->GetOutletDescription(16, zsp::PatchCordType(0)), "dumpout");
    EXPECT_EQ(pan->GetOutletDescription(0, zsp::PatchCordType(1)), "output - 3rd order HOA 3D (16 channels ACN)");
    EXPECT_EQ(pan->GetOutletDescription(1, zsp::PatchCordType(1)), "dumpout");
    auto const four = makeHoaPan(1, 4, Pan::Type::Hoa3D);
    EXPECT_EQ(four->GetOutletDescription(0, zsp::PatchCordType(1)), "output - 1st order HOA 3D (4 channels ACN)");
    // A single channel has no ordering to name, so the text drops ACN and uses the singular.
    EXPECT_EQ(Vorta::HoaHelper::getHoaDescription(0, 3, zsp::SphericalHarmonic::Sorting::ACN),
              "0th order HOA 3D (1 channel)");
    EXPECT_EQ(Vorta::HoaHelper::getHoaDescription(2, 2, zsp::SphericalHarmonic::Sorting::ACN),
              "2nd order HOA 2D (5 channels ACN)");
    EXPECT_EQ(Vorta::HoaHelper::GetOutletDescription(0, 3, zsp::PatchCordType(1)), "");

    zsp::StringArray lines;
    pan->PrintInfos(lines);
    std::vector<std::string> text;
    for (zsp::String const& l : lines)
        text.push_back(l.GetStdString());
    // Compared as a whole, so both the wording and the order of the lines are fixed. The nfc lines
    // are printed for a plain encoder as well.
    std::vector<std::string> const expected = {"panning type : hoa3d",         "panning subtype : direct",
                                               "order : 3",                    "encoding norm : SN3D",
                                               "nfc compensation : false",     "nfc high pass : false",
                                               "nfc speakers radius : 1 m",    "computation mode : precise"};
    EXPECT_EQ(text, expected);
}

TEST(VortaHoaPanning, EncodesAudio)
{
    // Two sources, order 1: each output is the sum of the sources times their harmonics.
    auto const pan = makeHoaPan(2, 4, Pan::Type::Hoa3D);
    // The default SN3D makes the gains plain ones: the source ahead feeds W and Y with 1, the one
    // overhead W and Z with 1.
    pan->SetSourcePosition(0, {0, 1, 0}, Immediateness::Immediate, true);
    pan->SetSourcePosition(1, {0, 0, 1}, Immediateness::Immediate, true);
    zsp::AudioBuffer<float> in(2, 16);
    zsp::AudioBuffer<float> out(4, 16);
    for (unsigned int i = 0; i < 16; ++i)
    {
        in.GetChannel(0)[i] = 1.0f;
        in.GetChannel(1)[i] = 0.5f;
    }
    pan->Process(out, in);
    for (unsigned int i = 0; i < 16; ++i)
    {
        // W = 1 · 1 + 0.5 · 1 = 1.5. The first sample is checked too, so a ramp up from zero would
        // fail here.
        EXPECT_FLOAT_EQ(out.GetChannel(0)[i], 1.5f);  // W
        EXPECT_FLOAT_EQ(out.GetChannel(1)[i], 1.0f);  // Y
        EXPECT_FLOAT_EQ(out.GetChannel(2)[i], 0.5f);  // Z
        // An absolute tolerance, because the cosine of a right angle may leave a tiny residue,
        // which a relative comparison with zero would reject.
        EXPECT_NEAR(out.GetChannel(3)[i], 0.0f, 1e-7); // X
    }
}

} // namespace
