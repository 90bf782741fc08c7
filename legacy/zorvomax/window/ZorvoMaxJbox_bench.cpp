// The box path of the embedded viewer (render the view into its image, a surface over the
// image's pixels, the surface painted into a patcher view) beside JUCE's own snapshot of the same
// two-plane view, at the default box size and at 800 x 400.
#include "ZorvoMaxJbox.h"

#include "plane/ZorvoGuiPlaneMultiView.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <maxsdk_host.h>

#include <memory>

namespace {

using legacy::zorvomax_jbox_object;

struct JboxBenchScene {
    JboxBenchScene(int width, int height) : view(8, 8) {
        if (boxClass == nullptr) {
            boxClass = class_new("jbox.bench", nullptr, nullptr, sizeof(zorvomax_jbox_object), nullptr, A_GIMME, 0);
            jbox_initclass(boxClass, 0x80000);
            legacy::zorvomax_jbox_addmethods(boxClass);
        }
        view.setLayout("leftright");
        box = static_cast<t_object*>(object_alloc(boxClass));
        jbox_new(&reinterpret_cast<zorvomax_jbox_object*>(box)->box, 0x14D, 0, nullptr);
        reinterpret_cast<zorvomax_jbox_object*>(box)->box.b_patching_rect = t_rect{0, 0, double(width + 2), double(height + 2)};
        legacy::zorvomax_jbox_setup(box, &view);
        legacy::zorvomax_jbox_set_square(box, false);
        patcherView = maxsdk::host::newPatcherView(false, width + 2, height + 2);
        maxsdk::host::paintBox(box, patcherView);  // fitted: the view has the box's size
    }
    ~JboxBenchScene() {
        legacy::zorvomax_jbox_free(box);
        object_free(box);
        maxsdk::host::freePatcherView(patcherView);
    }
    static t_class* boxClass;
    legacy::zorvogui::PlaneMultiView view;
    t_object* box = nullptr;
    t_object* patcherView = nullptr;
};
t_class* JboxBenchScene::boxClass = nullptr;

void BoxPath(benchmark::State& state) {
    juce::ScopedJuceInitialiser_GUI runtime;
    JboxBenchScene scene(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        legacy::zorvomax_jbox_render(scene.box);
        maxsdk::host::paintBox(scene.box, scene.patcherView);
    }
}

// The object's side alone: the view rendered into the image and the surface made over it.
void BoxRender(benchmark::State& state) {
    juce::ScopedJuceInitialiser_GUI runtime;
    JboxBenchScene scene(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) legacy::zorvomax_jbox_render(scene.box);
}

void JuceSnapshot(benchmark::State& state) {
    juce::ScopedJuceInitialiser_GUI runtime;
    JboxBenchScene scene(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        juce::Image image = scene.view.createComponentSnapshot(scene.view.getLocalBounds(), true, 1.0f);
        benchmark::DoNotOptimize(image);
    }
}

BENCHMARK(BoxPath)->Args({254, 126})->Args({800, 400})->Unit(benchmark::kMicrosecond);
BENCHMARK(BoxRender)->Args({254, 126})->Args({800, 400})->Unit(benchmark::kMicrosecond);
BENCHMARK(JuceSnapshot)->Args({254, 126})->Args({800, 400})->Unit(benchmark::kMicrosecond);

}  // namespace
