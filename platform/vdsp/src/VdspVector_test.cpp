// Stride, in-place and argument-order semantics of the vDSP stand-in. The element-wise
// arithmetic itself is checked value by value through zsp::Array's tests.
#include "vdsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

// Consecutive values from first upwards; n = 0 gives an empty vector, which the reversal test
// uses.
std::vector<float> iota(int n, float first = 1.0f)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = first + static_cast<float>(i);
    return v;
}

TEST(VdspVector, SubtractsTheFirstOperandFromTheSecond)
{
    float const b[] = {1, 2, 3};
    float const a[] = {10, 20, 30};
    float c[3] = {};
    // The subtrahend comes first in the argument list: 10 − 1 = 9, where swapped operands would
    // give −9.
    vDSP_vsub(b, 1, a, 1, c, 1, 3);
    EXPECT_EQ(c[0], 9.0f);
    EXPECT_EQ(c[1], 18.0f);
    EXPECT_EQ(c[2], 27.0f);
    double const bd[] = {0.5};
    double const ad[] = {2.0};
    double cd = 0;
    vDSP_vsubD(bd, 1, ad, 1, &cd, 1, 1);
    EXPECT_EQ(cd, 1.5);
}

TEST(VdspVector, PositiveAndNegativeStridesPickEveryKthElement)
{
    auto const a = iota(12);           // 1 … 12
    std::vector<float> const b(12, 0.5f);
    std::vector<float> c(12, -1.0f);

    // Every third input into every second output.
    vDSP_vmul(a.data(), 3, b.data(), 1, c.data(), 2, 4);
    // Inputs 1, 4, 7 and 10 are halved into slots 0, 2, 4 and 6. The −1 entries show that the
    // slots between and after them are left alone.
    EXPECT_EQ(c, (std::vector<float>{0.5f, -1, 2, -1, 3.5f, -1, 5, -1, -1, -1, -1, -1}));

    // A negative stride walks backwards from the given element.
    std::vector<float> r(4, 0.0f);
    // Reads 12, 9, 6 and 3 and adds 100 to each. The temporary vector holding the scalar lives
    // until the end of the full expression, so its pointer is valid for the whole call.
    vDSP_vsadd(a.data() + 11, -3, std::vector<float>{100}.data(), r.data(), 1, 4);
    EXPECT_EQ(r, (std::vector<float>{112, 109, 106, 103}));
}

// The three calls take different branches of dot: A reversed, B reversed, and the general strided
// one. For a reversed operand the pointer passed is its last element.
TEST(VdspVector, DotProductWalksEitherOperandBackwards)
{
    auto const a = iota(5); // 1 2 3 4 5
    auto const b = iota(5, 10.0f);
    float r = 0;
    vDSP_dotpr(a.data() + 4, -1, b.data(), 1, &r, 5); // 5·10 + 4·11 + 3·12 + 2·13 + 1·14
    EXPECT_EQ(r, 170.0f);
    vDSP_dotpr(a.data(), 1, b.data() + 4, -1, &r, 5); // 1·14 + 2·13 + … + 5·10
    EXPECT_EQ(r, 170.0f);
    vDSP_dotpr(a.data(), 2, b.data() + 4, -2, &r, 3); // 1·14 + 3·12 + 5·10
    EXPECT_EQ(r, 100.0f);
}

// Each step works on the results of the one before, so the calls can't be reordered. The output
// takes each operand position in turn, and an implementation that overwrote an input before
// reading it would show up in the values.
TEST(VdspVector, OutputMayBeAnyInput)
{
    std::vector<double> a{1, 2, 3}, b{10, 20, 30};
    vDSP_vaddD(a.data(), 1, b.data(), 1, a.data(), 1, 3);
    EXPECT_EQ(a, (std::vector<double>{11, 22, 33}));
    vDSP_vsubD(a.data(), 1, b.data(), 1, b.data(), 1, 3); // b − a into b
    EXPECT_EQ(b, (std::vector<double>{-1, -2, -3}));
    double const two = 2;
    // With a = {11, 22, 33} and b = {−1, −2, −3}, the first element is 11 · 2 − 1 = 21.
    vDSP_vsmaD(a.data(), 1, &two, b.data(), 1, b.data(), 1, 3); // b += 2a
    EXPECT_EQ(b, (std::vector<double>{21, 42, 63}));
    // Here a serves as both factors while b is addend and output: 11 · 11 + 21 = 142.
    vDSP_vmaD(a.data(), 1, a.data(), 1, b.data(), 1, b.data(), 1, 3); // b += a²
    EXPECT_EQ(b, (std::vector<double>{142, 526, 1152}));
}

