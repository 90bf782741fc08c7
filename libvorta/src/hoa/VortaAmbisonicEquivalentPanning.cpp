#include "hoa/VortaAmbisonicEquivalentPanning.h"

#include "hoa/VortaHoaHelper.h"
#include "pan/VortaNullPanning.h"

#include <algorithm>
#include <cmath>
#include <sstream>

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
    // cos γ of the angle γ between the source and each loudspeaker, as zsp::Point3::AngleBetween
    // measures it (1 when either is of zero length or nearly so), without taking the angle.
    double const sourceSquared = p.SquaredLength();
    for (unsigned long i = 0; i < count; ++i)
    {
        double const g = sourceSquared * squaredLengths[i];
        double const c = (p.x * x[i] + p.y * y[i] + p.z * z[i]) / std::sqrt(g);
        cosines[i] = (g < 1e-9 || c >= 1.0) ? 1.0 : (c <= -1.0 ? -1.0 : c);
    }
    unsigned long const orders = std::min<unsigned long>(order + 1, coefficients.Size());
    if (dimension == 2)
    {
        // Σ_l k_l cos(l γ), cos(l γ) by the Chebyshev recurrence
        // cos((l + 1) γ) = 2 cos γ cos(l γ) − cos((l − 1) γ) (within 1e-14 of the cosines
        // themselves up to order 31), order by order over all loudspeakers.
        for (unsigned long i = 0; i < count; ++i)
        {
            sums[i] = coefficients[0];
            previous[i] = 1.0; // cos(0 γ)
            current[i] = cosines[i];
        }
        for (unsigned long l = 1; l < orders; ++l)
        {
            double const k = coefficients[l];
            for (unsigned long i = 0; i < count; ++i)
            {
                double const c = current[i];
                sums[i] += k * c;
                double const next = 2.0 * cosines[i] * c - previous[i];
                previous[i] = c;
                current[i] = next;
            }
        }
    }
    else
    {
        // Σ_l k_l P_l(cos γ), each P_l the value zsp::LegendrePolynomials::Evaluate gives: its
        // closed forms up to P_5, then Bonnet's recurrence from P_4 and P_5 run once over the
        // orders; exactly 1 at cos γ = 1 and (−1)^l at −1.
        auto const at = [](double v, double x, double sign) { return x == 1.0 ? 1.0 : (x == -1.0 ? sign : v); };
        for (unsigned long i = 0; i < count; ++i)
            sums[i] = 0.0;
        for (unsigned long l = 0; l < orders && l <= 5; ++l)
        {
            double const k = coefficients[l];
            double const sign = l % 2 == 0 ? 1.0 : -1.0;
            for (unsigned long i = 0; i < count; ++i)
            {
                double const c = cosines[i];
                double const c2 = c * c;
                double v = 1.0;
                switch (l)
                {
                case 1: v = c; break;
                case 2: v = 1.5 * c2 - 0.5; break;
                case 3: v = 2.5 * c2 * c - 1.5 * c; break;
                case 4: v = (35.0 * c2 * c2 - 30.0 * c2 + 3.0) * 0.125; break;
                case 5: v = (63.0 * c2 * c2 * c - 70.0 * c2 * c + 15.0 * c) * 0.125; break;
                default: break;
                }
                sums[i] += k * at(v, c, sign);
            }
        }
        if (orders > 6)
        {
            for (unsigned long i = 0; i < count; ++i)
            {
                double const c = cosines[i];
                double const c2 = c * c;
                previous[i] = (35.0 * c2 * c2 - 30.0 * c2 + 3.0) * 0.125;
                current[i] = (63.0 * c2 * c2 * c - 70.0 * c2 * c + 15.0 * c) * 0.125;
            }
            for (unsigned long l = 6; l < orders; ++l)
            {
                double const k = coefficients[l];
                double const sign = l % 2 == 0 ? 1.0 : -1.0;
                double const a = static_cast<double>(2 * l - 1);
                double const b = static_cast<double>(l - 1);
                double const d = static_cast<double>(l);
                for (unsigned long i = 0; i < count; ++i)
                {
                    double const c = cosines[i];
                    double const next = (a * c * current[i] - b * previous[i]) / d;
                    previous[i] = current[i];
                    current[i] = next;
                    sums[i] += k * at(next, c, sign);
                }
            }
        }
    }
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
