#pragma once
// Source-filter processing: the kernel analyses a source envelope and a filter envelope and
// combines them; the argument vector with real-time slots for both envelopes and their rescaling.

#include "tmx/tmx_interface.h"
#include "tmx/tmx_transform_interface.h"

namespace tmx_2_99_122 {

// The source envelope (optional).
struct SourceRescalingParams {
    bool trueEnvelope = true;  // true envelope instead of LPC
    double f0max = 200;        // Hz, initial value of the source's f0max slot
    double trueEnvParam = 2;
    int lpcOrder = 40;  // initial value of the source's LPC order slot
    double rescale1 = 1;
    double rescale2 = 1;
    bool featureFlag = false;  // not written into the vector
};

// The filter envelope (required).
struct EnvelopeParams {
    bool trueEnvelope = true;
    double f0max = 200;  // Hz, initial value of the filter's f0max slot
    double trueEnvParam = 2;
    int lpcOrder = 40;  // initial value of the filter's LPC order slot
};

// Initial values of the filter's rescale pair (1 and 1 without the record).
struct RescalingFactors {
    double factor1 = 1;
    double factor2 = 1;
};

// How source and filter are combined: 0 "-Gamul", 1 "-Gpmul", any other "-Gmul".
enum FilterFeatureSelectorE : int { FFS_AMUL = 0, FFS_PMUL = 1, FFS_MUL = 2 };

// Writes the source-filter vector. The source (when given) takes slot 0 for its f0max or LPC
// order and the filter the next; then the filter's rescale pair, then the source's. Options that
// carry both envelopes write the source's reference, "::", then the filter's.
void writeSourceFilterArgs(int channels, int window1, int window2, int fftOversampling, int rate, double oversampling,
                           FilterFeatureSelectorE selector, const SourceRescalingParams* source,
                           const EnvelopeParams& filter, ArgVector& v, RtSlotTable& slots);

// Starts a source-filter kernel (output buffer of blockSize frames, 10 frames of pre-roll with
// preroll) and writes the initial slot values: the source's f0max, LPC order and rescale pair
// (when given), the filter's f0max and LPC order, and the filter's rescale pair from factors
// (1 and 1 without). Null with the last-error text on failure.
TMX_handleS* init_source_filter(int channels, int window1, int window2, int fftOversampling, int rate,
                                double oversampling, FilterFeatureSelectorE selector,
                                const SourceRescalingParams* source, const EnvelopeParams& filter,
                                const RescalingFactors* factors, int blockSize, bool preroll);

}  // namespace tmx_2_99_122

// Plain forms (internal to the binary); null on any failure. The second takes the selector as an
// int before the oversampling and preroll as an int.
__attribute__((visibility("hidden"))) TMX_handleS* tmx_init_source_filter(
    int channels, int window1, int window2, int fftOversampling, int rate, double oversampling,
    tmx_2_99_122::FilterFeatureSelectorE selector, const tmx_2_99_122::SourceRescalingParams* source,
    const tmx_2_99_122::EnvelopeParams& filter, const tmx_2_99_122::RescalingFactors* factors, int blockSize,
    bool preroll);
__attribute__((visibility("hidden"))) TMX_handleS* tmx_init_source_filter(
    int channels, int window1, int window2, int fftOversampling, int rate, int selector, double oversampling,
    const tmx_2_99_122::SourceRescalingParams* source, const tmx_2_99_122::EnvelopeParams& filter,
    const tmx_2_99_122::RescalingFactors* factors, int blockSize, int preroll);
