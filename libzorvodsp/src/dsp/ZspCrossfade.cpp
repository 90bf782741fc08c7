/*
 * Mixes two signals under a pair of fade variables that move by a fixed step per sample, and
 * translates between the fade types and their text names. Mix picks one template instance per
 * block from the type and the adding flag; the instance turns the variables into gains, writes or
 * adds the weighted sum, and leaves the variables advanced for the next block. A fade therefore
 * runs on across calls as long as the caller keeps passing the same two variables.
 */
#include "dsp/ZspCrossfade.h"

#include <cmath>
#include <cstring>

namespace zsp
{

StringMap<Crossfade::Type> const& Crossfade::getCrossFadeTypeMap()
{
    // Built once, on the first call; C++ makes the initialisation of a local static safe when
    // several threads arrive together.
    static StringMap<Type> const map = [] {
        StringMap<Type> m;
        m.Add(Type::Linear, {"linear"});
        m.Add(Type::Cosine, {"cosine"});
        m.Add(Type::SquareCosine, {"squareCosine"});
        return m;
    }();
    return map;
}

Crossfade::Type Crossfade::GetType(String const& key)
{
    // An unknown key ends in an exception here, while FindType reports it through its return value
    // and the text in why.
    return getCrossFadeTypeMap().GetValueOrThrow(key, "invalid type : ", __FILE__, __LINE__);
}

bool Crossfade::FindType(String const& key, Type& value, BoundedText& why)
{
    return getCrossFadeTypeMap().Find(key, "invalid type : ", value, why);
}

String Crossfade::GetTypeName(Type const& type)
{
    return getCrossFadeTypeMap().GetPrimaryKey(type);
}

String Crossfade::GetListOfCrossfadeType(String const& separator)
{
    return getCrossFadeTypeMap().GetUniqueListOfKeys(separator, true);
}

namespace
{

// For Linear the variables are the gains themselves; for the other types they are angles in
// radians. With both angles at 0 the gains are 1 and 0, at π/2 they are 0 and 1. At π/4 Cosine
// gives about 0.707 twice, with squares that add up to 1, and SquareCosine gives 0.5 twice, with
// gains that add up to 1.
template <Crossfade::Type type>
void gainsAt(float u1, float u2, float& g1, float& g2) noexcept
{
    if constexpr (type == Crossfade::Type::Linear)
    {
        g1 = u1;
        g2 = u2;
    }
    else if constexpr (type == Crossfade::Type::Cosine)
    {
        g1 = std::cos(u1);
        g2 = std::sin(u2);
    }
    else
    {
        float const c = std::cos(u1);
        float const s = std::sin(u2);
        g1 = c * c;
        g2 = s * s;
    }
}

// g1·a[k] + g2·b[k] with fixed gains, four samples at a time (the same single-precision
// products and sum per sample as one at a time). out may be a or b: each group is read whole
// before it is written.
template <bool adding>
void mixHeld(float* out, float const* a, float const* b, unsigned long n, float g1, float g2) noexcept
{
    using Group = float __attribute__((vector_size(16)));
    Group const v1 = {g1, g1, g1, g1};
    Group const v2 = {g2, g2, g2, g2};
    unsigned long k = 0;
    // For n = 10 the groups start at 0 and 4, and the loop below takes samples 8 and 9.
    for (; k + 4 <= n; k += 4)
    {
        Group x, y, o;
        // memcpy loads the group without asking for 16-byte alignment, which a float pointer does
        // not promise.
        std::memcpy(&x, a + k, sizeof x);
        std::memcpy(&y, b + k, sizeof y);
        Group sample = v1 * x + v2 * y;
        if constexpr (adding)
        {
            std::memcpy(&o, out + k, sizeof o);
            sample = o + sample;
        }
        std::memcpy(out + k, &sample, sizeof sample);
    }
    for (; k < n; ++k)
    {
        float const sample = g1 * a[k] + g2 * b[k];
        if constexpr (adding)
            out[k] += sample;
        else
            out[k] = sample;
    }
}

template <Crossfade::Type type, bool adding>
void mix(float* out, float const* a, float const* b, unsigned long n, float& first, float& second, float firstStep,
         float secondStep) noexcept
{
    // Held gains need their cosines and sines only twice per block, not once per sample. n > 1
    // also keeps out n = 0, for which the single-sample call would touch a sample that is not
    // there and n − 1 would wrap around.
    if (firstStep == 0.0f && secondStep == 0.0f && n > 1)
    {
        // A held pair of gains (a fade armed but not started): after one step of 0 the variables
        // stay put (the step only turns a −0 into +0), so sample 0 takes them as given and
        // every later sample the stepped ones.
        float g1;
        float g2;
        gainsAt<type>(first, second, g1, g2);
        mixHeld<adding>(out, a, b, 1, g1, g2);
        first += firstStep;
        second += secondStep;
        gainsAt<type>(first, second, g1, g2);
        mixHeld<adding>(out + 1, a + 1, b + 1, n - 1, g1, g2);
        return;
    }
    // Local copies, because out might alias the referenced variables as far as the compiler knows.
    float u1 = first;
    float u2 = second;
    for (unsigned long k = 0; k < n; ++k)
    {
        float g1;
        float g2;
        gainsAt<type>(u1, u2, g1, g2);
        // Both inputs are read before out[k] is written, so out may be a or b here too.
        float const sample = g1 * a[k] + g2 * b[k];
        if constexpr (adding)
            out[k] += sample;
        else
            out[k] = sample;
        u1 += firstStep;
        u2 += secondStep;
    }
    // The variables end n steps on. For Linear, first = 1 with a step of −0.25 over 4 samples uses
    // 1, 0.75, 0.5 and 0.25 and leaves 0 for the next block.
    first = u1;
    second = u2;
}

template <bool adding>
void mixByType(Crossfade::Type type, float* out, float const* a, float const* b, unsigned long n, float& first,
               float& second, float firstStep, float secondStep) noexcept
{
    switch (type)
    {
    case Crossfade::Type::Cosine:
        mix<Crossfade::Type::Cosine, adding>(out, a, b, n, first, second, firstStep, secondStep);
        return;
    case Crossfade::Type::SquareCosine:
        mix<Crossfade::Type::SquareCosine, adding>(out, a, b, n, first, second, firstStep, secondStep);
        return;
    case Crossfade::Type::Linear:
    // A value outside the enumeration is mixed as Linear, so the output is still written.
    default:
        mix<Crossfade::Type::Linear, adding>(out, a, b, n, first, second, firstStep, secondStep);
        return;
    }
}

} // namespace

void Crossfade::Mix(Type type, float* out, float const* a, float const* b, unsigned long n, float& first,
                    float& second, float firstStep, float secondStep, bool adding) noexcept
{
    // Turns the run-time flag into a template argument once per block, so the sample loops do not
    // test it.
    if (adding)
        mixByType<true>(type, out, a, b, n, first, second, firstStep, secondStep);
    else
        mixByType<false>(type, out, a, b, n, first, second, firstStep, secondStep);
}

} // namespace zsp
