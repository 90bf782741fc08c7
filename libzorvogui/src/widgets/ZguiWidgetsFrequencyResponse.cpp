/*
 * Plots the magnitude, phase or group delay of several filter curves over a frequency axis, with
 * grid, labels, markers and a cursor read-out. updateFrequencies builds one table of frequencies
 * and x positions from the width and the options, and the curves are evaluated on that table.
 * While painting, computeAmplitudeOrPhaseResponse writes one curve into buffers that all curves
 * share, so drawCurve has to use them before the next curve is computed. valueToScreen places both
 * curve points and horizontal grid lines, which keeps the two aligned. After a change of width or
 * frequency options, updateFrequencies must run before the next paint.
 */
#include "widgets/ZguiWidgetsFrequencyResponse.h"

#include "common/ZguiCommon.h"
#include "common/ZspStringFormatting.h"

#include <algorithm>
#include <cmath>

namespace widgets
{

namespace
{

constexpr double responseMinSamplerate = 22050.0; // Hz
constexpr double responseMaxSamplerate = 384000.0;
constexpr double responseDegreesToRadians = 0.017453292;

// Every label of the display: plain "Lucida Grande" of the given height.
void responseSetDefaultFont(juce::Graphics& g, double size)
{
    g.setFont(zgui::GetFont("Lucida Grande", "plain", static_cast<float>(size)));
}

// The nearest integer, ties to even.
int responseRoundEven(double value) { return static_cast<int>(std::nearbyint(value)); }

// Levels (g + 1)·step … (k − 1)·step, g and k the nearest integers to lo/step and hi/step.
std::vector<int> responseGridLevels(double lo, double hi, int step)
{
    // The two limits themselves get no line. Phase from -180 to 180 with step 20 gives g = -9 and
    // k = 9, so the levels run from -160 to 160. With -50 to 50, both quotients are ties and round
    // to -2 and 2, which leaves -20, 0 and 20.
    std::vector<int> levels;
    // An infinite or NaN limit cannot be converted to int, so such a range simply has no grid.
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return levels;
    int const g = responseRoundEven(lo / step);
    int const k = responseRoundEven(hi / step);
    for (int i = g + 1; i <= k - 1; ++i)
        levels.push_back(i * step);
    return levels;
}

int responseMagnitudeStep(float range)
{
    if (range > 130.f)
        return 10;
    if (range < 15.f)
        return 1;
    if (range < 30.f)
        return 2;
    return 5;
}

// The bounds are inclusive here: a range of 50 still has a line for each sample, 51 has one every
// 5, and anything above 100 one every 10.
int responseGroupDelayStep(float range)
{
    if (range <= 50.f)
        return 1;
    if (range <= 100.f)
        return 5;
    return 10;
}

} // namespace

// ---- options ----

void FrequencyResponseDisplay::Options::ResetToDefault() { *this = Options(); }

juce::Colour const& FrequencyResponseDisplay::DefaultBackgroundColor()
{
    static juce::Colour const colour(0xffdbdbdbu);
    return colour;
}

juce::Colour const& FrequencyResponseDisplay::DefaultGridColor()
{
    static juce::Colour const colour = juce::Colours::grey;
    return colour;
}

juce::Colour const& FrequencyResponseDisplay::DefaultCursorColor()
{
    static juce::Colour const colour = juce::Colours::red;
    return colour;
}

juce::Colour const& FrequencyResponseDisplay::DefaultYTickColor()
{
    static juce::Colour const colour = juce::Colours::black;
    return colour;
}

// ---- construction ----

FrequencyResponseDisplay::FrequencyResponseDisplay(unsigned int numCurves) : title(zsp::String())
{
    frame.SetColor(juce::Colours::black);
    frame.SetThickness(2.f);
    frame.SetCornerSize(5.f);
    // Added without being made visible, unlike the title, so the frame stays hidden until
    // something shows it.
    addChildComponent(frame);
    title.SetText(zsp::String(), false);
    title.SetJustificationType(juce::Justification::centred);
    title.SetFont(zgui::GetFont("Arial", "bold", 15.f));
    addAndMakeVisible(title);
    // Setting the size calls resized(), which places the frame and the title and builds the
    // frequency table; both children must be set up before this line.
    setSize(600, 400);
    // JUCE then no longer clips the drawing to the component, so whatever paint draws has to stay
    // inside the bounds by itself.
    setPaintingIsUnclipped(true);
    setWantsKeyboardFocus(true);
    updateFrequencies();
    SetNumCurves(numCurves);
    // Comes last because SetNumCurves throws for too many curves; a failed construction then never
    // reaches the registration.
    zgui::RegisterAllCommandsForTarget(this);
}

FrequencyResponseDisplay::~FrequencyResponseDisplay() = default;

void FrequencyResponseDisplay::resized()
{
    // The frame covers the whole component, while the title is a 20 pixel strip with 30 pixels
    // free on either side: 540 wide in a 600 pixel display.
    frame.setBounds(getLocalBounds());
    title.setBounds(30, 20, getWidth() - 60, 20);
    updateFrequencies();
}

// ---- curves, rate, modes ----

void FrequencyResponseDisplay::SetNumCurves(unsigned int n)
{
    // Checked before anything changes, so a refused count leaves the existing curves alone.
    if (n > maxNumCurves)
        throw zsp::Exception(zsp::String("too many elements. max number is ") + zsp::String(maxNumCurves),
                             zsp::SourceLineInfo("ZguiWidgetsFrequencyResponse", 131));
    // Shrinking destroys the curves at the end, and pointers to them become invalid. Growing keeps
    // the existing curve objects at their addresses, because the vector holds them through
    // unique_ptr.
    if (n < curves.size())
        curves.resize(n);
    else if (n > curves.size())
    {
        curves.reserve(n);
        while (curves.size() < n)
        {
            curves.push_back(std::make_unique<OneFrequencyCurve>());
            // New curves take over the rate of the first one. When the list was empty, the curve
            // just added is itself the first and supplies its own default rate.
            double const rate = std::clamp(curves.front()->response.GetSamplerate(), responseMinSamplerate,
                                           responseMaxSamplerate);
            curves.back()->response.SetSamplerate(rate);
            curves.back()->groupDelay.SetSamplerate(rate);
        }
    }
    repaint();
}

double FrequencyResponseDisplay::GetSamplerate() const noexcept
{
    // The rate lives in the curves alone; without any, 44100 is reported.
    return curves.empty() ? 44100.0 : curves.front()->response.GetSamplerate();
}

void FrequencyResponseDisplay::SetSamplerate(double samplerate)
{
    // std::clamp would pass NaN through to the curves. Infinite values need no such test, since
    // they end at one of the two limits.
    if (std::isnan(samplerate))
        return; // no rate to give; the curves keep theirs
    double const previous = GetSamplerate();
    double const rate = std::clamp(samplerate, responseMinSamplerate, responseMaxSamplerate);
    for (auto& curve : curves)
    {
        // Response and analyser each keep a rate of their own and must be given the same one, or
        // the group delay would belong to a different frequency scale than the other modes.
        curve->response.SetSamplerate(rate);
        curve->groupDelay.SetSamplerate(rate);
    }
    if (samplerate != previous)
    {
        updateFrequencies();
        repaint();
    }
}

zsp::String FrequencyResponseDisplay::GetDisplayModeName(DisplayMode mode)
{
    // Each name returned here is also accepted by SetDisplayMode, so a stored mode can be read
    // back; keep the two in step when adding a mode.
    switch (mode)
    {
    case Phase: return zsp::String("phase");
    case GroupDelay: return zsp::String("groupdelay");
    default: return zsp::String("magnitude");
    }
}

void FrequencyResponseDisplay::SetDisplayMode(zsp::String const& name)
{
    // Lower-casing makes the match case-insensitive, so "Group Delay" works. An unknown word
    // throws before the options are touched, and the current mode remains.
    zsp::String const word = name.ToLowerCase();
    DisplayMode mode;
    if (word == zsp::String("magnitude") || word == zsp::String("amplitude") || word == zsp::String("mag"))
        mode = Magnitude;
    else if (word == zsp::String("phase"))
        mode = Phase;
    else if (word == zsp::String("groupdelay") || word == zsp::String("grpdelay") || word == zsp::String("group delay"))
        mode = GroupDelay;
    else
        throw zsp::Exception(zsp::String("invalid display mode ") + name.Quoted('"'),
                             zsp::SourceLineInfo("ZguiWidgetsFrequencyResponse", 180));
    if (mode == options.displayMode)
        return;
    options.displayMode = mode;
    repaint();
}

void FrequencyResponseDisplay::ResetToDefault()
{
    // Restores the options and the look of each curve. The filters, the sample rate and the
    // markers stay, and the frequency table is rebuilt because the range or scale may have
    // changed.
    options.ResetToDefault();
    for (auto& curve : curves)
        curve->ResetLook();
    updateFrequencies();
    repaint();
}

void FrequencyResponseDisplay::SetNumMarkers(unsigned int n)
{
    if (n > maxNumMarkers)
        throw zsp::Exception(zsp::String("too many elements. max number is ") + zsp::String(maxNumMarkers),
                             zsp::SourceLineInfo("ZguiWidgetsFrequencyResponse", 203));
    // Markers below the new count keep their settings; added ones start with the defaults of
    // Marker.
    markers.resize(n);
    repaint();
}

zsp::StringMap<FrequencyResponseDisplay::XTickPosition> const& FrequencyResponseDisplay::getXTickPositionMap()
{
    // Built once, on the first call. A position without an entry here cannot be chosen by keyword,
    // because GetXTickPosition throws for words it does not find.
    static zsp::StringMap<XTickPosition> const map = [] {
        zsp::StringMap<XTickPosition> m;
        m.Add(Top, {"top"});
        m.Add(Middle, {"middle"});
        m.Add(Bottom, {"bottom"});
        m.Add(TopAndMiddle, {"topandmiddle"});
        return m;
    }();
    return map;
}

FrequencyResponseDisplay::XTickPosition FrequencyResponseDisplay::GetXTickPosition(zsp::String const& keyword)
{
    return getXTickPositionMap().GetValueOrThrow(keyword, zsp::String("invalid xtick position : "),
                                                 zsp::SourceLineInfo("ZguiWidgetsFrequencyResponse", 224));
}

// ---- axes ----

bool FrequencyResponseDisplay::hasFrequencyAxis() const noexcept
{
    float const lo = options.freqMin;
    float const hi = options.freqMax;
    // Equal limits would divide by zero in FrequencyToScreen. NaN passes the inequality, which is
    // why the finite tests are needed as well. A range from 0 to 20000 is usable on a linear scale
    // but not on a logarithmic one, as the logarithm needs positive limits.
    if (!(lo != hi) || !std::isfinite(lo) || !std::isfinite(hi))
        return false;
    return !options.freqLogScale || (lo > 0.f && hi > 0.f);
}

// Maps frequency to x without limiting it, so frequencies outside the range land outside the
// component and callers have to test for that. On a logarithmic axis from 20 to 20000 Hz and 600
// pixels wide, 200 Hz is one of three decades in and gives x = 200. Without a usable axis the
// result is 0.
float FrequencyResponseDisplay::FrequencyToScreen(float frequency) const
{
    if (!hasFrequencyAxis())
        return 0.f;
    float const w = static_cast<float>(getWidth());
    if (!options.freqLogScale)
        return w * (frequency - options.freqMin) / (options.freqMax - options.freqMin);
    float const lo = std::log10(options.freqMin);
    return w * (std::log10(frequency) - lo) / (std::log10(options.freqMax) - lo);
}

void FrequencyResponseDisplay::updateFrequencies()
{
    // Reversed limits are swapped in the options themselves, so the drawing code can rely on
    // freqMin not being above freqMax.
    if (options.freqMin > options.freqMax)
        std::swap(options.freqMin, options.freqMax);
    // One point for every pixelsPerPoint pixels, where 0 is treated as 1: 600 pixels at 2 per
    // point gives 300 points. A zero width gives an empty table.
    unsigned long const n = static_cast<unsigned long>(static_cast<float>(getWidth()) /
                                                       static_cast<float>(std::max(1u, options.pixelsPerPoint)));
    frequencies.Resize(n);
    if (n > 0)
    {
        float const lo = options.freqMin;
        float const hi = options.freqMax;
        double const last = static_cast<double>(n - 1);
        if (options.freqLogScale)
        {
            float const a = std::log10(lo);
            float const b = std::log10(hi);
            // The loop stops before the last point, which is written on its own. With a single
            // point, last is 0 and the loop does not run, so nothing is divided by zero and the
            // point takes the upper limit.
            for (unsigned long i = 0; i + 1 < n; ++i)
                frequencies[i] = std::pow(10.0, a + static_cast<double>(i) * (b - a) / last);
            frequencies[n - 1] = std::pow(10.0, static_cast<double>(b));
        }
        else
        {
            for (unsigned long i = 0; i + 1 < n; ++i)
                frequencies[i] = lo + static_cast<double>(i) * (hi - lo) / last;
            frequencies[n - 1] = hi;
        }
    }
    // Must stay the same length as frequencies and in the same order, because drawCurve reads both
    // with one index.
    xOnScreen.Resize(n);
    for (unsigned long i = 0; i < n; ++i)
        xOnScreen[i] = FrequencyToScreen(static_cast<float>(frequencies[i]));
    repaint();
}

// Maps a value to y with hi at the top (0) and lo at the bottom (the height). Values beyond the
// limits are drawn on the edge, and NaN is drawn at the bottom. With lo equal to hi the division
// yields NaN, which the last line turns into the bottom edge as well. For -60 to 20 in a height of
// 400, the value 0 gives 400 - 400 * 60 / 80 = 100.
float FrequencyResponseDisplay::valueToScreen(double value, double lo, double hi) const noexcept
{
    float const h = static_cast<float>(getHeight());
    if (std::isnan(value))
        value = lo;
    value = std::clamp(value, lo, hi);
    double const y = h - h * (value - lo) / (hi - lo);
    return std::isfinite(y) ? static_cast<float>(y) : h;
}

void FrequencyResponseDisplay::updateAmplitudesOnScreen()
{
    unsigned long const n = magnitudes.Size();
    magnitudesOnScreen.Resize(n);
    double const lo = options.magnitudeMin;
    double const hi = options.magnitudeMax;
    for (unsigned long i = 0; i < n; ++i)
    {
        // The magnitudes are in decibels either way. On the linear scale, value and limits are all
        // converted to gain first, so 0 dB becomes 1 and -20 dB becomes 0.1.
        if (options.magnitudeLogScale)
            magnitudesOnScreen[i] = valueToScreen(magnitudes[i], lo, hi);
        else
        {
            // Limited while still in decibels, so that a huge value cannot overflow in the power
            // and NaN falls to the lower limit.
            double const clamped = std::isnan(magnitudes[i]) ? lo : std::clamp(magnitudes[i], lo, hi);
            magnitudesOnScreen[i] = valueToScreen(std::pow(10.0, clamped / 20.0), std::pow(10.0, lo / 20.0),
                                                  std::pow(10.0, hi / 20.0));
        }
    }
}

// Evaluates one curve for the current mode on the shared frequency table and leaves the y
// positions in the buffer of that mode. Each call overwrites the result of the previous curve.
void FrequencyResponseDisplay::computeAmplitudeOrPhaseResponse(OneFrequencyCurve& curve)
{
    unsigned long const n = frequencies.Size();
    switch (options.displayMode)
    {
    case Magnitude:
        magnitudes.Resize(n);
        curve.response.GetAmplitudeResponse(magnitudes, frequencies);
        updateAmplitudesOnScreen();
        break;
    case Phase:
    {
        phases.Resize(n);
        curve.response.GetPhaseResponse(phases, frequencies, options.phaseUnwrap);
        // The options hold degrees but the response delivers radians, so the limits are converted
        // instead of each point.
        double const lo = options.phaseMin * responseDegreesToRadians;
        double const hi = options.phaseMax * responseDegreesToRadians;
        phasesOnScreen.Resize(n);
        for (unsigned long i = 0; i < n; ++i)
            phasesOnScreen[i] = valueToScreen(phases[i], lo, hi);
        break;
    }
    case GroupDelay:
    {
        // The analysers describe the cascades, also while a curve shows FIR taps.
        for (auto& other : curves)
            other->groupDelay.Process(other->response.GetCoefficients());
        groupDelays.Resize(n);
        curve.groupDelay.GetGroupDelay(groupDelays, frequencies);
        groupDelaysOnScreen.Resize(n);
        for (unsigned long i = 0; i < n; ++i)
            groupDelaysOnScreen[i] = valueToScreen(groupDelays[i], options.groupDelayMin, options.groupDelayMax);
        break;
    }
    }
}

// Scales both limits of the current mode: a factor above 1 shows a larger range, one below 1 zooms
// in. The clamps keep zero inside the range and the limits apart. For magnitude, -60 to 20 with
// factor 1.5 becomes -90 to 30, and with factor 0.1 it becomes -6 to 5, since the upper limit may
// not fall below 5. A group delay minimum of 0 stays 0 for any factor.
void FrequencyResponseDisplay::changeVerticalRange(float factor)
{
    switch (options.displayMode)
    {
    case Magnitude:
        options.magnitudeMin = std::clamp(options.magnitudeMin * factor, -300.f, -5.f);
        options.magnitudeMax = std::clamp(options.magnitudeMax * factor, 5.f, 300.f);
        break;
    case Phase:
        options.phaseMin = std::clamp(options.phaseMin * factor, -1800000.f, -10.f);
        options.phaseMax = std::clamp(options.phaseMax * factor, 10.f, 1800000.f);
        break;
    case GroupDelay:
        options.groupDelayMin = std::clamp(options.groupDelayMin * factor, -1000000.f, 0.f);
        options.groupDelayMax = std::clamp(options.groupDelayMax * factor, 1.f, 1000000.f);
        break;
    }
    repaint();
}

// ---- grids ----

std::vector<int> FrequencyResponseDisplay::GetMagnitudeGridLevels() const
{
    int const step = responseMagnitudeStep(options.magnitudeMax - options.magnitudeMin);
    if (options.magnitudeLogScale)
        return responseGridLevels(options.magnitudeMin, options.magnitudeMax, step);
    return responseGridLevels(std::pow(10.0, options.magnitudeMin / 20.0), std::pow(10.0, options.magnitudeMax / 20.0),
                              step);
}

std::vector<int> FrequencyResponseDisplay::GetPhaseGridLevels() const
{
    return responseGridLevels(options.phaseMin, options.phaseMax, 20);
}

std::vector<int> FrequencyResponseDisplay::GetGroupDelayGridLevels() const
{
    return responseGridLevels(options.groupDelayMin, options.groupDelayMax,
                              responseGroupDelayStep(options.groupDelayMax - options.groupDelayMin));
}

void FrequencyResponseDisplay::drawHorizontalGraduations(juce::Graphics& g)
{
    float const w = static_cast<float>(getWidth());
    bool const dB = options.magnitudeLogScale;
    double const a = dB ? options.magnitudeMin : std::pow(10.0, options.magnitudeMin / 20.0);
    double const b = dB ? options.magnitudeMax : std::pow(10.0, options.magnitudeMax / 20.0);
    for (int const level : GetMagnitudeGridLevels())
    {
        double const value = dB ? level : std::pow(10.0, level / 20.0);
        int const y = static_cast<int>(valueToScreen(value, a, b));
        // On the decibel scale the 0 dB line stands out most, multiples of 20 follow, and the rest
        // stay faint.
        float const alpha = level == 0 ? 0.6f : (level % 20 == 0 ? 0.4f : 0.2f);
        g.setColour(options.gridColour.withAlpha(alpha));
        g.drawHorizontalLine(y, 0.f, w);
    }
}

void FrequencyResponseDisplay::drawYTick(juce::Graphics& g)
{
    bool const dB = options.magnitudeLogScale;
    double const a = dB ? options.magnitudeMin : std::pow(10.0, options.magnitudeMin / 20.0);
    double const b = dB ? options.magnitudeMax : std::pow(10.0, options.magnitudeMax / 20.0);
    g.setColour(options.yTickColour);
    responseSetDefaultFont(g, options.fontSize);
    for (int const level : GetMagnitudeGridLevels())
    {
        // The 0 line is left without a label.
        if (level == 0)
            continue;
        double const value = dB ? level : std::pow(10.0, level / 20.0);
        int const y = static_cast<int>(valueToScreen(value, a, b));
        // The box is 14 pixels high and starts 7 above the line, which centres the text on it.
        g.drawText(zgui::ToJuce(zsp::StringFormatting::dBToString<int>(level, 0, options.yTickUnit)), 1, y - 7, 80, 14,
                   juce::Justification::centredLeft, false);
    }
}

void FrequencyResponseDisplay::drawFrequencyGraduations(juce::Graphics& g)
{
    static float const lines[] = {30,   40,   50,   60,   70,   80,   90,   100,  200,  300,  400,  500,   600,  700,
                                  800,  900,  1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 20000};
    static float const labelled[] = {50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};
    float const h = static_cast<float>(getHeight());
    // The lower limit is excluded and the upper one included: on an axis from 50 to 20000, 50 gets
    // neither line nor label, but 20000 gets both.
    auto const onAxis = [this](float f) { return options.freqMin < f && f <= options.freqMax; };
    for (float const f : lines)
        if (onAxis(f))
        {
            // Comparing floats for equality works here because the table holds these whole numbers
            // exactly.
            bool const decade = f == 100.f || f == 1000.f || f == 10000.f;
            g.setColour(options.gridColour.withAlpha(decade ? 0.4f : 0.2f));
            g.drawVerticalLine(static_cast<int>(FrequencyToScreen(f)), 0.f, h);
        }
    // The labels depend on this function being called at all, so hiding the grid hides them too,
    // whatever xTickVisible says.
    if (!options.xTickVisible)
        return;
    g.setColour(options.xTickColour);
    responseSetDefaultFont(g, options.fontSize);
    XTickPosition const position = options.xTickPosition;
    for (float const f : labelled)
    {
        if (!onAxis(f))
            continue;
        // 1000 itself is still written in hertz; only larger values are divided by 1000 and given
        // the "k".
        juce::String const text = f > 1000.f ? juce::String(f / 1000.f) + "k" : juce::String(f);
        // Half of the 50 pixel text box, so the label is centred on its line.
        int const x = static_cast<int>(FrequencyToScreen(f)) - 25;
        if (position == Top || position == TopAndMiddle)
            g.drawText(text, x, 1, 50, 12, juce::Justification::centred, false);
        if (position == Middle || position == TopAndMiddle)
            g.drawText(text, x, static_cast<int>(h * 0.5f - 12.f), 50, 12, juce::Justification::centred, false);
        if (position == Bottom)
            g.drawText(text, x, static_cast<int>(h) - 12, 50, 12, juce::Justification::centred, false);
    }
}

void FrequencyResponseDisplay::drawPhaseGraduations(juce::Graphics& g)
{
    float const w = static_cast<float>(getWidth());
    responseSetDefaultFont(g, options.fontSize);
    for (int const level : GetPhaseGridLevels())
    {
        int const y = static_cast<int>(valueToScreen(level, options.phaseMin, options.phaseMax));
        g.setColour(options.gridColour.withAlpha(0.2f));
        g.drawHorizontalLine(y, 0.f, w);
        // Sits inside the grid drawing, so phase labels vanish with the grid, whereas the
        // magnitude labels are drawn separately.
        if (options.yTickVisible)
        {
            // The minus sign comes with the number, so only positive levels need a sign added. The
            // degree sign is given by its code point and does not depend on the encoding of the
            // source file.
            juce::String const text = (level >= 1 ? "+" : "") + juce::String(level) + " " + juce::String::charToString(0x00b0);
            g.setColour(options.yTickColour);
            g.drawText(text, 1, y - 7, 80, 14, juce::Justification::centredLeft, false);
        }
    }
}

void FrequencyResponseDisplay::drawGroupDelayGraduations(juce::Graphics& g)
{
    float const w = static_cast<float>(getWidth());
    responseSetDefaultFont(g, options.fontSize);
    for (int const level : GetGroupDelayGridLevels())
    {
        int const y = static_cast<int>(valueToScreen(level, options.groupDelayMin, options.groupDelayMax));
        g.setColour(options.gridColour.withAlpha(0.2f));
        g.drawHorizontalLine(y, 0.f, w);
        if (options.yTickVisible)
        {
            g.setColour(options.yTickColour);
            g.drawText(juce::String(level) + " smp", 1, y - 7, 80, 14, juce::Justification::centredLeft, false);
        }
    }
}

void FrequencyResponseDisplay::drawMarkers(juce::Graphics& g)
{
    float const w = static_cast<float>(getWidth());
    float const h = static_cast<float>(getHeight());
    for (Marker const& marker : markers)
    {
        if (!marker.visible)
            continue;
        float const x = FrequencyToScreen(static_cast<float>(marker.frequency));
        // Strict on both sides, so markers outside the axis are dropped. This also removes the 0
        // that FrequencyToScreen returns without a usable axis and the NaN from the logarithm of a
        // negative frequency.
        if (0.f < x && x < w)
        {
            g.setColour(marker.colour);
            g.drawLine(x, 0.f, x, h, marker.thickness);
        }
    }
}

// ---- curves ----

void FrequencyResponseDisplay::drawCurve(juce::Graphics& g, OneFrequencyCurve const& curve, zsp::Vector<float> const& ys)
{
    float const w = static_cast<float>(getWidth());
    float const h = static_cast<float>(getHeight());
    // The line and the filled area are separate paths because the area has to run along the bottom
    // edge, which must not be stroked.
    juce::Path outline;
    juce::Path area;
    area.startNewSubPath(0.f, h);
    // The first point drawn need not be index 0, since points outside the range are skipped, so
    // the start is tracked by a flag.
    bool started = false;
    unsigned long const n = std::min(ys.Size(), xOnScreen.Size());
    for (unsigned long i = 0; i < n; ++i)
    {
        double const f = frequencies[i];
        if (f < options.freqMin || f > options.freqMax)
            continue;
        if (!started)
            outline.startNewSubPath(xOnScreen[i], ys[i]);
        else
            outline.lineTo(xOnScreen[i], ys[i]);
        area.lineTo(xOnScreen[i], ys[i]);
        started = true;
    }
    area.lineTo(w, h);
    area.closeSubPath();
    g.setColour(curve.curveColour);
    g.strokePath(outline, juce::PathStrokeType(curve.thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    // The fill is painted after the line and therefore covers the lower half of the stroke with
    // its own colour.
    if (curve.fill)
    {
        g.setColour(curve.foregroundColour);
        g.fillPath(area);
    }
}

void FrequencyResponseDisplay::drawMagnitude(juce::Graphics& g, OneFrequencyCurve& curve)
{
    computeAmplitudeOrPhaseResponse(curve);
    drawCurve(g, curve, magnitudesOnScreen);
}

void FrequencyResponseDisplay::drawMagnitude(juce::Graphics& g)
{
    if (options.gridVisible)
    {
        drawHorizontalGraduations(g);
        drawFrequencyGraduations(g);
    }
    // Without a usable axis the table holds no meaningful x positions, so the curves are left out.
    if (hasFrequencyAxis())
        for (auto& curve : curves)
            if (curve->visible)
                drawMagnitude(g, *curve);
    // Drawn after the curves so that the labels stay readable on top of the fills, and independent
    // of the grid setting.
    if (options.yTickVisible)
        drawYTick(g);
}

void FrequencyResponseDisplay::drawPhase(juce::Graphics& g)
{
    if (options.gridVisible)
    {
        drawPhaseGraduations(g);
        drawFrequencyGraduations(g);
    }
    if (hasFrequencyAxis())
        for (auto& curve : curves)
            if (curve->visible)
            {
                // Compute and draw stay paired per curve; computing all curves first would leave
                // only the last one in the buffer.
                computeAmplitudeOrPhaseResponse(*curve);
                drawCurve(g, *curve, phasesOnScreen);
            }
}

void FrequencyResponseDisplay::drawGroupDelay(juce::Graphics& g)
{
    if (options.gridVisible)
    {
        drawGroupDelayGraduations(g);
        drawFrequencyGraduations(g);
    }
    if (hasFrequencyAxis())
        for (auto& curve : curves)
            if (curve->visible)
            {
                computeAmplitudeOrPhaseResponse(*curve);
                drawCurve(g, *curve, groupDelaysOnScreen);
            }
}

// ---- cursor ----

void FrequencyResponseDisplay::mouseMove(juce::MouseEvent const& event)
{
    // Positions are not recorded while the cursor is off, so plain mouse movement causes no
    // repaints.
    if (!options.cursorVisible)
        return;
    mouseX = static_cast<float>(event.x);
    repaint();
}

// Gives the texts for the cursor, taken from the first visible curve. An empty frequency text
// means there is nothing to show: cursor off, no visible curve, mouse on or beyond an edge, or no
// usable axis.
FrequencyResponseDisplay::ReadOut FrequencyResponseDisplay::GetReadOut() const
{
    ReadOut out;
    float const w = static_cast<float>(getWidth());
    OneFrequencyCurve const* first = nullptr;
    for (auto const& curve : curves)
        if (curve->visible)
        {
            first = curve.get();
            break;
        }
    if (!options.cursorVisible || first == nullptr || !(0.f < mouseX && mouseX < w) || !hasFrequencyAxis())
        return out;
    double const ratio = mouseX / w;
    double f;
    if (options.freqLogScale)
    {
        double const lo = std::log10(static_cast<double>(options.freqMin));
        // The inverse of FrequencyToScreen: on an axis from 20 to 20000 Hz, the middle of the
        // width is 10 to the power 2.801, about 632 Hz.
        f = std::pow(10.0, lo + ratio * (std::log10(static_cast<double>(options.freqMax)) - lo));
    }
    else
        f = options.freqMin + ratio * (options.freqMax - options.freqMin);
    // The cast drops the fraction, but the value below is evaluated at the unrounded frequency.
    out.frequency = zsp::String(static_cast<int>(f)) + zsp::String(" Hz");
    switch (options.displayMode)
    {
    case Magnitude:
    {
        double const value = first->response.GetAmplitudeResponse(f);
        int const decimals = value == std::floor(value) ? 0 : 1;
        out.value = zsp::StringFormatting::dBToString<float>(static_cast<float>(value), decimals, true);
        break;
    }
    case Phase:
        out.value = zsp::String(first->response.GetPhaseResponse(f) * 57.29578, 1u) + zsp::String(" deg");
        break;
    case GroupDelay:
        // Reads the analyser as computeAmplitudeOrPhaseResponse last filled it, so the curves must
        // be drawn before the cursor.
        out.value = zsp::String(first->groupDelay.GetGroupDelay(f), 1u) + zsp::String(" smp");
        break;
    }
    int const x = static_cast<int>(mouseX);
    // Keeps the 45 pixel text box inside the component. With a width of 600, x = 100 puts it at
    // 101, while any x from 554 on puts it at 554.
    out.left = x + 46 >= getWidth() ? getWidth() - 46 : x + 1;
    return out;
}

void FrequencyResponseDisplay::drawMouseMarker(juce::Graphics& g)
{
    ReadOut const readOut = GetReadOut();
    if (readOut.frequency.Length() == 0)
        return;
    int const size = static_cast<int>(options.fontSize);
    g.setColour(options.cursorColour);
    g.drawVerticalLine(static_cast<int>(mouseX), 0.f, static_cast<float>(getHeight()));
    responseSetDefaultFont(g, options.fontSize);
    g.drawText(zgui::ToJuce(readOut.frequency), readOut.left, 1, 45, size, juce::Justification::right, false);
    g.drawText(zgui::ToJuce(readOut.value), readOut.left, size + 1, 45, 2 * size + 1, juce::Justification::right, false);
}

void FrequencyResponseDisplay::paint(juce::Graphics& g)
{
    startFPSEstimation();
    g.fillAll(options.backgroundColour);
    // The drawing order is the stacking order: markers lie beneath grid and curves, and the cursor
    // lies above them.
    drawMarkers(g);
    switch (options.displayMode)
    {
    case Magnitude: drawMagnitude(g); break;
    case Phase: drawPhase(g); break;
    case GroupDelay: drawGroupDelay(g); break;
    }
    drawMouseMarker(g);
    // The translucent white goes over everything drawn so far, which greys out the whole plot
    // while the component is disabled.
    if (!isEnabled())
        g.fillAll(juce::Colours::white.withAlpha(0.25f));
    endFPSEstimation(g);
}

} // namespace widgets
