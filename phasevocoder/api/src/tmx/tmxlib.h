#pragma once
// The kernel handle interface: a kernel is started from a command-line style argument vector and
// reached through its handle (the kernel's Globals, seen as its P_handle). Through the handle a
// caller feeds interleaved samples into the memory inputs, runs the caller's share of the module
// network (part 0) on its own thread, reads interleaved samples or analysis records back, changes
// the constant transposition and dilation and the real-time parameters, declares the end of the
// input and destroys the kernel.
//
// Every function reports failure by its result, never by an exception; the text of the last
// failure is kept in one process-wide last-error text (replaced, never cleared, by the next
// failure). One handle is used by one thread at a time: the caller serialises the calls on it.
//
// Input samples: short values are scaled by the float nearest 1/32767, float values are copied,
// double values are rounded to float; a value that is not finite enters as 0, so a burst of NaN
// cannot reach the analysis. Output samples: short is the value times 32767, clamped to +-32767.

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "modules/ocanal_data.h"
#include "tmx/handle.h"

class DataFrame;

namespace tmx_2_99_122 {

// Output records of an analysis network. Each begins with the index of the output channel whose
// module produced it and the time of its analysis frame (seconds).
struct ComplexSpecInfo {
    int channel = 0;
    double time = 0;
    std::vector<ComplexData> spectrum;  // one value per complex bin of the frame
};
struct AmPhFrSpecInfo {
    int channel = 0;
    double time = 0;
    unsigned int ampFreqPhase = 0;  // 1 for frames analysed with phase-synchronised frequencies
    std::vector<float> amplitude, frequency, phase;
};
struct F0Info {
    int channel = 0;
    double time = 0;
    float values[4] = {};  // one F0 estimate as the F0 analysis stores it
};
struct FormantInfo {
    int channel = 0;
    double time = 0;
    float values[3] = {};  // one formant as the formant analysis stores it
};
struct TransientInfo {
    int channel = 0;
    double time = 0;
    double start = 0;  // s
    double end = 0;    // s
    float value1 = 0;
    float value2 = 0;
};
// A transient with the frequency bands (Hz) in which it was detected: the caller owns both arrays
// and gives their length in bandCapacity; numBands receives the number of bands.
struct ExtendedTransientInfo : TransientInfo {
    float* bandStarts = nullptr;
    float* bandEnds = nullptr;
    int bandCapacity = 0;
    int numBands = 0;
};
struct VufInfo {
    int channel = 0;
    double time = 0;
    float vuFrequency = 0;  // Hz, never below 0
};

// Starts a kernel. False on success, with *handle the kernel and *delay (frames, when delay is not
// null) the input-to-output delay after the pre-roll. Sample output is buffered in blocks of
// bufferFrames frames; prerollFrames > 0 runs the network on silence until that many output
// frames are ready. True on failure (*handle null, *delay 0).
bool tmxinit(int argc, const char* const* argv, P_handle** handle, int bufferFrames, int prerollFrames, int* delay);
// Stops, drains and destroys the kernel; a null handle is ignored. Never fails.
void shutdown(P_handle* h);
// Declares the end of the input and runs the network until it ends, or (minFrames > 0) until
// that many frames or records are ready. The output level; 0 for a null handle; -1 on failure.
int processToEOF(P_handle* h, int minFrames);
// One step of a network without memory input: -1 finished, 1 progress or status news, 0
// otherwise; -1 for a null handle. Failures of the network reach the caller as TMXError.
int process(P_handle* h);
// Feeds inFrames interleaved frames of the first input (and inFrames2 of the second, for networks
// with two inputs); a null pointer feeds zeros. The output level (frames or records ready); -1
// for a null handle or on failure. Types: every pair of short, float and double.
template <class IN1, class IN2>
int process(P_handle* h, const IN1* in, int inFrames, const IN2* in2, int inFrames2);
// Feeds one whole analysis frame (inFrames frames) centred at sound position sndPos + inFrames/2
// (input frames). The output level; -1 for a null handle, a frame of the wrong size ("processFrame
// called with wrong frame size") or a failure. Types: short and float.
template <class T>
int processFrame(P_handle* h, const T* in, int inFrames, double sndPos);
// Reads up to obufFrames interleaved frames (short, int, float, double) or records (the record
// types above, or DataFrame* into the caller's frames) and removes them; *obufLevel (when not
// null) receives the level left. The count copied; 0 for a negative count.
template <class T>
int getOutput(P_handle* h, T* out, int obufFrames, int* obufLevel);

// Frames ready on every channel (sample output) or records queued (record output).
int getOBufLevel(P_handle* h);
// Frames the input track (0 or 1) still needs before the network can run; 0 for other tracks.
int getRequiredFrames(P_handle* h, int track);
// Window length (frames) of a memory-input track; -1 for other tracks.
int getWindowSize(P_handle* h, int track);
int getFFTSize(P_handle* h, int track);
// Frames fed minus samples delivered (at the input rate); 0 for a null handle.
int getCurrDelay(P_handle* h);
double getPosition(P_handle* h);
double getMaxPosition(P_handle* h);
const std::string& getStatusMessage(P_handle* h);
// Makes the transposition (cents) and the keep-envelope amount (cents) constant; rebuilds the
// break-point functions only when the values differ from theirs.
void set_const_transpose(P_handle* h, double transposition, double keepEnvelope);
// Makes the time dilation constant, likewise.
void set_const_dilate(P_handle* h, double dilation);

// The process-wide last-error text.
void storeErrorMessage(const std::exception& e);
void setErrorMessage(const char* text);
// Copies at most len - 1 characters and a terminating zero into buf; true when copied. A length
// of 0 or less writes nothing and gives false.
bool getErrorMessage(char* buf, int len);

}  // namespace tmx_2_99_122
