#include "geometry/ZspVbapTriplets.h"

#include "geometry/ZspQHull.h"
#include "geometry/ZspVbapTripletsSupport.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace zsp
{

namespace
{

// Unit vector of mathematical azimuth π/2 and elevation ±π/2, as the spherical formula gives it
// (x and y are not exactly 0).
Point3 phantomDirection(double elevation)
{
    double const a = std::numbers::pi / 2.0;
    return {std::cos(a) * std::cos(elevation), std::sin(a) * std::cos(elevation), std::sin(elevation)};
}

Point3 zenithPhantom() { return phantomDirection(std::numbers::pi / 2.0); }
Point3 nadirPhantom() { return phantomDirection(-std::numbers::pi / 2.0); }

bool isAtZenith(Point3 const& p) { return std::fabs(vbap::ElevationDegrees(p) - 90.0) <= 0.5; }
bool isAtNadir(Point3 const& p) { return std::fabs(vbap::ElevationDegrees(p) + 90.0) <= 0.5; }

// Whether none of the first `count` positions passes the test.
template <typename Test>
bool noneOf(Point3Array const& positions, unsigned long count, Test const& test)
{
    for (unsigned long i = 0; i < count; ++i)
        if (test(positions[i]))
            return false;
    return true;
}

constexpr double kInversionTolerance = 1e-6;

} // namespace

namespace vbap
{

double ElevationDegrees(Point3 const& p) { return p.GetElevation() * kDegreesPerRadian; }

} // namespace vbap

VbapTriplets::VbapTriplets(unsigned int numberOfLoudspeakers)
    : m_numLoudspeakers(numberOfLoudspeakers), m_loudspeakers(numberOfLoudspeakers)
{
    m_loudspeakers.Reserve(static_cast<unsigned long>(numberOfLoudspeakers) + 2);
}

StringMap<VbapTriplets::TriangulationMode> const& VbapTriplets::getTriangulationModeMap()
{
    static StringMap<TriangulationMode> const map = [] {
        StringMap<TriangulationMode> m;
        m.Add(TriangulationMode::Delaunay, {"delaunay", "spherical delaunay"});
        m.Add(TriangulationMode::Legacy, {"legacy"});
        return m;
    }();
    return map;
}

String VbapTriplets::GetTriangulationModeName(TriangulationMode const& mode)
{
    return getTriangulationModeMap().GetPrimaryKey(mode);
}

void VbapTriplets::SetTriangulationMode(String const& name)
{
    // The location is part of the posted text that users search for: it stays fixed. Built only
    // for a refusal (the audio thread sets modes).
    StringMap<TriangulationMode> const& modes = getTriangulationModeMap();
    long const index = modes.indexOf(name);
    if (index < 0)
        throw Exception(String("invalid triangulation mode : ") + name.Quoted('"'), SourceLineInfo("ZspVbapTriplets", 74));
    TriangulationMode const mode = modes.GetValueAtIndex(index);
    if (mode != m_mode)
    {
        m_mode = mode;
        m_dirty = true;
    }
}

void VbapTriplets::SetLoudspeakerPositions(Point3Array const& positions)
{
    // The constructor reserved room for the two phantoms: nothing here allocates.
    m_loudspeakers.GetStorage().resize(m_numLoudspeakers);
    unsigned long const given = positions.Size() < m_numLoudspeakers ? positions.Size() : m_numLoudspeakers;
    for (unsigned long i = 0; i < m_numLoudspeakers; ++i)
    {
        LoudSpeaker& speaker = m_loudspeakers[i];
        Point3 const p = i < given ? positions[i] : Point3::Origin();
        double const length = p.Length();
        Point3 const d = length > 1e-6 ? p / length : p;
        speaker = LoudSpeaker{d.x, d.y, d.z, length, false};
    }
    auto const appendPhantom = [this](Point3 const& d) {
        m_loudspeakers.GetStorage().push_back(LoudSpeaker{d.x, d.y, d.z, 1.0, true});
    };
    if (m_phantomZenith && noneOf(positions, given, isAtZenith))
        appendPhantom(zenithPhantom());
    if (m_phantomNadir && noneOf(positions, given, isAtNadir))
        appendPhantom(nadirPhantom());
    m_dirty = true;
}

void VbapTriplets::InsertPhantomZenith(bool insert)
{
    if (insert == m_phantomZenith)
        return;
    m_phantomZenith = insert;
    Point3Array real(m_numLoudspeakers);
    for (unsigned long i = 0; i < m_numLoudspeakers; ++i)
    {
        real[i] = direction(i);
        real[i].SetLength(m_loudspeakers[i].distance);
    }
    SetLoudspeakerPositions(real);
}

void VbapTriplets::InsertPhantomNadir(bool insert)
{
    if (insert == m_phantomNadir)
        return;
    m_phantomNadir = insert;
    Point3Array real(m_numLoudspeakers);
    for (unsigned long i = 0; i < m_numLoudspeakers; ++i)
    {
        real[i] = direction(i);
        real[i].SetLength(m_loudspeakers[i].distance);
    }
    SetLoudspeakerPositions(real);
}

Point3Array VbapTriplets::WithPhantomSpeakers(Point3Array const& positions) const
{
    unsigned long const count = positions.Size() < m_numLoudspeakers ? positions.Size() : m_numLoudspeakers;
    Point3Array all = positions.SubSet(0, count);
    if (m_phantomZenith && noneOf(all, count, isAtZenith))
        all.PushBack(zenithPhantom());
    if (m_phantomNadir && noneOf(all, count, isAtNadir))
        all.PushBack(nadirPhantom());
    return all;
}

void VbapTriplets::UpdateSpeakersTriplets()
{
    if (!m_dirty)
        return;
    try
    {
        if (m_mode == TriangulationMode::Legacy)
            chooseTriplets();
        else
            chooseTripletsViaDelaunay();
        computeMatrices();
    }
    catch (...)
    {
        // No triplet of another layout, nor a half-made triangulation, may be used.
        m_triplets.Clear();
        throw;
    }
    m_dirty = false;
}

void VbapTriplets::ensureUpToDate() noexcept
{
    try
    {
        UpdateSpeakersTriplets();
    }
    catch (...)
    {
        m_triplets.Clear();
    }
}

void VbapTriplets::appendTriplet(unsigned int a, unsigned int b, unsigned int c)
{
    Triplet t;
    t.matrix.SetZero();
    t.speakers[0] = static_cast<std::uint16_t>(a);
    t.speakers[1] = static_cast<std::uint16_t>(b);
    t.speakers[2] = static_cast<std::uint16_t>(c);
    m_triplets.PushBack(t);
}

void VbapTriplets::chooseTripletsViaDelaunay()
{
    m_triplets.Clear();
    Point3Array directions(m_loudspeakers.Size());
    for (unsigned long i = 0; i < m_loudspeakers.Size(); ++i)
        directions[i] = direction(i);
    Matrix<unsigned int> const facets = QHull(3, QHull::Mode::ConvexHull, directions).GetFacets();
    m_triplets.Reserve(facets.GetNumRows());
    for (unsigned long r = 0; r < facets.GetNumRows(); ++r)
    {
        unsigned int const a = facets(r, 0), b = facets(r, 1), c = facets(r, 2);
        // Triplets hold 16-bit indices: a facet of a loudspeaker beyond them is left out rather
        // than given to another loudspeaker.
        if (a > std::numeric_limits<std::uint16_t>::max() || b > std::numeric_limits<std::uint16_t>::max() ||
            c > std::numeric_limits<std::uint16_t>::max())
            continue;
        appendTriplet(a, b, c);
    }
}

void VbapTriplets::computeMatrices()
{
    for (Triplet& t : m_triplets)
    {
        Matrix3x3 m;
        for (unsigned int s = 0; s < 3; ++s)
            m.SetCol(s, direction(t.speakers[s]));
        t.usable = m.Inverse(kInversionTolerance);
        if (t.usable)
            t.matrix = m;
        else
            t.matrix.SetZero();
    }
}

void VbapTriplets::FindTriplet(Point3 const& direction, double* gains, unsigned int* speakers)
{
    ensureUpToDate();
    double const length = direction.Length();
    Point3 const u = length > 1e-6 ? direction / length : direction;

    double bestMinimum = -100000.0;
    int bestNegatives = 3;
    Triplet const* chosen = nullptr;
    double chosenGains[3] = {0.0, 0.0, 0.0};
    // std::fmin for comparisons: the other value when one is not a number (which of two equal
    // values comes back does not matter here); inline, as the matrix product below.
    auto const smaller = [](double a, double b) noexcept { return (a < b || std::isnan(b)) ? a : b; };
    for (Triplet const& t : m_triplets)
    {
        if (!t.usable)
            continue;
        // Matrix3x3::operator*, the same products and sums.
        double const* const m = t.matrix[0];
        Point3 const g(m[0] * u.x + m[1] * u.y + m[2] * u.z, m[3] * u.x + m[4] * u.y + m[5] * u.z,
                       m[6] * u.x + m[7] * u.y + m[8] * u.z);
        int const negatives = (g.x < -0.01) + (g.y < -0.01) + (g.z < -0.01);
        double const minimum = smaller(g.x, smaller(g.y, g.z));
        if (negatives <= bestNegatives && minimum > bestMinimum)
        {
            chosen = &t;
            chosenGains[0] = g.x;
            chosenGains[1] = g.y;
            chosenGains[2] = g.z;
            bestMinimum = minimum;
            bestNegatives = negatives;
        }
    }
    if (!chosen)
    {
        for (int s = 0; s < 3; ++s)
        {
            gains[s] = 0.0;
            speakers[s] = 0;
        }
        return;
    }
    for (int s = 0; s < 3; ++s)
    {
        gains[s] = chosenGains[s] < 0.0 ? 0.0 : chosenGains[s];
        speakers[s] = chosen->speakers[s];
    }
    // A phantom's energy is dropped; its slot points at a real loudspeaker of the triplet, so
    // that the panner only ever adds to real loudspeakers.
    for (int s = 0; s < 3; ++s)
    {
        if (speakers[s] < m_numLoudspeakers)
            continue;
        gains[s] = 0.0;
        for (int step = 1; step <= 3; ++step)
        {
            unsigned int const candidate = speakers[(s + step) % 3];
            if (candidate < m_numLoudspeakers)
            {
                speakers[s] = candidate;
                break;
            }
        }
    }
}

unsigned int VbapTriplets::GetNumTriplets()
{
    ensureUpToDate();
    return static_cast<unsigned int>(m_triplets.Size());
}

void VbapTriplets::GetTriplet(unsigned int index, unsigned int* speakers)
{
    ensureUpToDate();
    for (int s = 0; s < 3; ++s)
        speakers[s] = m_triplets[index].speakers[s];
}

bool VbapTriplets::IsTripletUsable(unsigned int index)
{
    ensureUpToDate();
    return index < m_triplets.Size() && m_triplets[index].usable;
}

Matrix<unsigned int> VbapTriplets::GetTriplets()
{
    ensureUpToDate();
    Matrix<unsigned int> result(m_triplets.Size(), 3);
    for (unsigned long r = 0; r < m_triplets.Size(); ++r)
        for (unsigned long s = 0; s < 3; ++s)
            result(r, s) = m_triplets[r].speakers[s];
    return result;
}

} // namespace zsp
