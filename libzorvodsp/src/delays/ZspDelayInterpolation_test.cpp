// Every interpolation kernel at fractional delays against closed forms: the impulse response
// of a fixed read is the kernel's weight set (written out here from the textbook formulas,
// independently of the code), polynomial inputs are reproduced exactly by the kernels that
// have that precision, and the allpass follows its recursion and frequency response.
#include "delays/ZspDelayLine.h"
#include "math/ZspArray.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <complex>
#include <vector>

using zsp::Delay;
using Mode = zsp::Delay::InterpolationMode;
using zsp::Immediateness;

namespace
{

constexpr Mode kAllModes[] = {Mode::Nearest, Mode::Linear, Mode::Lagrange3, Mode::Allpass, Mode::NearestXfade,
                              Mode::Hermite3, Mode::Watte3, Mode::BSpline3, Mode::Parabolic};
constexpr Mode kFourPointModes[] = {Mode::Lagrange3, Mode::Hermite3, Mode::Watte3, Mode::BSpline3,
                                    Mode::Parabolic};

std::string Name(Mode mode) { return Delay::GetInterpolationModeName(mode).GetStdString(); }

// Weights of y₋₁, y₀, y₁, y₂ at fraction x (towards y₁), in double.
std::array<double, 4> ClosedFormWeights(Mode mode, double x)
{
    switch (mode)
    {
    case Mode::Linear: return {0.0, 1.0 - x, x, 0.0};
    case Mode::Lagrange3: // the Lagrange basis polynomials on the nodes −1, 0, 1, 2
        return {(x - 0) * (x - 1) * (x - 2) / ((-1 - 0) * (-1 - 1) * (-1 - 2)),
                (x + 1) * (x - 1) * (x - 2) / ((0 + 1) * (0 - 1) * (0 - 2)),
                (x + 1) * (x - 0) * (x - 2) / ((1 + 1) * (1 - 0) * (1 - 2)),
                (x + 1) * (x - 0) * (x - 1) / ((2 + 1) * (2 - 0) * (2 - 1))};
    case Mode::Hermite3: // Catmull-Rom: tangents (y₁ − y₋₁)/2 and (y₂ − y₀)/2
    {
        double const h00 = 2 * x * x * x - 3 * x * x + 1, h10 = x * x * x - 2 * x * x + x;
        double const h01 = -2 * x * x * x + 3 * x * x, h11 = x * x * x - x * x;
        return {-h10 / 2, h00 - h11 / 2, h01 + h10 / 2, h11 / 2};
    }
    case Mode::Watte3: return {(x * x - x) / 2, 1 - x / 2 - x * x / 2, 3 * x / 2 - x * x / 2, (x * x - x) / 2};
    case Mode::BSpline3: // the uniform cubic B-spline basis
        return {std::pow(1 - x, 3) / 6, (3 * x * x * x - 6 * x * x + 4) / 6,
                (-3 * x * x * x + 3 * x * x + 3 * x + 1) / 6, x * x * x / 6};
    case Mode::Parabolic: return {(1 - x) * (1 - x) / 4, 0.5 - x * x / 4, (1 + 2 * x - x * x) / 4, x * x / 4};
    default: return {0.0, 1.0, 0.0, 0.0};
    }
}

// A fresh line (44100 Hz, 512) at a fixed delay with the given mode.
struct Line
{
    explicit Line(Mode mode, double delaySamples) : delay(Delay::DefaultDelayLineLength, mode)
    {
        delay.SetDelayInSamples(delaySamples, Immediateness::Immediate);
    }
    std::vector<float> Run(std::vector<float> const& in, unsigned long block)
    {
        std::vector<float> out(in.size());
        for (unsigned long k = 0; k < in.size(); k += block)
        {
            unsigned long const n = std::min<unsigned long>(block, in.size() - k);
            delay.Process(out.data() + k, in.data() + k, n);
        }
        return out;
    }
    Delay delay;
};

std::vector<float> Impulse(unsigned long length)
{
    std::vector<float> in(length, 0.0f);
    in[0] = 1.0f;
    return in;
}

// What a fused read writes over (or adds to): zeros of both signs and other values.
std::vector<float> Prior(unsigned long n)
{
    std::vector<float> out(n);
    for (unsigned long k = 0; k < n; ++k)
        out[k] = k % 3 == 0 ? -0.0f : 0.25f * static_cast<float>(k % 3);
    return out;
}

// The modes the fused reads take: a weighted sum of the four neighbours, or the nearest sample.
bool TakesFusedReads(Mode mode) { return mode != Mode::Linear && mode != Mode::Allpass && mode != Mode::BSpline3; }

} // namespace

