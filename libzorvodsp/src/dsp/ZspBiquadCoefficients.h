// Coefficients of second-order IIR sections and of cascades of them, and the three list
// layouts in which they are exchanged. Nothing here filters audio: the filter processors take
// these values and run them.
#pragma once

#include "math/ZspMatrix.h"

#include "containers/ZspOwnedVector.h"
#include "containers/ZspVector.h"
#include "containers/ZspVectorSpan.h"

#include <cstdint>

namespace zsp
{

class OscMessage;

// H(z) = (b0 + b1 z⁻¹ + b2 z⁻²) / (a0 + a1 z⁻¹ + a2 z⁻²); the processors realise
// a0·y[n] = b0·x[n] + b1·x[n−1] + b2·x[n−2] − a1·y[n−1] − a2·y[n−2]. Denominator signs are
// stored as in the polynomial, never negated.
class BiquadCoefficients
{
public:
    // Layouts of a list of n sections.
    enum class Representation : std::int32_t
    {
        Full = 0,   // 6n: b0 b1 b2 a0 a1 a2 per section, as stored
        Zorvo = 1,  // 4n + 1: the overall gain, then b1/b0 b2/b0 a1 a2 per section (a0 = 1)
        MaxMsp = 2, // 5n: b0 b1 b2 a1 a2 per section, all divided by a0
    };

    // Pass-through: b = (1, 0, 0), a = (1, 0, 0).
    BiquadCoefficients() noexcept = default;
    BiquadCoefficients(double b0, double b1, double b2, double a0, double a1, double a2) noexcept
        : b0(b0), b1(b1), b2(b2), a0(a0), a1(a1), a2(a2)
    {
    }

    // One process-wide section, reset to pass-through on every call.
    static BiquadCoefficients const& CreatePassThrough() noexcept;

    void MakePassThrough() noexcept;
    // Stored unchanged (no normalisation by a0).
    void SetCoefficients(double b0, double b1, double b2, double a0, double a1, double a2) noexcept;
    // a0 = 1.
    void SetFromMaxMsp(double b0, double b1, double b2, double a1, double a2) noexcept;
    // b = g·(1, c1, c2), a0 = 1.
    void SetFromZorvo(double g, double c1, double c2, double a1, double a2) noexcept;

    // b0 b1 b2 a1 a2 divided by a0; undivided when a0 is exactly 0.
    Vector<double> GetAsMaxMsp() const;

    // Divides b0 b1 b2 a1 a2 by a0 and sets a0 = 1, unless a0 is exactly 0 (NaN divides).
    void NormalizeDenominator() noexcept;
    BiquadCoefficients WithNormalizedDenominator() const noexcept;

    // The step-down stability test of (a0, a1, a2).
    bool IsStable() const noexcept;
    // b1, b2, a1 and a2 all equal to 0 (a NaN makes it false): the section is the gain b0/a0.
    bool IsOnlyGain() const noexcept;

    bool operator==(BiquadCoefficients const& other) const noexcept = default;

    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a0 = 1.0;
    double a1 = 0.0;
    double a2 = 0.0;
};

// Sections in the order of filtering (section 0 first), each owned on the heap.
class CascadeCoefficients : public OwnedVector<BiquadCoefficients>
{
public:
    using Representation = BiquadCoefficients::Representation;

    // No sections.
    CascadeCoefficients() noexcept = default;
    // As many sections, copied.
    CascadeCoefficients(CascadeCoefficients const& other);
    CascadeCoefficients& operator=(CascadeCoefficients const& other);
    CascadeCoefficients(CascadeCoefficients&&) noexcept = default;
    CascadeCoefficients& operator=(CascadeCoefficients&&) noexcept = default;

    unsigned long GetNumCascades() const noexcept { return Size(); }
    // Growing appends pass-through sections, shrinking deletes the last ones; the others keep
    // their values.
    void SetNumCascades(unsigned long n);
    // Copies `section` into section i (i below the count, not checked).
    void SetCascade(unsigned long i, BiquadCoefficients const& section) noexcept;
    BiquadCoefficients& GetCascade(unsigned long i) noexcept { return *(*this)[i]; }
    BiquadCoefficients const& GetCascade(unsigned long i) const noexcept { return *(*this)[i]; }

    // One process-wide cascade, reset on every call to exactly one pass-through section; copy it.
    static CascadeCoefficients const& CreatePassThrough();
    // Every section becomes pass-through; the count stays.
    void MakePassThrough() noexcept;

    Vector<double> GetCoefficients() const;
    // One row b0 b1 b2 a0 a1 a2 per section, in filtering order.
    Matrix<double> GetAsSosMatrix() const;
    Vector<double> GetAsMaxMsp() const;
    Vector<double> GetAsZorvo() const;
    // By layout; an empty vector for an unknown one.
    Vector<double> GetAs64f(Representation representation) const;

    // (count − 1)/4 sections; the whole gain goes to section 0. Values past 4n + 1 are ignored.
    static CascadeCoefficients FromZorvo(Vector<double> const& values);
    static CascadeCoefficients FromZorvo(VectorSpan<double const> values);
    // count/5 sections with a0 = 1; values past the last whole group are ignored.
    static CascadeCoefficients FromMaxMsp(VectorSpan<double const> values);

    bool ContainsNaNOrInf() const noexcept;
    // Every section stable (a cascade without sections is).
    bool IsStable() const noexcept;

    // Replaces every section with the ones the message's numeric arguments describe in the
    // layout, when their count suits it; false (cascade unchanged) otherwise or when an argument
    // is not a number. The address is not looked at (dsp/ZspCascadeCoefficientsOsc.cpp).
    bool ProcessMessage(OscMessage const& message, Representation representation);

    static bool IsValidNumberOfCoefficientsForThisRepresentation(unsigned long count,
                                                                 Representation representation) noexcept;
    static unsigned long NumberOfCoefficientsToNumberOfCascades(unsigned long count,
                                                                Representation representation) noexcept;
    static unsigned long NumberOfCascadesToNumberOfCoefficients(unsigned long n,
                                                                Representation representation) noexcept;

private:
    // Replaces the sections from a list whose count is valid for the layout.
    void setFromList(VectorSpan<double const> values, Representation representation);
};

} // namespace zsp
