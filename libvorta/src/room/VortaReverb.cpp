#include "room/VortaReverb.h"

#include "common/ZspExceptions.h"
#include "common/ZspStringFormatting.h"
#include "dsp/ZspHLShelf.h"
#include "dsp/ZspIppBiquadKernel.h"
#include "osc/ZspCommonPatterns.h"
#include "osc/ZspOscBundle.h"
#include "osc/ZspOscDocumentation.h"
#include "osc/ZspOscIndexMatching.h"
#include "osc/ZspOscMessage.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <locale>
#include <ostream>
#include <sstream>
#include <string>

namespace Vorta
{

namespace
{

using Milliseconds = Reverb::Milliseconds;

constexpr double kDecayRampTime = 500.0;       // ms, the decay-time ramp's time constant
constexpr double kInputGainRampTime = 50.0;    // ms
constexpr double kShortestDecayRampTime = 500.0;
constexpr double kLongestDecayRampTime = 5000.0;
constexpr double kFallingDecayRampTime = 50.0; // a shorter decay is taken quickly
constexpr double kDecayChangeThreshold = 0.01; // s: smaller changes keep the ramp's target
constexpr double kLongestLineForGains = 1.5;   // s
// The loss per pass with infinite set: practically lossless, still decaying.
constexpr double kInfiniteDecayRate = 1e-8;
// Attenuations per pass are limited here: beyond it a line is silent after one pass anyway, and
// the shelf's band ratios stay finite for any decay settings.
constexpr double kLargestAttenuation = -200.0; // dB
// A line never keeps less energy per pass than its filter's largest attenuation lets through.
// Counted from the unlimited attenuation (900 dB for a 1.5 s line at tr0 = 0.1 s), the input
// gain that compensates it would reach 1e45 and overflow the single-precision network.
constexpr double kSmallestEnergyPerPass = 1e-20; // 10^(kLargestAttenuation / 10)
// The input gain vanishes only for decay times of the order of 1e12 s; kept above this, the
// normalised output stays finite.
constexpr double kSmallestInputGain = 1e-6;
// The line shelves run on single-precision taps. Their low band rests on the denominator sum
// D = 1 + a1 + a2, about 4·tan(π·fl/fs)·tan(π·fh/fs) for low crossovers, smaller still where the
// low band keeps far more than the middle (the shelf's poles move down by the square root of the
// band ratio). The rounding of the taps and of the recursion's sums, up to 2^-24·(Σ|a| + Σ|b|/gl)
// relative, weighs on it: for slowly varying signals it moves the low band's gain gl per pass by
// up to that over D, tenths of a dB at fl = fh = 10 Hz. A line's crossovers are raised together
// (at most to fs/4) until that bound, as a logarithmic gain, is at most 5 % of the low band's loss
// per pass: the bound is pessimistic by about three, so a low band decaying in up to 10 s keeps
// its time within about 2 %. A longer low band is held to the error allowed a 10-s band: at 100 s
// its time is within about a sixth, and at any time the loop never gains (below). So crossovers
// from 50 Hz and 1 kHz up, with decay times from 0.3 s to the longest, never move.
constexpr double kShelfAccuracy = 0.05;
constexpr double kAccurateDecayTime = 10.0; // s
constexpr double kHighestRaisedCrossoverPerRate = 0.25;
// Whatever the taps, the gain of a line's shelf as they realise it (DC and Nyquist, and the
// band gains) stays at or below this, 16 float roundings of 1 below unity to cover the rounding
// of the recursion and of the mixing on the loop's noise-like signals: where the taps would let
// the loop gain, the shelf is lowered as a whole (its global gain); taps that misplace the
// denominator sum by more than a tenth (or are unstable) are replaced by the middle band's gain.
constexpr double kLargestLoopGain = 1.0 - 0x1p-20;
constexpr double kLargestDenominatorError = 0.1;

// Largest of the DC and Nyquist gains of the single-precision taps of `shelf`; infinity when
// those taps misplace the low band (denominator sum) by more than kLargestDenominatorError or
// are not stable.
double RealisedPeakGain(zsp::HLShelf::Parameters const& shelf, double samplerate)
{
    zsp::BiquadCoefficients const exact = zsp::HLShelf::ComputeTaps(shelf, samplerate).WithNormalizedDenominator();
    float taps[6];
    zsp::IppBiquadKernel::WriteTaps(taps, exact);
    double const b0 = taps[0], b1 = taps[1], b2 = taps[2], a1 = taps[4], a2 = taps[5];
    double const sum = 1.0 + exact.a1 + exact.a2;
    double const realisedSum = 1.0 + a1 + a2;
    bool const stable = std::abs(a2) < 1.0 && std::abs(a1) < 1.0 + a2;
    if (!stable || !(std::abs(realisedSum - sum) <= kLargestDenominatorError * sum))
        return std::numeric_limits<double>::infinity();
    double const dc = std::abs(b0 + b1 + b2) / realisedSum;
    double const nyquist = std::abs(b0 - b1 + b2) / (1.0 - a1 + a2);
    return std::max(dc, nyquist);
}

// The shelf of a line of `seconds`: crossovers raised where the single-precision taps would
// misplace the low band (kShelfAccuracy), then its global gain lowered where needed so that the
// loop never gains (kLargestLoopGain).
zsp::HLShelf::Parameters LineShelf(double Gl, double Gm, double Gh, double fl, double fh, double seconds,
                                   double samplerate)
{
    zsp::HLShelf::Parameters shelf;
    shelf.G0 = 0.0, shelf.Gl = Gl, shelf.Gm = Gm, shelf.Gh = Gh, shelf.fl = fl, shelf.fh = fh;
    double const loss = std::max(-Gl, 60.0 * seconds / kAccurateDecayTime) / (20.0 / std::log(10.0));
    double const highest = kHighestRaisedCrossoverPerRate * samplerate;
    double const low = std::pow(10.0, Gl / 20.0);
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        zsp::BiquadCoefficients const c = zsp::HLShelf::ComputeTaps(shelf, samplerate).WithNormalizedDenominator();
        double const sum = 1.0 + c.a1 + c.a2;
        double const bias = std::log1p(0x1p-24 *
                                       (1.0 + std::abs(c.a1) + std::abs(c.a2) +
                                        (std::abs(c.b0) + std::abs(c.b1) + std::abs(c.b2)) / low) /
                                       sum);
        double const top = std::max(shelf.fl, shelf.fh);
        if (!(bias > kShelfAccuracy * loss) || top >= highest)
            break;
        // D grows about as the square of the crossovers.
        double const raise = std::min(std::sqrt(bias / (kShelfAccuracy * loss)), highest / top);
        shelf.fl *= raise;
        shelf.fh *= raise;
    }
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        double const realised = RealisedPeakGain(shelf, samplerate);
        if (!std::isfinite(realised))
        {
            // Taps that cannot hold the shape: the line takes its middle band's gain alone.
            shelf.G0 = Gm, shelf.Gl = 0.0, shelf.Gm = 0.0, shelf.Gh = 0.0;
            continue;
        }
        double const intended = std::pow(10.0, (shelf.G0 + std::max({shelf.Gl, shelf.Gm, shelf.Gh})) / 20.0);
        double const peak = std::max(realised, intended);
        if (peak <= kLargestLoopGain)
            return shelf;
        shelf.G0 += 20.0 * std::log10(kLargestLoopGain / peak) - 1e-6;
    }
    return shelf;
}

