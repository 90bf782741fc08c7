/*
 * Turns a filter request (order, edge frequencies, ripples, sample rate, type and topology) into a
 * cascade of second-order sections. DigitalFilterDesigner resolves names through two keyword maps
 * and picks a family, whose DigitalDesign hands RunDesignChain a callback that fills in the analog
 * prototype. The chain prewarps the edges, moves the prototype to state space, shifts it to the
 * wanted band, applies the bilinear transform and factors the result into sections.
 */
#include "filterdesign/ZspFilterDesigner.h"

#include "common/ZspExceptions.h"
#include "filterdesign/ZspDesignChain.h"
#include "filterdesign/ZspEllipticDesign.h"
#include "filterdesign/ZspZp2SOS.h"
#include "filterdesign/ZspZp2SS.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zsp
{

using FilterType = DigitalFilterDesignBase::FilterType;

// ---- keyword maps ----

StringMap<FilterType> const& DigitalFilterDesignBase::getDigitalFilterTypeMap()
{
    // The language runs this initialiser once, on the first call, even with several threads, and
    // the returned reference stays valid until program exit.
    static StringMap<FilterType> const map = [] {
        StringMap<FilterType> m;
        m.Add(FilterType::LowPass, {"lowpass"});
        m.Add(FilterType::HighPass, {"highpass"});
        m.Add(FilterType::BandPass, {"bandpass"});
        m.Add(FilterType::BandStop, {"bandstop"});
        return m;
    }();
    return map;
}

FilterType DigitalFilterDesignBase::GetDigitalFilterType(String const& name)
{
    return getDigitalFilterTypeMap().GetValueOrThrow(name, "invalid filter type : ",
                                                     SourceLineInfo("ZspDigitalFilterDesign", 39));
}

StringMap<DigitalFilterDesigner::AnalogFilterTopology> const& DigitalFilterDesigner::getAnalogFilterTopologyMap()
{
    static StringMap<AnalogFilterTopology> const map = [] {
        StringMap<AnalogFilterTopology> m;
        m.Add(AnalogFilterTopology::Butterworth, {"butterworth"});
        m.Add(AnalogFilterTopology::Chebyshev1, {"chebyshev1", "chebyshevType1", "chebyshev 1", "chebyshev-1"});
        m.Add(AnalogFilterTopology::Chebyshev2, {"chebyshev2", "chebyshevType2", "chebyshev 2", "chebyshev-2"});
        m.Add(AnalogFilterTopology::Bessel, {"bessel"});
        m.Add(AnalogFilterTopology::Elliptic, {"elliptic", "cauer"});
        return m;
    }();
    return map;
}

DigitalFilterDesigner::AnalogFilterTopology DigitalFilterDesigner::GetAnalogFilterTopology(String const& name)
{
    return getAnalogFilterTopologyMap().GetValueOrThrow(name, "invalid filter topology : ",
                                                        SourceLineInfo("ZspFilterDesigner", 44));
}

// ---- front end ----

CascadeCoefficients DigitalFilterDesigner::DigitalDesign(unsigned n, double f1, double f2, double Rp, double Rs,
                                                         double fs, FilterType const& type,
                                                         AnalogFilterTopology const& topology)
{
    // An exception from a family does not reach the caller; control falls through to the
    // one-section cascade below. Elliptic with n = 25, Rp = 3 and Rs = 4, for instance, is refused
    // with FilterOrderTooLarge and ends there.
    try
    {
        switch (topology)
        {
        case AnalogFilterTopology::Chebyshev1:
            return Chebyshev1Design::DigitalDesign(n, f1, f2, Rp, fs, type);
        case AnalogFilterTopology::Chebyshev2:
            return Chebyshev2Design::DigitalDesign(n, f1, f2, Rs, fs, type);
        case AnalogFilterTopology::Bessel:
            return BesselDesign::DigitalDesign(n, f1, f2, fs, type);
        case AnalogFilterTopology::Elliptic:
            // Holds Rs at least 1 above Rp, so that k1 = ep / es stays below 1, as the square root
            // in ellipdeg requires. Rp = 3 with Rs = 2 is designed with Rs = 4.
            return EllipticDesign::DigitalDesign(n, f1, f2, Rp, std::max(Rs, Rp + 1.0), fs, type);
        // Butterworth has no case of its own and arrives here.
        default:
            return ButterworthDesign::DigitalDesign(n, f1, f2, fs, type);
        }
    }
    catch (...)
    {
    }
    CascadeCoefficients passThrough;
    passThrough.SetNumCascades(1);
    return passThrough;
}

CascadeCoefficients DigitalFilterDesigner::DigitalDesign(unsigned n, double f1, double f2, double Rp, double Rs,
                                                         double fs, String const& typeName,
                                                         String const& topologyName)
{
    // Both lookups run outside the try block of the enum overload, so an unknown name throws to
    // the caller, unlike a failed design.
    FilterType const type = DigitalFilterDesignBase::GetDigitalFilterType(typeName);
    AnalogFilterTopology const topology = GetAnalogFilterTopology(topologyName);
    return DigitalDesign(n, f1, f2, Rp, Rs, fs, type, topology);
}

double DigitalFilterDesigner::Prewarp(double f, double fs)
{
    // The negated comparison also refuses NaN, for which fs > 0.0 is false.
    if (!(fs > 0.0) || !std::isfinite(fs))
        throw Exception("invalid sample rate", ZSP_HERE);
    // Below the Nyquist frequency of the actual rate: at or above it the tangent leaves its
    // principal branch.
    double const highest = std::min(22050.0, 0.999 * 0.5 * fs);
    // std::clamp needs its lower bound not to exceed the upper one. At fs = 10, highest is 4.995,
    // so the lower bound drops from 10 to 4.995 as well.
    double const clamped = std::clamp(f, std::min(10.0, highest), highest);
    double const W = 2.0 * clamped / fs;
    // The factor 4 is twice the 2.0 that RunDesignChain gives Bilinear::transform, which is what
    // brings the edge back to f; change them together. With fs = 48000 and f = 12000, W is 0.5 and
    // the result 4·tan(π/4) = 4.
    return 4.0 * std::tan(std::numbers::pi * W / 2.0);
}

namespace filterdesign
{

CascadeCoefficients RunDesignChain(unsigned n, double f1, double f2, double fs, FilterType type,
                                   std::function<void(Prototype&)> const& makePrototype, bool exactZeros)
{
    double const u1 = DigitalFilterDesigner::Prewarp(f1, fs);
    double Wo = u1;
    double Bw = 0.0;
    bool const band = type == FilterType::BandPass || type == FilterType::BandStop;
    if (band)
    {
        double const u2 = DigitalFilterDesigner::Prewarp(f2, fs);
        double const lo = std::min(u1, u2);
        double hi = std::max(u1, u2);
        // Equal edges would give zero bandwidth, and the clamp can create them: 5 and 8 are both
        // raised to 10. With lo = hi = 4, hi becomes 4.04, Wo about 4.02 and Bw 0.04.
        if (lo == hi)
            hi *= 1.01;
        Wo = std::sqrt(lo * hi);
        Bw = hi - lo;
    }
    // Order 0 must return before makePrototype, since the elliptic one divides by N. Prewarp has
    // already run, so a bad sample rate still throws here.
    if (n == 0)
    {
        CascadeCoefficients passThrough;
        passThrough.SetNumCascades(1);
        return passThrough;
    }

    Prototype prototype;
    makePrototype(prototype);

    Matrix<double> A;
    Matrix<double> B;
    Matrix<double> C;
    double D = 0.0;
    ZeroPoleGainToStateSpace::Process(A, B, C, D, prototype.zeros, prototype.poles, prototype.gain);
    switch (type)
    {
    case FilterType::HighPass:
        DigitalFilterDesign<double>::lp2Hp(A, B, C, D, Wo);
        break;
    case FilterType::BandPass:
        DigitalFilterDesign<double>::lp2Bp(A, B, C, D, Wo, Bw);
        break;
    case FilterType::BandStop:
        DigitalFilterDesign<double>::lp2Bs(A, B, C, D, Wo, Bw);
        break;
    default:
        // Scaling A and B alone replaces s by s / Wo, because C(sI - Wo·A)⁻¹·Wo·B equals C((s/Wo)I
        // - A)⁻¹B. C and D therefore stay as they are.
        A = A * Wo;
        B = B * Wo;
        break;
    }
    Bilinear::transform(A, B, C, D, 2.0);
    ZeroPoleGain zpk = DigitalFilterDesign<double>::stateSpaceToZeroPole(A, B, C, D, 1.0);
    // An all-pole low-pass has its digital zeros repeated at z = -1, and numerical root finding
    // tends to scatter repeated roots. buttzeros therefore works from n, type and the prewarped
    // Wo; the gain is not passed to it.
    if (exactZeros)
        ButterworthDesign::buttzeros(zpk.zeros, n, Wo, type);
    return ZeroPoleGainToSecondOrderSection::Zp2Cascades(zpk.zeros, zpk.poles, zpk.gain);
}

} // namespace filterdesign

// ---- families ----

CascadeCoefficients ButterworthDesign::DigitalDesign(unsigned n, double f1, double f2, double fs,
                                                     FilterType const& type)
{
    // Only the poles are filled in here; gain and zeros keep the values a Prototype starts with.
    return filterdesign::RunDesignChain(
        n, f1, f2, fs, type, [n](filterdesign::Prototype& p) { GetPoles(p.poles, n); }, true);
}

CascadeCoefficients Chebyshev1Design::DigitalDesign(unsigned n, double f1, double f2, double Rp, double fs,
                                                    FilterType const& type)
{
    return filterdesign::RunDesignChain(
        n, f1, f2, fs, type, [n, Rp](filterdesign::Prototype& p) { GetPoles(p.gain, p.poles, n, Rp); }, true);
}

CascadeCoefficients Chebyshev2Design::DigitalDesign(unsigned n, double f1, double f2, double Rs, double fs,
                                                    FilterType const& type)
{
    // This prototype brings zeros of its own that have to survive the chain, hence false for
    // exactZeros.
    return filterdesign::RunDesignChain(
        n, f1, f2, fs, type,
        [n, Rs](filterdesign::Prototype& p) { GetPolesAndZeros(p.gain, p.zeros, p.poles, n, Rs); }, false);
}

CascadeCoefficients BesselDesign::DigitalDesign(unsigned n, double f1, double f2, double fs, FilterType const& type)
{
    return filterdesign::RunDesignChain(
        n, f1, f2, fs, type,
        [n](filterdesign::Prototype& p) { BesselDesignHelper::GetPolesAndZeros(p.gain, p.zeros, p.poles, n); },
        false);
}

CascadeCoefficients EllipticDesign::DigitalDesign(unsigned n, double f1, double f2, double Rp, double Rs, double fs,
                                                  FilterType const& type)
{
    // Rs is passed on as given. The margin over Rp is added only in DigitalFilterDesigner, so a
    // direct caller has to keep Rs above Rp and be ready for the exceptions of ellipap2.
    return filterdesign::RunDesignChain(
        n, f1, f2, fs, type,
        [n, Rp, Rs](filterdesign::Prototype& p) { GetPolesAndZeros(p.gain, p.zeros, p.poles, n, Rp, Rs); }, false);
}

} // namespace zsp
