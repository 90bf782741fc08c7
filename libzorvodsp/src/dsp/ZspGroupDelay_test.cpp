/*
 * Checks phase unwrapping, the transfer-function conversions and the group delay against worked
 * values and a fixture file. Small helpers turn std::vector literals into the library's containers
 * and back, so that whole results can be compared at once. The group delay tests go through the
 * setters and Process, and so exercise the conversions as well. The worked grid test carries one
 * GroupDelay object through all its steps, and the later ones rely on the state left by the
 * earlier ones.
 */
#include "dsp/ZspGroupDelay.h"
#include "dsp/ZspPhaseUnwrap.h"
#include "filterdesign/ZspTransferFunctionConversions.h"

#include "common/ZspConsoleLogCapture.h"
#include "common/ZspExceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace zsp
{
namespace
{

constexpr double pi = std::numbers::pi;

std::vector<double> Std(Vector<double> const& v)
{
    return std::vector<double>(v.begin(), v.end());
}

Vector<double> Vec(std::vector<double> const& values)
{
    Vector<double> v(values.size());
    for (unsigned long i = 0; i < values.size(); ++i)
        v[i] = values[i];
    return v;
}

// Each inner row must hold six values in the order b0 b1 b2 a0 a1 a2, the order in which
// GroupDelay reads its matrix rows.
CascadeCoefficients Cascade(std::vector<std::vector<double>> const& rows)
{
    CascadeCoefficients cascade;
    cascade.SetNumCascades(rows.size());
    for (unsigned long i = 0; i < rows.size(); ++i)
    {
        BiquadCoefficients& s = cascade.GetCascade(i);
        s.b0 = rows[i][0];
        s.b1 = rows[i][1];
        s.b2 = rows[i][2];
        s.a0 = rows[i][3];
        s.a1 = rows[i][4];
        s.a2 = rows[i][5];
    }
    return cascade;
}

// Passes only if f throws an Exception whose message equals the text exactly. A normal return is
// recorded as a failure, and an unrelated exception type leaves this function uncaught.
template <class F>
void ExpectThrows(F&& f, char const* message)
{
    testing::ConsoleLogCapture capture;
    try
    {
        f();
        ADD_FAILURE() << "no exception, expected " << message;
    }
    catch (Exception const& e)
    {
        EXPECT_EQ(e.GetMessage(), String(message));
    }
}

TEST(PhaseUnwrap, CorrectsStepsFromTheCutoffOn)
{
    PhaseUnwrap<double> unwrap;
    struct Case
    {
        std::vector<double> in;
        double cutoff;
        std::vector<double> expected;
    };
    // In the first case the step from 3 to 6.5 is 3.5, above π, so one turn comes off; in the
    // second no step exceeds π. The fourth jumps by 4π and must lose both turns in a single step.
    for (Case const& c : {Case{{0, 3, 6.5}, pi, {0, 3, 6.5 - 2 * pi}},
                          Case{{0, 1, 2, 2.5}, pi, {0, 1, 2, 2.5}},
                          Case{{0, pi, 0, -pi}, pi, {0, pi, 0, -pi}}, // exactly ±π keeps its sign
                          Case{{0.5, 0.5 + 4 * pi}, pi, {0.5, 0.5}},
                          Case{{1.25}, pi, {1.25}}})
    {
        std::vector<double> out(c.in.size(), -99);
        unwrap.Process(out.data(), c.in.data(), c.in.size(), c.cutoff);
        ASSERT_EQ(out.size(), c.expected.size());
        for (unsigned long i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i], c.expected[i], 1e-12) << i;
        // In place gives the same.
        std::vector<double> inPlace = c.in;
        unwrap.Process(inPlace.data(), inPlace.data(), inPlace.size(), c.cutoff);
        EXPECT_EQ(inPlace, out);
    }
    double untouched = 7.0;
    unwrap.Process(&untouched, &untouched, 0, pi);
    EXPECT_EQ(untouched, 7.0);
}

TEST(PhaseUnwrap, UnwrapsAWrappedRamp)
{
    // A linear phase of -0.9 rad per step, wrapped into (-π, π], comes back as the ramp.
    std::vector<double> wrapped(40), ramp(40);
    for (unsigned i = 0; i < 40; ++i)
    {
        // Each step is shorter than π, so the unwrapping has just one answer. At i = 4 the ramp is
        // -3.6 and the wrapped value about 2.683, a jump of about +5.38 that has to be undone.
        ramp[i] = -0.9 * i;
        wrapped[i] = std::remainder(ramp[i], 2 * pi);
    }
    PhaseUnwrap<double> unwrap;
    unwrap.Process(wrapped.data(), wrapped.data(), wrapped.size(), pi);
    for (unsigned i = 0; i < 40; ++i)
        EXPECT_NEAR(wrapped[i], ramp[i], 1e-12) << i;
}

TEST(TransferFunctionConversions, EqualLengths)
{
    Vector<double> b, a;
    // The result is as if the shorter side were padded with zeros and the trailing zeros common to
    // both were dropped: 1 2 0 over 1 0 0 becomes 1 2 over 1 0.
    TransferFunctionToZeroPole::eqtflength(b, a, Vec({1, 2}), Vec({1, 0, 0}));
    EXPECT_EQ(Std(b), (std::vector<double>{1, 2}));
    EXPECT_EQ(Std(a), (std::vector<double>{1, 0}));
    TransferFunctionToZeroPole::eqtflength(b, a, Vec({0, 0, 0}), Vec({1, 0, 0}));
    EXPECT_EQ(Std(b), (std::vector<double>{0}));
    EXPECT_EQ(Std(a), (std::vector<double>{1}));
    TransferFunctionToZeroPole::eqtflength(b, a, Vec({}), Vec({-1, 0.5}));
    EXPECT_EQ(Std(b), (std::vector<double>{0, 0}));
    EXPECT_EQ(Std(a), (std::vector<double>{-1, 0.5}));
    for (std::vector<double> const& bad : {std::vector<double>{0, 0}, {-1, 0}, {}})
    {
        // b is preset to 9, so a refusal that still wrote to it would show.
        b = Vec({9});
        ExpectThrows([&] { TransferFunctionToZeroPole::eqtflength(b, a, Vec({1}), Vec(bad)); },
                     "error in eqtflength");
        EXPECT_EQ(Std(b), std::vector<double>{9}); // untouched
    }
}

TEST(TransferFunctionConversions, ZerosPolesAndGain)
{
    ComplexArray<double> zeros, poles;
    double gain = -7;
    // Three refused pairs: failure is reported by the return value alone, gain keeps its -7 and
    // both arrays stay empty.
    EXPECT_FALSE(TransferFunctionToZeroPole::Process(zeros, poles, gain, Vec({0, 0, 1}), Vec({1, 0.5})));
    EXPECT_FALSE(TransferFunctionToZeroPole::Process(zeros, poles, gain, Vec({1}), Vec({0, 1})));
    EXPECT_FALSE(TransferFunctionToZeroPole::Process(zeros, poles, gain, Vec({}), Vec({1})));
    EXPECT_EQ(gain, -7);
    EXPECT_TRUE(zeros.IsEmpty() && poles.IsEmpty());

    // The numerator 2z + 4 has its root at -2, and the gain is the ratio of the leading
    // coefficients, 2 / 1.
    ASSERT_TRUE(TransferFunctionToZeroPole::Process(zeros, poles, gain, Vec({2, 4}), Vec({1, 0.5, 0})));
    ASSERT_EQ(zeros.Size(), 1u);
    EXPECT_NEAR(zeros[0].Real(), -2.0, 1e-12);
    EXPECT_NEAR(zeros[0].Imag(), 0.0, 1e-12);
    ASSERT_EQ(poles.Size(), 2u); // z^2 + 0.5 z: 0 and -0.5
    double const p0 = poles[0].Real(), p1 = poles[1].Real();
    EXPECT_NEAR(std::min(p0, p1), -0.5, 1e-12);
    EXPECT_NEAR(std::max(p0, p1), 0.0, 1e-12);
    EXPECT_EQ(gain, 2.0);

    ASSERT_TRUE(TransferFunctionToZeroPole::Process(zeros, poles, gain, Vec({0, 0}), Vec({1, 1})));
    EXPECT_TRUE(zeros.IsEmpty());
    EXPECT_EQ(gain, 0.0);
}

TEST(TransferFunctionConversions, SecondOrderSections)
{
    Matrix<double> sos;
    double gain = 0;
    TransferFunctionToSOS::Process(sos, gain, Vec({3}), Vec({1}));
    ASSERT_EQ(sos.GetNumRows(), 1u);
    EXPECT_EQ(std::vector<double>(sos.GetRow(0), sos.GetRow(0) + 6), (std::vector<double>{1, 0, 0, 1, 0, 0}));
    EXPECT_EQ(gain, 3.0);

    // A biquad comes back as one section with the same response (a0 = 1, gain apart).
    TransferFunctionToSOS::Process(sos, gain, Vec({0.5, 0.2, 0.1}), Vec({1, -0.6, 0.25}));
    ASSERT_EQ(sos.GetNumRows(), 1u);
    double const* row = sos.GetRow(0);
    // The section may carry a scale of its own in row[0], so the numerator is compared by ratios,
    // 0.2 / 0.5 = 0.4 and 0.1 / 0.5 = 0.2, and the scale only together with gain.
    EXPECT_NEAR(row[1] / row[0], 0.4, 1e-12);
    EXPECT_NEAR(row[2] / row[0], 0.2, 1e-12);
    EXPECT_NEAR(gain * row[0], 0.5, 1e-12);
    EXPECT_NEAR(row[4], -0.6, 1e-12);
    EXPECT_NEAR(row[5], 0.25, 1e-12);

    // The pair that TransferFunctionToZeroPole::Process answers with false becomes an exception
    // here.
    ExpectThrows([&] { TransferFunctionToSOS::Process(sos, gain, Vec({0, 0, 1}), Vec({1, 0.5})); }, "tf2zp failed");
}

TEST(GroupDelay, WorkedGridAndLookups)
{
    GroupDelay delay;
    EXPECT_EQ(delay.GetGroupDelay(1000.0), 0.0); // nothing computed yet
    delay.SetNumFrequencyBins(4);
    delay.SetSamplerate(8000.0);
    // The constructor fills the grid, but the setters ran update without sections, which emptied
    // it again.
    EXPECT_TRUE(delay.GetFrequencies().IsEmpty()); // no section: nothing until Process
    delay.Process(Cascade({{1, -1, 0.5, 1, 0, 0}}));
    EXPECT_EQ(Std(delay.GetFrequencies()), (std::vector<double>{0, 1000, 2000, 3000}));
    std::vector<double> const expected{0, -2.0808802290397614, 0.4, 0.7475468957064288};
    for (unsigned k = 0; k < 4; ++k)
        EXPECT_NEAR(delay.GetValues()[k], expected[k], 1e-12) << k;
    // 2600 Hz is 400 Hz away from bin 3 and 600 Hz from bin 2.
    EXPECT_NEAR(delay.GetGroupDelay(2600.0), expected[3], 1e-12);
    EXPECT_NEAR(delay.GetGroupDelay(2500.0), expected[2], 1e-12); // equidistant: the first bin wins
    Vector<double> out;
    delay.GetGroupDelay(out, Vec({0, 999, 20000}));
    EXPECT_EQ(out.Size(), 3u);
    EXPECT_NEAR(out[1], expected[1], 1e-12);
    EXPECT_NEAR(out[2], expected[3], 1e-12);

    // Pass-through, symmetric numerator.
    delay.Process(Cascade({{1, 0, 0, 1, 0, 0}}));
    for (double v : Std(delay.GetValues()))
        EXPECT_EQ(v, 0.0);
    delay.Process(Cascade({{1, 2, 1, 1, 0, 0}}));
    for (double v : Std(delay.GetValues()))
        EXPECT_NEAR(v, 1.0, 1e-12);

    // An empty cascade empties the results; the sections stay for a rate change.
    delay.Process(CascadeCoefficients());
    EXPECT_EQ(delay.GetGroupDelay(1000.0), 0.0);
    // The stored 1 2 1 section is computed again on the new grid. Its delay stays at 1 because it
    // is counted in samples, not in seconds.
    delay.SetSamplerate(16000.0);
    EXPECT_EQ(Std(delay.GetFrequencies()), (std::vector<double>{0, 2000, 4000, 6000}));
    EXPECT_NEAR(delay.GetGroupDelay(6000.0), 1.0, 1e-12);

    delay.Clear();
    EXPECT_EQ(delay.GetGroupDelay(6000.0), 0.0);
    delay.SetSamplerate(48000.0);
    EXPECT_EQ(delay.GetGroupDelay(6000.0), 0.0);
    EXPECT_TRUE(delay.GetFrequencies().IsEmpty());
}

TEST(GroupDelay, MatchesScipyOnCascades)
{
    std::ifstream in(std::string(ZORVO_TEST_DATA_DIR) + "/group_delay_fixture.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    int cases = 0;
    // A case takes three lines: a tag with bin count and rate, a tag with the number of rows and
    // six values for each, a tag with the number of delays and the delays themselves. No blank
    // line may stand between cases, since the next line read has to open with "cascade".
    while (std::getline(in, line))
    {
        std::istringstream header(line);
        std::string tag;
        unsigned n = 0;
        double rate = 0;
        header >> tag >> n >> rate;
        ASSERT_EQ(tag, "cascade");
        std::getline(in, line);
        std::istringstream sosLine(line);
        unsigned rows = 0;
        sosLine >> tag >> rows;
        std::vector<std::vector<double>> sos(rows, std::vector<double>(6));
        for (auto& row : sos)
            for (double& v : row)
                sosLine >> v;
        std::getline(in, line);
        std::istringstream gdLine(line);
        unsigned count = 0;
        gdLine >> tag >> count;
        std::vector<double> expected(count);
        for (double& v : expected)
            gdLine >> v;

        GroupDelay delay;
        delay.SetNumFrequencyBins(n);
        delay.SetSamplerate(rate);
        delay.Process(Cascade(sos));
        ASSERT_EQ(delay.GetValues().Size(), n);
        for (unsigned k = 0; k < n; ++k)
        {
            // The tolerance grows with the expected value, because a zero or pole close to the
            // unit circle can make the delay very large.
            EXPECT_NEAR(delay.GetValues()[k], expected[k], 1e-9 * (1.0 + std::abs(expected[k]))) << cases << " " << k;
            EXPECT_NEAR(delay.GetFrequencies()[k], k * rate / (2.0 * n), 1e-9) << k;
        }
        ++cases;
    }
    // A fixture that ends early would otherwise pass with fewer cases compared.
    EXPECT_EQ(cases, 5);
}

} // namespace
} // namespace zsp