double ClampFrequency(double hertz) { return std::clamp(hertz, Reverb::kMinimumFrequency, Reverb::kMaximumFrequency); }

} // namespace

// ---- Parameters ----

void Reverb::Parameters::Print(std::ostream& stream) const
{
    zsp::String const newLine = zsp::String::NewLine();
    stream << "tr0  = " << tr0 << " sec" << newLine.GetStdString();
    stream << "trl  = " << trl << newLine.GetStdString();
    stream << "trm  = " << trm << newLine.GetStdString();
    stream << "trh  = " << trh << newLine.GetStdString();
    stream << "fl   = " << zsp::StringFormatting::FrequencyToString(fl, true).GetStdString() << newLine.GetStdString();
    stream << "fh   = " << zsp::StringFormatting::FrequencyToString(fh, true).GetStdString() << newLine.GetStdString();
}

zsp::OscBundle Reverb::Parameters::ToOscBundle() const
{
    zsp::OscBundle bundle;
    bundle.AddNewMessage("/tr0", tr0);
    bundle.AddNewMessage("/trl", trl);
    bundle.AddNewMessage("/trm", trm);
    bundle.AddNewMessage("/trh", trh);
    bundle.AddNewMessage("/fl", fl);
    bundle.AddNewMessage("/fh", fh);
    return bundle;
}

// ---- construction ----

