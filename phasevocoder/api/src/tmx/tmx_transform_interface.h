#pragma once
// The kernel is configured only through a command-line style argument vector. This header holds
// what the configuration builders share: the parameter records callers describe a processing
// with, the vector itself (fixed storage for at most 100 entries, numbers written in the C
// locale), the real-time slot table the builders fill, and the argument helpers that write the
// options of transient detection, voiced/unvoiced frequency, spectral envelope and inter-channel
// phase synchronisation.
//
// Values that may change while audio runs are written as references "@N@" to slot N of the
// kernel's real-time parameter vector; a builder hands out the slot numbers from one counter in
// the order it writes them.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "tmx/exceptions.h"

namespace tmx_2_99_122 {

// Flags of the transposition builders and of their plain entries.
enum CfTransformFlags : int {
    CF_ICPS = 0x001,              // inter-channel phase synchronisation over every channel
    CF_TRANSPOSE = 0x002,         // transposition on, in the domain given by the mode argument
    CF_TRANSIENTS = 0x004,        // transient detection
    CF_TRANSIENT_REMIX = 0x008,   // real-time transient remix slots
    CF_REMIX = 0x010,             // real-time sinusoid/noise remix slots
    CF_VU_RES = 0x020,            // with CF_REMIX: residual from the voiced/unvoiced frequency
    CF_SHAPE = 0x040,             // shape-invariant processing
    CF_KEEP_ENVELOPE = 0x080,     // spectral envelope kept while transposing
    CF_PREROLL = 0x100,           // the kernel pre-rolls 10 frames at start-up
    CF_ENV_SCALING = 0x200,       // envelope analysis with real-time rescale and warp slots
    CF_ENVP = 0x400,              // "-envp" "1"
    CF_LPC_ENVELOPE = 0x800,      // LPC envelope instead of the true envelope
};

// Transposition domains; the Max layer's enumeration "time auto freq" in that order.
enum Transposition_Mode_E : int { TM_TIME = 0, TM_AUTO = 1, TM_FREQ = 2, TM_NONE = 3 };

// How the mean of a scaled envelope is kept: power, energy or maximum-likelihood.
enum MeanEnv_Mode_E : int { ME_POWER = 0, ME_ENERGY = 1, ME_MAXLIKE = 2 };

// Inter-channel phase synchronisation: the kernel's channel count and the 1-based channels to
// synchronise.
struct ICPSParams {
    ICPSParams() { channelList.reserve(4); }
    int numChannels = 1;
    std::vector<int> channelList;
};

// Oversampling of the kernel, written "a/b,,c".
struct OSControlParams {
    double oversampA = 4;
    double oversampB = 4;
    double oversampC = 4 / 0.75;
};

struct TransposeParams {
    double maxTransposition = 1200;  // cents, the largest transposition the kernel prepares for
    double resamplerSetting = 50;
};

// Transient detection; the defaults are those the flag-driven builders use.
struct TransDetectParams {
    double thresh = 1.4;
    double G = 2.5;
    double minren = 0;
    double minoff = 0;
    double bandLow = 0;    // Hz
    double bandHigh = -1;  // Hz; negative: up to the Nyquist frequency
    double nument = 10;
    double mina = 0;
    double hoff = 0.4;
    double his = -1;
    double evexp = 2;
    double durfac = 1;
    double harmbd2 = 1.5;
    double harmbd3 = -1;
    double harmbd4 = 1;
    double harmbd5 = 0.9;
    double harmbd6 = 0;
    int tdInt = 5;
    int evstre = 1;
    int harmbd1 = 0;
    bool nosync = true;
    bool extendedOutput = false;  // analysis networks: records with their frequency bands
};

// Voiced/unvoiced frequency analysis; the defaults are those the flag-driven builders use.
struct VufParams {
    double vuf = -4;  // written only when negative
    double nument = 6;
    double rth = 0.3;
    double frLow = 4000;    // Hz
    double frHigh = 12000;  // Hz
    double fac = 1;
};

// Spectral envelope analysis.
struct MA_EnvelopeParams {
    double trueEnvParam = 2;  // the true envelope's parameter
    int envmo = 513;
    int type = 0;  // 0 true envelope, 1 inverse true envelope, 2 LPC, 3 inverse LPC
    bool envp = false;
    bool envScaling = false;  // real-time rescale pair and warp slot
    bool envRd = false;       // real-time glottal Rd slot
    bool glottalMarks = false;
};

struct BasicProcessingParams {
    int windowType = 2;  // not written by the transposition builder
    int windowSize = 2048;
    int fftOversampling = 0;  // the FFT size is doubled this many times beyond the window
    int inputRate = 44100;    // Hz, rate of the samples fed in
    int kernelRate = 0;       // 0, or the rate the kernel runs at behind an input resampler
    int outputRate = 0;       // 0, or the requested output rate
    bool outputAtInputRate = false;
    ICPSParams icps;
    bool shapeInvariance = false;
    Transposition_Mode_E transpositionMode = TM_NONE;
    int remixMode = 0;  // 0 off, 1 sinusoid/noise remix, 2 remix with the residual option
    bool transientRemix = false;
};

// Real-time slots a builder handed out (-1: none). The second envelope's slots belong to the
// source-filter and analysis configurations; the cross-synthesis slots are fixed at 0 to 5.
struct RtSlotTable {
    int envRescaleSlot = -1, envRescaleSlot2 = -1;
    int env2RescaleSlot = -1, env2RescaleSlot2 = -1;
    int f0maxSlot = -1;
    int env2F0maxSlot = -1;
    int lpcOrderSlot = -1;
    int env2LpcOrderSlot = -1;
    int envWarpSlot = -1;
    int env2WarpSlot = -1;
    int remixSinSlot = -1, remixNoiseSlot = -1;
    int noiseErrorSlot = -1;
    int vufNoiseErrorSlot = -1;
    int trAmpFacSlot = -1, trRelaxSlot = -1, trRelaxToSlot = -1;
    int rdSlot = -1;
    std::array<int, 6> crossSlots{{-1, -1, -1, -1, -1, -1}};
};

// A vector the builder refuses to write (it would exceed the vector's storage, or its records do
// not fit together). Builders store its text as the last error and return null; other
// TMXErrors of the helpers reach the builders' callers.
class ArgVectorRefused : public TMXError {
public:
    ArgVectorRefused(const char* where, const char* text) : TMXError(where, text, eTMXError, -1) {}
};

// One entry being composed: texts, integers ("%d") and reals ("%f", six decimals) in the C
// locale, whatever the process locale. Lives on the stack; never allocates.
class ArgWord {
public:
    ArgWord& text(const char* s);
    ArgWord& integer(int v);
    ArgWord& real(double v);
    ArgWord& slot(int n) { return text("@").integer(n).text("@"); }
    const char* c_str() const { return buf; }
    std::size_t size() const { return len; }
    bool overflowed() const { return overflow; }

private:
    // Six decimals of five reals of any magnitude fit.
    char buf[2048] = {};
    std::size_t len = 0;
    bool overflow = false;
};

// The argument vector: entry 0 "tmx", options and their values, at most 100 entries including
// the final "--". Entries live in the vector's own storage until it is destroyed, so it must
// outlive the kernel's start-up call. Adding past the capacity throws ArgVectorRefused with the
// location given at construction.
class ArgVector {
public:
    static constexpr int kCapacity = 100;

