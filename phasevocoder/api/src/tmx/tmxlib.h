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

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "modules/ocanal_data.h"
#include "tmx/handle.h"

class DataFrame;

struct TMX_handleS;  // the configured processor (tmx_interface.h)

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

// The process-wide last-error text, held in fixed storage (a longer text is cut at
// kLastErrorBytes - 1 bytes). Storing never waits, locks beyond a try or allocates, so a failure
// on the audio thread may store its text: a failure that finds another thread storing or reading
// the text at that moment leaves the text as it is. Each failure is also written into the open
// error capture of its thread (below).
constexpr std::size_t kLastErrorBytes = 1024;
void storeErrorMessage(const std::exception& e);
void setErrorMessage(const char* text);
// Copies at most len - 1 characters and a terminating zero into buf; true when copied. A length
// of 0 or less writes nothing and gives false. Waits for the lock: not for the audio thread.
bool getErrorMessage(char* buf, int len);

// The failures of the calling thread written, from the opening to the closing, into storage of
// the caller's (at most len - 1 bytes and a zero; the text of the latest failure, or "" when
// none): a caller learns the text of its own failure whatever other threads fail meanwhile. Open
// and close on the same thread; neither allocates, locks nor waits. At most kErrorCaptures
// threads capture at once; beyond them openErrorCapture returns -1 and nothing is captured.
constexpr int kErrorCaptures = 64;
int openErrorCapture(char* buf, int len) noexcept;
// The capture openErrorCapture returned; -1 is ignored.
void closeErrorCapture(int capture) noexcept;

#if defined(PV_TEST_HOOKS)
namespace test_hooks {
// Test builds only: the next processing call of the processor fails as the kernel's refusals do
// (-1, the text stored as its last-error text), without running the network. Any thread.
void failNextProcessCall(const TMX_handleS* processor, const char* text) noexcept;
// True once for the processor armed above (the text stored): the call must fail.
bool takeInjectedFailure(const TMX_handleS* processor) noexcept;
}  // namespace test_hooks
#endif

}  // namespace tmx_2_99_122