Reverb::Reverb(std::uint32_t numChannels) : FDNBase<zsp::FadedHLShelf, zsp::TapOutEconomy>(numChannels)
{
    decayTime.SetSamplerate(GetSamplerate());
    decayTime.SetTimeConstant(Milliseconds(kDecayRampTime));
    decayTime.SetValue(parameters.tr0, zsp::Immediateness::Immediate);
    configureDefaultDelays();
    update(zsp::Immediateness::Immediate);
    Configure(GetSamplerate(), GetMaxBlockSize(), true);
    update(zsp::Immediateness::Immediate);
}

Reverb::~Reverb() = default;

void Reverb::configureDefaultDelays()
{
    std::uint32_t const n = GetNumChannels();
    if (n == 0)
        return;
    // The lines' total length grows with their number, so that the modal density keeps up;
    // from 0.8 s on it grows more slowly.
    double const c = shortestDelay;
    double const cs = c / 1000.0;
    double const count = static_cast<double>(n);
    double const ha = n <= 8 ? 0.5 * count * (count + 1.0) * cs : 4.5 * count * cs;
    double const hb = 1.5 * count * cs;
    double const h = ha < 0.8 ? ha : std::max(hb, 0.8);
    double const ratio = n <= 8 ? 0.5 : 0.3;
    initialDelays = delayGenerator.SetMinSum(Delgen::Milliseconds(c), Delgen::Milliseconds(1000.0 * h), ratio);
    for (std::uint32_t i = 0; i < n && i < initialDelays.Size(); ++i)
        SetLineDelay(i, Milliseconds(initialDelays[i]), zsp::Immediateness::Immediate);
}

// ---- setters ----

void Reverb::SetDecayTime(Seconds tr0, zsp::Immediateness const& immediateness)
{
    if (std::isnan(tr0.count()))
        return;
    parameters.tr0 = std::max(tr0.count(), kMinimumDecayTime);
    update(immediateness);
}

void Reverb::SetRelativeDecayLow(double ratio, zsp::Immediateness const& immediateness)
{
    if (std::isnan(ratio))
        return;
    parameters.trl = ratio;
    update(immediateness);
}

void Reverb::SetRelativeDecayMedium(double ratio, zsp::Immediateness const& immediateness)
{
    if (std::isnan(ratio))
        return;
    parameters.trm = ratio;
    update(immediateness);
}

void Reverb::SetRelativeDecayHigh(double ratio, zsp::Immediateness const& immediateness)
{
    if (std::isnan(ratio))
        return;
    parameters.trh = ratio;
    update(immediateness);
}

void Reverb::SetCrossoverFrequencyLow(double hertz, zsp::Immediateness const& immediateness)
{
    if (std::isnan(hertz))
        return;
    parameters.fl = hertz;
    update(immediateness);
}

void Reverb::SetCrossoverFrequencyHigh(double hertz, zsp::Immediateness const& immediateness)
{
    if (std::isnan(hertz))
        return;
    parameters.fh = hertz;
    update(immediateness);
}

void Reverb::SetAirRolloffFrequency(double hertz)
{
    for (AirAbsorption* air : structure.airAbsorptions)
        air->SetRolloffFrequency(std::max(hertz, 10.0), zsp::Immediateness::Ramped);
}

void Reverb::SetInterpolationMode(zsp::Delay::InterpolationMode const& mode)
{
    for (zsp::Delay* line : structure.lines)
        line->SetInterpolationMode(mode);
    for (zsp::TapOutEconomy* tap : structure.taps)
        tap->SetInterpolationMode(mode);
}

void Reverb::SetInterpolationTime(Milliseconds time)
{
    for (zsp::Delay* line : structure.lines)
        line->SetInterpolationTime(time);
    for (zsp::TapOutEconomy* tap : structure.taps)
        tap->SetInterpolationTime(time);
}

// ---- gains ----

