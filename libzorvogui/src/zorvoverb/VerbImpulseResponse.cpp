/*
 * Keeps the time model of the sketch and paints it. The early and cluster setters clamp their
 * value and regenerate a delay set at once, while the remaining setters just store a number that
 * painting reads later. Cluster delays are offsets added to every early delay, so n early and n
 * cluster values give n × n cluster lines. Times become pixels through timeToX, so zooming
 * rescales the picture without touching the model.
 */
#include "zorvoverb/VerbImpulseResponse.h"

#include "common/ZguiCommon.h"
#include "room/VortaEarly.h"

#include <algorithm>
#include <cmath>

namespace zgui
{

namespace
{

using SketchMs = std::chrono::duration<double, std::milli>;

// The envelope template: a rise at (203, 58), a quadratic fall through (c, 105) to (e, 107).
juce::Path sketchEnvelope(float c, float e)
{
    juce::Path p;
    p.startNewSubPath(203.f, 58.f);
    // For each band c lies between 203 and e, so the curve stays inside the box from (203, 58) to
    // (e, 107) that paint uses as the template's bounds.
    p.quadraticTo(c, 105.f, e, 107.f);
    p.lineTo(203.f, 107.f);
    p.closeSubPath();
    return p;
}

} // namespace

// The gain vectors are sized from count, not n, because n is declared after them and is not yet
// set when they are built. The delay sets start on the generator's default range; the stored start
// and end values take effect with the first early or cluster setter.
ImpulseResponseComponent::ImpulseResponseComponent(unsigned int count)
    : earlyGains(count), clusterGains(count), n(count),
      earlyDelays(count, Vorta::Delgen::DefaultMinimum, Vorta::Delgen::DefaultMaximum, 0.5),
      clusterDelays(count, Vorta::Delgen::DefaultMinimum, Vorta::Delgen::DefaultMaximum, 0.5)
{
    for (unsigned long i = 0; i < count; ++i)
        earlyGains[i] = clusterGains[i] = 1.0;
    setName("ImpulseResponseComponent");
    setSize(500, 200);
}

ImpulseResponseComponent::~ImpulseResponseComponent() = default;

// The gains depend on the length of the early span, not on its position, so both bounds feed the
// delays and the gains and must be refreshed together.
void ImpulseResponseComponent::updateEarly()
{
    earlyDelays.SetMinMax(SketchMs(earlyStart), SketchMs(earlyEnd), earlyDistribution);
    Vorta::Early::GetRecommendedEarlyGains(earlyGains, n, earlyShape, SketchMs(std::abs(earlyEnd - earlyStart)), false);
}

void ImpulseResponseComponent::updateCluster()
{
    clusterDelays.SetMinMax(SketchMs(clusterStartOffset), SketchMs(clusterEndOffset), clusterDistribution);
}

// The bound being moved gives way to the other one: 50 against an end of 39.71 is stored as 39.71.
// To shift the whole window later, set the end first.
void ImpulseResponseComponent::SetEarlyStart(double ms)
{
    earlyStart = std::min(ms, earlyEnd);
    updateEarly();
}

void ImpulseResponseComponent::SetEarlyEnd(double ms)
{
    earlyEnd = std::max(ms, earlyStart);
    updateEarly();
}

void ImpulseResponseComponent::SetEarlyDistribution(double distribution)
{
    earlyDistribution = distribution;
    updateEarly();
}

// Stored relative to the early start, with at least 1 ms: 35 with an early start of 10 gives 25,
// and the first cluster line falls at 10 + 25 = 35. A later SetEarlyStart leaves the offset alone
// and so moves the cluster.
void ImpulseResponseComponent::SetClusterStart(double ms)
{
    clusterStartOffset = std::max(1.0, ms - earlyStart);
    updateCluster();
}

// Measured from the early end, since the last cluster line is the last early delay plus this
// offset: 90 with an end of 30 gives 60.
void ImpulseResponseComponent::SetClusterEnd(double ms)
{
    clusterEndOffset = std::max(1.0, ms - earlyEnd);
    updateCluster();
}

void ImpulseResponseComponent::SetClusterDistribution(double distribution)
{
    clusterDistribution = distribution;
    updateCluster();
}

// No delay set depends on the values from here on, so nothing is regenerated.
void ImpulseResponseComponent::SetReverbStart(double ms) { reverbStart = ms; }
void ImpulseResponseComponent::SetDecayTime(Seconds decay) { decayTime = decay; }
void ImpulseResponseComponent::SetRelativeDecayLow(double factor) { relativeDecayLow = factor; }
void ImpulseResponseComponent::SetRelativeDecayMedium(double factor) { relativeDecayMedium = factor; }
void ImpulseResponseComponent::SetRelativeDecayHigh(double factor) { relativeDecayHigh = factor; }
void ImpulseResponseComponent::SetRoomOffset(double ms) { roomOffset = ms; }

void ImpulseResponseComponent::mouseWheelMove(juce::MouseEvent const&, juce::MouseWheelDetails const& wheel)
{
    // Exponential, so equal turns up and down cancel out between the limits. A deltaY of 1
    // multiplies the zoom by about 1.11.
    float const factor = std::pow(2.0f, wheel.deltaY * 0.15f);
    zoom = std::clamp(static_cast<double>(static_cast<float>(zoom) * factor), minZoom, maxZoom);
    repaint();
}

float ImpulseResponseComponent::timeToX(double ms) const noexcept
{
    // At zoom 0.5 and width 500, 40 ms lands at 40 / 400 * 500 = 50. Later times than the span
    // give an x beyond the right edge.
    return static_cast<float>(ms / GetVisibleSpan() * getWidth());
}

std::vector<int> ImpulseResponseComponent::GetGridLabels() const
{
    std::vector<int> labels;
    int const span = static_cast<int>(GetVisibleSpan());
    // The end is exclusive: a span of 400 gives labels 20 to 380.
    if (span >= 21)
        for (int t = 20; t < span; t += 20)
            labels.push_back(t);
    return labels;
}

// Repeats the loops and formulas that paint uses for its lines, so a change to either must be made
// in both.
std::vector<float> ImpulseResponseComponent::GetReflectionAbscissae() const
{
    std::vector<float> xs;
    zsp::Vector<double> const& early = earlyDelays.GetDelays();
    zsp::Vector<double> const& cluster = clusterDelays.GetDelays();
    for (unsigned long i = 0; i < n && i < early.Size(); ++i)
        xs.push_back(timeToX(std::max(early[i] + roomOffset, 0.0)));
    for (unsigned long j = 0; j < n && j < cluster.Size(); ++j)
        for (unsigned long k = 0; k < n && k < early.Size(); ++k)
            xs.push_back(timeToX(std::max(roomOffset + cluster[j] + early[k], 0.0)));
    return xs;
}

void ImpulseResponseComponent::paint(juce::Graphics& g)
{
    float const W = static_cast<float>(getWidth());
    float const H = static_cast<float>(getHeight());
    double const V = GetVisibleSpan();
    // Negative because y grows downwards: h * level + H puts level 0 on the bottom edge and level
    // 1 at half height.
    float const h = -H / 2.f;

    g.fillAll(juce::Colour(0xffb5b5b5u));
    juce::Path outline;
    outline.startNewSubPath(0.f, H);
    outline.lineTo(0.f, 0.f);
    outline.lineTo(W, 0.f);
    outline.lineTo(W, H);
    outline.closeSubPath();
    outline.setUsingNonZeroWinding(false);
    g.setColour(juce::Colours::black);
    g.strokePath(outline, juce::PathStrokeType(1.f, juce::PathStrokeType::beveled, juce::PathStrokeType::butt));

    // The tail: one envelope per band from the onset to the end of that band's decay.
    double const t0 = roomOffset + reverbStart;
    float const x0 = timeToX(t0);
    float const yTop = h * static_cast<float>(tailLevel) + H;
    double const decay = decayTime.count();
    double const L = decay < 0.0 ? 0.0 : 1000.0 * std::min(t0, decay);
    struct Band
    {
        float c, e;
        double factor;
        juce::uint32 colour;
    };
    // Stretching removes the template's own width, so c and e only set where the bend sits:
    // 67/193, 42/134 and 37/84 of the way along. The half-transparent fills let overlapping bands
    // show through.
    Band const bands[3] = {{270.f, 396.f, relativeDecayLow, 0x80ff0000u},
                           {245.f, 337.f, relativeDecayMedium, 0x80aeff00u},
                           {240.f, 287.f, relativeDecayHigh, 0x800057ffu}};
    for (Band const& band : bands)
    {
        float const width = static_cast<float>(L * band.factor / V * W);
        juce::Rectangle<float> const target(x0, yTop, width, H - yTop);
        // A negative decay time makes L zero and ends here, as does a width that is not finite,
        // before a transform is fitted to an empty target.
        if (!(std::isfinite(width) && width > 0.f && target.getHeight() > 0.f) || !std::isfinite(x0))
            continue;
        juce::Path envelope = sketchEnvelope(band.c, band.e);
        juce::Rectangle<float> const box(203.f, 58.f, band.e - 203.f, 49.f); // the template's bounds
        envelope.applyTransform(juce::RectanglePlacement(juce::RectanglePlacement::stretchToFit).getTransformToFit(box, target));
        g.setColour(juce::Colour(band.colour));
        g.fillPath(envelope);
    }

    g.setFont(GetFont("Lucida Grande", "plain", 11.f));
    int const labelWidth = static_cast<int>(W * 0.1f);
    for (int const t : GetGridLabels())
    {
        float const x = timeToX(t);
        g.setColour(juce::Colours::grey.withAlpha(0.2f));
        g.drawLine(x, 0.f, x, H, 1.f);
        g.setColour(juce::Colours::grey.withAlpha(0.6f));
        g.drawText(juce::String(t), static_cast<int>(x), 0, labelWidth, 12, juce::Justification::topLeft, true);
    }

    g.setColour(juce::Colours::black.withAlpha(0.5f));
    // The direct sound stands at x = 0 whatever the room offset is.
    g.drawLine(0.f, h * static_cast<float>(directLevel) + H, 0.f, H, 1.f);

    zsp::Vector<double> const& early = earlyDelays.GetDelays();
    zsp::Vector<double> const& cluster = clusterDelays.GetDelays();
    g.setColour(juce::Colours::green.withAlpha(0.5f));
    for (unsigned long i = 0; i < n && i < early.Size(); ++i)
    {
        float const x = timeToX(std::max(early[i] + roomOffset, 0.0));
        // The magnitude is drawn, so a negative gain still gives a line upwards from the bottom.
        float const gain = i < earlyGains.Size() ? static_cast<float>(std::abs(earlyGains[i])) : 1.f;
        g.drawLine(x, gain * static_cast<float>(earlyLevel) * h + H, x, H, 1.f);
    }
    g.setColour(juce::Colours::blue.withAlpha(0.5f));
    for (unsigned long j = 0; j < n && j < cluster.Size(); ++j)
        for (unsigned long k = 0; k < n && k < early.Size(); ++k)
        {
            float const x = timeToX(std::max(roomOffset + cluster[j] + early[k], 0.0));
            // The height follows the cluster gain alone; the gain of the early reflection it is
            // combined with does not enter.
            g.drawLine(x, static_cast<float>(clusterLevel * clusterGains[j]) * h + H, x, H, 1.f);
        }
}

} // namespace zgui
