#pragma once
// The configured processor: one kernel handle with everything needed to drive it as one
// processing unit (an optional input resampler run in front of it, optional post-processor
// kernels that analyse its output, the real-time parameter slots the builders handed out, and
// constant transposition, keep-envelope and stretch settings applied at the next processing
// call). Outside code holds it as an opaque TMX_handleS pointer.
//
// Every operation exists as a function of namespace tmx_2_99_122 taking the processor first and
// as a plain twin named tmx_... with the same arguments, for callers that know only plain
// functions (the Max layer). No exception leaves a plain twin: it becomes the twin's failure
// result (-1, 0 or false; nothing for the twins without a result) and the last-error text.
// The twins are internal to the binary that links this library (hidden visibility).
//
// Threads: a processor, its resampler and its post-processors are used by one thread at a time.
// The setters of pending values only store them; they take effect inside the next processing
// call, on the processing thread.

#include <vector>

#include "brkpoint/bpf.h"
#include "tmx/tmx_transform_interface.h"
#include "tmx/tmxlib.h"

// The opaque type of the plain interface; a TMXConfigInfo is one.
struct TMX_handleS {
protected:
    TMX_handleS() = default;
    ~TMX_handleS() = default;
};

namespace tmx_2_99_122 {

struct BufferSizes;

class TMXConfigInfo : public TMX_handleS, public RtSlotTable {
public:
    // A further kernel analysing this processor's output frames, of one analysis kind.
    struct PostProcessor {
        P_handle* handle = nullptr;
        int kind = 0;
    };

    // Takes over a started kernel (the processor owns and shuts it down) of the given kind:
    // 1 transformation, 2 spectrum, 4 envelope, 8 transients, 16 voiced/unvoiced frequency,
    // 32 F0, 64 multi-analysis master.
    TMXConfigInfo(P_handle* kernel, int kind);
    // Shuts down the post-processor kernels (last first), the input resampler and the kernel.
    ~TMXConfigInfo();
    TMXConfigInfo(const TMXConfigInfo&) = delete;
    TMXConfigInfo& operator=(const TMXConfigInfo&) = delete;

    // Frames (or, for the spectrum and envelope kinds, frames per channel) ready; -1 on failure.
    template <class T>
    int process(const T* in, int frames);
    template <class T>
    int processFrame(const T* in, int frames, double sndPos);
    // Declares the end of the input and drains; minFrames < 1 drains everything, otherwise the
    // call returns once that many frames are ready.
    int processToEof(int minFrames);
    // Input-to-output delay in input frames, the resampler's included.
    int getDelay() const;
    // The largest delay for transpositions up to maxTransposition cents.
    int getMaxDelay(double maxTransposition) const;
    // Input frames still needed (before resampling, for track 0 with a resampler) before a frame
    // can be processed. Throws InternalError when a resampler lacks its sample rates.
    int getRequiredFrames(int track) const;
    int getOBufLevel() const;
    // Writes n warp points (source frequencies, then target frequencies, Hz) into the warp table
    // of the first envelope (Envelope 0) and selects it through its real-time slot. 0, or -1
    // (nothing changed) when the processor has no such slot or table.
    template <int Envelope>
    int setEnvWarpControlArray(int n, const double* from, const double* to);
    // Takes the slots a builder handed out (the warp tables are chosen by setEnvWarpRTCtrl).
    void setSlots(const RtSlotTable& slots);
    // Records which slot selects which warp table for the first and the second envelope (-1 for
    // both: none) and makes the kernel's list of warp tables long enough for both; the list
    // never shrinks. A slot set with its table unset, or the reverse, throws TMXError. Storage
    // for the kernel's real-time table size (kEnvRtTablePoints points per table) is made here, so
    // that writing a table of up to that many points later (on the audio thread) allocates
    // nothing.
    void setEnvWarpRTCtrl(int warpSlot, int warpTable, int warp2Slot, int warp2Table);
    // Appends the given analysis kernels (null: none of that kind) in this order, taking over
    // each, and merges each one's real-time values into the own kernel's vector; afterwards
    // every value must be set. Conflicts and unset values throw InternalError.
    void setPostProcessors(P_handle* spectrum, P_handle* transients, P_handle* envelope, P_handle* vuf, P_handle* f0);
    // Output levels per kind (tmx_multi.h).
    void getOBufLevels(BufferSizes& sizes) const;
    // Hands every complete group of the own kernel's output frames (one per channel) to the
    // post-processors, which analyse it at once on this thread; their summed output level (the
    // spectrum and envelope levels per channel). Throws on a failure of a post-processor.
    int postProcessMulti();
    // Declares the end of the input to every post-processor and drains each (minFrames as
    // processToEof); their summed output level, or -1 (error text stored).
    int postProcessMultiToEof(int minFrames);
    // Runs every post-processor on the current frame group (frameList).
    void postProcessFftFrames();
    // Writes the six cross-synthesis values into their slots.
    void setXMixVal(double X, double x, double Y, double y, double q, double crossExp);
    // Returns every kernel to its state before the first input; settings and slots stay.
    void reset();
    // Applies the pending transposition, keep-envelope and stretch when they changed.
    void applyPending();
    // Runs the first frames of the processor now, for the thread that builds it: `frames` frames
    // of quiet noise with a click every analysis hop, `blockFrames` at a time, the output read
    // and dropped; then gives every spare analysis frame the storage of a used one and resets.
    // The one-time work of the first frames (storage taken, memory first touched) is then done,
    // and the processor is as before its first input. False when a call failed (error text
    // stored); the processor is reset either way.
    bool warmUp(int blockFrames, int frames);
    int channelCount() const;

