// FFTs of the vDSP stand-in: packing and scaling conventions on hand-computed cases, every
// layout and size against a direct DFT, the calls that must change nothing, and shared use.
#include "vdsp.h"
#include "VdspFftSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <complex>
#include <cstddef>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{

using LComplex = std::complex<long double>;

// Σj x[j]·e^(∓2πi·jk/n) in long double, the exponent reduced exactly modulo n.
std::vector<LComplex> directDft(std::vector<LComplex> const& x, bool forward)
{
    std::size_t const n = x.size();
    long double const twoPi = 2.0L * std::acos(-1.0L);
    // Each root is computed from its own angle instead of by repeated multiplication, so rounding
    // errors do not build up along the table.
    std::vector<LComplex> w(n);
    for (std::size_t r = 0; r < n; ++r)
    {
        long double const angle = twoPi * static_cast<long double>(r) / static_cast<long double>(n);
        w[r] = LComplex(std::cos(angle), forward ? -std::sin(angle) : std::sin(angle));
    }
    std::vector<LComplex> X(n);
    for (std::size_t k = 0; k < n; ++k)
    {
        LComplex sum = 0;
        // r follows j·k mod n by addition alone. Both r and k are below n, so the sum stays below
        // 2n and the product is never formed. With n = 8 and k = 3, r runs 0, 3, 6, 1, 4, 7, 2, 5.
        for (std::size_t j = 0, r = 0; j < n; ++j, r = (r + k) % n)
            sum += x[j] * w[r];
        X[k] = sum;
    }
    return X;
}

// Left undefined on purpose of type checking: only the double and float specialisations below give
// the templated checks something to call, and another scalar type fails to compile.
template <typename T>
struct Traits;

template <>
struct Traits<double>
{
    using Split = DSPDoubleSplitComplex;
    using Setup = FFTSetupD;
    // Relative bound: expectNear multiplies it by the largest expected magnitude. The float
    // specialisation allows 1e-6 in the same role.
    static constexpr long double tolerance = 1e-14L;
    static Setup create(vDSP_Length log2n) { return vDSP_create_fftsetupD(log2n, kFFTRadix2); }
    static void destroy(Setup s) { vDSP_destroy_fftsetupD(s); }
    static void zip(Setup s, Split const* c, vDSP_Stride ic, vDSP_Length l, FFTDirection d)
    {
        vDSP_fft_zipD(s, c, ic, l, d);
    }
    static void zop(Setup s, Split const* a, vDSP_Stride ia, Split const* c, vDSP_Stride ic,
                    vDSP_Length l, FFTDirection d)
    {
        vDSP_fft_zopD(s, a, ia, c, ic, l, d);
    }
    static void zrip(Setup s, Split const* c, vDSP_Stride ic, vDSP_Length l, FFTDirection d)
    {
        vDSP_fft_zripD(s, c, ic, l, d);
    }
    static void zrop(Setup s, Split const* a, vDSP_Stride ia, Split const* c, vDSP_Stride ic,
                     vDSP_Length l, FFTDirection d)
    {
        vDSP_fft_zropD(s, a, ia, c, ic, l, d);
    }
};

template <>
struct Traits<float>
{
    using Split = DSPSplitComplex;
    using Setup = FFTSetup;
    static constexpr long double tolerance = 1e-6L;
    static Setup create(vDSP_Length log2n) { return vDSP_create_fftsetup(log2n, kFFTRadix2); }
    static void destroy(Setup s) { vDSP_destroy_fftsetup(s); }
    static void zip(Setup s, Split const* c, vDSP_Stride ic, vDSP_Length l, FFTDirection d)
    {
        vDSP_fft_zip(s, c, ic, l, d);
    }
    static void zop(Setup s, Split const* a, vDSP_Stride ia, Split const* c, vDSP_Stride ic,
                    vDSP_Length l, FFTDirection d)
    {
        vDSP_fft_zop(s, a, ia, c, ic, l, d);
    }
    static void zrip(Setup s, Split const* c, vDSP_Stride ic, vDSP_Length l, FFTDirection d)
    {
        vDSP_fft_zrip(s, c, ic, l, d);
    }
    static void zrop(Setup s, Split const* a, vDSP_Stride ia, Split const* c, vDSP_Stride ic,
                     vDSP_Length l, FFTDirection d)
    {
        vDSP_fft_zrop(s, a, ia, c, ic, l, d);
    }
};

// The layouts a split vector can take; each one reaches a different path of the stand-in.
enum class Layout
{
    Interleaved,           // one array of pairs, stride 2: FFTW's interleaved plans
    MisalignedInterleaved, // the same, one scalar off FFTW's alignment: the radix-2 loop
    Split,                 // two arrays, stride 1: FFTW's split-array plans
    Strided,               // two arrays, stride 3: the radix-2 loop
};

char const* name(Layout l)
{
    switch (l)
    {
    case Layout::Interleaved: return "interleaved";
    case Layout::MisalignedInterleaved: return "misaligned interleaved";
    case Layout::Split: return "split";
    case Layout::Strided: return "strided";
    }
    // Reached only by a value outside the four enumerators. With no default case, a compiler can
    // warn when a new layout is missing from the switch.
    return "?";
}

