// The delay-set generator: N delay times between a minimum and a maximum, spread so that the
// delayed copies of a signal decorrelate well. The early reflections, the cluster and the late
// reverberation take their per-channel delays from it. A normalised sequence in [0, 1] is fixed
// with the number of delays (a list of pseudo-primes up to 16 delays, a seeded random walk
// above); every change of minimum, maximum, sum or distribution maps it through a power law
// whose exponent brings the mean position of the delays inside the interval close to the
// distribution. A plain computing object with its own OSC vocabulary; it processes no audio.
//
// Out-of-range values are limited, never refused. Numbers that are not finite are ignored by
// the setters and make a message unhandled, so the delays always stay finite.
#pragma once

#include "containers/ZspVector.h"
#include "osc/ZspOscInterface.h"

#include <chrono>

namespace Vorta
{

class Delgen : public zsp::OscInterface
{
public:
    using Milliseconds = std::chrono::duration<double, std::milli>;
    using Seconds = std::chrono::duration<double>;

    static constexpr Milliseconds DefaultMinimum{20.0};
    static constexpr Milliseconds DefaultMaximum{40.0};
    // The narrowest interval: 145 samples at 44.1 kHz.
    static constexpr double MinimumWidth = 145.0 / 44.1;
    static constexpr unsigned int MaximumNumDelays = 64;
    // Up to this many delays the set comes from the pseudo-prime list.
    static constexpr unsigned int NumPseudoPrimes = 16;

    // The editor's recommended time structure for a room of `roomSize` cubic metres (clamped to
    // 10-15000 for the early end) and a reverberation time, for a late network of `numChannels`
    // lines; the previous contents of the outputs are ignored. The two trailing values (the
    // editor's density slider ends) take no part in the result.
    static void RecommendedDelaysDistribution(unsigned int numChannels, double roomSize,
                                              Seconds const& reverberationTime, Milliseconds& earlyMin,
                                              Milliseconds& earlyMax, double& earlyDistribution,
                                              Milliseconds& clusterMin, Milliseconds& clusterMax,
                                              double& clusterDistribution, Milliseconds& reverbMin,
                                              double& reverbDensity, double, double);

    // The lowest and highest admissible late density for delays spread over `span`, and the
    // density recommended before it is held between them. Above 8 lines the bounds grow by
    // groups of eight lines.
    static double fdensFixed(double& lowest, double& highest, Seconds const& reverberationTime,
                             Milliseconds const& span, unsigned int numChannels, double scale);

    // The count is stored as given (owners pass 1 to 64); the distribution argument is not used:
    // a new generator starts at 0.5.
    Delgen(unsigned int numDelays, Milliseconds minimum, Milliseconds maximum, double distribution);
    ~Delgen() override = default;

    // Builds the normalised sequence and its mean for the current count; the delays are zeroed
    // until the next recalc.
    void init();
    // Maps the sequence onto [minimum, maximum] (widened to MinimumWidth first) into the delays
    // and their sum.
    void recalc();

    // Each returns the new delays (the generator's own list: copying it into a list of the same
    // size allocates nothing, so the audio thread can recompute delays).
    zsp::Vector<double> const& SetMinMax(Milliseconds minimum, Milliseconds maximum, double distribution);
    // The maximum follows from the wanted sum of the delays.
    zsp::Vector<double> const& SetMinSum(Milliseconds minimum, Milliseconds sum, double distribution);
    void SetSum(Milliseconds sum);
    // 0 gives 1 and anything above 64 gives 64; the distribution returns to 0.5.
    void SetNumDelays(unsigned int numDelays);
    // The OSC "/min" and "/max" rules: the bound is at least 1 ms and never crosses the other.
    void SetMinimum(Milliseconds minimum);
    void SetMaximum(Milliseconds maximum);
    void SetDistribution(double distribution);

    unsigned int GetNumDelays() const noexcept { return m_numDelays; }
    Milliseconds GetMinimum() const noexcept { return Milliseconds(m_minimum); }
    Milliseconds GetMaximum() const noexcept { return Milliseconds(m_maximum); }
    // The sum of the mapped values before they were clamped to the interval.
    Milliseconds GetSum() const noexcept { return Milliseconds(m_sum); }
    double GetDistribution() const noexcept { return m_distribution; }
    // N delays in ms, in non-decreasing order.
    zsp::Vector<double> const& GetDelays() const noexcept { return m_delays; }
    double GetMean() const noexcept { return m_mean; }

    // ---- OSC ----
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    // "/delay/number", "/min", "/max", "/sum", "/distr".
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;
    zsp::OscDocumentation GetOscDocumentation(bool withCommonMessages) const override;
    zsp::MaxMspDocumentation GetMaxMspDocumentation() const override;

private:
    // The maximum that makes the N mapped delays add up to about `sum`, then the common end of
    // SetSum and SetMinSum.
    void applyMaximumFromSum(double minimum, double sum, double distribution);

    unsigned int m_numDelays;
    double m_sum = 0.0;
    double m_minimum;
    double m_maximum;
    double m_distribution = 0.5;
    zsp::Vector<double> m_delays;
    zsp::Vector<double> m_sequence;
    zsp::Vector<unsigned int> m_selectionOrder;
    double m_mean = 0.0;
};

} // namespace Vorta
