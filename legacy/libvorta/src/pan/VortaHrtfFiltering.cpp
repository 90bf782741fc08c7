/*
 * Filters one channel with the engine that mode_ selects: an optional delay followed by a cascade
 * of biquads, or an FIR filter; any other mode passes the signal through. Settings reach only the
 * engine in use, so a change of mode configures and prepares the new one. The replacing and the
 * adding call share one path, which also notes when the output stops being finite;
 * ClearNonFiniteState then resets the filters at a moment the caller picks.
 */
#include "pan/VortaHrtfFiltering.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "math/ZorvoDspVectorImplementation.h"

namespace legacy {
namespace Vorta {

// The FIR is built with order 511 only if the mode needs it. Prepare comes last, once the engine
// has its size, ramp and fade settings.
HrtfFiltering::HrtfFiltering(int mode, bool usePreDelay)
    : zorvodsp::SignalProcessing(1, 1),
      mode_(mode),
      delay_(5.0f, zorvodsp::linear),
      cascade_(6),
      fir_(mode == kFir ? 511 : 0),
      usePreDelay_(usePreDelay) {
    zorvodsp::ResizeOrThrow(work_, static_cast<size_t>(blockSize_));
    if (mode_ == kDelayAndBiquads) {
        cascade_.fadeShape = zorvodsp::FadeShapeFromString("linear");
        cascade_.SetNumCells(numCells_);
        delay_.SetReadMode(zorvodsp::allpass);
        delay_.SetRampTime(30.0f);
        cascade_.fadeTimeMs = 5.0f;
    } else if (mode_ == kFir) {
        fir_.fadeShape = zorvodsp::FadeShapeFromString("linear");
        fir_.SetOrder(firOrder_);
        fir_.fadeTimeMs = 5.0f;
    }
    Prepare(samplerate_, static_cast<uint32_t>(blockSize_), true);
}

HrtfFiltering::~HrtfFiltering() = default;

// Without an active input the output is cleared and the filter is not run, so its state stays
// where it was.
void HrtfFiltering::Process(float* const* outputs, const float* const* inputs, uint32_t n) {
    if (connectionStatus_.inputsActive[0] > 0) {
        ProcessChannel(outputs[0], inputs[0], n);
    } else {
        std::fill(outputs[0], outputs[0] + n, 0.0f);
    }
}

void HrtfFiltering::SetSamplerate(float samplerate) {
    SignalProcessing::SetSamplerate(samplerate);
    if (mode_ == kDelayAndBiquads) {
        delay_.SetSamplerate(samplerate);
        cascade_.SetSamplerate(samplerate);
    } else if (mode_ == kFir) {
        fir_.SetSamplerate(samplerate);
    }
}

void HrtfFiltering::SetBlockSize(int blockSize) {
    SignalProcessing::SetBlockSize(blockSize);
    // work_ takes the delay's output, so with the pre-delay in use a block must not be longer than
    // the size set here. At least one element is kept even for size 0.
    zorvodsp::ResizeOrThrow(work_, static_cast<size_t>(std::max(blockSize, 1)));
    if (mode_ == kDelayAndBiquads) {
        delay_.SetBlockSize(blockSize);
        cascade_.SetBlockSize(blockSize);
    } else if (mode_ == kFir) {
        fir_.SetBlockSize(blockSize);
    }
}

// The flag goes down together with the filter state that raised it.
void HrtfFiltering::Reset() {
    nonFiniteOutput_ = false;
    if (mode_ == kDelayAndBiquads) {
        delay_.Reset();
        cascade_.Reset();
    } else if (mode_ == kFir) {
        fir_.Reset();
    }
}

void HrtfFiltering::SetMode(const int& mode) {
    // Setting the mode already in use must not disturb a running filter.
    if (mode == mode_) return;
    mode_ = mode;
    if (mode_ == kDelayAndBiquads) {
        cascade_.SetNumCells(numCells_);
        delay_.SetReadMode(zorvodsp::allpass);
        delay_.SetRampTime(30.0f);
    } else if (mode_ == kFir) {
        fir_.SetOrder(firOrder_);
    }
    // The engine just chosen missed every samplerate and block size set while the other was in
    // use, so it is prepared with the current ones.
    Prepare(samplerate_, static_cast<uint32_t>(blockSize_), true);
}

// An FIR of n taps has order n - 1, so 512 gives 511. For biquads (n - 1) / 4 rounds down: 25 to
// 28 all give 6 cells. Zero or a negative n ends at 0 in both modes.
void HrtfFiltering::SetFilterLength(int n) {
    if (mode_ == kDelayAndBiquads) {
        numCells_ = std::max(n - 1, 0) / 4;
        cascade_.SetNumCells(numCells_);
    } else if (mode_ == kFir) {
        firOrder_ = std::max(n - 1, 0);
        fir_.SetOrder(firOrder_);
    }
}

// No count is passed, so the array has to match the length set beforehand through SetFilterLength.
void HrtfFiltering::SetCoefficients(const float* coefficients, bool immediate) {
    if (mode_ == kDelayAndBiquads) {
        cascade_.SetCoefficients(coefficients, immediate);
    } else if (mode_ == kFir) {
        fir_.SetCoefficients(coefficients, immediate);
    }
}

void HrtfFiltering::SetCrossfadeTime(float milliseconds) {
    if (mode_ == kDelayAndBiquads) cascade_.fadeTimeMs = milliseconds;
    if (mode_ == kFir) fir_.fadeTimeMs = milliseconds;
}

void HrtfFiltering::SetCrossfadeShape(int shape) {
    if (mode_ == kDelayAndBiquads) cascade_.fadeShape = shape;
    if (mode_ == kFir) fir_.fadeShape = shape;
}

void HrtfFiltering::ProcessChannel(float* out, const float* in, uint32_t n) { process(out, in, n, false); }

void HrtfFiltering::ProcessChannelAdding(float* out, const float* in, uint32_t n) { process(out, in, n, true); }

// Processing only raises the flag. Call this between blocks; it does nothing while the output is
// finite.
void HrtfFiltering::ClearNonFiniteState() {
    if (nonFiniteOutput_) Reset();
}

// Once raised, the flag stays up until Reset, even if later blocks end in finite samples. An empty
// block leaves it alone.
void HrtfFiltering::process(float* out, const float* in, uint32_t n, bool adding) {
    filter(out, in, n, adding);
    // A filter whose state went NaN or infinite gives nothing else from then on: the block's last
    // sample tells (added into a shared output, another source's NaN may mark this ear too).
    if (n > 0 && !std::isfinite(out[n - 1])) nonFiniteOutput_ = true;
}

void HrtfFiltering::filter(float* out, const float* in, uint32_t n, bool adding) {
    if (mode_ == kDelayAndBiquads) {
        if (usePreDelay_) {
            // The delayed signal goes to work_ rather than to out, which in adding mode already
            // holds other sources.
            delay_.ProcessBlock(work_.data(), in, n);
            cascade_.ProcessChannel(out, work_.data(), n, adding);
        } else {
            cascade_.ProcessChannel(out, in, n, adding);
        }
    } else if (mode_ == kFir) {
        fir_.ProcessChannel(out, in, n, adding);
    } else if (adding) {
        for (uint32_t k = 0; k < n; ++k) out[k] += in[k];
    } else if (out != in) {
        // memmove allows the two buffers to overlap; when they are the same there is nothing to
        // copy.
        std::memmove(out, in, n * sizeof(float));
    }
}

}  // namespace Vorta
}  // namespace legacy
