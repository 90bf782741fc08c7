// One 600 x 600 scene view with its grid (angular divisions on), axis and legend, 64 sources
// (labels, meters, apertures, 100-point trails) and 64 loudspeakers (labels, meters): a full
// offscreen software paint in the top and the equirectangular view points, and one source move
// from its OSC message to the repainted view. Anchor: the same discs, meters, sectors, trails,
// lines and texts drawn by one paint call without components. Budget: 0.5 of a 16.7 ms frame.
#include "newviewer/ViewerComponent.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{

zsp::OscMessage BenchMsg(std::string const& text) { return zsp::OscMessage::CreateFromText(zsp::String(text.c_str())); }

std::unique_ptr<viewer::ViewerComponent> MakeScene()
{
    auto view = std::make_unique<viewer::ViewerComponent>();
    zsp::MessageFlag const flag;
    view->ProcessMessage(BenchMsg("/grid/angulardivisions/visible 1"), flag);
    view->ProcessMessage(BenchMsg("/speaker/number 64"), flag);
    view->ProcessMessage(BenchMsg("/source/number 64"), flag);
    for (int i = 1; i <= 64; ++i)
    {
        std::string const s = "/source/" + std::to_string(i);
        std::string const k = "/speaker/" + std::to_string(i);
        view->ProcessMessage(BenchMsg(s + "/vumeter/visible 1"), flag);
        view->ProcessMessage(BenchMsg(s + "/vumeter/level -12"), flag);
        view->ProcessMessage(BenchMsg(s + "/aperture/visible 1"), flag);
        view->ProcessMessage(BenchMsg(s + "/history/visible 1"), flag);
        view->ProcessMessage(BenchMsg(k + "/vumeter/visible 1"), flag);
        view->ProcessMessage(BenchMsg(k + "/vumeter/level -6"), flag);
        view->ProcessMessage(BenchMsg(k + "/aed " + std::to_string(i * 360.0 / 64.0 - 180.0) + " 0 1.5"), flag);
        // A 100-point trail: a walk around the room.
        for (int step = 0; step < 100; ++step)
            view->ProcessMessage(BenchMsg(s + "/aed " + std::to_string(i * 5.0 + step * 2.0 - 180.0) + " 0 " +
                                          std::to_string(0.5 + 0.005 * step + 0.01 * i)),
                                 flag);
    }
    return view;
}

void PaintView(benchmark::State& state, char const* viewPoint)
{
    juce::ScopedJuceInitialiser_GUI runtime;
    auto view = MakeScene();
    zsp::OscMessage m{zsp::OscAddressPattern("/display/viewpoint")};
    m.Add(zsp::String(viewPoint));
    view->ProcessMessage(m, zsp::MessageFlag());
    for (auto _ : state)
    {
        juce::Image image = view->createComponentSnapshot(view->getLocalBounds(), false, 1.0f);
        benchmark::DoNotOptimize(image);
    }
}

void BM_ViewerPaintTop(benchmark::State& state) { PaintView(state, "xy"); }
BENCHMARK(BM_ViewerPaintTop)->Unit(benchmark::kMillisecond);

void BM_ViewerPaintEquirectangular(benchmark::State& state) { PaintView(state, "ae"); }
BENCHMARK(BM_ViewerPaintEquirectangular)->Unit(benchmark::kMillisecond);

void BM_ViewerSourceMove(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI runtime;
    auto view = MakeScene();
    int step = 0;
    for (auto _ : state)
    {
        double const azimuth = (step++ % 360) - 180.0;
        view->ProcessMessage(BenchMsg("/source/1/aed " + std::to_string(azimuth) + " 0 1"), zsp::MessageFlag());
        juce::Image image = view->createComponentSnapshot(view->getLocalBounds(), false, 1.0f);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_ViewerSourceMove)->Unit(benchmark::kMillisecond);

// The anchor: everything above drawn by hand in one paint, no components, no OSC.
void BM_ViewerAnchorOnePaint(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI runtime;
    juce::Font const font(12.0f, juce::Font::bold);
    for (auto _ : state)
    {
        juce::Image image(juce::Image::ARGB, 600, 600, true);
        juce::Graphics g(image);
        g.fillAll(juce::Colour(0xFFB5B5B5));
        g.setColour(juce::Colours::white.withAlpha(0.5f));
        for (int i = 1; i <= 5; ++i)
            g.drawEllipse(300.0f - 179.0f * i, 300.0f - 179.0f * i, 358.0f * i, 358.0f * i, 1.0f);
        for (int k = 0; k < 16; ++k)
        {
            float const a = k * juce::MathConstants<float>::twoPi / 16.0f;
            g.drawLine(300.0f, 300.0f, 300.0f + 895.0f * std::cos(a), 300.0f - 895.0f * std::sin(a), 1.0f);
        }
        g.setColour(juce::Colours::white);
        g.drawLine(300.0f, 0.0f, 300.0f, 600.0f, 2.0f);
        g.drawLine(0.0f, 300.0f, 600.0f, 300.0f, 2.0f);
        g.setFont(font);
        for (int i = 0; i < 128; ++i)
        {
            float const a = i * juce::MathConstants<float>::twoPi / 128.0f;
            float const x = 300.0f + 200.0f * std::cos(a);
            float const y = 300.0f + 200.0f * std::sin(a);
            if (i < 64)
            {
                juce::Path trail;
                trail.startNewSubPath(x, y);
                for (int step = 1; step < 100; ++step)
                    trail.lineTo(x + step * 0.5f, y + std::sin(step * 0.1f) * 10.0f);
                g.setColour(juce::Colours::chartreuse);
                g.strokePath(trail, juce::PathStrokeType(1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
                juce::Path sector;
                sector.startNewSubPath(x, y);
                sector.addCentredArc(x, y, 31.0f, 31.0f, a, 1.4f, -1.4f, false);
                sector.closeSubPath();
                g.setColour(juce::Colours::white.withAlpha(0.5f));
                g.fillPath(sector);
                g.strokePath(sector, juce::PathStrokeType(2.0f));
            }
            g.setColour(juce::Colours::chartreuse);
            g.fillEllipse(x - 14.0f, y - 14.0f, 29.0f, 29.0f);
            g.setColour(juce::Colours::black.withAlpha(0.75f));
            g.fillRect(x + 16.5f, y - 14.5f, 5.0f, 12.0f);
            g.setColour(juce::Colours::green);
            g.fillRect(x + 16.5f, y - 2.5f, 5.0f, 17.0f);
            g.setColour(juce::Colours::black);
            g.drawFittedText(juce::String(i % 64 + 1), juce::Rectangle<int>(static_cast<int>(x) - 116, static_cast<int>(y) - 29, 232, 58),
                             juce::Justification::centred, 2, 0.0f);
        }
        g.drawText("0.67 m", juce::Rectangle<int>(384, 448, 252, 252), juce::Justification::centred, false);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_ViewerAnchorOnePaint)->Unit(benchmark::kMillisecond);

} // namespace

