// Power-of-two FFTs: against the direct DFT, their scalings, the bins the inverse reads, round
// trips, sizes and refusals.
#include "filterdesign/fft/ZspFFTMac.h"

#include "common/ZspExceptions.h"
#include "filterdesign/fft/ZspDirectDft_test.h"
#include "memory/ZspAllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using zsp::Complex;
using zsp::ComplexFFTMac;
using zsp::RealFFTMac;
using namespace zsp::testing;

// Checks the real and complex power-of-two transforms in both precisions, mostly by comparing them
// with a long double DFT of the same pseudo-random input. Forward output is tested first against
// the definition, then the inverse by undoing it, so a scaling error cannot cancel out in a round
// trip. Hand-computed cases pin exact bins and samples. The remaining tests cover what an object
// keeps after a refused size, allocation during transforms, and moves.
template <typename T>
class ZspFFTMac : public ::testing::Test
{
};
using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(ZspFFTMac, Precisions);

TYPED_TEST(ZspFFTMac, RealTransformGivesTwiceScaleTimesTheDftInEveryBin)
{
    using T = TypeParam;
    // Starting at 1 and 2 covers the special cases: one point bypasses the platform's real
    // transform, and two points leave no bins between 0 and n/2.
    for (unsigned int n = 1; n <= 4096; n *= 2)
    {
        SCOPED_TRACE(n);
        RealFFTMac<T> fft(n);
        auto const x = RandomReals<T>(n, n);
        // The fill of 99 makes a bin that fft leaves unwritten stand out, above all in the upper
        // half, which the platform does not deliver.
        std::vector<Complex<T>> out(n, Complex<T>(T(99), T(99)));
        fft.fft(out.data(), x.data(), T(0.5));
        ExpectMatchesDirectDft(Widened(out), Widened(x), true, Tolerance<T>(n));

        // Scale 1 doubles every bin: the platform's own convention shows through.
        fft.fft(out.data(), x.data(), T(1));
        auto halved = Widened(out);
        for (auto& v : halved)
            v /= 2.0L;
        ExpectMatchesDirectDft(halved, Widened(x), true, Tolerance<T>(n));
    }
}

TYPED_TEST(ZspFFTMac, RealSpectrumOfEightPointsIsHermitian)
{
    using T = TypeParam;
    RealFFTMac<T> fft(8);
    T const x[] = {1, -2, 3.5, 0.25, -1, 4, 2, -0.5};
    std::vector<Complex<T>> out(8);
    fft.fft(out.data(), x, T(0.5));
    // Exact equality is right here: bin 5 is stored as the conjugate of the already scaled bin 3,
    // not computed separately.
    EXPECT_EQ(out[5].re, out[3].re);
    EXPECT_EQ(out[5].im, -out[3].im);
    EXPECT_EQ(out[0].im, T(0));
    EXPECT_EQ(out[4].im, T(0));
    // The samples are multiples of 0.25, so these sums are exact even in float. The even samples
    // add up to 5.5 and the odd ones to 1.75, which gives 7.25 and 3.75.
    EXPECT_EQ(out[0].re, T(7.25)); // the sum
    EXPECT_EQ(out[4].re, T(3.75)); // even minus odd samples
}

TYPED_TEST(ZspFFTMac, RealInverseReadsOnlyTheLowerHalfAndUndoesTheForward)
{
    using T = TypeParam;
    for (unsigned int n = 1; n <= 4096; n *= 2)
    {
        SCOPED_TRACE(n);
        RealFFTMac<T> fft(n);
        auto const x = RandomReals<T>(n, 1000 + n);
        std::vector<Complex<T>> X(n);
        fft.fft(X.data(), x.data(), T(0.5));
        // What the inverse must ignore: imaginary parts of bins 0 and n/2, bins above n/2.
        X[0].im = T(123);
        // For n = 1 bin n/2 is bin 0, already spoiled above.
        if (n > 1)
            X[n / 2].im = T(-45);
        // The values are huge so that reading even one of these bins would break the tolerance.
        // For n = 8 they fill bins 5 to 7.
        for (unsigned int k = n / 2 + 1; k < n; ++k)
            X[k] = Complex<T>(T(1e6), T(-1e6));
        std::vector<T> y(n, T(7));
        fft.ifft(y.data(), X.data());
        ExpectNear(Widened(y), Widened(x), Tolerance<T>(n));
    }
}

TYPED_TEST(ZspFFTMac, RealInverseOfAHandMadeSpectrum)
{
    using T = TypeParam;
    // X = 10, −2 + 2i, −2, (−2 − 2i): the DFT of 1, 2, 3, 4.
    RealFFTMac<T> fft(4);
    // Just n/2 + 1 = 3 bins are supplied; the conjugate bin 3 is implied.
    Complex<T> const X[] = {{10, 0}, {-2, 2}, {-2, 0}};
    T y[4] = {};
    fft.ifft(y, X);
    // By hand, y[0] = (10 − 2 − 2 − 2)/4 = 1, where bin 1 and its implied conjugate contribute −2
    // each.
    EXPECT_NEAR(y[0], 1, 1e-6);
    EXPECT_NEAR(y[1], 2, 1e-6);
    EXPECT_NEAR(y[2], 3, 1e-6);
    EXPECT_NEAR(y[3], 4, 1e-6);
}

