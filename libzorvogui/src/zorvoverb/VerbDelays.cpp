/*
 * Holds the reverberation's time structure in a set of knobs and two toggles, and keeps the sketch
 * of the impulse response in step with them. A change made with notification, by hand or by OSC,
 * goes through sliderValueChanged or buttonClicked, which apply the ordering rules, refresh the
 * dependent display and send the edit to the owner. A silent change skips those callbacks, so the
 * code that makes it must refresh the sketch and the enabled states itself. The tables, the knobs
 * array and the Knob enumeration share one index order. Decay time is held in milliseconds but
 * travels over OSC in seconds.
 */
#include "zorvoverb/VerbDelays.h"

#include "common/ZguiCommon.h"
#include "common/ZguiOscArguments.h"
#include "osc/ZspCommonPatterns.h"
#include "room/VortaDelgen.h"
#include "zorvoverb/VerbComponent.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace verb
{

namespace
{

// Marks a knob without a skewed scale. It has to be tested with std::isnan, since NaN compares
// unequal even to itself.
constexpr double delaysLinear = std::numeric_limits<double>::quiet_NaN();

// Limits, step and default are in the knob's own unit, which need not be that of the address: tr0
// defaults to 1995 ms here and is sent as 1.995.
struct DelaysKnobRow
{
    char const* caption;
    char const* tooltip;
    double minimum, maximum, step;
    double centre; // NaN: linear
    char const* suffix;
    double defaultValue;
    char const* address;
};

// Indexed by DelaysComponent::Knob.
DelaysKnobRow const delaysKnobTable[DelaysComponent::numKnobs] = {
    {"gain", "(late) reverb gain", -80, 30, 0.1, 0, " dB", 0, "/reverb/gain"},
    {"tr0", "reverberation time", 100, 30000, 0.01, 3000, " ms", 1995, "/reverb/tr0"},
    {"trl", "relative decay time (low)", 0.1, 10, 0.01, 2, "", 1, "/reverb/trl"},
    {"trm", "relative decay time (medium)", 0.1, 10, 0.01, 2, "", 1, "/reverb/trm"},
    {"trh", "relative decay time (high)", 0.1, 10, 0.01, 2, "", 0.5, "/reverb/trh"},
    {"fl", "crossover (low/med)", 50, 20000, 1, 4000, " Hz", 250, "/reverb/fl"},
    {"fh", "crossover (med/high)", 50, 20000, 1, 4000, " Hz", 8000, "/reverb/fh"},
    {"air freq", "cutoff for air frequency", 20, 20000, 1, 4000, " Hz", 10000, "/reverb/air/freq"},
    {"room size", "room size", 10, 15000, 5, delaysLinear, " m^3", 2000, "/reverb/roomsize"},
    {"early min", "early min", 1, 120, 0.1, delaysLinear, " ms", 22.22, "/early/min"},
    {"early max", "early max", 1, 120, 0.1, delaysLinear, " ms", 39.71, "/early/max"},
    {"early distr", "early distribution", 0.1, 0.9, 0.01, delaysLinear, "", 0.5, "/early/distr"},
    {"cluster min", "cluster min", 1, 300, 0.1, delaysLinear, " ms", 42.47, "/cluster/min"},
    {"cluster max", "cluster max", 1, 300, 0.1, delaysLinear, " ms", 105.64, "/cluster/max"},
    {"cluster distr", "cluster distribution", 0.1, 0.9, 0.01, delaysLinear, "", 0.5, "/cluster/distr"},
    {"reverb min", "reverb min", 1, 500, 0.1, delaysLinear, " ms", 95.37, "/reverb/min"},
    {"modal density", "(late) reverb modal density", 0.2, 4, 0.01, delaysLinear, "", 0.86, "/reverb/density"},
    {"room offset", "room offset", -120, 500, 0.1, 0, " ms", 0, "/reverb/roomoffset"},
};

// Incoming addresses, in the order they are tried; a scale turns the number into the knob value.
struct DelaysIncomingRow
{
    char const* address;
    DelaysComponent::Knob knob;
    // Multiplies the incoming number: "/reverb/tr0 2.5" becomes 2500 ms.
    double scale;
    // True where a silent change must redraw the sketch by hand. It is false for gain, the
    // crossovers and the air frequency, which updateImpulseResponse does not read.
    bool refreshWhenSilent;
};

// Trying goes on after a match, so a pattern that matches several rows sets their knobs in table
// order. Two addresses may share one knob, as the last two rows do.
DelaysIncomingRow const delaysReverbRows[] = {
    {"/reverb/gain", DelaysComponent::gain, 1, false},
    {"/reverb/tr0", DelaysComponent::tr0, 1000, true},
    {"/reverb/trl", DelaysComponent::trl, 1, true},
    {"/reverb/trm", DelaysComponent::trm, 1, true},
    {"/reverb/trh", DelaysComponent::trh, 1, true},
    {"/reverb/fl", DelaysComponent::fl, 1, false},
    {"/reverb/fh", DelaysComponent::fh, 1, false},
    {"/reverb/air/freq", DelaysComponent::airFreq, 1, false},
    {"/reverb/air/cutoff", DelaysComponent::airFreq, 1, false},
};

DelaysIncomingRow const delaysReverbRowsAfterToggles[] = {
    {"/reverb/roomsize", DelaysComponent::roomSize, 1, true},
    {"/reverb/room/size", DelaysComponent::roomSize, 1, true},
    {"/reverb/roomoffset", DelaysComponent::roomOffset, 1, true},
    {"/reverb/min", DelaysComponent::reverbMin, 1, true},
    {"/reverb/density", DelaysComponent::modalDensity, 1, true},
};

DelaysIncomingRow const delaysEarlyRows[] = {
    {"/early/min", DelaysComponent::earlyMin, 1, true},
    {"/early/max", DelaysComponent::earlyMax, 1, true},
    {"/early/distr", DelaysComponent::earlyDistr, 1, true},
};

DelaysIncomingRow const delaysClusterRows[] = {
    {"/cluster/min", DelaysComponent::clusterMin, 1, true},
    {"/cluster/max", DelaysComponent::clusterMax, 1, true},
    {"/cluster/distr", DelaysComponent::clusterDistr, 1, true},
};

// The time-structure knobs, which the reset sets a second time when the ordering rules held one
// of them away from its default.
DelaysComponent::Knob const delaysTimeStructure[] = {
    DelaysComponent::earlyMin,   DelaysComponent::earlyMax,     DelaysComponent::earlyDistr,
    DelaysComponent::clusterMin, DelaysComponent::clusterMax,   DelaysComponent::clusterDistr,
    DelaysComponent::reverbMin,  DelaysComponent::modalDensity, DelaysComponent::roomOffset,
};

} // namespace

// In knob units, so tr0 yields milliseconds.
double DelaysComponent::GetDefault(Knob knob) { return delaysKnobTable[knob].defaultValue; }

DelaysComponent::DelaysComponent(VerbComponent& editor)
    : owner(editor),
      knobs{&gainKnob,    &tr0Knob,       &trlKnob,        &trmKnob,        &trhKnob,        &flKnob,
            &fhKnob,      &airFreqKnob,   &roomSizeKnob,   &earlyMinKnob,   &earlyMaxKnob,   &earlyDistrKnob,
            &clusterMinKnob, &clusterMaxKnob, &clusterDistrKnob, &reverbMinKnob, &modalDensityKnob, &roomOffsetKnob}
{
    addAndMakeVisible(sketch);
    // The order in which the knobs become child components. It is independent of the Knob order
    // that indexes knobs and delaysKnobTable.
    Knob const order[] = {roomSize, earlyMin, earlyMax, earlyDistr, clusterMin, clusterMax,
                          clusterDistr, reverbMin, modalDensity, roomOffset, gain, tr0,
                          trl, trm, trh, fl, airFreq, fh};
    for (Knob const k : order)
    {
        DelaysKnobRow const& row = delaysKnobTable[k];
        widgets::RotarySliderWithLabel& knob = *knobs[k];
        knob.SetLabel(zsp::String(row.caption));
        // The range must be set before the skew below, which JUCE computes from the current
        // minimum and maximum. For gain that puts 0 dB at the middle of the travel from -80 to 30.
        knob.setRange(row.minimum, row.maximum, row.step);
        knob.SetTooltip(zsp::String(row.tooltip));
        knob.SetTextValueSuffix(zsp::String(row.suffix));
        // A double click, or a single click with alt held, returns the knob to its default.
        knob.setDoubleClickReturnValue(true, row.defaultValue, juce::ModifierKeys::altModifier);
        if (k == earlyMin || k == earlyMax || k == earlyDistr)
            knob.setColour(juce::Slider::rotarySliderFillColourId, juce::Colours::green.withAlpha(0.5f));
        if (k == clusterMin || k == clusterMax || k == clusterDistr)
            knob.setColour(juce::Slider::rotarySliderFillColourId, juce::Colours::blue.withAlpha(0.5f));
        if (!std::isnan(row.centre))
            knob.setSkewFactorFromMidPoint(row.centre);
        // Comes last because it registers this page as listener: nothing set above can reach
        // sliderValueChanged.
        initSlider(knob);
    }
    juce::Font const font = zgui::GetFont("Lucida Grande", "plain", 12.f);
    for (widgets::ToggleTextButton* toggle : {&airButton, &infiniteButton})
    {
        addAndMakeVisible(*toggle);
        toggle->SetOnColor(juce::Colour(0xffefff00u));
        toggle->SetFont(font);
        toggle->AddListener(this);
    }
    airButton.SetTooltip(zsp::String("air absorption"));
    infiniteButton.SetTooltip(zsp::String("infinite reverb"));
    resetButton.SetFont(font);
    resetButton.addListener(this);
    addAndMakeVisible(resetButton);
    // Must be silent. This page is a member of the owner and is built before the owner's listener
    // list, so a notification from here would use a list that does not exist yet.
    ResetToDefaults(false);
    setSize(800, 500);
}

DelaysComponent::~DelaysComponent() = default;

void DelaysComponent::initSlider(widgets::RotarySliderWithLabel& knob)
{
    knob.SetLabelFont(zgui::GetFont("Lucida Grande", "plain", 12.f));
    knob.setScrollWheelEnabled(false);
    knob.addListener(this);
    addAndMakeVisible(knob);
}

void DelaysComponent::updateImpulseResponse()
{
    // The sketch takes the decay time in seconds, 1.995 for a knob at 1995. The start, end and
    // offset times below are passed on as the knobs hold them.
    sketch.SetDecayTime(zgui::ImpulseResponseComponent::Seconds(value(tr0) / 1000.0));
    sketch.SetRelativeDecayLow(value(trl));
    sketch.SetRelativeDecayMedium(value(trm));
    sketch.SetRelativeDecayHigh(value(trh));
    sketch.SetEarlyStart(value(earlyMin));
    sketch.SetEarlyEnd(value(earlyMax));
    sketch.SetEarlyDistribution(value(earlyDistr));
    sketch.SetClusterStart(value(clusterMin));
    sketch.SetClusterEnd(value(clusterMax));
    sketch.SetClusterDistribution(value(clusterDistr));
    sketch.SetReverbStart(value(reverbMin));
    sketch.SetRoomOffset(value(roomOffset));
    sketch.repaint();
}

void DelaysComponent::send(char const* address, double v)
{
    zsp::OscMessage message{zsp::OscAddressPattern(address)};
    message.Add(static_cast<float>(v));
    owner.NotifyVerbChanged(message);
}

// Separate from the double version so that toggles leave as booleans. An int argument would be
// ambiguous between the two overloads.
void DelaysComponent::send(char const* address, bool v)
{
    zsp::OscMessage message{zsp::OscAddressPattern(address)};
    message.Add(v);
    owner.NotifyVerbChanged(message);
}

// For corrections made inside sliderValueChanged: without a notification the corrected value does
// not enter that method again.
void DelaysComponent::setSilently(Knob knob, double v) { knobs[knob]->SetValue(v, false); }

void DelaysComponent::sliderValueChanged(juce::Slider* slider)
{
    int k = 0;
    while (k < numKnobs && knobs[k] != slider)
        ++k;
    // A slider that is not in the array is ignored, which also keeps k a valid table index below.
    if (k == numKnobs)
        return;
    Knob const knob = static_cast<Knob>(k);
    double v = slider->getValue();
    switch (knob)
    {
    case earlyMin:
        // Early min stays between 1 and early max. If the room offset is -30 and early min is set
        // to 20, the offset is then moved to -20; that call comes back through this method and
        // sends "/reverb/roomoffset" before "/early/min" goes out.
        v = v > value(earlyMax) ? value(earlyMax) : std::max(v, 1.0);
        setSilently(earlyMin, v);
        updateImpulseResponse();
        // No reflection before time 0: the room offset follows (and is sent first).
        if (value(roomOffset) <= 0.0 && value(earlyMin) < -value(roomOffset))
            roomOffsetKnob.SetValue(-value(earlyMin), true);
        break;
    case earlyMax:
        // Keeps early max between early min and the smaller of 120 and cluster max. With cluster
        // max at 100, a request for 110 ends at 100.
        v = v > 120.0 ? 120.0 : std::max(v, value(earlyMin));
        v = std::min(v, value(clusterMax));
        setSilently(earlyMax, v);
        updateImpulseResponse();
        break;
    case clusterMin:
        // The lower limit is early min, not early max, so the cluster may start before the early
        // part has ended.
        v = v > value(clusterMax) ? value(clusterMax) : std::max(v, value(earlyMin));
        setSilently(clusterMin, v);
        updateImpulseResponse();
        break;
    case clusterMax:
        // Cluster max may not fall below early max or cluster min, whichever is larger, and stops
        // at 300.
        v = v > 300.0 ? 300.0 : std::max(v, value(earlyMax));
        v = std::max(v, value(clusterMin));
        setSilently(clusterMax, v);
        updateImpulseResponse();
        break;
    case reverbMin:
        // Reverb min is tied to the start of the cluster, not to its end.
        v = v > 500.0 ? 500.0 : std::max(v, value(clusterMin));
        setSilently(reverbMin, v);
        updateImpulseResponse();
        break;
    case roomOffset:
        // A negative offset may not reach further back than early min: with early min at 20, a
        // request for -50 becomes -20. The case is closed by the shared send below, which reads
        // the corrected value.
        if (v <= 0.0 && value(earlyMin) < -v)
        {
            setSilently(roomOffset, -value(earlyMin));
            updateImpulseResponse();
        }
        break;
    case roomSize:
        // Sent before the dependent knobs change, so listeners hear the room size first and then
        // the times derived from it. The return skips the shared send, which would repeat this
        // message.
        send("/reverb/roomsize", value(roomSize));
        applyRoomSize();
        return;
    default: break;
    }
    // Reads the knob again instead of using v, because the cases above may have corrected it.
    double const sent = knob == tr0 ? value(tr0) / 1000.0 : value(knob);
    send(delaysKnobTable[knob].address, sent);
    updateImpulseResponse();
}

void DelaysComponent::applyRoomSize()
{
    using Ms = Vorta::Delgen::Milliseconds;
    Ms eMin{}, eMax{}, cMin{}, cMax{}, rMin{};
    double eDistr = 0.5, cDistr = 0.5, density = 0.86;
    // The clamp repeats the limits of the room size knob. The results come back through the
    // arguments from eMin to density, and the current decay time enters the calculation as well as
    // the room size.
    Vorta::Delgen::RecommendedDelaysDistribution(numDelays, std::clamp(value(roomSize), 10.0, 15000.0),
                                                 Vorta::Delgen::Seconds(value(tr0) / 1000.0), eMin, eMax, eDistr, cMin,
                                                 cMax, cDistr, rMin, density, 0.2, 4.0);
    // These calls notify, so the values pass through the ordering rules in sliderValueChanged and
    // go out as separate messages. The order counts, because a value is limited against the other
    // knobs as they stand at that moment.
    earlyMinKnob.SetValue(eMin.count(), true);
    earlyMaxKnob.SetValue(eMax.count(), true);
    clusterMinKnob.SetValue(cMin.count(), true);
    clusterMaxKnob.SetValue(cMax.count(), true);
    reverbMinKnob.SetValue(rMin.count(), true);
    earlyDistrKnob.SetValue(eDistr, true);
    clusterDistrKnob.SetValue(cDistr, true);
    modalDensityKnob.SetValue(density, true);
}

void DelaysComponent::buttonClicked(juce::Button* button)
{
    if (button == &airButton)
    {
        // The cutoff can be edited only while air absorption is on; in the same way tr0 is locked
        // while the reverb is infinite.
        airFreqKnob.setEnabled(airButton.getToggleState());
        send("/reverb/air", airButton.getToggleState());
    }
    else if (button == &infiniteButton)
    {
        tr0Knob.setEnabled(!infiniteButton.getToggleState());
        send("/reverb/infinite", infiniteButton.getToggleState());
    }
    else if (button == &resetButton)
        ResetToDefaults(true);
}

void DelaysComponent::resetPass(bool notify)
{
    Knob const before[] = {gain, tr0, trl, trm, trh, fl, fh};
    for (Knob const k : before)
        knobs[k]->SetValue(GetDefault(k), notify);
    airButton.SetToggleState(true, notify);
    infiniteButton.SetToggleState(false, notify);
    // Room size has to follow tr0, which applyRoomSize reads, and precede the time knobs. With
    // notification it overwrites eight of them with recommended values, and the defaults set after
    // it then replace those.
    Knob const after[] = {airFreq,      roomSize,   earlyMin,     earlyMax,  earlyDistr,   clusterMin,
                          clusterMax,   clusterDistr, reverbMin, modalDensity, roomOffset};
    for (Knob const k : after)
        knobs[k]->SetValue(GetDefault(k), notify);
}

void DelaysComponent::ResetToDefaults(bool notify)
{
    resetPass(notify);
    // The ordering rules limit each knob against the others as they stand, so one pass can leave a
    // time-structure knob off its default (early min against an old, smaller early max): set
    // those once more so that every control ends at its default.
    for (Knob const k : delaysTimeStructure)
    {
        widgets::RotarySliderWithLabel& knob = *knobs[k];
        double const wanted = GetDefault(k);
        // A default can lie between two steps of its knob. Early min has 22.22 with minimum 1 and
        // step 0.1: (22.22 - 1) / 0.1 = 212.2 rounds to 212, giving 22.2. Comparing with 22.22
        // itself would find a difference after each reset and set the knob again for nothing.
        double const snapped = knob.getMinimum() + knob.getInterval() *
                                                       std::round((wanted - knob.getMinimum()) / knob.getInterval());
        if (std::abs(knob.getValue() - snapped) > 1e-9)
            knob.SetValue(GetDefault(k), notify);
    }
    // A silent reset triggers neither buttonClicked nor sliderValueChanged, so their effects on
    // the enabled states and the sketch are made up for here.
    if (!notify)
    {
        airFreqKnob.setEnabled(airButton.getToggleState());
        tr0Knob.setEnabled(!infiniteButton.getToggleState());
        updateImpulseResponse();
    }
}

// ---- OSC ----

bool DelaysComponent::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag)
{
    // The value 1 asks for a silent change; other values let the change go out to the listeners.
    bool const notify = flag.value != 1;
    bool taken = false;
    auto const number = zgui::oscargs::FiniteNumber(message);
    auto const apply = [&](DelaysIncomingRow const& row) {
        // Without a usable number no row applies, so a known address with a wrong argument is left
        // untaken.
        if (!number || !message.PatternMatches(row.address))
            return;
        knobs[row.knob]->SetValue(*number * row.scale, notify);
        if (!notify && row.refreshWhenSilent)
            updateImpulseResponse();
        taken = true;
    };
    auto const toggle = [&](char const* address, char const* alias, widgets::ToggleTextButton& button) {
        // The alias may be null, as for "/reverb/infinite", and is then not tried.
        if (!message.PatternMatches(address) && (alias == nullptr || !message.PatternMatches(alias)))
            return;
        if (auto const on = zgui::oscargs::Boolean(message))
        {
            button.SetToggleState(*on, notify);
            // With notification, buttonClicked sets these states.
            if (!notify)
            {
                airFreqKnob.setEnabled(airButton.getToggleState());
                tr0Knob.setEnabled(!infiniteButton.getToggleState());
            }
            taken = true;
        }
    };
    if (message.GetPattern().StartsWith(zsp::CommonPatterns::reverb()))
    {
        for (DelaysIncomingRow const& row : delaysReverbRows)
            apply(row);
        // Both spellings are needed: a click sends "/reverb/air", while the saved state writes
        // "/reverb/air/enable".
        toggle("/reverb/air", "/reverb/air/enable", airButton);
        toggle("/reverb/infinite", nullptr, infiniteButton);
        for (DelaysIncomingRow const& row : delaysReverbRowsAfterToggles)
            apply(row);
        // Reset takes no arguments; with one, the message is not accepted here.
        if (message.PatternMatches("/reverb/reset") && message.GetNumArguments() == 0)
        {
            ResetToDefaults(notify);
            taken = true;
        }
    }
    // The prefix also lets "/early/filter/..." through, which matches no row and so stays untaken
    // by this page.
    if (message.GetPattern().StartsWith(zsp::CommonPatterns::early()))
        for (DelaysIncomingRow const& row : delaysEarlyRows)
            apply(row);
    if (message.GetPattern().StartsWith(zsp::CommonPatterns::cluster()))
        for (DelaysIncomingRow const& row : delaysClusterRows)
            apply(row);
    return taken;
}

