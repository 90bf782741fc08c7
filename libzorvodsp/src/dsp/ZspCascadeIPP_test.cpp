/*
 * Tests the cascade from outside: its output against reference data, its behaviour with no
 * sections, changes of the section count, the OSC message with its state and documentation, and
 * allocation while processing. Coefficients in the hand-written cases are mostly powers of two, so
 * those results are exact in single precision and are compared for equality, while the reference
 * data gets a tolerance.
 */
#include "dsp/ZspCascadeIPP.h"

#include "dsp/ZspDspFilterFixture_test.h"
#include "memory/ZspAllocationCounter.h"
#include "osc/ZspOscMessage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using zsp::BiquadCoefficients;
using zsp::CascadeIPP;
using zsp::MessageFlag;
using zsp::OscMessage;
using zsp::String;

namespace
{

// Builds the message from one line of text, the address first and its arguments after it.
OscMessage CascadeMessage(char const* line) { return OscMessage::CreateFromText(String(line)); }

} // namespace

// Butterworth, Chebyshev, elliptic and very low high-pass designs against scipy's sosfilt (double
// precision), in blocks of 64, in place and not. Single-precision coefficients and arithmetic of
// these high-Q and low-frequency sections stay within 2e-4 of the peak (a float simulation of
// the same recursion reaches 1.2e-4); the bit-exact recursion is the kernel's own test.
TEST(CascadeIPP, MatchesScipySosfilt)
{
    // The count is asserted, so a fixture with missing records cannot let the loop below pass with
    // too few comparisons.
    auto const records = zsp::testing::LoadDspFilterFixture("sosfilt");
    ASSERT_EQ(records.size(), 4u);
    for (auto const& record : records)
    {
        std::vector<double> const& sos = record.Values("sos");
        std::vector<double> const& x = record.Values("x");
        std::vector<double> const& y = record.Values("y");
        // The reference lists six values per section, b0 b1 b2 a0 a1 a2, the layout
        // SetCoefficients takes, so they go in unchanged.
        unsigned long const sections = sos.size() / 6;
        // The tolerance scales with the largest output magnitude, so loud and quiet records are
        // held to the same relative error.
        double peak = 0.0;
        for (double v : y)
            peak = std::max(peak, std::fabs(v));
        for (bool inPlace : {false, true})
        {
            // A new filter for each pass, so the in-place run does not start with the memory of
            // the run before it.
            CascadeIPP f(sections);
            EXPECT_EQ(f.GetNumCoefficients(), 6 * sections);
            f.SetCoefficients(zsp::VectorSpan<double const>(sos.data(), sos.size()));
            std::vector<float> in(x.begin(), x.end()), out(in.size());
            for (std::size_t start = 0; start < in.size(); start += 64)
            {
                // The last block may be shorter: 100 samples would run as 64 and 36. The filter is
                // not cleared between blocks, so memory lost at a boundary would show as a
                // deviation.
                std::size_t const n = std::min<std::size_t>(64, in.size() - start);
                if (inPlace)
                    f.Process(in.data() + start, in.data() + start, n);
                else
                    f.Process(out.data() + start, in.data() + start, n);
            }
            std::vector<float> const& result = inPlace ? in : out;
            for (std::size_t k = 0; k < y.size(); ++k)
                ASSERT_NEAR(result[k], y[k], 2e-4 * peak) << record.header[1] << " sample " << k;
        }
    }
}

TEST(CascadeIPP, WithoutSectionsTheInputPasses)
{
    CascadeIPP f(0);
    EXPECT_EQ(f.GetNumCoefficients(), 0u);
    float in[3] = {1.0f, 2.0f, 3.0f}, out[3] = {0.0f, 0.0f, 0.0f};
    f.Process(out, in, 3);
    EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{1.0f, 2.0f, 3.0f}));
    // out still holds the copy 1 2 3 from the call before, so adding the input doubles it.
    f.ProcessAdding(out, in, 3);
    EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{2.0f, 4.0f, 6.0f}));
    // The message is still sent without sections, as an address with no arguments.
    EXPECT_EQ(f.GetCurrentStateAsOscBundle(false).ToString(String("|")), "/cascades");
}

