// The vocabulary of ambisonics: component counts in two and three dimensions, channel orderings,
// component names and the normalisations with their keywords. Vectors of harmonics are always
// stored in ACN order; the orderings here only say how channels are shown to the user.
#pragma once

#include "common/ZspString.h"
#include "containers/ZspStringMap.h"

#include <cstdint>

namespace zsp
{

class SphericalHarmonic
{
public:
    enum class Norm : std::int32_t
    {
        Unnormalized = 0,
        SN3D = 1,
        SN2D = 2,
        N3D = 3,
        N2D = 4,
        FuMa = 5,
        MaxN = 6,
    };

    enum class Sorting : std::int32_t
    {
        ACN = 0,
        SID = 1,
        FMH = 2,
    };

    static constexpr Sorting DefaultSorting = Sorting::ACN;

    // (order + 1)² in 3-D, 2·order + 1 in 2-D, 0 for any other dimension.
    static unsigned int OrderToNumberOfComponents(unsigned int order, unsigned int dimension);
    // The order of a complete set of that many components, or unsigned −1 when there is none.
    static unsigned int NumberOfComponentsToOrder(unsigned int numComponents, unsigned int dimension);

    // Order and degree of the channel at a 0-based index. Any dimension other than 3 reads as
    // 2-D; an ordering outside the enumeration leaves both outputs unchanged.
    static void GetOrderAndDegreeFromIndex(unsigned int& order, int& degree, unsigned int index,
                                           unsigned int dimension, Sorting const& sorting);

    // "Y(order,degree)", followed by " (letter)" when asked for and the component has a letter.
    static String GetHarmonicName(unsigned int order, int degree, bool withLetterCode);
    static String GetHarmonicName(unsigned int index, unsigned int dimension, Sorting const& sorting,
                                  bool withLetterCode);
    // The B-format letter of a component up to order 3 (W, X, Y, Z, R ... Q), else empty.
    static String GetHarmonicLetterCode(unsigned int order, int degree);

    static String GetSortingName(Sorting const& sorting);
    static String GetNormalizationName(Norm const& norm);

    // Keyword lookup (case ignored, quotes allowed); throws for a name that is no keyword.
    static Norm GetNormalization(String const& name);
    static bool IsValidNormalizationName(String const& name);
    static bool IsValidNormalizationForDimension(Norm const& norm, unsigned int dimension);
    // The first keyword of every normalisation, lower case, joined by the separator.
    static String GetListOfNormalization(String const& separator);
};

struct SphericalHarmonicHelper
{
    // The normalisation keywords, filled once on first use (safe from any thread).
    static StringMap<SphericalHarmonic::Norm> const& getNormalizationMap();
};

} // namespace zsp