// The order is made for replay. Room size comes before the time knobs because receiving it with
// notification recomputes them, and the stored values must win. Room offset follows early min,
// which limits it: an offset of -30 stored with an early min of 40 would be cut short if it met a
// smaller early min first.
zsp::OscBundle DelaysComponent::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle b;
    auto const number = [&b](char const* address, double v) {
        zsp::OscMessage m{zsp::OscAddressPattern(address)};
        m.Add(static_cast<float>(v));
        b.Add(std::move(m));
    };
    number("/reverb/gain", value(gain));
    number("/reverb/tr0", value(tr0) / 1000.0);
    number("/reverb/trl", value(trl));
    number("/reverb/trm", value(trm));
    number("/reverb/trh", value(trh));
    number("/reverb/fl", value(fl));
    number("/reverb/fh", value(fh));
    b.AddNewMessage("/reverb/air/enable", airButton.getToggleState());
    number("/reverb/air/freq", value(airFreq));
    b.AddNewMessage("/reverb/infinite", infiniteButton.getToggleState());
    number("/reverb/roomsize", value(roomSize));
    number("/early/min", value(earlyMin));
    number("/early/max", value(earlyMax));
    number("/early/distr", value(earlyDistr));
    number("/cluster/min", value(clusterMin));
    number("/cluster/max", value(clusterMax));
    number("/cluster/distr", value(clusterDistr));
    number("/reverb/min", value(reverbMin));
    number("/reverb/density", value(modalDensity));
    number("/reverb/roomoffset", value(roomOffset));
    return b;
}

