#pragma once
// The voiced/unvoiced cut-off of an analysis frame from its classified peaks: the frequency below
// which the spectrum is made of sinusoids. A band is voiced when the share of its amplitude held
// by fully sinusoidal bins clearly exceeds what white noise reaches (noisthresh, measured with the
// classification thresholds), by a margin that grows from f1 to f2; above f2 everything is noise.
// Runs on the thread of the analysis that owns the frame.

#include "params/parameter_handler.h"
#include "zorevi.h"

class DataFrameAna;

struct VufBandSettings {
    float noisthresh = 0;       // sinusoidal band share of white noise
    float lobeBins = 4;         // H: the main lobe of the frame's window, in bins
    float binHz = 0;            // bin spacing (Hz)
    int fftSize = 0;            // N
    double samplePeriod = 0;    // s
    float bandFactor = 6.0f;    // band width in lobes ("-vu_nument")
    float baseRatio = 0.3f;     // R: the voiced share asked below f1 ("-vu_rth")
    float f1 = 4000.0f;         // Hz: the asked share rises from R at f1 ...
    float f2 = 12000.0f;        // Hz: ... to 1 at f2 ("-vu_fr")
    // The count of partials that are voiced whenever they are sinusoids (null: not set up) and
    // the partial number above which the lowest sinusoid must not lie (null: no limit).
    ParameterHandler<false>* forcedPartials = nullptr;
    ParameterHandler<false>* lowestSinLimit = nullptr;
};

// The raw cut-off (Hz) of a classified frame (class bytes mBinClass, region bounds
// mRegionBounds2) whose lowest sinusoidal region starts at firstSinBin (-1: none). Also gives the
// voiced centroid seed (F0 plus one main lobe, Hz) and the cut-off the forced partials imply.
// sinAmp: scratch, one value per bin.
float getVufFromSinuoids2(const DataFrameAna& frame, int firstSinBin, const VufBandSettings& settings,
                          zorevi::Container::ZorEVIVectorDC<float>& sinAmp, double& voicedCentroid, float& forcedVuf);

const char* version_vuv_frequency();
