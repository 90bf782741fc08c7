/*
 * Stores second-order filter sections and chains of them, and converts them between three flat
 * number layouts: Full with six values per section, MaxMsp with five, and Zorvo with one shared
 * gain plus four per section. A section holds its a0 explicitly; the two shorter layouts take it
 * as 1, so exporting to them divides by a0 first. The cascade owns its sections through pointers,
 * and the importers size it with SetNumCascades before filling the sections in place. The count
 * helpers at the end use the same layout sizes as the converters and must change together with
 * them.
 */
#include "dsp/ZspBiquadCoefficients.h"

#include "dsp/ZspDurbinStepDownRecursion.h"

#include <cmath>

namespace zsp
{

// ---- BiquadCoefficients ----

BiquadCoefficients const& BiquadCoefficients::CreatePassThrough() noexcept
{
    // One object is shared by all callers and reset on each call; copy the result to keep or alter
    // it.
    static BiquadCoefficients shared;
    shared.MakePassThrough();
    return shared;
}

void BiquadCoefficients::MakePassThrough() noexcept
{
    *this = BiquadCoefficients();
}

void BiquadCoefficients::SetCoefficients(double b0_, double b1_, double b2_, double a0_, double a1_,
                                         double a2_) noexcept
{
    b0 = b0_;
    b1 = b1_;
    b2 = b2_;
    a0 = a0_;
    a1 = a1_;
    a2 = a2_;
}

void BiquadCoefficients::SetFromMaxMsp(double b0_, double b1_, double b2_, double a1_, double a2_) noexcept
{
    SetCoefficients(b0_, b1_, b2_, 1.0, a1_, a2_);
}

// c1 and c2 are relative to the gain, so g scales the whole numerator: g = 0.5, c1 = 2, c2 = 1
// gives b = 0.5, 1, 0.5.
void BiquadCoefficients::SetFromZorvo(double g, double c1, double c2, double a1_, double a2_) noexcept
{
    SetCoefficients(g, g * c1, g * c2, 1.0, a1_, a2_);
}

Vector<double> BiquadCoefficients::GetAsMaxMsp() const
{
    // With a0 = 0 there is nothing to divide by, so the raw values go out unscaled.
    if (a0 == 0.0)
        return {b0, b1, b2, a1, a2};
    double const scale = 1.0 / a0;
    return {b0 * scale, b1 * scale, b2 * scale, a1 * scale, a2 * scale};
}

void BiquadCoefficients::NormalizeDenominator() noexcept
{
    // A section with a0 = 0 stays as it is, so callers cannot count on a0 being 1 afterwards.
    if (a0 == 0.0)
        return;
    double const scale = 1.0 / a0;
    b0 *= scale;
    b1 *= scale;
    b2 *= scale;
    a1 *= scale;
    a2 *= scale;
    a0 = 1.0;
}

BiquadCoefficients BiquadCoefficients::WithNormalizedDenominator() const noexcept
{
    BiquadCoefficients copy(*this);
    copy.NormalizeDenominator();
    return copy;
}

bool BiquadCoefficients::IsStable() const noexcept
{
    // Stability depends on the denominator alone. The recursion takes it with a0 first, and a0
    // need not be 1 here.
    double const a[3] = {a0, a1, a2};
    return DurbinStepDownRecusion<double>::IsStablePrecise(a, 3);
}

// a0 is not looked at: the gain of such a section is b0 / a0, not b0 by itself.
bool BiquadCoefficients::IsOnlyGain() const noexcept
{
    return b1 == 0.0 && b2 == 0.0 && a1 == 0.0 && a2 == 0.0;
}

// ---- CascadeCoefficients ----

CascadeCoefficients::CascadeCoefficients(CascadeCoefficients const& other) : CascadeCoefficients()
{
    *this = other;
}

CascadeCoefficients& CascadeCoefficients::operator=(CascadeCoefficients const& other)
{
    if (this == &other)
        return *this;
    SetNumCascades(other.Size());
    for (unsigned long i = 0; i < other.Size(); ++i)
        SetCascade(i, other.GetCascade(i));
    return *this;
}

// Shrinking deletes sections from the end, growing appends default ones, and the sections that
// remain keep their values.
void CascadeCoefficients::SetNumCascades(unsigned long n)
{
    while (Size() > n)
        DeleteAndRemove(Size() - 1);
    // Must come before the loop: if PushBack had to grow the storage and that threw, the new
    // section would have no owner.
    Reserve(n);
    while (Size() < n)
        PushBack(new BiquadCoefficients()); // cannot leak: the slot was reserved
}

// Copies the values into the section already owned at i, which must be below Size(); the pointer
// in the slot does not change.
void CascadeCoefficients::SetCascade(unsigned long i, BiquadCoefficients const& section) noexcept
{
    *(*this)[i] = section;
}

CascadeCoefficients const& CascadeCoefficients::CreatePassThrough()
{
    static CascadeCoefficients shared;
    shared.SetNumCascades(1);
    shared.MakePassThrough();
    return shared;
}

void CascadeCoefficients::MakePassThrough() noexcept
{
    for (BiquadCoefficients* section : *this)
        section->MakePassThrough();
}

// Six values per section in the order b0, b1, b2, a0, a1, a2, not normalized, which is the order
// setFromList reads for Full.
Vector<double> CascadeCoefficients::GetCoefficients() const
{
    Vector<double> values;
    values.Reserve(6 * Size());
    for (BiquadCoefficients const* s : *this)
        for (double v : {s->b0, s->b1, s->b2, s->a0, s->a1, s->a2})
            values.PushBack(v);
    return values;
}

Matrix<double> CascadeCoefficients::GetAsSosMatrix() const
{
    Matrix<double> sos(Size(), 6);
    for (unsigned long i = 0; i < Size(); ++i)
    {
        BiquadCoefficients const& s = GetCascade(i);
        double* const row = sos.GetRow(i);
        row[0] = s.b0;
        row[1] = s.b1;
        row[2] = s.b2;
        row[3] = s.a0;
        row[4] = s.a1;
        row[5] = s.a2;
    }
    return sos;
}

Vector<double> CascadeCoefficients::GetAsMaxMsp() const
{
    Vector<double> values;
    values.Reserve(5 * Size());
    for (BiquadCoefficients const* s : *this)
        for (double v : s->GetAsMaxMsp())
            values.PushBack(v);
    return values;
}

// Layout: the product of all section gains, then b1/b0, b2/b0, a1, a2 per section. One section
// with b = 4, 2, 1 and a = 2, -1, 0.5 normalizes to b = 2, 1, 0.5 and a = 1, -0.5, 0.25, giving 2,
// 0.5, 0.25, -0.5, 0.25. An empty cascade gives just the gain 1.
Vector<double> CascadeCoefficients::GetAsZorvo() const
{
    Vector<double> values(4 * Size() + 1);
    double gain = 1.0;
    for (unsigned long i = 0; i < Size(); ++i)
    {
        // Works on a copy, so the stored section keeps its own a0.
        BiquadCoefficients const s = GetCascade(i).WithNormalizedDenominator();
        double const g = s.b0;
        double* out = values.Data() + 4 * i + 1;
        if (g == 0.0)
        {
            out[0] = out[1] = out[2] = out[3] = 0.0;
            gain = 0.0;
            continue;
        }
        out[0] = s.b1 / g;
        out[1] = s.b2 / g;
        out[2] = s.a1;
        out[3] = s.a2;
        gain *= g;
    }
    values[0] = gain;
    return values;
}

Vector<double> CascadeCoefficients::GetAs64f(Representation representation) const
{
    switch (representation)
    {
    case Representation::Full:
        return GetCoefficients();
    case Representation::Zorvo:
        return GetAsZorvo();
    case Representation::MaxMsp:
        return GetAsMaxMsp();
    }
    // Reached only by a value outside the enumerators.
    return {};
}

CascadeCoefficients CascadeCoefficients::FromZorvo(Vector<double> const& values)
{
    return FromZorvo(VectorSpan<double const>(values));
}

CascadeCoefficients CascadeCoefficients::FromZorvo(VectorSpan<double const> values)
{
    CascadeCoefficients cascade;
    // The empty test keeps the unsigned Size() - 1 from wrapping. Division drops an incomplete
    // last section: 9 values make two sections, 8 make one.
    unsigned long const n = values.IsEmpty() ? 0 : (values.Size() - 1) / 4;
    cascade.SetNumCascades(n);
    for (unsigned long i = 0; i < n; ++i)
    {
        double const* v = values.Data() + 4 * i + 1;
        // The first section carries the whole gain and the others get 1. A round trip through
        // GetAsZorvo therefore keeps the product of the gains but not how it was spread over the
        // sections.
        cascade.GetCascade(i).SetFromZorvo(i == 0 ? values[0] : 1.0, v[0], v[1], v[2], v[3]);
    }
    return cascade;
}

CascadeCoefficients CascadeCoefficients::FromMaxMsp(VectorSpan<double const> values)
{
    CascadeCoefficients cascade;
    unsigned long const n = values.Size() / 5;
    cascade.SetNumCascades(n);
    for (unsigned long i = 0; i < n; ++i)
    {
        double const* v = values.Data() + 5 * i;
        cascade.GetCascade(i).SetFromMaxMsp(v[0], v[1], v[2], v[3], v[4]);
    }
    return cascade;
}

// Covers a0 too, and stops at the first value that is not finite.
bool CascadeCoefficients::ContainsNaNOrInf() const noexcept
{
    for (BiquadCoefficients const* s : *this)
        for (double v : {s->b0, s->b1, s->b2, s->a0, s->a1, s->a2})
            if (!std::isfinite(v))
                return true;
    return false;
}

// Sections run in series, so one unstable section decides the result; an empty cascade counts as
// stable.
bool CascadeCoefficients::IsStable() const noexcept
{
    for (BiquadCoefficients const* s : *this)
        if (!s->IsStable())
            return false;
    return true;
}

bool CascadeCoefficients::IsValidNumberOfCoefficientsForThisRepresentation(unsigned long count,
                                                                           Representation representation) noexcept
{
    switch (representation)
    {
    case Representation::Full:
        return count >= 6 && count % 6 == 0;
    case Representation::Zorvo:
        // The lower bound rules out a lone gain, which would pass the modulo test (1 % 4 == 1);
        // the smallest valid count is 5.
        return count >= 2 && count % 4 == 1;
    case Representation::MaxMsp:
        return count >= 5 && count % 5 == 0;
    }
    return false;
}

unsigned long CascadeCoefficients::NumberOfCoefficientsToNumberOfCascades(unsigned long count,
                                                                          Representation representation) noexcept
{
    switch (representation)
    {
    case Representation::Full:
        return count / 6;
    case Representation::Zorvo:
        // Zero is handled apart because count - 1 would wrap around.
        return count == 0 ? 0 : (count - 1) / 4;
    case Representation::MaxMsp:
        return count / 5;
    }
    return 0;
}

unsigned long CascadeCoefficients::NumberOfCascadesToNumberOfCoefficients(unsigned long n,
                                                                          Representation representation) noexcept
{
    // Needed for Zorvo, whose formula would otherwise give 1 for no sections.
    if (n == 0)
        return 0;
    switch (representation)
    {
    case Representation::Full:
        return 6 * n;
    case Representation::Zorvo:
        return 4 * n + 1;
    case Representation::MaxMsp:
        return 5 * n;
    }
    return 0;
}

// Does not check the length: values after the last whole section are ignored, and a list too short
// for one section leaves the cascade empty.
void CascadeCoefficients::setFromList(VectorSpan<double const> values, Representation representation)
{
    switch (representation)
    {
    case Representation::Full:
    {
        // Filled as a local first, so the current sections are replaced only once the whole list
        // has been read.
        CascadeCoefficients cascade;
        unsigned long const n = values.Size() / 6;
        cascade.SetNumCascades(n);
        for (unsigned long i = 0; i < n; ++i)
        {
            double const* v = values.Data() + 6 * i;
            cascade.GetCascade(i).SetCoefficients(v[0], v[1], v[2], v[3], v[4], v[5]);
        }
        *this = std::move(cascade);
        return;
    }
    case Representation::Zorvo:
        *this = FromZorvo(values);
        return;
    case Representation::MaxMsp:
        *this = FromMaxMsp(values);
        return;
    }
}

} // namespace zsp
