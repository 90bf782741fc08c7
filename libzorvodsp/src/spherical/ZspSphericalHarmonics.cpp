/*
 * Translates an ambisonic channel between its flat index, its (order, degree) pair and the text
 * shown for it. The index overload of GetHarmonicName runs through GetOrderAndDegreeFromIndex and
 * hands the pair on to the naming methods. Normalisation keywords go the other way, from text to
 * Norm, through one constant map shared by lookup, validity test and listing. Nothing else is kept
 * between calls, so no order of calls is needed.
 */
#include "spherical/ZspSphericalHarmonics.h"

#include "common/ZspExceptions.h"

#include <cmath>

namespace zsp
{

namespace
{
constexpr unsigned int kNoOrder = static_cast<unsigned int>(-1);

// Single precision on purpose: the channel layouts of the ambisonic objects derive from these.
unsigned int floorSqrt(unsigned int index)
{
    // In 3-D, order l fills the indices l² to (l + 1)² − 1, so the root rounded down is the order:
    // 4 and 8 give 2, 9 gives 3.
    return static_cast<unsigned int>(std::floor(std::sqrt(static_cast<float>(index))));
}

unsigned int ceilHalf(unsigned int index)
{
    return static_cast<unsigned int>(std::ceil(static_cast<float>(index) / 2.0f));
}
} // namespace

unsigned int SphericalHarmonic::OrderToNumberOfComponents(unsigned int order, unsigned int dimension)
{
    if (dimension == 3)
        return (order + 1) * (order + 1);
    if (dimension == 2)
        return 2 * order + 1;
    return 0;
}

unsigned int SphericalHarmonic::NumberOfComponentsToOrder(unsigned int numComponents, unsigned int dimension)
{
    // Kept as a float so that a count between two complete sets shows up as a fraction: in 3-D 16
    // gives 3 but 15 about 2.87, in 2-D 7 gives 3 but 8 gives 3.5.
    float order;
    if (dimension == 3)
        order = std::sqrt(static_cast<float>(numComponents)) - 1.0f;
    else if (dimension == 2)
        order = (static_cast<float>(numComponents) - 1.0f) / 2.0f;
    else
        return kNoOrder;
    // No components gives a negative order: no complete set either.
    if (order < 0.0f || order != std::trunc(order))
        return kNoOrder;
    return static_cast<unsigned int>(order);
}

void SphericalHarmonic::GetOrderAndDegreeFromIndex(unsigned int& order, int& degree, unsigned int index,
                                                   unsigned int dimension, Sorting const& sorting)
{
    // Has to come before any write: the index 0 and 2-D branches return without reaching the
    // switch and would fill the outputs for an unknown ordering too.
    if (sorting != Sorting::ACN && sorting != Sorting::SID && sorting != Sorting::FMH)
        return;
    // Also keeps index 0 away from the FMH table, where index − 1 would wrap.
    if (index == 0)
    {
        order = 0;
        degree = 0;
        return;
    }

    if (dimension != 3)
    {
        // Indices 2l − 1 and 2l share order l. Index 3 is (2, −2) under ACN, which puts −l first,
        // and (2, 2) under SID and FMH.
        int const l = static_cast<int>(ceilHalf(index));
        bool const odd = (index % 2) == 1;
        order = static_cast<unsigned int>(l);
        if (sorting == Sorting::ACN)
            degree = odd ? -l : l;
        else
            degree = odd ? l : -l;
        return;
    }

    unsigned int const l = floorSqrt(index);
    order = l;
    switch (sorting)
    {
    case Sorting::ACN:
        // Degree 0 sits at l(l + 1), the middle of the order. Both terms become int first, so the
        // lower half comes out negative: index 4 gives 4 − 6 = −2.
        degree = static_cast<int>(index) - static_cast<int>(l * (l + 1));
        break;
    case Sorting::SID:
    {
        // Pairs +m, −m from the highest degree down, 0 last.
        float const t = static_cast<float>((l + 1) * (l + 1) - 1 - index) / 2.0f;
        // t is half the distance to the order's last index, whole for +m and fractional for −m. In
        // order 2, index 4 gives t = 2 and degree 2, index 5 gives 1.5 and −2, index 8 gives 0.
        degree = t == std::trunc(t) ? static_cast<int>(t) : -static_cast<int>(std::ceil(t));
        break;
    }
    case Sorting::FMH:
    {
        // Order 1 runs X, Y, Z with degree 0 last; the general rule below would put it first.
        static constexpr int firstOrder[3] = {1, -1, 0};
        if (index <= 3)
        {
            degree = firstOrder[index - 1];
            break;
        }
        // 0 first, then the pairs +m, −m from degree 1 up.
        unsigned int const d = index - l * l;
        // std::round takes halves away from zero, so both members of a pair get the same e: d = 3
        // and d = 4 both give 2, hence degrees 2 and −2.
        int const e = static_cast<int>(std::round(static_cast<float>(d) / 2.0f));
        degree = (d % 2) == 1 ? e : -e;
        break;
    }
    }
}

String SphericalHarmonic::GetHarmonicName(unsigned int order, int degree, bool withLetterCode)
{
    String name("Y(");
    name << String(order) << "," << String(degree) << ")";
    if (withLetterCode)
    {
        String const letter = GetHarmonicLetterCode(order, degree);
        if (letter.IsNotEmpty())
            name << " (" << letter << ")";
    }
    return name;
}

String SphericalHarmonic::GetHarmonicName(unsigned int index, unsigned int dimension, Sorting const& sorting,
                                          bool withLetterCode)
{
    // An unknown ordering leaves these untouched, so the zeros decide the name: Y(0,0).
    unsigned int order = 0;
    int degree = 0;
    GetOrderAndDegreeFromIndex(order, degree, index, dimension, sorting);
    return GetHarmonicName(order, degree, withLetterCode);
}

String SphericalHarmonic::GetHarmonicLetterCode(unsigned int order, int degree)
{
    // Per order, the letters of degrees 0, 1, −1, 2, −2, 3, −3.
    static constexpr char const* byDegree[4] = {"W", "ZXY", "RSTUV", "KLMNOPQ"};
    if (order > 3)
        return String();
    int const l = static_cast<int>(order);
    if (degree < -l || degree > l)
        return String();
    // Degrees 0, 1, −1, 2, −2 take slots 0 to 4, so order 2, degree −2 is V. The range check above
    // keeps the slot within 2 · order, the string's last letter.
    unsigned int const slot = degree == 0 ? 0u : (degree > 0 ? 2u * degree - 1u : 2u * -degree);
    return String::FromCharacter(byDegree[order][slot]);
}

String SphericalHarmonic::GetSortingName(Sorting const& sorting)
{
    switch (sorting)
    {
    case Sorting::SID:
        return String("SID");
    case Sorting::FMH:
        return String("FMH");
    case Sorting::ACN:
        // Joins the values outside the enumeration, which also read as ACN.
        break;
    }
    return String("ACN");
}

String SphericalHarmonic::GetNormalizationName(Norm const& norm)
{
    switch (norm)
    {
    case Norm::Unnormalized:
        return String("Unnormalized");
    case Norm::SN3D:
        return String("SN3D");
    case Norm::SN2D:
        return String("SN2D");
    case Norm::N3D:
        return String("N3D");
    case Norm::N2D:
        return String("N2D");
    case Norm::FuMa:
        return String("FuMa");
    case Norm::MaxN:
        return String("MaxN");
    }
    return String();
}

StringMap<SphericalHarmonic::Norm> const& SphericalHarmonicHelper::getNormalizationMap()
{
    using Norm = SphericalHarmonic::Norm;
    // The order of the Add calls shows in GetListOfNormalization. Each name from
    // GetNormalizationName has to stay among the keywords, or it can no longer be read back.
    static StringMap<Norm> const map = [] {
        StringMap<Norm> m;
        m.Add(Norm::SN3D, {"SN3D", "SchmidtSeminormalized3D", "Schmidt-Seminormalized3D", "Schmidt-Seminormalized-3D",
                           "Seminormalized3D", "Seminormalized 3D"});
        m.Add(Norm::SN2D, {"SN2D", "SchmidtSeminormalized2D", "Schmidt-Seminormalized2D", "Schmidt-Seminormalized-2D",
                           "Seminormalized2D", "Seminormalized 2D"});
        m.Add(Norm::N3D, {"N3D", "FullyNormalized3D", "Full-3D-Normalization"});
        m.Add(Norm::N2D, {"N2D", "FullyNormalized2D", "Full-2D-Normalization"});
        m.Add(Norm::FuMa, {"FuMa", "Furse Malham", "Furse-Malham"});
        m.Add(Norm::MaxN, {"MaxN", "Max-Normalization", "Max Normalization"});
        m.Add(Norm::Unnormalized, {"unnormalized"});
        return m;
    }();
    return map;
}

SphericalHarmonic::Norm SphericalHarmonic::GetNormalization(String const& name)
{
    return SphericalHarmonicHelper::getNormalizationMap().GetValueOrThrow(name, "invalid normalization : ", __FILE__, __LINE__);
}

bool SphericalHarmonic::IsValidNormalizationName(String const& name)
{
    return SphericalHarmonicHelper::getNormalizationMap().ContainsKey(name);
}

String SphericalHarmonic::GetListOfNormalization(String const& separator)
{
    return SphericalHarmonicHelper::getNormalizationMap().GetUniqueListOfKeys(separator, true);
}

bool SphericalHarmonic::IsValidNormalizationForDimension(Norm const& norm, unsigned int dimension)
{
    switch (norm)
    {
    case Norm::Unnormalized:
    case Norm::FuMa:
    case Norm::MaxN:
        return dimension == 2 || dimension == 3;
    case Norm::SN2D:
    case Norm::N2D:
        return dimension == 2;
    case Norm::SN3D:
    case Norm::N3D:
        return dimension == 3;
    }
    return false;
}

} // namespace zsp