TEST(VdspVector, RampContinuesAcrossCalls)
{
    std::vector<float> const in(6, 2.0f);
    std::vector<float> out(6, 1.0f);
    float start = 0.0f;
    float const step = 0.25f;
    // The factors are 0, 0.25 and 0.5. The call moves start on by three steps to 0.75, the first
    // factor the next call needs.
    vDSP_vrampmul(in.data(), 1, &start, &step, out.data(), 1, 3);
    EXPECT_EQ(start, 0.75f);
    // Adds to what out already holds: 1 + 2 · 0.75 = 2.5 for the first sample.
    vDSP_vrampmuladd(in.data(), 1, &start, &step, out.data() + 3, 1, 3);
    EXPECT_EQ(start, 1.5f);
    EXPECT_EQ(out, (std::vector<float>{0.0f, 0.5f, 1.0f, 2.5f, 3.0f, 3.5f}));

    // Strided ramp: every other output sample.
    std::vector<double> o(5, 0.0);
    double s = 1.0;
    double const st = -0.5;
    std::vector<double> const i(3, 4.0);
    // Factors 1, 0.5 and 0 land in slots 0, 2 and 4; the ramp advances per sample processed, not
    // per slot skipped.
    vDSP_vrampmulD(i.data(), 1, &s, &st, o.data(), 2, 3);
    EXPECT_EQ(o, (std::vector<double>{4, 0, 2, 0, 0}));
}

TEST(VdspVector, ReverseHandlesOddEvenAndStridedLengths)
{
    // Covers nothing to swap (0 and 1), even lengths, and odd lengths whose middle element stays
    // put.
    for (int n : {0, 1, 2, 5, 8, 33})
    {
        auto v = iota(n);
        vDSP_vrvrs(v.data(), 1, static_cast<vDSP_Length>(n));
        // Reversing 1 … n puts n − i at index i.
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(v[static_cast<size_t>(i)], static_cast<float>(n - i)) << n;
    }
    std::vector<double> d{1, 0, 2, 0, 3, 0, 4};
    // The count is of elements, not slots: four values sit in seven slots, and the zeros between
    // them must stay.
    vDSP_vrvrsD(d.data(), 2, 4);
    EXPECT_EQ(d, (std::vector<double>{4, 0, 3, 0, 2, 0, 1}));
}

TEST(VdspVector, FillAndThresholdWithStride)
{
    std::vector<double> d(5, 7.0);
    double const x = -1.0;
    // Starts at index 1 with stride 2, so indices 1 and 3 are filled.
    vDSP_vfillD(&x, d.data() + 1, 2, 2);
    EXPECT_EQ(d, (std::vector<double>{7, -1, 7, -1, 7}));
    double const floor = 0.0;
    double const nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> t{-2, 3, nan, 0, -0.5};
    // Values under the floor are raised to it in place, and the NaN is expected to become the
    // floor too.
    vDSP_vthrD(t.data(), 1, &floor, t.data(), 1, 5);
    EXPECT_EQ(t, (std::vector<double>{0, 3, 0, 0, 0}));
}

