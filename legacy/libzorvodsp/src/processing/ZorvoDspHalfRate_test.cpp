/*
 * Checks the decimators against impulse responses and a double-precision direct form, and the
 * interpolator against hand-worked values. The reference reads the whole input by index and keeps
 * no registers, so it does not share the transposed form's state handling. Later tests chain both
 * banks, feeding the decimated buffer to the interpolator, to check unity gain for constants and
 * the delay of the whole path.
 */
#include "processing/ZorvoDspHalfRate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace legacy::zorvodsp {
namespace {

// Side coefficients c1..cK of each filter (centre 0.5).
const std::vector<double> kSides5 = {0.300578028, -0.0635838136, 0.0130057801};
const std::vector<double> kSides7 = {0.305486292, -0.0723192021, 0.0205735657, -0.00374064827};
const std::vector<double> kSides9 = {0.307739258, -0.0779418945, 0.026184082, -0.00708007812, 0.00109863281};

// Direct form of the half-band decimator: y[i] = sum_k ck (x[2i - 2(K-k)] + x[2i - 2(K+k-1)])
// + 0.5 x[2i - (2K - 1)], x = 0 before the start.
std::vector<double> DirectDecimation(const std::vector<float>& x, const std::vector<double>& sides) {
    const int K = static_cast<int>(sides.size());
    // Indices before the start read as 0, which matches a filter whose registers begin cleared.
    auto at = [&](long index) { return index < 0 ? 0.0 : static_cast<double>(x[static_cast<size_t>(index)]); };
    std::vector<double> y(x.size() / 2);
    for (long i = 0; i < static_cast<long>(y.size()); ++i) {
        double sum = 0.5 * at(2 * i - (2 * K - 1));
        // For K = 5 the pairs run from x[2i - 8] and x[2i - 10] at k = 1 out to x[2i] and x[2i -
        // 18] at k = 5, around the centre x[2i - 9].
        for (int k = 1; k <= K; ++k) sum += sides[k - 1] * (at(2 * i - 2 * (K - k)) + at(2 * i - 2 * (K + k - 1)));
        y[static_cast<size_t>(i)] = sum;
    }
    return y;
}

TEST(LegacyHalfRate, NineTapImpulseResponses) {
    auto filter = CreateDownsampler(9);
    EXPECT_EQ(filter->GetNumTaps(), 9);
    std::vector<float> x(40, 0.0f), y(20);
    x[4] = 1.0f;  // even position: output frames 2 .. 11
    filter->Process(y.data(), x.data(), 20);
    const float c[5] = {0.307739258f, -0.0779418945f, 0.026184082f, -0.00708007812f, 0.00109863281f};
    const float expected[10] = {c[4], c[3], c[2], c[1], c[0], c[0], c[1], c[2], c[3], c[4]};
    // The impulse is the even sample of frame 2, so it meets c5 at once and the other coefficients
    // as it moves through the nine registers. Every expected value is a single product with zeros
    // added, so exact comparison works.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(y[i], (i >= 2 && i < 12) ? expected[i - 2] : 0.0f) << i;
    filter->Reset();
    std::fill(x.begin(), x.end(), 0.0f);
    x[5] = 1.0f;  // odd position: a single 0.5, 9 samples after x[2i] of frame 2
    filter->Process(y.data(), x.data(), 20);
    // The centre term reads x[2i - 9], which is x[5] just for i = 7.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(y[i], i == 7 ? 0.5f : 0.0f) << i;
}

TEST(LegacyHalfRate, FactoryAndDirectFormAgreement) {
    EXPECT_EQ(CreateDownsampler(4)->GetNumTaps(), 3);
    EXPECT_EQ(CreateDownsampler(0)->GetNumTaps(), 3);
    EXPECT_EQ(CreateDownsampler(5)->GetNumTaps(), 5);
    EXPECT_EQ(CreateDownsampler(7)->GetNumTaps(), 7);
    std::vector<float> x(256);
    for (size_t i = 0; i < x.size(); ++i) x[i] = std::sin(0.37f * static_cast<float>(i)) + 0.25f;
    const struct {
        unsigned taps;
        const std::vector<double>* sides;
    } cases[] = {{5, &kSides5}, {7, &kSides7}, {9, &kSides9}};
    for (const auto& c : cases) {
        // Split into blocks of 1, 3 and 124 output frames: the state carries across calls.
        auto filter = CreateDownsampler(c.taps);
        std::vector<float> y(128);
        filter->Process(y.data(), x.data(), 1);
        // Input offsets are twice the output offsets: after 1 frame the input stands at 2, and
        // after 1 + 3 frames at 8. A register lost between calls would show up in the first frames
        // of the next block.
        filter->Process(y.data() + 1, x.data() + 2, 3);
        filter->Process(y.data() + 4, x.data() + 8, 124);
        const std::vector<double> reference = DirectDecimation(x, *c.sides);
        // The tolerance covers the gap between the filter's single-precision steps and the
        // double-precision reference.
        for (size_t i = 0; i < y.size(); ++i) EXPECT_NEAR(y[i], reference[i], 1e-6) << c.taps << " " << i;
    }
    // 3 taps: 0.25 x[2i-1] + 0.5 x[2i] + 0.25 x[2i+1]
    auto three = CreateDownsampler(3);
    const float in[6] = {1, 2, 3, 4, 5, 6};
    float out[3];
    three->Process(out, in, 3);
    // The three results are 1, 3 and 5: on a straight line the symmetric filter returns the middle
    // sample, apart from the first frame, where the missing earlier sample counts as 0 and the sum
    // is still 1.
    EXPECT_EQ(out[0], 0.5f * 1 + 0.25f * 2);
    EXPECT_EQ(out[1], 0.25f * 2 + 0.5f * 3 + 0.25f * 4);
    EXPECT_EQ(out[2], 0.25f * 4 + 0.5f * 5 + 0.25f * 6);
}

TEST(LegacyHalfRate, ConstantsPassAndInterpolation) {
    for (unsigned taps : {3u, 5u, 7u, 9u}) {
        DownsamplerBank down(1, taps);
        UpsamplerBank up(1);
        std::vector<float> x(64, 1.0f), y(32), z(64);
        float* yp = y.data();
        const float* xp = x.data();
        float* zp = z.data();
        const float* yc = y.data();
        // The second pass overwrites z, so the check below sees settled output; the start-up from
        // zeroed registers falls in the first pass.
        for (int block = 0; block < 2; ++block) {
            down.Process(&yp, &xp, 32);
            up.Process(&zp, &yc, 64);
        }
        for (float v : z) EXPECT_NEAR(v, 1.0f, 1e-6f) << taps;
    }
    UpsamplerBank up(1);
    const float first[1] = {5.0f};
    float scratch[2];
    float* out = scratch;
    const float* in = first;
    up.Process(&out, &in, 2);  // previous block ends in 5
    const float y[2] = {1.0f, 3.0f};
    float z[4];
    out = z;
    in = y;
    // The held 5 gives z[0] = (5 + 1) / 2 = 3, and the midpoint of 1 and 3 gives z[2] = 2.
    up.Process(&out, &in, 4);
    EXPECT_EQ(std::vector<float>(z, z + 4), (std::vector<float>{3.0f, 1.0f, 2.0f, 3.0f}));
    up.DeleteStates();
    // The channel count is the size of the state vector, so deleting the states leaves a bank with
    // no channels.
    EXPECT_EQ(up.GetNumChannels(), 0u);
}

TEST(LegacyHalfRate, PathDelaysByTenSamples) {
    // An impulse through the 9-tap decimator and the interpolator peaks 10 samples later.
    DownsamplerBank down(1, 9);
    UpsamplerBank up(1);
    std::vector<float> x(64, 0.0f), y(32), z(64);
    x[21] = 1.0f;  // odd position: only the centre tap
    float* yp = y.data();
    const float* xp = x.data();
    float* zp = z.data();
    const float* yc = y.data();
    down.Process(&yp, &xp, 32);
    up.Process(&zp, &yc, 64);
    size_t peak = 0;
    for (size_t i = 1; i < z.size(); ++i)
        if (z[i] > z[peak]) peak = i;
    // x[21] reaches the decimator output at frame 15, since 2 x 15 - 9 = 21. The interpolator puts
    // that frame at z[31], with 0.25 on either side, hence 31 - 21 = 10 samples of delay.
    EXPECT_EQ(peak, 31u);
    EXPECT_EQ(z[31], 0.5f);
}

}  // namespace
}  // namespace legacy::zorvodsp
