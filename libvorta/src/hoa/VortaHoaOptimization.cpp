/*
 * Computes one weight per ambisonic order and spreads it over the components of that order.
 * GetGains() picks the scheme; the max-rE and in-phase builders both start from startWeights(),
 * which settles order 0, and fill orders 1 upwards through setOrderWeight(). The inverse types
 * take the finished weights and invert them in place. The keyword table is separate from the
 * arithmetic and serves parsing and naming.
 */
#include "hoa/VortaHoaOptimization.h"

#include "math/ZspArray.h"
#include "math/ZspFactorial.h"
#include "spherical/ZspLegendre.h"
#include "spherical/ZspSphericalHarmonics.h"

#include <cmath>
#include <numbers>

namespace Vorta
{

namespace
{

double factorial(unsigned int n)
{
    // The table ends at kFactorialMaxArgument; beyond it n! is taken as Γ(n + 1), which becomes
    // infinite above 170!.
    if (n <= zsp::FactorialTables::kFactorialMaxArgument)
        return zsp::FactorialTables::FactorialTable[n];
    return std::tgamma(static_cast<double>(n) + 1.0);
}

// K zeros with w_0 = 1.
zsp::Vector<double> startWeights(unsigned int order, unsigned int dimension)
{
    zsp::Vector<double> w(zsp::SphericalHarmonic::OrderToNumberOfComponents(order, dimension));
    // A dimension other than 2 or 3 gives an empty vector, which has no element 0 to set.
    if (w.Size() != 0)
        w[0] = 1.0;
    return w;
}

// Writes the weight of order l to every component of that order.
void setOrderWeight(zsp::Vector<double>& w, unsigned int l, unsigned int dimension, double value)
{
    // Order 2 fills indices 3 and 4. l must be at least 1, since 2l − 1 would wrap for 0, and at
    // most the order w was sized for: nothing here checks the bounds.
    if (dimension == 2)
    {
        w[2 * l - 1] = value;
        w[2 * l] = value;
        return;
    }
    // In 3-D order l starts at l² and has 2l + 1 components: order 2 fills indices 4 to 8.
    for (unsigned int i = l * l; i <= l * l + 2 * l; ++i)
        w[i] = value;
}

} // namespace

double HoaOptimization::LargestLegendreRoot(unsigned int order)
{
    static double const table[] = {0.86113631159405,  0.90617984593866,  0.932469514203152, 0.949107912342759,
                                   0.960289856497536, 0.968160239507626, 0.973906528517172, 0.978228658146057,
                                   0.981560634246719, 0.984183054718588, 0.986283808696812, 0.987992518020485,
                                   0.98940093499165};
    if (order == 1)
        return 0.577350269189626;
    if (order == 2)
        return 0.774596669241483;
    // The 13 entries cover orders 3 to 15. Order 3 reads entry 0, the root of P_4, and order 15
    // reads entry 12, the root of P_16.
    if (order >= 3 && order <= 15)
        return table[order - 3];
    // Order 0 also comes here and gives cos(π/2), practically 0, which is the root of P_1(x) = x.
    double const n1 = static_cast<double>(order) + 1.0;
    return std::cos(3.0 * std::numbers::pi / (4.0 * order + 6.0)) *
           (1.0 - 1.0 / (8.0 * n1 * n1) + 1.0 / (8.0 * n1 * n1 * n1));
}

zsp::Vector<double> HoaOptimization::GetGains(Type const& type, unsigned int order, unsigned int dimension)
{
    switch (type)
    {
    case Type::MaxRe:
        return GetMaxReGains(order, dimension);
    case Type::InPhase:
        return GetInPhaseGains(order, dimension);
    case Type::InverseMaxRe:
    case Type::InverseInPhase:
    {
        zsp::Vector<double> w =
            type == Type::InverseMaxRe ? GetMaxReGains(order, dimension) : GetInPhaseGains(order, dimension);
        // Source and destination are the same buffer. Order 0 keeps its weight of 1.
        zsp::Array::Reciprocal(w.Data(), w.Data(), w.Size());
        return w;
    }
    // Basic and values without an enumerator both end here; for an unsupported dimension the
    // vector is empty and the loop does nothing.
    default:
    {
        zsp::Vector<double> w(zsp::SphericalHarmonic::OrderToNumberOfComponents(order, dimension));
        for (double& v : w)
            v = 1.0;
        return w;
    }
    }
}

zsp::Vector<double> HoaOptimization::GetMaxReGains(unsigned int order, unsigned int dimension)
{
    zsp::Vector<double> w = startWeights(order, dimension);
    if (dimension == 2)
    {
        // For order 2 the angles are 30 and 60 degrees, giving 0.866 and 0.5. As l ≤ order, the
        // angle stays below 90 degrees and the cosine positive, so it can be inverted.
        for (unsigned int l = 1; l <= order; ++l)
            setOrderWeight(w, l, 2, std::cos(l * std::numbers::pi / (2.0 * order + 2.0)));
    }
    else if (dimension == 3 && order >= 1)
    {
        double const x = LargestLegendreRoot(order);
        // For order 2, x = 0.7746 gives P_1 = 0.7746 and P_2 = (3 · 0.6 − 1) / 2 = 0.4.
        for (unsigned int l = 1; l <= order; ++l)
            setOrderWeight(w, l, 3, zsp::LegendrePolynomials::Evaluate<double>(l, x));
    }
    return w;
}

zsp::Vector<double> HoaOptimization::GetInPhaseGains(unsigned int order, unsigned int dimension)
{
    zsp::Vector<double> w = startWeights(order, dimension);
    // setOrderWeight() treats a dimension other than 2 as 3-D and would write into an empty
    // vector.
    if (dimension != 2 && dimension != 3)
        return w;
    for (unsigned int l = 1; l <= order; ++l)
        setOrderWeight(w, l, dimension, dimension == 2 ? InPhaseGain2D(order, l) : InPhaseGain3D(order, l));
    return w;
}

namespace
{
// From order 86 on (N!)² overflows (and beyond 170! each factorial does), so the ratio would
// read inf / inf: it is then taken through the logarithms of the gamma function.

double logFactorial(unsigned int n) { return std::lgamma(static_cast<double>(n) + 1.0); }
} // namespace

// For order 2: l = 1 gives 2!² / (3! · 1!) = 2/3, and l = 2 gives 4 / 4! = 1/6. l must not exceed
// the order, because order − l is unsigned.
double HoaOptimization::InPhaseGain2D(unsigned int order, unsigned int l)
{
    if (l == 0)
        return 1.0;
    double const n = factorial(order);
    double const w = n * n / (factorial(order + l) * factorial(order - l));
    if (std::isfinite(w))
        return w;
    // For order 100 and l = 1 the direct form is inf / inf, a NaN; the logarithms stay small and
    // give 100/101.
    return std::exp(2.0 * logFactorial(order) - logFactorial(order + l) - logFactorial(order - l));
}

// For order 2: l = 1 gives 2! · 3! / (4! · 1!) = 0.5, and l = 2 gives 12 / 5! = 0.1. As in 2-D, l
// must not exceed the order.
double HoaOptimization::InPhaseGain3D(unsigned int order, unsigned int l)
{
    if (l == 0)
        return 1.0;
    double const n = factorial(order);
    double const w = n * n * (order + 1.0) / (factorial(order + l + 1) * factorial(order - l));
    if (std::isfinite(w))
        return w;
    return std::exp(2.0 * logFactorial(order) + std::log(order + 1.0) - logFactorial(order + l + 1) -
                    logFactorial(order - l));
}

zsp::StringMap<HoaOptimization::Type> const& HoaOptimization::getTypeMap()
{
    static zsp::StringMap<Type> const map = [] {
        zsp::StringMap<Type> m;
        // The first keyword of each entry is the one GetTypeName() returns, so its place in the
        // list matters; the rest are accepted spellings.
        m.Add(Type::Basic, {"basic", "none"});
        m.Add(Type::MaxRe, {"maxRe", "max-re", "max re"});
        m.Add(Type::InPhase, {"in-phase", "inphase", "in phase"});
        m.Add(Type::InverseMaxRe, {"inv-maxRe", "inv-max-re"});
        m.Add(Type::InverseInPhase, {"inv-in-phase", "inv-inphase"});
        return m;
    }();
    return map;
}

zsp::String HoaOptimization::GetTypeName(Type const& type)
{
    return getTypeMap().GetPrimaryKey(type).ToLowerCase();
}

} // namespace Vorta
