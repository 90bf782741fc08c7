// Chirp-z transform: every length up to 64 and longer random ones against the direct DFT, in
// both directions, for real and complex input; table rebuilds and refusals.
#include "filterdesign/fft/ZspChripZTransform.h"

#include "common/ZspExceptions.h"
#include "filterdesign/fft/ZspDirectDft_test.h"
#include "memory/ZspAllocationCounter.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{

using zsp::ChripZTransform;
using zsp::Complex;
using namespace zsp::testing;

// Checks the chirp-z transform by feeding it reproducible pseudo-random input and comparing the
// output with a long double DFT computed from the definition. The typed tests run in float and
// double, with error bounds that grow with log2 of the convolution length. Objects are
// deliberately reused across calls, because the tables they hold are tied to the last length and
// direction and have to follow each change. Separate tests cover size arithmetic, refusals and
// allocation.
template <typename T>
class ZspChripZTransform : public ::testing::Test
{
};
using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(ZspChripZTransform, Precisions);

// Lengths 1 … 64, then random ones up to 5000 and the awkward sizes of the benchmarks.
std::vector<unsigned int> testLengths()
{
    std::vector<unsigned int> lengths;
    for (unsigned int n = 1; n <= 64; ++n)
        lengths.push_back(n);
    // The fixed seed makes repeated runs with the same standard library draw the same lengths, so
    // a failure can be reproduced.
    std::mt19937 rng(2024);
    std::uniform_int_distribution<unsigned int> d(65, 5000);
    for (int i = 0; i < 12; ++i)
        lengths.push_back(d(rng));
    for (unsigned int n : {1000u, 1536u, 2187u})
        lengths.push_back(n);
    return lengths;
}

TYPED_TEST(ZspChripZTransform, MatchesTheDirectDftForRealAndComplexInputInBothDirections)
{
    using T = TypeParam;
    // One object serves the whole loop, so stale tables from the previous length or direction
    // would show up as wrong bins.
    ChripZTransform<T> czt(1);
    for (unsigned int n : testLengths())
    {
        SCOPED_TRACE(n);
        // The bound uses the M of n complex points even for real input of even length, which needs
        // less: for n = 6 it takes 16, while three sample pairs need 8.
        long double const tol = Tolerance<T>(ChripZTransform<T>::ConvolutionLength(n));
        auto const real = RandomReals<T>(n, n);
        auto const complex = RandomComplexes<T>(n, 3 * n);
        std::vector<Complex<T>> out(n);
        for (bool forward : {true, false})
        {
            SCOPED_TRACE(forward ? "forward" : "inverse");
            czt.processOptimized(out.data(), real.data(), n, forward);
            ExpectMatchesDirectDft(Widened(out), Widened(real), forward, tol);
            czt.processOptimized(out.data(), complex.data(), n, forward);
            ExpectMatchesDirectDft(Widened(out), Widened(complex), forward, tol);
        }
    }
}

TYPED_TEST(ZspChripZTransform, DirectionChangesRebuildTheChirpAndInPlaceWorks)
{
    using T = TypeParam;
    unsigned int const n = 12;
    ChripZTransform<T> czt(n);
    auto const x = RandomComplexes<T>(n, 77);
    // 32 is the convolution length for 12 points: 2·12 − 1 = 23, rounded up to a power of two.
    long double const tol = Tolerance<T>(32);
    std::vector<Complex<T>> out(n);
    // The constructor prepared forward tables, so the first pass can use them and the three that
    // follow each change direction.
    for (bool forward : {true, false, true, false})
    {
        czt.processOptimized(out.data(), x.data(), n, forward);
        ExpectNear(Widened(out), DirectDft(Widened(x), forward), tol);
    }
    std::vector<Complex<T>> inPlace(x);
    czt.processOptimized(inPlace.data(), inPlace.data(), n, true);
    ExpectNear(Widened(inPlace), DirectDft(Widened(x), true), tol);
}

TEST(ZspChripZTransformSizes, ConvolutionLengthIsThePowerOfTwoNotBelow2NMinus1)
{
    // Values just around a step matter: 8 points need 15 and fit in 16, while 9 need 17 and go to
    // 32.
    EXPECT_EQ(ChripZTransform<double>::ConvolutionLength(1), 1u);
    EXPECT_EQ(ChripZTransform<double>::ConvolutionLength(2), 4u);
    EXPECT_EQ(ChripZTransform<double>::ConvolutionLength(3), 8u);
    EXPECT_EQ(ChripZTransform<double>::ConvolutionLength(5), 16u);
    EXPECT_EQ(ChripZTransform<double>::ConvolutionLength(6), 16u);
    EXPECT_EQ(ChripZTransform<double>::ConvolutionLength(8), 16u);
    EXPECT_EQ(ChripZTransform<double>::ConvolutionLength(9), 32u);
}

TEST(ZspChripZTransformSizes, LengthZeroAndHugeLengthsAreRefusedBeforeAnyWrite)
{
    EXPECT_THROW(ChripZTransform<double>(0), zsp::Exception);
    ChripZTransform<double> czt(4);
    double const x[] = {1, 2, 3, 4};
    Complex<double> out[4] = {{9, 9}, {9, 9}, {9, 9}, {9, 9}};
    try
    {
        czt.processOptimized(out, x, 0, true);
        FAIL() << "length 0 accepted";
    }
    catch (zsp::Exception const& e)
    {
        EXPECT_STREQ(e.what(), "invalid FFT size 0");
    }
    // x and out hold only four elements, so the refusal has to come before either is accessed at
    // the requested length.
    EXPECT_THROW(czt.processOptimized(out, x, ChripZTransform<double>::MaximumLength + 1, true),
                 zsp::Exception);
    EXPECT_EQ(out[0], Complex<double>(9, 9));
    // Still ready for its length.
    czt.processOptimized(out, x, 4, true);
    ExpectNear(Widened(out, 4), DirectDft(Widened(std::vector<double>(x, x + 4)), true), 1e-14L);
}

TYPED_TEST(ZspChripZTransform, RepeatedTransformsOfOneLengthAllocateNothing)
{
    using T = TypeParam;
    ChripZTransform<T> czt(1000);
    auto const x = RandomReals<T>(1000, 1);
    std::vector<Complex<T>> out(1000);
    czt.processOptimized(out.data(), x.data(), 1000, false); // builds the inverse tables
    // Counting starts after the warm-up call, since the constructor prepared forward complex
    // tables and not those for inverse real input.
    AllocationCounter counter;
    czt.processOptimized(out.data(), x.data(), 1000, false);
    czt.processOptimized(out.data(), x.data(), 1000, false);
    EXPECT_EQ(counter.GetCount(), 0u);
}

} // namespace