// The checks loop over this array for the input and again for the output, so each size and
// direction runs 4 in-place and 16 out-of-place cases. A new layout must be added here as well as
// to name() and the Buffer constructor.
constexpr Layout kLayouts[] = {Layout::Interleaved, Layout::MisalignedInterleaved, Layout::Split,
                               Layout::Strided};

// n split elements in the given layout, with their own storage.
template <typename T>
struct Buffer
{
    // Allocates zeroed storage and points split into it. The pointers refer to this object's own
    // vectors, so a copied Buffer would still address the storage of its source; the tests
    // construct each one where it is used.
    Buffer(Layout layout, std::size_t n)
    {
        switch (layout)
        {
        case Layout::Interleaved:
            // The elements fill scalars 0 to 2n − 1, with imaginary parts one scalar after the
            // real ones. For n = 4 that is 8 of the 10 scalars allocated.
            a.assign(2 * n + 2, T(0));
            split = {a.data(), a.data() + 1};
            stride = 2;
            break;
        case Layout::MisalignedInterleaved:
            a.assign(2 * n + 2, T(0));
            // Pairs stay adjacent and only the start moves by one scalar, so the last imaginary
            // part lands at index 2n. For n = 4 the data covers indices 1 to 8, which is why the
            // array needs more than 2n scalars.
            split = {a.data() + 1, a.data() + 2};
            stride = 2;
            break;
        case Layout::Split:
            a.assign(n + 1, T(0));
            b.assign(n + 1, T(0));
            split = {a.data(), b.data()};
            stride = 1;
            break;
        case Layout::Strided:
            // Element k sits at 3k in both arrays, so the last index is 3(n − 1): 9 of 13 scalars
            // for n = 4. The two scalars between elements stay zero.
            a.assign(3 * n + 1, T(0));
            b.assign(3 * n + 1, T(0));
            split = {a.data(), b.data()};
            stride = 3;
            break;
        }
    }

    // Writes values.size() elements, which must not exceed the n given to the constructor, and
    // leaves the gaps of a strided layout alone. Values are narrowed to T here, so a test that
    // later compares for equality must pass values already rounded to T.
    void set(std::vector<LComplex> const& values)
    {
        for (std::size_t k = 0; k < values.size(); ++k)
        {
            split.realp[k * std::size_t(stride)] = static_cast<T>(values[k].real());
            split.imagp[k * std::size_t(stride)] = static_cast<T>(values[k].imag());
        }
    }

    // Reads back the first n elements, which may be fewer than the buffer holds. Widening T to
    // long double is exact, so the result can be compared with == as well as within a tolerance.
    std::vector<LComplex> get(std::size_t n) const
    {
        std::vector<LComplex> values(n);
        for (std::size_t k = 0; k < n; ++k)
            values[k] = LComplex(split.realp[k * std::size_t(stride)],
                                 split.imagp[k * std::size_t(stride)]);
        return values;
    }

    // The interleaved layouts keep everything in a and leave b empty.
    std::vector<T> a, b;
    typename Traits<T>::Split split{};
    vDSP_Stride stride = 1;
};

std::vector<LComplex> randomValues(std::size_t n, unsigned seed)
{
    // A fixed seed makes every run see the same data. The two draws of an element may be evaluated
    // in either order, which does not matter because the reference is computed from the same
    // vector.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    std::vector<LComplex> x(n);
    for (auto& v : x)
        v = LComplex(d(rng), d(rng));
    return x;
}

// Inputs are rounded to T first, so the reference sees what the transform sees.
template <typename T>
std::vector<LComplex> roundedTo(std::vector<LComplex> x)
{
    // The cast rounds and the long double then holds the rounded value exactly. Without this step
    // the float checks would also count the error of narrowing the input, and the tests for an
    // unchanged input could not use equality.
    for (auto& v : x)
        v = LComplex(static_cast<T>(v.real()), static_cast<T>(v.imag()));
    return x;
}

long double maxMagnitude(std::vector<LComplex> const& x)
{
    long double m = 0;
    for (auto const& v : x)
        m = std::max(m, std::abs(v));
    return m;
}

// Compares bin by bin against one bound for the whole vector. An ASSERT here ends only this
// helper, so the caller carries on with its next layout, and a broken transform reports its first
// bad bin instead of all of them.
template <typename T>
void expectNear(std::vector<LComplex> const& got, std::vector<LComplex> const& want,
                char const* what)
{
    // Must come first, since the loop indexes got by the size of want.
    ASSERT_EQ(got.size(), want.size());
    // The rounding error of an FFT grows with the size of the whole spectrum, so a bin near zero
    // is judged against the largest one. The floor of 1 keeps the bound from vanishing for tiny
    // results: a peak of 0.2 still gets the full tolerance, a peak of 50 gets 50 times it.
    long double const scale = std::max(1.0L, maxMagnitude(want));
    long double const tol = Traits<T>::tolerance * scale;
    for (std::size_t k = 0; k < want.size(); ++k)
        ASSERT_LE(std::abs(got[k] - want[k]), tol)
            << what << ", bin " << k << " of " << want.size() << ": got " << got[k] << " want "
            << want[k];
}

// The packed form of the real transform: (x[2k], x[2k+1]) pairs.
std::vector<LComplex> pairs(std::vector<long double> const& x)
{
    // (1, 2, 3, 4) becomes (1, 2), (3, 4). The length must be even, because the last sample of an
    // odd one would be dropped.
    std::vector<LComplex> p(x.size() / 2);
    for (std::size_t k = 0; k < p.size(); ++k)
        p[k] = LComplex(x[2 * k], x[2 * k + 1]);
    return p;
}

