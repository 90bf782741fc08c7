// The real spherical harmonics of a direction up to a fixed order, in a fixed dimension and
// normalisation: the encoding gains of an ambisonic encoder. Two ways to obtain them:
// - precise: evaluated for every direction;
// - fast: read from float tables sampled on a one-degree grid of azimuth and elevation, built
//   when fast mode is first selected and rebuilt when the normalisation changes (about 16.5 MB
//   and a noticeable time at order 7 in 3-D: never select fast mode on the audio thread).
//
// Directions: azimuth φ = atan2(y, x), elevation θ = asin(z / r); the origin reads as φ = 0,
// θ = 0, and so does a direction that is not a number (a NaN coordinate, or infinite
// coordinates whose ratio is undefined), in both modes.
//
// Component order: ACN in 3-D ((N+1)² components); in 2-D (2N+1 components) 0, then (l, −l) and
// (l, +l) for l = 1..N.
//
// Threads: not for concurrent use (the precise 3-D evaluation writes a work vector; mode and
// normalisation changes rebuild tables in place).
#pragma once

#include "common/ZspString.h"
#include "containers/ZspStringMap.h"
#include "containers/ZspVector.h"
#include "geometry/ZspPoint3.h"
#include "hoa/VortaHoaEncodingInfos.h"
#include "math/ZspMatrix.h"
#include "spherical/ZspSphericalHarmonics.h"

#include <memory>
#include <vector>

namespace Vorta
{

// One harmonic (l, m) on the grid: 181 rows (elevation row − 90 degrees) × 361 columns
// (azimuth column degrees from the front towards +x; columns 0 and 360 are the same direction);
// 1 × 1 for the constant (0, 0).
class HoaLookupTable
{
public:
    static constexpr unsigned int kRows = 181;
    static constexpr unsigned int kColumns = 361;

    HoaLookupTable(unsigned int l, int m, zsp::SphericalHarmonic::Norm const& normalization);

    // Fills the table from l, m and the normalisation.
    void build();

    // The grid cell of a direction (a direction that is not a number reads as the origin's).
    static void GetIndexFromPosition(unsigned int& row, unsigned int& column, zsp::Point3 const& position);
    // The direction of a grid cell, a unit vector.
    static zsp::Point3 GetGridDirection(unsigned int row, unsigned int column);

    unsigned int GetOrder() const noexcept { return order; }
    int GetDegree() const noexcept { return degree; }
    zsp::SphericalHarmonic::Norm GetNormalization() const noexcept { return normalization; }
    void SetNormalization(zsp::SphericalHarmonic::Norm const& norm) noexcept { normalization = norm; }
    // The value at a grid cell (the single cell of the constant harmonic whatever the cell).
    float Get(unsigned int row, unsigned int column) const noexcept
    {
        return table.GetNumRows() == 1 ? table(0, 0) : table(row, column);
    }
    zsp::Matrix<float> const& GetTable() const noexcept { return table; }
    zsp::Matrix<float>& GetTable() noexcept { return table; }

private:
    unsigned int order;
    int degree;
    zsp::SphericalHarmonic::Norm normalization;
    zsp::Matrix<float> table;
};

// One table per component, in component order.
class HoaLookupTables
{
public:
    HoaLookupTables(unsigned int order, unsigned int dimension, zsp::SphericalHarmonic::Norm const& normalization);

    void GetRealSphericalHarmonics(zsp::Vector<double>& out, zsp::Point3 const& position) const;

    // Gives every table whose normalisation differs the new one and rebuilds those tables
    // (all of them in one pass over the grid). Returns how many were rebuilt.
    unsigned int SetNormalization(zsp::SphericalHarmonic::Norm const& normalization);

    unsigned int GetNumTables() const noexcept { return static_cast<unsigned int>(tables.size()); }
    HoaLookupTable const& GetTable(unsigned int index) const { return *tables[index]; }

private:
    unsigned int order;
    unsigned int dimension;
    std::vector<std::unique_ptr<HoaLookupTable>> tables;
};

class HoaEncodingVector
{
public:
    using Mode = HoaEncodingMode;
    static constexpr Mode DefaultMode = Mode::Precise;

    HoaEncodingVector(unsigned int order, unsigned int dimension, zsp::SphericalHarmonic::Norm const& normalization,
                      Mode const& mode);
    ~HoaEncodingVector();
    HoaEncodingVector(HoaEncodingVector const&) = delete;
    HoaEncodingVector& operator=(HoaEncodingVector const&) = delete;

    // Fast: builds the tables on first use, rebuilds those of another normalisation. Precise:
    // keeps existing tables.
    void SetMode(Mode const& mode);
    // Throws "invalid mode : "<name>"" for an unknown keyword; the mode is then unchanged.
    void SetMode(zsp::String const& name);
    Mode GetMode() const noexcept { return mode; }

    // Rebuilds existing tables (whatever the mode).
    void SetNormalization(zsp::SphericalHarmonic::Norm const& normalization);
    zsp::SphericalHarmonic::Norm GetNormalization() const noexcept { return normalization; }

    unsigned int GetOrder() const noexcept { return order; }
    unsigned int GetDimension() const noexcept { return dimension; }
    unsigned int GetNumComponents() const noexcept;
    // Null until fast mode is first selected.
    HoaLookupTables const* GetLookupTables() const noexcept { return lookupTables.get(); }

    // `out` resized to the component count and filled for the position's direction. Allocates
    // nothing once `out` has its size.
    void GetRealSphericalHarmonics(zsp::Vector<double>& out, zsp::Point3 const& position) const;

    static Mode GetMode(zsp::String const& name);
    // "precise" or "fast"; empty for a value outside the table.
    static zsp::String GetModeName(Mode const& mode);
    static zsp::StringMap<Mode> const& getModeMap();

    // Azimuth φ = atan2(y, x) and colatitude π/2 − θ in radians, both 0 and π/2 for the origin
    // and for a direction that is not a number.
    static void GetDirection(zsp::Point3 const& position, double& azimuth, double& colatitude) noexcept;

private:
    unsigned int order;
    unsigned int dimension;
    zsp::SphericalHarmonic::Norm normalization;
    Mode mode;
    std::unique_ptr<HoaLookupTables> lookupTables;
    mutable zsp::Vector<double> work;
};

} // namespace Vorta
