#include "pan/VortaVectorBaseGains.h"

#include "geometry/ZspVbapTriplets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace Vorta::VectorBase
{

double Azimuth(double x, double y) noexcept
{
    // +0.0 turns a −0 into +0, so that the origin and the vertical always give 90.
    double a = -std::atan2(y + 0.0, x + 0.0) * 180.0 / std::numbers::pi + 270.0;
    while (a < 0.0)
        a += 360.0;
    while (a >= 360.0)
        a -= 360.0;
    return a - 180.0;
}

double RoundToSixDecimals(double v) noexcept
{
    return std::round(v * 1e6) / 1e6;
}

void SolvePair(double a11, double a21, double a12, double a22, double ux, double uy, double& g1,
               double& g2) noexcept
{
    double det = a11 * a22 - a21 * a12;
    if (std::fabs(det) <= 1e-10)
        det = det >= 0.0 ? 1e-10 : -1e-10;
    g1 = std::max((ux * a22 - uy * a12) / det, 0.0);
    g2 = std::max((uy * a11 - ux * a21) / det, 0.0);
    if (g1 == 0.0 && g2 == 0.0)
        g1 = g2 = 1.0;
}

void NormalizeEnergy(zsp::VectorSpan<double> gains) noexcept
{
    if (gains.IsEmpty())
        return;
    // Zeros (most of a row: a direction feeds two or three loudspeakers) change neither the sum,
    // which they would add +0 to, nor their own value, unless the scale is not finite. They are
    // skipped four at a time; the others are summed in index order.
    unsigned long const n = gains.Size();
    auto const groupIsZero = [&gains](unsigned long k) noexcept {
        std::uint64_t bits = 0;
        for (unsigned long j = k; j < k + 4; ++j)
        {
            std::uint64_t b = 0;
            std::memcpy(&b, &gains[j], sizeof b);
            bits |= b << 1; // without the sign: 0 for +0 and -0 alone
        }
        return bits == 0;
    };
    double sum = 0.0;
    for (unsigned long k = 0; k < n; k += 4)
    {
        if (k + 4 <= n && groupIsZero(k))
            continue;
        for (unsigned long j = k; j < std::min(k + 4, n); ++j)
            if (gains[j] != 0.0)
                sum += gains[j] * gains[j];
    }
    double const scale = 1.0 / std::max(std::sqrt(sum), 1e-10);
    if (!std::isfinite(scale))
    {
        for (double& g : gains)
            g *= scale;
        return;
    }
    for (unsigned long k = 0; k < n; k += 4)
    {
        if (k + 4 <= n && groupIsZero(k))
            continue;
        for (unsigned long j = k; j < std::min(k + 4, n); ++j)
            if (gains[j] != 0.0)
                gains[j] *= scale;
    }
}

void NormalizeEnergyOfPair(zsp::VectorSpan<double> gains, unsigned int first, unsigned int second) noexcept
{
    // NormalizeEnergy's sum from +0 over the non-zero gains in index order has at most two
    // terms here, and a sum of two terms does not depend on their order.
    double const a = gains[first];
    double const b = gains[second];
    double sum = 0.0;
    if (a != 0.0)
        sum += a * a;
    if (b != 0.0)
        sum += b * b;
    double const scale = 1.0 / std::max(std::sqrt(sum), 1e-10);
    if (!std::isfinite(scale))
    {
        NormalizeEnergy(gains); // every gain scaled, the zeros too
        return;
    }
    if (a != 0.0)
        gains[first] = a * scale;
    if (b != 0.0)
        gains[second] = b * scale;
}

void NormalizeIntensity(zsp::VectorSpan<double> gains, unsigned long count) noexcept
{
    // Zeros (all but two or three gains of a row) add nothing to the sum from +0 and stay what
    // they are, unless the scale is not a number: only the others are read.
    double sum = 0.0;
    for (double g : gains)
        if (g != 0.0)
            sum += g;
    double const scale = 1.0 / std::max(sum, 1e-20);
    count = std::min(count, gains.Size());
    bool const all = std::isnan(scale);
    for (unsigned long i = 0; i < count; ++i)
        if (all || gains[i] != 0.0)
            gains[i] = std::sqrt(gains[i] * scale);
}

SpeakerPairs::SpeakerPairs(unsigned int numSpeakers) : points(numSpeakers), pairs(numSpeakers) {}

void SpeakerPairs::Build(zsp::Point3Array const& positions)
{
    unsigned int const n = GetNumSpeakers();
    zsp::Vector<Point2D> sorted(n);
    for (unsigned int i = 0; i < n && i < positions.Size(); ++i)
    {
        zsp::Point3 const u = positions[i].Normalized();
        sorted[i] = {u.x, u.y, 0.0, i};
    }
    std::sort(sorted.begin(), sorted.end(), AscendingAzimuthSort{});
    for (Point2D& p : sorted)
        p.azimuth = Azimuth(p.x, p.y);
    points = std::move(sorted);
    ascendingAzimuths = true;
    for (unsigned int k = 0; k + 1 < n; ++k)
        if (!(points[k].azimuth <= points[k + 1].azimuth))
            ascendingAzimuths = false;
    for (unsigned int k = 0; k < n; ++k)
    {
        Point2D const& a = points[k];
        Point2D const& b = points[(k + 1) % n];
        pairs[k] = {RoundToSixDecimals(a.x), RoundToSixDecimals(a.y), RoundToSixDecimals(b.x),
                    RoundToSixDecimals(b.y)};
    }
}

unsigned int SpeakerPairs::FindPair(double a) const noexcept
{
    unsigned int const n = GetNumSpeakers();
    if (n < 2)
        return 0;
    if (!ascendingAzimuths)
    {
        for (unsigned int i = 0; i + 1 < n; ++i)
            if (points[i].azimuth <= a && a <= points[i + 1].azimuth)
                return i;
        return n - 1;
    }
    // With ascending azimuths the scan's answer is found by bisection: let j be the first index
    // from 1 on whose azimuth is not below a. No k < j − 1 qualifies (azimuth(k + 1) < a), and a
    // k >= j qualifies only when azimuth(k) = a = azimuth(j), in which case j − 1 qualifies too;
    // so j − 1 is the answer when it qualifies, and otherwise none is (also for a NaN).
    unsigned int low = 1;
    unsigned int high = n;
    while (low < high)
    {
        unsigned int const middle = low + (high - low) / 2;
        if (points[middle].azimuth < a)
            low = middle + 1;
        else
            high = middle;
    }
    if (low < n && points[low - 1].azimuth <= a && a <= points[low].azimuth)
        return low - 1;
    return n - 1;
}

unsigned int SpeakerPairs::FindPair(double a, unsigned int hint) const noexcept
{
    // The pair qualifies, and with azimuth(hint) < a no earlier pair can (it would need an
    // azimuth at or above a at or before the hint's).
    if (ascendingAzimuths && hint + 1 < GetNumSpeakers() && points[hint].azimuth < a && a <= points[hint + 1].azimuth)
        return hint;
    return FindPair(a);
}

SpeakerPairs::PairGains SpeakerPairs::GetPairGains(zsp::Point3 const& position) const noexcept
{
    unsigned int hint = GetNumSpeakers();
    return GetPairGains(position, hint);
}

SpeakerPairs::PairGains SpeakerPairs::GetPairGains(zsp::Point3 const& position, unsigned int& pairHint) const noexcept
{
    unsigned int const n = GetNumSpeakers();
    PairGains result;
    if (n < 2)
        return result; // no pair
    // The horizontal components of position.Normalized(), the only ones used.
    double const length = position.Length();
    double const ux = length > 1e-6 ? position.x / length : position.x;
    double const uy = length > 1e-6 ? position.y / length : position.y;
    unsigned int const k = FindPair(Azimuth(ux, uy), pairHint);
    pairHint = k;
    Matrix2D const& m = pairs[k];
    SolvePair(m.a11, m.a21, m.a12, m.a22, ux, uy, result.firstGain, result.secondGain);
    result.first = points[k].index;
    result.second = points[(k + 1) % n].index;
    return result;
}

void SpeakerPairs::AddGains(zsp::Point3 const& position, zsp::VectorSpan<double> gains) const noexcept
{
    unsigned int const n = GetNumSpeakers();
    if (n == 0)
        return;
    if (n == 1)
    {
        gains[0] = 1.0;
        return;
    }
    PairGains const pair = GetPairGains(position);
    gains[pair.first] += pair.firstGain;
    gains[pair.second] += pair.secondGain;
}

void AddTripletGains(zsp::VbapTriplets& triplets, zsp::Point3 const& position, zsp::VectorSpan<double> gains)
{
    double g[3] = {0.0, 0.0, 0.0};
    unsigned int idx[3] = {0, 0, 0};
    triplets.FindTriplet(position, g, idx);
    for (int k = 0; k < 3; ++k)
        if (idx[k] < gains.Size())
            gains[idx[k]] += g[k];
}

bool BoundingBoxHoldsOrigin(zsp::Point3Array const& points)
{
    zsp::Range<double> x, y, z;
    points.GetRange(x, y, z);
    auto holds = [](zsp::Range<double> const& r) { return r.lower - 0.05 <= 0.0 && 0.0 <= r.upper + 0.05; };
    return holds(x) && holds(y) && holds(z);
}

} // namespace Vorta::VectorBase
