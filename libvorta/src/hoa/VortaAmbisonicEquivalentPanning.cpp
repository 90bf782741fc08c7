#include "hoa/VortaAmbisonicEquivalentPanning.h"

#include "hoa/VortaHoaHelper.h"
#include "pan/VortaNullPanning.h"
#include "spherical/ZspLegendre.h"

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

// The gains of the first `count` loudspeakers (count ≤ the loudspeaker count) into out, with the
// per-order weights c of the optimisation; allocates nothing.
void fillEquivalentPanningGains(double* out, unsigned long count, zsp::Point3 const& source,
                                zsp::Point3Array const& speakers, unsigned int order, unsigned int dimension,
                                Norm const& normalization, zsp::Vector<double> const& c)
{
    unsigned long const numSpeakers = speakers.Size();
    auto weight = [&](unsigned int l) { return dimension == 2 ? c[2 * l] : c[l * l + 2 * l]; };
    for (unsigned long i = 0; i < count; ++i)
    {
        double const gamma = source.AngleBetween(speakers[i]);
        double sum = 0.0;
        if (dimension == 2 && (normalization == Norm::SN2D || normalization == Norm::N2D))
        {
            // cos(l γ) by the Chebyshev recurrence cos((l + 1) γ) = 2 cos γ cos(l γ) − cos((l − 1) γ)
            // (within 1e-14 of the cosines themselves up to order 31, one cosine per loudspeaker).
            double const c1 = std::cos(gamma);
            double previous = 1.0; // cos(0 γ)
            double current = c1;   // cos(1 γ)
            double const twice = normalization == Norm::N2D ? 2.0 : 1.0;
            sum = weight(0);
            for (unsigned int l = 1; l <= order; ++l)
            {
                sum += twice * weight(l) * current;
                double const next = 2.0 * c1 * current - previous;
                previous = current;
                current = next;
            }
        }
        else if (dimension == 3 && normalization == Norm::SN3D)
            for (unsigned int l = 0; l <= order; ++l)
                sum += weight(l) * zsp::LegendrePolynomials::Evaluate<double>(l, std::cos(gamma));
        else if (dimension == 3 && normalization == Norm::N3D)
            for (unsigned int l = 0; l <= order; ++l)
                sum += (2.0 * l + 1.0) * weight(l) * zsp::LegendrePolynomials::Evaluate<double>(l, std::cos(gamma));
        out[i] = sum * (1.0 / static_cast<double>(numSpeakers));
    }
}
} // namespace

AmbisonicEquivalentPanningAnalytic::AmbisonicEquivalentPanningAnalytic(unsigned int numInputs,
                                                                       unsigned int numOutputs,
                                                                       unsigned int dimension_)
    : AmplitudePanning(numInputs, numOutputs, dimension_ == 3 ? Type::Aep3D : Type::Aep2D),
      dimension(dimension_),
      order(orderFor(numOutputs, dimension_)),
      normalization(dimension_ == 2 ? Norm::SN2D : dimension_ == 3 ? Norm::SN3D : Norm::N3D),
      weights(HoaOptimization::GetGains(optimization, order, dimension_))
{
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
    zsp::Vector<double> const c = HoaOptimization::GetGains(optimization, order, dimension);
    fillEquivalentPanningGains(g.Data(), numSpeakers, source, speakers, order, dimension, normalization, c);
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
    zsp::Point3Array const& speakers = GetSpeakersPositions(Positioning::RelativeToListener);
    unsigned long const n = std::min<unsigned long>(row.Size(), speakers.Size());
    fillEquivalentPanningGains(row.Data(), n, p, speakers, order, dimension, normalization, weights);
}

void AmbisonicEquivalentPanningAnalytic::updateSpeakerPositions(zsp::Point3Array const& /*localPositions*/,
                                                                zsp::Immediateness const& immediateness)
{
    forceUpdate(immediateness);
}

void AmbisonicEquivalentPanningAnalytic::SetEncodingNormalization(Norm const& norm)
{
    HoaHelper::EnsureValidNormalization(norm, dimension);
    normalization = norm;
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