TEST(VdspVector, ReductionsOfNothingAndNaNs)
{
    double r = 42;
    // Null input is allowed here because a length of 0 reads no element. r starts at 42 so that a
    // call which stored nothing would fail.
    vDSP_sveD(nullptr, 1, &r, 0);
    EXPECT_EQ(r, 0.0);
    vDSP_meanvD(nullptr, 1, &r, 0);
    EXPECT_EQ(r, 0.0);
    vDSP_maxmgvD(nullptr, 1, &r, 0);
    EXPECT_EQ(r, 0.0);
    vDSP_minvD(nullptr, 1, &r, 0);
    EXPECT_EQ(r, std::numeric_limits<double>::infinity());
    vDSP_maxvD(nullptr, 1, &r, 0);
    EXPECT_EQ(r, -std::numeric_limits<double>::infinity());

    double const nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> const v{nan, -3, 2, nan, -1};
    vDSP_maxmgvD(v.data(), 1, &r, v.size());
    EXPECT_EQ(r, 3.0);
    vDSP_minvD(v.data(), 1, &r, v.size());
    EXPECT_EQ(r, -3.0);
    vDSP_maxvD(v.data(), 1, &r, v.size());
    EXPECT_EQ(r, 2.0);
    // The same NaN rule on the strided path, with the NaN arriving last.
    vDSP_minvD(v.data() + 4, -2, &r, 3); // −1, 2, NaN
    EXPECT_EQ(r, -1.0);
}

TEST(VdspVector, SumsAreIndependentOfStrideDirection)
{
    // Values whose sum depends on the order of additions: a reversed walk over the same
    // elements in the same logical order must give the same bits.
    std::vector<float> v(100);
    // Fractions of falling size, with every third one scaled by −7 (−7, 1/2, 1/3, −7/4, …), make
    // the rounding depend on how the additions are grouped.
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = 1.0f / static_cast<float>(i + 1) * ((i % 3) ? 1.0f : -7.0f);
    std::vector<float> rev(v.rbegin(), v.rend());
    float forward = 0, backward = 0;
    vDSP_sve(v.data(), 1, &forward, v.size());
    // Walking rev from its end yields v in its original order, so element i falls in the same lane
    // in both calls and exact equality can be asked for.
    vDSP_sve(rev.data() + rev.size() - 1, -1, &backward, rev.size());
    EXPECT_EQ(forward, backward);
}

TEST(VdspVector, ConversionsWithStrides)
{
    std::vector<double> const d{1.5, 99, 2.5, 99, 1e300};
    std::vector<float> f(3, 0.0f);
    // 1e300 is beyond the range of float and converts to infinity.
    vDSP_vdpsp(d.data(), 2, f.data(), 1, 3);
    EXPECT_EQ(f[0], 1.5f);
    EXPECT_EQ(f[1], 2.5f);
    EXPECT_EQ(f[2], std::numeric_limits<float>::infinity());
    std::vector<double> back(6, 0.0);
    // Reads f from its last element down and writes slots 0, 2 and 4.
    vDSP_vspdp(f.data() + 2, -1, back.data(), 2, 3);
    EXPECT_EQ(back[0], std::numeric_limits<double>::infinity());
    EXPECT_EQ(back[2], 2.5);
    EXPECT_EQ(back[4], 1.5);
}

TEST(VForce, SquareRootAndReciprocalInPlaceAndOut)
{
    std::vector<double> v{4, 2.25, 0, -1};
    int n = 4;
    // The output comes first and the count is passed by pointer. The root of −1 is NaN, which
    // equals nothing, hence the isnan check below.
    vvsqrt(v.data(), v.data(), &n);
    EXPECT_EQ(v[0], 2.0);
    EXPECT_EQ(v[1], 1.5);
    EXPECT_EQ(v[2], 0.0);
    EXPECT_TRUE(std::isnan(v[3]));
    std::vector<double> const x{4, -0.0, 0.5};
    std::vector<double> y(3, 0.0);
    n = 3;
    // The reciprocal keeps the sign of a negative zero, giving −infinity.
    vvrec(y.data(), x.data(), &n);
    EXPECT_EQ(y[0], 0.25);
    EXPECT_EQ(y[1], -std::numeric_limits<double>::infinity());
    EXPECT_EQ(y[2], 2.0);
    n = -5; // a negative count does nothing
    vvrec(y.data(), x.data(), &n);
    EXPECT_EQ(y[0], 0.25);
    std::vector<float> f{9, 0.25f};
    n = 2;
    vvsqrtf(f.data(), f.data(), &n);
    // 9 becomes 3 and then 1/3, which has no exact float, so it is compared with a tolerance; 0.25
    // becomes 0.5 and then exactly 2.
    vvrecf(f.data(), f.data(), &n);
    EXPECT_FLOAT_EQ(f[0], 1.0f / 3.0f);
    EXPECT_EQ(f[1], 2.0f);
}

} // namespace
