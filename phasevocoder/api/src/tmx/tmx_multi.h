#pragma once
// Analysis-only configuration: any combination of five analyses (short-time spectrum, transient
// detection, fundamental frequency, voiced/unvoiced frequency, spectral envelope) on one framing.
// One requested analysis is one kernel network and one configured processor of that analysis'
// kind; callers read its records through the output functions of the configured processor.
// Also here: the post-processor list of a configured processor (further kernels that analyse its
// output frames), the per-kind output levels, the frame outputs of the spectrum and envelope
// kinds, and the real-time setters of the second envelope and of the voiced/unvoiced analysis.
#include "tmx/tmx_interface.h"

namespace tmx_internal {
struct EnvScalingBase;
}

namespace tmx_2_99_122 {

// What every analysis network shares; the first fields are laid out as BasicProcessingParams.
struct AnaSyntCommonParams {
    int windowType = 2;  // kernel window type, written by name after "-W"
    int windowSize = 2048;
    int fftOversampling = 0;
    int inputRate = 44100;  // Hz
    int kernelRate = 0;     // 0, or the rate behind an input resampler
    int unusedRate = 0;
    bool unusedFlag = false;
    ICPSParams icps;
    bool shapeInvariance = false;
    Transposition_Mode_E transpositionMode = TM_NONE;
    int remixMode = 0;
    bool transientRemix = false;
    bool syntr = false;
    MeanEnv_Mode_E meanEnvMode = ME_POWER;
};

// The spectrum analysis with what it carries inside its frames.
struct SpectrumParams {
    const TransDetectParams* transients = nullptr;
    const VufParams* vuf = nullptr;
    double vufValue = -1;  // written "-Vuf" when no vuf record is given and it is not negative
    const MA_EnvelopeParams* envelope = nullptr;
};

struct F0Params {
    double fm = 50, fM = 1000, F = 4000, sn = 60, M = 0, E = 0, cgn = 0;
    int smooth = 0;
    int shortForm = 0;  // non-zero: without M, E and cgn
    bool appendC = false;
};

// Output levels per processor kind: the spectrum and envelope levels in frames per channel, the
// others in records.
struct BufferSizes {
    int transform = 0;   // kind 1
    int spectrum = 0;    // kind 2
    int envelope = 0;    // kind 4
    int transients = 0;  // kind 8
    int vuf = 0;         // kind 16
    int f0 = 0;          // kind 32
};

// The networks' vectors. Each starts with the common prefix; `single` selects "-Imem" (one
// network) or "-memfullfft" (a network fed with another network's frames). The slot numbering
// continues from the vector's counter (startSlotsAt). Refusals throw ArgVectorRefused.
void writeAnalysisPrefix(const AnaSyntCommonParams& common, double oversampling, bool single, ArgVector& v);
void writeSpectrumAnalysisArgs(const AnaSyntCommonParams& common, double oversampling, bool single,
                               const SpectrumParams& spectrum, ArgVector& v, RtSlotTable& slots);
void writeTransientAnalysisArgs(const AnaSyntCommonParams& common, double oversampling, bool single,
                                const TransDetectParams& transients, ArgVector& v);
void writeF0AnalysisArgs(const AnaSyntCommonParams& common, double oversampling, bool single, const F0Params& f0,
                         ArgVector& v);
void writeVufAnalysisArgs(const AnaSyntCommonParams& common, double oversampling, bool single, const VufParams& vuf,
                          ArgVector& v, RtSlotTable& slots);
void writeEnvelopeAnalysisArgs(const AnaSyntCommonParams& common, double oversampling, bool single,
                               const MA_EnvelopeParams& envelope, ArgVector& v, RtSlotTable& slots);
// The master network that only frames the input for several analysis networks: mask is the
// combined frame content, spectrumMode the spectrum network's transposition mode (TM_NONE: none).
void writeMasterAnalysisArgs(const AnaSyntCommonParams& common, double oversampling, int mask,
                             Transposition_Mode_E spectrumMode, ArgVector& v);
// The F0 analysis text.
std::string f0AnalysisText(const F0Params& f0);

// A new configured processor analysing with the given records (null: that analysis left out),
// or null with the last-error text set. A positive poolSize throws TMXError.
TMX_handleS* initMultiAnalyses(const AnaSyntCommonParams& common, double oversampling, const SpectrumParams* spectrum,
                               const TransDetectParams* transients, const F0Params* f0, const VufParams* vuf,
                               const MA_EnvelopeParams* envelope, double poolSize);

void getOBufSizes(TMX_handleS* h, BufferSizes& sizes);
// Spectrum (envelope) frames for count frame times, one frame per channel each, into frames;
// the frame times obtained.
int getSpectralOutput(TMX_handleS* h, DataFrame** frames, int count);
int getEnvelopeOutput(TMX_handleS* h, DataFrame** frames, int count);
// The envelope-scaling base of the first network whose envelope processor is created and sized;
// null when none. A null processor throws TMXError.
const tmx_internal::EnvScalingBase* getEnvScalingBase(TMX_handleS* h);

// Scales the amplitude envelope env of n bins (n = FFT size / 2 + 1 of the processor) in place with
// the processor's envelope-scaling base: contrast a and level b, as the envelope analysis scales
// its envelopes; linear values (isLog false) are first taken to their natural logarithm. Returns
// env. Throws TMXError for a null processor, a size mismatch or a processor without envelope
// analysis. Defined for float.
template <class T>
T* scaleAmpEnv(TMX_handleS* h, T* env, int n, bool isLog, double a, double b);
template <>
float* scaleAmpEnv<float>(TMX_handleS* h, float* env, int n, bool isLog, double a, double b);

// Setters of the second envelope and of the voiced/unvoiced analysis; a value goes only into a
// slot that was handed out and lies within the real-time vector.
void setMEnvRescale(TMX_handleS* h, double a, double b);
void setMEnvF0Max(TMX_handleS* h, double f0max);
void setMEnvLPCOrder(TMX_handleS* h, int order);
int setMEnvWarp(TMX_handleS* h, int n, const double* from, const double* to);
void setMVufNoiseErrorLevel(TMX_handleS* h, double level);  // clamped to [0, 1]

}  // namespace tmx_2_99_122
