/*
 * Tests the two line spectral frequency converters, the root finder, the eigenvalue wrapper and
 * the division and filter routines. Larger cases compare with stored reference records, which
 * lsfRecords groups by tag; small ones use polynomials whose answers can be worked out by hand.
 * Inputs and expected outputs sit under separate tags and are matched by position, so the record
 * order within a tag matters. Each test loads or builds its own data.
 */
#include "envelope/lsf.h"

#include "envelope/envelope_fixture_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
using LsfVec = zorevi::Container::ZorEVIVector<double>;
using LsfRoots = zorevi::Container::ZorEVIVector<zorevi::cplx<double>>;

LsfVec lsfVector(const std::vector<double>& v)
{
    LsfVec out;
    out.assign(v.begin(), v.end());
    return out;
}

std::map<std::string, std::vector<std::vector<double>>> lsfRecords()
{
    std::map<std::string, std::vector<std::vector<double>>> byTag;
    // Values are appended in file order, which is what lets rootsc[i] be compared with rootsr[i],
    // and likewise for the deconv tags. The tests index the result directly, so a tag they use has
    // to be present in the fixture.
    for (const auto& r : envfixture::load("envelope_lsf.txt"))
        byTag[r.tag].push_back(r.values);
    return byTag;
}

} // namespace

TEST(LineSpectralFrequencies, OrderThirtyMatchesNumpyRootsOfSumAndDifference)
{
    auto rec = lsfRecords();
    const LsfVec a = lsfVector(rec["lsfa"][0]);
    const auto& ref = rec["lsf"][0];
    ASSERT_EQ(ref.size(), 30u);
    LsfVec lsf;
    zorevi::sig_proc::poly2lsf_cm(a, lsf);
    ASSERT_EQ(lsf.size(), 30);
    for (int i = 0; i < 30; ++i)
        EXPECT_NEAR(lsf[i], ref[i], 1e-9) << i;
    // Newton's method from its own start values finds the same frequencies.
    LsfVec xs, xd, lsfN;
    // xs and xd go in empty: with useGiven false the converter sizes and fills them itself.
    zorevi::sig_proc::poly2lsf_newton(a, lsfN, xs, xd, -1.0, 100, false);
    ASSERT_EQ(lsfN.size(), 30);
    for (int i = 0; i < 30; ++i)
        EXPECT_NEAR(lsfN[i], ref[i], 1e-7) << i;
}

TEST(LineSpectralFrequencies, WorkedValues)
{
    LsfVec lsf;
    for (double a0 : {1.0, 2.0})
    {
        // The sum quotient is {1, -1, 1} with roots at angles ±π/3, the difference quotient {1, 1,
        // 1} with roots at ±2π/3. With a0 = 2 the result must be the same, which exercises the
        // scaling by a0.
        zorevi::sig_proc::poly2lsf_cm(LsfVec{a0, 0.0, 0.0}, lsf);
        ASSERT_EQ(lsf.size(), 2);
        EXPECT_NEAR(lsf[0], M_PI / 3, 1e-12);
        EXPECT_NEAR(lsf[1], 2 * M_PI / 3, 1e-12);
    }
    LsfVec xs{0.0}, xd{0.0};
    // With one unknown per polynomial the product over the other estimates is empty and the first
    // step is exact: from 0, x - 1 steps to 1 and x + 1 to -1.
    zorevi::sig_proc::poly2lsf_newton(LsfVec{1.0, 0.0, 0.0}, lsf, xs, xd, -1.0, 50, true);
    EXPECT_NEAR(xs[0], 1.0, 1e-12);  // sum polynomial x - 1
    EXPECT_NEAR(xd[0], -1.0, 1e-12); // difference polynomial x + 1
    EXPECT_NEAR(lsf[0], M_PI / 3, 1e-12);
    // Odd p: three values; the Newton converter refuses it.
    zorevi::sig_proc::poly2lsf_cm(LsfVec{1.0, -0.4, 0.2, 0.1}, lsf);
    EXPECT_EQ(lsf.size(), 3);
    // The bounds are strict because the fixed roots at angles 0 and π have been divided out.
    for (double w : lsf)
        EXPECT_TRUE(w > 0 && w < M_PI);
    try
    {
        zorevi::sig_proc::poly2lsf_newton(LsfVec{1.0, -0.4, 0.2, 0.1}, lsf, xs, xd, -1.0, 50, false);
        FAIL();
    }
    catch (const zorevi::error& e)
    {
        EXPECT_STREQ(e.what(), "poly2lsf_newton::Odd order not yet implemented");
    }
    // Two equal start values make the step infinite: divergence, lsf unchanged.
    LsfVec same{0.5, 0.5}, sameD{-0.5, 0.5};
    // lsf still holds the three values of the odd-order case, so any write before the throw would
    // show up in the comparison.
    const LsfVec before = lsf;
    try
    {
        // The sum polynomial is x² - x - 1, worth -1.25 at 0.5. Dividing by the zero distance
        // sends the first estimate to infinity, and after the single sweep allowed the range check
        // rejects it.
        zorevi::sig_proc::poly2lsf_newton(LsfVec{1.0, 0.0, 0.0, 0.0, 0.0}, lsf, same, sameD, -1.0, 1, true);
        FAIL();
    }
    catch (const zorevi::error& e)
    {
        EXPECT_STREQ(e.what(), "Divergence occured in Newton's method for LSF computation");
    }
    EXPECT_EQ(lsf, before);
}