void Reverb::update(zsp::Immediateness const& immediateness)
{
    Parameters& p = parameters;
    // Infinite relative times are kept (they act as limits). tr0 feeds the smoothing ramp, whose
    // way from or to an infinity would not be a number: it stays finite.
    p.tr0 = std::clamp(p.tr0, kMinimumDecayTime, std::numeric_limits<double>::max());
    p.trl = std::max(p.trl, kMinimumDecayTime);
    p.trm = std::max(p.trm, kMinimumDecayTime);
    p.trh = std::max(p.trh, kMinimumDecayTime);
    p.fl = ClampFrequency(p.fl);
    p.fh = ClampFrequency(p.fh);

    if (zsp::IsRamped(immediateness))
    {
        double const d = p.tr0 - decayTime.GetTargetValue();
        if (std::abs(d) >= kDecayChangeThreshold)
        {
            double const duration =
                d > 0.0 ? std::clamp(1000.0 * d, kShortestDecayRampTime, kLongestDecayRampTime) : kFallingDecayRampTime;
            decayTime.Start(p.tr0, Milliseconds(duration));
        }
    }
    else
    {
        decayTime.SetValue(p.tr0, zsp::Immediateness::Immediate);
    }

    // Beyond kLongestDecayTime the gains are those of that time: a bounded freeze.
    double const T = std::min(decayTime.GetCurrentValue(), kLongestDecayTime);
    double const k = infinite ? kInfiniteDecayRate : 1.0 / T;
    // Each band's decay time, T × tr, is at most kLongestDecayTime as well (when not infinite).
    auto factor = [&](double tr) { return infinite ? 1.0 / tr : std::max(1.0 / tr, T / kLongestDecayTime); };
    double const al = factor(p.trl);
    double const am = factor(p.trm);
    double const ah = factor(p.trh);
    double const b = std::pow(10.0, -0.006 / T);
    auto band = [](double attenuation) { return std::max(attenuation, kLargestAttenuation); };

    double const samplerate = GetSamplerate();

    double sum = 0.0;
    for (std::uint32_t i = 0; i < GetNumChannels(); ++i)
    {
        double const d = std::clamp(structure.taps[i]->GetDelayInSeconds(), 0.0, kLongestLineForGains);
        double const L = -60.0 * d * k;
        zsp::HLShelf::Parameters const shelf =
            LineShelf(band(L * al), band(L * am), band(L * ah), p.fl, p.fh, d, samplerate);
        structure.filters[i]->SetParameters(shelf, immediateness);
        structure.airAbsorptions[i]->SetDistance(kSpeedOfSound * d, zsp::Immediateness::Ramped);
        sum += std::max(std::pow(b, 1000.0 * d), kSmallestEnergyPerPass);
    }

    // The energy that a unit input leaves in the lines: x² = N/S − 1 compensates it.
    double x = GetNumChannels() > 0 ? std::sqrt(static_cast<double>(GetNumChannels()) / sum - 1.0) : 1.0;
    if (!(x >= kSmallestInputGain))
        x = kSmallestInputGain;
    if (zsp::IsRamped(immediateness))
        inputGain.Start(x, Milliseconds(kInputGainRampTime));
    else
        inputGain.SetValue(x, zsp::Immediateness::Immediate);
}

// ---- audio ----

void Reverb::Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs)
{
    if (decayTime.IsRamping())
    {
        decayTime.Advance(inputs.GetNumSamples());
        update(zsp::Immediateness::Ramped);
    }
    if (inputs.GetNumSamples() == 0)
        return;
    processBlock(outputs, inputs);
}

void Reverb::setSamplerate(double samplerate)
{
    structure.SetSamplerate(samplerate);
    inputGain.SetSamplerate(samplerate);
    decayTime.SetSamplerate(samplerate);
    Clear();
    inputGain.SetValue(1.0, zsp::Immediateness::Immediate);
    decayTime.SetValue(parameters.tr0, zsp::Immediateness::Immediate);
    update(zsp::Immediateness::Ramped);
}

void Reverb::setMaxBlockSize(unsigned int maxBlockSize)
{
    structure.SetMaxBlockSize(maxBlockSize);
    lineBuffer.Resize(GetNumChannels(), SubBlockSize);
    feedbackBuffer.Resize(GetNumChannels(), SubBlockSize);
}

void Reverb::clearState()
{
    structure.Clear();
    lineBuffer.Zero();
    feedbackBuffer.Zero();
}

// ---- OSC ----

