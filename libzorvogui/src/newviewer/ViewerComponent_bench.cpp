// One 600 x 600 scene view with its grid (angular divisions on), axis and legend, 64 sources
// (labels, meters, apertures, 100-point trails) and 64 loudspeakers (labels, meters): a full
// offscreen software paint in the top and the equirectangular view points, and one source move
// from its OSC message to the repainted view. Anchor: the same discs, meters, sectors, trails,
// lines and texts drawn by one paint call without components. Budget: 0.5 of a 16.7 ms frame.
//
// The Viewer page: two views (800 x 500, left-right) of 64 sources (labels, meters, apertures,
// trails), 64 loudspeakers (labels, meters, filled hull), a stereo pair, the listener, an area
// and a 16-channel multi-point element, with grid and legend: a full offscreen paint of the page,
// and one source drag step (the mouse event handed to the lasso and every element of the first
// view, the move, its replay on the second view and the report to the page's listener). Anchor:
// the same flat drawing as above, once per half of the page, with the hull, the area and the
// spokes. Targets: the paint within the frame and at most twice the anchor; a drag step at most
// half the frame.
#include "newviewer/ViewerComponent.h"
#include "newviewer/ViewerMultiView.h"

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

// The anchor: everything above drawn by hand in one paint, no components, no OSC, in a view of
// w × h pixels around its centre.
void BenchAnchorDraw(juce::Graphics& g, juce::Font const& font, float w, float h)
{
    float const cx = w * 0.5f;
    float const cy = h * 0.5f;
    float const k = 179.0f * w / 600.0f; // pixels per metre
    g.fillAll(juce::Colour(0xFFB5B5B5));
    g.setColour(juce::Colours::white.withAlpha(0.5f));
    for (int i = 1; i <= 5; ++i)
        g.drawEllipse(cx - k * i, cy - k * i, 2.0f * k * i, 2.0f * k * i, 1.0f);
    for (int j = 0; j < 16; ++j)
    {
        float const a = j * juce::MathConstants<float>::twoPi / 16.0f;
        g.drawLine(cx, cy, cx + 5.0f * k * std::cos(a), cy - 5.0f * k * std::sin(a), 1.0f);
    }
    g.setColour(juce::Colours::white);
    g.drawLine(cx, 0.0f, cx, h, 2.0f);
    g.drawLine(0.0f, cy, w, cy, 2.0f);
    g.setFont(font);
    float const r = 200.0f * w / 600.0f;
    for (int i = 0; i < 128; ++i)
    {
        float const a = i * juce::MathConstants<float>::twoPi / 128.0f;
        float const x = cx + r * std::cos(a);
        float const y = cy + r * std::sin(a);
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
    g.drawText("0.67 m", juce::Rectangle<int>(static_cast<int>(w) - 216, static_cast<int>(h) - 152, 252, 252),
               juce::Justification::centred, false);
}

void BM_ViewerAnchorOnePaint(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI runtime;
    juce::Font const font(12.0f, juce::Font::bold);
    for (auto _ : state)
    {
        juce::Image image(juce::Image::ARGB, 600, 600, true);
        juce::Graphics g(image);
        BenchAnchorDraw(g, font, 600.0f, 600.0f);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_ViewerAnchorOnePaint)->Unit(benchmark::kMillisecond);

// ---- the Viewer page ----

std::unique_ptr<viewer::MultiViewerComponent> MakePage()
{
    auto page = std::make_unique<viewer::MultiViewerComponent>();
    page->setSize(800, 500);
    zsp::MessageFlag const flag;
    auto run = [&](std::string const& text) { page->ProcessMessage(BenchMsg(text), flag); };
    for (char const* text : {"/grid/angulardivisions/visible 1", "/legend/visible 1", "/speaker/number 64",
                             "/source/number 64", "/speakerhull/visible 1", "/speakerhull/fill 1", "/stereo/number 1",
                             "/stereo/1/aed 0 0 1", "/listener/headphones/visible 1", "/area/number 1",
                             "/area/1/vertex/number 6", "/multi/number 1", "/multi/1/numchannels 16"})
        run(text);
    std::string channels = "/multi/1/channels/aed";
    for (int c = 0; c < 16; ++c)
        channels.append(" ").append(std::to_string(c * 22.5 - 180.0)).append(" 0 2.5");
    run(channels);
    for (int i = 1; i <= 64; ++i)
    {
        std::string const s = "/source/" + std::to_string(i);
        std::string const k = "/speaker/" + std::to_string(i);
        run(s + "/vumeter/visible 1");
        run(s + "/vumeter/level -12");
        run(s + "/aperture/visible 1");
        run(s + "/history/visible 1");
        run(k + "/vumeter/visible 1");
        run(k + "/vumeter/level -6");
        run(k + "/aed " + std::to_string(i * 360.0 / 64.0 - 180.0) + " " + std::to_string((i % 4) * 10.0) + " 1.5");
        for (int step = 0; step < 100; ++step)
            run(s + "/aed " + std::to_string(i * 5.0 + step * 2.0 - 180.0) + " 0 " +
                std::to_string(0.5 + 0.005 * step + 0.01 * i));
    }
    return page;
}

void BM_ViewerPagePaint(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI runtime;
    auto page = MakePage();
    for (auto _ : state)
    {
        juce::Image image = page->createComponentSnapshot(page->getLocalBounds(), false, 1.0f);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_ViewerPagePaint)->Unit(benchmark::kMillisecond);

struct BenchCountingListener : viewer::ViewerComponentListener
{
    void ViewerChanged(viewer::ViewerComponent&, zsp::OscMessage const&) override { ++reports; }
    void ViewerChanged(viewer::ViewerComponent&, zsp::OscBundle const&) override { ++reports; }
    long reports = 0;
};

void BM_ViewerPageSourceDragStep(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI runtime;
    auto page = MakePage();
    BenchCountingListener listener;
    page->AddListener(&listener);
    viewer::ViewerComponent& view = page->GetFirstView();
    viewer::Source& source = view.GetSources().Get(0);
    source.Select(true);
    juce::Point<float> const a = source.GetScreenPosition();
    juce::Point<float> const b = a + juce::Point<float>(3.0f, -2.0f);
    juce::ModifierKeys const left(juce::ModifierKeys::leftButtonModifier);
    auto event = [&](juce::Point<float> p) {
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, left, 0.f, 0.f, 0.f, 0.f, 0.f,
                                &view, &view, juce::Time(), a, juce::Time(), 1, true);
    };
    juce::MouseEvent const toB = event(b);
    juce::MouseEvent const toA = event(a);
    // The mouse listeners of the first view, in registration order.
    std::vector<juce::Component*> hearing{&view.GetListener(), &view.GetLasso()};
    for (viewer::CollectionBase* c : std::initializer_list<viewer::CollectionBase*>{&view.GetSpeakers(), &view.GetSources(),
                                                                                   &view.GetStereoPairs()})
        for (unsigned long i = 0; i < c->GetNumElements(); ++i)
            hearing.push_back(&c->GetElement(i));
    source.mouseDown(toA);
    bool there = false;
    for (auto _ : state)
    {
        juce::MouseEvent const& e = there ? toA : toB;
        there = !there;
        for (juce::Component* c : hearing)
            c->mouseDrag(e);
    }
    benchmark::DoNotOptimize(listener.reports);
    state.counters["reports"] = static_cast<double>(listener.reports) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ViewerPageSourceDragStep)->Unit(benchmark::kMillisecond);

// The page's anchor: the flat drawing of each half, with the hull, the area and the spokes.
void BM_ViewerPageAnchor(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI runtime;
    juce::Font const font(12.0f, juce::Font::bold);
    for (auto _ : state)
    {
        juce::Image image(juce::Image::ARGB, 800, 500, true);
        juce::Graphics g(image);
        for (int half = 0; half < 2; ++half)
        {
            juce::Graphics::ScopedSaveState saved(g);
            g.reduceClipRegion(half * 400, 0, 400, 500);
            g.setOrigin(half * 400, 0);
            BenchAnchorDraw(g, font, 400.0f, 500.0f);
            juce::Path hull;
            for (int i = 0; i < 64; ++i)
            {
                float const a = i * juce::MathConstants<float>::twoPi / 64.0f;
                juce::Point<float> const p(200.0f + 179.0f * std::cos(a), 250.0f + 179.0f * std::sin(a));
                i == 0 ? hull.startNewSubPath(p) : hull.lineTo(p);
            }
            hull.closeSubPath();
            g.setColour(juce::Colours::black.withAlpha(0.3f));
            g.fillPath(hull);
            g.setColour(juce::Colours::black);
            g.strokePath(hull, juce::PathStrokeType(2.0f));
            juce::Path area;
            for (int i = 0; i < 6; ++i)
            {
                float const a = i * juce::MathConstants<float>::twoPi / 6.0f;
                juce::Point<float> const p(200.0f + 119.0f * std::sin(a), 250.0f - 119.0f * std::cos(a));
                i == 0 ? area.startNewSubPath(p) : area.lineTo(p);
            }
            area.closeSubPath();
            g.setColour(juce::Colour(0x9E2A9DA5).withAlpha(0.4f));
            g.fillPath(area);
            g.strokePath(area, juce::PathStrokeType(2.0f));
            g.setColour(juce::Colours::chartreuse);
            for (int c = 0; c < 16; ++c)
            {
                float const a = c * juce::MathConstants<float>::twoPi / 16.0f;
                g.drawLine(200.0f, 250.0f, 200.0f + 298.0f * std::cos(a), 250.0f + 298.0f * std::sin(a), 1.0f);
            }
        }
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_ViewerPageAnchor)->Unit(benchmark::kMillisecond);

} // namespace

