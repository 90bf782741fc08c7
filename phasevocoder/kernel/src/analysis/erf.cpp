/*
 * Computes erf and its inverse in single precision with rational approximations chosen by the size
 * of the argument. Near zero f_erf evaluates erf directly; further out it evaluates erfc, scales
 * it with expMinusSquare and subtracts it from one, with the sign taken from x. f_erfinv has a
 * central and a tail formula and treats what lies outside them as a limit or a fatal error.
 * Nothing is kept between calls.
 */
#include "analysis/erf.h"

#include <cfloat>
#include <cmath>

#include "tmx/messages.h"

namespace {

// Coefficients of Cody's approximations (erf near 0, erfc up to 4, erfc beyond 4).
constexpr float kA[5] = {3.16112374387056560e00f, 1.13864154151050156e02f, 3.77485237685302021e02f,
                         3.20937758913846947e03f, 1.85777706184603153e-1f};
// Numerator tables hold the leading coefficient in the last slot and the constant term just before
// it. Denominators have an implied leading 1, so their tables are one shorter. The loops in f_erf
// rely on this order.
constexpr float kB[4] = {2.36012909523441209e01f, 2.44024637934444173e02f, 1.28261652607737228e03f,
                         2.84423683343917062e03f};
constexpr float kC[9] = {5.64188496988670089e-1f, 8.88314979438837594e00f, 6.61191906371416295e01f,
                         2.98635138197400131e02f, 8.81952221241769090e02f, 1.71204761263407058e03f,
                         2.05107837782607147e03f, 1.23033935479799725e03f, 2.15311535474403846e-8f};
constexpr float kD[8] = {1.57449261107098347e01f, 1.17693950891312499e02f, 5.37181101862009858e02f,
                         1.62138957456669019e03f, 3.29079923573345963e03f, 4.36261909014324716e03f,
                         3.43936767414372164e03f, 1.23033935480374942e03f};
constexpr float kP[6] = {3.05326634961232344e-1f, 3.60344899949804439e-1f, 1.25781726111229246e-1f,
                         1.60837851487422766e-2f, 6.58749161529837803e-4f, 1.63153871373020978e-2f};
constexpr float kQ[5] = {2.56852019228982242e00f, 1.87295284992346725e00f, 5.27905102951428412e-1f,
                         6.05183413124413191e-2f, 2.33520497626869185e-3f};
constexpr float kOneOverSqrtPi = 5.6418958354775628695e-1f;
constexpr float kThreshold = 0.46875f;
constexpr float kSmall = 5.96e-8f;  // below it x * 2/sqrt(pi) is exact in float
constexpr float kBig = 9.194f;      // above it erfc underflows in float

// exp(-y^2) formed in two factors, so that the rounding of y^2 does not spoil it.
float expMinusSquare(float y) {
    // For y = 1.3, s is 20/16 = 1.25 and d = 0.05 * 2.55 = 0.1275; s*s + d gives 1.69. Below kBig,
    // s has so few bits that s*s is exact.
    const float s = std::trunc(y * 16.0f) / 16.0f;
    const float d = (y - s) * (y + s);
    return std::exp(-s * s) * std::exp(-d);
}

}  // namespace

float f_erf(float x) {
    if (std::isnan(x)) return x;
    const float y = std::fabs(x);
    if (y <= kThreshold) {
        // Tiny arguments skip the square, which could underflow; the quotient is then kA[3] /
        // kB[3] = 1.12838, that is 2/sqrt(pi).
        const float ysq = y > kSmall ? y * y : 0.0f;
        float num = kA[4] * ysq;
        float den = ysq;
        for (int i = 0; i < 3; ++i) {
            num = (num + kA[i]) * ysq;
            den = (den + kB[i]) * ysq;
        }
        return x * (num + kA[3]) / (den + kB[3]);
    }
    float erfc = 0.0f;
    if (y <= 4.0f) {
        float num = kC[8] * y;
        float den = y;
        for (int i = 0; i < 7; ++i) {
            num = (num + kC[i]) * y;
            den = (den + kD[i]) * y;
        }
        erfc = (num + kC[7]) / (den + kD[7]) * expMinusSquare(y);
    } else if (y < kBig) {
        const float ysq = 1.0f / (y * y);
        float num = kP[5] * ysq;
        float den = ysq;
        for (int i = 0; i < 4; ++i) {
            num = (num + kP[i]) * ysq;
            den = (den + kQ[i]) * ysq;
        }
        const float r = ysq * (num + kP[4]) / (den + kQ[4]);
        erfc = (kOneOverSqrtPi - r) / y * expMinusSquare(y);
    }
    // From kBig on erfc is still 0, so the result is exactly 1 or -1, infinities included.
    const double e = erfc;
    const double result = x > 0 ? (0.5 - e) + 0.5 : (e - 0.5) - 0.5;
    return static_cast<float>(result);
}

float f_erfinv(float y) {
    if (std::fabs(y) <= 0.7f) {
        const float z = y * y;
        const float num = ((-0.140543327f * z + 0.91462487f) * z - 1.64534962f) * z + 0.886226892f;
        const float den = (((0.0122298012f * z - 0.329097509f) * z + 1.44271052f) * z - 2.11837769f) * z + 1.0f;
        return y * num / den;
    }
    if (y > 0.7f && y < 1.0f) {
        // For y = 0.9 the logarithm is taken of 0.05, w is about 1.731 and the quotient about
        // 1.163.
        const float w = static_cast<float>(std::sqrt(-std::log((1.0 - y) * 0.5)));
        return (((1.64134526f * w + 3.42956781f) * w - 1.62490654f) * w - 1.97084045f) /
               ((1.63706779f * w + 3.54388928f) * w + 1.0f);
    }
    // NaN fails each comparison, this one too, and so ends at FLT_MAX like the values from 1 up.
    if (y < 0) MessageDie("%s", "erfinv not defined for negative confidence");
    return FLT_MAX;
}