    explicit ArgVector(const char* where);
    ArgVector(const ArgVector&) = delete;
    ArgVector& operator=(const ArgVector&) = delete;

    // A text that outlives the vector (a literal).
    void add(const char* literal);
    void add(const ArgWord& word);
    void addInt(int v) { add(ArgWord().integer(v)); }
    void addReal(double v) { add(ArgWord().real(v)); }
    // "@n@" with the next slot; the slot number.
    int addSlot();
    // "@n@,@n+1@" with the next two slots; the first one.
    int addSlotPair();
    int nextSlot() { return slotCounter++; }
    // Continues a slot numbering shared with other vectors (the analysis networks of one processor).
    void startSlotsAt(int first) { slotCounter = first; }
    int slotsUsed() const { return slotCounter; }

    int argc() const { return count; }
    const char* const* argv() const { return entries.data(); }
    const char* where() const { return location; }
    // The entries as texts (tests and diagnostics).
    std::vector<std::string> words() const;

private:
    const char* location;
    std::array<const char*, kCapacity> entries{};
    int count = 0;
    int slotCounter = 0;
    // Storage of the composed entries.
    std::array<char, 16384> store{};
    std::size_t storeUsed = 0;
};

// Start from 4, double until at least the window, then once more per oversampling step.
// Throws ArgVectorRefused when the size would leave the int range.
int cfFftSize(int windowSize, int fftOversampling, const char* where);

// The argument helpers: each appends its options to the vector.
void addTransientArgs(const TransDetectParams& p, ArgVector& v);
void addVufArgs(const VufParams& p, ArgVector& v);
// With useF0max the real-time "-envf0max" slot and "-envmo", else the real-time "-lpcorder"
// slot; then "-envp", the mean-mode option with the rescale pair and the warp slot (envScaling),
// the Rd slot (envRd) and the glottal marks. Slots not handed out are set to -1.
void addEnvelopeArgs(const MA_EnvelopeParams& p, MeanEnv_Mode_E meanMode, bool useF0max, ArgVector& v,
                     int& f0maxSlot, int& lpcOrderSlot, int& rescaleSlot, int& rescaleSlot2, int& warpSlot,
                     int& rdSlot);
// "-icps" and "1500" followed by ",channel" of each listed channel; nothing for an empty list or
// a single channel. The text must fit capacity bytes with its terminator, else TMXError
// "<where>::interchannel string storage exhausted\n" (errorWhere: "addICPSArg" by default).
void addICPSArg(const ICPSParams& p, ArgVector& v, unsigned capacity, const char* errorWhere = "addICPSArg");

}  // namespace tmx_2_99_122
