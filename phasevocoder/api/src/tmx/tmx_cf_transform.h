#pragma once
// The real-time transposition configuration: the argument vector of a transposition kernel
// (window, FFT size, rates, oversampling, envelope, transients, shape invariance, remix) with its
// real-time slots, written from parameter records or from a flags word.

#include <string>

#include "tmx/tmx_interface.h"
#include "tmx/tmx_transform_interface.h"

namespace tmx_2_99_122 {

// Rates and window of a transposition kernel. With a kernel rate that differs from the input
// rate an input resampler runs in front and the kernel's window is scaled to its rate.
struct CfTransformRates {
    int kernelRate = 0;
    int outputRate = 0;
    int windowSize = 0;  // the kernel's window
    bool inputResampler = false;
    int resamplerWindow = 0;  // window of the input resampler
};
CfTransformRates cfTransformRates(const BasicProcessingParams& basic, const OSControlParams& os);

// The plain entries write "-oversamp" as the oversampling factor twice, then the synthesis skip,
// the factor over this ratio.
constexpr double kCfTransformSkipRatio = 0.75;
// The largest oversampling factor a kernel of the plain entries starts with: the kernel takes a
// synthesis skip up to its largest (leccmd's kMaxSynthSkip), so 48.
double cfTransformMaxOversampling();
// Empty when the plain entries start a kernel with this oversampling factor; otherwise the
// kernel's refusal of the synthesis skip they would write for it, as the kernel reads that word.
std::string cfTransformOversamplingRefusal(double oversampling);

// Writes the general transposition vector, ended by "--". A null record switches its feature off.
// Slots handed out go into slots (the others stay as they are). Throws ArgVectorRefused for an
// envelope type other than true envelope (0) or LPC (2) and for a vector past its capacity; the
// channel-list TMXError of addICPSArg passes through.
void writeCfTransformArgs(const BasicProcessingParams& basic, const OSControlParams& os,
                          const TransposeParams* transpose, const TransDetectParams* transients,
                          const VufParams* vuf, const MA_EnvelopeParams* envelope, const CfTransformRates& rates,
                          ArgVector& v, RtSlotTable& slots);

// The records the flag-driven builder fills before calling the general one.
struct CfTransformRecords {
    BasicProcessingParams basic;
    TransposeParams transpose;
    TransDetectParams transients;
    VufParams vuf;
    MA_EnvelopeParams envelope;
    bool hasTranspose = false;
    bool hasTransients = false;
    bool hasVuf = false;
    bool hasEnvelope = false;
    bool preroll = false;
};
// With rateInKernel the kernel runs at the input rate and writes outputRate; otherwise outputRate
// is the kernel's rate behind an input resampler. Throws TMXError
// "init_cf_transform::unknown transposition domain selection" for a mode above 2 with
// CF_TRANSPOSE.
CfTransformRecords cfTransformRecords(int channels, int windowSize, int fftOversampling, int inputRate, int outputRate,
                                      double maxTransposition, int flags, Transposition_Mode_E mode,
                                      bool rateInKernel);

// True when the flags ask for a spectral envelope analysis.
inline bool cfAnalysesEnvelope(int flags) {
    return (flags & CF_ENV_SCALING) != 0 || ((flags & CF_TRANSPOSE) != 0 && (flags & CF_KEEP_ENVELOPE) != 0);
}

// The older flag-driven vector with a caller's channel list; the channel-list error is located at
// "tmx_cf_transform::".
void writeCfTransformArgsICPS(const ICPSParams& icps, int windowSize, int fftOversampling, int inputRate,
                              int outputRate, double maxTransposition, const OSControlParams& os, int flags,
                              Transposition_Mode_E mode, ArgVector& v, RtSlotTable& slots);

// The builders: each writes its vector, starts a kernel with it and wraps the kernel in a new
// configured processor of kind 1 with the slots handed out (released with deinit), or returns
// null with the last-error text set (a refused vector, a failed kernel start). The channel-list
// and transposition-domain TMXErrors reach the caller.
//
// The general builder; a null record switches its feature off. With envelope scaling the first
// envelope's warp table 0 holds the identity (0, 0), (R, R) at the kernel rate R. The kernel's
// output buffer holds blockSize frames (half the window when blockSize is not positive).
TMX_handleS* init_cf_transform(const BasicProcessingParams& basic, const OSControlParams& os,
                               const TransposeParams* transpose, const TransDetectParams* transients,
                               const VufParams* vuf, const MA_EnvelopeParams* envelope, int blockSize, bool preroll);
// From a flags word (CfTransformFlags), through cfTransformRecords.
TMX_handleS* init_cf_transform(int channels, int windowSize, int fftOversampling, int inputRate, int outputRate,
                               double maxTransposition, const OSControlParams& os, int blockSize, int flags,
                               Transposition_Mode_E mode, bool rateInKernel);
// The older flag-driven form with the caller's channel list.
TMX_handleS* init_cf_transform(const ICPSParams& icps, int windowSize, int fftOversampling, int inputRate,
                               int outputRate, double maxTransposition, const OSControlParams& os, int blockSize,
                               int flags, Transposition_Mode_E mode);

}  // namespace tmx_2_99_122

// Oversampling o becomes {o, o, o / 0.75}; the flag-driven builder with rateInKernel != 0 (false
// for tmx_init_cf_transform). Null on any failure, with the last-error text set.
TMX_PLAIN TMX_handleS* tmx_init_cf_transform_sr(int channels, int windowSize, int fftOversampling, int inputRate,
                                                int outputRate, int blockSize, double maxTransposition,
                                                double oversampling, int flags, int mode, int rateInKernel);
TMX_PLAIN TMX_handleS* tmx_init_cf_transform(int channels, int windowSize, int fftOversampling, int inputRate,
                                             int outputRate, int blockSize, double maxTransposition,
                                             double oversampling, int flags, int mode);
