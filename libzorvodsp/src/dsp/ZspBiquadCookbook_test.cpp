/*
 * Checks the designs in two ways: against reference coefficients and responses read from a
 * fixture, and against a few values and conventions that can be followed by hand. Design fills the
 * fields of a fresh object and runs the update, and Magnitude evaluates the resulting section at
 * one frequency. The coefficients are compared as the formulas give them, with a0 not divided out.
 */
#include "dsp/ZspBiquadCookbook.h"

#include "dsp/ZspDspFilterFixture_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

using zsp::BiquadCoefficients;
using zsp::BiquadCookbook;
using Type = BiquadCookbook::Type;

namespace
{

// Hands over a0 with the rest, so sections need no normalising first.
double Magnitude(BiquadCoefficients const& c, double f, double fs)
{
    double const b[3] = {c.b0, c.b1, c.b2}, a[3] = {c.a0, c.a1, c.a2};
    return std::abs(zsp::testing::BiquadResponse(b, a, f, fs));
}

// The update comes last because it reads all the fields set before it. The object is returned
// whole, so a test can change further fields and design again.
BiquadCookbook Design(Type type, double fs, double f, double q, double gain)
{
    BiquadCookbook section;
    section.SetSamplerateField(fs);
    section.type = type;
    section.frequency = f;
    section.Q = q;
    section.gain = gain;
    section.updateBiquadCookbook();
    return section;
}

} // namespace

// Every cookbook type at three settings: the coefficients, unnormalised, and the magnitude
// response from scipy's freqz.
TEST(BiquadCookbook, MatchesTheScipyDesigns)
{
    std::map<std::string, Type> const types = {
        {"LowPass", Type::LowPass},     {"HighPass", Type::HighPass}, {"BandPass", Type::BandPass},
        {"BandPassPeak", Type::BandPassPeak}, {"Notch", Type::Notch},  {"AllPass", Type::AllPass},
        {"PeakingEQ", Type::PeakingEQ}, {"LowShelf", Type::LowShelf}, {"HighShelf", Type::HighShelf},
    };
    auto const records = zsp::testing::LoadDspFilterFixture("cookbook");
    // Nine types at three settings each. Without this check an empty fixture would pass, as the
    // loop would run no comparison.
    ASSERT_EQ(records.size(), 27u);
    for (auto const& record : records)
    {
        double const fs = record.Number(2);
        // The header holds the type name at 1, then the rate, frequency, Q and gain. at() throws
        // for an unknown name, so a misspelt record cannot pass unnoticed.
        BiquadCookbook const s = Design(types.at(record.header[1]), fs, record.Number(3), record.Number(4), record.Number(5));
        std::vector<double> const& ba = record.Values("ba");
        double const got[6] = {s.coefficients.b0, s.coefficients.b1, s.coefficients.b2,
                               s.coefficients.a0, s.coefficients.a1, s.coefficients.a2};
        // The tolerance is absolute near 0 and relative for large values, so it also works for the
        // band-pass b1, which is 0.
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(got[i], ba[i], 1e-12 * (1.0 + std::fabs(ba[i]))) << record.header[1] << " " << fs << " " << i;
        std::vector<double> const& mag = record.Values("mag");
        // The list alternates frequency and expected magnitude.
        for (std::size_t i = 0; i + 1 < mag.size(); i += 2)
            EXPECT_NEAR(Magnitude(s.coefficients, mag[i], fs), mag[i + 1], 1e-9 * (1.0 + mag[i + 1]))
                << record.header[1] << " at " << mag[i] << " Hz";
    }
}

TEST(BiquadCookbook, WorkedValuesAndConventions)
{
    double const q = 1.0 / std::sqrt(2.0);
    BiquadCoefficients const lp = Design(Type::LowPass, 48000, 1000, q, 0).coefficients;
    // alpha = 0.1305262/√2 = 0.0922960, which gives a0 = 1.0922960 and a2 = 0.9077040; b1 is 1 −
    // cos w0.
    double const lpExpected[6] = {0.0042776, 0.0085551, 0.0042776, 1.0922960, -1.9828897, 0.9077040};
    BiquadCoefficients const peq = Design(Type::PeakingEQ, 48000, 1000, q, 6).coefficients;
    // The same alpha with A = 10^(6/40) = 1.4125: b0 = 1 + 0.1303715 and a0 = 1 + 0.0653405.
    double const peqExpected[6] = {1.1303715, -1.9828897, 0.8696285, 1.0653405, -1.9828897, 0.9346595};
    double const lpGot[6] = {lp.b0, lp.b1, lp.b2, lp.a0, lp.a1, lp.a2};
    double const peqGot[6] = {peq.b0, peq.b1, peq.b2, peq.a0, peq.a1, peq.a2};
    for (int i = 0; i < 6; ++i)
    {
        // Half a unit in the seventh decimal, the precision to which the expected values are
        // written.
        EXPECT_NEAR(lpGot[i], lpExpected[i], 5e-8) << i;
        EXPECT_NEAR(peqGot[i], peqExpected[i], 5e-8) << i;
    }

    // The gain multiplies the low-pass; the all-pass ignores it.
    EXPECT_NEAR(Magnitude(Design(Type::LowPass, 48000, 1000, q, 6).coefficients, 0, 48000), std::pow(10.0, 0.3), 1e-12);
    // Below, at and above the design frequency.
    for (double f : {10.0, 1000.0, 20000.0})
        EXPECT_NEAR(Magnitude(Design(Type::AllPass, 48000, 1000, 2.0, 12).coefficients, f, 48000), 1.0, 1e-12);
    // Shelves at 0 dB: numerator equal to denominator, whatever the slope.
    for (Type shelf : {Type::LowShelf, Type::HighShelf})
        for (double s : {0.3, 1.0, 4.0})
        {
            BiquadCoefficients const c = Design(shelf, 44100, 300, s, 0).coefficients;
            // A is exactly 1 at 0 dB, so the A − 1 terms vanish and both sides come to 2 + k,
            // −4·c, 2 − k. That is why exact equality can be asked for.
            EXPECT_EQ(c, BiquadCoefficients(c.a0, c.a1, c.a2, c.a0, c.a1, c.a2)) << s;
        }

    // The added types.
    EXPECT_EQ(Design(Type::Gain, 48000, 1000, 1, -6).coefficients,
              BiquadCoefficients(std::pow(10.0, -6.0 / 20.0), 0, 0, 1, 0, 0));
    BiquadCookbook shelving = Design(Type::DoubleShelving, 48000, 1000, 1, 0);
    shelving.shelving.Gl = 6;
    shelving.shelving.Gm = -3;
    shelving.shelving.Gh = 3;
    // Design has already run with the default shelving record, so the new gains need a second
    // update.
    shelving.updateBiquadCookbook();
    EXPECT_EQ(shelving.coefficients, zsp::HLShelf::ComputeTaps(shelving.shelving, 48000));
    // 12 and 40 have no enumerator and must behave like Null; the 6 dB must not show either.
    for (int t : {11, 12, 40})
        EXPECT_EQ(Design(static_cast<Type>(t), 48000, 1000, 1, 6).coefficients, BiquadCoefficients()) << t;

    // No update is called here: construction alone has to leave a usable pass-through section.
    BiquadCookbook const fresh;
    EXPECT_EQ(fresh.type, Type::Null);
    EXPECT_EQ(fresh.samplerate, 44100.0);
    EXPECT_EQ(fresh.frequency, 1000.0);
    EXPECT_EQ(fresh.coefficients, BiquadCoefficients());
}
