/*
 * Builds a panel for a three-band shelving filter from six knobs, three buttons, a title and a
 * response display, and keeps them in step with its listeners and with OSC messages. The knobs are
 * the one place where the filter parameters live; the curve, the outgoing messages and the state
 * bundle are derived from them. User actions arrive in sliderValueChanged and buttonClicked,
 * messages in ProcessMessage, and both routes end in a redrawn curve. Bypass and mute live in the
 * toggle state of their buttons and change what is drawn and sent, not what the knobs hold.
 */
#include "widgets/ZguiWidgetsHLShelf.h"

#include "common/ZguiCommon.h"
#include "common/ZguiOscArguments.h"

#include <cmath>
#include <limits>

namespace widgets
{

namespace
{

// A number argument that is NaN: no knob, curve or outgoing message may take it. (Infinite
// values are limited like any other.)
bool hlshelfHasNaN(zsp::OscMessage const& message)
{
    for (unsigned long i = 0; i < message.GetNumArguments(); ++i)
    {
        zsp::OscArgument const& a = message.GetArgument(i);
        // The type is checked before the conversion: of the number types, just the two
        // floating-point ones can hold NaN, and text is passed over.
        if ((a.GetType() == 'f' || a.GetType() == 'd') && std::isnan(a.GetValueAsDouble()))
            return true;
    }
    return false;
}

// One row of the knob table; the table is indexed with the same number as GetKnob.
struct HLShelfKnobSettings
{
    char const* caption;
    double minimum, maximum, step;
    char const* suffix;
    char const* tooltip;
    double skewMidPoint; // NaN: linear
    double doubleClickValue;
};

// Has to be tested with std::isnan, because NaN does not compare equal even to itself.
constexpr double hlshelfLinear = std::numeric_limits<double>::quiet_NaN();

// The order G0, Gl, Gm, Gh, fl, fh is shared with GetKnob and setKnobs, and the three have to
// change together. The first row needs a skew because the plain middle of -60 to 30 would be -15
// dB; the three band gains are symmetric and have 0 dB in the middle anyway.
HLShelfKnobSettings const hlshelfKnobTable[6] = {
    {"", -60.0, 30.0, 0.1, " dB", "global gain", 0.0, 0.0},
    {"low", -30.0, 30.0, 0.1, " dB", "gain low", hlshelfLinear, 0.0},
    {"medium", -30.0, 30.0, 0.1, " dB", "gain medium", hlshelfLinear, 0.0},
    {"high", -30.0, 30.0, 0.1, " dB", "gain high", hlshelfLinear, 0.0},
    {"fl", 20.0, 20000.0, 1.0, " Hz", "low/med crossover", 4000.0, 250.0},
    {"fh", 20.0, 20000.0, 1.0, " Hz", "med/high crossover", 4000.0, 4000.0},
};

} // namespace

HLShelf::HLShelf()
    : muteButton(zsp::String("mute")), resetButton(zsp::String("reset")), bypassButton(zsp::String("bypass")),
      display(1), title(zsp::String())
{
    addAndMakeVisible(display);
    addAndMakeVisible(muteButton);
    addAndMakeVisible(resetButton);
    addAndMakeVisible(bypassButton);
    addAndMakeVisible(title);
    title.SetFont(zgui::GetFont("Lucida Grande", "bold", 14.f));
    title.SetJustificationType(juce::Justification::topRight);
    muteButton.addListener(this);
    resetButton.addListener(this);
    bypassButton.addListener(this);
    // Comes before the reset: the knobs need their ranges before they are given values, and
    // ResetToDefaults looks at the visibility of sliderG0, which is switched on in there.
    customizeSliders();
    ResetToDefaults(false);
    display.ResetToDefault();
    // Comes last because it triggers resized, which places the children.
    setSize(380, 240);
}

HLShelf::~HLShelf() = default;

// The index has to be from 0 to 5; it is not checked.
RotarySliderWithLabel& HLShelf::GetKnob(unsigned int index) noexcept
{
    RotarySliderWithLabel* const knobs[6] = {&sliderG0, &sliderGl, &sliderGm, &sliderGh, &sliderFl, &sliderFh};
    return *knobs[index];
}

void HLShelf::customizeSliders()
{
    for (unsigned int i = 0; i < 6; ++i)
    {
        HLShelfKnobSettings const& s = hlshelfKnobTable[i];
        RotarySliderWithLabel& knob = GetKnob(i);
        knob.SetLabel(zsp::String(s.caption));
        knob.setRange(s.minimum, s.maximum, s.step);
        knob.SetTextValueSuffix(zsp::String(s.suffix));
        knob.SetTooltip(zsp::String(s.tooltip));
        // The range is set first, since the skew is worked out from the minimum and maximum in
        // force at the time of the call.
        if (!std::isnan(s.skewMidPoint))
            knob.setSkewFactorFromMidPoint(s.skewMidPoint);
        // A double click restores the default value, and so does a single click with the alt key
        // held.
        knob.setDoubleClickReturnValue(true, s.doubleClickValue, juce::ModifierKeys::altModifier);
        knob.addListener(this);
        knob.setScrollWheelEnabled(false);
        addAndMakeVisible(knob);
    }
    muteButton.SetFont(zgui::GetFont("Arial", "plain", 11.f));
    resetButton.SetFont(zgui::GetFont("Arial", "plain", 11.f));
}

// Stores the bare pointer, so the listener has to stay alive as long as this panel can notify it.
// Null and repeated entries are ignored, so a listener added twice is still called once for a
// change.
void HLShelf::AddListener(Listener* listener)
{
    if (listener == nullptr)
        return;
    for (Listener* l : listeners)
        if (l == listener)
            return;
    listeners.PushBack(listener);
}

void HLShelf::SetTitle(zsp::String const& text) { title.SetText(text, false); }

void HLShelf::SetCurveColor(juce::Colour const& colour)
{
    // The display can be left without curves, because "/curve/number 0" is passed on to it. The
    // same check therefore stands before the other uses of curve 0.
    if (display.GetNumCurves() == 0)
        return;
    display.GetCurve(0).curveColour = colour;
    display.repaint();
}

void HLShelf::SetForegroundColor(juce::Colour const& colour)
{
    if (display.GetNumCurves() == 0)
        return;
    display.GetCurve(0).foregroundColour = colour;
    display.repaint();
}

zsp::HLShelf::Parameters HLShelf::GetParametersFromKnobs() const
{
    zsp::HLShelf::Parameters p;
    p.G0 = sliderG0.getValue();
    p.Gl = sliderGl.getValue();
    p.Gm = sliderGm.getValue();
    p.Gh = sliderGh.getValue();
    p.fl = sliderFl.getValue();
    p.fh = sliderFh.getValue();
    return p;
}

// The values are listed in knob order, which need not be the order of the fields in the
// parameters.
void HLShelf::setKnobs(zsp::HLShelf::Parameters const& p, bool notify)
{
    double const values[6] = {p.G0, p.Gl, p.Gm, p.Gh, p.fl, p.fh};
    for (unsigned int i = 0; i < 6; ++i)
        GetKnob(i).SetValue(values[i], notify);
}

void HLShelf::setControlsEnabled(bool enabled, juce::Button* keep)
{
    for (unsigned int i = 0; i < 6; ++i)
        GetKnob(i).setEnabled(enabled);
    muteButton.setEnabled(enabled);
    resetButton.setEnabled(enabled);
    bypassButton.setEnabled(enabled);
    // Done after the general switch so that it wins: the button that disabled the panel stays
    // usable and can enable it again.
    if (keep != nullptr)
        keep->setEnabled(true);
}

// Listeners get the parameters as the caller passes them, with bypass and mute as separate flags,
// so applying those is left to the listener.
void HLShelf::notifyParametersChanged(zsp::HLShelf::Parameters const& parameters)
{
    bool const bypass = IsBypassed();
    bool const mute = IsMuted();
    for (Listener* l : listeners)
        l->ParametersChanged(*this, parameters, bypass, mute);
}

void HLShelf::updateCurve()
{
    // Starts from default parameters, which are kept apart from G0 while bypassed or muted. Bypass
    // is tested first and hides a mute. With G0 at -200 dB the amplitude is 1e-10, so the curve
    // drops off the plot.
    zsp::HLShelf::Parameters effective;
    if (IsBypassed())
    {
        // A hidden G0 knob keeps its value in the curve even when bypassed, as it does on a reset.
        if (!sliderG0.isVisible())
            effective.G0 = sliderG0.getValue();
    }
    else if (IsMuted())
        effective.G0 = -200.0;
    else
        effective = GetParametersFromKnobs();
    if (display.GetNumCurves() > 0)
        display.GetCurve(0).response.SetHLShelfParameters(effective);
    display.repaint();
}

void HLShelf::sliderValueChanged(juce::Slider*)
{
    // Draws the knob values as they are, without regard to bypass or mute. Callers that set the
    // knobs with notification therefore call updateCurve afterwards to bring the right curve back.
    zsp::HLShelf::Parameters const parameters = GetParametersFromKnobs();
    if (display.GetNumCurves() > 0)
    {
        display.GetCurve(0).response.SetHLShelfParameters(parameters);
        display.repaint();
    }
    notifyParametersChanged(parameters);
}

void HLShelf::SetBypass(bool bypass, bool notify)
{
    // With notification, a changed toggle state calls buttonClicked before this line returns; an
    // unchanged state does nothing at all. Without notification no click happens, so the steps
    // below have to be done here, minus telling the listeners.
    bypassButton.setToggleState(bypass, notify ? juce::sendNotificationSync : juce::dontSendNotification);
    if (notify)
        return; // a change clicked the button: buttonClicked did the rest
    setControlsEnabled(!bypass, &bypassButton);
    updateCurve();
}

void HLShelf::SetMute(bool mute, bool notify)
{
    // Works like SetBypass: the button's click handler does the remaining work when notify is set.
    muteButton.setToggleState(mute, notify ? juce::sendNotificationSync : juce::dontSendNotification);
    if (notify)
        return;
    setControlsEnabled(!mute, &muteButton);
    updateCurve();
}

void HLShelf::buttonClicked(juce::Button* button)
{
    if (button == &resetButton)
        ResetToDefaults(true);
    else if (button == &muteButton || button == &bypassButton)
    {
        // Switching on disables the rest of the panel, so muting by hand also locks the bypass
        // button until the mute is released.
        setControlsEnabled(!button->getToggleState(), button);
        updateCurve();
        notifyParametersChanged(GetParametersFromKnobs());
    }
}

void HLShelf::ResetToDefaults(bool notify)
{
    zsp::HLShelf::Parameters defaults;
    if (!sliderG0.isVisible())
        defaults.G0 = sliderG0.getValue();
    // The knobs are set first because updateCurve reads its values back from them.
    setKnobs(defaults, notify);
    updateCurve();
}

// ---- OSC ----

bool HLShelf::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag)
{
    // The three results are stored before they are combined. Joined directly with ||, the first
    // success would keep the message from the later receivers, yet "/reset", for instance,
    // concerns both the knobs and the display.
    bool const common = ProcessCommonMessage(message, flag);
    bool const own = processMessageInternal(message, flag);
    bool const shown = display.ProcessMessage(message, flag);
    return common || own || shown;
}

