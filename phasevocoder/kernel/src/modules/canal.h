#pragma once
// Sound input channels: the first module of a channel's chain when its input is audio fed by the
// caller into the track's interleaved input ring (P_handle::inputRing). Each run cuts one window
// of the channel's samples centred on the analysis position, stamps the frame header (times,
// hop, dilation and transposition plan of the segment, real-time parameters, user data) and
// computes the displacement to the next frame: a fixed step ("-I"), or the automatic step that
// keeps the synthesis hop steady under time stretching and transposition.
//
// The ring holds the track's largest window (maxWindowLength) centred on the current frame;
// each frame takes its own length from the middle, so a window size that changes over time
// never reads wrapped samples. With frame pacing a cut frame may wait in the channel for its
// analysis (input_pacing.h). Runs on the thread of part 0; channels run in channel order.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "brkpoint/bpf.h"
#include "globals/globals.h"
#include "modules/input_pacing.h"
#include "modules/module.h"
#include "params/modulation.h"
#include "tmx/horloge.h"

class Fft;
class Globals;
class ParametresCanal;

inline constexpr double kUnknownTime = 4.611686018427388e18;        // 2^62
inline constexpr std::int64_t kUnknownSample = 4611686018427387904;  // 2^62

// Every input channel, sound or data.
class Module_Canal_Base : public Module {
public:
    static ModuleID mCanalBaseID;
    using Module::Module;
    Module* matchesType(const ModuleID& id) override { return &id == &mCanalBaseID ? this : nullptr; }
    virtual bool is_forward() const { return true; }
};

class Module_Canal : public Module_Canal_Base {
public:
    static ModuleID mCanalID;

    Module_Canal(Globals* g, std::int32_t channel, std::int32_t track, std::int32_t kind);
    ~Module_Canal() override;
    Module* matchesType(const ModuleID& id) override {
        return &id == &mCanalID || &id == &mCanalBaseID ? this : nullptr;
    }
    DataFrame* connect(DataFrame*) override { return nullptr; }
    void reset() override;
    void print() override;
    // The displacement (samples) from the current frame's position to the next frame's.
    virtual void get_depl(double& displacement) = 0;

    // The prepared window length nearest to the window-size function at t (from the left).
    int getWindowLength(double t);
    void updatePosAndDis(double displacement, double hopSamples);
    // Rebuilds the segment vectors and hop for a segment that starts at t (s); the segment
    // never passes limit (s). other: a channel of the other track whose window bounds this one.
    void adapt_segdisplacement(Module_Canal* other, double t, double limit);
    void add_subsegdisplacement(int maxHop, int subSegmentCount, double limit, bool resampleCorrection,
                                double modulationBound);
    // The next break-point time after t (s) of the dilation and transposition functions; 2^62
    // when none. dropPassed (the last channel): points every channel has passed are removed.
    double getNextBPFTime(double t, bool dropPassed);

    bool centred() const { return centredFrames && !passive; }
    double parityOffset(int length) const { return centred() && length % 2 == 0 ? 0.5 : 0.0; }
    double half(int length) const { return centred() ? (length - 1) / 2.0 : length; }
    bool isLastChannel() const;

