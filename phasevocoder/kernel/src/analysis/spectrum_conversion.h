// Conversions of one analysis frame's packed real spectrum (Re(0), Re(N/2), Re(1), Im(1), ...,
// Re(N/2-1), Im(N/2-1)) into amplitudes, phases (radians) and per-bin frequencies (Hz).
//
// Amplitude/phase outputs hold N + 2 floats: the pair (amplitude, phase) of bin k at 2k, 2k+1 for
// k = 0 .. N/2. Unless a routine says otherwise its phases are referred to the centre of the
// analysis window, sample (W - 1)/2 of the FFT buffer. DC and Nyquist carry real values: amplitude
// |value|, phase 0 for a value >= 0 and pi for a negative one (carToPol: 0 only for a value > 0).
//
// Each routine with a tag argument has a scalar form (zorevi::false_tag, library arctangent) and a
// vectorised SSE2 form (zorevi::true_tag, four bins per step, polynomial arctangent accurate to
// about 2e-8 rad); both give the same values up to single-precision rounding. The vectorised forms
// fall back to the scalar ones below N = 8. Nothing here allocates; callers size every array.
// Real-time safe: called once per frame on the module's own thread.
#pragma once

#include <zorevi/types.h>

namespace tmx_internal
{

// Plain polar form, no window-centre correction (for spectra already referred to the centre, or
// whose phase origin does not matter). Zero-amplitude bins get phase 0.
void carToPol(int n, const float* spectrum, float* ampPha, zorevi::false_tag);
void carToPol(int n, const float* spectrum, float* ampPha, zorevi::true_tag);

// Polar form referred to the centre of a window of w samples.
void carToPolDetrend(int w, int n, const float* spectrum, float* ampPha);

// Amplitudes with zero phases; ampPha may be spectrum itself (in place).
void carToAmpP0(int n, const float* spectrum, float* ampPha, zorevi::false_tag);
void carToAmpP0(int n, const float* spectrum, float* ampPha, zorevi::true_tag);

// count contiguous amplitudes of bins 0 .. count-1 (the Nyquist value is never read).
void carToAmpNP(int count, const float* spectrum, float* amp, zorevi::false_tag);
void carToAmpNP(int count, const float* spectrum, float* amp, zorevi::true_tag);

// Frequencies from the phase advance since the previous frame, step samples earlier.
// prevPhase (N/2 + 1 values, all 0 before the first frame) is read and rewritten. A step of 0
// ends the run (MessageDie, "analyse-fft:inputstep0"). Returns whether some bin 1 .. N/2-1 has
// zero amplitude (its phase is then the window-centre shift alone).
bool cartofreqVS(int w, int n, double sampleRate, const float* spectrum, double step, float* ampPha,
                 float* freq, float* prevPhase, zorevi::false_tag);
bool cartofreqVS(int w, int n, double sampleRate, const float* spectrum, double step, float* ampPha,
                 float* freq, float* prevPhase, zorevi::true_tag);

// Frequencies by reassignment: reassign[k] = Im(conj(X(k)) * Xd(k)), Xd taken with the window's
// derivative per sample. The Nyquist bin always gets sr/2. Same result as cartofreqVS.
bool cartofreqR(int w, int n, double sampleRate, const float* spectrum, float* ampPha, float* freq,
                const float* reassign);

// Time reassignment of bins 1 .. n/2 - 1 (half = n/2) from the spectra X (window) and Y
// (time-weighted window): c = Re(X conj Y), s = Im(conj X Y); tr[k] = c where |c| <= |X|^2 halfW,
// else 0, and dd[k] = s^2 + c^2 (either null: not wanted). SSE2, four bins at a time, each lane
// the single-precision expression of one bin. Bins 0 and half are not written.
void timeReassignment(const float* X, const float* Y, int half, float halfW, float* tr, float* dd);

} // namespace tmx_internal
