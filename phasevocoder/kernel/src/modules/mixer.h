#pragma once
// The base of the spectral mixers: a module with two input frames (mIn from the main chain, mIn2
// from the second input's chain) and the FFT size of their spectra.

#include "modules/module.h"

class Module_Mixer : public Module {
public:
    static ModuleID mMixerID;

    Module_Mixer(Globals* g, const char* name, std::int32_t kind, std::int32_t channel)
        : Module(g, name, kind, channel, 0) {
        mSex = kRoleMixer;
    }
    Module* matchesType(const ModuleID& id) override { return &id == &mMixerID ? this : nullptr; }
    // The inputs are set when the chains are joined (add_patch).
    DataFrame* connect(DataFrame*) override { return nullptr; }

    std::int32_t fftSize = 0;  // the input spectra's size less 2
    double binSpacing = 0;     // Hz between bins
};