// 2·X packed with the Nyquist bin in the imaginary part of element 0.
std::vector<LComplex> packedTwiceDft(std::vector<long double> const& x)
{
    std::vector<LComplex> xc(x.begin(), x.end());
    auto const X = directDft(xc, true);
    std::size_t const m = x.size() / 2;
    std::vector<LComplex> p(m);
    // For real input X[0] and X[m] have no imaginary part, so one element can hold both. (1, 2, 3,
    // 4) has X = 10, −2 + 2i, −2, −2 − 2i and packs to (20, −4), (−4, 4). At least two samples are
    // needed, or element 0 would not exist.
    p[0] = LComplex(2 * X[0].real(), 2 * X[m].real());
    // Bins above m are the conjugates of those below it, so the m packed elements carry the whole
    // spectrum.
    for (std::size_t k = 1; k < m; ++k)
        p[k] = 2.0L * X[k];
    return p;
}

// ---- conventions on hand-computed cases ---------------------------------------------------

TEST(VdspFft, PackingSplitsPairsWithTheScalarStrideOfTheInterleavedSide)
{
    double const interleaved[] = {1, 2, 3, 4, 5, 6, 7, 8};
    double re[4] = {}, im[4] = {};
    DSPDoubleSplitComplex z{re, im};
    // The stride of the interleaved side counts scalars, so 2 means neighbouring pairs, while the
    // stride of the split side counts elements of re and im.
    vDSP_ctozD(reinterpret_cast<DSPDoubleComplex const*>(interleaved), 2, &z, 1, 4);
    EXPECT_EQ(std::vector<double>(re, re + 4), (std::vector<double>{1, 3, 5, 7}));
    EXPECT_EQ(std::vector<double>(im, im + 4), (std::vector<double>{2, 4, 6, 8}));

    // Every other pair (scalar stride 4) into every other split element.
    double re2[4] = {}, im2[4] = {};
    DSPDoubleSplitComplex z2{re2, im2};
    vDSP_ctozD(reinterpret_cast<DSPDoubleComplex const*>(interleaved), 4, &z2, 2, 2);
    // The pairs at scalars 0 and 4 are taken, (1, 2) and (5, 6). The zeros at indices 1 and 3 show
    // that skipped split elements are not written.
    EXPECT_EQ(std::vector<double>(re2, re2 + 4), (std::vector<double>{1, 0, 5, 0}));
    EXPECT_EQ(std::vector<double>(im2, im2 + 4), (std::vector<double>{2, 0, 6, 0}));

    // Unpacks z, the full first split, so the round trip must give back all eight scalars.
    double back[8] = {};
    vDSP_ztocD(&z, 1, reinterpret_cast<DSPDoubleComplex*>(back), 2, 4);
    EXPECT_EQ(std::vector<double>(back, back + 8), std::vector<double>(interleaved, interleaved + 8));

    float const fi[] = {1, 2, 3, 4};
    float fr[2] = {}, fm[2] = {};
    DSPSplitComplex fz{fr, fm};
    vDSP_ctoz(reinterpret_cast<DSPComplex const*>(fi), 2, &fz, 1, 2);
    EXPECT_EQ(fr[1], 3.0f);
    EXPECT_EQ(fm[1], 4.0f);
    float fb[4] = {};
    vDSP_ztoc(&fz, 1, reinterpret_cast<DSPComplex*>(fb), 2, 2);
    EXPECT_EQ(std::vector<float>(fb, fb + 4), std::vector<float>(fi, fi + 4));
}

