// Repaint cost of a 400-pixel plane (64 labelled sources with apertures, 32 loudspeakers, grid,
// legend and shoebox): a full repaint (static layer redrawn into the cache, then the overlay), an
// overlay-only repaint (a source moved, cache kept) and, as the anchor, the same primitives drawn
// straight with JUCE's software renderer.
#include <cmath>
#include <memory>

#include <benchmark/benchmark.h>

#include "plane/ZorvoGuiPlaneComponent.h"
#include "plane/ZorvoGuiPlaneIcons.h"

namespace {

using legacy::zorvodsp::Point3;
using legacy::zorvogui::PlaneComponent;

// The static is constructed on the first call and lives until the program exits, so every
// benchmark can call this first and JUCE is still started only once. It has to run before a
// component is created.
void StartJuce() { static const juce::ScopedJuceInitialiser_GUI runtime; }

// Builds the same scene for all three benchmarks, so their times can be compared. Changing it
// changes the anchor as well, which takes its positions and sizes from this plane.
std::unique_ptr<PlaneComponent> MakeBenchPlane() {
    auto plane = std::make_unique<PlaneComponent>(64, 32, 400);
    plane->setVisible(true);
    plane->SetGridMode(2);
    plane->SetShowShoebox(true);
    const float c1[3] = {-1.2f, 1.1f, 0.0f}, c2[3] = {1.3f, -1.0f, 0.0f};
    plane->SetShoeboxCorners(c1, c2);
    for (int i = 0; i < 64; ++i) {
        // 64 steps of this angle make 2 * pi, one full turn. The radius grows from 0.3 to 0.93, or
        // about 54 to 166 pixels at 179 pixels per unit, so all sources stay within the 200 pixels
        // around the centre.
        const float a = static_cast<float>(i) * 0.0981747704f;  // 64 directions
        const float r = 0.3f + 0.01f * static_cast<float>(i);
        plane->SetSourcePosition(i, Point3::Cartesian(r * std::cos(a), r * std::sin(a), 0.0f), false);
        plane->SetSourceAperture(i, 30.0f + static_cast<float>(i), false);
    }
    return plane;
}

// Paints without a window. The graphics context is local, so it is gone before the caller reads a
// pixel; the true argument makes JUCE ignore the component's own alpha.
void PaintInto(juce::Image& image, PlaneComponent& plane) {
    juce::Graphics g(image);
    plane.paintEntireComponent(g, true);
}

void BM_PlaneFullRepaint(benchmark::State& state) {
    StartJuce();
    auto plane = MakeBenchPlane();
    juce::Image image(juce::Image::ARGB, 400, 400, true);
    // An untimed first paint keeps one-time work out of the measurement.
    PaintInto(image, *plane);
    for (auto _ : state) {
        // The colour equals the plane's default, so this benchmark depends on the setter marking
        // the layer even when the value is unchanged.
        plane->SetBackgroundColour(juce::Colour(0xffb5b5b5u));  // marks the static layer
        PaintInto(image, *plane);
        benchmark::DoNotOptimize(image.getPixelAt(1, 1));
    }
}
BENCHMARK(BM_PlaneFullRepaint)->Unit(benchmark::kMillisecond);

void BM_PlaneOverlayRepaint(benchmark::State& state) {
    StartJuce();
    auto plane = MakeBenchPlane();
    juce::Image image(juce::Image::ARGB, 400, 400, true);
    // Fills the cache before timing starts, so the loop does not pay for the static layer.
    PaintInto(image, *plane);
    float x = 0.0f;
    for (auto _ : state) {
        // Steps x by 0.01 and jumps back to -1 once past 1, so each iteration moves the source
        // while it stays inside the image.
        x = x > 1.0f ? -1.0f : x + 0.01f;
        plane->SetSourcePosition(5, Point3::Cartesian(x, 0.5f, 0.0f), false);
        PaintInto(image, *plane);
        benchmark::DoNotOptimize(image.getPixelAt(1, 1));
    }
}
BENCHMARK(BM_PlaneOverlayRepaint)->Unit(benchmark::kMillisecond);

// The anchor: the same primitives, drawn once each, straight into the image.
void BM_BareJuceDrawing(benchmark::State& state) {
    StartJuce();
    // This plane is not painted here; it only supplies positions, sizes and names. Icons are also
    // built before the loop, so their construction is not timed.
    auto plane = MakeBenchPlane();
    auto sourceIcon = legacy::zorvogui::MakeSourceIcon(legacy::zorvogui::MakeColour(0.4902f, 1.0f, 0.0f, 1.0f));
    auto speakerIcon = legacy::zorvogui::MakeSpeakerIcon(0, 0, 0, 1);
    auto head = legacy::zorvogui::MakeListenerIcon(legacy::zorvogui::ListenerIcon::headTop);
    juce::Image image(juce::Image::ARGB, 400, 400, true);
    const float ss = static_cast<float>(plane->GetSourceSize()), ks = static_cast<float>(plane->GetSpeakerSize());
    for (auto _ : state) {
        juce::Graphics g(image);
        g.setColour(juce::Colour(0xffb5b5b5u));
        g.fillRect(0, 0, 400, 400);
        g.setColour(juce::Colours::white.withAlpha(0.5f));
        // Only i = 1 lands on the image, at 21 and 379. From i = 2 on, 200 - 358 is negative and
        // 200 + 358 exceeds 400, so those calls cost only their clipping.
        for (int i = 1; i <= 5; ++i) {
            const float d = 179.0f * static_cast<float>(i);
            g.drawHorizontalLine(static_cast<int>(200 - d), 0, 400);
            g.drawVerticalLine(static_cast<int>(200 - d), 0, 400);
            g.drawHorizontalLine(static_cast<int>(200 + d), 0, 400);
            g.drawVerticalLine(static_cast<int>(200 + d), 0, 400);
        }
        g.setColour(juce::Colours::white);
        g.drawLine(200, 0, 200, 400, 2);
        g.drawLine(0, 200, 400, 200, 2);
        // All four words share one rectangle, since the cost of the text matters here and not its
        // place.
        for (const char* t : {"front", "back", "left", "right"})
            g.drawText(t, 2, 2, 398, 398, juce::Justification::centredTop, false);
        // The two arrows span 80 pixels, and 80 / 179 is about 0.45, the length in the legend
        // text.
        g.drawArrow({340, 388, 380, 388}, 2, 5, 5);
        g.drawArrow({340, 388, 300, 388}, 2, 5, 5);
        g.drawText("0.45 m", 300, 360, 80, 40, juce::Justification::centred, false);
        g.setColour(juce::Colours::black);
        g.drawRect(0.0f, 0.0f, 200.0f, 200.0f, 1.0f);
        for (int i = 0; i < plane->GetNumSpeakers(); ++i) {
            const auto& s = plane->GetSpeaker(i);
            speakerIcon->drawWithin(g, {s.screenX - ks / 2, s.screenY - ks / 2, ks, ks},
                                    juce::RectanglePlacement::centred, 1.0f);
            g.drawText(s.juceName, juce::Rectangle<float>(s.screenX - 3 * ks, s.screenY - 3 * ks, 6 * ks, 6 * ks),
                       juce::Justification::centred, false);
        }
        head->drawWithin(g, {170, 170, 60, 60}, juce::RectanglePlacement::centred, 1.0f);
        g.setColour(juce::Colour(0x9effffffu));
        // Sectors, icons and names use separate passes, so that no translucent sector covers an
        // icon and no icon covers a name.
        for (int i = 0; i < plane->GetNumSources(); ++i) {
            const auto& s = plane->GetSource(i);
            juce::Path sector;
            sector.startNewSubPath(s.screenX, s.screenY);
            // The arc runs from +aperture to -aperture, in radians, around the yaw. It continues
            // the subpath begun at the source, which adds the first straight edge; closing the
            // path adds the second.
            sector.addCentredArc(s.screenX, s.screenY, 30, 30, s.yaw, s.aperture, -s.aperture);
            sector.closeSubPath();
            g.fillPath(sector);
            g.strokePath(sector, juce::PathStrokeType(2.0f));
        }
        for (int i = 0; i < plane->GetNumSources(); ++i) {
            const auto& s = plane->GetSource(i);
            sourceIcon->drawWithin(g, {s.screenX - ss / 2, s.screenY - ss / 2, ss, ss},
                                   juce::RectanglePlacement::centred, 1.0f);
        }
        g.setColour(juce::Colours::black);
        for (int i = 0; i < plane->GetNumSources(); ++i) {
            const auto& s = plane->GetSource(i);
            g.drawText(s.name.c_str(), juce::Rectangle<float>(s.screenX - 3 * ss, s.screenY - 3 * ss, 6 * ss, 6 * ss),
                       juce::Justification::centred, false);
        }
        benchmark::DoNotOptimize(image.getPixelAt(1, 1));
    }
}
BENCHMARK(BM_BareJuceDrawing)->Unit(benchmark::kMillisecond);

}  // namespace
