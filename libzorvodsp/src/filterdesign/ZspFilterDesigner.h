// IIR filter design from analog prototypes. Every family runs one chain: the band edges are
// prewarped for a bilinear transform at a sampling frequency of 2, the unit low-pass prototype
// (zeros, poles, gain) becomes a state-space model, is moved to the requested band, transformed
// to discrete time, brought back to zeros, poles and gain, and grouped into biquad sections.
#pragma once

#include "common/ZspString.h"
#include "containers/ZspStringMap.h"
#include "dsp/ZspBiquadCoefficients.h"
#include "filterdesign/ZspDigitalFilterDesign.h"
#include "math/ZspComplexArray.h"

#include <cstdint>

namespace zsp
{

class DigitalFilterDesigner
{
public:
    enum class AnalogFilterTopology : std::int32_t
    {
        Butterworth = 0,
        Chebyshev1 = 1,
        Chebyshev2 = 2,
        Bessel = 3,
        Elliptic = 4,
    };

    DigitalFilterDesigner() = delete;

    // "butterworth", "chebyshev1" (aliases "chebyshevType1", "chebyshev 1", "chebyshev-1"),
    // "chebyshev2" (…), "bessel", "elliptic" ("cauer"); any letter case, quoted or not. Throws
    // "invalid filter topology : " + the quoted name.
    static AnalogFilterTopology GetAnalogFilterTopology(String const& name);
    static StringMap<AnalogFilterTopology> const& getAnalogFilterTopologyMap();

    // Order n (band-pass and band-stop designs have 2n poles), band edges f1, f2 in Hz (f2 read
    // only for band-pass and band-stop), pass-band ripple Rp and stop-band attenuation Rs in dB,
    // sample rate fs. Never throws: any failure gives one pass-through section. Elliptic
    // designs raise Rs to at least Rp + 1; an unknown topology value designs a Butterworth.
    static CascadeCoefficients DigitalDesign(unsigned n, double f1, double f2, double Rp, double Rs, double fs,
                                             DigitalFilterDesignBase::FilterType const& type, AnalogFilterTopology const& topology);

    // The names are resolved first (type, then topology), and an unknown one throws.
    static CascadeCoefficients DigitalDesign(unsigned n, double f1, double f2, double Rp, double Rs, double fs,
                                             String const& typeName, String const& topologyName);

    // A band edge in Hz clamped to [10 Hz, min(22050 Hz, 0.999 × fs/2)] and mapped to the
    // analog frequency 4·tan(π·f/fs) whose bilinear image (sampling frequency 2) it is. Throws
    // "invalid sample rate" for an fs that is not positive and finite.
    static double Prewarp(double f, double fs);
};

// The family designs propagate their failures (the enumeration-based front end absorbs them).
// Order 0 gives one pass-through section.
class ButterworthDesign
{
public:
    ButterworthDesign() = delete;

    static CascadeCoefficients DigitalDesign(unsigned n, double f1, double f2, double fs, DigitalFilterDesignBase::FilterType const& type);

    // The n poles on the left half of the unit circle, counter-clockwise from just left of +i.
    static void GetPoles(ComplexArray<double>& poles, unsigned n);

    // The exact digital zeros: n at −1 (low-pass and unknown types), n at +1 (high-pass), n at +1
    // then n at −1 (band-pass), n pairs e^(±iω) with ω = 2·atan2(Wo, 4) (band-stop).
    static void buttzeros(ComplexArray<double>& zeros, unsigned n, double Wo, DigitalFilterDesignBase::FilterType const& type);
};

class Chebyshev1Design
{
public:
    Chebyshev1Design() = delete;

    static CascadeCoefficients DigitalDesign(unsigned n, double f1, double f2, double Rp, double fs,
                                             DigitalFilterDesignBase::FilterType const& type);
    // Ripple clamped to [0.01, 30] dB.
    static void GetPoles(double& gain, ComplexArray<double>& poles, unsigned n, double Rp);
    // The same zeros as ButterworthDesign::buttzeros.
    static ComplexArray<double> Cheb1zeros(unsigned n, double Wo, DigitalFilterDesignBase::FilterType const& type);
};

class Chebyshev2Design
{
public:
    Chebyshev2Design() = delete;

    static CascadeCoefficients DigitalDesign(unsigned n, double f1, double f2, double Rs, double fs,
                                             DigitalFilterDesignBase::FilterType const& type);
    // Attenuation clamped to [0.01, 240] dB; n poles and n (even n) or n − 1 (odd n) zeros.
    static void GetPolesAndZeros(double& gain, ComplexArray<double>& zeros, ComplexArray<double>& poles, unsigned n,
                                 double Rs);
};

class BesselDesignHelper
{
public:
    BesselDesignHelper() = delete;

    static constexpr unsigned kMaxOrder = 25;
    static constexpr unsigned kPoleTableSize = kMaxOrder * (kMaxOrder + 1) / 2;

    // Empties the zeros, sets the gain to 1 and fills the n poles of the table (none for n = 0).
    // Throws "Bessel filter order above 25" for a larger order, which has no table row.
    static void GetPolesAndZeros(double& gain, ComplexArray<double>& zeros, ComplexArray<double>& poles, unsigned n);

    static Complex<double> const poleTable[kPoleTableSize];
};

class BesselDesign
{
public:
    BesselDesign() = delete;

    static CascadeCoefficients DigitalDesign(unsigned n, double f1, double f2, double fs, DigitalFilterDesignBase::FilterType const& type);
};

} // namespace zsp