TEST(CascadeIPP, SectionCountAndSingleSections)
{
    CascadeIPP f(3);
    f.SetCascade(0, BiquadCoefficients(2, 0, 0, 2, -1, 0)); // stored normalised
    EXPECT_EQ(f.GetCoefficients().GetCascade(0), BiquadCoefficients(1, 0, 0, 1, -0.5, 0));
    // Going from three sections to one keeps the first; going up to two afterwards must add a
    // pass-through section and not bring back an old one.
    f.SetNumCascades(1);
    ASSERT_EQ(f.GetNumCascades(), 1u);
    EXPECT_EQ(f.GetCoefficients().GetCascade(0), BiquadCoefficients(1, 0, 0, 1, -0.5, 0));
    f.SetNumCascades(2);
    EXPECT_EQ(f.GetCoefficients().GetCascade(1), BiquadCoefficients());
    f.SetCascade(1, BiquadCoefficients(3, 0, 0, 1, 0, 0));
    // A unit impulse through the pole at 0.5 and then the gain of 3 gives 3, 1.5, 0.75 and so on,
    // 3 · 2^−n.
    std::vector<float> x(6, 0.0f), y(6);
    x[0] = 1.0f;
    f.Process(y.data(), x.data(), 6);
    for (int n = 0; n < 6; ++n)
        EXPECT_EQ(y[n], 3.0f * std::ldexp(1.0f, -n));

    // Loading any section restarts every section's memory.
    f.Process(y.data(), x.data(), 1);
    // The impulse just processed left the first section's memory non-zero. Reloading the second
    // section, even with equal values, must clear it, or the silence below would come out as a
    // decaying tail.
    f.SetCascade(1, BiquadCoefficients(3, 0, 0, 1, 0, 0));
    std::vector<float> zeros(3, 0.0f), out(3, 1.0f);
    f.Process(out.data(), zeros.data(), 3);
    EXPECT_EQ(out, zeros);
}

TEST(CascadeIPP, CascadesMessageAndState)
{
    CascadeIPP f(2);
    MessageFlag const flag;
    // 10 numbers: both sections (b0 b1 b2 a1 a2, a0 = 1).
    EXPECT_TRUE(f.ProcessMessage(CascadeMessage("/cascades 1 0.5 0.25 -0.5 0.125 2 0 0 0.25 0"), flag));
    EXPECT_EQ(f.GetCoefficients().GetCascade(0), BiquadCoefficients(1, 0.5, 0.25, 1, -0.5, 0.125));
    EXPECT_EQ(f.GetCoefficients().GetCascade(1), BiquadCoefficients(2, 0, 0, 1, 0.25, 0));
    // The state has the form the message came in, so sending it back restores the same sections.
    EXPECT_EQ(f.GetCurrentStateAsOscBundle(false).ToString(String("|")),
              "/cascades 1 0.5 0.25 -0.5 0.125 2 0 0 0.25 0");

    // 15 numbers: the first two groups; the count stays.
    EXPECT_TRUE(f.ProcessMessage(CascadeMessage("/cascades 1 0 0 0 0 4 0 0 0 0 9 9 9 0 0"), flag));
    EXPECT_EQ(f.GetNumCascades(), 2u);
    EXPECT_EQ(f.GetCoefficients().GetCascade(1), BiquadCoefficients(4, 0, 0, 1, 0, 0));

    // 7 numbers, or a symbol: not handled, nothing changes.
    for (char const* line : {"/cascades 1 2 3 4 5 6 7", "/cascades 1 0 0 0 0 x 0 0 0 0", "/cascades"})
        EXPECT_FALSE(f.ProcessMessage(CascadeMessage(line), flag)) << line;
    EXPECT_EQ(f.GetCoefficients().GetCascade(1), BiquadCoefficients(4, 0, 0, 1, 0, 0));

    // Any address that starts with "/cascades"; sections past a shorter list become pass-through.
    EXPECT_TRUE(f.ProcessMessage(CascadeMessage("/cascades/maxmsp 0.5 0 0 0 0"), flag));
    // Five numbers make one section: section 0 takes it and section 1 loses its gain of 4.
    EXPECT_EQ(f.GetCoefficients().GetCascade(0), BiquadCoefficients(0.5, 0, 0, 1, 0, 0));
    EXPECT_EQ(f.GetCoefficients().GetCascade(1), BiquadCoefficients());
    // This address is shorter than "/cascades" and so does not start with it.
    EXPECT_FALSE(f.ProcessMessage(CascadeMessage("/cascade 1 0 0 0 0"), flag));

    // Common and "/dsp" messages.
    EXPECT_TRUE(f.ProcessMessage(CascadeMessage("/dsp/mute 1"), flag));
    EXPECT_TRUE(f.IsMuted());

    zsp::OscDocumentation const doc = f.GetOscDocumentation(false);
    // With false passed, the one entry is the cascade's own.
    ASSERT_EQ(doc.GetNumEntries(), 1u);
    EXPECT_EQ(doc.GetEntry(0).ToString(), "/cascades [number][number]... : set the filters coefficients");
    EXPECT_EQ(doc.GetEntry(0).title, "set coefficients");
}

TEST(CascadeIPP, ProcessingAllocatesNothing)
{
    CascadeIPP f(8);
    // The work buffer gets its size here, and the vectors below are made before the counter, so
    // none of this setup falls into the counted stretch.
    f.SetMaxBlockSize(64);
    std::vector<float> x(64, 0.25f), y(64);
    zsp::testing::AllocationCounter counter;
    for (int block = 0; block < 8; ++block)
    {
        f.Process(y.data(), x.data(), 64);
        // Adding is counted as well, since it takes the path through the work buffer.
        f.ProcessAdding(y.data(), x.data(), 64);
    }
    EXPECT_EQ(counter.GetCount(), 0u);
}