    TMXConfigInfo* inputResampler = nullptr;  // owned; run in front when the input rate differs
    std::vector<float> scratch;               // frames handed from the resampler to the kernel
    bool pending = true;
    double transposition = 0;  // cents
    double keepEnvelope = 0;   // cents
    double stretch = 1;
    P_handle* handle = nullptr;  // owned
    unsigned char underflow = 0;
    // The warp tables of the two envelopes' warp slots (-1: none); the slots themselves are the
    // inherited RtSlotTable the builders handed out.
    int envWarpTable = -1;
    int env2WarpTable = -1;
    std::vector<PostProcessor> postProcessors;  // owned kernels
    std::vector<DataFrame*> frameList;          // working frames of the post-processing
    int kind = 1;
    int spectrumIndex = -1;
    int transientIndex = -1;
    int envelopeIndex = -1;
    int vufIndex = -1;
    int f0Index = -1;

private:
    // Levels and counts of the spectrum and envelope kinds are per channel.
    int perChannel(int n) const;
    // Moves frames of the resampler's output through scratch into the kernel; the kernel's level.
    int feedFromResampler(int frames);
    // The result of a processing call whose kernel returned r: r per channel for the spectrum and
    // envelope kinds, or the post-processors' level after handing them the new frames.
    int afterProcessing(int r);
    P_handle* postKernel(int index) const;
};

// The first envelope's form (declared here so that callers in other sources use it).
template <>
int TMXConfigInfo::setEnvWarpControlArray<0>(int n, const double* from, const double* to);
// The second envelope's form (tmx_multi.cpp).
template <>
int TMXConfigInfo::setEnvWarpControlArray<1>(int n, const double* from, const double* to);

int isUnderflow(TMX_handleS* h);
int getDelay(TMX_handleS* h);
int getMaxDelay(TMX_handleS* h, double maxTransposition);
int getRequiredSampleFrames(TMX_handleS* h, int track);
int getWindowSize(TMX_handleS* h, int track);
int getFFTSize(TMX_handleS* h, int track);
void set_transpose(TMX_handleS* h, double cents);
void set_stretch(TMX_handleS* h, double factor);
int set_env_warp_array(TMX_handleS* h, int n, const double* from, const double* to);
void set_glottis_Rd(TMX_handleS* h, double rd);
bool warm_up(TMX_handleS* h, int blockFrames, int frames);
// Paces the output for a caller that reads every block `lagFrames` behind its input (at most its
// reported delay; below 0 switches pacing off): per processing call the kernel emits the output
// due by then and at most `capFrames` frames more (see P_handle::paceLag). A processor behind an
// input resampler or with post-processors is not paced. Main thread, between calls.
void set_output_pacing(TMX_handleS* h, int lagFrames, int capFrames);
// Paces the analysis frames too, with the output paced: per processing call the channels
// together take on a quarter more than the recent calls took on of each kind of frame and of
// both together, at least `frames` frames (input frames, weighted by the transient decisions they make ready at once; and
// finished frames that go on to phase locking and the synthesis), beyond that only what their
// output due needs, the rest in the calls that follow (see P_handle::paceFrames): the frames of
// channels whose hops fall in the same call spread over the calls of the hop. The recent calls
// count from a frame a channel per call at the start. Below 0 switches it off. The input frames wait as the input channel cut them, before their
// spectra (eight at most a channel). Channels analysed together (stereo preservation) are
// not paced, nor the input frames of a second input or of whole-frame input. Main thread,
// between calls, after the first frames have run (tmx_warm_up): it makes the frames for the
// waiting ones.
void set_frame_pacing(TMX_handleS* h, int frames);
void deinit(TMX_handleS* h);
void reset(TMX_handleS* h);
int finish(TMX_handleS* h, int minFrames);
void setquiet(bool quiet);
int process(TMX_handleS* h, const short* in, int frames);
int process(TMX_handleS* h, const float* in, int frames);
int process2(TMX_handleS* h, const short* in, const short* in2, int frames);
int process2(TMX_handleS* h, const float* in, const float* in2, int frames);
int process_frame(TMX_handleS* h, const short* in, int frames, double sndPos);
int process_frame(TMX_handleS* h, const float* in, int frames, double sndPos);
int getOBufSize(TMX_handleS* h);
int getOutput(TMX_handleS* h, short* out, int frames);
int getOutput(TMX_handleS* h, float* out, int frames);
int getOutput(TMX_handleS* h, ComplexSpecInfo* out, int count);
int getOutput(TMX_handleS* h, AmPhFrSpecInfo* out, int count);
int getOutput(TMX_handleS* h, FormantInfo* out, int count);
int getOutput(TMX_handleS* h, TransientInfo* out, int count);
int getOutput(TMX_handleS* h, ExtendedTransientInfo* out, int count);
int getOutput(TMX_handleS* h, F0Info* out, int count);
int getOutput(TMX_handleS* h, VufInfo* out, int count);
// Points of the kernel's break-point function of a type: its size for types 1 to 6 (-1 for
// type 0 and others); count points from position first into times and values (either may be
// null); setBPFEntries keeps the first keep points, appends n and drops pending constants.
int getBPFSize(TMX_handleS* h, BPTypeE type);
bool getBPFEntries(TMX_handleS* h, BPTypeE type, int first, int count, double* times, double* values);
bool setBPFEntries(TMX_handleS* h, BPTypeE type, int keep, int n, const double* times, const double* values);
// Appends F0 break-points for one channel (a channel without a list of its own writes into the
// first list); times must keep increasing.
void setMBpF0(TMX_handleS* h, int channel, int n, const double* times, const double* values);

}  // namespace tmx_2_99_122