TEST(VdspFft, RealForwardReturnsTwiceTheDftWithNyquistInTheFirstImaginaryPart)
{
    // One set-up for 8 points also serves the transforms of 2 and 4 points below: the length
    // passed to a call may be anything up to the exponent of the set-up.
    FFTSetupD setup = vDSP_create_fftsetupD(3, kFFTRadix2);
    ASSERT_NE(setup, nullptr);

    // Two samples (a, b): 2·(a + b) and 2·(a − b).
    double re2[] = {3}, im2[] = {5};
    DSPDoubleSplitComplex z2{re2, im2};
    vDSP_fft_zripD(setup, &z2, 1, 1, kFFTDirection_Forward);
    // 2·(3 + 5) = 16 and 2·(3 − 5) = −4. Small integers are exact in double, so plain equality
    // holds.
    EXPECT_EQ(re2[0], 16.0);
    EXPECT_EQ(im2[0], -4.0);

    // (0, 1, 0, 0): X = 1, −i, −1, i.
    double re4[] = {0, 0}, im4[] = {1, 0};
    DSPDoubleSplitComplex z4{re4, im4};
    vDSP_fft_zripD(setup, &z4, 1, 2, kFFTDirection_Forward);
    // Element 0 holds 2·X[0] = 2 and 2·X[2] = −2, and element 1 holds 2·X[1] = −2i. X[3] is the
    // conjugate of X[1] and has no slot.
    EXPECT_DOUBLE_EQ(re4[0], 2.0);
    EXPECT_DOUBLE_EQ(im4[0], -2.0);
    // A zero that comes out of rounding needs an absolute bound, because EXPECT_DOUBLE_EQ counts
    // representable steps and next to zero these are vanishingly small.
    EXPECT_NEAR(re4[1], 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(im4[1], -2.0);

    // Eight ones: 16 in the DC slot, zeros everywhere else (Nyquist included).
    double re8[] = {1, 1, 1, 1}, im8[] = {1, 1, 1, 1};
    DSPDoubleSplitComplex z8{re8, im8};
    vDSP_fft_zripD(setup, &z8, 1, 3, kFFTDirection_Forward);
    EXPECT_EQ(re8[0], 16.0);
    EXPECT_EQ(im8[0], 0.0);
    for (int k = 1; k < 4; ++k)
    {
        EXPECT_NEAR(re8[k], 0.0, 1e-15);
        EXPECT_NEAR(im8[k], 0.0, 1e-15);
    }
    vDSP_destroy_fftsetupD(setup);
}

TEST(VdspFft, RealInverseOfATrueDftGivesNTimesTheSignal)
{
    FFTSetup setup = vDSP_create_fftsetup(2, kFFTRadix2);
    ASSERT_NE(setup, nullptr);
    // DFT of (1, 2, 3, 4): 10, −2 + 2i, −2, −2 − 2i; packed: (10, −2), (−2, 2).
    float re[] = {10, -2}, im[] = {-2, 2};
    DSPSplitComplex z{re, im};
    vDSP_fft_zrip(setup, &z, 1, 2, kFFTDirection_Inverse);
    // The input is the plain DFT, without the doubling of a forward call, so the result is 4·(1,
    // 2, 3, 4), read pair by pair as (4, 8), (12, 16).
    EXPECT_FLOAT_EQ(re[0], 4.0f);
    EXPECT_FLOAT_EQ(im[0], 8.0f);
    EXPECT_FLOAT_EQ(re[1], 12.0f);
    EXPECT_FLOAT_EQ(im[1], 16.0f);

    // Two samples: (a + b, a − b) back to 2·(a, b).
    float r2[] = {7}, i2[] = {-1};
    DSPSplitComplex z2{r2, i2};
    vDSP_fft_zrip(setup, &z2, 1, 1, kFFTDirection_Inverse);
    EXPECT_EQ(r2[0], 6.0f);
    EXPECT_EQ(i2[0], 8.0f);
    vDSP_destroy_fftsetup(setup);
}

TEST(VdspFft, ComplexTransformsAreUnscaledWithThePlatformsSigns)
{
    FFTSetupD setup = vDSP_create_fftsetupD(2, kFFTRadix2);
    ASSERT_NE(setup, nullptr);
    // x = (1, i, 0, 0): forward 1 + i·(−i)^k, inverse 1 + i·i^k.
    double re[] = {1, 0, 0, 0}, im[] = {0, 1, 0, 0};
    DSPDoubleSplitComplex z{re, im};
    vDSP_fft_zipD(setup, &z, 1, 2, kFFTDirection_Forward);
    // At k = 1, 1 + i·(−i) = 2; at k = 2, 1 − i; at k = 3, 1 + i·i = 0.
    double const wantRe[] = {1, 2, 1, 0}, wantIm[] = {1, 0, -1, 0};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_NEAR(re[k], wantRe[k], 1e-15) << k;
        EXPECT_NEAR(im[k], wantIm[k], 1e-15) << k;
    }
    double re2[] = {1, 0, 0, 0}, im2[] = {0, 1, 0, 0};
    DSPDoubleSplitComplex z2{re2, im2};
    vDSP_fft_zipD(setup, &z2, 1, 2, kFFTDirection_Inverse);
    // Bins 1 and 3 trade places compared with the forward result, so swapped direction signs would
    // fail here. The missing factor 1/4 shows in bin 0, which is 1 + i in both directions.
    double const invRe[] = {1, 0, 1, 2}, invIm[] = {1, 0, -1, 0};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_NEAR(re2[k], invRe[k], 1e-15) << k;
        EXPECT_NEAR(im2[k], invIm[k], 1e-15) << k;
    }
    vDSP_destroy_fftsetupD(setup);
}

// ---- every size and layout against the direct DFT -----------------------------------------

template <typename T>
void checkComplexAgainstDirectDft(unsigned maxLog2n)
{
    using Tr = Traits<T>;
    // The largest set-up is made once and used for all smaller sizes, so the loop also checks that
    // a size works when it is not the set-up's own.
    auto setup = Tr::create(maxLog2n);
    ASSERT_NE(setup, nullptr);
    // Starts at one point, where the transform is the identity. Up to 2^10 this makes 11 sizes, 2
    // directions and 20 layout cases, 440 transforms for each precision.
    for (unsigned l = 0; l <= maxLog2n; ++l)
    {
        std::size_t const n = std::size_t(1) << l;
        auto const x = roundedTo<T>(randomValues(n, 100 + l));
        for (bool forward : {true, false})
        {
            auto const want = directDft(x, forward);
            FFTDirection const dir = forward ? kFFTDirection_Forward : kFFTDirection_Inverse;
            for (Layout in : kLayouts)
            {
                SCOPED_TRACE(testing::Message() << "n " << n << (forward ? " forward " : " inverse ")
                                                << name(in));
                Buffer<T> b(in, n);
                b.set(x);
                Tr::zip(setup, &b.split, b.stride, l, dir);
                expectNear<T>(b.get(n), want, "in place");
                for (Layout out : kLayouts)
                {
                    // Input and output get separate storage and independent layouts, so the two
                    // strides of a call may differ, for example 2 on the way in and 3 on the way
                    // out.
                    Buffer<T> a(in, n), c(out, n);
                    a.set(x);
                    Tr::zop(setup, &a.split, a.stride, &c.split, c.stride, l, dir);
                    expectNear<T>(c.get(n), want, name(out));
                    // Exact equality is valid because x was rounded to T before it was stored.
                    ASSERT_EQ(a.get(n), x) << "the input of an out-of-place call changed";
                }
            }
        }
    }
    Tr::destroy(setup);
}

