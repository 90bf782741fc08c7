// Near-field compensation of higher-order ambisonics. A point source at distance r rendered over
// loudspeakers at radius R: every component of order n is filtered by F_n(s; r) / F_n(s; R), with
// F_n(s; d) = Σ_k (n+k)! / ((n−k)! k!) (c / (2 d s))^k and c = 343.2 m/s. At low frequencies the
// filter of order n has the gain (R/r)^n, at the Nyquist frequency exactly 1.
//
// - NFCHoaFilterModeling: the digital filter of one order (bilinear transform without
//   prewarping, as biquad sections). Orders above 40 have no root table: their filter is flat.
// - NFCHoaFilterBank: one cross-faded cascade per order 1..N, all fed by one mono signal.
// - NFCHoaHighPass: a Butterworth high-pass of order n whose cut-off follows the source distance;
//   NFCHoaHighPassFilterBank: one per order 1..N. Designed in closed form: a distance change
//   allocates nothing.
//
// Distances and radii below 0.2 m (and values that are not numbers) are stored as 0.2 m.
// Threads: as every processor (see zsp::AudioProcessorWithOscInAudioInterrupt); no lock.
#pragma once

#include "containers/ZspVector.h"
#include "dsp/ZspAudioProcessorWithOscInAudioInterrupt.h"
#include "dsp/ZspBiquadCoefficients.h"
#include "dsp/ZspFadedFilters.h"

#include <memory>
#include <vector>

namespace Vorta
{

namespace NFCHoa
{
inline constexpr double SpeedOfSound = 343.2;  // m/s
inline constexpr double MinimumDistance = 0.2; // m
// max(d, 0.2); a value that is not a number gives 0.2.
double ClampDistance(double metres) noexcept;
// Whether a stored distance stays for a new one: equal within a relative 1e-9 (a rotation of the
// scene changes a position's length in its last bits, which must not redesign the filters).
bool SameDistance(double stored, double metres) noexcept;
// A Butterworth high-pass of that order at that cut-off (Hz) and rate, in closed form into
// `sections`, which must hold ceil(order/2) of them: the general filter designer's filter (its
// cut-off clamped to 10 Hz .. min(22050 Hz, 0.999 · rate / 2), bilinear transform with
// prewarping, the first-order section first, then the pairs from the most to the least damped),
// each section of gain 1 at the Nyquist frequency. Allocates nothing. Order 0: nothing.
void DesignButterworthHighPass(zsp::CascadeCoefficients& sections, unsigned int order, double cutoff,
                               double samplerate) noexcept;
// k · c / (2π d) Hz, k = 1.048 n + 0.746 (3-D), 0.9942727273 n + 0.4176 (2-D), 0 otherwise.
double HighPassCutoff(unsigned int order, unsigned int dimension, double distance) noexcept;
} // namespace NFCHoa

class NFCHoaFilterModeling
{
public:
    explicit NFCHoaFilterModeling(unsigned int order);

    // Resizes to 3·ceil(n/2) and fills the sections for the scale x = 4 fs d / c.
    void computeSecondOrderCoefficients(zsp::Vector<double>& sections, double scale) const;
    // Section i: numerator zeros[3i..3i+2], denominator poles[3i..3i+2].
    void updateCascadeTaps(zsp::Vector<double> const& poles, zsp::Vector<double> const& zeros);
    // Stores the clamped distance and its scale; marks the zeros dirty when it changed (beyond
    // NFCHoa::SameDistance).
    void setSourceDistance(double metres);
    // The same for the loudspeaker radius and the poles.
    void setSpeakerRadius(double metres);
    // Both scales from the rate; both dirty.
    void setSamplerate(double rate);
    // Recomputes what is dirty; true when the cascade changed.
    bool update();

    unsigned int order;
    bool zerosDirty = true;
    bool polesDirty = true;
    double sourceDistance = 1.0;
    double speakerRadius = 1.5;
    double samplerate = 44100.0;
    double sourceScale = 0.0;
    double speakerScale = 0.0;
    zsp::Vector<double> rootRealParts;
    zsp::Vector<double> rootSquaredMagnitudes;
    zsp::Vector<double> poleSections;
    zsp::Vector<double> zeroSections;
    zsp::CascadeCoefficients cascade;
};

class NFCHoaFilterBank : public zsp::AudioProcessorWithOscInAudioInterrupt
{
public:
    explicit NFCHoaFilterBank(unsigned int order);
    ~NFCHoaFilterBank() override;

    // Every model's dirty sections recomputed; each changed cascade cross-fades (ramped), every
    // cascade switches (at once).
    void updateFilters(zsp::Immediateness const& immediateness);
    // out[0] = in[0], out[i] = order i's filter of in[0].
    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;

    unsigned int GetOrder() const noexcept { return order; }
    // Every order's cascade at rest (zsp::FadedFilters::IsAtRest): silence in gives silence out.
    bool IsAtRest() noexcept;
    // Order 1..N.
    NFCHoaFilterModeling& GetModel(unsigned int n) { return *models[n]; }
    NFCHoaFilterModeling const& GetModel(unsigned int n) const { return *models[n]; }

protected:
    void setSamplerate(double samplerate) override;

private:
    unsigned int const order;
    std::vector<std::unique_ptr<NFCHoaFilterModeling>> models;  // slot 0 empty
    std::vector<std::unique_ptr<zsp::FadedCascade>> filters;     // slot 0 empty
};

class NFCHoaHighPass : public zsp::AudioProcessorWithOscInAudioInterrupt
{
public:
    NFCHoaHighPass(unsigned int order, unsigned int dimension);
    ~NFCHoaHighPass() override;

    // A Butterworth high-pass of the order at that cut-off, at this processor's rate
    // (NFCHoa::DesignButterworthHighPass). Allocates nothing.
    void updateTaps(double cutoff, zsp::Immediateness const& immediateness);
    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;
    // order 0: a copy.
    void process(float* out, float const* in, unsigned long frames);

    unsigned int GetOrder() const noexcept { return order; }
    zsp::CascadeCoefficients const& GetDesign() const noexcept { return design; }
    zsp::FadedCascade const& GetFilter() const noexcept { return filter; }
    bool IsAtRest() noexcept { return filter.IsAtRest(); }

    double distance = 1.0; // m, of the current design

protected:
    // A rate change redesigns the filter at once for the current distance.
    void setSamplerate(double samplerate) override;
    void setMaxBlockSize(unsigned int maxBlockSize) override;
    void clearState() override;

private:
    unsigned int const dimension;
    unsigned int const order;
    zsp::FadedCascade filter;
    zsp::CascadeCoefficients design;
};

class NFCHoaHighPassFilterBank : public zsp::AudioProcessorWithOscInAudioInterrupt
{
public:
    NFCHoaHighPassFilterBank(unsigned int order, unsigned int dimension);
    ~NFCHoaHighPassFilterBank() override;

    // out[0] = in[0]; out[i] = high-pass i of in[i].
    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;

    // Order 1..N.
    NFCHoaHighPass& GetHighPass(unsigned int n) { return *highPasses[n]; }
    // Every high-pass at rest.
    bool IsAtRest() noexcept;

protected:
    void setSamplerate(double samplerate) override;
    void setMaxBlockSize(unsigned int maxBlockSize) override;
    void clearState() override;

private:
    unsigned int const order;
    std::vector<std::unique_ptr<NFCHoaHighPass>> highPasses; // slot 0 empty
    // The high-passes run only while they are switched on: a bank that has not run since its
    // last clear holds nothing to clear.
    bool ranSinceClear = false;
};

} // namespace Vorta