bool HLShelf::processMessageInternal(zsp::OscMessage const& message, zsp::MessageFlag const& flag)
{
    using namespace zgui::oscargs;
    // A flag value of 1 asks for a silent change.
    bool const notify = flag.value != 1;
    bool taken = false;
    // The blocks are separate ifs and not a chain, because one address pattern with wildcards can
    // match several of them. An argument of the wrong type leaves taken as it was.
    if (message.PatternMatches("/bypass") || message.PatternMatches("/dsp/bypass"))
        if (auto const on = Boolean(message))
        {
            SetBypass(*on, notify);
            taken = true;
        }
    if (message.PatternMatches("/mute"))
        if (auto const on = Boolean(message))
        {
            SetMute(*on, notify);
            taken = true;
        }
    if (message.PatternMatches("/title/visible"))
        if (auto const on = Boolean(message))
        {
            title.setVisible(*on);
            taken = true;
        }
    if (message.PatternMatches("/title") || message.PatternMatches("/title/text"))
        if (auto const text = Text(message))
        {
            title.SetText(*text, false);
            taken = true;
        }
    if (message.PatternMatches("/editable"))
        if (auto const on = Boolean(message))
        {
            setControlsEnabled(*on, nullptr);
            taken = true;
        }
    if (message.PatternMatches("/reset") && message.GetNumArguments() == 0)
    {
        ResetToDefaults(notify);
        taken = true;
    }
    // The rate belongs to the curve, so the curve is recomputed at once; NaN is kept out before it
    // can reach the display.
    if (message.PatternMatches("/dsp/samplerate") && message.GetNumArguments() == 1 &&
        IsNumberType(message.GetArgument(0).GetType()) && !hlshelfHasNaN(message))
    {
        display.SetSamplerate(static_cast<float>(message.GetArgument(0).GetValueAsDouble()));
        updateCurve();
        return true;
    }
    if (taken || message.GetPattern().GetNumPatterns() != 1 || hlshelfHasNaN(message))
        return taken;
    // Starting from the knob values lets a message that names one parameter leave the other five
    // as they are.
    zsp::HLShelf::Parameters parameters = GetParametersFromKnobs();
    if (!parameters.ProcessMessage(message, flag))
        return false;
    setKnobs(parameters, notify);
    // Reads the knobs again, so the curve follows what they accepted and not the raw numbers of
    // the message.
    updateCurve();
    return true;
}

