/*
 * Holds the biquad cascades against a plain section-by-section recursion, against closed-form
 * impulse responses and against hand-worked delay lines. Kernel provides the caller's buffer that
 * a state lives in; the random taps and the input signal come from one seeded generator, so the
 * order of the draws decides the data. The comparison with the plain recursion is exact to the
 * bit, which holds only while both sides perform the same single-precision operations in the same
 * order, without fused multiply-add.
 */
#include "ipp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace
{

// Keeps a state together with the buffer it points into. A copy would still point into the first
// instance's buffer, so use an instance where it was built.
struct Kernel
{
    explicit Kernel(std::vector<float> const& taps, float const* delayLine = nullptr)
    {
        int const n = static_cast<int>(taps.size() / 6);
        int bytes = 0;
        EXPECT_EQ(ippsIIRGetStateSize_BiQuad_32f(n, &bytes), ippStsNoErr);
        // One byte more than the library asks for, so that a state starting one byte in still has
        // its full size.
        buffer.resize(static_cast<std::size_t>(bytes) + 1);
        // An odd start address: the state needs no particular alignment from the caller.
        EXPECT_EQ(ippsIIRInit_BiQuad_32f(&state, taps.data(), n, delayLine, buffer.data() + 1), ippStsNoErr);
    }
    std::vector<Ipp8u> buffer;
    IppsIIRState_32f* state = nullptr;
};

// The documented recursion, one section after another, in the documented order.
std::vector<float> reference(std::vector<float> const& taps, std::vector<float> x)
{
    for (std::size_t s = 0; s < taps.size() / 6; ++s)
    {
        float const* t = taps.data() + 6 * s;
        // Divided in float, as Init does it. Init copies a section whose a0 is 1 without dividing;
        // dividing by 1 changes nothing, so both cases agree to the bit.
        float const b0 = t[0] / t[3], b1 = t[1] / t[3], b2 = t[2] / t[3], a1 = t[4] / t[3], a2 = t[5] / t[3];
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (float& v : x)
        {
            float const in = v;
            float const y = (b0 * in + ((b1 * x1 + b2 * x2) - a2 * y2)) - a1 * y1;
            x2 = x1, x1 = in, y2 = y1, y1 = y;
            // The output overwrites the input, which makes it the next section's input.
            v = y;
        }
    }
    return x;
}

// Stable sections with poles and zeros of random radius and angle; a0 not always 1.
std::vector<float> randomTaps(int numBq, std::mt19937& rng)
{
    std::uniform_real_distribution<double> radius(0.2, 0.995), angle(0.0, std::numbers::pi), gain(0.5, 2.0);
    std::vector<float> taps;
    for (int k = 0; k < numBq; ++k)
    {
        // Sections 1, 4, 7 and 10 get a0 = 2 and so take Init's dividing path; the others take the
        // plain copy.
        double const rp = radius(rng), tp = angle(rng), rz = radius(rng), tz = angle(rng), a0 = k % 3 == 1 ? 2.0 : 1.0;
        double const g = gain(rng);
        // A conjugate pair at radius r and angle t expands to 1 − 2r·cos t·z⁻¹ + r²·z⁻². The
        // zeros' polynomial is scaled by g and both by a0, so a0 cancels in the response and g
        // remains as the gain.
        for (double v : {g * a0, -2.0 * g * a0 * rz * std::cos(tz), g * a0 * rz * rz, a0, -2.0 * a0 * rp * std::cos(tp),
                         a0 * rp * rp})
            taps.push_back(static_cast<float>(v));
    }
    return taps;
}

std::vector<float> noise(std::size_t n, std::mt19937& rng)
{
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (float& v : x)
        v = u(rng);
    return x;
}

} // namespace

// Every number of sections, cut into calls of any length, in place or not: the documented
// recursion to the bit.
TEST(IppIIR, CascadesFollowTheDocumentedRecursionExactly)
{
    std::mt19937 rng(7);
    std::vector<float> const x = noise(517, rng);
    // Up to 11 sections cover full groups of four and each possible remainder: 8 runs as 4 + 4, 11
    // as 4 + 4 + 3.
    for (int numBq = 1; numBq <= 11; ++numBq)
    {
        std::vector<float> const taps = randomTaps(numBq, rng);
        std::vector<float> const expected = reference(taps, x);
        // With blocks of 1 to 3 samples a group of four never has a sample for all its sections in
        // one step, so only its ramp-up and ramp-down run. 517 is the whole signal in one call;
        // blocks of 2, 3, 5 and 64 leave a shorter last call.
        for (int block : {1, 2, 3, 5, 64, 517})
        {
            for (bool inPlace : {false, true})
            {
                // A new state for each run, since the reference starts from zero history too.
                Kernel k(taps);
                // Out of place, a sample the filter fails to write keeps −9, far outside the
                // input's range, and shows in the comparison.
                std::vector<float> y(x.size(), -9.0f);
                if (inPlace)
                    y = x;
                for (int start = 0; start < static_cast<int>(x.size()); start += block)
                {
                    int const m = std::min<int>(block, static_cast<int>(x.size()) - start);
                    if (inPlace)
                        ASSERT_EQ(ippsIIR_32f_I(y.data() + start, m, k.state), ippStsNoErr);
                    else
                        ASSERT_EQ(ippsIIR_32f(x.data() + start, y.data() + start, m, k.state), ippStsNoErr);
                }
                for (std::size_t n = 0; n < x.size(); ++n)
                    ASSERT_EQ(y[n], expected[n]) << numBq << " sections, block " << block << ", sample " << n;
            }
        }
    }
}

