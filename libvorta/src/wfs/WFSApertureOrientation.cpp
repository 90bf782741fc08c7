/*
 * Turns an aperture index and an orientation into nine directivity weights. The constant term's
 * share d comes from a table built once; the remaining 100 − d percent is then spread over the
 * harmonic orders according to the band the index falls in, and the orientation splits each order
 * between its cosine and sine weight. The setters only store values, so the weights stay as they
 * were until updateSphericalHarmonics runs.
 */
#include "wfs/WFSApertureOrientation.h"

#include <cmath>

namespace wfs
{

namespace
{

std::array<float, ApertureOrientationConverter::TableSize> makeApertureTable()
{
    std::array<float, ApertureOrientationConverter::TableSize> table{};
    for (unsigned int k = 0; k < 4; ++k)
    {
        double const from = 100.0 / (k + 1);
        double const to = 100.0 / (k + 2);
        for (unsigned int j = 0; j < 25; ++j)
        {
            // j reaches both 0 and 24, so neighbouring bands repeat their shared limit: indices 24
            // and 25 both hold 50.
            double const value = from + (to - from) * j / 24.0;
            table[25 * k + j] = static_cast<float>(std::round(value * 1.0e4) / 1.0e4);
        }
    }
    return table;
}

} // namespace

std::array<float, ApertureOrientationConverter::TableSize> const& ApertureOrientationConverter::getApertureTable()
{
    static std::array<float, TableSize> const table = makeApertureTable();
    return table;
}

void ApertureOrientationConverter::updateSphericalHarmonics() noexcept
{
    auto const& table = getApertureTable();

    // n: the index rounded half to even; compared in double so that huge or non-finite values
    // never reach an integer conversion (NaN counts as the widest aperture).
    double const rounded = std::nearbyint(apertureIndex);
    int n = 0;
    if (std::isnan(rounded) || rounded < 0.0)
        n = -1;
    else if (rounded >= TableSize)
        n = TableSize;
    else
        n = static_cast<int>(rounded);

    double const d = n < 0 ? table[0] : n >= static_cast<int>(TableSize) ? table[TableSize - 1] : table[n];

    double e1 = 0.0, e2 = 0.0, e3 = 0.0, e4 = 0.0;
    // Index 60 has d = 29.8611, so orders 1 and 2 get 29.8611 each and order 3 gets 100 − 89.5833
    // = 10.4167.
    if (n <= 25)
        e1 = 100.0 - d;
    else if (n <= 50)
    {
        e1 = d;
        e2 = 100.0 - 2.0 * d;
    }
    else if (n <= 75)
    {
        e1 = e2 = d;
        e3 = 100.0 - 3.0 * d;
    }
    else
    {
        e1 = e2 = e3 = d;
        e4 = 100.0 - 4.0 * d;
    }

    // The sine or cosine of a non-finite angle is NaN and would spoil eight weights, so such an
    // orientation counts as 0.
    double const theta = std::isfinite(orientation) ? orientation * 0.017453292519943295 : 0.0;
    weights[0] = d * 0.01;
    weights[1] = e1 * std::cos(theta) * 0.01;
    weights[2] = e1 * std::sin(theta) * 0.01;
    weights[3] = e2 * std::cos(2.0 * theta) * 0.01;
    weights[4] = e2 * std::sin(2.0 * theta) * 0.01;
    weights[5] = e3 * std::cos(3.0 * theta) * 0.01;
    weights[6] = e3 * std::sin(3.0 * theta) * 0.01;
    weights[7] = e4 * std::cos(4.0 * theta) * 0.01;
    weights[8] = e4 * std::sin(4.0 * theta) * 0.01;
}

} // namespace wfs