zsp::OscBundle HLShelf::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle b;
    b.Add(GetParametersFromKnobs().CreateOscMessage(zsp::String()));
    b.AddNewMessage("/bypass", IsBypassed());
    b.AddNewMessage("/mute", IsMuted());
    b.AddNewMessage("/title/text", title.GetText());
    b.AddNewMessage("/title/visible", title.isVisible());
    // One knob can speak for the panel, since setControlsEnabled switches the six together. It
    // therefore also reads false while bypass or mute has them disabled.
    b.AddNewMessage("/editable", sliderG0.isEnabled());
    zsp::OscBundle shown = display.GetCurrentStateAsOscBundle();
    // The display has a title of its own under the same address. It is dropped so that a replay
    // does not overwrite the panel's title, sent above as "/title/text".
    shown.RemoveMessageIfPatternMatches(zsp::String("/title"));
    b.AddFlattening(shown);
    return b;
}

zsp::OscBundle HLShelf::Bang() const
{
    // Sends what the filter should do now: muted gives default parameters with G0 at -200 dB,
    // bypassed sets the four gains to 0 and keeps the crossover frequencies.
    zsp::HLShelf::Parameters p = GetParametersFromKnobs();
    if (IsMuted())
        p = zsp::HLShelf::Parameters(), p.G0 = -200.0;
    else if (IsBypassed())
        p.G0 = p.Gl = p.Gm = p.Gh = 0.0;
    return zsp::OscBundle(p.CreateOscMessage(zsp::String()));
}