TEST(IppIIR, ImpulseResponsesOfOnePoleAndResonator)
{
    // y[n] = x[n] + 0.5 y[n−1]: 1, 0.5, 0.25, ... exactly.
    Kernel onePole({1.0f, 0.0f, 0.0f, 1.0f, -0.5f, 0.0f});
    std::vector<float> y(24, 0.0f);
    y[0] = 1.0f;
    ippsIIR_32f_I(y.data(), 24, onePole.state);
    // Halving is exact in binary floating point, and the smallest value here, 2⁻²³, is still a
    // normal float, so equality can be demanded.
    for (int n = 0; n < 24; ++n)
        EXPECT_EQ(y[n], std::ldexp(1.0f, -n));

    // 1 / (1 − 2r cosθ z⁻¹ + r² z⁻²): h[n] = rⁿ sin((n + 1)θ) / sin θ.
    double const r = 0.97, theta = 0.3;
    Kernel resonator({1.0f, 0.0f, 0.0f, 1.0f, static_cast<float>(-2.0 * r * std::cos(theta)), static_cast<float>(r * r)});
    std::vector<float> h(200, 0.0f);
    h[0] = 1.0f;
    ippsIIR_32f_I(h.data(), 200, resonator.state);
    // The taps are rounded to float and each step's rounding feeds back through the recursion, so
    // this response is compared within a tolerance.
    for (int n = 0; n < 200; ++n)
        EXPECT_NEAR(h[n], std::pow(r, n) * std::sin((n + 1) * theta) / std::sin(theta), 2e-4) << n;
}

TEST(IppIIR, DelayLineHoldsThePreviousOutputs)
{
    std::vector<float> const taps = {1.0f, 0.0f, 0.0f, 1.0f, -0.5f, 0.25f, 2.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    float const line[4] = {4.0f, 8.0f, 0.0f, 0.0f}; // section 0: y[−1] = 4, y[−2] = 8
    Kernel k(taps, line);
    float out[2] = {0.0f, 0.0f};
    ippsIIR_32f_I(out, 2, k.state);
    // Section 0 rings from its outputs: y0 = 0.5·4 − 0.25·8 = 0, y1 = 0.5·0 − 0.25·4 = −1; section 1
    // doubles.
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], -2.0f);
    float got[4];
    EXPECT_EQ(ippsIIRGetDlyLine_32f(k.state, got), ippStsNoErr);
    // Each section reads back its latest output first: section 0 gave 0 then −1, section 1 gave 0
    // then −2.
    EXPECT_EQ(got[0], -1.0f);
    EXPECT_EQ(got[1], 0.0f);
    EXPECT_EQ(got[2], -2.0f);
    EXPECT_EQ(got[3], 0.0f);

    // A null line clears everything, the first section's inputs included.
    float x[3] = {1.0f, 0.0f, 0.0f};
    // Leaves section 0 with the outputs 1 + 0.5·(−1) − 0.25·0 = 0.5 and, before it, −1. Without
    // the reset the next zero input would give 0.5·0.5 + 0.25·1 = 0.5, doubled to 1 by section 1.
    ippsIIR_32f_I(x, 1, k.state);
    EXPECT_EQ(ippsIIRSetDlyLine_32f(k.state, nullptr), ippStsNoErr);
    float zeros[3] = {0.0f, 0.0f, 0.0f};
    ippsIIR_32f_I(zeros, 3, k.state);
    EXPECT_EQ(zeros[0], 0.0f);
    EXPECT_EQ(zeros[1], 0.0f);
    EXPECT_EQ(zeros[2], 0.0f);
}

TEST(IppIIR, RefusesBadArguments)
{
    int bytes = 0;
    EXPECT_EQ(ippsIIRGetStateSize_BiQuad_32f(0, &bytes), ippStsSizeErr);
    EXPECT_EQ(ippsIIRGetStateSize_BiQuad_32f(1, nullptr), ippStsNullPtrErr);
    ASSERT_EQ(ippsIIRGetStateSize_BiQuad_32f(2, &bytes), ippStsNoErr);
    std::vector<Ipp8u> buffer(static_cast<std::size_t>(bytes));
    IppsIIRState_32f* state = nullptr;
    // Only the second section has a0 = 0, so the refusal depends on Init looking beyond the first
    // one.
    float const zeroA0[12] = {1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(ippsIIRInit_BiQuad_32f(&state, zeroA0, 2, nullptr, buffer.data()), ippStsDivByZeroErr);
    EXPECT_EQ(ippsIIRInit_BiQuad_32f(&state, nullptr, 2, nullptr, buffer.data()), ippStsNullPtrErr);
    // The count is checked before the taps are read, so the size error wins over the zero a0.
    EXPECT_EQ(ippsIIRInit_BiQuad_32f(&state, zeroA0, 0, nullptr, buffer.data()), ippStsSizeErr);
    // Init stores the address as its last step, so the refused calls leave the caller's pointer as
    // it was.
    EXPECT_EQ(state, nullptr);
    float const passThrough[12] = {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0};
    ASSERT_EQ(ippsIIRInit_BiQuad_32f(&state, passThrough, 2, nullptr, buffer.data()), ippStsNoErr);
    float x[2] = {1.0f, 2.0f};
    EXPECT_EQ(ippsIIR_32f_I(x, 0, state), ippStsSizeErr);
    EXPECT_EQ(ippsIIR_32f(nullptr, x, 2, state), ippStsNullPtrErr);
    EXPECT_EQ(ippsIIR_32f_I(x, 2, nullptr), ippStsNullPtrErr);
    EXPECT_EQ(ippsIIR_32f_I(x, 2, state), ippStsNoErr);
    // The refused calls before left the samples alone, and two sections with b0 = a0 = 1 and zeros
    // elsewhere pass them through unchanged.
    EXPECT_EQ(x[1], 2.0f);
}