TEST(VdspFft, ComplexTransformsOfEveryLayoutMatchTheDirectDft)
{
    checkComplexAgainstDirectDft<double>(10);
    checkComplexAgainstDirectDft<float>(10);
}

template <typename T>
void checkRealAgainstDirectDft(unsigned maxLog2n)
{
    using Tr = Traits<T>;
    auto setup = Tr::create(maxLog2n);
    ASSERT_NE(setup, nullptr);
    // Starts at two samples, the smallest length that fills one packed pair.
    for (unsigned l = 1; l <= maxLog2n; ++l)
    {
        std::size_t const n = std::size_t(1) << l;
        std::mt19937 rng(200 + l);
        std::uniform_real_distribution<double> d(-1.0, 1.0);
        std::vector<long double> x(n);
        // Each sample is narrowed to T and kept as long double, so the reference and the transform
        // start from identical values.
        for (auto& v : x)
            v = static_cast<T>(d(rng));
        auto const packedSignal = pairs(x);
        auto const spectrum = packedTwiceDft(x);
        // The inverse of the packed spectrum is 2·N·x: N per inverse, 2 from the forward.
        std::vector<LComplex> scaledSignal(packedSignal);
        for (auto& v : scaledSignal)
            v *= static_cast<long double>(2 * n);
        // The inverse needs an input that T can hold. The target stays the exact 2·N·x, so the
        // small error from rounding the spectrum has to fit within the tolerance too.
        auto const spectrumT = roundedTo<T>(spectrum);

        for (Layout in : kLayouts)
        {
            SCOPED_TRACE(testing::Message() << "n " << n << " " << name(in));
            // n real samples take n / 2 split elements, while l passed to the calls remains the
            // exponent of the real length.
            Buffer<T> b(in, n / 2);
            b.set(packedSignal);
            Tr::zrip(setup, &b.split, b.stride, l, kFFTDirection_Forward);
            expectNear<T>(b.get(n / 2), spectrum, "forward in place");
            // Overwrites the forward result with the reference spectrum, so the inverse is judged
            // by itself and cannot hide an error that the forward call made.
            b.set(spectrumT);
            Tr::zrip(setup, &b.split, b.stride, l, kFFTDirection_Inverse);
            expectNear<T>(b.get(n / 2), scaledSignal, "inverse in place");
            for (Layout out : kLayouts)
            {
                Buffer<T> a(in, n / 2), c(out, n / 2);
                a.set(packedSignal);
                Tr::zrop(setup, &a.split, a.stride, &c.split, c.stride, l, kFFTDirection_Forward);
                expectNear<T>(c.get(n / 2), spectrum, name(out));
                ASSERT_EQ(a.get(n / 2), packedSignal);
                // c still holds the forward result at this point, so an inverse call that wrote
                // nothing would be caught by the comparison after it.
                a.set(spectrumT);
                Tr::zrop(setup, &a.split, a.stride, &c.split, c.stride, l, kFFTDirection_Inverse);
                expectNear<T>(c.get(n / 2), scaledSignal, name(out));
                ASSERT_EQ(a.get(n / 2), spectrumT);
            }
        }
    }
    Tr::destroy(setup);
}

TEST(VdspFft, RealTransformsOfEveryLayoutMatchTheDirectDft)
{
    checkRealAgainstDirectDft<double>(11);
    checkRealAgainstDirectDft<float>(11);
}

TEST(VdspFft, LargeTransformsMatchTheDirectDftOnSampledBins)
{
    // 2^15 points: check 64 bins (a full direct DFT would be too slow).
    unsigned const l = 15;
    std::size_t const n = std::size_t(1) << l;
    FFTSetupD setup = vDSP_create_fftsetupD(l, kFFTRadix2);
    ASSERT_NE(setup, nullptr);
    auto const x = randomValues(n, 7);
    Buffer<double> b(Layout::Interleaved, n);
    b.set(x);
    // The literal stride 2 has to match the interleaved layout chosen for b.
    vDSP_fft_zipD(setup, &b.split, 2, l, kFFTDirection_Forward);
    auto const got = b.get(n);
    long double const twoPi = 2.0L * std::acos(-1.0L);
    std::vector<LComplex> w(n);
    for (std::size_t r = 0; r < n; ++r)
        w[r] = std::polar(1.0L, -twoPi * static_cast<long double>(r) / static_cast<long double>(n));
    // The step is 32768 / 64 + 3 = 515, which visits bins 0, 515 and so on up to 32445, 64 in all.
    // Being odd, it reaches odd and even bins alike, where a step of 512 would see only multiples
    // of 512.
    for (std::size_t k = 0; k < n; k += n / 64 + 3)
    {
        LComplex want = 0;
        // j·k stays below 2^30, so it cannot overflow. The sampled bins take about two million
        // products, against about a billion for the full DFT.
        for (std::size_t j = 0; j < n; ++j)
            want += x[j] * w[(j * k) % n];
        EXPECT_LE(std::abs(got[k] - want), 1e-11L) << k;
    }
    vDSP_destroy_fftsetupD(setup);
}

