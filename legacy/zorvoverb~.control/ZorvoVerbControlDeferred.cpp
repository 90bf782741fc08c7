// Reverberation and filter changes on Max's main thread: each parameter's handler checks its atoms
// once more and gives the value to the editor, which announces what it accepted.
#include "ZorvoVerbControl.h"

#include "ZorvoMaxAtoms.h"
#include "editor/ZorvoVerbComponent.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace legacy {

namespace {

enum class DeferredKind { Value, Toggle, Filter, Plain, Structure };

struct DeferredParameter {
    const char* name;
    DeferredKind kind;
    const char* error;  // the text of a rejected value
    method handler;
};

using DeferredEditor = zorvogui::ZorvoVerbComponent;

struct DeferredSetter {
    const char* name;
    void (DeferredEditor::*set)(float);
};

// The editor clamps the value and announces what it accepted.
const DeferredSetter kDeferredSetters[] = {
    {"gain", &DeferredEditor::SetGain},
    {"tr0", &DeferredEditor::SetTr0},
    {"trl", &DeferredEditor::SetTrl},
    {"trm", &DeferredEditor::SetTrm},
    {"trh", &DeferredEditor::SetTrh},
    {"fl", &DeferredEditor::SetFl},
    {"fh", &DeferredEditor::SetFh},
    {"early_start", &DeferredEditor::SetEarlyMin},
    {"early_end", &DeferredEditor::SetEarlyMax},
    {"early_distr", &DeferredEditor::SetEarlyDistr},
    {"early_shape", &DeferredEditor::SetEarlyShape},
    {"early_width", &DeferredEditor::SetEarlyWidth},
    {"cluster_start", &DeferredEditor::SetClusterMin},
    {"cluster_end", &DeferredEditor::SetClusterMax},
    {"cluster_distr", &DeferredEditor::SetClusterDistr},
    {"reverb_start", &DeferredEditor::SetReverbStart},
    {"modaldensity", &DeferredEditor::SetModalDensity},
    {"roomairrolloff", &DeferredEditor::SetAirFrequency},
    {"roomsize", &DeferredEditor::SetRoomSize},
};

void deferredApplyValue(zorvoverb_control_t* x, const char* name, float value) {
    if (x->editor == nullptr) return;
    for (const DeferredSetter& s : kDeferredSetters)
        if (std::strcmp(s.name, name) == 0) (x->editor->*s.set)(value);
}

void deferredApplyToggle(zorvoverb_control_t* x, const char* name, bool on) {
    if (x->editor == nullptr) return;
    if (std::strcmp(name, "roomairabsorption") == 0)
        x->editor->SetAirAbsorption(on);
    else
        x->editor->SetInfinite(on);
}

void deferredApplyFilter(zorvoverb_control_t* x, long index, const zorvodsp::HLShelfParameters& p) {
    if (x->editor == nullptr) return;
    switch (index) {
    case 0: x->editor->SetDirectFilter(p, true); break;
    case 1: x->editor->SetRoomFilter(p, true); break;
    case 2: x->editor->SetEarlyFilter(p, true); break;
    default: x->editor->SetClusterFilter(p, true); break;
    }
}

const DeferredParameter* deferredFind(const char* name);

void deferredEditorTurn(zorvoverb_control_t*, t_symbol*, short, t_atom*);

// The nine time-structure values in the record's order (early start, end, distr, shape, width,
// cluster start, end, distr, reverb start), set together. Each of the five the editor keeps in
// order is clamped by some of the others of the moment, when it is set and again when its slider
// reports: early start by early end, early end by early start and cluster end, cluster start by
// early start and cluster end, cluster end by early end and cluster start, reverb start by cluster
// start. A structure the editor reaches may break two of those (a cluster start below the early
// start, a reverb start below the cluster start, reached by moving the other one). So the bounds
// are opened first (early start and cluster start down to 1, cluster end up to 300), then each
// value is set where the bounds that always hold allow it, each slider reporting before the next
// one moves, as it did when the user moved them one by one.
void deferredApplyStructure(zorvoverb_control_t* x, const float* v) {
    DeferredEditor& e = *x->editor;
    const struct {
        void (DeferredEditor::*set)(float);
        float value;
    } steps[] = {
        {&DeferredEditor::SetEarlyDistr, v[2]},  {&DeferredEditor::SetEarlyShape, v[3]},
        {&DeferredEditor::SetEarlyWidth, v[4]},  {&DeferredEditor::SetClusterDistr, v[7]},
        {&DeferredEditor::SetEarlyMin, 1.0f},    {&DeferredEditor::SetClusterMax, 300.0f},
        {&DeferredEditor::SetClusterMin, 1.0f},  {&DeferredEditor::SetReverbStart, v[8]},
        {&DeferredEditor::SetEarlyMax, v[1]},    {&DeferredEditor::SetClusterMin, v[5]},
        {&DeferredEditor::SetClusterMax, v[6]},  {&DeferredEditor::SetEarlyMin, v[0]},
    };
    for (const auto& step : steps) {
        (e.*step.set)(step.value);
        deferredEditorTurn(x, nullptr, 0, nullptr);
    }
}

// Main thread. The handler knows its parameter by the symbol it is deferred with; defer_medium
// gives no symbol, so each parameter has a trampoline below.
void deferredRun(zorvoverb_control_t* x, const char* name, short argc, t_atom* argv) {
    const DeferredParameter* p = deferredFind(name);
    if (p == nullptr) return;
    switch (p->kind) {
    case DeferredKind::Value:
        // A value that is not a number (a word, or a NaN from another object) is refused like a
        // wrong count: no clamp can place it.
        if (argc != 1 || !zorvomax_check_atoms("n", argv, argc, 1) || std::isnan(zorvomax_atom_getnumber(&argv[0], 0.0f))) {
            zorvoverb_control_refuse(x, argc, argv, p->error, 0, "one number expected");
            return;
        }
        deferredApplyValue(x, name, zorvomax_atom_getnumber(&argv[0], 0.0f));
        zorvoverb_control_editor_turn(x);  // the slider reports its new value from JUCE's loop
        break;
    case DeferredKind::Toggle:
        if (!zorvomax_check_atoms("l", argv, argc, 0)) {
            zorvoverb_control_refuse(x, argc, argv, p->error, 0, "0 or 1 expected");
            return;
        }
        deferredApplyToggle(x, name, atom_getlong(&argv[0]) != 0);
        break;
    case DeferredKind::Filter: {
        const long index = std::strcmp(name, "direct") == 0 ? 0 : std::strcmp(name, "room") == 0 ? 1
                           : std::strcmp(name, "early") == 0                                       ? 2
                                                                                                   : 3;
        zorvodsp::HLShelfParameters& working = x->workingfilters[index];
        vorta_parse_hlshelf_message(working, argc, argv);
        zorvoverb_control_store_filter(x, static_cast<int>(index), working);
        deferredApplyFilter(x, index, working);
        if (index <= 1) vorta_viewer_notify(&x->viewer);
        break;
    }
    case DeferredKind::Structure: {
        float values[9] = {};
        bool numbers = argc == 9 && zorvomax_check_atoms("nnnnnnnnn", argv, argc, 9);
        for (short i = 0; numbers && i < 9; ++i) {
            values[i] = zorvomax_atom_getnumber(&argv[i], 0.0f);
            numbers = std::isfinite(values[i]);
        }
        if (!numbers) {
            zorvoverb_control_refuse(x, argc, argv, p->error, 0, "9 numbers expected");
            return;
        }
        if (x->editor == nullptr) break;
        deferredApplyStructure(x, values);
        break;
    }
    case DeferredKind::Plain:
        if (x->editor == nullptr) break;
        if (std::strcmp(name, "reset") == 0) {
            x->editor->Reset();
            zorvoverb_control_editor_turn(x);
        } else
            x->editor->NotifyAll();
        break;
    }
}

#define DEFERRED_TRAMPOLINE(fn, key) \
    void fn(zorvoverb_control_t* x, t_symbol*, short argc, t_atom* argv) { deferredRun(x, key, argc, argv); }
DEFERRED_TRAMPOLINE(deferredGain, "gain")
DEFERRED_TRAMPOLINE(deferredTr0, "tr0")
DEFERRED_TRAMPOLINE(deferredTrl, "trl")
DEFERRED_TRAMPOLINE(deferredTrm, "trm")
DEFERRED_TRAMPOLINE(deferredTrh, "trh")
DEFERRED_TRAMPOLINE(deferredFl, "fl")
DEFERRED_TRAMPOLINE(deferredFh, "fh")
DEFERRED_TRAMPOLINE(deferredEarlyStart, "early_start")
DEFERRED_TRAMPOLINE(deferredEarlyEnd, "early_end")
DEFERRED_TRAMPOLINE(deferredEarlyDistr, "early_distr")
DEFERRED_TRAMPOLINE(deferredEarlyShape, "early_shape")
DEFERRED_TRAMPOLINE(deferredEarlyWidth, "early_width")
DEFERRED_TRAMPOLINE(deferredClusterStart, "cluster_start")
DEFERRED_TRAMPOLINE(deferredClusterEnd, "cluster_end")
DEFERRED_TRAMPOLINE(deferredClusterDistr, "cluster_distr")
DEFERRED_TRAMPOLINE(deferredReverbStart, "reverb_start")
DEFERRED_TRAMPOLINE(deferredModalDensity, "modaldensity")
DEFERRED_TRAMPOLINE(deferredAirFrequency, "roomairrolloff")
DEFERRED_TRAMPOLINE(deferredRoomSize, "roomsize")
DEFERRED_TRAMPOLINE(deferredAir, "roomairabsorption")
DEFERRED_TRAMPOLINE(deferredInfinite, "infinite")
DEFERRED_TRAMPOLINE(deferredDirect, "direct")
DEFERRED_TRAMPOLINE(deferredRoom, "room")
DEFERRED_TRAMPOLINE(deferredEarly, "early")
DEFERRED_TRAMPOLINE(deferredCluster, "cluster")
DEFERRED_TRAMPOLINE(deferredReset, "reset")
DEFERRED_TRAMPOLINE(deferredBang, "bang")
DEFERRED_TRAMPOLINE(deferredStructure, "timestructure")
#undef DEFERRED_TRAMPOLINE

#define DEFERRED_ROW(key, kind, error, fn) {key, DeferredKind::kind, error, reinterpret_cast<method>(&fn)}
const DeferredParameter kDeferredParameters[] = {
    DEFERRED_ROW("gain", Value, "invalid message : gain", deferredGain),
    DEFERRED_ROW("tr0", Value, "invalid message : tr0", deferredTr0),
    DEFERRED_ROW("trl", Value, "invalid message : trl", deferredTrl),
    DEFERRED_ROW("trm", Value, "invalid message : trm", deferredTrm),
    DEFERRED_ROW("trh", Value, "invalid message : trh", deferredTrh),
    DEFERRED_ROW("fl", Value, "invalid message : fl", deferredFl),
    DEFERRED_ROW("fh", Value, "invalid message : fh", deferredFh),
    DEFERRED_ROW("early_start", Value, "invalid message : earlystart", deferredEarlyStart),
    DEFERRED_ROW("early_end", Value, "invalid message : earlyend", deferredEarlyEnd),
    DEFERRED_ROW("early_distr", Value, "invalid message : earlydistr", deferredEarlyDistr),
    DEFERRED_ROW("early_shape", Value, "invalid message : earlyshape", deferredEarlyShape),
    DEFERRED_ROW("early_width", Value, "invalid message : earlywidth", deferredEarlyWidth),
    DEFERRED_ROW("cluster_start", Value, "invalid message : clusterstart", deferredClusterStart),
    DEFERRED_ROW("cluster_end", Value, "invalid message : clusterend", deferredClusterEnd),
    DEFERRED_ROW("cluster_distr", Value, "invalid message : clusterdistr", deferredClusterDistr),
    DEFERRED_ROW("reverb_start", Value, "invalid message : reverbstart", deferredReverbStart),
    DEFERRED_ROW("modaldensity", Value, "invalid message : modaldensity", deferredModalDensity),
    DEFERRED_ROW("roomairrolloff", Value, "invalid message : roomairabsorptionfrequency", deferredAirFrequency),
    DEFERRED_ROW("roomsize", Value, "invalid message : room size", deferredRoomSize),
    DEFERRED_ROW("roomairabsorption", Toggle, "invalid message : roomairabsorption", deferredAir),
    DEFERRED_ROW("infinite", Toggle, "invalid message : infinite", deferredInfinite),
    DEFERRED_ROW("direct", Filter, nullptr, deferredDirect),
    DEFERRED_ROW("room", Filter, nullptr, deferredRoom),
    DEFERRED_ROW("early", Filter, nullptr, deferredEarly),
    DEFERRED_ROW("cluster", Filter, nullptr, deferredCluster),
    DEFERRED_ROW("reset", Plain, nullptr, deferredReset),
    DEFERRED_ROW("bang", Plain, nullptr, deferredBang),
    DEFERRED_ROW("timestructure", Structure, "invalid message : timestructure", deferredStructure),
};
#undef DEFERRED_ROW

const DeferredParameter* deferredFind(const char* name) {
    for (const DeferredParameter& p : kDeferredParameters)
        if (std::strcmp(p.name, name) == 0) return &p;
    return nullptr;
}

// Main thread: JUCE's queued events, all of them, as the host's idle time runs them.
void deferredEditorTurn(zorvoverb_control_t*, t_symbol*, short, t_atom*) {
    if (juce::MessageManager* const loop = juce::MessageManager::getInstanceWithoutCreating())
        loop->runDispatchLoopUntil(0);
}

}  // namespace

