/*
 * Checks polynomial expansion, root finding and pole grouping against small cases that can be
 * worked out by hand. Expected values that are exact in binary are compared with plain equality,
 * while roots found by iteration get a tolerance. The cases also pin down the conventions callers
 * depend on: coefficient order, padding of short numerators, and what empty or constant input
 * gives. Output vectors are reused from call to call, so the checks also show that old contents
 * are replaced.
 */
#include "filterdesign/ZspPolynomial.h"

#include "filterdesign/ZspFilterTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zsp
{
namespace
{

using testing::cd;

// Converts to a standard vector so that EXPECT_EQ compares element by element without tolerance.
std::vector<double> PolynomialToStd(Vector<double> const& v)
{
    return std::vector<double>(v.begin(), v.end());
}

TEST(Polynomial, FromRootsAndTransferFunctions)
{
    Vector<Complex<double>> p;
    Complex<double> const roots[2] = {Complex<double>(1, 1), Complex<double>(1, -1)};
    Polynomial<Complex<double>>::PolynomialFromRoots(p, roots, 2);
    // Highest power first: (x − 1 − i)(x − 1 + i) = x² − 2x + 2.
    EXPECT_EQ(p, (Vector<Complex<double>>{Complex<double>(1), Complex<double>(-2), Complex<double>(2)}));

    Vector<double> b;
    Vector<double> a;
    Complex<double> const zeros[2] = {Complex<double>(-1), Complex<double>(-1)};
    Complex<double> const poles[2] = {Complex<double>(0.5), Complex<double>(0.5)};
    ZeroPoleGainToTransferFunction::Process(b, a, zeros, 2, poles, 2, 2.0);
    // The gain goes into the numerator alone: 2(x + 1)² gives 2, 4, 2, while the denominator (x −
    // 0.5)² keeps its leading 1.
    EXPECT_EQ(PolynomialToStd(b), (std::vector<double>{2, 4, 2}));
    EXPECT_EQ(PolynomialToStd(a), (std::vector<double>{1, -1, 0.25}));

    Complex<double> const pair[2] = {Complex<double>(0.5, 0.5), Complex<double>(0.5, -0.5)};
    ZeroPoleGainToTransferFunction::Process(b, a, nullptr, 0, pair, 2, 1.0);
    // With no zeros the numerator is the bare gain, padded in front to the denominator's length of
    // three.
    EXPECT_EQ(PolynomialToStd(b), (std::vector<double>{0, 0, 1}));
    EXPECT_EQ(PolynomialToStd(a), (std::vector<double>{1, -1, 0.5}));

    ZeroPoleGainToTransferFunction::Process(b, a, nullptr, 0, nullptr, 0, 3.0);
    // With neither zeros nor poles both lists still hold one coefficient, the gain and 1.
    EXPECT_EQ(PolynomialToStd(b), (std::vector<double>{3}));
    EXPECT_EQ(PolynomialToStd(a), (std::vector<double>{1}));

    // One zero, two poles: the numerator gets a delay.
    ZeroPoleGainToTransferFunction::Process(b, a, zeros, 1, poles, 2, 1.0);
    EXPECT_EQ(PolynomialToStd(b), (std::vector<double>{0, 1, 1}));
}

TEST(Roots, OfRealPolynomials)
{
    ComplexArray<double> r;
    EXPECT_TRUE(Roots<double>::FindRoots(r, Vector<double>{1, -3, 2}));
    EXPECT_LT(testing::MultisetDistance(testing::ToStdList(r), {1.0, 2.0}), 1e-15);

    // x² has a double root at 0, and both copies must be reported exactly.
    EXPECT_TRUE(Roots<double>::FindRoots(r, Vector<double>{1, 0, 0}));
    EXPECT_EQ(r, (ComplexArray<double>{Complex<double>(), Complex<double>()}));

    // A constant has no roots; that counts as success with an empty list, not as a failure.
    EXPECT_TRUE(Roots<double>::FindRoots(r, Vector<double>{5}));
    EXPECT_TRUE(r.IsEmpty());

    // A leading zero coefficient takes Laguerre's method on the unreduced list.
    EXPECT_TRUE(Roots<double>::FindRoots(r, Vector<double>{0, 1, -1}));
    // Three coefficients give two entries although x − 1 has one root, so the count is checked and
    // the values are not.
    ASSERT_EQ(r.Size(), 2u);

    // x(x − 1)(x² + 1): one root at 0 kept as a zero entry.
    EXPECT_TRUE(Roots<double>::FindRoots(r, Vector<double>{1, -1, 1, -1, 0}));
    EXPECT_LT(testing::MultisetDistance(testing::ToStdList(r), {0.0, 1.0, cd(0, 1), cd(0, -1)}), 1e-14);

    // Degree 8 with known roots.
    std::vector<cd> const known{0.9, -0.5, cd(0.3, 0.7), cd(0.3, -0.7), cd(-0.6, 0.2), cd(-0.6, -0.2), 2.0, -3.0};
    // The complex roots come in conjugate pairs, so the imaginary parts dropped from the
    // coefficients below are no more than rounding errors.
    std::vector<cd> const c = testing::PolyFromRoots(known);
    Vector<double> coefficients;
    for (cd const& v : c)
        coefficients.PushBack(v.real());
    EXPECT_TRUE(Roots<double>::FindRoots(r, coefficients));
    EXPECT_LT(testing::MultisetDistance(testing::ToStdList(r), known), 1e-12);
}

TEST(RootFinder, LaguerreRefinesAndDeflates)
{
    // Complex coefficients go through Laguerre's method: (x − i)(x + 2), lowest power first.
    ComplexArray<double> const coefficients{Complex<double>(0, -2), Complex<double>(2, -1), Complex<double>(1)};
    // The start value lies near the root i, so the iteration is expected to settle there and not
    // at −2. The coefficients are those of x² + (2 − i)x − 2i, in the reverse of the order
    // FindRoots takes.
    Complex<double> x(0.1, 0.9);
    RootFinder<double>::laguerre(2, coefficients, x);
    EXPECT_NEAR(x.re, 0.0, 1e-15);
    EXPECT_NEAR(x.im, 1.0, 1e-15);
    // An estimate that is a root stays.
    Complex<double> exact(-2, 0);
    // At −2 the polynomial evaluates to exactly 0 in floating point, so the estimate must come
    // back bit for bit.
    RootFinder<double>::laguerre(2, coefficients, exact);
    EXPECT_EQ(exact, Complex<double>(-2, 0));
}

TEST(PolesMultiplicity, Groups)
{
    Vector<unsigned long> m;
    Vector<unsigned long> i;
    PolesMultiplicity<double>::Process(m, i, ComplexArray<double>{Complex<double>(1), Complex<double>(1),
                                                                  Complex<double>(0.5)},
                                       0.001, true);
    // The values count up within a group: the two poles at 1 get 1 and 2, then the pole at 0.5
    // starts again at 1.
    EXPECT_EQ(m, (Vector<unsigned long>{1, 2, 1}));
    EXPECT_EQ(i[2], 2u);
    // The two poles at 1 are equal, so either order of their input positions is accepted.
    EXPECT_TRUE((i[0] == 0 && i[1] == 1) || (i[0] == 1 && i[1] == 0));

    // Two poles at the origin must form one group although their magnitude is 0.
    PolesMultiplicity<double>::Process(m, i, ComplexArray<double>{Complex<double>(), Complex<double>()}, 0.001, false);
    EXPECT_EQ(m, (Vector<unsigned long>{1, 2}));

    // Without reordering the groups follow the input order.
    PolesMultiplicity<double>::Process(m, i,
                                       ComplexArray<double>{Complex<double>(0.2), Complex<double>(0.9),
                                                            Complex<double>(0.2000001)},
                                       0.001, false);
    EXPECT_EQ(m, (Vector<unsigned long>{1, 2, 1}));
    // 0.2 and 0.2000001 differ by 1e-7, well within 0.001, so input 2 is pulled forward to follow
    // input 0, and 0.9 comes last.
    EXPECT_EQ(i, (Vector<unsigned long>{0, 2, 1}));

    // The result fits distances from the first value: 0 for itself and |i| = 1 for 1 + i. An empty
    // input must give an empty result.
    EXPECT_EQ(PolesMultiplicity<double>::computeTest(ComplexArray<double>{Complex<double>(1), Complex<double>(1, 1)}),
              (Vector<double>{0.0, 1.0}));
    EXPECT_TRUE(PolesMultiplicity<double>::computeTest(ComplexArray<double>()).IsEmpty());
}

} // namespace
} // namespace zsp