TEST(VdspFft, RoundTripsScaleByNForComplexAnd2NForReal)
{
    unsigned const l = 9;
    std::size_t const n = std::size_t(1) << l;
    FFTSetupD setup = vDSP_create_fftsetupD(l, kFFTRadix2);
    auto const x = roundedTo<double>(randomValues(n, 3));
    for (Layout layout : kLayouts)
    {
        Buffer<double> b(layout, n);
        b.set(x);
        vDSP_fft_zipD(setup, &b.split, b.stride, l, kFFTDirection_Forward);
        vDSP_fft_zipD(setup, &b.split, b.stride, l, kFFTDirection_Inverse);
        auto y = b.get(n);
        for (std::size_t k = 0; k < n; ++k)
            ASSERT_LE(std::abs(y[k] / static_cast<long double>(n) - x[k]), 1e-14L) << name(layout);

        // Refills the whole buffer, but the real transform of the same l uses only its first 256
        // elements, as 512 real samples. That is why the comparison below stops at n / 2.
        b.set(x);
        vDSP_fft_zripD(setup, &b.split, b.stride, l, kFFTDirection_Forward);
        vDSP_fft_zripD(setup, &b.split, b.stride, l, kFFTDirection_Inverse);
        y = b.get(n / 2);
        // The doubling of the forward call stays in the result, so the divisor is 1024 here and
        // 512 in the complex case.
        for (std::size_t k = 0; k < n / 2; ++k)
            ASSERT_LE(std::abs(y[k] / static_cast<long double>(2 * n) - x[k]), 1e-14L)
                << name(layout);
    }
    vDSP_destroy_fftsetupD(setup);
}

// ---- calls that change nothing, set-up limits and shared use ------------------------------

TEST(VdspFft, RefusedCallsLeaveTheDataUntouched)
{
    FFTSetupD setup = vDSP_create_fftsetupD(3, kFFTRadix2);
    // 16 elements are enough for the complex calls of exponent 4 below, so if one of them did run,
    // it would show as changed data and not as a write past the arrays.
    double re[16], im[16];
    // re and im start equal, so one saved copy serves for checking both.
    for (int i = 0; i < 16; ++i)
        re[i] = im[i] = i + 1;
    std::vector<double> const before(re, re + 16);
    DSPDoubleSplitComplex z{re, im};
    vDSP_fft_zipD(nullptr, &z, 1, 3, kFFTDirection_Forward);   // no set-up
    vDSP_fft_zipD(setup, &z, 1, 4, kFFTDirection_Forward);     // beyond the set-up
    vDSP_fft_zripD(setup, &z, 1, 4, kFFTDirection_Forward);
    vDSP_fft_zipD(setup, &z, 1, 3, 0);                          // no direction
    vDSP_fft_zripD(setup, &z, 1, 3, 2);
    vDSP_fft_zripD(setup, &z, 1, 0, kFFTDirection_Forward);    // one real sample: no pair
    // The out-of-place calls get a zeroed target, so a refusal must leave both the source and this
    // output as they were.
    double ore[16] = {}, oim[16] = {};
    DSPDoubleSplitComplex o{ore, oim};
    vDSP_fft_zopD(setup, &z, 1, &o, 1, 4, kFFTDirection_Inverse);
    vDSP_fft_zropD(setup, &z, 1, &o, 1, 3, -2);
    EXPECT_EQ(std::vector<double>(re, re + 16), before);
    EXPECT_EQ(std::vector<double>(im, im + 16), before);
    EXPECT_EQ(std::vector<double>(ore, ore + 16), std::vector<double>(16, 0.0));
    vDSP_destroy_fftsetupD(setup);
    // Destroying a null set-up must be harmless in both precisions. The threaded test further down
    // relies on it when a creation fails.
    vDSP_destroy_fftsetupD(nullptr);
    vDSP_destroy_fftsetup(nullptr);
}

TEST(VdspFft, SetUpsExistForRadixTwoUpToTheLargestSize)
{
    EXPECT_EQ(vDSP_create_fftsetupD(4, 1), nullptr);
    EXPECT_EQ(vDSP_create_fftsetup(4, 2), nullptr);
    EXPECT_EQ(vDSP_create_fftsetupD(31, kFFTRadix2), nullptr);
    // Exponent 0 is a valid size and not a refusal: one point, for which the transform must return
    // its input exactly.
    FFTSetup one = vDSP_create_fftsetup(0, kFFTRadix2);
    ASSERT_NE(one, nullptr);
    float re[] = {2.5f}, im[] = {-1.5f};
    DSPSplitComplex z{re, im};
    vDSP_fft_zip(one, &z, 1, 0, kFFTDirection_Forward); // one point is its own transform
    EXPECT_EQ(re[0], 2.5f);
    EXPECT_EQ(im[0], -1.5f);
    vDSP_destroy_fftsetup(one);
}

