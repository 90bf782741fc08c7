#include "geometry/ZspVbapTriplets.h"

#include "geometry/ZspQHull.h"
#include "geometry/ZspVbapTripletsSupport.h"

#include <cmath>
#include <limits>
#include <numbers>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ZSP_VBAP_SEARCH_AVX 1
#endif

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

// The search's choice so far, and its rule: triplet after triplet in their order, a triplet is
// taken when it has no more gains below −0.01 than the one chosen and a greater smallest gain.
struct TripletChoice
{
    double bestMinimum = -100000.0;
    int bestNegatives = 3;
    VbapTriplets::Triplet const* chosen = nullptr;
    double gains[3] = {0.0, 0.0, 0.0};

    void consider(VbapTriplets::Triplet const& t, double gx, double gy, double gz) noexcept
    {
        // std::fmin for comparisons: the other value when one is not a number (which of two
        // equal values comes back does not matter here).
        auto const smaller = [](double a, double b) noexcept { return (a < b || std::isnan(b)) ? a : b; };
        int const negatives = (gx < -0.01) + (gy < -0.01) + (gz < -0.01);
        double const minimum = smaller(gx, smaller(gy, gz));
        if (negatives <= bestNegatives && minimum > bestMinimum)
        {
            chosen = &t;
            gains[0] = gx;
            gains[1] = gy;
            gains[2] = gz;
            bestMinimum = minimum;
            bestNegatives = negatives;
        }
    }
};

#if defined(ZSP_VBAP_SEARCH_AVX)
// Whether the processor has AVX, asked once when the library loads (not on the audio thread).
bool const kVbapSearchHasAvx = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}();

// One row of four triplets' matrices times the direction: (m₀·x + m₁·y) + m₂·z per lane.
__attribute__((target("avx"), always_inline)) inline __m256d vbapRowAvx(double const* row, unsigned long stride,
                                                                         __m256d x, __m256d y, __m256d z) noexcept
{
    __m256d const sum = _mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(row), x), _mm256_mul_pd(_mm256_loadu_pd(row + stride), y));
    return _mm256_add_pd(sum, _mm256_mul_pd(_mm256_loadu_pd(row + 2 * stride), z));
}

// Four triplets' gains at once, each the same products and sums as the plain loop's. A lane can
// only be taken when its smallest gain beats the best so far (or a gain is not a number, which
// the plain rule then judges): the rest of a group is passed over, the others go through the
// rule in order.
__attribute__((target("avx"))) void searchTripletsAvx(double const* m, unsigned long stride, unsigned long lanes,
                                                      Point3 const& u, std::uint32_t const* order,
                                                      VbapTriplets::Triplet const* triplets,
                                                      TripletChoice& choice) noexcept
{
    __m256d const x = _mm256_set1_pd(u.x), y = _mm256_set1_pd(u.y), z = _mm256_set1_pd(u.z);
    for (unsigned long j = 0; j < lanes; j += 4)
    {
        __m256d const gx = vbapRowAvx(m + j, stride, x, y, z);
        __m256d const gy = vbapRowAvx(m + 3 * stride + j, stride, x, y, z);
        __m256d const gz = vbapRowAvx(m + 6 * stride + j, stride, x, y, z);
        __m256d const lowest = _mm256_min_pd(_mm256_min_pd(gx, gy), gz);
        __m256d const total = _mm256_add_pd(_mm256_add_pd(gx, gy), gz);
        __m256d const beats = _mm256_cmp_pd(lowest, _mm256_set1_pd(choice.bestMinimum), _CMP_GT_OQ);
        int mask = _mm256_movemask_pd(_mm256_or_pd(beats, _mm256_cmp_pd(total, total, _CMP_UNORD_Q)));
        if (lanes - j < 4)
            mask &= (1 << (lanes - j)) - 1;
        if (mask == 0)
            continue;
        alignas(32) double g[3][4];
        _mm256_store_pd(g[0], gx);
        _mm256_store_pd(g[1], gy);
        _mm256_store_pd(g[2], gz);
        for (unsigned long l = 0; l < 4; ++l)
            if ((mask >> l) & 1)
                choice.consider(triplets[order[j + l]], g[0][l], g[1][l], g[2][l]);
    }
}
#endif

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
        clearTriplets();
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
        clearTriplets();
    }
}

void VbapTriplets::clearTriplets() noexcept
{
    m_triplets.Clear();
    m_searchTriplets.Clear();
    m_searchMatrices.Clear();
    m_searchStride = 0;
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
    layOutSearch();
}

void VbapTriplets::layOutSearch()
{
    m_searchTriplets.Clear();
    for (unsigned long i = 0; i < m_triplets.Size(); ++i)
        if (m_triplets[i].usable)
            m_searchTriplets.PushBack(static_cast<std::uint32_t>(i));
    unsigned long const lanes = m_searchTriplets.Size();
    m_searchStride = (lanes + 3) / 4 * 4;
    m_searchMatrices.Clear();
    m_searchMatrices.Resize(9 * m_searchStride);
    for (unsigned long j = 0; j < lanes; ++j)
    {
        double const* const m = m_triplets[m_searchTriplets[j]].matrix[0];
        for (unsigned long k = 0; k < 9; ++k)
            m_searchMatrices[k * m_searchStride + j] = m[k];
    }
}

bool VbapTriplets::searchSideBySide(Point3 const& u, Triplet const*& chosen, double* chosenGains) const noexcept
{
#if defined(ZSP_VBAP_SEARCH_AVX)
    if (!kVbapSearchHasAvx)
        return false;
    TripletChoice choice;
    searchTripletsAvx(m_searchMatrices.Data(), m_searchStride, m_searchTriplets.Size(), u, m_searchTriplets.Data(),
                      m_triplets.Data(), choice);
    chosen = choice.chosen;
    for (int s = 0; s < 3; ++s)
        chosenGains[s] = choice.gains[s];
    return true;
#else
    (void)u;
    (void)chosen;
    (void)chosenGains;
    return false;
#endif
}

void VbapTriplets::FindTriplet(Point3 const& direction, double* gains, unsigned int* speakers)
{
    ensureUpToDate();
    double const length = direction.Length();
    Point3 const u = length > 1e-6 ? direction / length : direction;

    Triplet const* chosen = nullptr;
    double chosenGains[3] = {0.0, 0.0, 0.0};
    if (!searchSideBySide(u, chosen, chosenGains))
    {
        TripletChoice choice;
        for (Triplet const& t : m_triplets)
        {
            if (!t.usable)
                continue;
            // Matrix3x3::operator*, the same products and sums.
            double const* const m = t.matrix[0];
            choice.consider(t, m[0] * u.x + m[1] * u.y + m[2] * u.z, m[3] * u.x + m[4] * u.y + m[5] * u.z,
                            m[6] * u.x + m[7] * u.y + m[8] * u.z);
        }
        chosen = choice.chosen;
        for (int s = 0; s < 3; ++s)
            chosenGains[s] = choice.gains[s];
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
