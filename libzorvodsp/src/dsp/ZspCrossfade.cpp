#include "dsp/ZspCrossfade.h"

#include <cmath>

namespace zsp
{

StringMap<Crossfade::Type> const& Crossfade::getCrossFadeTypeMap()
{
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

template <Crossfade::Type type, bool adding>
void mix(float* out, float const* a, float const* b, unsigned long n, float& first, float& second, float firstStep,
         float secondStep) noexcept
{
    float u1 = first;
    float u2 = second;
    for (unsigned long k = 0; k < n; ++k)
    {
        float g1;
        float g2;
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
        float const sample = g1 * a[k] + g2 * b[k];
        if constexpr (adding)
            out[k] += sample;
        else
            out[k] = sample;
        u1 += firstStep;
        u2 += secondStep;
    }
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
    default:
        mix<Crossfade::Type::Linear, adding>(out, a, b, n, first, second, firstStep, secondStep);
        return;
    }
}

} // namespace

void Crossfade::Mix(Type type, float* out, float const* a, float const* b, unsigned long n, float& first,
                    float& second, float firstStep, float secondStep, bool adding) noexcept
{
    if (adding)
        mixByType<true>(type, out, a, b, n, first, second, firstStep, secondStep);
    else
        mixByType<false>(type, out, a, b, n, first, second, firstStep, secondStep);
}

} // namespace zsp
