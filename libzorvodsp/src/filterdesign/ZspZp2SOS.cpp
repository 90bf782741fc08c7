/*
 * Turns zeros, poles and a gain into a matrix with one second-order section per row, and from
 * there into a filter cascade. Process splits the conjugate-sorted values into complex and real
 * lists, orders the poles by closeness to the unit circle, matches zeros to them, and fills the
 * rows by walking the ordered lists two entries at a time. The steps hand their results on through
 * member lists, so each depends on the one before it, and one object must not serve two threads at
 * once. Zp2Cascades wraps this in several attempts with different settings and falls back to a
 * pass-through section.
 */
#include "filterdesign/ZspZp2SOS.h"

#include "common/ZspConsoleLog.h"
#include "common/ZspExceptions.h"
#include "filterdesign/ZspComplexConjugatePairs.h"
#include "filterdesign/ZspComplexStd.h"
#include "filterdesign/ZspConvolution.h"
#include "filterdesign/ZspDigitalFilterDesign.h"
#include "filterdesign/ZspFilterNorm.h"
#include "filterdesign/ZspPolynomial.h"

#include <algorithm>
#include <cmath>

namespace zsp
{

namespace
{

using filterdesign::cdouble;
using filterdesign::ToStd;

double Distance(Complex<double> const& a, Complex<double> const& b)
{
    return std::abs(ToStd(a) - ToStd(b));
}

// Position of the value nearest to `target` by `distance`; the first of equal distances.
template <typename List, typename Distance>
unsigned long Nearest(List const& values, Distance distance)
{
    // An empty list also gives 0, so callers must make sure there is something to index.
    unsigned long best = 0;
    double bestDistance = 0.0;
    for (unsigned long i = 0; i < values.Size(); ++i)
    {
        double const d = distance(values[i]);
        if (i == 0 || d < bestDistance)
        {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// Tries a tight pairing tolerance first and the looser one if that fails, so that roots with
// larger numerical errors can still be paired.
bool SortIntoPairs(ComplexArray<double>& values)
{
    return ComplexConjugatePairs<double>::SortInto(values, 1e-6) ||
           ComplexConjugatePairs<double>::SortInto(values, 0.001);
}

bool AllFinite(Matrix<double> const& m)
{
    for (double v : m.GetElements())
        if (!std::isfinite(v))
            return false;
    return true;
}

} // namespace

// Returns false, with sos and gain untouched, for more zeros than poles or for values that do not
// pair up. On success the response is the product of the rows times gain.
bool ZeroPoleGainToSecondOrderSection::Process(Matrix<double>& sos, double& gain, ComplexArray<double> const& zeros,
                                               ComplexArray<double> const& poles, double const& k)
{
    if (zeros.Size() > poles.Size())
        return false;
    if (zeros.IsEmpty() && poles.IsEmpty())
    {
        sos.Resize(1, 6);
        double const row[6] = {1, 0, 0, 1, 0, 0};
        std::copy(row, row + 6, sos.GetRow(0));
        gain = k;
        return true;
    }
    // Pairing reorders the lists, so it works on member copies and leaves the caller's arrays
    // alone.
    m_zeros = zeros;
    m_poles = poles;
    if (!SortIntoPairs(m_zeros) || !SortIntoPairs(m_poles))
        return false;

    // Two poles per section, rounded up: five poles need three sections.
    auto const sections = static_cast<unsigned int>(std::lround(std::ceil(0.5f * static_cast<float>(m_poles.Size()))));
    // The order of these calls matters: orderp sorts the pole lists in place, and orderz then
    // walks those sorted lists to place its zeros at matching positions.
    breakconjrealzp();
    orderp();
    orderz();
    formsos(sos, sections);
    // The rows come out with the poles nearest the unit circle first, and Up reverses that. It has
    // to happen before scaling, which depends on the signal path through the sections.
    if (m_order == SosOrder::Up)
        sos.FlipUpDown();
    gain = applyScaling(sos, k, sections);
    return true;
}

// Folds the overall gain into the numerator of the first row, for callers that have no place for a
// separate gain. A gain below 1e-6 throws, by which time sos has already been filled.
bool ZeroPoleGainToSecondOrderSection::Process(Matrix<double>& sos, ComplexArray<double> const& zeros,
                                               ComplexArray<double> const& poles, double const& k)
{
    // Starts at 1 so that a false return, which leaves the gain unset, is passed on without
    // triggering the exception below.
    double gain = 1.0;
    bool const ok = Process(sos, gain, zeros, poles, k);
    if (gain < 1e-6)
        throw Exception("error in zp2sos: gain is too low", SourceLineInfo("ZspZp2SOS", 271));
    if (ok)
        for (unsigned long j = 0; j < 3; ++j)
            sos(0, j) *= gain;
    return ok;
}

// Clears the lists first because the same object may be run again. A value counts as real if its
// imaginary part is exactly 0; however small, any other imaginary part puts it in the complex
// list.
void ZeroPoleGainToSecondOrderSection::breakconjrealzp()
{
    m_complexZeros.Clear();
    m_realZeros.Clear();
    m_complexPoles.Clear();
    m_realPoles.Clear();
    for (Complex<double> const& z : m_zeros)
    {
        if (std::fabs(z.im) > 0.0)
            m_complexZeros.PushBack(z);
        else
            m_realZeros.PushBack(z.re);
    }
    for (Complex<double> const& p : m_poles)
    {
        if (std::fabs(p.im) > 0.0)
            m_complexPoles.PushBack(p);
        else
            m_realPoles.PushBack(p.re);
    }
}

void ZeroPoleGainToSecondOrderSection::orderp()
{
    // Distance from the pole to the point on the unit circle at the same angle, that is |1 − |p||:
    // a radius of 0.9 gives about 0.1.
    auto const complexKey = [](Complex<double> const& p) {
        double const angle = std::atan2(p.im, p.re);
        return std::abs(ToStd(p) - cdouble(std::cos(angle), std::sin(angle)));
    };
    std::sort(m_complexPoles.begin(), m_complexPoles.end(),
              [&](Complex<double> const& a, Complex<double> const& b) { return complexKey(a) < complexKey(b); });
    // Conjugates have equal distances, so sorting may leave them either way round. This puts the
    // one with the negative imaginary part first.
    for (unsigned long i = 0; i + 1 < m_complexPoles.Size(); i += 2)
        if (m_complexPoles[i].im > m_complexPoles[i + 1].im)
            std::swap(m_complexPoles[i], m_complexPoles[i + 1]);

    // Real poles are measured against 1 or −1 by their sign, so −0.95 (0.05) comes before 0.9
    // (0.1). A pole at exactly 0 gets key 0 and sorts to the front.
    auto const realKey = [](double r) {
        double const sign = r > 0.0 ? 1.0 : (r < 0.0 ? -1.0 : 0.0);
        return std::fabs(r - sign);
    };
    std::sort(m_realPoles.begin(), m_realPoles.end(),
              [&](double a, double b) { return realKey(a) < realKey(b); });

    // Complex poles come first and real ones after them, so taking two entries at a time keeps
    // conjugates together and leaves an odd real pole at the very end.
    m_orderedPoles = m_complexPoles;
    for (double r : m_realPoles)
        m_orderedPoles.PushBack(Complex<double>(r, 0.0));
}

// Greedy matching: starting with the poles nearest the unit circle, each takes the closest zero
// still free. Position i of m_orderedZeros is later combined with position i of m_orderedPoles.
// Copies of the lists are used up on the way, so the members stay intact.
void ZeroPoleGainToSecondOrderSection::orderz()
{
    ComplexArray<double> cz(m_complexZeros);
    Vector<double> rz(m_realZeros);
    ComplexArray<double> cp(m_complexPoles);
    Vector<double> rp(m_realPoles);
    m_orderedZeros.Clear();

    auto takeComplexNearestTo = [&](Complex<double> const& p) {
        unsigned long const i = Nearest(cz, [&](Complex<double> const& z) { return Distance(z, p); });
        m_orderedZeros.PushBack(cz[i]);
        cz.Remove(i);
    };

    // Counted beforehand because cz shrinks inside the loop. Each round places two zeros.
    unsigned long const complexPairs = cz.Size() / 2;
    for (unsigned long n = 0; n < complexPairs; ++n)
    {
        if (!cp.IsEmpty())
        {
            takeComplexNearestTo(cp[0]);
            cp.Remove(0UL);
            if (!cp.IsEmpty())
            {
                takeComplexNearestTo(cp[0]);
                cp.Remove(0UL);
            }
        }
        else if (!rp.IsEmpty())
        {
            // Both values of a conjugate pair are equally far from a real pole, and Nearest keeps
            // the first of equal distances, so the partner is expected at i + 1. Keeping the two
            // adjacent gives the section real coefficients.
            double const r = rp[0];
            unsigned long i = Nearest(cz, [&](Complex<double> const& z) {
                return std::sqrt((z.re - r) * (z.re - r) + z.im * z.im);
            });
            if (i + 1 >= cz.Size())
                i = i > 0 ? i - 1 : i; // the pair ends the list: take its partner before it
            m_orderedZeros.PushBack(cz[i]);
            m_orderedZeros.PushBack(cz[i + 1]);
            // Removing entry i moves its partner to the same position, hence the repeated index.
            cz.Remove(i);
            cz.Remove(i);
            rp.Remove(0UL);
        }
        else
        {
            // With no poles left to match, the remaining zeros keep their order. Emptying the list
            // turns any further rounds into no-ops.
            for (Complex<double> const& z : cz)
                m_orderedZeros.PushBack(z);
            cz.Clear();
        }
    }

    // Real zeros are placed one per round, first against complex poles still free and then against
    // real ones.
    unsigned long const realCount = rz.Size();
    for (unsigned long n = 0; n < realCount; ++n)
    {
        if (!cp.IsEmpty())
        {
            Complex<double> const p = cp[0];
            unsigned long const i =
                Nearest(rz, [&](double z) { return std::sqrt((z - p.re) * (z - p.re) + p.im * p.im); });
            m_orderedZeros.PushBack(Complex<double>(rz[i], 0.0));
            rz.Remove(i);
            cp.Remove(0UL);
        }
        else if (!rp.IsEmpty())
        {
            double const r = rp[0];
            unsigned long const i = Nearest(rz, [&](double z) { return std::fabs(z - r); });
            m_orderedZeros.PushBack(Complex<double>(rz[i], 0.0));
            rz.Remove(i);
            rp.Remove(0UL);
        }
        else
        {
            for (double z : rz)
                m_orderedZeros.PushBack(Complex<double>(z, 0.0));
            rz.Clear();
        }
    }
}

// Expands up to two zeros and two poles into one row with gain 1. Complex values must be passed as
// a conjugate pair, since the row holds real coefficients. Lists shorter than three are filled up
// with zeros.
void ZeroPoleGainToSecondOrderSection::setRow(Matrix<double>& sos, unsigned long row, Complex<double> const* zeros,
                                              unsigned int nz, Complex<double> const* poles, unsigned int np)
{
    Vector<double> b;
    Vector<double> a;
    ZeroPoleGainToTransferFunction::Process(b, a, zeros, nz, poles, np, 1.0);
    double* out = sos.GetRow(row);
    for (unsigned int i = 0; i < 3; ++i)
    {
        out[i] = i < b.Size() ? b[i] : 0.0;
        out[3 + i] = i < a.Size() ? a[i] : 0.0;
    }
}

// Fills rows that have two zeros and two poles. The index is a list position, so row a / 2 takes
// entries a and a + 1, and first must be even. Called with end = nz − 1: four zeros fill rows 0
// and 1, three fill row 0 and leave the odd zero to the caller.
void ZeroPoleGainToSecondOrderSection::sosfun2(Matrix<double>& sos, unsigned long first, unsigned long end)
{
    for (unsigned long a = first; a < end; a += 2)
        setRow(sos, a / 2, &m_orderedZeros[a], 2, &m_orderedPoles[a], 2);
}

// As sosfun2 but without zeros, so each numerator is 0, 0, 1, a delay of two samples.
void ZeroPoleGainToSecondOrderSection::sosfun(Matrix<double>& sos, unsigned long first, unsigned long end)
{
    for (unsigned long a = first; a < end; a += 2)
        setRow(sos, a / 2, nullptr, 0, &m_orderedPoles[a], 2);
}

// A single real pole without a zero: 1/(z − p) equals z^-1/(1 − p·z^-1), hence the 1 in the second
// place. It goes into the last row because the odd pole ends the ordered list.
void ZeroPoleGainToSecondOrderSection::last_pole(Matrix<double>& sos, Complex<double> const& p)
{
    double const row[6] = {0, 1, 0, 1, -p.re, 0};
    std::copy(row, row + 6, sos.GetRow(sos.GetNumRows() - 1));
}

void ZeroPoleGainToSecondOrderSection::last_pole(Matrix<double>& sos, Complex<double> const& z,
                                                 Complex<double> const& p)
{
    double const row[6] = {1, -z.re, 0, 1, -p.re, 0};
    std::copy(row, row + 6, sos.GetRow(sos.GetNumRows() - 1));
}

// Distributes the ordered lists over the rows, with cases for odd and even counts. Rows with two
// zeros come first, then a row for an odd zero, then rows with poles alone, and an odd pole takes
// the last row.
void ZeroPoleGainToSecondOrderSection::formsos(Matrix<double>& sos, unsigned int sections)
{
    unsigned long const np = m_orderedPoles.Size();
    unsigned long const nz = m_orderedZeros.Size();
    unsigned long const L = sections;
    sos.Resize(L, 6);
    ComplexArray<double> const& p = m_orderedPoles;
    ComplexArray<double> const& z = m_orderedZeros;

    if (nz == 0)
    {
        if (np == 0)
        {
            double const row[6] = {1, 0, 0, 1, 0, 0};
            std::copy(row, row + 6, sos.GetRow(0));
        }
        else if (np % 2 == 0)
            sosfun(sos, 0, 2 * L - 1);
        else
        {
            // With one section 2 * L − 3 would wrap around to a huge unsigned value. For five
            // poles L is 3 and the end 3, so rows 0 and 1 are filled here and the fifth pole gets
            // row 2.
            if (L > 1)
                sosfun(sos, 0, 2 * L - 3);
            last_pole(sos, p[np - 1]);
        }
        return;
    }

    sosfun2(sos, 0, nz - 1);
    if (nz % 2 == 0)
    {
        // With two zeros and five poles, row 0 is already full, row 1 takes poles 2 and 3, and
        // pole 4 goes to the last row. With equal counts the loop has nothing left to do.
        if (np % 2 == 0)
            sosfun(sos, nz, np);
        else
        {
            sosfun(sos, nz, np - 1);
            last_pole(sos, p[np - 1]);
        }
    }
    else if (np == nz)
        last_pole(sos, z[nz - 1], p[nz - 1]);
    else
    {
        // The odd zero shares its row with two poles, so the rows without zeros begin at position
        // nz + 1. One zero and three poles give row 0 with poles 0 and 1, and the last row with
        // pole 2.
        setRow(sos, (nz - 1) / 2, &z[nz - 1], 1, &p[nz - 1], 2);
        if (np % 2 == 0)
            sosfun(sos, nz + 1, np);
        else
        {
            sosfun(sos, nz + 1, np - 1);
            last_pole(sos, p[np - 1]);
        }
    }
}

// Evens out signal levels between sections without changing the overall response. Entry s[i] is
// the norm from the input to the point behind the denominator of section i. Each row is scaled by
// the ratio of its own norm to the next, and these factors cancel down to k. With norms 2 and 4
// and k = 3 the rows get 0.5 and 12 and the returned gain is 0.5, a product of 3.
double ZeroPoleGainToSecondOrderSection::applyScaling(Matrix<double>& sos, double const& k, unsigned int sections)
{
    if (m_scaling == SosScaling::None)
        return k;
    FilterNorm::NormType const type =
        m_scaling == SosScaling::Infinity ? FilterNorm::NormType::LInfinity : FilterNorm::NormType::L2;
    double const tol = 1e-8;
    auto bRow = [&](unsigned long i) { return Vector<double>{sos(i, 0), sos(i, 1), sos(i, 2)}; };
    auto aRow = [&](unsigned long i) { return Vector<double>{sos(i, 3), sos(i, 4), sos(i, 5)}; };

    Vector<double> s(sections);
    s[0] = FilterNorm::Norm(Vector<double>{1.0}, aRow(0), type, tol);
    Vector<double> N{1.0};
    Vector<double> D{1.0};
    Vector<double> denominator;
    SimpleConvolver<double> convolver;
    for (unsigned long i = 1; i < sections; ++i)
    {
        // N and D collect the sections before i. They must take in row i − 1 before it is rescaled
        // below, since the norms refer to unscaled sections. The inputs are copied because the
        // result goes into the same vector.
        convolver.Convolve(N, Vector<double>(N), bRow(i - 1));
        convolver.Convolve(D, Vector<double>(D), aRow(i - 1));
        convolver.Convolve(denominator, D, aRow(i));
        s[i] = FilterNorm::Norm(N, denominator, type, tol);
        for (unsigned long j = 0; j < 3; ++j)
            sos(i - 1, j) *= s[i - 1] / s[i];
    }
    // The last row has no successor to be matched to and takes k instead, so the returned gain
    // depends on s[0] alone.
    for (unsigned long j = 0; j < 3; ++j)
        sos(sections - 1, j) *= s[sections - 1] * k;
    return 1.0 / s[0];
}

// Gives the first attempt that is finite and stable. Scaling can rescue a small k: without it 1e-8
// is itself the gain and is rejected as too low, whereas with it k moves into the last row and the
// gain becomes 1/s[0].
CascadeCoefficients ZeroPoleGainToSecondOrderSection::Zp2Cascades(ComplexArray<double> const& zeros,
                                                                  ComplexArray<double> const& poles, double const& k)
{
    using Order = SosOrder;
    using Scaling = SosScaling;
    struct Attempt
    {
        Order order;
        Scaling scaling;
    };
    static constexpr Attempt attempts[6] = {{Order::Up, Scaling::None},   {Order::Up, Scaling::Infinity},
                                            {Order::Up, Scaling::Two},    {Order::Down, Scaling::None},
                                            {Order::Down, Scaling::Infinity}, {Order::Down, Scaling::Two}};
    ZeroPoleGainToSecondOrderSection converter;
    Matrix<double> sos;
    bool sawUnstable = false;
    for (Attempt const& attempt : attempts)
    {
        converter.SetOrder(attempt.order);
        converter.SetScaling(attempt.scaling);
        bool ok = false;
        // An exception, such as the one for a low gain, counts as a failed attempt so that the
        // next setting still gets its turn.
        try
        {
            ok = converter.Process(sos, zeros, poles, k);
        }
        catch (...)
        {
            ok = false;
        }
        // After a failed attempt sos may still hold rows from an earlier one, so ok is tested
        // first.
        if (!ok || !AllFinite(sos))
            continue;
        CascadeCoefficients cascade = DigitalFilterDesign<double>::ConvertSosMatrixToCascade(sos);
        if (cascade.ContainsNaNOrInf())
            continue;
        if (cascade.IsStable())
            return cascade;
        // Remembered so that the message appears just when a finite cascade was turned down as
        // unstable, not when every attempt failed for other reasons.
        sawUnstable = true;
    }
    if (sawUnstable)
        ConsoleLog::Print("zp2sos: no stable second-order sections for these poles; using a pass-through section");
    CascadeCoefficients passThrough;
    passThrough.SetNumCascades(1);
    passThrough.MakePassThrough();
    return passThrough;
}

} // namespace zsp

namespace zsp
{

// Copies each row to the cascade stage of the same index, numerator b0 b1 b2 first and then a0 a1
// a2, so the order chosen in Process is kept.
template <typename T>
CascadeCoefficients DigitalFilterDesign<T>::ConvertSosMatrixToCascade(Matrix<T> const& sos)
{
    CascadeCoefficients cascade;
    cascade.SetNumCascades(sos.GetNumRows());
    for (unsigned long r = 0; r < sos.GetNumRows(); ++r)
    {
        T const* row = sos.GetRow(r);
        cascade.GetCascade(r).SetCoefficients(row[0], row[1], row[2], row[3], row[4], row[5]);
    }
    return cascade;
}

template CascadeCoefficients DigitalFilterDesign<double>::ConvertSosMatrixToCascade(Matrix<double> const&);

} // namespace zsp
