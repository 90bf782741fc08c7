// The combinations of envelope components (declared with the components in
// frames/data_frame_ana.h): assigning, adding and removing parts under the content mask, and the
// difference of two components of one content.
#pragma once

#include "envelope/fast_explog.h"
#include "frames/data_frame_ana.h"
#include "tmx/exceptions.h"

#include <zorevi/vector.h>

#include <cfloat>
#include <cmath>

namespace tmx_2_99_122
{
namespace envcomp
{

// dst = src, resized to its length; the orientation of a source that has one.
template <class T, class Src>
void copyValues(zorevi::Container::ZorEVIVectorDC<T>& dst, const Src& src)
{
    const int n = static_cast<int>(src.size());
    dst.resize(n);
    for (int i = 0; i < n; ++i)
        dst[i] = static_cast<T>(src[i]);
    // A source type without isColumn still compiles here; setColumn is then not called.
    if constexpr (requires(const Src& s) { s.isColumn(); })
        dst.setColumn(src.isColumn());
}

// How a source value is merged into a stored one. Adding logarithms equals multiplying amplitudes,
// so a log component uses Add and Sub where a linear one uses Mul and Div.
enum class Op
{
    Add,
    Sub,
    Mul,
    Div
};
// The change made to a source value before the operation: Log brings a linear source to a log
// component, Exp the reverse.
enum class Conv
{
    None,
    Log,
    Exp
};

// values[i] op= conv(src[i]) over the component's own length (a shorter source stops early);
// the conversions take groups of four through the fast forms and the tail through logf/expf.
template <class T, class Src>
void combine(zorevi::Container::ZorEVIVectorDC<T>& values, const Src& src, Op op, Conv conv)
{
    const int n = std::min(values.size(), static_cast<int>(src.size()));
    // With n = 6, groups is 4: values 0 to 3 take the fast forms, 4 and 5 the library functions.
    const int groups = n - n % 4;
    for (int i = 0; i < n; ++i)
    {
        T v = static_cast<T>(src[i]);
        if (conv == Conv::Log)
            v = i < groups ? tmx_internal::fastLog(v) : std::log(v);
        else if (conv == Conv::Exp)
            v = i < groups ? tmx_internal::fastExp(v) : std::exp(v);
        switch (op)
        {
        case Op::Add: values[i] += v; break;
        case Op::Sub: values[i] -= v; break;
        case Op::Mul: values[i] *= v; break;
        case Op::Div: values[i] /= v; break;
        }
    }
}

// The source with a representation change applied on reading.
template <class T>
struct Converted
{
    // Held by reference, so the wrapped component must outlive this object. The callers below pass
    // it as a temporary within one call.
    const zorevi::Container::ZorEVIVectorDC<T>& src;
    Conv conv;
    int size() const { return src.size(); }
    bool isColumn() const { return src.isColumn(); }
    T operator[](int i) const
    {
        // The split follows the length of the source, not of the component it is combined with.
        // Adding a source and later removing it therefore converts each value the same way both
        // times.
        const int groups = src.size() - src.size() % 4;
        if (conv == Conv::Log)
            return i < groups ? tmx_internal::fastLog(src[i]) : std::log(src[i]);
        if (conv == Conv::Exp)
            return i < groups ? tmx_internal::fastExp(src[i]) : std::exp(src[i]);
        return src[i];
    }
};

} // namespace envcomp

template <class T>
template <class Src>
void EnvComponent_Base<T>::assignComponent(const Src& src, std::int32_t mask)
{
    // Replaces the old values and mask outright; unlike addComponent, it does not compare the new
    // mask with the old one.
    envcomp::copyValues(mvValues, src);
    mCont = mask;
}

template <class T>
template <class Src>
void EnvComponent<T, false>::assignComponent(const Src& src, std::int32_t mask, bool isLog, float factor)
{
    EnvComponent_Base<T>::assignComponent(src, mask);
    mLog = isLog ? 1 : 0;
    // A factor of 1 counts as not initialised, as does anything below the float epsilon, zero and
    // negatives included. The next float above 1 differs by exactly the epsilon and is accepted.
    if (factor < 1.1920929e-07f || std::fabs(factor - 1.0f) < 1.1920929e-07f)
        throw TMXError("EnvComponent<IS_PHASE==false>::assignComponent::", "enerNormFact not initialized", eTMXError,
                       -1);
    enerNormFact = factor;
}

template <class T>
template <class Src>
void EnvComponent<T, false>::addComponent(const Src& src, std::int32_t mask)
{
    if (mask & this->mCont)
        throw TMXError("EnvComponent<IS_PHASE==false>::addComponent::", " cannot add component that exists already \n",
                       eTMXError, -1);
    // An empty mask means the stored values count for nothing, even if the vector is not empty, so
    // the source replaces them together with their length. Otherwise the stored length is kept.
    // mLog is not touched, so it must already describe the values in src.
    if (this->mCont == 0)
        envcomp::copyValues(this->mvValues, src);
    else
        envcomp::combine(this->mvValues, src, mLog ? envcomp::Op::Add : envcomp::Op::Mul, envcomp::Conv::None);
    // The check above leaves no shared bits, so the sum is the union of both masks: 5 + 10 gives
    // 15.
    this->mCont += mask;
}

template <class T>
void EnvComponent<T, false>::addComponent(const EnvComponent& other)
{
    // The other component is converted to this one's representation, never the reverse. A linear
    // component holding 2 that takes a log value of 0.1 becomes 2 · exp(0.1), and mLog stays as it
    // was. This holds for an empty component too, which copies the converted values.
    const envcomp::Conv conv = mLog == other.mLog ? envcomp::Conv::None
                               : mLog           ? envcomp::Conv::Log
                                                : envcomp::Conv::Exp;
    addComponent(envcomp::Converted<T>{other.mvValues, conv}, other.mCont);
}

template <class T>
template <class Src>
void EnvComponent<T, false>::remComponent(const Src& src, std::int32_t mask, const char*)
{
    // Every bit to be removed must be present: with content 10, mask 4 is refused, while mask 0
    // passes.
    if (mask & ~this->mCont)
        throw TMXError("EnvComponent<IS_PHASE==false>::remComponent::",
                       " cannot remove component that is not present\n", eTMXError, -1);
    // Undoes the operation addComponent used for the same representation. There is no special case
    // for the last part, so the vector keeps its length and the quotients or differences even when
    // the mask reaches 0.
    envcomp::combine(this->mvValues, src, mLog ? envcomp::Op::Sub : envcomp::Op::Div, envcomp::Conv::None);
    // The mask is a subset of mCont here, so the subtraction clears just its bits: 15 - 5 leaves
    // 10.
    this->mCont -= mask;
}

template <class T>
void EnvComponent<T, false>::remComponent(const EnvComponent& other, const char* context)
{
    // The same choice as in addComponent, so that the values taken out match those put in.
    const envcomp::Conv conv = mLog == other.mLog ? envcomp::Conv::None
                               : mLog           ? envcomp::Conv::Log
                                                : envcomp::Conv::Exp;
    remComponent(envcomp::Converted<T>{other.mvValues, conv}, other.mCont, context);
}

template <class T>
template <class Src>
void EnvComponent<T, true>::addComponent(const Src& src, std::int32_t mask)
{
    if (mask & this->mCont)
        throw TMXError("EnvComponent<true>::addComponent::", " cannot add component that exists already \n", eTMXError,
                       -1);
    // Phases of combined parts add up, so there is one operation and no representation to choose.
    // An empty mask again means copy rather than combine.
    if (this->mCont == 0)
        envcomp::copyValues(this->mvValues, src);
    else
        envcomp::combine(this->mvValues, src, envcomp::Op::Add, envcomp::Conv::None);
    this->mCont += mask;
}

template <class T>
template <class Src>
void EnvComponent<T, true>::remComponent(const Src& src, std::int32_t mask, const char*)
{
    if (mask & ~this->mCont)
        throw TMXError("EnvComponent<IS_PHASE==true>::remComponent::", " cannot remove component that is not present\n",
                       eTMXError, -1);
    // Parts are taken out by plain subtraction, with the same mask rule as for amplitudes.
    envcomp::combine(this->mvValues, src, envcomp::Op::Sub, envcomp::Conv::None);
    this->mCont -= mask;
}

// a - b for two amplitude components of one content in log representation, each floored at the
// lowest finite float (so that two zero amplitudes differ by 0), or for two phase components.
template <class T>
zorevi::Container::ZorEVIVectorDC<T> operator-(const EnvComponent<T, false>& a, const EnvComponent<T, false>& b)
{
    // The masks must be equal, not merely overlap, since otherwise the difference would mix in a
    // part that one side lacks.
    if (a.mCont != b.mCont)
        throw TMXError("EnvComponent::remComponent::", " cannot subtract envelope components that do not match\n",
                       eTMXError, -1);
    if (!a.isLog() || !b.isLog())
        throw TMXError("operator-(const EnvComponent&, const EnvComponent&)",
                       " can only be applied to amplitude components in log representation\n", eTMXError, -1);
    // Components of different length are compared over the shorter one; the result takes its
    // orientation from a.
    const int n = std::min(a.mvValues.size(), b.mvValues.size());
    zorevi::Container::ZorEVIVectorDC<T> out(n);
    out.setColumn(a.mvValues.isColumn());
    // The log of a zero amplitude is minus infinity, and subtracting two of those would give NaN
    // without the floor.
    for (int i = 0; i < n; ++i)
        out[i] = std::max(a.mvValues[i], T(-FLT_MAX)) - std::max(b.mvValues[i], T(-FLT_MAX));
    return out;
}

template <class T>
zorevi::Container::ZorEVIVectorDC<T> operator-(const EnvComponent<T, true>& a, const EnvComponent<T, true>& b)
{
    if (a.mCont != b.mCont)
        throw TMXError("EnvComponent::remComponent::", " cannot subtract envelope components that do not match\n",
                       eTMXError, -1);
    const int n = std::min(a.mvValues.size(), b.mvValues.size());
    zorevi::Container::ZorEVIVectorDC<T> out(n);
    out.setColumn(a.mvValues.isColumn());
    // The difference is not wrapped into one turn, so it can exceed the range of a principal phase
    // value.
    for (int i = 0; i < n; ++i)
        out[i] = a.mvValues[i] - b.mvValues[i];
    return out;
}

} // namespace tmx_2_99_122