TEST(DelayInterpolation, ImpulseResponsesAreTheKernelWeights)
{
    // Delay m + f puts the impulse at output m − 1 … m + 2 with the weights of y₂, y₁, y₀, y₋₁
    // at x = 1 − f; everything else is silent.
    for (double const fraction : {0.25, 0.5, 0.8})
        for (Mode const mode : {Mode::Linear, Mode::Lagrange3, Mode::Hermite3, Mode::Watte3, Mode::BSpline3,
                                Mode::Parabolic})
        {
            unsigned long const m = 7;
            Line line(mode, m + fraction);
            std::vector<float> const out = line.Run(Impulse(32), 32);
            std::array<double, 4> const w = ClosedFormWeights(mode, 1.0 - fraction);
            for (unsigned long j = 0; j < out.size(); ++j)
            {
                double expected = 0.0;
                if (j >= m - 1 && j <= m + 2)
                    expected = w[3 - (j - (m - 1))];
                EXPECT_NEAR(out[j], expected, 2e-7) << Name(mode) << " fraction " << fraction << " output " << j;
            }
        }
}

TEST(DelayInterpolation, NearestRoundsAndNearestXfadeReadsTheSame)
{
    std::vector<float> in(64);
    for (unsigned long k = 0; k < in.size(); ++k)
        in[k] = static_cast<float>(k + 1);
    for (double const delay : {10.3, 10.7, 0.2})
    {
        long const whole = std::lround(delay);
        Line nearest(Mode::Nearest, delay);
        Line xfade(Mode::NearestXfade, delay);
        Line outside(static_cast<Mode>(42), delay); // a value outside the table copies y₀
        std::vector<float> const a = nearest.Run(in, 64);
        std::vector<float> const b = xfade.Run(in, 64);
        std::vector<float> const c = outside.Run(in, 64);
        for (long k = 0; k < 64; ++k)
        {
            float const expected = k >= whole ? in[static_cast<unsigned long>(k - whole)] : 0.0f;
            EXPECT_EQ(a[k], expected) << delay << " at " << k;
            EXPECT_EQ(b[k], expected);
            float const floored = k >= std::ceil(delay) ? in[static_cast<unsigned long>(k - std::ceil(delay))] : 0.0f;
            EXPECT_EQ(c[k], floored) << "an unknown mode takes the floor index";
        }
    }
}

TEST(DelayInterpolation, ZeroDelayGivesTheInputExceptForTheSmoothingKernels)
{
    std::vector<float> in(48);
    for (unsigned long k = 0; k < in.size(); ++k)
        in[k] = std::sin(0.3f * static_cast<float>(k));
    for (Mode const mode : kAllModes)
    {
        Line line(mode, 0.0);
        // One block: the last sample's newer neighbour is not written yet.
        std::vector<float> const out = line.Run(in, in.size());
        for (unsigned long k = 1; k + 1 < in.size(); ++k)
        {
            if (mode == Mode::BSpline3)
                EXPECT_NEAR(out[k], 2.0 / 3.0 * in[k] + (in[k - 1] + in[k + 1]) / 6.0, 1e-6);
            else if (mode == Mode::Parabolic)
                EXPECT_NEAR(out[k], 0.5 * in[k] + 0.25 * (in[k - 1] + in[k + 1]), 1e-6);
            else
                EXPECT_EQ(out[k], in[k]) << Name(mode) << " at " << k;
        }
    }
}

