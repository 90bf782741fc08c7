#include "hoa/VortaAmbisonicEquivalentPanning.h"

#include "hoa/VortaHoaHelper.h"
#include "pan/VortaNullPanning.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace Vorta
{

namespace
{
using Norm = zsp::SphericalHarmonic::Norm;

unsigned int orderFor(unsigned int numSpeakers, unsigned int dimension)
{
    float const l = static_cast<float>(numSpeakers);
    if (dimension == 3)
        return static_cast<unsigned int>(std::floor(std::sqrt(l) - 1.0f));
    if (dimension == 2)
        return static_cast<unsigned int>(std::floor((l - 1.0f) / 2.0f));
    return 0;
}

} // namespace

// ---- the tables of a conversion ----

AmbisonicEquivalentPanningTables::AmbisonicEquivalentPanningTables(unsigned long numSpeakers, unsigned int order)
    : x(numSpeakers), y(numSpeakers), z(numSpeakers), squaredLengths(numSpeakers), coefficients(order + 1),
      cosines(numSpeakers), previous(numSpeakers), current(numSpeakers), sums(numSpeakers)
{
}

void AmbisonicEquivalentPanningTables::SetSpeakers(zsp::Point3Array const& speakers)
{
    unsigned long const n = std::min(speakers.Size(), x.Size());
    for (unsigned long i = 0; i < n; ++i)
    {
        x[i] = speakers[i].x;
        y[i] = speakers[i].y;
        z[i] = speakers[i].z;
        squaredLengths[i] = speakers[i].SquaredLength();
    }
}

void AmbisonicEquivalentPanningTables::SetCoefficients(unsigned int order, unsigned int dimension,
                                                       Norm const& normalization, zsp::Vector<double> const& weights)
{
    supported = (dimension == 2 && (normalization == Norm::SN2D || normalization == Norm::N2D)) ||
                (dimension == 3 && (normalization == Norm::SN3D || normalization == Norm::N3D));
    unsigned long const n = std::min<unsigned long>(order + 1, coefficients.Size());
    for (unsigned int l = 0; l < n; ++l)
    {
        double const w = dimension == 2 ? weights[2 * l] : weights[l * l + 2 * l];
        if (dimension == 2)
            coefficients[l] = l == 0 ? w : (normalization == Norm::N2D ? 2.0 : 1.0) * w;
        else
            coefficients[l] = normalization == Norm::N3D ? (2.0 * l + 1.0) * w : w;
    }
}

namespace
{

// What FillGains computes over the loudspeakers, on arrays of `count` values: the cosines, then
// the sums order by order. Every value takes the same operations in the same order whatever
// the vector width the compiler picks, so both builds below give the same bits.
struct AepGainArrays
{
    double const* x;
    double const* y;
    double const* z;
    double const* squaredLengths;
    double const* coefficients;
    double* cosines;
    double* previous;
    double* current;
    double* sums;
};

// `steps` orders of the Chebyshev recurrence from order l on, in one pass over the loudspeakers.
template <unsigned long steps>
[[gnu::always_inline]] inline void aepChebyshevPass(AepGainArrays const& t, unsigned long count, unsigned long l) noexcept
{
    double k[steps];
    for (unsigned long j = 0; j < steps; ++j)
        k[j] = t.coefficients[l + j];
    for (unsigned long i = 0; i < count; ++i)
    {
        double const twice = 2.0 * t.cosines[i];
        double c = t.current[i];
        double p = t.previous[i];
        double s = t.sums[i];
        for (unsigned long j = 0; j < steps; ++j)
        {
            s += k[j] * c;
            double const next = twice * c - p;
            p = c;
            c = next;
        }
        t.sums[i] = s;
        t.previous[i] = p;
        t.current[i] = c;
    }
}

// cos γ of the angle γ between the source and each loudspeaker, as zsp::Point3::AngleBetween
// measures it (1 when either is of zero length or nearly so), without taking the angle; from
// loudspeaker `from` on.
[[gnu::always_inline]] inline void aepCosines(AepGainArrays const& t, unsigned long from, unsigned long count,
                                              zsp::Point3 const& p) noexcept
{
    double const sourceSquared = p.SquaredLength();
    for (unsigned long i = from; i < count; ++i)
    {
        double const g = sourceSquared * t.squaredLengths[i];
        double const c = (p.x * t.x[i] + p.y * t.y[i] + p.z * t.z[i]) / std::sqrt(g);
        t.cosines[i] = (g < 1e-9 || c >= 1.0) ? 1.0 : (c <= -1.0 ? -1.0 : c);
    }
}

// The sums of the orders over the cosines.
[[gnu::always_inline]] inline void aepSums(AepGainArrays const& t, unsigned long count, unsigned long orders,
                                           unsigned int dimension) noexcept
{
    if (dimension == 2)
    {
        // Σ_l k_l cos(l γ), cos(l γ) by the Chebyshev recurrence
        // cos((l + 1) γ) = 2 cos γ cos(l γ) − cos((l − 1) γ) (within 1e-14 of the cosines
        // themselves up to order 31), four orders per pass over the loudspeakers.
        for (unsigned long i = 0; i < count; ++i)
        {
            t.sums[i] = t.coefficients[0];
            t.previous[i] = 1.0; // cos(0 γ)
            t.current[i] = t.cosines[i];
        }
        unsigned long l = 1;
        for (; l + 4 <= orders; l += 4)
            aepChebyshevPass<4>(t, count, l);
        switch (orders - l)
        {
        case 3: aepChebyshevPass<3>(t, count, l); break;
        case 2: aepChebyshevPass<2>(t, count, l); break;
        case 1: aepChebyshevPass<1>(t, count, l); break;
        default: break;
        }
        return;
    }
    // Σ_l k_l P_l(cos γ), each P_l the value zsp::LegendrePolynomials::Evaluate gives: its
    // closed forms up to P_5, then Bonnet's recurrence from P_4 and P_5 run once over the
    // orders; exactly 1 at cos γ = 1 and (−1)^l at −1.
    auto const at = [](double v, double x, double sign) { return x == 1.0 ? 1.0 : (x == -1.0 ? sign : v); };
    double k[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    for (unsigned long l = 0; l < orders && l <= 5; ++l)
        k[l] = t.coefficients[l];
    unsigned long const closed = std::min<unsigned long>(orders, 6);
    // The closed forms in one pass: the orders beyond `closed` add nothing (the sums take
    // exactly the terms of the orders there are, in order).
    for (unsigned long i = 0; i < count; ++i)
    {
        double const c = t.cosines[i];
        double const c2 = c * c;
        double const p4 = (35.0 * c2 * c2 - 30.0 * c2 + 3.0) * 0.125;
        double const p5 = (63.0 * c2 * c2 * c - 70.0 * c2 * c + 15.0 * c) * 0.125;
        double const v[6] = {1.0, c, 1.5 * c2 - 0.5, 2.5 * c2 * c - 1.5 * c, p4, p5};
        double s = 0.0;
        for (unsigned long l = 0; l < 6; ++l)
            if (l < closed)
                s += k[l] * at(v[l], c, l % 2 == 0 ? 1.0 : -1.0);
        t.sums[i] = s;
        t.previous[i] = p4;
        t.current[i] = p5;
    }
    for (unsigned long l = 6; l < orders; ++l)
    {
        double const kl = t.coefficients[l];
        double const sign = l % 2 == 0 ? 1.0 : -1.0;
        double const a = static_cast<double>(2 * l - 1);
        double const b = static_cast<double>(l - 1);
        double const d = static_cast<double>(l);
        for (unsigned long i = 0; i < count; ++i)
        {
            double const c = t.cosines[i];
            double const next = (a * c * t.current[i] - b * t.previous[i]) / d;
            t.previous[i] = t.current[i];
            t.current[i] = next;
            t.sums[i] += kl * at(next, c, sign);
        }
    }
}

void aepFillSumsPlain(AepGainArrays const& t, unsigned long count, zsp::Point3 const& p, unsigned long orders,
                      unsigned int dimension) noexcept
{
    aepCosines(t, 0, count, p);
    aepSums(t, count, orders, dimension);
}

#if defined(__x86_64__) && defined(__GNUC__)
// Whether the processor has AVX, asked once when the library loads (not on the audio thread).
bool const kAepHasAvx = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}();

// The cosines four loudspeakers at a time: the same operations per value (the square root and
// the quotient are exact in both), the branches as blends.
__attribute__((target("avx"))) void aepFillSumsAvx(AepGainArrays const& t, unsigned long count, zsp::Point3 const& p,
                                                   unsigned long orders, unsigned int dimension) noexcept
{
    __m256d const sourceSquared = _mm256_set1_pd(p.SquaredLength());
    __m256d const px = _mm256_set1_pd(p.x), py = _mm256_set1_pd(p.y), pz = _mm256_set1_pd(p.z);
    __m256d const one = _mm256_set1_pd(1.0), minusOne = _mm256_set1_pd(-1.0), tiny = _mm256_set1_pd(1e-9);
    unsigned long i = 0;
    for (; i + 4 <= count; i += 4)
    {
        __m256d const g = _mm256_mul_pd(sourceSquared, _mm256_loadu_pd(t.squaredLengths + i));
        __m256d const dot = _mm256_add_pd(
            _mm256_add_pd(_mm256_mul_pd(px, _mm256_loadu_pd(t.x + i)), _mm256_mul_pd(py, _mm256_loadu_pd(t.y + i))),
            _mm256_mul_pd(pz, _mm256_loadu_pd(t.z + i)));
        __m256d const c = _mm256_div_pd(dot, _mm256_sqrt_pd(g));
        __m256d const clamped = _mm256_blendv_pd(c, minusOne, _mm256_cmp_pd(c, minusOne, _CMP_LE_OQ));
        __m256d const atOne = _mm256_or_pd(_mm256_cmp_pd(g, tiny, _CMP_LT_OQ), _mm256_cmp_pd(c, one, _CMP_GE_OQ));
        _mm256_storeu_pd(t.cosines + i, _mm256_blendv_pd(clamped, one, atOne));
    }
    aepCosines(t, i, count, p);
    aepSums(t, count, orders, dimension);
}
#endif

} // namespace

void AmbisonicEquivalentPanningTables::FillGains(double* out, unsigned long count, zsp::Point3 const& p,
                                                 unsigned int order, unsigned int dimension)
{
    unsigned long const numSpeakers = x.Size();
    count = std::min(count, numSpeakers);
    if (!supported)
    {
        std::fill_n(out, count, 0.0);
        return;
    }
    unsigned long const orders = std::min<unsigned long>(order + 1, coefficients.Size());
    AepGainArrays const arrays{x.Data(),       y.Data(),        z.Data(),       squaredLengths.Data(), coefficients.Data(),
                               cosines.Data(), previous.Data(), current.Data(), sums.Data()};
#if defined(__x86_64__) && defined(__GNUC__)
    if (kAepHasAvx)
        aepFillSumsAvx(arrays, count, p, orders, dimension);
    else
#endif
        aepFillSumsPlain(arrays, count, p, orders, dimension);
    double const scale = 1.0 / static_cast<double>(numSpeakers);
    for (unsigned long i = 0; i < count; ++i)
        out[i] = sums[i] * scale;
}

AmbisonicEquivalentPanningAnalytic::AmbisonicEquivalentPanningAnalytic(unsigned int numInputs,
                                                                       unsigned int numOutputs,
                                                                       unsigned int dimension_)
    : AmplitudePanning(numInputs, numOutputs, dimension_ == 3 ? Type::Aep3D : Type::Aep2D),
      dimension(dimension_),
      order(orderFor(numOutputs, dimension_)),
      normalization(dimension_ == 2 ? Norm::SN2D : dimension_ == 3 ? Norm::SN3D : Norm::N3D),
      weights(HoaOptimization::GetGains(optimization, order, dimension_)),
      tables(numOutputs, order)
{
    tables.SetCoefficients(order, dimension, normalization, weights);
    initializeWithDefaultSpeakersPositions(zsp::Immediateness::Immediate);
}

AmbisonicEquivalentPanningAnalytic::~AmbisonicEquivalentPanningAnalytic() = default;

zsp::Vector<double> AmbisonicEquivalentPanningAnalytic::AmbisonicEquivalentPanningGains(
    zsp::Point3 const& source, zsp::Point3Array const& speakers, unsigned int order, unsigned int dimension,
    Norm const& normalization, HoaOptimization::Type const& optimization)
{
    unsigned long const numSpeakers = speakers.Size();
    zsp::Vector<double> g(numSpeakers);
    if (numSpeakers == 0)
        return g;
    AmbisonicEquivalentPanningTables tables(numSpeakers, order);
    tables.SetSpeakers(speakers);
    tables.SetCoefficients(order, dimension, normalization, HoaOptimization::GetGains(optimization, order, dimension));
    tables.FillGains(g.Data(), numSpeakers, source, order, dimension);
    return g;
}

void AmbisonicEquivalentPanningAnalytic::Convert(zsp::Point3 const& position, zsp::VectorSpan<double>& row,
                                                 unsigned int /*source*/)
{
    // The angle to each loudspeaker is taken from the direction: coordinates whose squares
    // overflow are scaled down first, and a direction that is not a number reads as the
    // listener's position (angle 0), as the HOA encoders read it.
    zsp::Point3 p = position;
    double const m = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z))
        p = zsp::Point3::Origin();
    else if (std::isinf(m))
        p = zsp::Point3(std::isinf(p.x) ? std::copysign(1.0, p.x) : 0.0, std::isinf(p.y) ? std::copysign(1.0, p.y) : 0.0,
                        std::isinf(p.z) ? std::copysign(1.0, p.z) : 0.0);
    else if (m > 1e100)
        p = p * (1.0 / m);
    tables.FillGains(row.Data(), row.Size(), p, order, dimension);
}

