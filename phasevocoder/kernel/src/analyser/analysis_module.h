#pragma once
// The analysis module: a module of the network that runs one analysis algorithm (the STFT
// analyser and its derivatives, or the LPC analysis) on the frames that reach it. The module
// owns the algorithm, forwards connect, reset and print to it and maps the algorithm's run
// statuses to module results. Run by the thread part that holds it.

#include <cstdint>

#include "modules/module.h"
#include "modules/module_codes.h"

class Globals;
class ParametresAnalyseur;
class Module_Analyseur;

// Run statuses of an analysis algorithm.
enum AnalysisStatusE : int {
    ISEOF = -1,   // end of stream; the output frame carries the end mark
    ISZERO = 0,   // a silent frame was delivered
    ISACTIV = 1,  // one frame delivered, no further frame ready
    ISSKIP = 2,   // nothing delivered yet
    ISLOOP = 3,   // one frame delivered, more ready: run again without input
    ISSYNC = 4,   // a cross-channel synchronisation step ran instead of a delivery
};

// Base of every analysis algorithm.
class AnalysisMethod {
public:
    explicit AnalysisMethod(Module_Analyseur* owner) : module(owner) {}
    AnalysisMethod(const AnalysisMethod&) = delete;
    AnalysisMethod& operator=(const AnalysisMethod&) = delete;
    virtual ~AnalysisMethod() = default;

    virtual void init(ParametresAnalyseur* params) = 0;
    // input is null when the module runs again without a new frame. Returns AnalysisStatusE.
    virtual int run_analysis(DataFrame* input, DataFrame* output) = 0;
    virtual void fct_connect(Module_Analyseur* m, DataFrame* input) = 0;
    virtual void fct_print(Module_Analyseur* m) = 0;
    virtual void reset() = 0;

    Module_Analyseur* module;  // not owned
    std::int32_t dataType = 0;  // CodeE of the frames it delivers
};

class Module_Analyseur : public Module {
public:
    Module_Analyseur(ParametresAnalyseur* params, Globals* g, int channel, int track, ModuleTypesE kind);
    ~Module_Analyseur() override;

    std::int32_t run(bool newFrame) override;
    DataFrame* connect(DataFrame* input) override;
    void reset() override;
    void print() override;

    double sampleRate = 0;            // Hz, of the connected input
    const char* runName = nullptr;    // static text
    AnalysisMethod* algorithm = nullptr;  // owned
    const char* windowName;           // the parameter record's window name (not owned)
    bool specNormA;                   // "-ns"
    bool firstFrame = true;           // until the first run after construction or reset
    bool specNormB;                   // "-O", "-o", "-avseg"

    bool specNorm() const { return specNormA && specNormB; }
};

// A new analysis module of the given kind, without its algorithm (the algorithm factories add
// it). Out of memory ends the run ("analyse:modallocerror").
Module_Analyseur* new_analyseur(ParametresAnalyseur* params, Globals* g, int channel, int track, ModuleTypesE kind);
const char* version_analyse();