TEST(DelayInterpolation, QuarterSampleLinear)
{
    std::vector<float> in = {1.0f, 5.0f, -3.0f, 8.0f};
    std::vector<float> const out = Line(Mode::Linear, 0.25).Run(in, 4);
    EXPECT_FLOAT_EQ(out[0], 0.75f * 1.0f);
    for (unsigned long k = 1; k < in.size(); ++k)
        EXPECT_FLOAT_EQ(out[k], 0.25f * in[k - 1] + 0.75f * in[k]);
}

TEST(DelayInterpolation, PolynomialsAreReproducedAcrossTheRingWrap)
{
    // A ramp is reproduced exactly by every interpolating kernel (bspline3 and parabolic too:
    // both have linear precision); parabolas by lagrange3 and hermite3; cubics by lagrange3.
    // 70000 samples cross the 32768-sample ring twice, through the guard cells.
    struct Case
    {
        Mode mode;
        int degree;
    };
    Case const cases[] = {{Mode::Linear, 1},    {Mode::Lagrange3, 3}, {Mode::Hermite3, 2}, {Mode::Watte3, 1},
                          {Mode::BSpline3, 1},  {Mode::Parabolic, 1}};
    double const delay = 1234.375;
    unsigned long const length = 70000;
    for (Case const& c : cases)
        for (int degree = 1; degree <= c.degree; ++degree)
        {
            // Scaled so the values stay small and the float steps fine (u in [−1, 1]).
            auto const signal = [degree](double k) { return std::pow((k - 35000.0) / 35000.0, degree); };
            std::vector<float> in(length);
            for (unsigned long k = 0; k < length; ++k)
                in[k] = static_cast<float>(signal(static_cast<double>(k)));
            Line line(c.mode, delay);
            std::vector<float> const out = line.Run(in, 100);
            ASSERT_EQ(line.delay.GetBufferSize(), 32768u);
            double worst = 0.0;
            for (unsigned long k = 1300; k < length; ++k)
                worst = std::max(worst, std::fabs(out[k] - signal(static_cast<double>(k) - delay)));
            EXPECT_LT(worst, 2e-6) << Name(c.mode) << " degree " << degree;
        }
}

TEST(DelayInterpolation, AllpassFollowsItsRecursionAndResponse)
{
    // Delay m + f: out[n] = η u[n] + u[n−1] − η out[n−1] with u the sample read at m (the newer
    // neighbour) and η = x / (2 − x), x = 1 − f. Impulse: η, 1 − η², then × (−η) each sample.
    double const fraction = 0.3;
    double const x = 1.0 - fraction;
    double const eta = x / (2.0 - x);
    unsigned long const m = 5;
    std::vector<float> const out = Line(Mode::Allpass, m + fraction).Run(Impulse(40), 8);
    for (unsigned long j = 0; j < m; ++j)
        EXPECT_EQ(out[j], 0.0f);
    EXPECT_NEAR(out[m], eta, 1e-7);
    for (unsigned long j = m + 1; j < out.size(); ++j)
        EXPECT_NEAR(out[j], std::pow(-eta, static_cast<double>(j - m - 1)) * (1.0 - eta * eta), 1e-7) << j;

    // Steady state of a sine: unit gain, phase of (η + e^−jω)/(1 + η e^−jω) behind the sample
    // read at m.
    double const w = 0.2;
    std::vector<float> in(4000);
    for (unsigned long k = 0; k < in.size(); ++k)
        in[k] = static_cast<float>(std::sin(w * static_cast<double>(k)));
    Line line(Mode::Allpass, m + fraction);
    std::vector<float> const sine = line.Run(in, 64);
    double const phase = std::arg(std::complex<double>(eta + std::cos(w), -std::sin(w)) /
                                  std::complex<double>(1.0 + eta * std::cos(w), -eta * std::sin(w)));
    for (unsigned long k = 3000; k < in.size(); ++k)
        EXPECT_NEAR(sine[k], std::sin(w * static_cast<double>(k - m) + phase), 2e-6) << k;

    // The state carries over between calls and clearing resets it.
    line.delay.Clear();
    std::vector<float> const silent = line.Run(std::vector<float>(16, 0.0f), 16);
    for (float const v : silent)
        EXPECT_EQ(v, 0.0f);
}