// Empty because VerbComponent documents this page's addresses in its own table.
zsp::OscDocumentation DelaysComponent::GetOscDocumentation(bool) const { return zsp::OscDocumentation(); }

void DelaysComponent::paint(juce::Graphics& g) { paintDefaultBackground(g); }

void DelaysComponent::resized()
{
    int const W = getWidth();
    int const H = getHeight();
    int const T = H / 3;
    int k = 52, K = 78, X = 108;
    if (W >= 400)
    {
        // The small knob size grows from 52 at width 400 to 60 at width 800 and stays there. At
        // 600 it is 200 / 400 * 8 + 52 = 56, which makes the large knobs 84 and puts the first
        // small column at 114. Narrower widths keep the values for 400.
        k = static_cast<int>(static_cast<float>(std::min(W, 800) - 400) / 400.f * 8.f + 52.f);
        K = static_cast<int>(static_cast<float>(k) * 1.5f);
        X = K + 30;
    }
    int const h = k / 2;
    sketch.setBounds(0, 0, W, T);
    tr0Knob.setBounds(10, T + 17, K, K);
    gainKnob.setBounds(10, T + K + 42, K, K);
    trlKnob.setBounds(X, T + 17, k, k);
    trmKnob.setBounds(X + k + 20, T + 17, k, k);
    trhKnob.setBounds(X + 2 * k + 40, T + 17, k, k);
    // Half a knob width centres the crossover knobs between the decay knobs above them: with k =
    // 60 the centres of trl and trm lie at X + 30 and X + 110, and that of fl at X + 70.
    flKnob.setBounds(X + h + 10, T + k + 34, k, k);
    fhKnob.setBounds(X + k + h + 30, T + k + 34, k, k);
    airButton.setBounds(X + 3 * k + 60, T + 17, 60, 16);
    airFreqKnob.setBounds(X + 3 * k - h + 90, T + 55, k, k);
    infiniteButton.setBounds(X + 3 * k + 60, T + k + 77, 60, 16);
    roomSizeKnob.setBounds(X + 3 * k + 145, T + 17, K, K);
    earlyMinKnob.setBounds(X + K + 3 * k + 165, T + 17, k, k);
    earlyMaxKnob.setBounds(X + K + 4 * k + 185, T + 17, k, k);
    earlyDistrKnob.setBounds(X + K + 5 * k + 205, T + 17, k, k);
    clusterMinKnob.setBounds(X + K + 3 * k + 165, T + k + 37, k, k);
    clusterMaxKnob.setBounds(X + K + 4 * k + 185, T + k + 37, k, k);
    clusterDistrKnob.setBounds(X + K + 5 * k + 205, T + k + 37, k, k);
    roomOffsetKnob.setBounds(X + K + 2 * k + 145, T + 2 * k + 57, k, k);
    reverbMinKnob.setBounds(X + K + 3 * k + 165, T + 2 * k + 57, k, k);
    modalDensityKnob.setBounds(X + K + 5 * k + 205, T + 2 * k + 57, k, k);
    // Tied to the lower right corner, not to the knob grid: 800 by 500 puts it at 730, 465.
    resetButton.setBounds(W - 70, H - 35, 60, 25);
}

} // namespace verb
