/*
 * Turns the reverb's timing values into a drawing on a time axis whose visible length is GetSpan.
 * The setters limit and store a value, refresh the delays or gains that depend on it and request a
 * repaint. The frame and the decay envelopes are kept as paths that resized builds, so a change of
 * size, zoom, decay or reverb start has to pass through resized before the repaint. The reflection
 * lines are worked out in paint from the current delays and need no such step.
 */
#include "ZorvoVerbImpulseResponse.h"

#include "reverb/VortaEarly.h"

#include <algorithm>
#include <cmath>

namespace legacy {
namespace zorvogui {

namespace {

// Envelope outlines in design units: from (203, 58) a quadratic curve to the end, back along y 107.
struct ImpulseEnvelopeShape {
    float controlX, controlY, endX, endY;
};
// Only the curvature survives: resized stretches each outline to its own width and to half the
// height, so the different end points do not set the drawn length.
const ImpulseEnvelopeShape kImpulseEnvelopes[3] = {
    {270.0f, 105.0f, 396.0f, 107.0f}, {245.0f, 105.0f, 337.0f, 107.0f}, {240.0f, 105.0f, 287.0f, 107.0f}};
// Half transparent, so that envelopes lying over each other all stay visible.
const juce::Colour kImpulseEnvelopeColours[3] = {juce::Colour(0x80ff0000), juce::Colour(0x80aeff00),
                                                 juce::Colour(0x800057ff)};

}  // namespace

ImpulseResponseComponent::ImpulseResponseComponent(unsigned numInternals)
    : juce::Component("ImpulseResponseComponent"), earlyGains(numInternals, 1.0f), n(numInternals),
      earlyDelays(numInternals, 20.0f, 40.0f), clusterDelays(numInternals, 20.0f, 40.0f) {
    setSize(500, 200);
    resized();
    repaint();
}

ImpulseResponseComponent::~ImpulseResponseComponent() = default;

void ImpulseResponseComponent::updateEarly() {
    earlyDelays.SetRange(earlyStart, earlyEnd, earlyDistribution);
    // The gains depend on the length of the early range as well as on the shape, so they are
    // refreshed whenever either end moves.
    Vorta::ComputeEarlyGains(earlyGains, n, earlyShape, std::fabs(earlyEnd - earlyStart), false);
    repaint();
}

void ImpulseResponseComponent::updateCluster() {
    clusterDelays.SetRange(clusterStartOffset, clusterEndOffset, clusterDistribution);
    repaint();
}

// Limited by the end stored at this moment, so order matters when both move up. With 22.22 to
// 39.71 stored, a start of 50 is cut to 39.71 unless the end is raised first.
void ImpulseResponseComponent::SetEarlyStart(float ms) {
    earlyStart = std::min(ms, earlyEnd);
    updateEarly();
}

// The mirror case: an end of 10 with a start of 22.22 is stored as 22.22, so the range may shrink
// to zero but never turns round.
void ImpulseResponseComponent::SetEarlyEnd(float ms) {
    earlyEnd = std::max(ms, earlyStart);
    updateEarly();
}

void ImpulseResponseComponent::SetEarlyDistribution(float distribution) {
    earlyDistribution = distribution;
    updateEarly();
}

void ImpulseResponseComponent::SetEarlyShape(float shape) {
    earlyShape = std::min(std::max(shape, 0.0f), 1.0f);
    Vorta::ComputeEarlyGains(earlyGains, n, earlyShape, std::fabs(earlyEnd - earlyStart), false);
    resized();
    repaint();
}

// Uses the early start known now: 42.47 - 22.22 gives an offset of 20.25 ms, with 1 ms as the
// minimum. A later change of the early start leaves the offset alone, so set the early times first
// if the absolute time must hold.
void ImpulseResponseComponent::SetClusterStart(float ms) {
    clusterStartOffset = std::max(ms - earlyStart, 1.0f);
    updateCluster();
}

void ImpulseResponseComponent::SetClusterEnd(float ms) {
    clusterEndOffset = std::max(ms - earlyEnd, 1.0f);
    updateCluster();
}

void ImpulseResponseComponent::SetClusterDistribution(float distribution) {
    clusterDistribution = distribution;
    updateCluster();
}

void ImpulseResponseComponent::SetReverbStart(float ms) { reverbStart = ms, resized(), repaint(); }
void ImpulseResponseComponent::SetDecayTime(float seconds) { decayTime = seconds, resized(), repaint(); }
void ImpulseResponseComponent::SetRelativeDecayLow(float f) { relativeDecay[0] = f, resized(), repaint(); }
void ImpulseResponseComponent::SetRelativeDecayMedium(float f) { relativeDecay[1] = f, resized(), repaint(); }
void ImpulseResponseComponent::SetRelativeDecayHigh(float f) { relativeDecay[2] = f, resized(), repaint(); }

// The end of the axis is excluded: at zoom 0.5 the span is 400 ms and the lines run from 20 to
// 380.
std::vector<int> ImpulseResponseComponent::GetGridTimes() const {
    std::vector<int> times;
    for (int t = 20; static_cast<float>(t) < GetSpan(); t += 20) times.push_back(t);
    return times;
}

void ImpulseResponseComponent::resized() {
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    const float span = GetSpan();
    frame.clear();
    frame.startNewSubPath(0.0f, h);
    frame.lineTo(0.0f, 0.0f);
    frame.lineTo(w, 0.0f);
    frame.lineTo(w, h);
    frame.setUsingNonZeroWinding(false);
    const float t = std::min(std::max(decayTime, 0.0f), reverbStart);
    for (int band = 0; band < 3; ++band) {
        const ImpulseEnvelopeShape& s = kImpulseEnvelopes[band];
        juce::Path& p = envelopes[band];
        p.clear();
        p.startNewSubPath(203.0f, 58.0f);
        p.quadraticTo(s.controlX, s.controlY, s.endX, s.endY);
        p.lineTo(203.0f, 107.0f);
        p.closeSubPath();
        // The factor 1000 turns seconds into ms. At 1.995 s, factor 1 and a 400 ms span, the
        // envelope is almost five times the component's width, so only its beginning shows.
        const float width = 1000.0f * t * relativeDecay[band] / span * w;
        if (width > 0.0f && h > 0.0f)
            p.scaleToFit(reverbStart / span * w, h / 2.0f, width, h / 2.0f, false);
    }
}

void ImpulseResponseComponent::paint(juce::Graphics& g) {
    if (!isVisible()) return;
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    const float span = GetSpan();
    g.fillAll(juce::Colour(0xffb5b5b5));
    g.setColour(juce::Colour(0xff000000));
    g.strokePath(frame, juce::PathStrokeType(1.0f, juce::PathStrokeType::beveled, juce::PathStrokeType::butt));
    for (int band = 0; band < 3; ++band) {
        g.setColour(kImpulseEnvelopeColours[band]);
        g.fillPath(envelopes[band]);
    }
    const juce::Colour grey(0xff808080);
    g.setFont(juce::Font("Lucida Grande", 12.0f, juce::Font::plain));
    for (const int t : GetGridTimes()) {
        const float x = static_cast<float>(t) / span * w;
        g.setColour(grey.withAlpha(0.2f));
        g.drawLine(x, 0.0f, x, h, 1.0f);
        g.setColour(grey.withAlpha(0.6f));
        g.drawFittedText(juce::String(t), static_cast<int>(x), 0, static_cast<int>(0.1f * w), 12,
                         juce::Justification::topLeft, 1, 0.7f);
    }
    g.setColour(juce::Colours::black.withAlpha(0.5f));
    g.drawLine(0.0f, h / 2.0f, 0.0f, h, 1.0f);
    const float* early = earlyDelays.GetDelays();
    const float* cluster = clusterDelays.GetDelays();
    g.setColour(juce::Colour(0xff008000).withAlpha(0.5f));
    for (unsigned i = 0; i < n; ++i) {
        const float x = early[i] / span * w;
        g.drawLine(x, h - std::fabs(earlyGains[i]) * h / 2.0f, x, h, 1.0f);
    }
    g.setColour(juce::Colour(0xff0000ff).withAlpha(0.5f));
    for (unsigned i = 0; i < n; ++i)
        for (unsigned j = 0; j < n; ++j) {
            // Each cluster delay is added to each early delay, so n channels give n * n lines, 256
            // for 16.
            const float x = (early[j] + cluster[i]) / span * w;
            g.drawLine(x, h / 2.0f, x, h, 1.0f);
        }
}

void ImpulseResponseComponent::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel) {
    // The exponential step lets equal turns up and down cancel out within the limits; a delta of
    // 0.5 multiplies the zoom by about 1.05. The lower limit also keeps GetSpan from dividing by
    // zero.
    zoom = std::min(std::max(zoom * std::pow(2.0f, 0.15f * wheel.deltaY), 0.25f), 2.0f);
    resized();
    repaint();
}

}  // namespace zorvogui
}  // namespace legacy