bool Reverb::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag)
{
    if (processCommonAndDspMessage(message, flag))
        return true;
    // Infinities and NaN are refused as a wrong argument type would be.
    if (message.HasNonFiniteNumber())
        return false;
    zsp::Immediateness const immediateness =
        flag.value == 1 ? zsp::Immediateness::Immediate : zsp::Immediateness::Ramped;

    bool handled = processDelayListMessage(message, immediateness);

    if (message.CheckArgumentsFormat("u", true) && message.PatternMatches("/channel/number"))
    {
        if (message.GetArgument(0).GetValueAsDouble() != static_cast<double>(GetNumChannels()))
            throw zsp::Exception("cannot change the number of channels", ZSP_HERE);
        handled = true;
    }

    if (processParameterMessage(message, immediateness))
        handled = true;

    if (message.PatternStartsWith("/channel") && !message.PatternMatches("/channel/number"))
    {
        if (processChannelMessage(message, immediateness))
            handled = true;
        else
            detectIndexError(message, zsp::CommonPatterns::channel(), GetNumChannels());
    }
    return handled;
}

bool Reverb::processDelayListMessage(zsp::OscMessage const& message, zsp::Immediateness const& immediateness)
{
    if (!message.AllArgumentsAreNumbers())
        return false;
    bool const inSamples = message.PatternMatches("/delays/samples");
    bool const inMilliseconds = message.PatternMatches("/delays");
    if (!inSamples && !inMilliseconds)
        return false;
    zsp::ThrowIfListLengthDoesNotMatch(message.GetNumArguments(), GetNumChannels(), "delays");
    for (std::uint32_t i = 0; i < GetNumChannels(); ++i)
    {
        double const value = message.GetArgument(i).GetValueAsDouble();
        if (inSamples)
        {
            SetLineDelayInSamples(i, value, immediateness);
            update(immediateness);
        }
        else
        {
            SetLineDelay(i, Milliseconds(value), immediateness);
        }
    }
    if (inMilliseconds)
        update(immediateness);
    return true;
}

bool Reverb::processParameterMessage(zsp::OscMessage const& message, zsp::Immediateness const& immediateness)
{
    bool handled = false;
    if (message.CheckArgumentsFormat("n", true))
    {
        double const value = message.GetArgument(0).GetValueAsDouble();
        if (message.PatternMatches("/tr0"))
            SetDecayTime(Seconds(value), immediateness), handled = true;
        if (message.PatternMatches("/trl"))
            SetRelativeDecayLow(value, immediateness), handled = true;
        if (message.PatternMatches("/trm"))
            SetRelativeDecayMedium(value, immediateness), handled = true;
        if (message.PatternMatches("/trh"))
            SetRelativeDecayHigh(value, immediateness), handled = true;
        if (message.PatternMatches("/fl"))
            SetCrossoverFrequencyLow(value, immediateness), handled = true;
        if (message.PatternMatches("/fh"))
            SetCrossoverFrequencyHigh(value, immediateness), handled = true;
        if (message.PatternMatches("/air/freq") || message.PatternMatches("/air/cutoff"))
            SetAirRolloffFrequency(value), handled = true;
        if (message.PatternMatches("/interpolation/time"))
            SetInterpolationTime(Milliseconds(value)), handled = true;
    }
    if (message.CheckArgumentsFormat("b", true))
    {
        bool const on = message.GetArgument(0).GetValueAsBool();
        if (message.PatternMatches("/air") || message.PatternMatches("/air/enable"))
            EnableAirAbsorption(on), handled = true;
        if (message.PatternMatches("/infinite"))
        {
            SetInfinite(on);
            update(zsp::Immediateness::Ramped);
            handled = true;
        }
    }
    if (message.GetNumArguments() == 0 && message.PatternMatches("/reset"))
    {
        parameters = Parameters();
        update(zsp::Immediateness::Ramped);
        handled = true;
    }
    if (message.CheckArgumentsFormat("s", true) && message.PatternMatches("/interpolation/mode"))
    {
        SetInterpolationMode(zsp::Delay::GetInterpolationMode(message.GetArgument(0).GetValueAsString()));
        handled = true;
    }
    return handled;
}

bool Reverb::processChannelMessage(zsp::OscMessage const& message, zsp::Immediateness const& immediateness)
{
    zsp::OscAddressPattern const& pattern = message.GetPattern();
    unsigned long const numParts = pattern.GetNumPatterns();
    if ((numParts != 3 && numParts != 4) || !message.CheckArgumentsFormat("n", true))
        return false;
    bool const inSamples = numParts == 4;
    double const value = message.GetArgument(0).GetValueAsDouble();
    // The line is read from the address once; a wildcard index reaches every line it matches.
    bool handled = false;
    auto const set = [&](unsigned long k) {
        if (inSamples)
            SetLineDelayInSamples(static_cast<std::uint32_t>(k), value, immediateness);
        else
            SetLineDelay(static_cast<std::uint32_t>(k), Milliseconds(value), immediateness);
        handled = true;
    };
    if (inSamples)
        zsp::OscIndexMatching::ForEachMatchingNumberedAddress(pattern, "channel", {"delay", "samples"},
                                                              GetNumChannels(), set);
    else
        zsp::OscIndexMatching::ForEachMatchingNumberedAddress(pattern, "channel", {"delay"}, GetNumChannels(), set);
    if (handled)
        update(immediateness);
    return handled;
}