TEST(VdspFft, LargeSetUpsCanBeMadeAgainAfterTheirPlansWereFreed)
{
    // Above 2^16 points the plans go with the last set-up that uses them.
    unsigned const l = 17;
    std::size_t const n = std::size_t(1) << l;
    // The second round asks for the same size after the first has destroyed its set-up, so a plan
    // pointer kept past its release would be used again here.
    for (int round = 0; round < 2; ++round)
    {
        FFTSetupD setup = vDSP_create_fftsetupD(l, kFFTRadix2);
        ASSERT_NE(setup, nullptr);
        // Made anew and zeroed each round, which also supplies the zero imaginary parts: the loop
        // fills only the even scalars.
        std::vector<double> data(2 * n);
        for (std::size_t k = 0; k < n; ++k)
            data[2 * k] = std::cos(2 * std::acos(-1.0) * 3.0 * double(k) / double(n)); // bins 3, n − 3
        DSPDoubleSplitComplex z{data.data(), data.data() + 1};
        vDSP_fft_zipD(setup, &z, 2, l, kFFTDirection_Forward);
        // A real cosine of amplitude 1 splits evenly between its two bins, n / 2 = 65536 each. Bin
        // 4 must stay empty.
        EXPECT_NEAR(data[2 * 3], double(n) / 2, 1e-8);
        EXPECT_NEAR(data[2 * (n - 3)], double(n) / 2, 1e-8);
        EXPECT_NEAR(data[2 * 4], 0.0, 1e-8);
        vDSP_destroy_fftsetupD(setup);
    }
}

TEST(VdspFft, SetUpsAreMadeAndSharedByConcurrentThreads)
{
    // Threads make and free set-ups of overlapping sizes (the planner lock) and run transforms
    // on one shared set-up at once (read-only use).
    FFTSetupD shared = vDSP_create_fftsetupD(10, kFFTRadix2);
    ASSERT_NE(shared, nullptr);
    std::vector<LComplex> const x = roundedTo<double>(randomValues(1024, 11));
    auto const want = directDft(x, true);
    std::vector<std::thread> threads;
    // One counter for each thread, sized before the threads start, so each writes only its own
    // element and no lock is needed.
    std::vector<int> failures(6, 0);
    for (int t = 0; t < 6; ++t)
    {
        // t is captured by value because the loop variable changes while the threads run. The rest
        // can be captured by reference, since all threads are joined before those objects go away.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round)
            {
                // Exponents run from 4 to 12. Thread t in one round asks for the size that thread
                // t + 1 had the round before, so equal sizes are often created and freed at about
                // the same time.
                FFTSetup own = vDSP_create_fftsetup(vDSP_Length(4 + (t + round) % 9), kFFTRadix2);
                if (!own)
                    ++failures[t];
                vDSP_destroy_fftsetup(own);
                // The data belongs to this round of this thread, which leaves the set-up as the
                // only thing the transforms share. Odd threads run the split layout and even ones
                // the interleaved layout.
                Buffer<double> b(t % 2 ? Layout::Split : Layout::Interleaved, 1024);
                b.set(x);
                vDSP_fft_zipD(shared, &b.split, b.stride, 10, kFFTDirection_Forward);
                auto const got = b.get(1024);
                for (std::size_t k = 0; k < 1024; ++k)
                    if (std::abs(got[k] - want[k]) > 1e-11L)
                    {
                        ++failures[t];
                        // One bad bin is enough, so a wrong transform adds one failure and not up
                        // to 1024.
                        break;
                    }
            }
        });
    }
    // The joins must precede both the reading of failures and the release of the shared set-up,
    // which running threads still use.
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(failures, std::vector<int>(6, 0));
    vDSP_destroy_fftsetupD(shared);
}

} // namespace

// FFTW's buffered solvers copy through a scratch buffer taken with malloc on every execute; the
// transforms run on audio threads, so no plan may use them, whether it comes from the stored
// wisdom (up to 2^16 points) or from estimating (larger sizes).
template <typename Plan, typename Sprint>
std::string fftwPlanText(Plan p, Sprint sprint)
{
    // FFTW hands over a string allocated with malloc, so it is copied and then released with free,
    // not with FFTW's own deallocator.
    char* text = sprint(p);
    std::string s = text ? text : "";
    std::free(text);
    return s;
}

template <typename T, typename Handle, typename Sprint>
void expectNoBufferedPlans(Handle const* setup, Sprint sprint)
{
    for (unsigned l = 1; l <= setup->maxLog2n; ++l)
    {
        // levels is indexed by the exponent, so levels[l] holds the plans for 2^l points.
        vdsp::fft::LevelPlans<T> const* level = setup->levels[l];
        for (int d = 0; d < 2; ++d)
            for (auto p : {level->inPlace[d], level->outOfPlace[d], level->halfComplex[d]})
            {
                std::string const text = fftwPlanText(p, sprint);
                // The printed plan names the solvers of its whole tree, so a buffered step nested
                // deep inside a plan is found as well as one at the top.
                EXPECT_EQ(text.find("buffered"), std::string::npos) << "2^" << l << ": " << text;
            }
    }
}