TEST(PolynomialRoots, MatchNumpyRoots)
{
    auto rec = lsfRecords();
    ASSERT_EQ(rec["rootsc"].size(), 3u);
    for (std::size_t i = 0; i < rec["rootsc"].size(); ++i)
    {
        LsfRoots r;
        zorevi::base_algo::roots(lsfVector(rec["rootsc"][i]), r);
        const auto& ref = rec["rootsr"][i];
        ASSERT_EQ(static_cast<std::size_t>(r.size()) * 2, ref.size());
        std::vector<zorevi::cplx<double>> got(r.begin(), r.end());
        // Real parts are compared after rounding to 1e-9 so that roots equal up to rounding fall
        // through to the imaginary part; otherwise noise in the last digits could swap them
        // against the reference.
        std::sort(got.begin(), got.end(), [](auto x, auto y) {
            const double rx = std::round(x.real() * 1e9), ry = std::round(y.real() * 1e9);
            return rx != ry ? rx < ry : x.imag() < y.imag();
        });
        for (std::size_t k = 0; k < got.size(); ++k)
        {
            EXPECT_NEAR(got[k].real(), ref[2 * k], 1e-9);
            EXPECT_NEAR(got[k].imag(), ref[2 * k + 1], 1e-9);
        }
        // Conjugate pairs adjacent, positive imaginary part first.
        for (int k = 0; k < r.size(); ++k)
            if (r[k].imag() > 0)
            {
                ASSERT_LT(k + 1, r.size());
                EXPECT_EQ(r[k + 1], std::conj(r[k]));
            }
    }
    // Trailing zero first, leading zero leaves the last entry unwritten.
    LsfRoots r;
    // Here f = 1, l = 3 and t = 1: entry 0 is the root at zero, entries 1 and 2 are the
    // eigenvalues in an order the test does not assume.
    zorevi::base_algo::roots(LsfVec{0.0, 1.0, -3.0, 2.0, 0.0}, r);
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[0], zorevi::cplx<double>(0.0, 0.0));
    std::vector<double> two{r[1].real(), r[2].real()};
    std::sort(two.begin(), two.end());
    EXPECT_NEAR(two[0], 1.0, 1e-12);
    EXPECT_NEAR(two[1], 2.0, 1e-12);
    EXPECT_EQ(r[3], zorevi::cplx<double>(0.0, 0.0));
    // r enters with four entries, so size 0 shows that it was emptied and not merely left alone.
    zorevi::base_algo::roots(LsfVec{0.0, 0.0, NAN}, r);
    EXPECT_EQ(r.size(), 0);
}

