// The reverberation editor's pages at 800 x 500: a full offscreen software paint of the Filters,
// Viewer (a scene of 16 sources and 16 loudspeakers) and Delays pages; one knob turn on the
// Filters page (coefficients, curve, the display's repaint, the edit bundle encoded as it leaves
// the object) and on the Delays page (ordering rules, sketch, its repaint, the message out).
// Anchor: JUCE's dsp::IIR::Coefficients<double>::getMagnitudeForFrequencyArray over the same
// section and the same 800 frequencies as our curve's evaluation. Targets: each page within 0.5
// of a 16.7 ms frame, each knob turn within 0.25 of it, the curve within twice the anchor.
#include "zorvoverb/VerbComponent.h"

#include "osc/ZspOscOutputStream.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <string>

namespace
{

zsp::OscMessage EditorBenchMsg(std::string const& text)
{
    return zsp::OscMessage::CreateFromText(zsp::String(text.c_str()));
}

// Encodes every edit as the object's outlet would ("FullPacket" bytes).
struct EditorBenchListener : verb::VerbComponent::Listener
{
    void VerbChanged(verb::VerbComponent&, zsp::OscMessage const& message) override
    {
        benchmark::DoNotOptimize(message.GetNumArguments());
    }
    void VerbChanged(verb::VerbComponent&, zsp::OscBundle const& bundle) override
    {
        zsp::OscOutputStream stream;
        stream.WriteBundle(bundle);
        benchmark::DoNotOptimize(stream.GetDataSize());
    }
};

struct EditorBench
{
    EditorBench()
    {
        editor.AddListener(&listener);
        zsp::MessageFlag const flag;
        editor.ProcessMessage(EditorBenchMsg("/viewer/speaker/number 16"), flag);
        editor.ProcessMessage(EditorBenchMsg("/viewer/source/number 16"), flag);
        for (int i = 1; i <= 16; ++i)
            editor.ProcessMessage(EditorBenchMsg("/viewer/source/" + std::to_string(i) + "/xyz " +
                                                 std::to_string(0.2 * i - 1.6) + " 1.5 0"),
                                  flag);
        editor.ProcessMessage(EditorBenchMsg("/direct/filter/params -3 4 -2 3 300 5000"), flag);
        for (juce::Component* page : {static_cast<juce::Component*>(&editor.GetFiltersPage()),
                                      static_cast<juce::Component*>(&editor.GetViewerPage()),
                                      static_cast<juce::Component*>(&editor.GetDelaysPage())})
            page->setSize(800, 500);
    }
    verb::VerbComponent editor;
    EditorBenchListener listener;
};

void PaintPage(benchmark::State& state, juce::Component& page)
{
    juce::Image image(juce::Image::ARGB, 800, 500, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g(image);
        page.paintEntireComponent(g, true);
        benchmark::DoNotOptimize(image.getPixelAt(400, 250));
    }
}

void BM_PaintFiltersPage(benchmark::State& state)
{
    EditorBench bench;
    PaintPage(state, bench.editor.GetFiltersPage());
}
BENCHMARK(BM_PaintFiltersPage)->Unit(benchmark::kMillisecond);

void BM_PaintViewerPage(benchmark::State& state)
{
    EditorBench bench;
    PaintPage(state, bench.editor.GetViewerPage());
}
BENCHMARK(BM_PaintViewerPage)->Unit(benchmark::kMillisecond);

void BM_PaintDelaysPage(benchmark::State& state)
{
    EditorBench bench;
    PaintPage(state, bench.editor.GetDelaysPage());
}
BENCHMARK(BM_PaintDelaysPage)->Unit(benchmark::kMillisecond);

// A gain knob of the direct filter: the section, the curve's state, the edit bundle, and the
// repainted display (the only part of the page that changes).
void BM_FiltersKnobTurn(benchmark::State& state)
{
    EditorBench bench;
    widgets::HLShelf& filter = bench.editor.GetFiltersPage().GetFilter(verb::FiltersComponent::direct);
    widgets::FrequencyResponseDisplay& display = filter.GetDisplay();
    juce::Image image(juce::Image::ARGB, display.getWidth(), display.getHeight(), true, juce::SoftwareImageType());
    double value = 1.0;
    for (auto _ : state)
    {
        value = value > 5.0 ? 1.0 : value + 0.1;
        filter.GetKnob(2).SetValue(value, true);
        juce::Graphics g(image);
        display.paintEntireComponent(g, true);
        benchmark::DoNotOptimize(image.getPixelAt(10, 10));
    }
}
BENCHMARK(BM_FiltersKnobTurn)->Unit(benchmark::kMillisecond);

// "early min" turned: the ordering rules, the sketch's delay sets and gains, its repaint.
void BM_DelaysKnobTurn(benchmark::State& state)
{
    EditorBench bench;
    verb::DelaysComponent& page = bench.editor.GetDelaysPage();
    zgui::ImpulseResponseComponent& sketch = page.GetSketch();
    juce::Image image(juce::Image::ARGB, sketch.getWidth(), sketch.getHeight(), true, juce::SoftwareImageType());
    double value = 10.0;
    for (auto _ : state)
    {
        value = value > 30.0 ? 10.0 : value + 0.5;
        page.GetKnob(verb::DelaysComponent::earlyMin).SetValue(value, true);
        juce::Graphics g(image);
        sketch.paintEntireComponent(g, true);
        benchmark::DoNotOptimize(image.getPixelAt(10, 10));
    }
}
BENCHMARK(BM_DelaysKnobTurn)->Unit(benchmark::kMillisecond);

// Our curve: one shelving section evaluated at the display's 800 frequencies.
struct CurveBench
{
    CurveBench()
    {
        display.setSize(800, 200);
        zsp::HLShelf::Parameters p;
        p.G0 = -3;
        p.Gl = 4;
        p.Gm = -2;
        p.Gh = 3;
        p.fl = 300;
        p.fh = 5000;
        display.GetCurve(0).response.SetHLShelfParameters(p);
    }
    widgets::FrequencyResponseDisplay display{1};
};

void BM_CurveMagnitude(benchmark::State& state)
{
    CurveBench bench;
    for (auto _ : state)
    {
        bench.display.computeAmplitudeOrPhaseResponse(bench.display.GetCurve(0));
        benchmark::DoNotOptimize(bench.display.GetMagnitudesOnScreen()[400]);
    }
}
BENCHMARK(BM_CurveMagnitude)->Unit(benchmark::kMicrosecond);

void BM_AnchorJuceIIRMagnitude(benchmark::State& state)
{
    CurveBench bench;
    zsp::BiquadCoefficients const& c = bench.display.GetCurve(0).response.GetCascade().GetSection(0).GetCoefficients();
    juce::dsp::IIR::Coefficients<double> const coefficients(c.b0, c.b1, c.b2, c.a0, c.a1, c.a2);
    zsp::Vector<double> const& frequencies = bench.display.GetFrequencies();
    std::vector<double> magnitudes(frequencies.Size());
    double const rate = bench.display.GetSamplerate();
    for (auto _ : state)
    {
        coefficients.getMagnitudeForFrequencyArray(frequencies.Data(), magnitudes.data(), frequencies.Size(), rate);
        benchmark::DoNotOptimize(magnitudes[400]);
    }
}
BENCHMARK(BM_AnchorJuceIIRMagnitude)->Unit(benchmark::kMicrosecond);

} // namespace
