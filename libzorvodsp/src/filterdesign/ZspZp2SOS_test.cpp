#include "filterdesign/ZspZp2SOS.h"

#include "common/ZspConsoleLogCapture.h"
#include "common/ZspExceptions.h"
#include "filterdesign/ZspComplexConjugatePairs.h"
#include "filterdesign/ZspFilterDesignFixture_test.h"
#include "filterdesign/ZspFilterTestSupport_test.h"
#include "filterdesign/ZspFreqz.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace zsp
{
namespace
{

using testing::cd;
using Converter = ZeroPoleGainToSecondOrderSection;

std::vector<double> Row(Matrix<double> const& m, unsigned long r)
{
    return std::vector<double>(m.GetRow(r), m.GetRow(r) + m.GetNumColumns());
}

void ExpectRow(Matrix<double> const& m, unsigned long r, std::vector<double> const& expected, double tol = 1e-14)
{
    std::vector<double> const row = Row(m, r);
    ASSERT_EQ(row.size(), expected.size());
    for (unsigned long i = 0; i < row.size(); ++i)
        EXPECT_NEAR(row[i], expected[i], tol) << "row " << r << " column " << i;
}

TEST(ComplexConjugatePairs, Sorting)
{
    ComplexArray<double> out;
    ASSERT_TRUE(ComplexConjugatePairs<double>::SortInto(
        out, ComplexArray<double>{Complex<double>(1, 2), Complex<double>(3), Complex<double>(1, -2)}, 1e-6));
    EXPECT_EQ(out, (ComplexArray<double>{Complex<double>(1, -2), Complex<double>(1, 2), Complex<double>(3)}));

    // Pairs by increasing real part, the larger imaginary magnitude first within one real part,
    // then the real values in increasing order.
    ASSERT_TRUE(ComplexConjugatePairs<double>::SortInto(
        out,
        ComplexArray<double>{Complex<double>(2), Complex<double>(-1, 1), Complex<double>(-1, -3), Complex<double>(-5),
                             Complex<double>(-1, -1), Complex<double>(-1, 3)},
        1e-6));
    EXPECT_EQ(out, (ComplexArray<double>{Complex<double>(-1, -3), Complex<double>(-1, 3), Complex<double>(-1, -1),
                                         Complex<double>(-1, 1), Complex<double>(-5), Complex<double>(2)}));

    ComplexArray<double> values{Complex<double>(1, 2), Complex<double>(1, -2.001)};
    ComplexArray<double> const original = values;
    EXPECT_FALSE(ComplexConjugatePairs<double>::SortInto(values, 1e-6));
    EXPECT_EQ(values, original);
    EXPECT_TRUE(ComplexConjugatePairs<double>::SortInto(values, 0.001));
    values = ComplexArray<double>{Complex<double>(1, 2), Complex<double>(1, -2.1)};
    EXPECT_FALSE(ComplexConjugatePairs<double>::SortInto(values, 0.001));
    values = ComplexArray<double>{Complex<double>(1, 2), Complex<double>(1, -2), Complex<double>(0, 1)};
    EXPECT_FALSE(ComplexConjugatePairs<double>::SortInto(values, 1e-6));
    // A value classed as real keeps its tiny imaginary part.
    ASSERT_TRUE(ComplexConjugatePairs<double>::SortInto(out, ComplexArray<double>{Complex<double>(1, 1e-9)}, 1e-6));
    EXPECT_EQ(out[0].im, 1e-9);
    ComplexArray<double> empty;
    EXPECT_TRUE(ComplexConjugatePairs<double>::SortInto(out, empty, 1e-6));
}

TEST(ZeroPoleGainToSecondOrderSection, SmallCases)
{
    Converter converter;
    Matrix<double> sos;
    cd const p(0.5, 0.3);
    double const k = 0.25;
    ASSERT_TRUE(converter.Process(sos, testing::FromStdList({-1.0, -1.0}), testing::FromStdList({p, std::conj(p)}), k));
    ASSERT_EQ(sos.GetNumRows(), 1u);
    ExpectRow(sos, 0, {k, 2 * k, k, 1, -2 * p.real(), std::norm(p)});

    ASSERT_TRUE(converter.Process(sos, ComplexArray<double>(), ComplexArray<double>(), 3.0));
    ExpectRow(sos, 0, {3, 0, 0, 1, 0, 0});

    // Three real poles: ordered by closeness to the unit circle (0.9, −0.5, 0.2).
    ComplexArray<double> const three = testing::FromStdList({0.2, 0.9, -0.5});
    converter.SetOrder(Converter::SosOrder::Down);
    ASSERT_TRUE(converter.Process(sos, ComplexArray<double>(), three, 1.0));
    ASSERT_EQ(sos.GetNumRows(), 2u);
    ExpectRow(sos, 0, {0, 0, 1, 1, -(0.9 - 0.5), 0.9 * -0.5});
    ExpectRow(sos, 1, {0, 1, 0, 1, -0.2, 0});
    converter.SetOrder(Converter::SosOrder::Up);
    ASSERT_TRUE(converter.Process(sos, ComplexArray<double>(), three, 1.0));
    ExpectRow(sos, 0, {0, 1, 0, 1, -0.2, 0});

    // One real zero and three poles: the zero joins the first two ordered poles.
    converter.SetOrder(Converter::SosOrder::Down);
    ASSERT_TRUE(converter.Process(sos, testing::FromStdList({0.3}), three, 1.0));
    ExpectRow(sos, 0, {0, 1, -0.3, 1, -(0.9 - 0.5), 0.9 * -0.5});
    ExpectRow(sos, 1, {0, 1, 0, 1, -0.2, 0});
    // A real pole at exactly 0 counts as lying on the unit circle.
    ASSERT_TRUE(converter.Process(sos, ComplexArray<double>(), testing::FromStdList({0.5, 0.0}), 1.0));
    ExpectRow(sos, 0, {0, 0, 1, 1, -0.5, 0});

    // Refusals: more zeros than poles, unpairable values.
    Matrix<double> untouched = sos;
    EXPECT_FALSE(converter.Process(sos, testing::FromStdList({1.0, 2.0}), testing::FromStdList({0.5}), 1.0));
    EXPECT_FALSE(converter.Process(sos, ComplexArray<double>(), testing::FromStdList({cd(0.5, 0.5), cd(0.5, -0.6)}), 1.0));
    EXPECT_TRUE(sos == untouched);
    // The second pairing tolerance accepts a small mismatch.
    EXPECT_TRUE(converter.Process(sos, ComplexArray<double>(), testing::FromStdList({cd(0.5, 0.5), cd(0.5, -0.5001)}), 1.0));

    // A gain below 1e-6 without scaling is refused.
    converter.SetOrder(Converter::SosOrder::Up);
    try
    {
        converter.Process(sos, ComplexArray<double>(), testing::FromStdList({0.5, 0.25}), 1e-7);
        ADD_FAILURE() << "no exception";
    }
    catch (Exception const& e)
    {
        EXPECT_STREQ(e.what(), "error in zp2sos: gain is too low");
        EXPECT_EQ(e.GetLocation().GetFile(), String("ZspZp2SOS"));
        EXPECT_EQ(e.GetLocation().GetLine(), 271u);
    }
}

// Response of a sections matrix (gain folded in) at w.
cd SosResponse(Matrix<double> const& sos, double w)
{
    cd const z1 = std::exp(cd(0, -w));
    cd h = 1.0;
    for (unsigned long r = 0; r < sos.GetNumRows(); ++r)
    {
        double const* s = sos.GetRow(r);
        h *= (s[0] + z1 * (s[1] + z1 * s[2])) / (s[3] + z1 * (s[4] + z1 * s[5]));
    }
    return h;
}

TEST(ZeroPoleGainToSecondOrderSection, ScalingKeepsTheResponse)
{
    std::vector<cd> const z{cd(-0.2, 0.97), cd(-0.2, -0.97), cd(0.5, 0.8), cd(0.5, -0.8), -1.0, -1.0};
    std::vector<cd> const p{cd(0.6, 0.7), cd(0.6, -0.7), cd(0.3, 0.2), cd(0.3, -0.2), 0.8, -0.4};
    double const k = 0.05;
    Converter plain;
    Matrix<double> reference;
    ASSERT_TRUE(plain.Process(reference, testing::FromStdList(z), testing::FromStdList(p), k));
    for (auto scaling : {Converter::SosScaling::Infinity, Converter::SosScaling::Two})
    {
        Converter converter;
        converter.SetScaling(scaling);
        Matrix<double> sos;
        double gain = 0;
        ASSERT_TRUE(converter.Process(sos, gain, testing::FromStdList(z), testing::FromStdList(p), k));
        Matrix<double> folded = sos;
        for (unsigned long j = 0; j < 3; ++j)
            folded(0, j) *= gain;
        for (double w : {0.0, 0.3, 1.1, 2.9})
            EXPECT_NEAR(std::abs(SosResponse(folded, w) - SosResponse(reference, w)), 0.0,
                        1e-12 * std::abs(SosResponse(reference, w)));
        if (scaling != Converter::SosScaling::Infinity)
            continue;
        // From the input to the output of each section's denominator (the returned gain and the
        // earlier numerators included) the peak on the norm's 1024-point grid is 1.
        for (unsigned long i = 0; i < sos.GetNumRows(); ++i)
        {
            Vector<double> b{gain};
            Vector<double> a{1.0};
            for (unsigned long r = 0; r <= i; ++r)
            {
                auto multiply = [](Vector<double> const& x, double const* y) {
                    Vector<double> out(x.Size() + 2);
                    for (unsigned long m = 0; m < x.Size(); ++m)
                        for (unsigned long n = 0; n < 3; ++n)
                            out[m + n] += x[m] * y[n];
                    return out;
                };
                if (r < i)
                    b = multiply(b, sos.GetRow(r));
                a = multiply(a, sos.GetRow(r) + 3);
            }
            Freqz freqz(1024, Freqz::Range::Half);
            ComplexArray<float> h;
            freqz.process(h, b, a, 1024, Freqz::Range::Half);
            float peak = 0;
            for (Complex<float> const& v : h)
                peak = std::max(peak, std::hypot(v.re, v.im));
            EXPECT_NEAR(peak, 1.0f, 1e-5f) << "section " << i;
        }
    }
}

// scipy's zpk2sos pairs and orders the same way for conjugate poles, so the rows of designs
// whose poles are all complex match one for one, unless the zeros mix conjugate pairs and real
// values. Elsewhere the conventions differ (scipy interleaves real poles by their distance to the
// unit circle where this converter puts them after the complex ones, and it lets a real zero
// take a pole before the conjugate zeros are used up), and only the response is compared.
TEST(ZeroPoleGainToSecondOrderSection, MatchesScipyZpk2Sos)
{
    std::vector<testing::FixtureRecord> const records = testing::LoadFilterDesignFixture("zpk2sos");
    ASSERT_FALSE(records.empty());
    for (testing::FixtureRecord const& r : records)
    {
        SCOPED_TRACE(r.header[1]);
        std::vector<cd> const z = r.Complex("zeros");
        std::vector<cd> const p = r.Complex("poles");
        std::vector<double> const& reference = r.Real("sos");
        Converter converter;
        Matrix<double> sos;
        ASSERT_TRUE(converter.Process(sos, testing::FromStdList(z), testing::FromStdList(p), r.Real("gain")[0]));
        Matrix<double> scipy(reference.size() / 6, 6);
        for (unsigned long i = 0; i < reference.size(); ++i)
            scipy.Data()[i] = reference[i];
        auto const complex = [](cd const& v) { return v.imag() != 0.0; };
        bool const mixedZeros = std::any_of(z.begin(), z.end(), complex) && !std::all_of(z.begin(), z.end(), complex);
        if (std::all_of(p.begin(), p.end(), complex) && !mixedZeros)
        {
            ASSERT_EQ(sos.GetNumRows(), scipy.GetNumRows());
            for (unsigned long row = 0; row < sos.GetNumRows(); ++row)
                ExpectRow(sos, row, Row(scipy, row), 1e-12 * std::max(1.0, std::fabs(scipy(row, 0))));
        }
        for (double w : {0.01, 0.2, 1.0, 3.0})
            EXPECT_NEAR(std::abs(SosResponse(sos, w) - SosResponse(scipy, w)), 0.0,
                        1e-9 * std::max(std::abs(SosResponse(scipy, w)), 1e-6));
    }
}

TEST(ZeroPoleGainToSecondOrderSection, CascadesAreFiniteAndStable)
{
    // A tiny gain: the unscaled attempt is refused and a scaled one serves.
    ComplexArray<double> const poles = testing::FromStdList({cd(0.9, 0.1), cd(0.9, -0.1)});
    ComplexArray<double> const zeros = testing::FromStdList({-1.0, -1.0});
    CascadeCoefficients c = Converter::Zp2Cascades(zeros, poles, 1e-7);
    ASSERT_EQ(c.GetNumCascades(), 1u);
    EXPECT_TRUE(c.IsStable());
    EXPECT_NEAR(c.GetCascade(0).b0, 1e-7, 1e-20);

    // Poles outside the unit circle: no stable cascade exists, and none leaves; the log says so.
    {
        testing::ConsoleLogCapture capture;
        c = Converter::Zp2Cascades(ComplexArray<double>(), testing::FromStdList({1.5, 0.2}), 1.0);
        ASSERT_EQ(c.GetNumCascades(), 1u);
        EXPECT_EQ(c.GetCascade(0), BiquadCoefficients());
        bool reported = false;
        for (std::string const& text : capture.GetTexts())
            reported = reported || text.find("no stable second-order sections") != std::string::npos;
        EXPECT_TRUE(reported);
    }
    // Conversions that fail outright also give one pass-through section.
    c = Converter::Zp2Cascades(testing::FromStdList({1.0, 2.0}), testing::FromStdList({0.5}), 1.0);
    ASSERT_EQ(c.GetNumCascades(), 1u);
    EXPECT_EQ(c.GetCascade(0), BiquadCoefficients());
}

} // namespace
} // namespace zsp
