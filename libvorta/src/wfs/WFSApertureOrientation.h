// Aperture and orientation of a WFS source turned into the nine weights of a directivity set's
// circular-harmonic filters: the constant term (w0), then the cosine and sine terms of orders 1
// to 4 (w1, w2 … w7, w8). A narrow aperture moves weight to the higher orders; the orientation
// turns the pattern in the horizontal plane.
#pragma once

#include <array>

namespace wfs
{

class ApertureOrientationConverter
{
public:
    static constexpr unsigned int NumWeights = 9;
    static constexpr unsigned int TableSize = 100;

    // The share of the constant term in percent for each aperture index, 0 (widest) to 99
    // (narrowest): four bands falling linearly from 100/(k + 1) to 100/(k + 2) over 24 steps,
    // rounded to four decimals. Shared by every converter, built on first use.
    static std::array<float, TableSize> const& getApertureTable();

    // The aperture index, nominally 0 to 99 (rounded half to even; outside the range the first
    // or last table value applies), and the orientation in degrees.
    void setApertureIndex(double index) noexcept { apertureIndex = index; }
    void setOrientation(double degrees) noexcept { orientation = degrees; }
    double getApertureIndex() const noexcept { return apertureIndex; }
    double getOrientation() const noexcept { return orientation; }

    // Recomputes the weights from the aperture index and the orientation. Audio-thread safe.
    void updateSphericalHarmonics() noexcept;

    // The weights as fractions (percent × 0.01).
    std::array<double, NumWeights> const& getWeights() const noexcept { return weights; }

private:
    double apertureIndex = 0.0;
    double orientation = 0.0;
    std::array<double, NumWeights> weights{1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
};

} // namespace wfs
