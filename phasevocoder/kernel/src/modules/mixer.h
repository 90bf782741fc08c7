#pragma once
// Spectral mixers: a module with two input frames (mIn from the main chain, mIn2 from the second
// input's chain, set when the chains are joined) that writes one combined spectrum. The module
// does the checks and representation conversions; the model does the arithmetic and follows
// its coefficients over time (a coefficient file, or real-time slots for the cross mixer).

#include <cstdio>
#include <memory>
#include <vector>

#include "modules/module.h"
#include "params/parameter_handler.h"

class Module_Mixer;
class Parametres;

class MixerModel {
public:
    virtual ~MixerModel();
    // Reads the next break point: 1, or -1 at the end of the file.
    virtual int fct_read(Module_Mixer*) { return 1; }
    virtual void fct_print(Module_Mixer*) {}
    virtual int fct_copy() { return 1; }
    virtual int fct_interpol(Module_Mixer*) { return 1; }
    virtual int fct_ad(Module_Mixer*, DataFrame*, DataFrame*, DataFrame*) { return 0; }
    // Updates the mixer's five coefficients for its current time.
    void get_mixer_coef(Module_Mixer* m);

    FILE* file = nullptr;
    const char* fileName = nullptr;
    bool atEnd = false;
    double prevValues[5] = {};
    double prevTime = 0;  // s
    double nextValues[5] = {};
    double nextTime = 0;  // s

    // Opens the coefficient file and reads its first point (count values after the time).
    void openFile(Module_Mixer* m, int count);

protected:
    int readPoint(int count);
    void interpolate(Module_Mixer* m, int count);
};

class Module_Mixer : public Module {
public:
    static ModuleID mMixerID;

    Module_Mixer(Globals* g, const char* name, std::int32_t kind, std::int32_t channel)
        : Module(g, name, kind, channel, 0) {
        mSex = kRoleMixer;
    }
    ~Module_Mixer() override = default;
    Module* matchesType(const ModuleID& id) override { return &id == &mMixerID ? this : nullptr; }
    // The inputs are set when the chains are joined (add_patch).
    DataFrame* connect(DataFrame*) override { return nullptr; }
    std::int32_t run(bool) override;
    void print() override {
        if (model) model->fct_print(this);
    }

    std::unique_ptr<MixerModel> model;
    double currentTime = 0;  // s: mInTime of the first input at the last run
    float ampConst1 = 1, ampConst2 = 0, phaseConst1 = 1, phaseConst2 = 0, coFactor = 0;
    std::vector<int> rtSlots;  // empty, or the five slots feeding the coefficients
    std::int32_t fftSize = 0;  // the input spectra's size less 2
    double binSpacing = 0;     // Hz between bins

    float* coefficient(int i) {
        float* c[5] = {&ampConst1, &ampConst2, &phaseConst1, &phaseConst2, &coFactor};
        return c[i];
    }
};

class SPAdd : public MixerModel {
public:
    int fct_read(Module_Mixer* m) override;
    void fct_print(Module_Mixer* m) override;
    int fct_copy() override;
    int fct_interpol(Module_Mixer* m) override;
    int fct_ad(Module_Mixer* m, DataFrame* in1, DataFrame* in2, DataFrame* out) override;
};

class SPCross : public MixerModel {
public:
    int fct_read(Module_Mixer* m) override;
    void fct_print(Module_Mixer* m) override;
    int fct_copy() override;
    int fct_interpol(Module_Mixer* m) override;
    int fct_ad(Module_Mixer* m, DataFrame* in1, DataFrame* in2, DataFrame* out) override;

    float spsScale = 0.3f;
    tmx_2_99_122::ParameterHandler<false> amp2Exp;
};

class SPMul : public MixerModel {
public:
    void fct_print(Module_Mixer* m) override;
    int fct_ad(Module_Mixer* m, DataFrame* in1, DataFrame* in2, DataFrame* out) override;
};

Module_Mixer* new_mixer(Globals* g, Parametres* p, int channel);
Module_Mixer* new_spadd(Globals* g, const char* arg, Parametres* p, int channel);
Module_Mixer* new_cross(Globals* g, const char* arg, Parametres* p, int channel);
Module_Mixer* new_spmul(Globals* g, const char* arg, Parametres* p, int channel);
void print_amp_coeffs(const Module_Mixer* m);
void print_phase_coeffs(const Module_Mixer* m);
void print_cross_coeff(const Module_Mixer* m);
const char* version_mixer();
