#pragma once
// One ear of one source in the HRTF panners: mode 0 a cross-faded FIR filter, mode 1 a delay line
// (5 ms at most, all-pass interpolated read, 30 ms delay ramps) followed by a cross-faded biquad
// cascade, mode 2 a plain copy. Only the active mode's components are prepared and run. The owning
// panner reaches the inner filters directly to size them and to set delays and coefficients.
#include <cstdint>
#include <vector>

#include "delays/ZorvoDspDelay.h"
#include "filters/ZorvoDspFadedFilters.h"
#include "processing/ZorvoDspSignalProcessing.h"

namespace legacy {
namespace Vorta {

class HrtfFiltering : public zorvodsp::SignalProcessing {
public:
    enum Mode { kFir = 0, kDelayAndBiquads = 1, kPassThrough = 2 };

    HrtfFiltering(int mode, bool usePreDelay);
    ~HrtfFiltering() override;

    void Process(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void SetSamplerate(float samplerate) override;
    void SetBlockSize(int blockSize) override;
    void Reset() override;

    void SetMode(const int& mode);
    int GetMode() const { return mode_; }
    // Writes (or adds) the filtering of n samples, n at most the block size.
    void ProcessChannel(float* out, const float* in, uint32_t n);
    void ProcessChannelAdding(float* out, const float* in, uint32_t n);

    // Sizes for a set's filter length n: (n - 1) / 4 cells in mode 1, order n - 1 in mode 0.
    void SetFilterLength(int n);
    // The active filter's coefficients (cascade in mode 1, FIR in mode 0); nothing in mode 2.
    void SetCoefficients(const float* coefficients, bool immediate);
    // Whether a block ended on a sample that is not finite since the last Reset (an unstable
    // filter, or NaN fed in): the delay and filters may hold NaN or infinities.
    bool HoldsNonFiniteState() const { return nonFiniteOutput_; }
    // Resets the filtering when it may hold NaN, so that a new set never fades from filters
    // that only give NaN.
    void ClearNonFiniteState();
    void SetCrossfadeTime(float milliseconds);
    void SetCrossfadeShape(int shape);

    zorvodsp::Delay& GetDelay() { return delay_; }
    zorvodsp::FadedBiquadCascade& GetCascade() { return cascade_; }
    zorvodsp::FadedFirFilter& GetFir() { return fir_; }

private:
    void process(float* out, const float* in, uint32_t n, bool adding);
    void filter(float* out, const float* in, uint32_t n, bool adding);

    int mode_;
    int numCells_ = 6;
    int firOrder_ = 511;
    zorvodsp::Delay delay_;
    zorvodsp::FadedBiquadCascade cascade_;
    zorvodsp::FadedFirFilter fir_;
    bool usePreDelay_;
    bool nonFiniteOutput_ = false;
    std::vector<float> work_;
};

}  // namespace Vorta
}  // namespace legacy
