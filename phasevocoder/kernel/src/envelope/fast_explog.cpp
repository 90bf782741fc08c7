/*
 * Computes e^x and ln x in single precision by splitting a float into a power of two and a small
 * remainder fitted by a polynomial. The scalar functions do the arithmetic through the bit-copy
 * helpers. The vector functions apply them to whole groups of four and hand the tail to the
 * standard library, so the last bits of a result can depend on the index of its value. No state is
 * kept.
 */
#include "envelope/fast_explog.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace tmx_internal
{
namespace
{

float bitsToFloat(std::uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

std::uint32_t floatToBits(float f)
{
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

} // namespace

float fastExp(float x)
{
    if (std::isnan(x))
        return x;
    // The integer part only matters inside the finite range; clamp so the conversion is defined.
    const float xc = std::fmin(std::fmax(x, -100.0f), 100.0f);
    const float nf = std::nearbyint(xc * 1.442695f - 0.5f); // ties to even in the default mode
    // ln 2 is subtracted in two parts: the first has so few significant bits that nf times it is
    // exact, so r keeps its low bits. For x = 1, nf = 1, r = 0.306853, q = 1.359141 and the result
    // is 2q = 2.718282.
    float r = xc - nf * 0.693145751953125f;
    r = r - nf * 1.428606765330187e-06f;
    const float q =
        1.0f +
        r * (0.9999996424f +
             r * (0.5000078678f + r * (0.1665985137f + r * (0.0419454090f + r * (0.0077552996f + r * 0.0019657200f)))));
    // The clamps keep the value inside the 8-bit exponent field: xc = 100 gives 144 + 127 = 271,
    // which would spill into the sign bit.
    int biased = static_cast<int>(nf) + 127;
    if (biased < 0)
        biased = 0;
    if (biased > 255)
        biased = 255;
    float result = q * bitsToFloat(static_cast<std::uint32_t>(biased) << 23);
    if (x >= 88.72283f)
        result = std::numeric_limits<float>::infinity();
    if (x <= -87.33654f)
        result = 0.0f;
    return result;
}

float fastLog(float x)
{
    const std::uint32_t bits = floatToBits(x);
    // Forces the exponent to 127 and drops the sign, so m lies in [1, 2).
    const float m = bitsToFloat((bits & 0x3FFFFFFFu) | 0x3F800000u);
    float t;
    float k;
    // Halving m above 1.23 keeps t between about -0.385 and 0.23, and k drops by one to make up
    // for it. For x = 3, m = 1.5, t = -0.25 and e - k = 128 - 126 = 2, giving log2(0.75) + 2 =
    // 1.585.
    if (m > 1.23f)
    {
        t = 0.5f * m - 1.0f;
        k = 126.0f;
    }
    else
    {
        t = m - 1.0f;
        k = 127.0f;
    }
    const std::uint32_t field = (bits >> 23) & 0xFFu;
    float e = static_cast<float>(field);
    if (field == 0)
        e = -std::numeric_limits<float>::infinity();
    else if (field == 255)
        e = std::numeric_limits<float>::infinity();
    const float q1 = (t + -0.8927663564682007f) * t + 1.0581642389297485f;
    const float q2 = (t + -1.9018832445144653f) * t + 1.0400090217590332f;
    const float q3 = (t + 0.636444628238678f) * t + 1.1691042184829712f;
    const float q4 = (t + 1.9233334064483643f) * t + 1.3161324262619019f;
    const float poly = (-0.42599210143089294f * t) * q4 * q3 * q1 * q2;
    const float l2 = t * (1.442695f + poly) + (e - k);
    // m and field ignore the sign, so without this test -1 would give ln 1 = 0.
    if (x < 0.0f)
        return std::numeric_limits<float>::quiet_NaN();
    return l2 * 0.6931471824645996f;
}

void fastExpVec(const float* in, float* out, int n)
{
    const int groups = n - n % 4;
    int i = 0;
    for (; i < groups; ++i)
        out[i] = fastExp(in[i]);
    for (; i < n; ++i)
        out[i] = std::exp(in[i]);
}

void fastLogVec(const float* in, float* out, int n)
{
    const int groups = n - n % 4;
    int i = 0;
    for (; i < groups; ++i)
        out[i] = fastLog(in[i]);
    for (; i < n; ++i)
        out[i] = std::log(in[i]);
}

void expVec(const float* in, float* out, int n, bool vectorised)
{
    if (vectorised)
    {
        fastExpVec(in, out, n);
        return;
    }
    for (int i = 0; i < n; ++i)
        out[i] = std::exp(in[i]);
}

void logVec(const float* in, float* out, int n, bool vectorised)
{
    if (vectorised)
    {
        fastLogVec(in, out, n);
        return;
    }
    for (int i = 0; i < n; ++i)
        out[i] = std::log(in[i]);
}

} // namespace tmx_internal