TEST(DelayInterpolation, PerSampleReadMatchesTheClosedForms)
{
    // tapOut<double> with a delay per sample: a moving delay on a ramp is read exactly by the
    // kernels with linear precision; constant delays agree with the fixed read.
    Delay line(Delay::DefaultDelayLineLength, Mode::Linear);
    unsigned long const n = 256;
    std::vector<float> in(n);
    for (unsigned long k = 0; k < n; ++k)
        in[k] = 0.001f * static_cast<float>(k);
    line.TapIn(in.data(), n, 0);
    std::vector<double> delays(n);
    for (unsigned long i = 0; i < n; ++i)
        delays[i] = 20.0 + 0.037 * static_cast<double>(i);
    for (Mode const mode : {Mode::Linear, Mode::Lagrange3, Mode::Hermite3, Mode::Watte3, Mode::BSpline3,
                            Mode::Parabolic})
    {
        std::vector<float> out(n);
        float state = 0.0f;
        line.tapOut(out.data(), delays.data(), n, mode, state);
        for (unsigned long i = 40; i < n; ++i)
            EXPECT_NEAR(out[i], 0.001 * (static_cast<double>(i) - delays[i]), 1e-6) << Name(mode) << " " << i;
    }

    std::vector<float> noise(n);
    for (unsigned long k = 0; k < n; ++k)
        noise[k] = std::sin(1.7f * static_cast<float>(k * k % 97));
    Delay other(Delay::DefaultDelayLineLength, Mode::Linear);
    other.TapIn(noise.data(), n, 0);
    std::vector<double> const constant(n, 9.625);
    for (Mode const mode : kAllModes)
    {
        std::vector<float> perSample(n), fixed(n);
        float s1 = 0.0f, s2 = 0.0f;
        other.tapOut(perSample.data(), constant.data(), n, mode, s1);
        other.TapOut(fixed.data(), n, 9.625, mode, s2);
        for (unsigned long i = 0; i < n; ++i)
            EXPECT_NEAR(perSample[i], fixed[i], 2e-6) << Name(mode) << " " << i;
        EXPECT_NEAR(s1, s2, 2e-6);
    }
}

TEST(DelayInterpolation, FourPointKernelsReadTheirNeighboursAcrossTheWrap)
{
    // The write index sits two samples before the end of the ring, so the block's samples
    // straddle it and every four-point read around there goes through the guard cells.
    for (Mode const mode : kFourPointModes)
    {
        Delay line(Delay::DefaultDelayLineLength, mode);
        std::uint64_t const size = line.GetBufferSize();
        line.AdvanceWriteIndex(static_cast<unsigned long>(size - 2));
        std::vector<float> in(8);
        for (unsigned long k = 0; k < in.size(); ++k)
            in[k] = 0.5f * static_cast<float>(k) - 1.0f;
        line.TapIn(in.data(), in.size(), 0);
        std::vector<float> out(5);
        float state = 0.0f;
        line.TapOut(out.data(), out.size(), -1.5, mode, state); // positions 1.5 … 5.5 of the block
        for (unsigned long j = 0; j < out.size(); ++j)
            EXPECT_NEAR(out[j], 0.5 * (static_cast<double>(j) + 1.5) - 1.0, 1e-6) << Name(mode) << " " << j;
    }
}

