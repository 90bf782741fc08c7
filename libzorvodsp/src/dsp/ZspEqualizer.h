// A small parametric equaliser: per channel a cascade of cookbook sections filtering through a
// cross-faded cascade, so that a change of a section either switches at once or cross-fades.
#pragma once

#include "common/ZspImmediateness.h"
#include "containers/ZspVector.h"
#include "dsp/ZspBiquadCookbook.h"
#include "dsp/ZspFadedFilters.h"
#include "dsp/ZspMultichannelProcessor.h"

namespace zsp
{

// One channel. A new equaliser passes its input unchanged (every section Null).
class MonoEqualizer : public AudioProcessorWithOscInAudioInterrupt
{
public:
    explicit MonoEqualizer(unsigned int numSections = 1);
    ~MonoEqualizer() override;

    // Clears, takes 44100 Hz (the owner sets the real rate afterwards) and makes every section
    // Null, 1000 Hz, Q 1, 0 dB, handing each change on with the given immediateness.
    void ResetToDefaults(Immediateness const& immediateness);
    // Sections kept or added (defaults, at this equaliser's rate); the new layout filters at once.
    void SetNumCascades(unsigned int numSections);
    unsigned int GetNumCascades() const noexcept { return static_cast<unsigned int>(sections.Size()); }
    // Copies every section's design into `coefficients` and hands them to the cascade.
    void updateFilterTaps(Immediateness const& immediateness);

    void Process(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs) override;
    // The block routine of the bank: the cross-faded cascade, replacing out.
    void Process(float* out, float const* in, unsigned long n);

    // Set fields directly, then call updateBiquadCookbook and updateFilterTaps.
    BiquadCookbook& GetSection(unsigned int index) noexcept { return *sections[index]; }
    FadedCascade const& GetCascade() const noexcept { return cascade; }
    FadedCascade& GetCascade() noexcept { return cascade; }
    CascadeCoefficients const& GetCoefficients() const noexcept { return coefficients; }

protected:
    // Redesigns every section at the new rate and cross-fades to the result.
    void setSamplerate(double samplerate) override;

private:
    Vector<BiquadCookbook*> sections;
    FadedCascade cascade;
    CascadeCoefficients coefficients;
};

// N channels of K sections each, set per channel and section (indices not checked).
class MultiEqualizer : public MultichannelProcessor<MonoEqualizer>
{
public:
    MultiEqualizer(unsigned int numChannels, unsigned int numSections);
    ~MultiEqualizer() override;

    void SetFilterType(unsigned int channel, unsigned int section, BiquadCookbook::Type const& type,
                       Immediateness const& immediateness);
    void SetFreq(unsigned int channel, unsigned int section, double hz, Immediateness const& immediateness);
    void SetQ(unsigned int channel, unsigned int section, double q, Immediateness const& immediateness);
    void SetdBGain(unsigned int channel, unsigned int section, double dB, Immediateness const& immediateness);

    MonoEqualizer& GetChannel(unsigned int channel) noexcept { return *processors[channel]; }

protected:
    // As many sections as channel 0 (1 without channels), all Null.
    MonoEqualizer* createNewProcessor() override;

private:
    template <typename Change>
    void change(unsigned int channel, unsigned int section, Immediateness const& immediateness, Change&& apply);
};

} // namespace zsp
