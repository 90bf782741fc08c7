/*
 * Adds up the group delays of a cascade's polynomials, numerators counted positive and
 * denominators negative. Process stores the sections and calls update, which rebuilds the
 * frequency tables and runs process on each stored row; process refactors the row into sections
 * and hands each half to grpSection. The setters also end in update, so a new grid is computed
 * from the sections already stored. The lookups only read frequencies and groupDelay, which share
 * one index per bin.
 */
#include "dsp/ZspGroupDelay.h"

#include "filterdesign/ZspTransferFunctionConversions.h"

#include <cmath>
#include <numbers>

namespace zsp
{

namespace
{

constexpr double kEpsilon = 2.220446049250313e-16; // 2^-52
constexpr double kSymmetryTolerance = 10.0 * kEpsilon;

} // namespace

GroupDelay::GroupDelay()
{
    updateSinCosTables();
}

void GroupDelay::SetNumFrequencyBins(unsigned int n)
{
    if (n == numFrequencyBins)
        return;
    numFrequencyBins = n;
    updateSinCosTables();
    update();
}

void GroupDelay::SetSamplerate(double rate)
{
    if (rate == samplerate)
        return;
    samplerate = rate;
    updateSinCosTables();
    update();
}

void GroupDelay::Process(CascadeCoefficients const& cascade)
{
    if (cascade.GetNumCascades() == 0)
    {
        groupDelay.Clear();
        frequencies.Clear();
        return;
    }
    Matrix<double> const sos = cascade.GetAsSosMatrix();
    if (sections.GetNumRows() != sos.GetNumRows() || sections.GetNumColumns() != sos.GetNumColumns())
        sections.Resize(sos.GetNumRows(), sos.GetNumColumns());
    sections = sos;
    update();
}

void GroupDelay::Clear()
{
    groupDelay.Clear();
    frequencies.Clear();
    // With no rows left, a later change of rate or bin count takes the empty branch of update and
    // leaves both results empty.
    sections.Resize(0, 6);
}

void GroupDelay::updateSinCosTables()
{
    unsigned long const n = numFrequencyBins;
    omega = Vector<double>::Linspace(0.0, static_cast<double>(n) - 1.0, n);
    for (double& w : omega)
        w *= std::numbers::pi / static_cast<double>(n);
    cosOmega.Resize(n);
    sinOmega.Resize(n);
    cos2Omega.Resize(n);
    sin2Omega.Resize(n);
    frequencies.Resize(n);
    double const hertzPerRadian = samplerate / (2.0 * std::numbers::pi); // bins land on whole hertz
    for (unsigned long k = 0; k < n; ++k)
    {
        cosOmega[k] = std::cos(omega[k]);
        sinOmega[k] = std::sin(omega[k]);
        cos2Omega[k] = std::cos(2.0 * omega[k]);
        sin2Omega[k] = std::sin(2.0 * omega[k]);
        // Bin k lands at k * samplerate / (2n): 4 bins at 8000 Hz give 0, 1000, 2000 and 3000 Hz,
        // while 512 bins at 44100 Hz lie about 43.07 Hz apart.
        frequencies[k] = omega[k] * hertzPerRadian;
    }
}

void GroupDelay::update()
{
    if (sections.GetNumRows() == 0)
    {
        groupDelay.Clear();
        frequencies.Clear();
        return;
    }
    // An empty cascade and Clear both empty frequencies, so the tables are rebuilt here even when
    // bins and rate are unchanged; otherwise frequencies could stay empty while groupDelay is
    // filled.
    updateSinCosTables();
    groupDelay.Resize(numFrequencyBins);
    Vector<double> row;
    Vector<double> b(3);
    Vector<double> a(3);
    for (unsigned long r = 0; r < sections.GetNumRows(); ++r)
    {
        double const* const values = sections.GetRow(r);
        for (unsigned i = 0; i < 3; ++i)
        {
            b[i] = values[i];
            a[i] = values[3 + i];
        }
        process(row, b, a);
        for (unsigned long k = 0; k < numFrequencyBins; ++k)
            groupDelay[k] = r == 0 ? row[k] : groupDelay[k] + row[k];
    }
}

void GroupDelay::process(Vector<double>& out, Vector<double> const& b, Vector<double> const& a)
{
    Vector<double> bEqual;
    Vector<double> aEqual;
    TransferFunctionToZeroPole::eqtflength(bEqual, aEqual, b, a);
    Matrix<double> sos;
    double gain = 1.0; // plays no part in the group delay
    TransferFunctionToSOS::Process(sos, gain, bEqual, aEqual);

    unsigned long const n = numFrequencyBins;
    out.Resize(n);
    Vector<double> part(n);
    for (unsigned long r = 0; r < sos.GetNumRows(); ++r)
    {
        double const* const row = sos.GetRow(r);
        grpSection(part, row);
        for (unsigned long k = 0; k < n; ++k)
            out[k] = r == 0 ? part[k] : out[k] + part[k];
        grpSection(part, row + 3); // the quotient's delay: numerator's minus denominator's
        for (unsigned long k = 0; k < n; ++k)
            out[k] -= part[k];
    }
}

void GroupDelay::grpSection(Vector<double>& out, double const* c) const
{
    unsigned long const n = numFrequencyBins;
    out.Resize(n);
    double const c0 = c[0], c1 = c[1], c2 = c[2];
    auto fill = [&](double value) {
        for (unsigned long k = 0; k < n; ++k)
            out[k] = value;
    };
    if (c1 == 0.0 && c2 == 0.0)
    {
        fill(0.0);
        return;
    }
    if (c2 == 0.0)
    {
        if (std::abs(c0 - c1) < kSymmetryTolerance || std::abs(c0 + c1) < kSymmetryTolerance)
        {
            fill(0.5); // linear phase
            return;
        }
        constexpr double floor = 3.666852862501036e-11; // eps^(2/3)
        for (unsigned long k = 0; k < n; ++k)
        {
            double const cw = cosOmega[k];
            double const sw = sinOmega[k];
            // t is the squared magnitude of c0 + c1 z^-1. For c0 = 1, c1 = 0.5 at 0 Hz, t is 2.25
            // and the delay 1 - 1.5 / 2.25 = 1/3 sample. At or below the floor the result is set
            // to 0 instead of dividing.
            double const t = c0 * c0 + c1 * c1 + 2.0 * c0 * c1 * cw;
            out[k] = std::abs(t) > floor ? 1.0 - (c0 * c0 * sw * sw + c0 * cw * (c0 * cw + c1)) / t : 0.0;
        }
        return;
    }
    // Coefficients that mirror around c1 give linear phase, a delay of one sample at each bin.
    // With c0 and c2 of opposite sign this holds only if c1 is zero as well, hence the extra test.
    bool const symmetric = std::abs(c0 - c2) <= kSymmetryTolerance;
    bool const antisymmetric = std::abs(c0 + c2) <= kSymmetryTolerance && std::abs(2.0 * c1) <= kSymmetryTolerance;
    if (symmetric || antisymmetric)
    {
        fill(1.0);
        return;
    }
    for (unsigned long k = 0; k < n; ++k)
    {
        double const cw = cosOmega[k], sw = sinOmega[k], c2w = cos2Omega[k], s2w = sin2Omega[k];
        // Works on c0 z^2 + c1 z + c2, which is why the result is taken from 2. For 1, -1, 0.5 at
        // a quarter of the sample rate the numerator is 2 and the denominator 1.25, so the delay
        // is 2 - 1.6 = 0.4 sample.
        double const numerator = (c1 * sw + 2.0 * c0 * s2w) * (c1 * sw + c0 * s2w) +
                                 (c1 * cw + 2.0 * c0 * c2w) * (c2 + c1 * cw + c0 * c2w);
        double const denominator =
            c0 * c0 + c1 * c1 + c2 * c2 + 2.0 * (c0 * c1 + c1 * c2) * cw + 2.0 * c0 * c2 * c2w;
        out[k] = 2.0 - numerator / denominator; // a zero on the unit circle gives inf or NaN there
    }
}

double GroupDelay::GetGroupDelay(double frequency) const
{
    unsigned long const n = frequencies.Size();
    if (n == 0)
        return 0.0;
    unsigned long best = 0;
    if (n > 1)
    {
        double bestDistance = std::abs(frequency - frequencies[0]);
        // An exact hit ends the search early. A request above the grid ends on the last bin; NaN
        // wins no comparison and stays on bin 0.
        for (unsigned long k = 0; k < n && bestDistance != 0.0; ++k)
        {
            double const distance = std::abs(frequency - frequencies[k]);
            if (distance < bestDistance)
            {
                bestDistance = distance;
                best = k;
            }
        }
    }
    // The constructor fills frequencies before any delay exists, so the index is checked against
    // groupDelay too.
    return best < groupDelay.Size() ? groupDelay[best] : 0.0;
}

void GroupDelay::GetGroupDelay(Vector<double>& out, Vector<double> const& requested) const
{
    out.Resize(requested.Size());
    for (unsigned long i = 0; i < requested.Size(); ++i)
        out[i] = GetGroupDelay(requested[i]);
}

} // namespace zsp
