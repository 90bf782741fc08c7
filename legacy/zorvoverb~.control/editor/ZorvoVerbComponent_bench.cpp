// Repaint cost of the reverb control's editor (930 x 440): a full repaint of each tab with the
// older look-and-feel, beside the same editor drawn with JUCE's stock look-and-feel (the anchor;
// the views that draw themselves, the response views and the plane, are the same in both), and
// the impulse-response sketch alone with 16 internal channels.
#include <memory>

#include <benchmark/benchmark.h>

#include "ZorvoVerbComponent.h"

namespace {

using legacy::zorvogui::ImpulseResponseComponent;
using legacy::zorvogui::ZorvoVerbComponent;

void EditorBenchStartJuce() { static const juce::ScopedJuceInitialiser_GUI runtime; }

void EditorBenchRepaint(benchmark::State& state, bool stock) {
    EditorBenchStartJuce();
    juce::LookAndFeel_V4 stockLookAndFeel;  // outlives the editor
    auto editor = std::make_unique<ZorvoVerbComponent>(8, 8, 8);
    if (stock) editor->setLookAndFeel(&stockLookAndFeel);
    editor->setVisible(true);
    editor->GetTabs().setCurrentTabIndex(static_cast<int>(state.range(0)));
    juce::Image image(juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    for (auto _ : state) {
        juce::Graphics g(image);
        editor->paintEntireComponent(g, true);
        benchmark::DoNotOptimize(image.getPixelAt(1, 1));
    }
    editor->setLookAndFeel(nullptr);
    editor.reset();
}

void BM_EditorTabOlderLookAndFeel(benchmark::State& state) { EditorBenchRepaint(state, false); }
void BM_EditorTabStockLookAndFeel(benchmark::State& state) { EditorBenchRepaint(state, true); }
// 0 "Time Structure", 1 "filters", 2 "Vorta".
BENCHMARK(BM_EditorTabOlderLookAndFeel)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorTabStockLookAndFeel)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_ImpulseResponse16Channels(benchmark::State& state) {
    EditorBenchStartJuce();
    ImpulseResponseComponent view(16);
    view.setBounds(0, 0, 904, 144);
    view.setVisible(true);
    view.SetEarlyStart(22.22f);
    view.SetEarlyEnd(39.71f);
    view.SetClusterStart(42.47f);
    view.SetClusterEnd(105.64f);
    juce::Image image(juce::Image::ARGB, 904, 144, true);
    for (auto _ : state) {
        juce::Graphics g(image);
        view.paintEntireComponent(g, true);
        benchmark::DoNotOptimize(image.getPixelAt(1, 1));
    }
}
BENCHMARK(BM_ImpulseResponse16Channels)->Unit(benchmark::kMillisecond);

}  // namespace
