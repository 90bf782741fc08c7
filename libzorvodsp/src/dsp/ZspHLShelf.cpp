/*
 * Turns a global gain, three band gains and two crossover frequencies into one biquad and controls
 * it by OSC messages. MultiFadedHLShelf::ProcessMessage lets a copy of channel 0's record parse
 * and clamp the message, then gives that record to each channel. The channel stores it, computes
 * the taps at its own sample rate and passes them on to FadedBiquad. Channel 0 stands for all
 * channels in the state bundle and the text output, so they have to be set alike.
 */
#include "dsp/ZspHLShelf.h"

#include "common/ZspStringFormatting.h"
#include "osc/ZspCommonPatterns.h"
#include "osc/ZspOscAddressMap.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zsp
{

namespace
{

// Entries of the process-wide map: they live as long as the process.
struct ShelfAddresses
{
    static OscAddress const& lookUp(char const* text) { return OscAddressMap::GetGlobalSymbols()[text]; }

    OscAddress const& dspMute = lookUp("/dsp/mute");
    OscAddress const& dspBypass = lookUp("/dsp/bypass");
    OscAddress const& crossfadeDuration = lookUp("/crossfade/duration");
};

// The static is built on the first call, map lookups included; later calls only return the
// reference.
ShelfAddresses const& Addresses()
{
    static ShelfAddresses const addresses;
    return addresses;
}

bool HasOneBoolean(OscMessage const& message) noexcept { return message.CheckArgumentsFormat("b", true); }

bool HasOneNumber(OscMessage const& message) noexcept { return message.CheckArgumentsFormat("n", true); }

} // namespace

// ---- HLShelf::Parameters ----

bool HLShelf::Parameters::ProcessMessage(OscMessage const& message, MessageFlag const&)
{
    // Stays false until a field is written, so a refused message leaves the record as it was and
    // skips the clamps.
    bool recognised = false;
    if (HasOneBoolean(message))
    {
        bool const value = message.GetArgument(0).GetValueAsBool();
        if (message.PatternMatches(CommonPatterns::mute()))
            mute = value, recognised = true;
        else if (message.PatternMatches(CommonPatterns::bypass()))
            bypass = value, recognised = true;
        else if (message.GetPattern().StartsWith(CommonPatterns::dsp()))
        {
            if (message.PatternMatches(Addresses().dspMute))
                mute = value, recognised = true;
            else if (message.PatternMatches(Addresses().dspBypass))
                bypass = value, recognised = true;
        }
    }
    if (!recognised && message.GetNumArguments() > 0 && message.AllArgumentsAreNumbers())
    {
        unsigned long const count = message.GetNumArguments();
        double* const fields[6] = {&G0, &Gl, &Gm, &Gh, &fl, &fh};
        // More than six numbers is refused as a whole: nothing is written.
        if (count <= 6 && message.PatternMatches(CommonPatterns::params()))
        {
            // A shorter list sets the leading fields and keeps the rest: the two numbers -6 and 3
            // set G0 and Gl only.
            for (unsigned long i = 0; i < count; ++i)
                *fields[i] = message.GetArgument(i).GetValueAsDouble();
            recognised = true;
        }
        else if (count == 1)
        {
            OscAddress const* const single[6] = {&CommonPatterns::G0(), &CommonPatterns::Gl(), &CommonPatterns::Gm(),
                                                 &CommonPatterns::Gh(), &CommonPatterns::fl(), &CommonPatterns::fh()};
            // The first name that matches, in the order G0 to fh, takes the value; a pattern that
            // fits several names still sets one field.
            for (int i = 0; i < 6 && !recognised; ++i)
                if (message.PatternMatches(*single[i]))
                {
                    *fields[i] = message.GetArgument(0).GetValueAsDouble();
                    recognised = true;
                }
        }
    }
    if (!recognised)
        return false;
    // All six fields are clamped after any recognised message, a mute included, so values out of
    // range that were set elsewhere are pulled in here too. An fh of 30000 becomes 20000. fl may
    // stay above fh, since ComputeTaps sorts the two.
    G0 = std::clamp(G0, -200.0, 30.0);
    Gl = std::clamp(Gl, -30.0, 30.0);
    Gm = std::clamp(Gm, -30.0, 30.0);
    Gh = std::clamp(Gh, -30.0, 30.0);
    fl = std::clamp(fl, 20.0, 20000.0);
    fh = std::clamp(fh, 20.0, 20000.0);
    return true;
}

OscMessage HLShelf::Parameters::CreateOscMessage(String const& prefix) const
{
    // The six values go out in the order in which the params branch of ProcessMessage reads them.
    // mute and bypass are not part of the message.
    OscMessage message(prefix.IsEmpty() ? OscAddressPattern(CommonPatterns::params())
                                        : OscAddressPattern(prefix + CommonPatterns::params().ToString()));
    for (double value : {G0, Gl, Gm, Gh, fl, fh})
        message.Add(value);
    return message;
}

String HLShelf::Parameters::Print(String const& separator) const
{
    auto dB = [](double value) { return StringFormatting::dBToString(value, 2, true); };
    auto hz = [](double value) { return StringFormatting::FrequencyToString(value, true); };
    return "G0 = " + dB(G0) + separator + "Gl = " + dB(Gl) + separator + "Gm = " + dB(Gm) + separator + "Gh = " +
           dB(Gh) + separator + "fl = " + hz(fl) + separator + "fh = " + hz(fh);
}

// ---- design ----

BiquadCoefficients HLShelf::ComputeTaps(Parameters const& p, double fs)
{
    // The order decides: mute wins over bypass, and bypass over all gains, G0 included.
    if (p.mute)
        return BiquadCoefficients(0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
    if (p.bypass)
        return BiquadCoefficients::CreatePassThrough();
    // With three flat bands only the global gain is left: G0 = -20 gives b0 = 0.1, and the
    // crossovers play no part.
    if (p.Gl == 0.0 && p.Gm == 0.0 && p.Gh == 0.0)
        return BiquadCoefficients(std::pow(10.0, p.G0 / 20.0), 0.0, 0.0, 1.0, 0.0, 0.0);

    double const u = std::pow(10.0, p.G0 / 20.0);
    double const t = std::pow(10.0, p.Gh / 20.0);
    // The curve is built up from the high band: t is its gain, M the step from high to medium, F
    // the step from medium to low. For Gl = 6, Gm = 0 and Gh = -6 dB, F and M are each about 1.995
    // and t about 0.501.
    double const F = std::pow(10.0, (p.Gl - p.Gm) / 20.0);
    double const M = std::pow(10.0, (p.Gm - p.Gh) / 20.0);
    double const nuL = std::min(p.fl, p.fh) / fs;
    double const nuH = std::max(p.fl, p.fh) / fs;
    double const pi = std::numbers::pi;
    double const Tl = nuL < 0.0 ? 0.0 : std::tan(pi * nuL);
    // The tangents prewarp the crossovers for the bilinear transform. Past half the sample rate
    // the tangent would turn negative, so the upper ratio is held at 0.5, where tan gives a huge
    // finite number: 20000 Hz at a rate of 32000 Hz is 0.625 and gets held.
    double const Th = nuH > 0.5 ? std::tan(pi / 2.0) : std::tan(pi * nuH);
    // Dividing by the root of F puts half of the step, in dB, at the crossover: for a 6 dB step
    // the low shelf alone adds 3 dB there. The next line does the same for M.
    double const h = Tl / std::sqrt(F);
    double const o = Th / std::sqrt(M);
    // k scales the two first-order shelves so that the gain is t * F * M at 0 Hz, which is Gl, and
    // t at half the sample rate, which is Gh. u then adds G0 throughout.
    double const k = ((h * F + 1.0) / (h + 1.0)) * ((o * M + 1.0) / (o + 1.0)) * t;
    double const zl = (h * F - 1.0) / (h * F + 1.0);
    double const zh = (o * M - 1.0) / (o * M + 1.0);
    double const pl = (h - 1.0) / (h + 1.0);
    double const ph = (o - 1.0) / (o + 1.0);
    double const ku = k * u;
    return BiquadCoefficients(ku, (zl + zh) * k * u, zl * zh * k * u, 1.0, pl + ph, pl * ph);
}

// ---- FadedHLShelf ----

FadedHLShelf::FadedHLShelf() = default;

FadedHLShelf::~FadedHLShelf() = default;

void FadedHLShelf::SetParameters(HLShelf::Parameters const& p, Immediateness const& immediateness)
{
    parameters = p;
    BiquadCoefficients const c = HLShelf::ComputeTaps(p, GetSamplerate());
    double const values[6] = {c.b0, c.b1, c.b2, c.a0, c.a1, c.a2};
    FadedBiquad::SetCoefficients(VectorSpan<double const>(values, 6), immediateness);
}

void FadedHLShelf::SetParameters(double G0, double Gl, double Gm, double Gh, double fl, double fh,
                                 Immediateness const& immediateness)
{
    // Starts from a fresh record, so mute and bypass take their defaults and not the channel's
    // current values.
    HLShelf::Parameters p;
    p.G0 = G0, p.Gl = Gl, p.Gm = Gm, p.Gh = Gh, p.fl = fl, p.fh = fh;
    SetParameters(p, immediateness);
}

// ---- MultiFadedHLShelf ----

MultiFadedHLShelf::MultiFadedHLShelf(unsigned int numChannels) : MultichannelProcessor<FadedHLShelf>(numChannels)
{
    // Built here so that the audio thread only reads them.
    (void)Addresses();
    for (OscAddress const* a : {&CommonPatterns::params(), &CommonPatterns::G0(), &CommonPatterns::Gl(),
                                &CommonPatterns::Gm(), &CommonPatterns::Gh(), &CommonPatterns::fl(),
                                &CommonPatterns::fh(), &CommonPatterns::mute(), &CommonPatterns::bypass()})
        (void)a;
    for (FadedHLShelf* channel : processors)
        channel->SetCrossFadeTime(FadedHLShelf::Milliseconds(30.0));
    SetParameters(HLShelf::Parameters(), Immediateness::Ramped);
    Clear();
}

MultiFadedHLShelf::~MultiFadedHLShelf() = default;

void MultiFadedHLShelf::SetParameters(HLShelf::Parameters const& parameters, Immediateness const& immediateness)
{
    for (FadedHLShelf* channel : processors)
        channel->SetParameters(parameters, immediateness);
}

bool MultiFadedHLShelf::ProcessMessage(OscMessage const& message, MessageFlag const& flag)
{
    if (processCommonAndDspMessage(message, flag))
        return true;
    if (HasOneNumber(message) && message.PatternMatches(Addresses().crossfadeDuration))
    {
        // A negative duration is raised to 0 ms.
        double const ms = std::max(message.GetArgument(0).GetValueAsDouble(), 0.0);
        for (FadedHLShelf* channel : processors)
            channel->SetCrossFadeTime(FadedHLShelf::Milliseconds(ms));
        return true;
    }
    // record is a copy, so a refused message changes no channel. Without channels a default record
    // stands in, and a known message still returns true.
    HLShelf::Parameters record = processors.IsEmpty() ? HLShelf::Parameters() : processors[0]->GetParameters();
    if (!record.ProcessMessage(message, flag))
        return false;
    SetParameters(record, Immediateness::Ramped);
    return true;
}

OscBundle MultiFadedHLShelf::getCurrentStateAsOscBundle() const
{
    OscBundle state;
    if (processors.IsEmpty())
        return state;
    // The bundle holds the six filter values and the fade time in milliseconds, in forms that
    // ProcessMessage reads. Without channels it stays empty.
    state.Add(processors[0]->GetParameters().CreateOscMessage(String()));
    state.AddNewMessage(Addresses().crossfadeDuration, processors[0]->GetCrossFadeTime().count());
    return state;
}

StringArray MultiFadedHLShelf::GetTextInfos() const
{
    StringArray lines;
    if (!processors.IsEmpty())
        lines.PushBack(processors[0]->GetParameters().Print(String(", ")));
    return lines;
}

OscDocumentation MultiFadedHLShelf::getOscDocumentation() const
{
    OscDocumentation d;
    d.Add(OscAddressPattern("/G0"), 'n', String("set the global gain (in dB)"), String("set global gain"));
    d.Add(OscAddressPattern("/Gl"), 'n', String("set the gain (in dB) for low frequencies"), String("set low gain"));
    d.Add(OscAddressPattern("/Gm"), 'n', String("set the gain (in dB) for medium frequencies"),
          String("set medium gain"));
    d.Add(OscAddressPattern("/Gh"), 'n', String("set the gain (in dB) for high frequencies"), String("set high gain"));
    d.Add(OscAddressPattern("/fl"), 'n', String("set the low/med crossover frequency (in Hz)"),
          String("set low/med crossover"));
    d.Add(OscAddressPattern("/fh"), 'n', String("set the med/high crossover frequency (in Hz)"),
          String("set med/high crossover"));
    // The type string has one letter per value, in the order the params branch writes its fields.
    // The entries cover six, five and four values; the parser takes one to six.
    d.Add(OscAddressPattern("/params"), String("nnnnnn"), String("set the filter parameters (G0,Gl,Gm,Gh,fl,fh)"),
          String("set filter parameters"));
    d.Add(OscAddressPattern("/params"), String("nnnnn"), String("set the filter parameters (G0,Gl,Gm,Gh,fl)"),
          String("set filter parameters"));
    d.Add(OscAddressPattern("/params"), String("nnnn"), String("set the filter parameters (G0,Gl,Gm,Gh)"),
          String("set filter parameters"));
    d.Add(OscAddressPattern("/crossfade/duration"), 'n', String("set crossfade duration (in msec)"),
          String("set crossfade duration"));
    return d;
}

MaxMspDocumentation MultiFadedHLShelf::GetMaxMspDocumentation() const
{
    MaxMspDocumentation doc;
    doc.digest = String("Parametric shelving filter");
    doc.description = String("vorta5.hlshelf~ is a three band parametric shelving filter with multiple inputs / "
                             "multiple outputs<br/> (all channels have the same filters parameters).<br/><br/>The "
                             "filter characteristics can e.g. be controlled by <o>vorta5.hlshelf</o>");
    doc.seeAlso = String("vorta5.hlshelf, biquad~, cascade~, filtergraph~, vorta5.zorvoverb~, vorta5.equalizer~, "
                         "vorta5.cascade~, vorta5.invcascade~, vorta5.rscascade~, vorta5.freqz~, "
                         "vorta5.filterdesign, vorta5.op~, vorta5.geq~, vorta5.geq, vorta5.connect~");
    return doc;
}

} // namespace zsp
