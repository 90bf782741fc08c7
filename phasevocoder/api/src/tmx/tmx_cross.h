#pragma once
// Cross synthesis of two inputs: the kernel's argument vector, whose six mixing values live in
// the fixed real-time slots 0 to 5.

#include "tmx/tmx_interface.h"
#include "tmx/tmx_transform_interface.h"

namespace tmx_2_99_122 {

enum CrossXFlags : int {
    CX_PHASE_SYNC = 0x1,  // phase synchronisation with the given amount
    CX_TRANSIENTS = 0x2,  // transient detection
    CX_PREROLL = 0x4,     // the kernel pre-rolls 10 frames at start-up
};

// The mixing values in slot order: X, x, Y, y, q, then the cross exponent.
struct CrossXValues {
    double X = 0, x = 0, Y = 0, y = 0, q = 0, crossExp = 1;
};

// Writes the cross-synthesis vector (the FFT size from the larger window) and sets the six cross
// slots to 0 .. 5. The phase synchronisation amount is limited to [0, 0.5]; NaN becomes 0.5.
void writeCrossXArgs(int channels, int window1, int window2, int fftOversampling, int rate, double oversampling,
                     const CrossXValues& mix, double phaseSync, int flags, ArgVector& v, RtSlotTable& slots);

// Starts a cross-synthesis kernel (output buffer of blockSize frames, a pre-roll of 10 frames
// with CX_PREROLL) and writes the six mixing values into their slots; null with the last-error
// text on failure.
TMX_handleS* init_crossX(int channels, int window1, int window2, int fftOversampling, int rate, double oversampling,
                         double X, double x, double Y, double y, double q, double crossExp, int blockSize,
                         double phaseSync, int flags);

}  // namespace tmx_2_99_122

// The same with blockSize after rate; null on any failure.
TMX_PLAIN TMX_handleS* tmx_init_crossX(int channels, int window1, int window2, int fftOversampling, int rate,
                                       int blockSize, double oversampling, double X, double x, double Y, double y,
                                       double q, double crossExp, double phaseSync, int flags);