void AmbisonicEquivalentPanningAnalytic::updateSpeakerPositions(zsp::Point3Array const& localPositions,
                                                                zsp::Immediateness const& immediateness)
{
    tables.SetSpeakers(localPositions);
    forceUpdate(immediateness);
}

void AmbisonicEquivalentPanningAnalytic::SetEncodingNormalization(Norm const& norm)
{
    HoaHelper::EnsureValidNormalization(norm, dimension);
    normalization = norm;
    tables.SetCoefficients(order, dimension, normalization, weights);
    forceUpdate(zsp::Immediateness::Ramped);
}

HoaEncodingInfos AmbisonicEquivalentPanningAnalytic::GetHoaEncodingInfos() const
{
    HoaEncodingInfos infos;
    infos.order = order;
    infos.normalization = normalization;
    return infos;
}

void AmbisonicEquivalentPanningAnalytic::PrintInfos(zsp::StringArray& infos) const
{
    Pan::PrintInfos(infos);
    infos.PushBack("normalization : " + zsp::SphericalHarmonic::GetNormalizationName(normalization));
    infos.PushBack("HOA order : " + zsp::String(order));
    infos.PushBack("dimension : " + zsp::String(dimension));
    infos.PushBack("optimization : " + HoaOptimization::GetTypeName(optimization));
}

AmbisonicEquivalentPanningAnalytic2D::~AmbisonicEquivalentPanningAnalytic2D() = default;
AmbisonicEquivalentPanningAnalytic3D::~AmbisonicEquivalentPanningAnalytic3D() = default;

Pan* AmbisonicEquivalentPanningAnalytic2D::Create(unsigned int numInputs, unsigned int numOutputs)
{
    if (numOutputs < 5)
        return NullPanning::Create(numInputs, numOutputs);
    return new AmbisonicEquivalentPanningAnalytic2D(numInputs, numOutputs);
}

Pan* AmbisonicEquivalentPanningAnalytic3D::Create(unsigned int numInputs, unsigned int numOutputs)
{
    if (numOutputs < 5)
        return NullPanning::Create(numInputs, numOutputs);
    return new AmbisonicEquivalentPanningAnalytic3D(numInputs, numOutputs);
}

} // namespace Vorta
