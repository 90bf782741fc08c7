/*
 * Runs audio through a cascade of designed sections, per channel. A setting travels in three
 * stages: a field of a section changes, updateBiquadCookbook turns the fields into coefficients,
 * and updateFilterTaps copies the coefficients of the channel's sections into one set and hands it
 * to the cascade. The section list, the coefficient set and the cascade must therefore agree on
 * the number of sections. MultiEqualizer's setters run these stages for one section of one
 * channel.
 */
#include "dsp/ZspEqualizer.h"

namespace zsp
{

// ---- MonoEqualizer ----

MonoEqualizer::MonoEqualizer(unsigned int numSections)
    : AudioProcessorWithOscInAudioInterrupt(1, 1), cascade(numSections)
{
    // The set needs its slots before updateFilterTaps writes one per section.
    coefficients.SetNumCascades(numSections);
    sections.Reserve(numSections);
    for (unsigned int i = 0; i < numSections; ++i)
        sections.PushBack(new BiquadCookbook());
    updateFilterTaps(Immediateness::Immediate);
    ResetToDefaults(Immediateness::Immediate);
    addSubProcessor(cascade);
}

MonoEqualizer::~MonoEqualizer()
{
    // The list holds raw pointers made with new here and in SetNumCascades, so this class has to
    // delete them.
    sections.DeleteAllElements();
}

void MonoEqualizer::ResetToDefaults(Immediateness const& immediateness)
{
    Clear();
    SetSamplerate(44100.0);
    for (BiquadCookbook* section : sections)
    {
        // The type goes first, so the frequency, Q and gain steps below are designed as Null and
        // never as the old type with half-reset settings. Sections later in the list keep their
        // old design until their turn.
        section->type = BiquadCookbook::Type::Null;
        section->updateBiquadCookbook();
        updateFilterTaps(immediateness);
        section->frequency = 1000.0;
        section->updateBiquadCookbook();
        updateFilterTaps(immediateness);
        section->Q = 1.0;
        section->updateBiquadCookbook();
        updateFilterTaps(immediateness);
        section->gain = 0.0;
        section->updateBiquadCookbook();
        updateFilterTaps(immediateness);
    }
}

void MonoEqualizer::SetNumCascades(unsigned int n)
{
    unsigned long const k = sections.Size();
    if (n > k)
    {
        sections.Reserve(n);
        for (unsigned long i = k; i < n; ++i)
        {
            auto* section = new BiquadCookbook();
            // A new section starts at its own default rate; without the redesign its coefficients
            // would not match the rate of the sections already present.
            if (section->samplerate != GetSamplerate())
            {
                section->SetSamplerateField(GetSamplerate());
                section->updateBiquadCookbook();
            }
            sections.PushBack(section); // cannot throw: reserved
        }
    }
    else if (n < k)
    {
        // Going from 4 sections to 2 deletes indices 2 and 3, so references obtained from
        // GetSection for those dangle afterwards. Sections 0 and 1 keep their settings.
        for (unsigned long i = n; i < k; ++i)
        {
            delete sections[i];
            sections[i] = nullptr;
        }
        sections.Resize(n);
    }
    // Both counts change before updateFilterTaps runs, since it writes a slot for each section and
    // then passes the whole set to the cascade.
    coefficients.SetNumCascades(n);
    cascade.SetNumCascades(n);
    if (cascade.GetNumCascades() > 0)
        cascade.SetCoefficients(coefficients, Immediateness::Immediate);
    updateFilterTaps(Immediateness::Immediate);
}

void MonoEqualizer::updateFilterTaps(Immediateness const& immediateness)
{
    for (unsigned long i = 0; i < sections.Size(); ++i)
        coefficients.SetCascade(i, sections[i]->coefficients);
    // With no sections there is nothing to hand over, and the cascade is left alone.
    if (cascade.GetNumCascades() > 0)
        cascade.SetCoefficients(coefficients, immediateness);
}

void MonoEqualizer::setSamplerate(double rate)
{
    for (BiquadCookbook* section : sections)
    {
        // Sections already at this rate keep their design, but the taps are still handed on below.
        if (section->samplerate == rate)
            continue;
        section->SetSamplerateField(rate);
        section->updateBiquadCookbook();
    }
    updateFilterTaps(Immediateness::Ramped);
}

void MonoEqualizer::Process(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs)
{
    cascade.Process(outputs, inputs);
}

void MonoEqualizer::Process(float* out, float const* in, unsigned long n)
{
    cascade.processBlock(out, in, n, ProcessingMode::kReplacing);
}

// ---- MultiEqualizer ----

MultiEqualizer::MultiEqualizer(unsigned int numChannels, unsigned int numSections)
    : MultichannelProcessor<MonoEqualizer>(numChannels)
{
    // A virtual call made during the base constructor cannot reach this class's
    // createNewProcessor, so the section count is set here, once the channels exist.
    for (MonoEqualizer* channel : processors)
        channel->SetNumCascades(numSections);
}

MultiEqualizer::~MultiEqualizer() = default;

MonoEqualizer* MultiEqualizer::createNewProcessor()
{
    // Copying channel 0's count keeps a later channel in step with the others, so a section index
    // valid there is valid in the new one too.
    return new MonoEqualizer(processors.IsEmpty() || processors[0] == nullptr ? 1u : processors[0]->GetNumCascades());
}

template <typename Change>
void MultiEqualizer::change(unsigned int channel, unsigned int section, Immediateness const& immediateness,
                            Change&& apply)
{
    MonoEqualizer& equalizer = *processors[channel];
    BiquadCookbook& cookbook = equalizer.GetSection(section);
    // The order matters: the redesign reads the field just set, and updateFilterTaps copies the
    // redesigned coefficients. SetFreq(1, 2, 500.0, ...) alters only the third section of the
    // second channel, though that channel's whole set is handed on again.
    apply(cookbook);
    cookbook.updateBiquadCookbook();
    equalizer.updateFilterTaps(immediateness);
}

void MultiEqualizer::SetFilterType(unsigned int channel, unsigned int section, BiquadCookbook::Type const& type,
                                   Immediateness const& immediateness)
{
    change(channel, section, immediateness, [&](BiquadCookbook& c) { c.type = type; });
}

void MultiEqualizer::SetFreq(unsigned int channel, unsigned int section, double hz, Immediateness const& immediateness)
{
    change(channel, section, immediateness, [&](BiquadCookbook& c) { c.frequency = hz; });
}

void MultiEqualizer::SetQ(unsigned int channel, unsigned int section, double q, Immediateness const& immediateness)
{
    change(channel, section, immediateness, [&](BiquadCookbook& c) { c.Q = q; });
}

void MultiEqualizer::SetdBGain(unsigned int channel, unsigned int section, double dB, Immediateness const& immediateness)
{
    change(channel, section, immediateness, [&](BiquadCookbook& c) { c.gain = dB; });
}

} // namespace zsp