TEST(VdspFft, NoPlanCopiesThroughAScratchBuffer)
{
    // Exponent 18 lies above the range of the stored wisdom, so both kinds of plan are inspected:
    // those up to 2^16 and the estimated ones for 2^17 and 2^18.
    FFTSetup f = vDSP_create_fftsetup(18, kFFTRadix2);
    FFTSetupD d = vDSP_create_fftsetupD(18, kFFTRadix2);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(d, nullptr);
    // The print function must match the precision, because fftwf_ and fftw_ plans are different
    // types.
    expectNoBufferedPlans<float>(f, fftwf_sprint_plan);
    expectNoBufferedPlans<double>(d, fftw_sprint_plan);
    vDSP_destroy_fftsetup(f);
    vDSP_destroy_fftsetupD(d);
}

// The stored wisdom must be accepted by this FFTW and cover every plan of the set-ups up to
// 2^16 points: otherwise they would silently be estimated (slower plans). The same problems
// planned with FFTW_WISDOM_ONLY, which gives no plan where the wisdom has none, must succeed.
template <typename T, typename Api>
void expectWisdomCoversEverySize()
{
    using F = typename Api::Real;
    std::size_t const nMax = std::size_t(1) << vdsp::fft::kWisdomMaxLog2n;
    // Room for nMax complex values, used again for every smaller size. The memory comes from
    // FFTW's allocator because alignment is part of the problem that wisdom is looked up for.
    F* a = static_cast<F*>(Api::malloc(2 * nMax * sizeof(F)));
    F* b = static_cast<F*>(Api::malloc(2 * nMax * sizeof(F)));
    ASSERT_TRUE(a && b);
    unsigned const flags = FFTW_ESTIMATE | FFTW_NO_BUFFERING | FFTW_WISDOM_ONLY;
    for (unsigned l = 1; l <= vdsp::fft::kWisdomMaxLog2n; ++l)
    {
        int const n = 1 << l;
        for (int sign : {FFTW_FORWARD, FFTW_BACKWARD})
        {
            // In-place and out-of-place transforms are separate problems to the planner, as are
            // the two signs, so wisdom for one says nothing about the others and all four are
            // asked for.
            auto inPlace = Api::dft(n, a, a, sign, flags);
            auto outOfPlace = Api::dft(n, a, b, sign, flags);
            EXPECT_NE(inPlace, nullptr) << "in place, 2^" << l << " sign " << sign;
            EXPECT_NE(outOfPlace, nullptr) << "out of place, 2^" << l << " sign " << sign;
            Api::destroy(inPlace);
            Api::destroy(outOfPlace);
        }
        // The half-complex transform is asked for twice, for aligned data and with FFTW_UNALIGNED,
        // since a plan for aligned arrays may not be run on others.
        for (unsigned extra : {0u, unsigned(FFTW_UNALIGNED)})
        {
            auto halfComplex = Api::r2hc(n, a, flags | extra);
            EXPECT_NE(halfComplex, nullptr) << "half-complex, 2^" << l << " extra flags " << extra;
            Api::destroy(halfComplex);
        }
    }
    Api::free(a);
    Api::free(b);
}

// Gives the fftwf_ calls the common names that the coverage check uses. The two precisions are
// separate libraries with separate wisdom, hence one such struct for each.
struct FftwFloatApi
{
    using Real = float;
    static void* malloc(std::size_t n) { return fftwf_malloc(n); }
    static void free(void* p) { fftwf_free(p); }
    static fftwf_plan dft(int n, float* in, float* out, int sign, unsigned flags)
    {
        // fftwf_complex is an array of two floats, so n complex values are read from 2n
        // consecutive scalars.
        return fftwf_plan_dft_1d(n, reinterpret_cast<fftwf_complex*>(in),
                                 reinterpret_cast<fftwf_complex*>(out), sign, flags);
    }
    static fftwf_plan r2hc(int n, float* inOut, unsigned flags)
    {
        // Transforms n real values in place into FFTW's half-complex order, real parts first and
        // imaginary parts backwards after them: r0, r1, r2, i1 for n = 4.
        return fftwf_plan_r2r_1d(n, inOut, inOut, FFTW_R2HC, flags);
    }
    static void destroy(fftwf_plan p)
    {
        // A size without wisdom yields a null plan, and the expectation that reports it does not
        // stop the loop, so null has to be accepted here.
        if (p)
            fftwf_destroy_plan(p);
    }
};

struct FftwDoubleApi
{
    using Real = double;
    static void* malloc(std::size_t n) { return fftw_malloc(n); }
    static void free(void* p) { fftw_free(p); }
    static fftw_plan dft(int n, double* in, double* out, int sign, unsigned flags)
    {
        return fftw_plan_dft_1d(n, reinterpret_cast<fftw_complex*>(in),
                                reinterpret_cast<fftw_complex*>(out), sign, flags);
    }
    static fftw_plan r2hc(int n, double* inOut, unsigned flags)
    {
        return fftw_plan_r2r_1d(n, inOut, inOut, FFTW_R2HC, flags);
    }
    static void destroy(fftw_plan p)
    {
        if (p)
            fftw_destroy_plan(p);
    }
};

TEST(VdspFft, StoredWisdomCoversEveryPlanUpToItsLargestSize)
{
    // A set-up loads the wisdom; this test is the only planner of its process at this time.
    FFTSetup f = vDSP_create_fftsetup(1, kFFTRadix2);
    ASSERT_NE(f, nullptr);
    expectWisdomCoversEverySize<float, FftwFloatApi>();
    expectWisdomCoversEverySize<double, FftwDoubleApi>();
    vDSP_destroy_fftsetup(f);
}
