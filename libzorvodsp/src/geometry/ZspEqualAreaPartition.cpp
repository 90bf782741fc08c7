/*
 * Cuts the unit sphere into N cells of equal area and returns one centre per cell. eq_caps builds
 * the zones: it fixes the polar cap, picks the number of collars, turns their fractional cell
 * counts into whole ones and recomputes the collar bounds from those counts, so the areas stay
 * equal after rounding. eq_point_set_polar places the points on these zones, calling itself with
 * dimension 1 for a collar's circle, and polar2cart turns the angles into vectors. The functions
 * keep no state between calls.
 */
#include "geometry/ZspEqualAreaPartition.h"

#include <cmath>
#include <numeric>
#include <numbers>

namespace zsp
{

namespace
{

constexpr double kPi = std::numbers::pi;

// The area of the unit sphere, 2 π^(3/2) / Γ(3/2): 4π up to rounding.
double sphereArea() { return 2.0 * std::pow(kPi, 1.5) / std::tgamma(1.5); }

// The area of the cap of colatitude s.
double capArea(double s)
{
    // Equal to 2π(1 − cos s), but the half-angle form loses no digits to cancellation when s is
    // small.
    double const h = std::sin(s / 2.0);
    return 12.566370614359172 * h * h;
}

// The colatitude of a cap of the given area.
double capColatitude(double area) { return 2.0 * std::asin(0.5 * std::sqrt(area / kPi)); }

} // namespace

double EqualAreaPartition::polar_colat(unsigned int N)
{
    if (N == 1)
        return kPi;
    if (N == 2)
        return kPi / 2.0;
    // For N = 10 the cap is a tenth of the sphere: 2·asin(√0.1), about 36.87°.
    return capColatitude(sphereArea() / N);
}

Vector<double> EqualAreaPartition::ideal_region_list(unsigned int N, double polarColatitude, unsigned int numberOfCollars)
{
    Vector<double> ideal(static_cast<unsigned long>(numberOfCollars) + 2);
    ideal[0] = 1.0;
    ideal[numberOfCollars + 1ul] = 1.0;
    double const regionArea = sphereArea() / N;
    // The collars share the angle between the two polar caps evenly: N = 10 with two collars gives
    // (180° − 2 · 36.87°) / 2 = 53.13° each.
    double const h = (kPi - 2.0 * polarColatitude) / numberOfCollars;
    for (unsigned int j = 0; j < numberOfCollars; ++j)
    {
        double const top = polarColatitude + j * h;
        double const bottom = polarColatitude + (j + 1) * h;
        // A collar is the difference of two caps, measured in cells: for N = 10 the one from
        // 36.87° to 90° holds 5 − 1 = 4.
        ideal[j + 1ul] = (capArea(bottom) - capArea(top)) / regionArea;
    }
    return ideal;
}

Vector<unsigned int> EqualAreaPartition::round_to_naturals(unsigned int, Vector<double> const& ideal)
{
    Vector<unsigned int> regions(ideal.Size());
    double discrepancy = 0.0;
    for (unsigned long i = 0; i < ideal.Size(); ++i)
    {
        // The fraction left by the earlier zones goes in before rounding, so errors do not build
        // up: ideals of 3.4 and 3.4 give 3, then round(0.4 + 3.4) = 4.
        double const count = std::round(discrepancy + ideal[i]);
        regions[i] = count > 0.0 ? static_cast<unsigned int>(count) : 0u;
        discrepancy += ideal[i] - count;
    }
    return regions;
}

Vector<double> EqualAreaPartition::cap_colats(unsigned int N, double polarColatitude, Vector<unsigned int> const& regions)
{
    Vector<double> caps(regions.Size());
    if (caps.IsEmpty())
        return caps;
    caps[0] = polarColatitude;
    double const regionArea = sphereArea() / N;
    double total = 1.0;
    // Written as j + 2 < Size() because Size() − 2 would wrap around for a single zone. The total
    // runs from the north pole down: counts {1, 4, 4, 1} give 5 and 9 cells of 10, hence 90° and
    // 143.13°.
    for (unsigned long j = 0; j + 2 < regions.Size(); ++j)
    {
        total += regions[j + 1];
        caps[j + 1] = capColatitude(regionArea * total);
    }
    // The last cap is the whole sphere; storing π directly keeps the rounding of the arcsine out
    // of it.
    caps.Last() = kPi;
    return caps;
}

void EqualAreaPartition::eq_caps(unsigned int dimension, unsigned int N, Vector<double>& caps, Vector<unsigned int>& regions)
{
    if (dimension == 1)
    {
        caps.Resize(N);
        regions.Resize(N);
        for (unsigned int i = 0; i < N; ++i)
        {
            caps[i] = (i + 1) * 2.0 * kPi / N;
            regions[i] = 1;
        }
        return;
    }
    // One or two regions: the whole sphere, or two hemispheres.
    if (N <= 2)
    {
        caps = N == 1 ? Vector<double>{kPi} : Vector<double>{kPi / 2.0, kPi};
        regions = N == 1 ? Vector<unsigned int>{1} : Vector<unsigned int>{1, 1};
        return;
    }
    double const c = polar_colat(N);
    // The side of a square with the area of one cell, so that cells come out about as wide as
    // high. For N = 10 it is about 64.2°, and 106.26° / 64.2° rounds to 2 collars.
    double const idealCollarAngle = std::pow(sphereArea() / N, 0.5);
    double const collars = std::round((kPi - 2.0 * c) / idealCollarAngle);
    // For N = 3 the quotient is about 0.33 and rounds to 0; the minimum of one collar also keeps
    // ideal_region_list from dividing by zero.
    unsigned int const k = collars >= 1.0 ? static_cast<unsigned int>(collars) : 1u;
    regions = round_to_naturals(N, ideal_region_list(N, c, k));
    caps = cap_colats(N, c, regions);
}

Matrix<double> EqualAreaPartition::eq_point_set_polar(unsigned int dimension, unsigned int N)
{
    Vector<double> caps;
    Vector<unsigned int> regions;
    eq_caps(dimension, N, caps, regions);
    Matrix<double> points(dimension, N);
    if (dimension == 1)
    {
        for (unsigned int i = 0; i < N; ++i)
            points(0, i) = caps[i] - kPi / N;
        return points;
    }
    if (N == 0)
        return points;

    // Column 0 is the north pole (0, 0); each collar's points sit on its middle colatitude,
    // the collar turned against the previous one so that cells do not line up.
    double offset = 0.0;
    unsigned long next = 1;
    unsigned long const numCollars = regions.Size() >= 2 ? regions.Size() - 2 : 0;
    for (unsigned long j = 0; j < numCollars; ++j)
    {
        unsigned int const m = regions[j + 1];
        // An empty collar has no circle to compute, and the last column stays reserved for the
        // south pole.
        if (m == 0 || next + m > N - 1ul)
            continue;
        Matrix<double> const circle = eq_point_set_polar(1, m);
        double const colatitude = (caps[j] + caps[j + 1]) / 2.0;
        for (unsigned int c = 0; c < m; ++c)
        {
            // The offset is in turns within [0, 1) and the circle's angles are below 2π, so one
            // subtraction brings the sum back into range.
            double longitude = circle(0, c) + 2.0 * kPi * offset;
            if (longitude >= 2.0 * kPi)
                longitude -= 2.0 * kPi;
            else if (longitude < 0.0)
                longitude += 2.0 * kPi;
            points(0, next + c) = longitude;
            points(1, next + c) = colatitude;
        }
        next += m;
        unsigned int const n = regions[j + 2];
        if (n == 0)
            continue;
        double const mm = m;
        double const nn = n;
        // Counts of 4 and 4 turn the next collar by 0 + 4 / 32 = 1/8 turn, or 45°. The floor also
        // folds negative sums, such as −0.03 to 0.97.
        offset += (1.0 / nn - 1.0 / mm) / 2.0 + std::gcd(m, n) / (2.0 * mm * nn);
        offset -= std::floor(offset);
    }
    if (N >= 2)
    {
        points(0, N - 1) = 0.0;
        points(1, N - 1) = kPi;
    }
    return points;
}

Point3Array EqualAreaPartition::polar2cart(Matrix<double> const& polar)
{
    // A matrix made for dimension 1 has no colatitude row to read.
    if (polar.GetNumRows() < 2)
        return Point3Array();
    Point3Array points(polar.GetNumColumns());
    for (unsigned long i = 0; i < points.Size(); ++i)
    {
        double const phi = polar(0, i);
        double const theta = polar(1, i);
        points[i] = Point3(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
    }
    return points;
}

Point3Array EqualAreaPartition::GetEqualAreaPartition(unsigned int N)
{
    if (N < 6)
        return Point3Array();
    return polar2cart(eq_point_set_polar(2, N));
}

} // namespace zsp
