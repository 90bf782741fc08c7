#include "hoa/VortaNFCHoaFilters.h"

#include "hoa/VortaNFCHoaFixture_test.h"

#include "filterdesign/ZspFilterDesigner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>

namespace
{

using Vorta::NFCHoaFilterBank;
using Vorta::NFCHoaFilterModeling;
using Vorta::NFCHoaHighPass;

// |H(e^{jω})| of a cascade of sections b0 b1 b2 / a0 a1 a2.
double magnitude(zsp::CascadeCoefficients const& cascade, double frequency, double rate)
{
    std::complex<double> const z1 = std::polar(1.0, -2.0 * std::numbers::pi * frequency / rate);
    std::complex<double> h = 1.0;
    for (unsigned long i = 0; i < cascade.GetNumCascades(); ++i)
    {
        zsp::BiquadCoefficients const& s = cascade.GetCascade(i);
        h *= (s.b0 + s.b1 * z1 + s.b2 * z1 * z1) / (s.a0 + s.a1 * z1 + s.a2 * z1 * z1);
    }
    return std::abs(h);
}

NFCHoaFilterModeling model(unsigned int order, double rate, double source, double radius)
{
    NFCHoaFilterModeling m(order);
    m.setSamplerate(rate);
    m.setSourceDistance(source);
    m.setSpeakerRadius(radius);
    m.update();
    return m;
}

TEST(VortaNFCHoaFilters, SectionsOfOrdersOneAndTwo)
{
    NFCHoaFilterModeling const one = model(1, 44100.0, 1.0, 1.5);
    ASSERT_EQ(one.zeroSections.Size(), 3u);
    EXPECT_NEAR(one.zeroSections[0], 1.0038912, 1e-7);
    EXPECT_NEAR(one.zeroSections[1], -0.9961088, 1e-7);
    EXPECT_EQ(one.zeroSections[2], 0.0);
    EXPECT_NEAR(one.poleSections[0], 1.0025941, 1e-7);
    EXPECT_NEAR(one.poleSections[1], -0.9974059, 1e-7);
    EXPECT_NEAR(magnitude(one.cascade, 0.0, 44100.0), 1.5, 1e-9);
    EXPECT_NEAR(magnitude(one.cascade, 22050.0, 44100.0), 1.0, 1e-12);

    NFCHoaFilterModeling const two = model(2, 44100.0, 1.0, 1.5);
    ASSERT_EQ(two.zeroSections.Size(), 3u);
    EXPECT_NEAR(two.zeroSections[0], 1.0117189, 1e-7);
    EXPECT_NEAR(two.zeroSections[1], -1.9999092, 1e-7);
    EXPECT_NEAR(two.zeroSections[2], 0.9883720, 1e-7);
    // Odd orders end with one first-order section, even ones have only second-order sections.
    NFCHoaFilterModeling const three = model(3, 48000.0, 0.7, 1.0);
    ASSERT_EQ(three.zeroSections.Size(), 6u);
    EXPECT_EQ(three.zeroSections[5], 0.0);
    EXPECT_NE(three.zeroSections[2], 0.0);
}

TEST(VortaNFCHoaFilters, ResponsesMatchScipyBilinearTransform)
{
    for (NFCHoaFixture::Case const& c : NFCHoaFixture::kCases)
    {
        NFCHoaFilterModeling const m = model(c.order, c.samplerate, c.sourceDistance, c.speakerRadius);
        for (std::size_t k = 0; k < c.frequencies.size(); ++k)
            EXPECT_NEAR(magnitude(m.cascade, c.frequencies[k], c.samplerate), c.magnitudes[k],
                        1e-7 * std::max(1.0, c.magnitudes[k]))
                << "order " << c.order << " at " << c.frequencies[k] << " Hz";
        // The closed forms: (R/r)^n at 0 Hz, 1 at the Nyquist frequency.
        EXPECT_NEAR(magnitude(m.cascade, 0.0, c.samplerate), std::pow(c.speakerRadius / c.sourceDistance, c.order),
                    1e-7 * std::pow(c.speakerRadius / c.sourceDistance, c.order));
        EXPECT_NEAR(magnitude(m.cascade, c.samplerate / 2.0, c.samplerate), 1.0, 1e-9);
    }
}

TEST(VortaNFCHoaFilters, DistancesClampAndEqualDistancesAreFlat)
{
    NFCHoaFilterModeling m = model(4, 48000.0, 1.3, 1.3);
    for (unsigned int i = 0; i < m.zeroSections.Size(); ++i)
        EXPECT_EQ(m.zeroSections[i], m.poleSections[i]);
    m.setSourceDistance(0.05);
    EXPECT_EQ(m.sourceDistance, 0.2);
    EXPECT_TRUE(m.zerosDirty);
    m.update();
    m.setSourceDistance(0.1); // still 0.2 m: nothing to recompute
    EXPECT_FALSE(m.zerosDirty);
    m.setSourceDistance(std::nan(""));
    EXPECT_EQ(m.sourceDistance, 0.2);
    m.setSpeakerRadius(-3.0);
    EXPECT_EQ(m.speakerRadius, 0.2);
    // The same rate again (DSP started again) designs nothing: no cross-fade to the same filter.
    m.update();
    m.setSamplerate(48000.0);
    EXPECT_FALSE(m.zerosDirty || m.polesDirty);
    m.setSamplerate(44100.0);
    EXPECT_TRUE(m.zerosDirty && m.polesDirty);

    // After a rate change a source at the loudspeaker radius stays flat.
    NFCHoaFilterModeling flat = model(3, 44100.0, 1.0, 1.0);
    flat.setSamplerate(96000.0);
    flat.update();
    for (double f : {0.0, 50.0, 1000.0, 48000.0})
        EXPECT_NEAR(magnitude(flat.cascade, f, 96000.0), 1.0, 1e-12);

    // Orders without a root table are flat.
    NFCHoaFilterModeling const high = model(41, 48000.0, 0.3, 1.0);
    EXPECT_EQ(high.cascade.GetNumCascades(), 21u);
    EXPECT_NEAR(magnitude(high.cascade, 0.0, 48000.0), 1.0, 1e-12);
}

TEST(VortaNFCHoaFilters, BankFiltersEveryOrderFromOneInput)
{
    NFCHoaFilterBank bank(2);
    bank.SetSamplerate(48000.0);
    bank.SetMaxBlockSize(256);
    for (unsigned int n = 1; n <= 2; ++n)
    {
        bank.GetModel(n).setSourceDistance(0.5);
        bank.GetModel(n).setSpeakerRadius(1.0);
    }
    bank.updateFilters(zsp::Immediateness::Immediate);
    zsp::AudioBuffer<float> in(1, 256);
    zsp::AudioBuffer<float> out(3, 256);
    // A step: the last samples settle near the DC gains 1, 2, 4.
    for (int block = 0; block < 40; ++block)
    {
        for (unsigned int i = 0; i < 256; ++i)
            in.GetChannel(0)[i] = 1.0f;
        bank.Process(out, in);
    }
    EXPECT_FLOAT_EQ(out.GetChannel(0)[255], 1.0f);
    EXPECT_NEAR(out.GetChannel(1)[255], 2.0f, 1e-3);
    EXPECT_NEAR(out.GetChannel(2)[255], 4.0f, 1e-2);

    NFCHoaFilterBank none(0);
    EXPECT_EQ(none.GetNumOutputs(), 1u);
    zsp::AudioBuffer<float> one(1, 256);
    none.Process(one, in);
    EXPECT_EQ(one.GetChannel(0)[7], 1.0f);
}

TEST(VortaNFCHoaFilters, HighPassCutoffsFollowTheDistance)
{
    EXPECT_NEAR(Vorta::NFCHoa::HighPassCutoff(1, 3, 1.0), 97.99, 5e-3);
    EXPECT_NEAR(Vorta::NFCHoa::HighPassCutoff(3, 3, 1.0), 212.48, 5e-3);
    EXPECT_NEAR(Vorta::NFCHoa::HighPassCutoff(1, 2, 1.0), 77.12, 5e-3);
    EXPECT_NEAR(Vorta::NFCHoa::HighPassCutoff(3, 2, 1.0), 185.74, 5e-3);
    EXPECT_NEAR(Vorta::NFCHoa::HighPassCutoff(2, 3, 0.2), 776.18, 5e-3);
    EXPECT_EQ(Vorta::NFCHoa::HighPassCutoff(2, 4, 1.0), 0.0);

    // Order 2 in 3-D at 0.2 m: a second-order Butterworth, −3 dB at 776.18 Hz, (f/fc)² below.
    NFCHoaHighPass hp(2, 3);
    hp.SetSamplerate(48000.0);
    hp.distance = 0.2;
    hp.updateTaps(Vorta::NFCHoa::HighPassCutoff(2, 3, 0.2), zsp::Immediateness::Immediate);
    ASSERT_EQ(hp.GetDesign().GetNumCascades(), 1u);
    double const fc = 776.18;
    EXPECT_NEAR(magnitude(hp.GetDesign(), fc, 48000.0), std::sqrt(0.5), 1e-3);
    EXPECT_NEAR(magnitude(hp.GetDesign(), 24000.0, 48000.0), 1.0, 1e-9);
    EXPECT_NEAR(magnitude(hp.GetDesign(), 0.0, 48000.0), 0.0, 1e-9);
    // A sample-rate change redesigns the filter at once for the same cut-off.
    hp.SetSamplerate(96000.0);
    EXPECT_NEAR(magnitude(hp.GetDesign(), fc, 96000.0), std::sqrt(0.5), 1e-3);
}

// The closed-form high-pass is the general filter designer's Butterworth high-pass (an
// independent computation: state space, band transformation, bilinear transform, zeros and poles,
// second-order sections): the same sections in the same order (the designer puts the whole gain
// in the first one, the closed form gives each the gain 1 at the Nyquist frequency), so the same
// response, for every order the reverberator's panners reach (3-D up to 7, 2-D up to 31) over
// the distances and rates they meet, cut-offs clamped alike.
TEST(VortaNFCHoaFilters, ClosedFormHighPassIsTheDesignersButterworth)
{
    int compared = 0;
    for (double const rate : {44100.0, 48000.0, 96000.0})
        for (unsigned int dimension : {2u, 3u})
            for (unsigned int order = 1; order <= (dimension == 3 ? 7u : 31u); ++order)
                for (double const distance : {0.2, 0.5, 1.37, 4.0, 30.0, 1000.0})
                {
                    SCOPED_TRACE(std::to_string(rate) + " Hz, dimension " + std::to_string(dimension) + ", order " +
                                 std::to_string(order) + ", " + std::to_string(distance) + " m");
                    double const cutoff = Vorta::NFCHoa::HighPassCutoff(order, dimension, distance);
                    zsp::CascadeCoefficients const designed = zsp::DigitalFilterDesigner::DigitalDesign(
                        order, cutoff, 0.0, 0.0, 0.0, rate, "highpass", "butterworth");
                    zsp::CascadeCoefficients closed;
                    closed.SetNumCascades((order + 1) / 2);
                    Vorta::NFCHoa::DesignButterworthHighPass(closed, order, cutoff, rate);
                    // The designer gives up (one pass-through section) where its conversions lose
                    // the poles nearest the unit circle; the closed form does not need them.
                    if (designed.GetNumCascades() == 1 && order > 2)
                        continue;
                    ASSERT_EQ(designed.GetNumCascades(), closed.GetNumCascades());
                    for (unsigned long i = 0; i < closed.GetNumCascades(); ++i)
                    {
                        zsp::BiquadCoefficients const& c = closed.GetCascade(i);
                        zsp::BiquadCoefficients const& d = designed.GetCascade(i);
                        EXPECT_EQ(c.a0, 1.0);
                        // (The designer's eigenvalues lose about 1e-8 at the highest orders.)
                        EXPECT_NEAR(c.a1, d.a1 / d.a0, 1e-7) << "section " << i;
                        EXPECT_NEAR(c.a2, d.a2 / d.a0, 1e-7) << "section " << i;
                        // Numerators: the same zeros (z = 1), gain 1 at the Nyquist frequency.
                        EXPECT_NEAR(c.b1 / c.b0, d.b1 / d.b0, 1e-9) << "section " << i;
                        EXPECT_NEAR(c.b2 / c.b0, d.b2 / d.b0, 1e-9) << "section " << i;
                    }
                    double const nyquistEdge = std::min(22050.0, 0.999 * rate / 2.0);
                    double const fc = std::clamp(cutoff, 10.0, nyquistEdge);
                    for (double const f : {0.5 * fc, fc, 2.0 * fc, 0.45 * rate})
                        EXPECT_NEAR(magnitude(closed, f, rate), magnitude(designed, f, rate),
                                    1e-7 * std::max(1.0, magnitude(designed, f, rate)))
                            << f << " Hz";
                    EXPECT_NEAR(magnitude(closed, fc, rate), std::sqrt(0.5), 1e-9);
                    EXPECT_NEAR(magnitude(closed, rate / 2.0, rate), 1.0, 1e-12);
                    ++compared;
                }
    EXPECT_GT(compared, 500);
}

} // namespace