#define TMX_PLAIN extern "C" __attribute__((visibility("hidden")))

TMX_PLAIN int tmx_isUnderflow(TMX_handleS* h);
TMX_PLAIN int tmx_getDelay(TMX_handleS* h);
TMX_PLAIN int tmx_getMaxDelay(TMX_handleS* h, double maxTransposition);
TMX_PLAIN int tmx_getRequiredSampleFrames(TMX_handleS* h, int track);
TMX_PLAIN int tmx_getWindowSize(TMX_handleS* h, int track);
TMX_PLAIN int tmx_getFFTSize(TMX_handleS* h, int track);
TMX_PLAIN void tmx_set_transpose(TMX_handleS* h, double cents);
TMX_PLAIN void tmx_set_stretch(TMX_handleS* h, double factor);
TMX_PLAIN int tmx_set_env_warp_array(TMX_handleS* h, int n, const double* from, const double* to);
TMX_PLAIN void tmx_set_glottis_Rd(TMX_handleS* h, double rd);
TMX_PLAIN bool tmx_warm_up(TMX_handleS* h, int blockFrames, int frames);
TMX_PLAIN void tmx_set_output_pacing(TMX_handleS* h, int lagFrames, int capFrames);
TMX_PLAIN void tmx_set_frame_pacing(TMX_handleS* h, int frames);
TMX_PLAIN void tmx_deinit(TMX_handleS* h);
TMX_PLAIN void tmx_reset(TMX_handleS* h);
TMX_PLAIN int tmx_finish(TMX_handleS* h, int minFrames);
TMX_PLAIN void tmx_setquiet(int quiet);
TMX_PLAIN int tmx_getErrorMessage(char* buf, int len);
TMX_PLAIN int tmx_process(TMX_handleS* h, const short* in, int frames);
TMX_PLAIN int tmx_process_f(TMX_handleS* h, const float* in, int frames);
TMX_PLAIN int tmx_process2(TMX_handleS* h, const short* in, const short* in2, int frames);
TMX_PLAIN int tmx_process2_f(TMX_handleS* h, const float* in, const float* in2, int frames);
TMX_PLAIN int tmx_process_frame(TMX_handleS* h, const short* in, int frames, double sndPos);
TMX_PLAIN int tmx_process_frame_f(TMX_handleS* h, const float* in, int frames, double sndPos);
TMX_PLAIN int tmx_getOBufSize(TMX_handleS* h);
TMX_PLAIN int tmx_getOutput(TMX_handleS* h, short* out, int frames);
TMX_PLAIN int tmx_getOutput_f(TMX_handleS* h, float* out, int frames);
TMX_PLAIN int tmx_getBPFSize(TMX_handleS* h, BPTypeE type);
TMX_PLAIN bool tmx_getBPFEntries(TMX_handleS* h, BPTypeE type, int first, int count, double* times, double* values);
TMX_PLAIN bool tmx_setBPFEntries(TMX_handleS* h, BPTypeE type, int keep, int n, const double* times,
                                 const double* values);
TMX_PLAIN void tmx_setMBpF0(TMX_handleS* h, int channel, int n, const double* times, const double* values);
