#pragma once
// Factories of the analysis, envelope, F0, synthesis and resampling modules, defined in their own
// folders, and the values the network reads of such modules.

#include "modules/module.h"

class Globals;
class ParametresAnalyseur;

Module* new_fft(Globals* g, ParametresAnalyseur* a, int channel, int track);
Module* new_raw_fft(Globals* g, int channel, int track, bool bi);
Module* new_lpc(Globals* g, ParametresAnalyseur* a, int channel, int track);
Module* new_tenv(Globals* g, ParametresAnalyseur* a, int channel, int track);
Module* new_f0(Globals* g, ParametresAnalyseur* a, int channel, int track);
Module* new_synthetiseur(Globals* g, int channel);
Module* new_resampler(Globals* g, int channel);

// What Globals::getMaxDelay reads of an analysis module.
struct AnalyserDelaySettings {
    bool preserveTransients = false;
    double actTime = 0;               // s
    bool classifiesSinusoids = false;  // voicing, forced randomisation or sinusoid classes
};
AnalyserDelaySettings analyser_delay_settings(Module* analysis);
// The resampler's delay in samples.
double resampler_delay(Module* resampler);