void zorvoverb_control_editor_turn(zorvoverb_control_t* x) {
    defer_low(x, reinterpret_cast<method>(&deferredEditorTurn), nullptr, 0, nullptr);
}

namespace {

// Main thread, in line after the changes sent before the reader: the editor's sliders report
// their values to the record from JUCE's loop, so the loop runs first; then the reader, which
// rides in the first atom.
void controlReadAfterEditorTurn(vorta_viewer_t* viewer, t_symbol* s, short argc, t_atom* argv) {
    if (argc < 1 || atom_gettype(&argv[0]) != A_OBJ) return;
    deferredEditorTurn(nullptr, nullptr, 0, nullptr);
    using Reader = void (*)(t_object*, t_symbol*, short, t_atom*);
    const auto reader = reinterpret_cast<Reader>(reinterpret_cast<void*>(atom_getobj(&argv[0])));
    reader(&viewer->ob, s, static_cast<short>(argc - 1), argv + 1);
}

}  // namespace

long zorvoverb_control_read_in_order(zorvoverb_control_t* x, method reader, t_symbol* s, long argc, t_atom* argv) {
    std::vector<t_atom> atoms(static_cast<size_t>(std::clamp(argc, 0L, 32765L) + 1));
    atom_setobj(&atoms[0], reinterpret_cast<t_object*>(reinterpret_cast<void*>(reader)));
    std::copy(argv, argv + (atoms.size() - 1), atoms.begin() + 1);
    vorta_viewer_defer_in_order(&x->viewer, &controlReadAfterEditorTurn, s, static_cast<long>(atoms.size()),
                                atoms.data());
    return 1;
}

void zorvoverb_control_defer_msg(zorvoverb_control_t* x, t_symbol* name, long argc, const t_atom* argv) {
    const DeferredParameter* p = name != nullptr ? deferredFind(name->s_name) : nullptr;
    if (p == nullptr) {
        object_bug(&x->viewer.ob, "unknown zorvoverb_control_defer_msg %s", name != nullptr ? name->s_name : "");
        return;
    }
    if (p->kind == DeferredKind::Plain) argc = 0;
    argc = std::min(argc, 32767L);  // the queue takes a short count; longer lists are never valid here
    defer_medium(x, p->handler, nullptr, static_cast<short>(argc), const_cast<t_atom*>(argc > 0 ? argv : nullptr));
}

}  // namespace legacy