zsp::OscBundle Reverb::getCurrentStateAsOscBundle() const
{
    zsp::OscBundle state;
    state.AddNewMessage("/channel/number", GetNumChannels());
    state.AddFlattening(parameters.ToOscBundle());
    state.AddNewMessage("/delays", GetDelays());
    state.AddNewMessage("/air", airEnabled);
    double const rolloff = GetNumChannels() > 0 ? structure.airAbsorptions[0]->GetRolloffFrequency()
                                                : AirAbsorptionSecondOrder::kDefaultRolloffFrequency;
    state.AddNewMessage("/air/freq", rolloff);
    state.AddNewMessage("/infinite", infinite);
    if (GetNumChannels() > 0)
    {
        state.AddNewMessage("/interpolation/mode", structure.lines[0]->GetInterpolationModeAsString());
        state.AddNewMessage("/interpolation/time", structure.lines[0]->GetInterpolationTime());
    }
    return state;
}

zsp::OscDocumentation Reverb::getOscDocumentation() const
{
    zsp::OscDocumentation doc;
    auto add = [&doc](char const* pattern, char type, char const* description, char const* title) {
        doc.Add(zsp::OscAddressPattern(pattern), type, zsp::String(description), zsp::String(title));
    };
    zsp::String const list("[number][number][number]...");
    add("/channel/number", 'u', "set the number of feedback channels", "number of feedback channels");
    add("/tr0", 'n', "set global reverberation time (in seconds)", "set decay time");
    add("/trl", 'n', "set relative decay time in low frequencies", "set decay time in low frequencies");
    add("/trm", 'n', "set relative decay time in mid frequencies", "set decay time in mid frequencies");
    add("/trh", 'n', "set relative decay time in high frequencies", "set decay time in high frequencies");
    add("/fl", 'n', "set reverb low/mid crossover frequency (in Hz)", "set low/mid crossover");
    add("/fh", 'n', "set reverb mid/high crossover frequency (in Hz)", "set mid/high crossover");
    add("/infinite", 'b', "enable/disable infinite reverb", "infinite reverb");
    add("/air", 'b', "enable/disable air absorption in the FDN", "set air absorption");
    add("/air/freq", 'n', "set air absorption rolloff frequency in the FDN (in Hz)", "set air absorption frequency");
    doc.Add(zsp::OscAddressPattern("/delays"), list, "set the list of delays (in msec)", "set delays");
    doc.Add(zsp::OscAddressPattern("/delays/samples"), list, "set the list of delays (in samples)", "set delays");
    doc.Add(zsp::OscAddressPattern("/interpolation/mode"), 's', "set the interpolation mode", "set interpolation mode",
            zsp::Delay::GetListOfInterpolationMode(", "));
    add("/interpolation/time", 'n', "set the interpolation time (in msec)", "set interpolation time");
    add("/channel/[index]/delay", 'n', "set the delay (in msec) for the i-th channel", "set delay");
    add("/channel/[index]/delay/samples", 'n', "set the delay (in samples) for the i-th channel", "set delay");
    return doc;
}

zsp::MaxMspDocumentation Reverb::GetMaxMspDocumentation() const
{
    zsp::MaxMspDocumentation doc;
    doc.digest = "Late reverberation";
    doc.description = "vorta5.reverb~ generates late reverberation from an echo bus, using a feedback delay "
                      "network. Inside a reverberator engine such as <o>vorta5.zorvoverb~</o>, its number of "
                      "delayed channels corresponds to the engine's number of internal channels";
    doc.seeAlso = "vorta5.zorvoverb~, vorta5.early~, vorta5.cluster~, vorta5.shuffle~, vorta5.delgen";
    return doc;
}

zsp::StringArray Reverb::GetTextInfos() const
{
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    parameters.Print(stream);
    // One entry per line: the text after the last line feed is empty.
    std::string text = stream.str();
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return zsp::StringArray::SplitString(zsp::String(text.c_str()), '\n', true);
}

} // namespace Vorta
