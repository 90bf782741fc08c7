/*
 * Tests the state-space half of the filter design chain: building a model from zeros, poles and
 * gain, transforming it, and extracting zeros, poles and gain again. Small models are compared
 * entry by entry with hand-derived matrices. Larger ones are compared through their response at a
 * few complex points, since different state-space matrices can describe the same transfer
 * function. Most tests start from FromZpk, so a failure in that conversion also shows up in the
 * later ones.
 */
#include "filterdesign/ZspDigitalFilterDesign.h"

#include "common/ZspExceptions.h"
#include "filterdesign/ZspFilterTestSupport_test.h"
#include "filterdesign/ZspZp2SS.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zsp
{
namespace
{

using testing::cd;
using Design = DigitalFilterDesign<double>;

// Values are listed in the matrix's own storage order, which the expectations below use row by
// row. The list must not be longer than rows × columns.
Matrix<double> M(unsigned long rows, unsigned long columns, std::vector<double> const& values)
{
    Matrix<double> m(rows, columns);
    for (unsigned long i = 0; i < values.size(); ++i)
        m.Data()[i] = values[i];
    return m;
}

void ExpectMatrix(Matrix<double> const& actual, Matrix<double> const& expected, double tol = 1e-14)
{
    // A shape mismatch ends this helper before the element loop can index past the smaller matrix;
    // the calling test carries on.
    ASSERT_EQ(actual.GetNumRows(), expected.GetNumRows());
    ASSERT_EQ(actual.GetNumColumns(), expected.GetNumColumns());
    for (unsigned long i = 0; i < actual.GetNumElements(); ++i)
        EXPECT_NEAR(actual.Data()[i], expected.Data()[i], tol) << "element " << i;
}

struct Model
{
    Matrix<double> A, B, C;
    double D = 0;
};

Model FromZpk(std::vector<cd> const& z, std::vector<cd> const& p, double k)
{
    Model m;
    EXPECT_TRUE(ZeroPoleGainToStateSpace::Process(m.A, m.B, m.C, m.D, testing::FromStdList(z), testing::FromStdList(p), k));
    return m;
}

TEST(ZeroPoleGainToStateSpace, SmallCases)
{
    // A pure gain has no states, but B keeps its one column.
    Model m = FromZpk({}, {}, 2.5);
    EXPECT_EQ(m.A.GetNumRows(), 0u);
    EXPECT_EQ(m.B.GetNumRows(), 0u);
    EXPECT_EQ(m.B.GetNumColumns(), 1u);
    EXPECT_EQ(m.C.GetNumColumns(), 0u);
    EXPECT_EQ(m.D, 2.5);

    m = FromZpk({}, {-3.0}, 2.0);
    ExpectMatrix(m.A, M(1, 1, {-3}));
    ExpectMatrix(m.B, M(1, 1, {1}));
    ExpectMatrix(m.C, M(1, 1, {2}));
    EXPECT_EQ(m.D, 0.0);

    m = FromZpk({-1.0}, {-3.0}, 2.0);
    ExpectMatrix(m.A, M(1, 1, {-3}));
    // C is k·(p − z) = 2·(−3 + 1) = −4, because 2(s + 1)/(s + 3) = 2 − 4/(s + 3).
    ExpectMatrix(m.C, M(1, 1, {2 * (-3 + 1)}));
    EXPECT_EQ(m.D, 2.0);

    // σ ± jω, no zero.
    double const s = -0.5, w = 2.0, wn = std::hypot(s, w);
    m = FromZpk({}, {cd(s, w), cd(s, -w)}, 3.0);
    // The pole pair is balanced: both off-diagonal entries have magnitude wn = √4.25 ≈ 2.06
    // instead of 1 and 4.25. C carries the 1/wn that makes up for it.
    ExpectMatrix(m.A, M(2, 2, {-(-2 * s), -(s * s + w * w) / wn, wn, 0}));
    ExpectMatrix(m.B, M(2, 1, {1, 0}));
    ExpectMatrix(m.C, M(1, 2, {0, 3.0 / wn}));
    EXPECT_EQ(m.D, 0.0);

    // Two poles at the origin: no balancing.
    m = FromZpk({}, {0.0, 0.0}, 1.0);
    // With both poles at 0, wn is 0 and cannot serve as a divisor, so the plain companion form
    // with a 1 is expected.
    ExpectMatrix(m.A, M(2, 2, {0, 0, 1, 0}));
    ExpectMatrix(m.C, M(1, 2, {0, 1}));

    // One zero, two poles.
    m = FromZpk({-2.0}, {cd(s, w), cd(s, -w)}, 3.0);
    // The numerator 3(s + 2) splits into 3 on the first state and 6 on the second, the latter
    // divided by wn as the second state carries that factor.
    ExpectMatrix(m.C, M(1, 2, {3.0, 3.0 * 2.0 / wn}));
    EXPECT_EQ(m.D, 0.0);

    // More zeros than poles are refused.
    Matrix<double> A, B, C;
    // A marker value: the refused call must leave D alone.
    double D = 7;
    EXPECT_FALSE(ZeroPoleGainToStateSpace::Process(A, B, C, D, testing::FromStdList({1.0, 2.0}),
                                                   testing::FromStdList({3.0}), 1.0));
    EXPECT_EQ(D, 7.0);
}

TEST(ZeroPoleGainToStateSpace, TransferFunctionIsKept)
{
    std::vector<std::pair<std::vector<cd>, std::vector<cd>>> const cases = {
        {{}, {-1.0, cd(-0.5, 0.8), cd(-0.5, -0.8)}},                                  // odd, poles only
        {{cd(0, 2), cd(0, -2)}, {-0.3, cd(-0.2, 1.1), cd(-0.2, -1.1)}},               // odd poles, even zeros
        {{-4.0}, {-0.3, -0.7}},                                                       // odd zero, even poles
        {{-4.0, -5.0, -6.0}, {-0.3, cd(-0.2, 1.1), cd(-0.2, -1.1)}},                  // odd and odd
        {{cd(0, 1.5), cd(0, -1.5), cd(0, 3), cd(0, -3)},
         {cd(-0.1, 1), cd(-0.1, -1), cd(-0.4, 0.5), cd(-0.4, -0.5)}},                 // even and equal
        {{cd(0, 3), cd(0, -3)}, {cd(-0.1, 1), cd(-0.1, -1), cd(-0.4, 0.5), cd(-0.4, -0.5), -2.0}},
    };
    for (auto const& [z, p] : cases)
    {
        Model const m = FromZpk(z, p, 1.7);
        // None of these points is a pole or zero of a case above, so the expected response is
        // finite and nonzero and the relative tolerance has meaning.
        for (cd s : {cd(0.1, 0.3), cd(-1.2, 2.0), cd(0, 5)})
        {
            cd const expected = testing::ZpkResponse(z, p, 1.7, s);
            EXPECT_NEAR(std::abs(testing::StateSpaceResponse(m.A, m.B, m.C, m.D, s) - expected), 0.0,
                        1e-12 * std::abs(expected));
        }
    }
}

// The prototype 1/(s + 1) has results that can be checked by hand: s/(s + 3) for high-pass,
// 0.5s/(s² + 0.5s + 9) for band-pass and (s² + 9)/(s² + 0.5s + 9) for band-stop. The high-pass
// matrices encode the first as 1 − 3/(s + 3).
TEST(BandTransformations, FirstOrderClosedForms)
{
    double const wo = 3.0, bw = 0.5;
    Model m{M(1, 1, {-1}), M(1, 1, {1}), M(1, 1, {1}), 0};
    EXPECT_TRUE(Design::lp2Hp(m.A, m.B, m.C, m.D, wo));
    ExpectMatrix(m.A, M(1, 1, {-wo}));
    ExpectMatrix(m.B, M(1, 1, {wo}));
    ExpectMatrix(m.C, M(1, 1, {-1}));
    EXPECT_EQ(m.D, 1.0);

    // The transformations overwrite their arguments, so each check begins with a new model.
    m = Model{M(1, 1, {-1}), M(1, 1, {1}), M(1, 1, {1}), 0};
    Design::lp2Bp(m.A, m.B, m.C, m.D, wo, bw);
    ExpectMatrix(m.A, M(2, 2, {-bw, wo, -wo, 0}));
    ExpectMatrix(m.B, M(2, 1, {bw, 0}));
    ExpectMatrix(m.C, M(1, 2, {1, 0}));
    EXPECT_EQ(m.D, 0.0);

    m = Model{M(1, 1, {-1}), M(1, 1, {1}), M(1, 1, {1}), 0};
    EXPECT_TRUE(Design::lp2Bs(m.A, m.B, m.C, m.D, wo, bw));
    ExpectMatrix(m.A, M(2, 2, {-bw, wo, -wo, 0}));
    ExpectMatrix(m.B, M(2, 1, {bw, 0}));
    ExpectMatrix(m.C, M(1, 2, {-1, 0}));
    EXPECT_EQ(m.D, 1.0);

    double const a = -2, b = 3, c = 0.5, d = 0.25, fs = 4, t = 1 / fs;
    m = Model{M(1, 1, {a}), M(1, 1, {b}), M(1, 1, {c}), d};
    EXPECT_TRUE(Bilinear::transform(m.A, m.B, m.C, m.D, fs));
    // a·t/2 is −0.25, so den is 1.25 and the discrete model becomes A = 0.6, B = 1.2, C = 0.2, D =
    // 0.4. Its gain at z = 1 is 0.48/0.8 + 0.4 = 1, where 0.48 is 2·B·C; the continuous model at s
    // = 0 gives 0.75 + 0.25 = 1 as well.
    double const den = 1 - a * t / 2;
    ExpectMatrix(m.A, M(1, 1, {(1 + a * t / 2) / den}));
    ExpectMatrix(m.B, M(1, 1, {b * std::sqrt(t) / den}));
    ExpectMatrix(m.C, M(1, 1, {c * std::sqrt(t) / den}));
    EXPECT_NEAR(m.D, c * b * (t / 2) / den + d, 1e-15);
}

TEST(BandTransformations, TransferFunctionsMapAsStated)
{
    std::vector<cd> const z{cd(0, 2), cd(0, -2)};
    std::vector<cd> const p{-0.5, cd(-0.3, 0.9), cd(-0.3, -0.9)};
    double const k = 0.8, wo = 1.3, bw = 0.4, fs = 3.0;
    auto H = [&](cd s) { return testing::ZpkResponse(z, p, k, s); };
    // The tolerance is relative for large responses and absolute, 1e-11, for those below 1.
    auto check = [](Model const& m, cd s, cd expected) {
        EXPECT_NEAR(std::abs(testing::StateSpaceResponse(m.A, m.B, m.C, m.D, s) - expected), 0.0,
                    1e-11 * std::max(1.0, std::abs(expected)));
    };
    for (cd s : {cd(0.2, 0.7), cd(-0.1, 2.5)})
    {
        Model m = FromZpk(z, p, k);
        Design::lp2Hp(m.A, m.B, m.C, m.D, wo);
        check(m, s, H(wo / s));
        m = FromZpk(z, p, k);
        Design::lp2Bp(m.A, m.B, m.C, m.D, wo, bw);
        check(m, s, H((s * s + wo * wo) / (bw * s)));
        m = FromZpk(z, p, k);
        Design::lp2Bs(m.A, m.B, m.C, m.D, wo, bw);
        check(m, s, H(bw * s / (s * s + wo * wo)));
        m = FromZpk(z, p, k);
        Bilinear::transform(m.A, m.B, m.C, m.D, fs);
        // The discrete model at z: C(zI − A)⁻¹B + D = H(2·fs·(z − 1)/(z + 1)).
        cd const zz = s + 1.0;
        // The shift by 1 keeps both test points well away from z = −1, where the mapping divides
        // by zero.
        check(m, zz, H(2 * fs * (zz - 1.0) / (zz + 1.0)));
    }
}

TEST(StateSpaceToZeroPole, ZerosPolesAndGain)
{
    // First-order digital model: pole a, zero a − b·c/d, gain d.
    ZeroPoleGain r = Design::stateSpaceToZeroPole(M(1, 1, {0.5}), M(1, 1, {2}), M(1, 1, {0.75}), 3.0, 1.0);
    ASSERT_EQ(r.poles.Size(), 1u);
    EXPECT_DOUBLE_EQ(r.poles[0].re, 0.5);
    ASSERT_EQ(r.zeros.Size(), 1u);
    // Evaluates to 0: 3 + 1.5/(z − 0.5) equals 3z/(z − 0.5).
    EXPECT_NEAR(r.zeros[0].re, 0.5 - 2 * 0.75 / 3.0, 1e-15);
    EXPECT_NEAR(r.zeros[0].im, 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(r.gain, 3.0);

    // B or C empty: no zeros, gain D.
    r = Design::stateSpaceToZeroPole(Matrix<double>(), Matrix<double>(0, 1), Matrix<double>(1, 0), 4.0, 1.0);
    EXPECT_TRUE(r.zeros.IsEmpty());
    EXPECT_TRUE(r.poles.IsEmpty());
    EXPECT_EQ(r.gain, 4.0);

    // Models built from known zeros and poles give them back: biproper (n zeros, gain D),
    // strictly proper with relative degree 1 and 2 (gain = the numerator's leading coefficient).
    struct Case
    {
        std::vector<cd> z, p;
        double k;
    };
    // The third and fourth cases both have two more poles than zeros, the fourth with no finite
    // zero at all.
    for (Case const& c : {Case{{-0.5, cd(0.2, 0.6), cd(0.2, -0.6)}, {0.3, cd(0.1, 0.5), cd(0.1, -0.5)}, 2.0},
                          Case{{cd(-0.4, 0.2), cd(-0.4, -0.2)}, {0.3, cd(0.1, 0.5), cd(0.1, -0.5)}, 1.5},
                          Case{{-0.7}, {0.3, cd(0.1, 0.5), cd(0.1, -0.5)}, 0.5},
                          Case{{}, {0.9, -0.2}, 1.25}})
    {
        Model const m = FromZpk(c.z, c.p, c.k);
        r = Design::stateSpaceToZeroPole(m.A, m.B, m.C, m.D, 1.0);
        // The roots come in whatever order the solver yields, so they are not compared index by
        // index.
        EXPECT_LT(testing::MultisetDistance(testing::ToStdList(r.poles), c.p), 1e-12);
        EXPECT_LT(testing::MultisetDistance(testing::ToStdList(r.zeros), c.z), 1e-12);
        EXPECT_NEAR(r.gain, c.k, 1e-12);
    }
}

TEST(StateSpaceToZeroPole, HouseholderReflector)
{
    Vector<double> v;
    double s = 0;
    double const x[3] = {3, 0, -4};
    EXPECT_FALSE(Design::householderTransf(v, s, x, 3, 2, 1e-12));
    // (I − s·v·vᵀ)·x = −α·e_j with α = sign(x_j)·‖x‖ = −5.
    double y[3];
    // Applies the reflector through the scalar vᵀx, without forming the matrix.
    double const vx = v[0] * x[0] + v[1] * x[1] + v[2] * x[2];
    for (int i = 0; i < 3; ++i)
        y[i] = x[i] - s * v[i] * vx;
    EXPECT_NEAR(y[0], 0, 1e-15);
    EXPECT_NEAR(y[1], 0, 1e-15);
    EXPECT_NEAR(y[2], 5, 1e-15);
    // The norm of x is exactly 5, equal to the threshold, which still counts as negligible. The
    // marker in v must survive, and s returns 9 + 0 + 16 = 25.
    v = Vector<double>{9.0};
    EXPECT_TRUE(Design::householderTransf(v, s, x, 3, 0, 5.0));
    EXPECT_EQ(v, Vector<double>{9.0});
    EXPECT_EQ(s, 25.0);

    Matrix<double> m = M(2, 2, {1, 2, 3, 4});
    // The bounds are inclusive, so 0, 0, 1, 1 covers the whole matrix. Multiplying from the right
    // clears the first column; helper2 below, from the left, clears the first row.
    Design::helper1(m, 0, 0, 1, 1, 1.0, Vector<double>{1.0, 0.0}); // right by diag(0, 1)
    ExpectMatrix(m, M(2, 2, {0, 2, 0, 4}));
    m = M(2, 2, {1, 2, 3, 4});
    Design::helper2(m, 0, 0, 1, 1, 1.0, Vector<double>{1.0, 0.0}); // left by diag(0, 1)
    ExpectMatrix(m, M(2, 2, {0, 0, 3, 4}));
}

} // namespace
} // namespace zsp
