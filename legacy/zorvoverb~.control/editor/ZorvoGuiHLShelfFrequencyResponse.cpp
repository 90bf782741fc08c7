/*
 * Draws a shelving filter's gain over a logarithmic frequency axis and lets the mouse edit it:
 * squares move the band gains up and down, vertical lines move the crossovers sideways. The
 * parameters are the state being edited, and the model is a copy that computes the curve. Setters,
 * reset and wheel end in changed, which updates the model before it tells the listeners and
 * repaints. SetParameters is the quieter way in: it skips equal values unless forced and notifies
 * only on request. The handle chosen by a press stays selected until the mouse leaves, so the
 * wheel can go on adjusting it.
 */
#include "ZorvoGuiHLShelfFrequencyResponse.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace legacy {
namespace zorvogui {

namespace {

// These limits define both axes of the drawing and also bound what dragging and the wheel can set.
constexpr float kResponseLowHz = 20.0f;
constexpr float kResponseHighHz = 20000.0f;
constexpr float kResponseMinDb = -30.0f;
constexpr float kResponseMaxDb = 30.0f;

float responseClamp(float v, float low, float high) { return std::min(std::max(v, low), high); }

// "+5", "-5", "0": the grid's gain labels.
juce::String responseSignedText(int db) { return db > 0 ? "+" + juce::String(db) : juce::String(db); }

}  // namespace

// Partly transparent, so the grid painted first shows through the filled area.
const juce::Colour HLShelfFrequencyResponseComponent::kCurveColour(0x9e2a9da5);

HLShelfFrequencyResponseComponent::HLShelfFrequencyResponseComponent(const juce::String& name) : Component(name) {
    setSize(200, 100);
    setLookAndFeel(&ownLookAndFeel);
    setBufferedToImage(false);
    // No listener can be registered yet, so this only fills the parameters and the model.
    ResetParameters();
    setPaintingIsUnclipped(true);
}

// JUCE needs the look-and-feel detached before it is destroyed, and the member goes right after
// this body.
HLShelfFrequencyResponseComponent::~HLShelfFrequencyResponseComponent() { setLookAndFeel(nullptr); }

// The model comes first, so that a listener reacting to the call finds the view consistent.
void HLShelfFrequencyResponseComponent::changed() {
    model.SetParameters(parameters);
    NotifyParametersChanged();
    repaint();
}

// The setters store the value without limiting it and announce it even if it is unchanged; the
// mouse code clamps before it calls them.
void HLShelfFrequencyResponseComponent::SetGain(float db) { parameters.gain = db, changed(); }
void HLShelfFrequencyResponseComponent::SetLowGain(float db) { parameters.lowGain = db, changed(); }
void HLShelfFrequencyResponseComponent::SetMidGain(float db) { parameters.midGain = db, changed(); }
void HLShelfFrequencyResponseComponent::SetHighGain(float db) { parameters.highGain = db, changed(); }
void HLShelfFrequencyResponseComponent::SetLowFrequency(float hz) { parameters.lowFrequency = hz, changed(); }
void HLShelfFrequencyResponseComponent::SetHighFrequency(float hz) { parameters.highFrequency = hz, changed(); }

void HLShelfFrequencyResponseComponent::SetParameters(const zorvodsp::HLShelfParameters& p, bool notify, bool force) {
    // Equal values end the call here, even with notify set; force is the way to get an
    // announcement for them.
    if (!(p != parameters) && !force) return;
    parameters = p;
    model.SetParameters(parameters);
    if (notify) NotifyParametersChanged();
    repaint();
}

void HLShelfFrequencyResponseComponent::ResetParameters() {
    parameters = zorvodsp::HLShelfParameters();
    changed();
}

void HLShelfFrequencyResponseComponent::addListener(HLShelfFrequencyResponseComponentListener* listener) {
    // Null is dropped here, so the notify loops can call through each pointer untested. Listeners
    // are not owned and must be removed before they are destroyed.
    if (listener != nullptr) listeners.insert(listener);
}

void HLShelfFrequencyResponseComponent::removeListener(HLShelfFrequencyResponseComponentListener* listener) {
    listeners.erase(listener);
}

// Last to first, re-reading the set after each call: a listener may remove itself.
void HLShelfFrequencyResponseComponent::NotifyParametersChanged() {
    // The index is cut back when the set has shrunk. With three listeners, if the last one removes
    // two, the set holds one: i falls to 2, is lowered to 1, and the remaining listener is still
    // called.
    for (size_t i = listeners.size(); i > 0; --i) {
        if (i > listeners.size()) i = listeners.size();
        // An emptied set brings i to 0; going on would step before the first element and wrap the
        // unsigned counter.
        if (i == 0) break;
        (*std::next(listeners.begin(), static_cast<long>(i - 1)))->HLShelfParametersChanged(this);
    }
}

// Only passes the request on, with the same shrinking walk as above; nothing is closed here.
void HLShelfFrequencyResponseComponent::NotifyCloseRequested() {
    for (size_t i = listeners.size(); i > 0; --i) {
        if (i > listeners.size()) i = listeners.size();
        if (i == 0) break;
        (*std::next(listeners.begin(), static_cast<long>(i - 1)))->HLShelfCloseRequested();
    }
}

// Equal frequency ratios take equal widths. The axis spans three decades, so in a view 192 wide
// 200 Hz lies at 64. The frequency must be above zero.
float HLShelfFrequencyResponseComponent::FrequencyToX(float hz) const {
    return (std::log10(hz) - std::log10(kResponseLowHz)) / (std::log10(kResponseHighHz) - std::log10(kResponseLowHz)) *
           static_cast<float>(getWidth());
}

// Pixels grow downwards, hence the subtraction: at height 150, +30 dB is at 0, 0 dB at 75 and -30
// dB at 150. Gains beyond the range land outside the view, as nothing is clamped here.
float HLShelfFrequencyResponseComponent::GainToY(float db) const {
    const float h = static_cast<float>(getHeight());
    return h - (db - kResponseMinDb) / (kResponseMaxDb - kResponseMinDb) * h;
}

// A band's square sits halfway along its stretch of the axis, at the sum of global and band gain.
// With the defaults in a view of 192 by 150, the low crossover is near x = 70, so the low square
// is near 35 and at y = 75.
juce::Point<float> HLShelfFrequencyResponseComponent::GetBandCentre(int band) const {
    const float xl = FrequencyToX(parameters.lowFrequency), xh = FrequencyToX(parameters.highFrequency);
    const float w = static_cast<float>(getWidth());
    if (band == kLowBand) return {xl / 2.0f, GainToY(parameters.gain + parameters.lowGain)};
    if (band == kMidBand) return {(xl + xh) / 2.0f, GainToY(parameters.gain + parameters.midGain)};
    return {(xh + w) / 2.0f, GainToY(parameters.gain + parameters.highGain)};
}

// Five percent of the height, at most 5 pixels: height 60 gives 3, height 150 gives 5. It is half
// the side of a drawn square and also the reach within which a press catches a handle.
float HLShelfFrequencyResponseComponent::GetHandleRadius() const {
    return static_cast<float>(std::min(5, juce::roundToInt(0.05 * getHeight())));
}

void HLShelfFrequencyResponseComponent::resized() {
    outline.clear();
    outline.addRectangle(0.0f, 0.0f, static_cast<float>(getWidth()), static_cast<float>(getHeight()));
}

void HLShelfFrequencyResponseComponent::paint(juce::Graphics& g) {
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    const juce::Colour background(0xffdbdbdb);
    g.setColour(background);
    g.fillPath(outline);
    g.strokePath(outline, juce::PathStrokeType(1.0f));

    g.setFont(juce::Font("Lucida Grande", 10.0f, juce::Font::plain));
    const juce::Colour grey(0xff808080);
    // The lines at the limits of -30 and +30 dB are left out, as they would fall on the view's
    // edges.
    for (int db = -25; db <= 25; db += 5) {
        const float y = GainToY(static_cast<float>(db));
        g.setColour(grey.withAlpha(db == 0 ? 0.6f : (db == 20 || db == -20) ? 0.4f : 0.2f));
        g.drawLine(0.0f, y, w, y, 1.0f);
        g.setColour(juce::Colours::black);
        g.drawFittedText(responseSignedText(db), 0, static_cast<int>(y) - 6, 20, 12, juce::Justification::centredRight, 1,
                         0.7f);
    }
    for (const float decade : {10.0f, 100.0f, 1000.0f, 10000.0f})
        for (int i = 1; i <= 10; ++i) {
            const float f = static_cast<float>(i) * decade;
            // Drops 10 and 20 Hz at the left edge and everything above 20000 Hz, so the lines run
            // from 30 Hz to 20 kHz.
            if (f <= kResponseLowHz || f > kResponseHighHz) continue;
            const float x = FrequencyToX(f);
            g.setColour(grey.withAlpha(i == 10 ? 0.4f : 0.2f));
            g.drawLine(x, 0.0f, x, h, 1.0f);
            if (i == 2 || i == 5 || i == 10) {
                // The unit depends on the decade, not on the value: 1000 Hz is labelled as the
                // tenth step of the 100 decade and reads "1000", while 2000 Hz reads "2k".
                const juce::String text = decade < 1000.0f ? juce::String(static_cast<int>(f))
                                                           : juce::String(static_cast<int>(f / 1000.0f)) + "k";
                g.setColour(grey.withAlpha(0.6f));
                g.drawFittedText(text, static_cast<int>(x - 20.0f), static_cast<int>(h / 2.0f - 12.0f), 40, 12,
                                 juce::Justification::centred, 1, 0.7f);
            }
        }

    juce::Path curve;
    const float logLow = std::log10(kResponseLowHz), logSpan = std::log10(kResponseHighHz) - logLow;
    curve.startNewSubPath(0.0f, responseClamp(GainToY(model.GetResponse(kResponseLowHz)), 0.0f, h));
    for (float x = 3.0f; x <= w; x += 3.0f) {
        // The inverse of FrequencyToX: each third pixel is turned back into the frequency it
        // stands for.
        const float f = std::pow(10.0f, logLow + x * logSpan / w);
        // Clamped so that a response beyond the gain range runs along the edge. A total of -60 dB
        // would lie at 225 in a view 150 high and is drawn at 150.
        curve.lineTo(x, responseClamp(GainToY(model.GetResponse(f)), 0.0f, h));
    }
    g.setColour(kCurveColour.darker(0.4f));
    g.strokePath(curve, juce::PathStrokeType(2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    // The line is stroked before the path is led through the bottom corners, so the closing edges
    // are filled but not outlined.
    curve.lineTo(w, h);
    curve.lineTo(0.0f, h);
    curve.closeSubPath();
    g.setColour(kCurveColour);
    g.fillPath(curve);

    // Handles and the gain text appear only while the mouse is over the view or dragging, which is
    // why entering and leaving repaint it.
    if (!isMouseOverOrDragging()) return;
    const float r = GetHandleRadius();
    g.setColour(kCurveColour);
    for (const float x : {FrequencyToX(parameters.lowFrequency), FrequencyToX(parameters.highFrequency)})
        g.drawLine(x, 0.0f, x, h, 2.0f);
    for (int band = kLowBand; band <= kHighBand; ++band) {
        const juce::Point<float> c = GetBandCentre(band);
        g.fillRect(c.x - r, c.y - r, 2.0f * r, 2.0f * r);
    }
    if (selected >= kLowBand && selected <= kHighBand) {
        // The text gives the band's own gain, although its square is placed at the sum with the
        // global gain.
        const float gain = selected == kLowBand ? parameters.lowGain
                           : selected == kMidBand ? parameters.midGain
                                                  : parameters.highGain;
        const juce::Point<float> c = GetBandCentre(selected);
        g.setColour(juce::Colours::black);
        g.drawText(juce::String(gain, 1) + " dB", juce::Rectangle<float>(c.x - 20.0f, c.y - 20.0f, 40.0f, 40.0f),
                   juce::Justification::centred);
    }
}

void HLShelfFrequencyResponseComponent::mouseEnter(const juce::MouseEvent&) { repaint(); }

void HLShelfFrequencyResponseComponent::mouseExit(const juce::MouseEvent&) {
    // With no handle selected, later wheel moves change no value until the next press.
    selected = kNoHandle;
    repaint();
}

void HLShelfFrequencyResponseComponent::mouseDown(const juce::MouseEvent& e) {
    const float r = GetHandleRadius();
    const float mx = e.position.x, my = e.position.y;
    selected = kNoHandle;
    // Squares are tried before the crossover lines and the first hit wins. A line can be caught at
    // any height, so testing it first would take presses meant for a square lying on it.
    for (int band = kLowBand; band <= kHighBand && selected == kNoHandle; ++band) {
        const juce::Point<float> c = GetBandCentre(band);
        if (std::abs(mx - c.x) < r && std::abs(my - c.y) < r) selected = band;
    }
    if (selected == kNoHandle && std::abs(mx - FrequencyToX(parameters.lowFrequency)) < r) selected = kLowCrossover;
    if (selected == kNoHandle && std::abs(mx - FrequencyToX(parameters.highFrequency)) < r) selected = kHighCrossover;
    // Relies on the bands being numbered below the crossovers: a selection up to kHighBand moves
    // vertically, a higher one sideways.
    setMouseCursor(selected == kNoHandle ? juce::MouseCursor::NormalCursor
                   : selected <= kHighBand ? juce::MouseCursor::UpDownResizeCursor
                                           : juce::MouseCursor::LeftRightResizeCursor);
    repaint();
    // Must be set before the call below, which otherwise returns when no real mouse is over the
    // view. That call makes a press act as a first drag step, so the caught handle jumps to the
    // pointer at once.
    pressed = true;
    mouseDrag(e);
}

void HLShelfFrequencyResponseComponent::mouseDrag(const juce::MouseEvent& e) {
    // A press on the view starts a drag even when no real mouse source is over it (synthesised events).
    if (!isEnabled() || !(isMouseOverOrDragging() || pressed)) return;
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    if (selected >= kLowBand && selected <= kHighBand) {
        // The inverse of GainToY: the top edge gives +30 dB, the middle 0 and the bottom -30.
        const float db = kResponseMinDb + (e.position.y - h) / (0.0f - h) * (kResponseMaxDb - kResponseMinDb);
        // The square shows the sum, so the global gain is taken off again: with a global gain of
        // -6 dB, a pointer at +6 dB sets the band to 12.
        const float band = responseClamp(db - parameters.gain, kResponseMinDb, kResponseMaxDb);
        if (selected == kLowBand) SetLowGain(band);
        if (selected == kMidBand) SetMidGain(band);
        if (selected == kHighBand) SetHighGain(band);
    } else if (selected == kLowCrossover || selected == kHighCrossover) {
        const float logLow = std::log10(kResponseLowHz), logSpan = std::log10(kResponseHighHz) - logLow;
        // A drag can leave the view, where the formula runs past the axis; the clamp holds the
        // crossover at 20 or 20000 Hz.
        const float hz = responseClamp(std::pow(10.0f, logLow + e.position.x / w * logSpan), kResponseLowHz, kResponseHighHz);
        if (selected == kLowCrossover) SetLowFrequency(hz);
        else SetHighFrequency(hz);
    }
    repaint();
}

void HLShelfFrequencyResponseComponent::mouseUp(const juce::MouseEvent&) {
    // The selection is kept on release, so that the wheel can fine-tune the handle just dragged.
    pressed = false;
    setMouseCursor(juce::MouseCursor::NormalCursor);
    repaint();
}

void HLShelfFrequencyResponseComponent::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel) {
    const float d = wheel.deltaY;
    // Gains move by 9 dB per unit of wheel travel, so 0.5 adds 4.5 dB.
    auto band = [d](float v) { return responseClamp(v + d * 60.0f * 0.15f, kResponseMinDb, kResponseMaxDb); };
    // Frequencies move by ratio, one octave per unit: 0.5 takes 1000 Hz to about 1414 Hz, an equal
    // distance anywhere on the logarithmic axis.
    auto freq = [d](float v) { return responseClamp(v * std::pow(2.0f, d), kResponseLowHz, kResponseHighHz); };
    switch (selected) {
    case kLowBand: parameters.lowGain = band(parameters.lowGain); break;
    case kMidBand: parameters.midGain = band(parameters.midGain); break;
    case kHighBand: parameters.highGain = band(parameters.highGain); break;
    case kLowCrossover: parameters.lowFrequency = freq(parameters.lowFrequency); break;
    case kHighCrossover: parameters.highFrequency = freq(parameters.highFrequency); break;
    default: break;
    }
    // The cases write the fields directly instead of using the setters, so this one call brings
    // the model, the listeners and the picture up to date.
    changed();
}

}  // namespace zorvogui
}  // namespace legacy