    double sampleRate = 0;
    Module_Horloge* clock = nullptr;  // progress clock of the input ("-t"), owned
    bool firstFrame = true;
    double startTime = 0;
    std::int64_t startSample = 0;
    double endTime = kUnknownTime;
    std::int64_t endSample = kUnknownSample;
    std::int64_t effectiveLength = kUnknownSample;
    std::int64_t totalLength = kUnknownSample;
    bool centredFrames = true;
    bool centreOnStart = true;
    bool autoIncrement = true;
    bool syncParamChanges = false;
    bool endGrace = true;
    std::int32_t channelCount = 1;
    std::int32_t samplePacking = 0;  // float; printed only
    std::int32_t bytesPerSample = 4;
    std::int32_t processedChannel = 0;
    bool oneChannel = false;
    bool keepOthers = false;
    bool passive = false;
    std::vector<Module_Canal*>* trackChannels = nullptr;
    std::string f0FileName;   // where the F0 and VUF functions came from (printed; empty: unset)
    std::string vufFileName;
    double hop = 0;
    double displacement = 0;
    double position = 0;
    double analysisPosition = 0;
    std::int32_t frameLength = 0;
    std::int32_t lastFrameLength = 2147483647;
    // s, the end of the input segment the last cut frame covers (its header's mSegEndTime), for
    // the next frame's: the channel's own, whatever its output frame holds.
    double segEndTime = 0;
    std::int32_t subSegments = 1;
    std::vector<double> segPositions;
    std::vector<double> segTransposition{1.0, 1.0};
    std::vector<double> segEnvTransposition{1.0, 1.0};
    std::vector<double> segNcTransposition{1.0, 1.0};
    std::vector<double> segDilationPoints{1.0, 1.0};
    std::vector<double> segDilation{1.0};
    // The first frame's dilation and transposition factors (scratch with room made up front).
    std::vector<double> firstDilation{1.0};
    std::vector<double> firstTransposition{1.0, 1.0};
    // Pitch and envelope modulation ("-trmdlp", "-trmdle"): made when a lowest rate is positive.
    std::unique_ptr<ModulationState> modulation;
    BPTypeE windowBpfType = BP_WINDOW1;

protected:
    // Cents function of a type at t as a factor.
    double factorAt(BPTypeE type, double t, bool fromLeft);
    // The transposition-mode rule: the dilation follows resampling's shortening.
    void applyTranspositionMode(std::vector<double>& dilation, const std::vector<double>& transposition) const;

private:
    int nearestPrepared(int target) const;
    // The channel's cursor in each of the dilation, transposition, envelope and second
    // transposition functions.
    int mCursors[4] = {0, 0, 0, 0};
};

class Canal_Num_Mem : public Module_Canal {
public:
    Canal_Num_Mem(Globals* g, ParametresCanal* p, std::int32_t channel, std::int32_t track);
    ~Canal_Num_Mem() override;
    // 0: a frame was cut and goes on; -1: the stream has ended. With frame pacing (input_pacing.cpp)
    // the frame may wait instead (1: nothing goes on now), or a waiting one goes on in its place; a
    // run resumed by the library (newInput false) hands on the oldest waiting frame without a cut,
    // and 2 asks for such a run while frames wait that pacing no longer holds back.
    std::int32_t run(bool newInput) override;
    void reset() override;
    void get_depl(double& displacement) override;
    void print() override;

    // Frame pacing: room for `frames` cut frames that wait for the channel's analysis (once, main
    // thread, between calls, after the first frames have run: the waiting frames get the storage
    // of the frame in flight). Only the first track, fed by a sample stream, alone.
    void reserveHold(int frames);
    int holdCapacity() const { return mHold.capacity(); }
    int heldFrames() const { return mHold.size(); }
    // Whether cut frames wait.
    bool holdsInput() const { return !mHold.empty(); }
    // The share of a call's frame budget the oldest waiting frame takes on: one frame, and one
    // more per two transient decisions its analysis makes ready at once.
    int heldCost() { return paceCost(mHold.front()); }

    double fixedIncrement = 32;  // samples, without the automatic step
    std::vector<double> userDataCopy;
    bool atBreakpoint = false;
    double breakpointTime = 0;  // s

private:
    // Cuts the next frame into the output frame (the body of run without pacing).
    std::int32_t cutFrame();
    // What goes on after a cut whose status is `cut`: the frame itself, a waiting one, or none.
    std::int32_t paceCut(std::int32_t cut);
    // The oldest waiting frame into the output frame, and its status.
    std::int32_t handOnHeld();
    // The channel's analysis (null before its first frame).
    Fft* analysis() const;
    // Whether the channel's analysis is paced now.
    bool analysisPaced() const;
    // The budget share of frame f (heldCost).
    int paceCost(const DataFrame& f);

    InputStartEnd mStartEnd;  // published by channel 0 of track 0
    InputHold mHold;
};

Canal_Num_Mem* new_canal_num_mem(Globals* g, ParametresCanal* p, std::int32_t channel, std::int32_t track);
void delete_canal_num_mem(Module* m);
// Mean of the inverse factor over a segment, weighted by position (1 / it is the harmonic mean).
double getMeanDilate(const std::vector<double>& positions, const std::vector<double>& factors);
// Mean of the factor itself over a segment, weighted by position (0 without factors, the factor
// itself for one).
double getMeanTransp(const std::vector<double>& positions, const std::vector<double>& factors);
// Mean of a piecewise-constant function over a segment. The span form reads a frame header's
// lists where they are, so that a frame's processing copies (and allocates) nothing.
double getMeanPC(std::span<const double> positions, std::span<const double> values);
double getMeanPC(const std::vector<double>& positions, const std::vector<double>& values);