TEST(PolynomialRoots, EigenvalueSizesAreChecked)
{
    zorevi::Container::ZorEVIMatrix<double> a(2, 3), vl, vr;
    LsfRoots w(2);
    EXPECT_EQ(zorevi_lapack::geev(3, a, w, vl, vr), -100);
    zorevi::Container::ZorEVIMatrix<double> sq(2, 2);
    sq(0, 0) = 2;
    sq(1, 1) = 3;
    LsfRoots w3(3);
    EXPECT_EQ(zorevi_lapack::geev(3, sq, w3, vl, vr), -104);
    // vl and vr are both empty, and jobs selects which of them is complained about.
    EXPECT_EQ(zorevi_lapack::geev(0, sq, w, vl, vr), -105);
    EXPECT_EQ(zorevi_lapack::geev(1, sq, w, vl, vr), -106);
    zorevi::Container::ZorEVIMatrix<double> vr2(2, 2);
    EXPECT_EQ(zorevi_lapack::geev(1, sq, w, vl, vr2), 0); // VL's size is not looked at
    // The sum of the eigenvalues 2 and 3 is checked because their order is left open.
    EXPECT_EQ(w[0].real() + w[1].real(), 5.0);
}

TEST(PolynomialDivision, DeconvAndFilterMatchScipy)
{
    auto rec = lsfRecords();
    for (std::size_t i = 0; i < rec["deconvb"].size(); ++i)
    {
        LsfVec q;
        zorevi::sig_proc::deconv(lsfVector(rec["deconvb"][i]), lsfVector(rec["deconva"][i]), q);
        const auto& ref = rec["deconvq"][i];
        ASSERT_EQ(static_cast<std::size_t>(q.size()), ref.size());
        for (int k = 0; k < q.size(); ++k)
            EXPECT_NEAR(q[k], ref[k], 1e-12);
    }
    LsfVec q;
    // This is z³ - 1 divided by z - 1, which leaves z² + z + 1.
    zorevi::sig_proc::deconv(LsfVec{1.0, 0.0, 0.0, -1.0}, LsfVec{1.0, -1.0}, q);
    EXPECT_EQ(q, (LsfVec{1.0, 1.0, 1.0}));
    // A dividend shorter than the divisor keeps q's size and only overwrites the nines with zeros.
    LsfVec kept(2, 9.0);
    zorevi::sig_proc::deconv(LsfVec{1.0}, LsfVec{1.0, -1.0}, kept);
    EXPECT_EQ(kept, (LsfVec{0.0, 0.0}));

    // The filter starts from the recorded state instead of zeros, so the carry-over of z is
    // covered as well.
    LsfVec z = lsfVector(rec["filterz"][0]);
    const LsfVec x = lsfVector(rec["filterx"][0]);
    LsfVec y(x.size());
    zorevi::sig_proc::filter_vec(lsfVector(rec["filterb"][0]), lsfVector(rec["filtera"][0]), x, z, y);
    const auto& ref = rec["filtery"][0];
    for (int k = 0; k < y.size(); ++k)
        EXPECT_NEAR(y[k], ref[k], 1e-12);
    LsfVec shortY(3);
    EXPECT_THROW(zorevi::sig_proc::filter_vec(LsfVec{1.0}, LsfVec{1.0}, x, z, shortY), zorevi::error);
    // a0 = 1 + 2^-52 is not normalised; a0 = 2 halves everything.
    const LsfVec one{1.0, 0.0, 0.0};
    // The distance from 1 equals the limit and does not exceed it, so no division takes place and
    // the first output is exactly 1.
    const LsfVec y1 = zorevi::sig_proc::filter(LsfVec{1.0}, LsfVec{1.0 + 2.220446049250313e-16}, one);
    EXPECT_EQ(y1[0], 1.0);
    // b becomes 0.5 and a1 becomes 0.5, so the second output is -0.5 · 0.5 = -0.25.
    const LsfVec y2 = zorevi::sig_proc::filter(LsfVec{1.0}, LsfVec{2.0, 1.0}, one);
    EXPECT_EQ(y2[0], 0.5);
    EXPECT_EQ(y2[1], -0.25);
}
