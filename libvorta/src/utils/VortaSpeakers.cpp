/*
 * Turns a layout type or a bare loudspeaker count into Cartesian positions. The constructor sizes
 * its arrays from the layout's Infos, then scales the cube points from inches or joins three
 * parallel vectors of azimuths, elevations and distances into points. Those vectors come from the
 * constant tables, except for the equal-area layout, read back from a computed partition, and the
 * ear-level ring, sliced out of the whole lab. The default positions choose between named layouts,
 * a flat ring and two sphere samplings, and the order of their tests decides which one wins.
 */
#include "utils/VortaSpeakers.h"

#include "common/ZspExceptions.h"
#include "geometry/ZspAngles.h"
#include "geometry/ZspCoordinatesConverter.h"
#include "geometry/ZspEqualAreaPartition.h"
#include "geometry/ZspNearlyUniformSampling.h"
#include "math/ZspArray.h"
#include "utils/VortaSpeakerLayoutTables.h"

#include <algorithm>
#include <cmath>

namespace Vorta
{

using Type = StandardSpeakerLayout::Type;
namespace Tables = SpeakerLayoutTables;

namespace
{

// Over-the-pole elevations fold with the azimuth turned by half a turn, and a negative distance
// mirrors through the origin (the rule of the "aed" coordinate format).
zsp::Point3 pointFromDirection(double azimuth, double elevation, double distance)
{
    // The order azimuth, elevation, distance is what the Aed format reads; swapping two entries
    // would still compile and give wrong points.
    double const values[3] = {azimuth, elevation, distance};
    zsp::Point3 p;
    zsp::CoordinatesConverter::Float2Coordinates(p, zsp::Coordinates::Format::Aed, values, 3);
    return p;
}

// The layout is a fixed sampling of the sphere; its directions are read back from the points.
zsp::Point3Array equalArea64()
{
    // Computed anew on each call. Azimuths and elevations are fetched by separate calls, so they
    // pair up only because the same count gives the same points in the same order.
    return zsp::EqualAreaPartition::GetEqualAreaPartition(64);
}

zsp::Vector<double> fromTable(std::span<double const> values, double offset)
{
    // An empty span gives an empty vector, which is how a type without a direction table ends up
    // with no azimuths.
    zsp::Vector<double> out(values.size());
    std::copy(values.begin(), values.end(), out.begin());
    if (offset != 0.0)
        zsp::Array::Add(out.Data(), offset, out.Size());
    return out;
}

zsp::Vector<double> filled(unsigned long count, double value)
{
    zsp::Vector<double> out(count);
    std::fill(out.begin(), out.end(), value);
    return out;
}

// Entries 9 to 16 (counting from 1) of the whole lab's vector: its middle ring.
zsp::Vector<double> qmulEarLevel(zsp::Vector<double> const& wholeLab)
{
    // The input must hold at least 16 values; the whole lab has 24, and indices 8 to 15 are taken.
    zsp::Vector<double> out(8);
    std::copy(wholeLab.begin() + 8, wholeLab.begin() + 16, out.begin());
    return out;
}

// First point (counting from 0) and count of each Virginia Tech cube layout in the shared table.
void virginiaTechRange(Type type, unsigned long& first, unsigned long& count)
{
    // The ranges follow each other without gaps: 64 + 20 = 84, 84 + 20 = 104, 104 + 20 = 124. The
    // default case is the whole cube, so callers must first check that the type is one of the cube
    // layouts.
    switch (type)
    {
    case Type::VirginiaTechCubeLayer1: first = 0, count = 64; break;
    case Type::VirginiaTechCubeLayer2: first = 64, count = 20; break;
    case Type::VirginiaTechCubeLayer3: first = 84, count = 20; break;
    case Type::VirginiaTechCubeLayer4: first = 104, count = 20; break;
    default: first = 0, count = 124; break;
    }
}

bool isVirginiaTechCube(Type type)
{
    // Relies on the five cube types having consecutive values, 46 to 50. A type inserted between
    // them would be taken for a cube layout.
    auto const value = static_cast<std::int32_t>(type);
    return value >= static_cast<std::int32_t>(Type::VirginiaTechCube) &&
           value <= static_cast<std::int32_t>(Type::VirginiaTechCubeLayer4);
}

} // namespace

// ---- catalogue ----

zsp::StringMap<Type> const& StandardSpeakerLayout::getTypeMap()
{
    static zsp::StringMap<Type> const map = [] {
        // Filling a local map inside the initialiser lets the shared one be const, so references
        // handed out by this function stay valid and unchanged.
        zsp::StringMap<Type> m;
        Tables::AddLayoutNames(m);
        return m;
    }();
    return map;
}

Type StandardSpeakerLayout::GetType(zsp::String const& name)
{
    // The file and line passed here become the location stored in the exception, so an unknown
    // name is reported against this source file.
    return getTypeMap().GetValueOrThrow(name, "invalid type : ", __FILE__, __LINE__);
}

StandardSpeakerLayout::Infos StandardSpeakerLayout::getInfos(Type type)
{
    return Tables::GetInfos(type);
}

zsp::Vector<double> StandardSpeakerLayout::getSpeakerAzimuths(Type type)
{
    if (type == Type::EqualArea64)
    {
        // The constructor later turns these angles back into points, so the layout matches the
        // partition to rounding error, not bit for bit.
        zsp::Vector<double> azimuths;
        equalArea64().GetNavigationalAzimuth(azimuths);
        return azimuths;
    }
    if (type == Type::QmulPerformanceLabEarLevel)
        return qmulEarLevel(getSpeakerAzimuths(Type::QmulPerformanceLab));
    // The whole lab's vector also passes through here, so its offset is already added when the
    // ear-level ring is cut from it.
    Tables::LayoutDirections const table = Tables::GetLayoutDirections(type);
    return fromTable(table.azimuths, table.azimuthOffset);
}

zsp::Vector<double> StandardSpeakerLayout::getSpeakerElevations(Type type)
{
    if (type == Type::EqualArea64)
    {
        zsp::Vector<double> elevations;
        equalArea64().GetNavigationalElevation(elevations);
        return elevations;
    }
    if (type == Type::QmulPerformanceLabEarLevel)
        return qmulEarLevel(getSpeakerElevations(Type::QmulPerformanceLab));
    Tables::LayoutDirections const table = Tables::GetLayoutDirections(type);
    // The azimuths give the number of loudspeakers when one elevation is shared, so without them
    // there is nothing to fill and the result is empty.
    if (table.azimuths.empty())
        return {};
    if (table.elevations.empty())
        return filled(table.azimuths.size(), table.elevationForAll);
    return fromTable(table.elevations, 0.0);
}

zsp::Vector<double> StandardSpeakerLayout::getSpeakerDistances(Type type)
{
    if (type == Type::QmulPerformanceLabEarLevel)
        return qmulEarLevel(getSpeakerDistances(Type::QmulPerformanceLab));
    // EqualArea64 needs no branch of its own here: it falls through to the shared distance,
    // repeated 64 times.
    Tables::LayoutDirections const table = Tables::GetLayoutDirections(type);
    if (!table.distances.empty())
        return fromTable(table.distances, 0.0);
    if (!table.singlePrecisionDistances.empty())
    {
        zsp::Vector<double> out(table.singlePrecisionDistances.size());
        // Widening a float to double is exact, so the single-precision value survives: 1.61f stays
        // slightly different from the double 1.61.
        std::copy(table.singlePrecisionDistances.begin(), table.singlePrecisionDistances.end(), out.begin());
        return out;
    }
    // The count comes from the Infos and not from the azimuths, so the Cartesian layouts get
    // values too, 124 for the whole cube, while None gets an empty vector.
    return filled(getInfos(type).numSpeakers, table.distanceForAll);
}

// ---- one layout ----

StandardSpeakerLayout::StandardSpeakerLayout(Type type) : m_type(type)
{
    Infos const infos = getInfos(type);
    m_speakerPositions.Resize(infos.numSpeakers);
    m_lfePositions.Resize(infos.numLfe);

    if (isVirginiaTechCube(type))
    {
        constexpr double kMetresPerInch = 0.0254;
        unsigned long first = 0, count = 0;
        virginiaTechRange(type, first, count);
        // A view into the shared table, not a copy. Layer 2, for example, covers table points 64
        // to 83, and cube[0] is then point 64.
        std::span<Tables::CartesianInches const> const cube = Tables::GetVirginiaTechCube().subspan(first, count);
        for (unsigned long i = 0; i < count; ++i)
            m_speakerPositions[i] = {cube[i].x * kMetresPerInch, cube[i].y * kMetresPerInch, cube[i].z * kMetresPerInch};
    }
    else
    {
        // The same index means the same loudspeaker in the three vectors, so they must keep one
        // common order.
        zsp::Vector<double> const azimuths = getSpeakerAzimuths(type);
        zsp::Vector<double> const elevations = getSpeakerElevations(type);
        zsp::Vector<double> const distances = getSpeakerDistances(type);
        // The tables hold one direction per loudspeaker; the bound only keeps a short table
        // from being read past its end.
        unsigned long const n = std::min({m_speakerPositions.Size(), azimuths.Size(), elevations.Size(), distances.Size()});
        for (unsigned long i = 0; i < n; ++i)
            m_speakerPositions[i] = pointFromDirection(azimuths[i], elevations[i], distances[i]);
    }

    // LFE channels sit below the horizontal plane in front, or at the front corners for 22.2.
    switch (type)
    {
    // Each type listed must have a matching numLfe in its Infos, because the array was sized from
    // that count and is written by index here. A new layout with LFE channels therefore needs both
    // the count and a case.
    case Type::Stereo21:
    case Type::Quad41:
    case Type::Surround51:
    case Type::Surround51TV:
    case Type::Surround61:
    case Type::Surround71:
    case Type::Surround91:
    case Type::Auro3D101:
    case Type::Auro3D131:
    case Type::ZorvoStudio1WithLfe:
    case Type::NotamSiriusWithLfe:
    case Type::MusicUnit131:
        m_lfePositions[0] = pointFromDirection(0.0, -30.0, 1.0);
        break;
    case Type::Surround222:
        m_lfePositions[0] = pointFromDirection(-45.0, -30.0, 1.0);
        m_lfePositions[1] = pointFromDirection(45.0, -30.0, 1.0);
        break;
    case Type::RadioFranceLabWithLfe:
        m_lfePositions[0] = pointFromDirection(12.0, -25.0, 1.0);
        break;
    default:
        break;
    }
}

// ---- default positions ----

zsp::Point3Array Speakers::GetRegularlySpaced(std::uint32_t count)
{
    // A count of 0 gives an empty array and the loop never runs, so the division by count is not
    // reached.
    zsp::Point3Array points(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // The step is rounded in single precision: the positions the system has always used.
        float const step = static_cast<float>(i) * -360.0f / static_cast<float>(count);
        // Turns the clockwise azimuth into a counterclockwise angle from the x axis. With 4
        // points, i = 1 gives a step of -90, a = 180 and t = 0, so the point is (1, 0, 0), to the
        // right; i = 0 gives a = 270 and t at 90 degrees, straight ahead.
        double const a = zsp::Angles::WrapDegrees360(static_cast<double>(step) + 270.0);
        double const t = zsp::Angles::WrapRadiansPi(zsp::Angles::DegreesToRadians(a - 180.0));
        points[i] = {std::cos(t), std::sin(t), 0.0};
    }
    return points;
}

zsp::Point3Array Speakers::getDefaultPositions(std::uint32_t count)
{
    // The position in this list is the count minus one, so the order must not change.
    static char const* const kNames[] = {"1.0", "2.0", "LRS", "quadri", "5.0", "6.0", "7.0", "cube"};
    if (count < 1 || count > 8)
        return {};
    // The positions are copied into the return value before the temporary layout is destroyed.
    return StandardSpeakerLayout(StandardSpeakerLayout::GetType(kNames[count - 1])).GetSpeakerPositions();
}

zsp::Point3Array Speakers::GetDefaultPositions(std::uint32_t count)
{
    if (count == 0)
        return {};
    if (count <= 8)
        return getDefaultPositions(count);
    return GetRegularlySpaced(count);
}

zsp::Point3Array Speakers::GetDefaultPositionsFor2D(std::uint32_t count)
{
    // Three is left out because "LRS" puts its third loudspeaker behind the listener, and eight
    // because "cube" is not flat.
    if (count == 2 || count == 4 || count == 5)
        return getDefaultPositions(count);
    return GetRegularlySpaced(count);
}

zsp::Point3Array Speakers::GetDefaultPositionsFor3D(std::uint32_t count)
{
    // Tested before the sampling tables, so five loudspeakers get this arrangement whatever those
    // tables hold.
    if (count == 5)
    {
        zsp::Point3Array points(5);
        // These angles run counterclockwise from the x axis, unlike navigational azimuths: 135
        // gives (-0.707, 0.707), front left.
        double const corners[4] = {135.0, 45.0, -45.0, -135.0}; // front left, front right, rear right, rear left
        for (unsigned long i = 0; i < 4; ++i)
        {
            double const t = zsp::Angles::DegreesToRadians(corners[i]);
            points[i] = {std::cos(t), std::sin(t), 0.0};
        }
        double const up = zsp::Angles::DegreesToRadians(90.0);
        points[4] = {std::cos(up) * std::cos(up), std::sin(up) * std::cos(up), std::sin(up)};
        return points;
    }
    // The nearly uniform sets take precedence; the equal-area partition only fills the gaps from 6
    // upwards. A smaller count without a set, 0 included, ends in an empty array.
    if (zsp::NearlyUniformSampling::IsValidNumberOfPoints(count))
    {
        zsp::Point3Array points;
        zsp::NearlyUniformSampling::GetNearlyUniformSampling(points, count);
        return points;
    }
    if (count >= 6)
        return zsp::EqualAreaPartition::GetEqualAreaPartition(count);
    return {};
}

zsp::Point3Array Speakers::GetDefaultPositionsForDimension(std::uint32_t count, std::uint32_t dimension)
{
    return dimension == 2 ? GetDefaultPositionsFor2D(count) : GetDefaultPositionsFor3D(count);
}

} // namespace Vorta
