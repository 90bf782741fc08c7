/*
 * Builds module chains by linking each new module to the output frame of the one before it, so the
 * order of pushes is the order of the data flow. new_patch starts a chain, push_module and
 * pop_module work at its end, and add_patch merges two chains through a mixer. The count field is
 * kept in step with the deque by hand, so every change to one must change the other.
 */
#include "modules/patch.h"

#include <memory>
#include <new>
#include <utility>

#include "modules/mixer.h"
#include "tmx/messages.h"

Module_Patch::~Module_Patch() {
    while (!modules.empty()) modules.pop_front();  // releases from the first module on
}

void Module_Patch::push_back(Module* m) {
    // Held before connecting: a module whose connection is refused goes with the error.
    refcnt_ptr<Module> held(m);
    m->mTrace = trace;
    // The first module has nothing to read. Connecting comes before the insertion, so an exception
    // from connect leaves the chain and its count unchanged.
    if (count != 0 && connectOnPush) m->connect(modules.back()->mOut);
    modules.push_back(std::move(held));
    ++count;
}

void Module_Patch::push_back(const Module_Patch& o) {
    if (count != 0 && o.count != 0) o.modules.front()->connect(modules.back()->mOut);
    modules.insert(modules.end(), o.modules.begin(), o.modules.end());
    count += o.count;
}

Module_Patch* new_patch(Module* source) {
    std::unique_ptr<Module_Patch> p;
    try {
        p = std::make_unique<Module_Patch>();
        p->push_back(source);
    } catch (const std::bad_alloc& e) {
        p.reset();
        MessageDie(LookupMessage("general:bad_alloc"), "new_patch", e.what());
    }
    return p.release();
}

Module_Patch* push_module(Module_Patch* p, Module* m) {
    if (p->trace) ComplexWarning(LookupMessage("patch:pushtrace"), m->mName);
    // A refused source is not taken over: the chain returns unchanged and holds no reference to m.
    if (m->mSex == kRoleSource) {
        ComplexWarning("\n*** WARNING: %s\n", LookupMessage("patch:nothead"));
        return p;
    }
    p->push_back(m);
    return p;
}

Module_Patch* pop_module(Module_Patch* p) {
    if (p->trace) ComplexMessage("\n%s\n", LookupMessage("patch:poptrace"));
    if (p->count == 0) return p;
    // Drops this chain's reference only; a module shared with another chain lives on.
    p->modules.pop_back();
    --p->count;
    return p;
}

Module_Patch* add_patch(Module* x, Module_Patch* s, Module_Patch* m, bool alreadyJoined) {
    // Accepts the types 0x300 to 0x3FF: 0x312 & 0xF00 is 0x300.
    if ((x->mType & 0xF00) != 0x300) MessageDie("\n*** ERROR: %s\n", LookupMessage("patch:nomixer"));
    if (s->count == 0 || m->count == 0) MessageDie("\n*** ERROR: %s\n", LookupMessage("patch:mix_patch_empty"));
    DataFrame* mainOut = m->modules.back()->mOut;
    DataFrame* secondOut = s->modules.back()->mOut;
    if (mainOut->mLimit != secondOut->mLimit)
        MessageDie("\n*** ERROR: %s\n", LookupMessage("patch:outsizedifferent"));
    auto* mixer = static_cast<Module_Mixer*>(x->matchesType(Module_Mixer::mMixerID));
    if (!mixer) MessageDie(LookupMessage("general:dynamiccast"), "add_patch", "Mixer");

    // Links the two inputs: the main chain's last module gets this header as its sink, and the
    // second chain's first module reads the same object as its source.
    auto* header = new FrameHeaderBase(FloatAllocator());
    Module* mainLast = m->modules.back().get();
    delete mainLast->mHeaderSink;
    mainLast->mHeaderSink = header;
    s->modules.front()->mHeaderSource = header;

    // Wired by hand because a mixer reads two frames, while push_back connects just one.
    x->mIn = mainOut;
    x->mIn2 = secondOut;
    mainOut->mReaders.push_back(x);
    secondOut->mReaders.push_back(x);
    x->mSex = kRoleMixer;
    delete x->mOut;
    x->mOut = new_connexion(mainOut->mLimit, 0, true, FloatAllocator());
    x->mOut->mOwner = x;
    x->mOut->fhead.mSampleRate = mainOut->fhead.mSampleRate;

    // The frame holds two values more than the transform size: a limit of 1026 gives 1024 points,
    // and at 16000 Hz a spacing of 15.625 Hz. The test for a positive size avoids a division by
    // zero.
    mixer->fftSize = mainOut->mLimit - 2;
    mixer->binSpacing = mixer->fftSize > 0 ? mainOut->fhead.mSampleRate / mixer->fftSize : 0.0;
    mixer->mTrack = 0;

    // The second chain goes in before the mixer, so that both inputs are produced before it runs.
    if (!alreadyJoined) m->push_back(*s);
    m->push_back(x);  // a mixer's connect leaves the inputs set above
    return m;
}

void print_patch(Module_Patch* p) {
    static const char kRule[] = "---------------------------------------------------";
    ComplexMessage("\n");
    ComplexMessage("%s\n", kRule);
    for (auto& m : p->modules) m->print();
    ComplexMessage("\n\n");
    ComplexMessage("%s\n", kRule);
    ComplexMessage("\n");
}

void set_trace(Module_Patch* p) {
    // Affects modules pushed from now on; those already in the chain keep the trace value copied
    // when they were pushed.
    p->trace = true;
}
void unset_trace(Module_Patch* p) {
    p->trace = false;
}
const char* version_patch() {
    return "$Id: patch.cpp 1.0 2026/12/17 zorvo $";
}
