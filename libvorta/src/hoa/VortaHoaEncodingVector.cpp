/*
 * Turns a direction into the real spherical harmonics used as encoding gains, either by evaluating
 * them or by reading the nearest cell of a one-degree grid. HoaEncodingVector holds the mode and
 * normalisation and owns the set of tables, which is created when fast mode is first selected.
 * Both ways take their angles from azimuthAndElevation, so they treat the origin, NaN and
 * overflowing coordinates alike. The tables are filled with the same evaluation at the grid
 * directions, so row and column must mean the same in GetGridDirection and GetIndexFromPosition.
 */
#include "hoa/VortaHoaEncodingVector.h"

#include "common/ZspExceptions.h"
#include "spherical/ZspSphericalHarmonicEvaluation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Vorta
{

namespace
{

using Norm = zsp::SphericalHarmonic::Norm;

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;

// Brings an angle into one turn by whole turns: −90 becomes 270 and 360 becomes 0. The loops suit
// the callers here, whose angles are at most a turn or so outside.
double wrapDegrees(double a) noexcept
{
    while (a >= 360.0)
        a -= 360.0;
    while (a < 0.0)
        a += 360.0;
    return a;
}

// Azimuth φ = atan2(y, x) and elevation θ in radians; (0, 0) for the origin and for a
// direction that is not a number.
void azimuthAndElevation(zsp::Point3 const& p, double& azimuth, double& elevation) noexcept
{
    // Caught first, because a NaN angle would later be converted to an unsigned table index, which
    // is undefined.
    if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z))
    {
        azimuth = 0.0;
        elevation = 0.0;
        return;
    }
    azimuth = std::atan2(p.y, p.x);
    double r = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    double z = p.z;
    // For (1e200, 0, 1e200) the squares overflow, r is infinite and z / r would give elevation 0.
    // Divided by m = 1e200 the vector is (1, 0, 1), r is √2 and the elevation comes out as 45
    // degrees. The azimuth needs no such step, as atan2 squares nothing here.
    if (std::isinf(r) && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))
    {
        // Finite coordinates whose squares overflow: the same direction, scaled down.
        double const m = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
        r = std::sqrt((p.x / m) * (p.x / m) + (p.y / m) * (p.y / m) + (p.z / m) * (p.z / m));
        z = p.z / m;
    }
    // The test on r avoids 0 / 0 at the origin.
    elevation = r > 0.0 ? std::asin(z / r) : 0.0;
    // Infinite coordinates skip the scaling above: (0, 0, ∞) gives ∞ / ∞, which is NaN, and falls
    // back to both angles 0.
    if (std::isnan(azimuth) || std::isnan(elevation))
    {
        azimuth = 0.0;
        elevation = 0.0;
    }
}

} // namespace

// ---- one table ----

HoaLookupTable::HoaLookupTable(unsigned int l, int m, Norm const& norm) : order(l), degree(m), normalization(norm)
{
    // The (0, 0) harmonic has the same value in every direction, so one cell is enough. The size
    // must be set before build, which picks its branch from the row count.
    if (l == 0 && m == 0)
        table.Resize(1, 1);
    else
        table.Resize(kRows, kColumns);
    build();
}

zsp::Point3 HoaLookupTable::GetGridDirection(unsigned int row, unsigned int column)
{
    // Row 0 is straight down, row 90 the horizon and row 180 straight up.
    double const e = (static_cast<double>(row) - 90.0) * kRadiansPerDegree;
    // Column 0 gives 270 − 180 = 90 degrees, the +y axis; column 90 gives 0 degrees, the +x axis;
    // column 300 wraps −30 to 330 and gives 150 degrees.
    double const a = (wrapDegrees(270.0 - static_cast<double>(column)) - 180.0) * kRadiansPerDegree;
    return zsp::Point3(std::cos(a) * std::cos(e), std::sin(a) * std::cos(e), std::sin(e));
}

void HoaLookupTable::build()
{
    double azimuth = 0.0;
    double colatitude = 0.0;
    if (table.GetNumRows() == 1)
    {
        HoaEncodingVector::GetDirection(zsp::Point3::Origin(), azimuth, colatitude);
        table(0, 0) = static_cast<float>(
            zsp::RealSphericalHarmonic<double>::Evaluate(order, degree, colatitude, azimuth, normalization));
        return;
    }
    for (unsigned int r = 0; r < kRows; ++r)
        for (unsigned int c = 0; c < kColumns; ++c)
        {
            // Going through GetDirection, as the precise mode does, makes a cell equal to the
            // precise value at its grid direction, rounded to float.
            HoaEncodingVector::GetDirection(GetGridDirection(r, c), azimuth, colatitude);
            table(r, c) = static_cast<float>(
                zsp::RealSphericalHarmonic<double>::Evaluate(order, degree, colatitude, azimuth, normalization));
        }
}

void HoaLookupTable::GetIndexFromPosition(unsigned int& row, unsigned int& column, zsp::Point3 const& position)
{
    double azimuth = 0.0;
    double elevation = 0.0;
    azimuthAndElevation(position, azimuth, elevation);
    // The inverse of the column formula in GetGridDirection; change both together. Azimuth 90
    // degrees gives 180 − 180 = column 0, and 150 degrees gives 120 − 180 = −60, wrapped to column
    // 300.
    double const a = wrapDegrees(wrapDegrees(azimuth * -kDegreesPerRadian + 270.0) - 180.0);
    // An angle such as 359.7 rounds up to 360, which is why the tables have a 361st column.
    column = static_cast<unsigned int>(std::nearbyint(a));
    // The elevation lies between −90 and 90 degrees, so adding 90 before the cast keeps the value
    // within rows 0 to 180.
    row = static_cast<unsigned int>(std::nearbyint(elevation * kDegreesPerRadian) + 90.0);
}