zsp::OscDocumentation HLShelf::GetOscDocumentation(bool) const
{
    zsp::OscDocumentation doc;
    auto const add = [&doc](char const* address, char const* types, char const* description, char const* title) {
        doc.Add(zsp::OscAddressPattern(address), zsp::String(types), zsp::String(description), zsp::String(title));
    };
    add("/G0", "n", "set the global gain (in dB)", "set global gain");
    add("/Gl", "n", "set the gain (in dB) for low frequencies", "set gain low");
    add("/Gm", "n", "set the gain (in dB) for medium frequencies", "set gain medim");
    add("/Gh", "n", "set the gain (in dB) for high frequencies", "set gain high");
    add("/fl", "n", "set the low/med crossover frequency (in Hz)", "");
    add("/fh", "n", "set the med/high crossover frequency (in Hz)", "");
    // The same address is listed three times because the trailing crossover frequencies may be
    // left out.
    add("/params", "nnnnnn", "set the filter parameters (G0,Gl,Gm,Gh,fl,fh)", "");
    add("/params", "nnnnn", "set the filter parameters (G0,Gl,Gm,Gh,fl)", "");
    add("/params", "nnnn", "set the filter parameters (G0,Gl,Gm,Gh)", "");
    add("/bypass", "b", "bypass the filter", "bypass filter");
    add("/mute", "b", "mute the filter", "mute filter");
    add("/title", "s", "set title", "set title");
    add("/title/visible", "b", "set visibility for the title", "set title visibility");
    return doc;
}

