// Globals::reset: the library's way of starting a running or ended kernel over.

#include <algorithm>

#include "globals/globals.h"
#include "modules/patch.h"
#include "tmx/exceptions.h"

void Globals::reset() {
    if (parts.size() > 1)
        throw tmx_2_99_122::InternalError("Globals::reset::", "a network of several thread parts cannot be reset\n", -1);
    inputEnded = false;
    for (int t = 0; t < 2; ++t) {
        inputStartup[t] = false;
        frameTimeGiven[t] = false;
        ringLaps[t] = 0;
        // Only the contents are zeroed; the rings keep their size.
        std::fill(inputRing[t].begin(), inputRing[t].end(), 0.0f);
    }
    inputFrames = 0;
    // Channels share the modules of a second input's chain: each module is reset once.
    std::vector<Module*>& done = resetDone;
    std::size_t modules = 0;
    // Shared modules are counted once per patch here, so the sum is an upper limit and push_back
    // below never has to grow the list.
    for (const Module_Patch* patch : patches)
        if (patch) modules += patch->modules.size();
    // Clearing keeps the capacity, so reserve allocates only if the network needs more room than
    // before.
    done.clear();
    done.reserve(modules);
    for (Module_Patch* patch : patches) {
        if (!patch) continue;
        for (auto& m : patch->modules) {
            Module* module = m.get();
            if (!module || std::find(done.begin(), done.end(), module) != done.end()) continue;
            done.push_back(module);
            module->reset();
        }
    }
    for (tmx_2_99_122::PartPatch& part : parts) {
        part.status = 0;
        for (tmx_2_99_122::PatchState& state : part.states) {
            state.status = 0;
            state.resumeStack.clear();
        }
    }
    // Set last, once modules, statuses and resume stacks are back at their start, because it marks
    // the part as ready to run.
    if (!parts.empty()) parts[0].head.store(true);
}
