// Full repaints of the reverb editor's drawing: the impulse-response sketch at its size in the
// time-structure page (904 x 144) with 16 internal channels, painted into an image as a window
// repaint would.
#include "editor/ZorvoVerbImpulseResponse.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace {

void PaintRepaint(juce::Component& view, juce::Image& image) {
    juce::Graphics g(image);
    view.paintEntireComponent(g, true);
}

void ImpulseResponseView(benchmark::State& state) {
    juce::ScopedJuceInitialiser_GUI runtime;
    legacy::zorvogui::ImpulseResponseComponent view(static_cast<unsigned>(state.range(0)));
    view.setSize(904, 144);
    view.setVisible(true);  // a hidden sketch paints nothing
    juce::Image image(juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    for (auto _ : state) {
        PaintRepaint(view, image);
        benchmark::DoNotOptimize(image.getPixelAt(0, 0));
    }
}
BENCHMARK(ImpulseResponseView)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