TYPED_TEST(ZspFFTMac, ComplexTransformsMatchTheDirectDftInAndOutOfPlace)
{
    using T = TypeParam;
    for (unsigned int n = 1; n <= 4096; n *= 2)
    {
        SCOPED_TRACE(n);
        ComplexFFTMac<T> fft(n);
        auto const x = RandomComplexes<T>(n, 2000 + n);
        long double const tol = Tolerance<T>(n);

        std::vector<Complex<T>> out(n);
        fft.fft(out.data(), x.data());
        ExpectMatchesDirectDft(Widened(out), Widened(x), true, tol);
        // The inverse is applied to x itself, not to the spectrum, so its sign and scale are
        // tested without help from the forward transform.
        fft.ifft(out.data(), x.data());
        auto unscaled = Widened(out); // the inverse carries 1/n
        for (auto& v : unscaled)
            v *= static_cast<long double>(n);
        ExpectMatchesDirectDft(unscaled, Widened(x), false, tol);

        // A copy, because x is still needed as the reference after the buffer is overwritten.
        std::vector<Complex<T>> inPlace(x);
        fft.fft(inPlace.data(), inPlace.data());
        ExpectMatchesDirectDft(Widened(inPlace), Widened(x), true, tol);
        fft.ifft(inPlace.data(), inPlace.data());
        ExpectNear(Widened(inPlace), Widened(x), tol); // round trip
    }
}

TYPED_TEST(ZspFFTMac, SizesArePowersOfTwoAndARefusalKeepsTheOldSize)
{
    using T = TypeParam;
    EXPECT_THROW(RealFFTMac<T>(0), zsp::Exception);
    EXPECT_THROW(ComplexFFTMac<T>(0), zsp::Exception);
    EXPECT_THROW(RealFFTMac<T>(12), zsp::Exception);
    EXPECT_THROW(ComplexFFTMac<T>(3), zsp::Exception);

    RealFFTMac<T> real(16);
    ComplexFFTMac<T> complex(16);
    // The current size is 16, so 0 is a real change and must be refused even without force.
    EXPECT_THROW(real.SetSize(0, false), zsp::Exception);
    EXPECT_THROW(complex.SetSize(24, true), zsp::Exception);
    EXPECT_EQ(real.GetSize(), 16u);
    EXPECT_EQ(complex.GetSize(), 16u);
    try
    {
        real.SetSize(6, false);
        FAIL() << "size 6 accepted";
    }
    catch (zsp::Exception const& e)
    {
        // The text is compared in full, so rewording the message in the size checks means changing
        // this line too.
        EXPECT_STREQ(e.what(), "invalid FFT size 6: not a power of two");
    }

    // Still working at the old size, then at a new one.
    auto const x = RandomReals<T>(16, 5);
    std::vector<Complex<T>> out(16);
    real.fft(out.data(), x.data(), T(0.5));
    ExpectNear(Widened(out), DirectDft(Widened(x), true), Tolerance<T>(16));
    // A different size is prepared even without force, which matters only when the size stays the
    // same.
    real.SetSize(32, false);
    EXPECT_EQ(real.GetSize(), 32u);
    auto const x32 = RandomReals<T>(32, 6);
    // fft writes n bins, so the buffer has to grow before the 32-point transform.
    out.resize(32);
    real.fft(out.data(), x32.data(), T(0.5));
    ExpectNear(Widened(out), DirectDft(Widened(x32), true), Tolerance<T>(32));
}

TYPED_TEST(ZspFFTMac, TransformsAllocateNothingAndObjectsMove)
{
    using T = TypeParam;
    // Both objects are built before the counter exists, since preparing a size allocates.
    RealFFTMac<T> real(1024);
    ComplexFFTMac<T> complex(1024);
    auto const x = RandomReals<T>(1024, 9);
    auto const c = RandomComplexes<T>(1024, 10);
    std::vector<Complex<T>> out(1024);
    std::vector<T> y(1024);
    {
        // The inner block ends the counter's life before the moves and the comparisons, which
        // allocate vectors.
        AllocationCounter counter;
        real.fft(out.data(), x.data(), T(0.5));
        real.ifft(y.data(), out.data());
        complex.fft(out.data(), c.data());
        complex.ifft(out.data(), out.data());
        EXPECT_EQ(counter.GetCount(), 0u);
    }
    // real is not used after this: its implementation has gone to moved, which must transform at
    // 1024 points without a new SetSize.
    RealFFTMac<T> moved(std::move(real));
    moved.fft(out.data(), x.data(), T(0.5));
    ExpectNear(Widened(out), DirectDft(Widened(x), true), Tolerance<T>(1024));
    ComplexFFTMac<T> other(2);
    // The target already holds a 2-point setup, so this covers replacing an existing state, not
    // just filling an empty one.
    other = std::move(complex);
    EXPECT_EQ(other.GetSize(), 1024u);
}

} // namespace
