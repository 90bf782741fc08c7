/*
 * Computes the six coefficients of one section from the frequency, Q, gain and type fields. The
 * design methods are const and only return a section; updateBiquadCookbook picks one by type and
 * is the place where the result is stored, so changed fields have no effect until it runs. The
 * frequency designs take the rate from twoPiOverSamplerate while the double shelving takes
 * samplerate itself, so both must change together through SetSamplerateField. Q is a divisor in
 * the designs that use it and must not be 0.
 */
#include "dsp/ZspBiquadCookbook.h"

#include <cmath>
#include <numbers>

namespace zsp
{

// samplerate is declared before twoPiOverSamplerate and so already holds its default when the
// quotient is formed; the order of the members matters.
BiquadCookbook::BiquadCookbook() : twoPiOverSamplerate(2.0 * std::numbers::pi / samplerate) { updateBiquadCookbook(); }

void BiquadCookbook::SetSamplerateField(double rate)
{
    samplerate = rate;
    twoPiOverSamplerate = 2.0 * std::numbers::pi / rate;
}

BiquadCookbook::Angle BiquadCookbook::angle() const
{
    // For 1000 Hz at 48000 Hz, w0 = 0.1309 rad, with cosine 0.99144 and sine 0.13053.
    double const w0 = twoPiOverSamplerate * frequency;
    return {std::cos(w0), std::sin(w0)};
}

// Amplitude decibels: 20 dB gives 10, −6 dB about 0.501.
double BiquadCookbook::linearGain() const { return std::pow(10.0, gain / 20.0); }

BiquadCoefficients BiquadCookbook::updateLowPassCoefficients() const
{
    Angle const w = angle();
    double const alpha = w.sine / (2.0 * Q);
    double const g = linearGain();
    double const b1 = 1.0 - w.cosine;
    // At 0 Hz the numerator adds up to 2·g·b1 and the denominator to 2 − 2·cos w0 = 2·b1, so the
    // gain there is exactly g.
    return {g * b1 / 2.0, g * b1, g * b1 / 2.0, 1.0 + alpha, -2.0 * w.cosine, 1.0 - alpha};
}

BiquadCoefficients BiquadCookbook::updateHighPassCoefficients() const
{
    Angle const w = angle();
    double const alpha = w.sine / (2.0 * Q);
    double const g = linearGain();
    double const b1 = 1.0 + w.cosine;
    // The local b1 is positive and the minus sign is applied here; it puts both zeros at 0 Hz, and
    // the gain at half the sample rate is g.
    return {g * b1 / 2.0, -g * b1, g * b1 / 2.0, 1.0 + alpha, -2.0 * w.cosine, 1.0 - alpha};
}

BiquadCoefficients BiquadCookbook::updateBandPassCoefficients() const
{
    Angle const w = angle();
    double const alpha = w.sine / (2.0 * Q);
    double const g = linearGain();
    return {g * alpha, 0.0, -g * alpha, 1.0 + alpha, -2.0 * w.cosine, 1.0 - alpha};
}

BiquadCoefficients BiquadCookbook::updateBandPassPeakCoefficients() const
{
    Angle const w = angle();
    double const alpha = w.sine / (2.0 * Q);
    double const g = linearGain();
    // sin w0 / 2 equals Q·alpha, so this is the band-pass above times Q.
    return {g * w.sine / 2.0, 0.0, -g * w.sine / 2.0, 1.0 + alpha, -2.0 * w.cosine, 1.0 - alpha};
}

BiquadCoefficients BiquadCookbook::updateNotchCoefficients() const
{
    Angle const w = angle();
    double const alpha = w.sine / (2.0 * Q);
    double const g = linearGain();
    // The zeros lie on the unit circle at ±w0, which makes the response 0 there; g scales the
    // rest.
    return {g, -2.0 * g * w.cosine, g, 1.0 + alpha, -2.0 * w.cosine, 1.0 - alpha};
}

BiquadCoefficients BiquadCookbook::updatePeakingEQCoefficients() const
{
    Angle const w = angle();
    double const alpha = w.sine / (2.0 * Q);
    // Dividing by 40 gives the square root of the linear gain. At w0 the response is
    // (alpha·A)/(alpha/A) = A²: for 6 dB, A = 1.4125 and A² = 1.995.
    double const A = std::pow(10.0, gain / 40.0);
    return {1.0 + alpha * A, -2.0 * w.cosine, 1.0 - alpha * A, 1.0 + alpha / A, -2.0 * w.cosine, 1.0 - alpha / A};
}

// The shelves' 2·√A·α with α = (sin w0 / 2)·√|(A + 1/A)(1/S − 1) + 2|.
BiquadCoefficients BiquadCookbook::updateLowShelfCoefficients() const
{
    Angle const w = angle();
    double const A = std::pow(10.0, gain / 40.0);
    // Q is the slope here. Above 1 it can turn the radicand negative: with A + 1/A = 4 and a slope
    // of 4 it is 4·(−0.75) + 2 = −1, and fabs keeps the root from becoming NaN.
    double const alpha = w.sine / 2.0 * std::sqrt(std::fabs((A + 1.0 / A) * (1.0 / Q - 1.0) + 2.0));
    double const k = 2.0 * std::sqrt(A) * alpha;
    double const c = w.cosine;
    // The response is A² at 0 Hz and 1 at half the sample rate.
    return {A * ((A + 1.0) - (A - 1.0) * c + k), 2.0 * A * ((A - 1.0) - (A + 1.0) * c), A * ((A + 1.0) - (A - 1.0) * c - k),
            (A + 1.0) + (A - 1.0) * c + k,       -2.0 * ((A - 1.0) + (A + 1.0) * c),   (A + 1.0) + (A - 1.0) * c - k};
}

BiquadCoefficients BiquadCookbook::updateHighShelfCoefficients() const
{
    Angle const w = angle();
    double const A = std::pow(10.0, gain / 40.0);
    double const alpha = w.sine / 2.0 * std::sqrt(std::fabs((A + 1.0 / A) * (1.0 / Q - 1.0) + 2.0));
    double const k = 2.0 * std::sqrt(A) * alpha;
    double const c = w.cosine;
    // The low shelf with the sign of c and of both middle terms flipped, which moves the A² to
    // half the sample rate and the 1 to 0 Hz.
    return {A * ((A + 1.0) + (A - 1.0) * c + k), -2.0 * A * ((A - 1.0) + (A + 1.0) * c), A * ((A + 1.0) + (A - 1.0) * c - k),
            (A + 1.0) - (A - 1.0) * c + k,       2.0 * ((A - 1.0) - (A + 1.0) * c),     (A + 1.0) - (A - 1.0) * c - k};
}

void BiquadCookbook::updateBiquadCookbook()
{
    switch (type)
    {
    case Type::DoubleShelving:
        coefficients = HLShelf::ComputeTaps(shelving, samplerate);
        return;
    case Type::LowPass:
        coefficients = updateLowPassCoefficients();
        return;
    case Type::HighPass:
        coefficients = updateHighPassCoefficients();
        return;
    case Type::BandPass:
        coefficients = updateBandPassCoefficients();
        return;
    case Type::BandPassPeak:
        coefficients = updateBandPassPeakCoefficients();
        return;
    case Type::Notch:
        coefficients = updateNotchCoefficients();
        return;
    case Type::AllPass:
    {
        Angle const w = angle();
        double const alpha = w.sine / (2.0 * Q);
        // The numerator is the denominator in reverse order, so the magnitude is 1 at every
        // frequency and only the phase changes.
        coefficients = BiquadCoefficients(1.0 - alpha, -2.0 * w.cosine, 1.0 + alpha, 1.0 + alpha, -2.0 * w.cosine,
                                          1.0 - alpha);
        return;
    }
    case Type::PeakingEQ:
        coefficients = updatePeakingEQCoefficients();
        return;
    case Type::LowShelf:
        coefficients = updateLowShelfCoefficients();
        return;
    case Type::HighShelf:
        coefficients = updateHighShelfCoefficients();
        return;
    case Type::Gain:
        coefficients = BiquadCoefficients(linearGain(), 0.0, 0.0, 1.0, 0.0, 0.0);
        return;
    default:
        // Copies the shared section, so later resets of it do not reach this object. Values
        // without an enumerator end here too.
        coefficients = BiquadCoefficients::CreatePassThrough();
        return;
    }
}

} // namespace zsp
