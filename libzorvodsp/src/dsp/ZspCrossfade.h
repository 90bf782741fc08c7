// The cross-fade curves shared by every block that fades between two signals (cross-faded
// filters, cross-fading delay taps, panners), their keyword table, and the per-sample mixing
// kernel those blocks run while a fade is in progress.
#pragma once

#include "common/ZspString.h"
#include "containers/ZspStringMap.h"

#include <cstdint>

namespace zsp
{

class Crossfade
{
public:
    // Gains at fade position t (0 at the start, 1 at the end), outgoing then incoming:
    //   Linear        (1 − t, t)                       sum of the gains is 1
    //   Cosine        (cos(πt/2), sin(πt/2))           sum of their squares is 1
    //   SquareCosine  (cos²(πt/2), sin²(πt/2))         sum of the gains is 1
    enum class Type : std::int32_t
    {
        Linear = 0,
        Cosine = 1,
        SquareCosine = 2,
    };

    static constexpr Type DefaultCrossFadeType = Type::Linear;

    // "linear", "cosine", "squareCosine"; case ignored, quoted keys accepted. Built on first
    // use and kept for the life of the process.
    static StringMap<Type> const& getCrossFadeTypeMap();

    // Throws "invalid type : " followed by the quoted key when the key is not in the table.
    static Type GetType(String const& key);
    // The same without throwing: false, that text written into `why`. Allocates nothing.
    static bool FindType(String const& key, Type& value, BoundedText& why);
    // The key of the type; empty for a value outside the table.
    static String GetTypeName(Type const& type);
    // The keys in table order, lower-cased, joined by the separator.
    static String GetListOfCrossfadeType(String const& separator);

    // One stretch of a fade. `first` and `second` are the running fade variables of the
    // outgoing and incoming signal: the gains themselves for Linear, phases in radians for the
    // cosine curves (gains cos(first) and sin(second), squared for SquareCosine). Sample k is
    // g1·a[k] + g2·b[k], stored in out (or added to it when `adding`); after each sample the
    // variables advance by their steps. All in single precision (single-precision cosine and
    // sine). out may be a or b.
    static void Mix(Type type, float* out, float const* a, float const* b, unsigned long n, float& first,
                    float& second, float firstStep, float secondStep, bool adding) noexcept;
};

} // namespace zsp
