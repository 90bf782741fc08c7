/*
 * Checks the circular-buffer convolution against a plain double-precision sum, including uneven
 * blocks, in-place use and order 0. Further tests cover what survives a change of order, handing
 * history from one filter to another, and the wrapper's forwarding.
 */
#include "filters/ZorvoDspFir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace legacy::zorvodsp {
namespace {

// The ramp of period 5 on top of the sine makes neighbouring samples differ, so a wrong delay
// shows up.
std::vector<float> FirSignal(size_t n) {
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i) x[i] = std::sin(0.21f * static_cast<float>(i)) + 0.1f * static_cast<float>(i % 5);
    return x;
}

// Direct convolution in double, independent of the circular history.
double Convolved(const std::vector<float>& h, const std::vector<float>& x, size_t n) {
    // Inputs before sample 0 count as zero, which matches a filter whose history was just reset.
    double y = 0;
    for (size_t k = 0; k < h.size() && k <= n; ++k) y += static_cast<double>(h[k]) * x[n - k];
    return y;
}

TEST(LegacyFir, DirectConvolution) {
    FirTimeDomain fir(7);
    const std::vector<float> x = FirSignal(100);
    std::vector<float> y(100);
    fir.ProcessMono(y.data(), x.data(), 100);
    // A new filter has zero coefficients, so it is silent although its history fills up.
    EXPECT_EQ(y, std::vector<float>(100, 0.0f));

    const std::vector<float> h = {0.5f, -0.25f, 0.125f, 0.0f, 1.0f, 0.3f, -0.7f, 0.05f};
    fir.SetCoefficients(h.data());
    // Needed because the silent run above left the last 8 inputs in the history.
    fir.Reset();
    for (size_t start = 0; start < 100;) {  // blocks of 1, 63, 36
        const uint32_t n = start == 0 ? 1 : (start == 1 ? 63 : 36);
        fir.ProcessMono(y.data() + start, x.data() + start, n);
        start += n;
    }
    for (size_t i = 0; i < 100; ++i) EXPECT_NEAR(y[i], Convolved(h, x, i), 1e-5) << i;

    FirTimeDomain delay(4);
    // Only h[3] is nonzero, so the output is the input three samples earlier, without rounding.
    // The first three outputs come from the empty history and are not compared.
    const float d3[5] = {0, 0, 0, 1, 0};
    delay.SetCoefficients(d3);
    std::vector<float> in = x;
    delay.ProcessMono(in.data(), in.data(), 100);  // in place
    for (size_t i = 3; i < 100; ++i) EXPECT_EQ(in[i], x[i - 3]);

    // With one slot the write index stays at 0, as (0 + 1) % 1 is 0, and the filter is a plain
    // gain.
    FirTimeDomain zero(0);
    const float g[1] = {-3.0f};
    zero.SetCoefficients(g);
    zero.ProcessMono(y.data(), x.data(), 10);
    EXPECT_EQ(y[9], -3.0f * x[9]);
}

TEST(LegacyFir, OrderChangesAndStateHandOver) {
    FirTimeDomain fir(2);
    const float h[3] = {1, 2, 3};
    fir.SetCoefficients(h);
    // The same order returns early; the next call grows the filter, which keeps the values and
    // appends zeros.
    fir.SetOrder(2);
    fir.SetOrder(4);
    std::vector<float> c;
    fir.GetCoefficients(c);
    EXPECT_EQ(c, (std::vector<float>{1, 2, 3, 0, 0}));
    const std::vector<float> x = FirSignal(64);
    std::vector<float> y(64), z(64);
    fir.ProcessMono(y.data(), x.data(), 3);  // write index 3
    fir.SetOrder(2);                          // shrinks to the write index: history cleared
    std::vector<float> state;
    fir.GetState(state);
    EXPECT_EQ(state, std::vector<float>(3, 0.0f));
    fir.ProcessMono(y.data(), x.data(), 64);
    // x[0] is 0, so any sample left in the history would make y[0] differ.
    EXPECT_EQ(y[0], x[0]);

    FirTimeDomain a(2), b(2);
    a.SetCoefficients(h);
    b.SetCoefficients(h);
    a.ProcessMono(y.data(), x.data(), 30);
    // From here both filters hold the same history and coefficients, so the remaining 34 outputs
    // must match exactly.
    b.CopyState(a);
    a.ProcessMono(y.data(), x.data() + 30, 34);
    b.ProcessMono(z.data(), x.data() + 30, 34);
    EXPECT_EQ(std::vector<float>(y.begin(), y.begin() + 34), std::vector<float>(z.begin(), z.begin() + 34));
    FirTimeDomain longer(5);
    longer.CopyState(a);  // another length: ignored
    EXPECT_TRUE(a.CheckStability());
    // 1 + 2 z^-2 has zeros at a radius of about 1.41, outside the unit circle.
    const float outside[3] = {1.0f, 0.0f, 2.0f};
    a.SetCoefficients(outside);
    EXPECT_FALSE(a.CheckMinimumPhase());
}

TEST(LegacyFir, WrapperForwards) {
    Fir fir;
    EXPECT_EQ(fir.GetOrder(), 1);
    fir.SetOrder(2);
    const float h[3] = {0.0f, 1.0f, 0.0f};
    fir.SetCoefficients(h);
    // Type 0 is already current, so the coefficients must come through unchanged.
    fir.SetImplementation(0);
    fir.SetImplementation(3);  // no such implementation: type 0 kept
    EXPECT_EQ(fir.GetImplementationType(), 0);
    std::vector<float> c;
    fir.GetCoefficients(c);
    EXPECT_EQ(c, (std::vector<float>{0, 1, 0}));
    const std::vector<float> x = FirSignal(16);
    std::vector<float> y(16);
    const float* in[1] = {x.data()};
    float* out[1] = {y.data()};
    fir.Perform(out, in, 16, 0, 0, 0);
    // h is a delay of one sample, so each output equals the previous input.
    for (size_t i = 1; i < 16; ++i) EXPECT_EQ(y[i], x[i - 1]);
    // Starts with one element so that the empty result proves GetState resized it. The history
    // lives in the implementation, not in the wrapper's own state.
    std::vector<float> state{1.0f};
    fir.GetState(state);
    EXPECT_TRUE(state.empty());
    Fir other;
    other.SetOrder(2);
    other.SetCoefficients(h);
    other.CopyState(fir);
    std::vector<float> y2(1), y1(1);
    // h[0] is 0, so the 5 does not reach the output; both filters return x[15] from their history,
    // which proves the hand-over.
    const float next[1] = {5.0f};
    fir.ProcessMono(y1.data(), next, 1);
    other.ProcessMono(y2.data(), next, 1);
    EXPECT_EQ(y1, y2);
}

}  // namespace
}  // namespace legacy::zorvodsp