// The scaled read is a fixed read followed by Array::MulAdd (adding) or Array::Mul (writing),
// fused: it must give the same floats for every mode it accepts, including the gains those two
// treat apart (0, 1, −1), fractional and whole delays, and runs crossing the ring's end. The
// other modes are declined with nothing written.
TEST(DelayInterpolation, ScaledReadEqualsReadThenScale)
{
    Delay line(Delay::DefaultDelayLineLength, Mode::Nearest);
    unsigned long const ring = line.GetBufferSize();
    std::vector<float> in(ring);
    for (unsigned long k = 0; k < ring; ++k)
        in[k] = static_cast<float>(std::sin(0.01 * double(k)) + 0.3 * std::sin(1.3 * double(k)));
    in[17] = -0.0f;
    float allpass = 0.0f;
    // Written so that the write index sits 5 samples before the ring's end: reads of 67
    // samples near the write index wrap.
    line.TapIn(in.data(), ring, 0);
    line.AdvanceWriteIndex(ring - 5);
    for (Mode mode : kAllModes)
        for (double delay : {3.0, 70.25, 1000.5, 1234.875})
            for (float gain : {0.0f, 1.0f, -1.0f, 0.37f})
                for (bool adding : {false, true})
                {
                    unsigned long const n = 67;
                    std::vector<float> expected = Prior(n), got = Prior(n), read(n);
                    bool const accepted = line.TapOutScaled(got.data(), n, delay, mode, gain, adding);
                    ASSERT_EQ(accepted, TakesFusedReads(mode)) << Name(mode);
                    if (!accepted)
                    {
                        EXPECT_EQ(got, expected) << Name(mode);
                        continue;
                    }
                    // With a reader's weight cache, filled by the first read and taken by the
                    // second: the same floats.
                    Delay::WeightCache cache;
                    for (int pass = 0; pass < 2; ++pass)
                    {
                        std::vector<float> cached = Prior(n);
                        ASSERT_TRUE(line.TapOutScaled(cached.data(), n, delay, mode, gain, adding, &cache));
                        for (unsigned long k = 0; k < n; ++k)
                            ASSERT_EQ(std::bit_cast<std::uint32_t>(cached[k]), std::bit_cast<std::uint32_t>(got[k]))
                                << Name(mode) << " pass " << pass << " k " << k;
                    }
                    line.TapOut(read.data(), n, delay, mode, allpass);
                    if (adding)
                        zsp::Array::MulAdd(expected.data(), read.data(), gain, n);
                    else
                        zsp::Array::Mul(expected.data(), read.data(), gain, n);
                    for (unsigned long k = 0; k < n; ++k)
                        ASSERT_EQ(std::signbit(got[k]), std::signbit(expected[k]))
                            << Name(mode) << " delay " << delay << " gain " << gain << " k " << k;
                    ASSERT_EQ(got, expected) << Name(mode) << " delay " << delay << " gain " << gain
                                             << (adding ? " adding" : "");
                }
}

