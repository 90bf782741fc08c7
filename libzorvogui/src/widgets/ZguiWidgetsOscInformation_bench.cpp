// The status panel's refresh and a help-panel search keystroke on the reverberation engine at
// 64 sources and 64 loudspeakers (Max's main thread, every 300 ms while shown), against the
// anchor: the same lines in a juce::StringArray filtered by containsIgnoreCase into a plain
// juce::ListBox. Also the paint of a 600 x 600 help panel. Budget: a 16.7 ms frame.
#include "widgets/ZguiWidgetsOscInformation.h"

#include "zorvoverb/VortaZorvoVerb.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

// The panel and its anchor both build their engine here, so each pair of timings works on the same
// configuration.
std::unique_ptr<Vorta::ZorvoVerb> MakeEngine()
{
    auto engine = std::make_unique<Vorta::ZorvoVerb>(8u);
    engine->Configure(48000.0, 64, 64, 64);
    return engine;
}

class PlainModel : public juce::ListBoxModel
{
public:
    int getNumRows() override { return rows.size(); }
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool) override
    {
        // JUCE may ask for a row past the end; StringArray then yields an empty string, so no
        // range check is needed.
        g.drawText(rows[row], 0, 0, width, height, juce::Justification::centredLeft);
    }
    juce::StringArray rows;
};

juce::StringArray ToJuce(zsp::StringArray const& lines)
{
    juce::StringArray result;
    // The lines are read as UTF-8; the plain char pointer constructor of juce::String takes ASCII
    // only.
    for (unsigned long i = 0; i < lines.Size(); ++i)
        result.add(juce::String::fromUTF8(lines[i].c_str()));
    return result;
}

// Filters by one substring, not by several words, which suffices because the benchmarks search for
// a single word. An empty word keeps every line.
void FilterIntoListBox(juce::StringArray const& lines, juce::String const& word, PlainModel& model, juce::ListBox& list)
{
    model.rows.clearQuick();
    for (auto const& line : lines)
        if (word.isEmpty() || line.containsIgnoreCase(word))
            model.rows.add(line);
    // The list box keeps its own row count, so it must be told that the model changed.
    list.updateContent();
}

void BM_StatusPanelRefresh(benchmark::State& state)
{
    // Declared first so that JUCE is shut down last, after the panel and its components are gone.
    juce::ScopedJuceInitialiser_GUI runtime;
    auto engine = MakeEngine();
    widgets::OscStatusComponent panel(*engine);
    // No notification is sent: the loop filters by calling updateContent itself, and no messages
    // are dispatched here.
    panel.GetSearchField().GetEditor().SetText(zsp::String("source"), false);
    for (auto _ : state)
        panel.updateContent();
    state.counters["rows"] = panel.GetListBox().GetNumRows();
}
BENCHMARK(BM_StatusPanelRefresh)->Unit(benchmark::kMillisecond);

void BM_StatusAnchorPlainListBox(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI runtime;
    auto engine = MakeEngine();
    PlainModel model;
    juce::ListBox list({}, &model);
    // Same area as the list of a 600 x 600 panel: the 28 pixels above it leave 600 - 28 = 572.
    list.setSize(600, 572);
    for (auto _ : state)
    {
        juce::StringArray const lines = ToJuce(engine->GetCurrentStateAsOscBundle().ToStringArray());
        FilterIntoListBox(lines, "source", model, list);
    }
    state.counters["rows"] = model.getNumRows();
}
BENCHMARK(BM_StatusAnchorPlainListBox)->Unit(benchmark::kMillisecond);

void BM_HelpSearchKeystroke(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI runtime;
    auto engine = MakeEngine();
    widgets::OscDocumentationComponent panel(*engine);
    // The loop alternates between "gain" and "gai", so the text differs on each pass. Every line
    // with "gain" also holds "gai", so the shorter word never keeps fewer rows.
    bool shorter = false;
    for (auto _ : state)
    {
        // One keystroke: the text changes, the panel filters again.
        panel.GetSearchField().GetEditor().SetText(zsp::String(shorter ? "gai" : "gain"), false);
        panel.updateContent();
        shorter = !shorter;
    }
}
BENCHMARK(BM_HelpSearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_HelpSearchAnchorPlainListBox(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI runtime;
    auto engine = MakeEngine();
    PlainModel model;
    juce::ListBox list({}, &model);
    list.setSize(600, 572);
    bool shorter = false;
    for (auto _ : state)
    {
        juce::StringArray const lines = ToJuce(engine->GetOscDocumentation(true).ToStringArray(false));
        FilterIntoListBox(lines, shorter ? "gai" : "gain", model, list);
        shorter = !shorter;
    }
}
BENCHMARK(BM_HelpSearchAnchorPlainListBox)->Unit(benchmark::kMillisecond);

void BM_HelpPanelPaint600(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI runtime;
    auto engine = MakeEngine();
    widgets::OscDocumentationComponent panel(*engine);
    panel.setSize(600, 600);
    for (auto _ : state)
    {
        // The image is allocated on each pass, so its cost is included; at scale 1.0 it holds 600
        // x 600 pixels.
        juce::Image image = panel.createComponentSnapshot(panel.getLocalBounds(), false, 1.0f);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_HelpPanelPaint600)->Unit(benchmark::kMillisecond);

} // namespace