zsp::MaxMspDocumentation HLShelf::GetMaxMspDocumentation() const
{
    zsp::MaxMspDocumentation doc;
    doc.digest = "Control interface for <o>vorta5.hlshelf~</o>";
    doc.description = "vorta5.hlshelf is a control interface for <o>vorta5.hlshelf~</o>, a three band parametric "
                      "shelving filter with multiple inputs / multiple outputs.";
    doc.seeAlso = "vorta5.hlshelf~, vorta5.hlshelf.embedded, vorta5.filter~, vorta5.biquad~, vorta5.eq~, "
                  "vorta5.filterdesign, vorta5.frequencyresponse, vorta5.gammatone~, biquad~, cascade~, "
                  "filtergraph~, zplane~";
    return doc;
}

// ---- drawing ----

void HLShelf::paint(juce::Graphics& g)
{
    g.fillAll(backgroundColour);
    // A light veil over the background marks the bypassed state; the child components are painted
    // on top of it.
    if (IsBypassed())
        g.fillAll(juce::Colours::white.withAlpha(0.25f));
}

void HLShelf::resized()
{
    int const W = getWidth();
    int const H = getHeight();
    // At the initial 380 × 240 a column is 63 wide and s is the smallest of 80, 65 and 63. The G0
    // knob then starts at y 177, the others 12 lower with a height of 51, and the display gets 240
    // - 63 - 4 = 173.
    int const c = W / 6;
    int const s = std::min({H / 3, 65, c});
    sliderG0.setBounds(0, H - s, c, s);
    for (unsigned int i = 1; i < 6; ++i)
        GetKnob(i).setBounds(static_cast<int>(i) * c, H - s + 12, c, s - 12);
    display.setBounds(0, 0, W, H - s - 4);
    int const f = static_cast<int>(title.getFont().getHeight());
    // The font height cancels out at the lower edge, which lies at H - s - 8 for any font, just
    // inside the display.
    title.setBounds(0, H - s - 33 - f, W - 4, f + 25);
    resetButton.setBounds(W - 42, 4, 38, 18);
    bypassButton.setBounds(W - 84, 4, 38, 18);
    muteButton.setBounds(W - 126, 4, 38, 18);
}

void HLShelf::disableTooltipWindow()
{
    tooltipWindow->setEnabled(false);
    tooltipWindow->setVisible(false);
    // A delay of a billion milliseconds, more than eleven days, keeps tips from appearing even if
    // the window is enabled again.
    tooltipWindow->setMillisecondsBeforeTipAppears(1000000000);
}

} // namespace widgets