// The pieces read is the reads of a block (one, or two blended by a fade's weights) followed by
// Array::MulRamp or MulRampAdd on each piece of its gain, fused: the same floats, signs of
// zeros included, for every mode it accepts, held gains (0, 1, −1 and others), ramps, a ramp of
// one sample, and reads crossing the ring's end at different places. The other modes are
// declined with nothing written.
TEST(DelayInterpolation, ScaledPiecesEqualReadsBlendAndGains)
{
    Delay line(Delay::DefaultDelayLineLength, Mode::Nearest);
    unsigned long const ring = line.GetBufferSize();
    std::vector<float> in(ring);
    for (unsigned long k = 0; k < ring; ++k)
        in[k] = static_cast<float>(std::sin(0.013 * double(k)) + 0.3 * std::sin(1.7 * double(k)));
    in[ring - 9] = -0.0f;
    line.TapIn(in.data(), ring, 0);
    line.AdvanceWriteIndex(ring - 5);
    unsigned long const n = 67;
    // A cosine fade's weights, and pieces of gain as a period boundary cuts a block.
    std::vector<float> wa(n), wb(n);
    for (unsigned long k = 0; k < n; ++k)
    {
        wa[k] = std::cos(0.02f * static_cast<float>(k));
        wb[k] = std::sin(0.02f * static_cast<float>(k));
    }
    using Pieces = std::vector<zsp::GainPiece>;
    Pieces const gains[] = {
        {{n, 0.37f, 0.37f}},   {{n, 1.0f, 1.0f}},  {{n, -1.0f, -1.0f}},
        {{n, 0.0f, 0.0f}},     {{n, 0.2f, 0.9f}},  {{30, 0.5f, 0.25f}, {1, 0.25f, 0.125f}, {36, 0.125f, 0.125f}},
        {{40, 0.0f, 0.0f}, {27, 0.0f, 0.6f}},
    };
    float allpass = 0.0f;
    for (Mode mode : kAllModes)
        for (auto const& [delayA, delayB] : {std::pair{3.0, 70.25}, {1000.5, 1234.875}, {64.0, 62.0}})
            for (bool blended : {false, true})
                for (Pieces const& pieces : gains)
                    for (bool adding : {false, true})
                    {
                        std::vector<float> expected = Prior(n), got = Prior(n), a(n), b(n), o(n);
                        bool const accepted = line.TapOutScaledPieces(
                            got.data(), delayA, delayB, mode, blended ? wa.data() : nullptr,
                            blended ? wb.data() : nullptr, pieces.data(), static_cast<unsigned int>(pieces.size()),
                            adding);
                        ASSERT_EQ(accepted, TakesFusedReads(mode)) << Name(mode);
                        if (!accepted)
                        {
                            EXPECT_EQ(got, expected) << Name(mode);
                            continue;
                        }
                        line.TapOut(a.data(), n, delayA, mode, allpass);
                        line.TapOut(b.data(), n, delayB, mode, allpass);
                        for (unsigned long k = 0; k < n; ++k)
                            o[k] = blended ? wa[k] * a[k] + wb[k] * b[k] : a[k];
                        zsp::Array::MulPieces(expected.data(), o.data(), pieces.data(),
                                              static_cast<unsigned int>(pieces.size()), adding);
                        // The ramps' gains given with the pieces (Array::FillRamps) read the same.
                        std::vector<float> filled(n, 0.0f);
                        Pieces given = pieces;
                        for (std::size_t p = 0, offset = 0; p < given.size(); offset += given[p].length, ++p)
                        {
                            float* row = filled.data() + offset;
                            zsp::Array::FillRamps(&row, &given[p], 1, given[p].length);
                            given[p].gains = row;
                        }
                        std::vector<float> again = Prior(n);
                        ASSERT_TRUE(line.TapOutScaledPieces(again.data(), delayA, delayB, mode,
                                                            blended ? wa.data() : nullptr, blended ? wb.data() : nullptr,
                                                            given.data(), static_cast<unsigned int>(given.size()),
                                                            adding));
                        for (unsigned long k = 0; k < n; ++k)
                            ASSERT_EQ(std::bit_cast<std::uint32_t>(again[k]), std::bit_cast<std::uint32_t>(got[k]))
                                << Name(mode) << " k " << k;
                        for (unsigned long k = 0; k < n; ++k)
                        {
                            ASSERT_EQ(got[k], expected[k]) << Name(mode) << " delays " << delayA << " " << delayB
                                                           << (blended ? " blended" : "") << " piece gains "
                                                           << pieces[0].start << " k " << k;
                            ASSERT_EQ(std::signbit(got[k]), std::signbit(expected[k])) << Name(mode) << " k " << k;
                        }
                    }
}
