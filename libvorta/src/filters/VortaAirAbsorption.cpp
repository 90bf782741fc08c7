#include "filters/VortaAirAbsorption.h"

#include <algorithm>
#include <cmath>

namespace Vorta
{

namespace
{

// The shelf's lower corner sits this factor below the roll-off frequency; with a middle gain of
// a thousandth of the high gain the step there is negligible, so the response is a single
// high shelf.
double const kLowerCornerRatio = std::sqrt(1000.0);
double const kMaximumRolloffDivisor = std::sqrt(10.0);

} // namespace

// ---- AirAbsorptionSecondOrder ----

AirAbsorptionSecondOrder::AirAbsorptionSecondOrder() : zsp::AudioProcessorWithOscInAudioInterrupt(1, 1)
{
    parameters.fh = kDefaultRolloffFrequency;
    parameters.fl = kDefaultRolloffFrequency / kLowerCornerRatio;
    addSubProcessor(shelf);
    Configure(kDefaultSamplerate, kDefaultMaxBlockSize, true);
    // A new filter starts on its design, not fading in from a pass-through.
    send(zsp::Immediateness::Immediate);
}

AirAbsorptionSecondOrder::~AirAbsorptionSecondOrder() = default;

double AirAbsorptionSecondOrder::HighGain(double metres, double rolloffFrequency) noexcept
{
    double const kilohertz = 0.001 * rolloffFrequency;
    return std::min(metres, kDistanceLimit) * 100.0 * -2e-5 * (kilohertz * kilohertz);
}

void AirAbsorptionSecondOrder::computeGains()
{
    parameters.Gh = HighGain(distance, parameters.fh);
    parameters.Gm = parameters.Gh * 0.001;
    parameters.G0 = 0.0;
    parameters.Gl = 0.0;
}

void AirAbsorptionSecondOrder::send(zsp::Immediateness const& immediateness)
{
    shelf.SetParameters(parameters, immediateness);
}

void AirAbsorptionSecondOrder::SetDistance(double metres, zsp::Immediateness const& immediateness)
{
    distance = std::abs(metres);
    computeGains();
    send(immediateness);
}

void AirAbsorptionSecondOrder::SetRolloffFrequency(double hertz, zsp::Immediateness const& immediateness)
{
    double const limit = GetSamplerate() / kMaximumRolloffDivisor;
    // A NaN takes the lower bound.
    double const f = !(hertz >= kMinimumRolloffFrequency) ? kMinimumRolloffFrequency : std::min(hertz, limit);
    parameters.fh = f;
    parameters.fl = f / kLowerCornerRatio;
    computeGains();
    send(immediateness);
}

void AirAbsorptionSecondOrder::setSamplerate(double /*samplerate*/)
{
    SetRolloffFrequency(parameters.fh, zsp::Immediateness::Ramped);
}

void AirAbsorptionSecondOrder::Process(float* output, float const* input, unsigned long numFrames)
{
    shelf.Process(output, input, numFrames);
}

void AirAbsorptionSecondOrder::Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs)
{
    if (!isChannelConnected(0) || inputs.GetNumChannels() == 0 || outputs.GetNumChannels() == 0)
    {
        Mute(outputs);
        return;
    }
    Process(outputs.GetChannel(0), inputs.GetChannel(0), inputs.GetNumSamples());
}

// ---- AirAbsorption ----

AirAbsorption::AirAbsorption(unsigned int /*unused*/) : zsp::AudioProcessorWithOscInAudioInterrupt(1, 1)
{
    addSubProcessor(filter);
    Configure(kDefaultSamplerate, kDefaultMaxBlockSize, true);
}

AirAbsorption::~AirAbsorption() = default;

void AirAbsorption::Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs)
{
    if (!isChannelConnected(0) || inputs.GetNumChannels() == 0 || outputs.GetNumChannels() == 0)
    {
        Mute(outputs);
        return;
    }
    filter.Process(outputs.GetChannel(0), inputs.GetChannel(0), inputs.GetNumSamples());
}

} // namespace Vorta
