// Real FFT of any length: every length up to 64 and longer random ones against the direct DFT,
// inputs cut or zero-padded, size changes between engines, and the refusal of length 0.
#include "filterdesign/fft/ZspRealFFTAnySize.h"

#include "common/ZspExceptions.h"
#include "filterdesign/fft/ZspDirectDft_test.h"
#include "filterdesign/fft/ZspFFTSize.h"
#include "memory/ZspAllocationCounter.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{

using zsp::Complex;
using zsp::ComplexArray;
using zsp::RealFFTAnySize;
using zsp::Vector;
using namespace zsp::testing;

// Checks the real FFT in float and double against a direct DFT of the same samples. The helpers
// copy samples into the library's containers, widen results for comparison and pick the error
// bound. Sizes come in pairs, a power of two and another length, so that both engines run.
template <typename T>
class ZspRealFFTAnySize : public ::testing::Test
{
};
using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(ZspRealFFTAnySize, Precisions);

template <typename T>
Vector<T> toVector(std::vector<T> const& x)
{
    Vector<T> v(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        v[i] = x[i];
    return v;
}

template <typename T>
std::vector<LComplex> widened(ComplexArray<T> const& a)
{
    return Widened(a.Data(), a.Size());
}

// For lengths that are not powers of two the bound follows the chirp-z convolution length instead
// of n, since the result comes out of that convolution.
template <typename T>
long double tolerance(unsigned int n)
{
    return Tolerance<T>(zsp::FFTSize::IsPowerOfTwo(n) ? n
                                                      : zsp::ChripZTransform<T>::ConvolutionLength(n));
}

TYPED_TEST(ZspRealFFTAnySize, EveryLengthMatchesTheDirectDft)
{
    using T = TypeParam;
    std::vector<unsigned int> lengths;
    for (unsigned int n = 1; n <= 64; ++n)
        lengths.push_back(n);
    // The fixed seed repeats the same lengths on every run.
    std::mt19937 rng(99);
    std::uniform_int_distribution<unsigned int> d(65, 6000);
    for (int i = 0; i < 10; ++i)
        lengths.push_back(d(rng));
    // Few draws from 65 to 6000 are powers of two, so a long one is added by hand.
    lengths.push_back(2048);

    // One object serves the whole list, so going from 3 to 4 to 5 switches engine each time and
    // reuses those already made.
    RealFFTAnySize<T> fft(1);
    ComplexArray<T> out;
    for (unsigned int n : lengths)
    {
        SCOPED_TRACE(n);
        auto const x = RandomReals<T>(n, n + 5);
        fft.fft(out, toVector(x), n);
        EXPECT_EQ(fft.GetSize(), n);
        ExpectMatchesDirectDft(widened(out), Widened(x), true, tolerance<T>(n));
    }
}

TYPED_TEST(ZspRealFFTAnySize, InputsAreCutOrZeroPaddedToTheLength)
{
    using T = TypeParam;
    for (unsigned int n : {8u, 6u})
    {
        SCOPED_TRACE(n);
        RealFFTAnySize<T> fft(n);
        ComplexArray<T> out;
        // Ten samples exceed both lengths, so the tail must be ignored; the five below fall short
        // of both.
        auto const ten = RandomReals<T>(10, 1);
        fft.fft(out, toVector(ten), n);
        ExpectNear(widened(out), DirectDft(Widened(std::vector<T>(ten.begin(), ten.begin() + n)), true),
                   tolerance<T>(n));

        auto five = RandomReals<T>(5, 2);
        fft.fft(out, toVector(five), n);
        five.resize(n, T(0));
        ExpectNear(widened(out), DirectDft(Widened(five), true), tolerance<T>(n));
    }
}

TYPED_TEST(ZspRealFFTAnySize, OnePointIsTheSampleItself)
{
    using T = TypeParam;
    RealFFTAnySize<T> fft(1);
    ComplexArray<T> out;
    fft.fft(out, toVector(std::vector<T>{T(-2.5)}), 1);
    ASSERT_EQ(out.Size(), 1u);
    EXPECT_EQ(out[0], Complex<T>(T(-2.5), T(0)));
}

TYPED_TEST(ZspRealFFTAnySize, LengthZeroIsRefusedAndTheObjectKeepsWorking)
{
    using T = TypeParam;
    EXPECT_THROW(RealFFTAnySize<T>(0), zsp::Exception);
    for (unsigned int n : {16u, 12u})
    {
        RealFFTAnySize<T> fft(n);
        // Three elements match neither n nor 0, so a resize before the throw would show up.
        ComplexArray<T> out(3);
        auto const x = RandomReals<T>(n, 4);
        EXPECT_THROW(fft.fft(out, toVector(x), 0), zsp::Exception);
        EXPECT_EQ(out.Size(), 3u);
        EXPECT_EQ(fft.GetSize(), n);
        // The size is back to n, so this call skips initialize() and relies on the engine being
        // still prepared.
        fft.fft(out, toVector(x), n);
        ExpectNear(widened(out), DirectDft(Widened(x), true), tolerance<T>(n));
    }
}

TYPED_TEST(ZspRealFFTAnySize, RepeatedTransformsOfOneLengthAllocateNothing)
{
    using T = TypeParam;
    for (unsigned int n : {1024u, 1000u})
    {
        RealFFTAnySize<T> fft(n);
        auto const x = toVector(RandomReals<T>(n, 8));
        ComplexArray<T> out;
        // This first call gives out its n bins before counting starts; x already has n samples, so
        // no padding buffer is needed.
        fft.fft(out, x, n);
        AllocationCounter counter;
        fft.fft(out, x, n);
        fft.fft(out.Data(), x.Data());
        EXPECT_EQ(counter.GetCount(), 0u) << n;
    }
}

} // namespace