// ---- the set of tables ----

HoaLookupTables::HoaLookupTables(unsigned int order_, unsigned int dimension_, Norm const& norm)
    : order(order_), dimension(dimension_)
{
    unsigned int const count = zsp::SphericalHarmonic::OrderToNumberOfComponents(order, dimension);
    tables.reserve(count);
    for (unsigned int i = 0; i < count; ++i)
    {
        unsigned int l = 0;
        int m = 0;
        // Table i holds component i in ACN order, so the lookup can copy values by index without
        // sorting.
        zsp::SphericalHarmonic::GetOrderAndDegreeFromIndex(l, m, i, dimension, zsp::SphericalHarmonic::Sorting::ACN);
        tables.push_back(std::make_unique<HoaLookupTable>(l, m, norm));
    }
}

unsigned int HoaLookupTables::SetNormalization(Norm const& norm)
{
    unsigned int rebuilt = 0;
    for (std::unique_ptr<HoaLookupTable> const& table : tables)
        if (table->GetNormalization() != norm)
        {
            // The new normalisation must be stored before build, which reads it. Tables that
            // already have it are skipped, so a repeated call returns 0 and evaluates nothing.
            table->SetNormalization(norm);
            table->build();
            ++rebuilt;
        }
    return rebuilt;
}

void HoaLookupTables::GetRealSphericalHarmonics(zsp::Vector<double>& out, zsp::Point3 const& position) const
{
    unsigned int row = 0;
    unsigned int column = 0;
    // All tables share one grid, so the cell is found once and used for each of them; the one-cell
    // table ignores it.
    HoaLookupTable::GetIndexFromPosition(row, column, position);
    out.Resize(tables.size());
    for (unsigned long k = 0; k < tables.size(); ++k)
        out[k] = static_cast<double>(tables[k]->Get(row, column));
}

// ---- the encoding vector ----

HoaEncodingVector::HoaEncodingVector(unsigned int order_, unsigned int dimension_, Norm const& norm,
                                     Mode const& mode_)
    : order(order_), dimension(dimension_), normalization(norm), mode(mode_)
{
    // Goes through SetMode so that starting in fast mode also builds the tables, using the
    // normalisation initialised above.
    SetMode(mode_);
}

HoaEncodingVector::~HoaEncodingVector() = default;

unsigned int HoaEncodingVector::GetNumComponents() const noexcept
{
    return zsp::SphericalHarmonic::OrderToNumberOfComponents(order, dimension);
}

void HoaEncodingVector::SetMode(Mode const& newMode)
{
    if (newMode == Mode::Fast)
    {
        if (lookupTables == nullptr)
            lookupTables = std::make_unique<HoaLookupTables>(order, dimension, normalization);
        // Has nothing to rebuild right after creation, since new tables already carry the current
        // normalisation. The mode is assigned last, so an exception while building leaves the old
        // one.
        lookupTables->SetNormalization(normalization);
    }
    mode = newMode;
}

void HoaEncodingVector::SetMode(zsp::String const& name) { SetMode(GetMode(name)); }

void HoaEncodingVector::SetNormalization(Norm const& norm)
{
    normalization = norm;
    if (lookupTables != nullptr)
        lookupTables->SetNormalization(norm);
}

void HoaEncodingVector::GetDirection(zsp::Point3 const& position, double& azimuth, double& colatitude) noexcept
{
    double elevation = 0.0;
    azimuthAndElevation(position, azimuth, elevation);
    // Straight up gives 0, the horizon π/2 and straight down π.
    colatitude = std::numbers::pi / 2.0 - elevation;
}

void HoaEncodingVector::GetRealSphericalHarmonics(zsp::Vector<double>& out, zsp::Point3 const& position) const
{
    if (mode == Mode::Fast && lookupTables != nullptr)
    {
        lookupTables->GetRealSphericalHarmonics(out, position);
        return;
    }
    double azimuth = 0.0;
    double colatitude = 0.0;
    // Any dimension other than 3 is evaluated as 2-D. The call writes to the mutable member work,
    // so this const method still changes the object.
    GetDirection(position, azimuth, colatitude);
    // In ACN order; in 2-D the values of the harmonics one by one, in one pass.
    zsp::RealSphericalHarmonic<double>::Evaluate(out, order, colatitude, azimuth, normalization, dimension == 3 ? 3 : 2,
                                                 work);
}

zsp::StringMap<HoaEncodingVector::Mode> const& HoaEncodingVector::getModeMap()
{
    static zsp::StringMap<Mode> const map = [] {
        zsp::StringMap<Mode> m;
        // The first name of each list is the one GetModeName gives back; the second is accepted as
        // input only.
        m.Add(Mode::Precise, {"precise", "accurate"});
        m.Add(Mode::Fast, {"fast", "approximate"});
        return m;
    }();
    return map;
}

HoaEncodingVector::Mode HoaEncodingVector::GetMode(zsp::String const& name)
{
    // The location is built only for a refusal (the audio thread sets modes).
    long const index = getModeMap().indexOf(name);
    // A negative index means the name is unknown. Throwing here, before the caller assigns
    // anything, leaves the mode as it was.
    if (index < 0)
        throw zsp::Exception(zsp::String("invalid mode : ") + name.Quoted('"'),
                             zsp::SourceLineInfo("VortaHoaEncodingVector", 69));
    return getModeMap().GetValueAtIndex(index);
}

zsp::String HoaEncodingVector::GetModeName(Mode const& mode) { return getModeMap().GetPrimaryKey(mode); }

} // namespace Vorta
