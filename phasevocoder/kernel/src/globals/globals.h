#pragma once
// Globals: the kernel instance. Every module receives a pointer to it and reads its settings from
// it. It extends the library handle with the parsed parameter records, the break-point functions
// of time-varying parameters, the window banks of the two input tracks, the module patches of the
// network and a few flags. Filled on the thread that starts the kernel before any part thread
// runs; afterwards only the working members named below change.

#include <atomic>
#include <memory>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "brkpoint/bpf.h"
#include "globals/equal_loudness.h"
#include "globals/records.h"
#include "peaks/sin_thresholds.h"
#include "synthesis/synthesis_shared.h"
#include "tmx/handle.h"
#include "window/tmx_window.h"
#include "zorevi.h"

class Fft;
class APTransfer;
class Module;
class Module_Patch;
class Module_Canal;
namespace tmx_internal {
struct EnvScalingBase;
}
template <class T>
class PeakSLInfo2;

// Frees a peak-information object handed to the instance (defined with that class).
void deletePeakSLInfo2(PeakSLInfo2<float>* info);
// Frees a transfer list of a track (defined with the transfer-function filters).
struct TransferListDeleter {
    void operator()(std::vector<APTransfer>* list) const;
};

// Start and end of channel 0 of the input, published by its input channel.
struct InputStartEnd {
    double startTime = 0;
    std::int64_t startSample = 0;
    double endTime = 0;
    std::int64_t endSample = 0;
};

class Globals : public P_handle {
public:
    // Standard and start-up analysis and synthesis oversampling.
    class OSControl {
    public:
        double oversampling = 8.0;  // "-oversamp": the window length over it gives the analysis hop
        // -1: not given; the option parser completes the synthesis values.
        double startOversampling = -1.0;
        double synthOversampling = -1.0;
        double synthStartOversampling = -1.0;
        bool useStandardOversampling = true;       // false while the start-up analysis value holds
        bool useStandardSynthOversampling = true;  // false while the start-up synthesis value holds
        const std::vector<tmx_2_99_122::PartPatch>* parts = nullptr;  // the handle's thread parts

        // Arms the start-up values until output begins; refused (InternalError) once the network
        // has several thread parts, whose threads read these values.
        void useStartOS();
        // The values in force (the input channel reads them at every step).
        double analysisOversampling() const { return useStandardOversampling ? oversampling : startOversampling; }
        // The synthesis value in force; when not given, 7, or 6 with shape invariance.
        double synthesisOversampling(bool shapeInvariant) const;
    };

    Globals(int, const char*);
    Globals(const Globals&) = delete;
    Globals& operator=(const Globals&) = delete;
    ~Globals();

    // Builds the window bank of a track (0 or 1) once, under the track's lock.
    void initWindows(int track, double sampleRate);
    // Longest window initWindows accepts (2^30 samples).
    static constexpr double kMaxWindowSamples = 1073741824.0;
    // The network's largest delay in samples for a transposition in cents (the library reports
    // it as latency); 0 without patches.
    std::int32_t getMaxDelay(double cents) const;
    // The index of the track's window length nearest to windowSize (the first of equals), which
    // also indexes windowBank and peakInfos; zorevi::error when the track has no window length.
    int getWindowIndex(int track, int windowSize) const;
    // Returns a network of one thread part to its state before the first input, without
    // rebuilding it: input flags, counters and rings cleared, every module reset, the part ready
    // to run again. Settings, break-point functions and real-time values stay. A network of
    // several thread parts is refused (InternalError): their threads end with the stream.
    void reset();

    MBPF f0Function[2];
    MBPF vufFunction[2];
    std::int32_t soundInputCount = 0;
    InputStartEnd* inputStartEnd = nullptr;
    Parametres params;
    std::int32_t synthesisOn = 0;    // "-Z"
    std::int32_t ampModOn = 0;       // "-g"
    std::int32_t verbose = 0;        // "-v"
    std::int32_t secondInputOn = 0;  // "-s"
    std::int32_t inputDataKind = 0;  // 0 sound, 1 full FFT frames, 2 FFT frames, 3 analysis data
    bool resampleOn = false;
    bool transEnvelope = false;
    float filterFreqLimFac = 1.0f;
    bool inputIsData = false;         // "-memana"
    bool secondInputIsData = false;   // "-isdata"
    std::int32_t sinThreshChannel = 0;
    ParametresCanal canal1{0};
    ParametresCanal canal2{1};
    bool dataFromSoundRequested = false;  // "-avseg"
    std::int32_t outputFormat = 0;        // 0 unset, 1 complex ... 10 glottis
    std::int32_t transientOutputMode = 0;
    bool wholeFrameOutput = false;
    ParametresAnalyseur analysis1;
    ParametresAnalyseur analysis2;
    std::vector<ParametresFiltre> filters1;
    std::vector<ParametresFiltre> filters2;
    ParametresOcanalSon outSound;
    ParametresOcanalSon outSoundDefaults;
    EqualLoudness<float> equalLoudness;
    bool equalLoudnessReady = false;   // the weights have been computed (under equalLoudnessMutex)
    std::mutex equalLoudnessMutex;
    // The envelope processors' shared scaling record, under equalLoudnessMutex: bit 1 the weights
    // are computed (kept in step with equalLoudnessReady), bit 2 the scaling mode below is set.
    std::uint32_t envScalingFlags = 0;
    std::int32_t envScalingMode = 0;  // 0 power, 1 energy, 2 maximum level, 3 dynamic
    // The scaling base of the first envelope processor sized in this network (null until then, and
    // again once that processor is gone), under equalLoudnessMutex; read by the frame interface.
    const tmx_internal::EnvScalingBase* envScalingBase = nullptr;
    std::unique_ptr<std::vector<APTransfer>, TransferListDeleter> transfers1;  // made by the filters
    std::unique_ptr<std::vector<APTransfer>, TransferListDeleter> transfers2;
    std::mutex windowMutex[2];
    std::vector<SWindow> windowBank[2];
    std::shared_ptr<std::vector<int>> windowLengths[2];
    std::vector<PeakSLInfo2<float>*> peakInfos[2];  // owned
    OSControl osControl;
    double synthSkipOversampling = -1.0;
    std::int32_t combineMode1 = 0;
    std::int32_t combineMode2 = 0;
    double extraDelay = 0;
    zorevi::Container::ZorEVIVectorAR<double, 6> userData;
    bool userDataFlags[2] = {false, false};
    std::vector<Module_Patch*> patches;
    std::vector<Module_Canal*> soundInputs[2];
    Module_Patch* currentPatch = nullptr;
    std::vector<Fft*> ffts1;
    std::vector<Fft*> ffts2;
    BreakPointDesc breakPoints;
    double inputStartTime = 0;
    double inputEndTime = 0;
    std::string commandLine;
    zorevi::Container::ZorEVIVectorDC<float> transOverlapIndex;
    zorevi::Container::ZorEVIVectorDC<float> transOverlapGain;
    // The overlap table above is filled once, by the first analyser that preserves transients,
    // under this lock; the flag (set last) lets the others skip the lock.
    std::mutex transOverlapMutex;
    std::atomic<bool> transOverlapReady{false};
    zorevi::Container::MultiArray<float> envWarpControl;
    bool transferFlag[2] = {false, false};
    std::atomic<bool> windowsReady[2] = {false, false};
    bool dataInputOff = false;
    bool negativeVuf = false;
    bool sseSupport = true;
    bool sse2Support = true;
    bool sseSimple = true;
    bool sse2Simple = true;
    std::atomic<bool> stopRequest{false};  // polled by every thread part
    // Data output settings named by the option parser.
    std::int32_t winnValue1 = 10;
    std::int32_t winnValue2 = 10;
    std::int32_t gabaritMode = 8;
    char dataNumberFormat = 'f';
    std::int32_t dataF0Columns = 1;
    std::int32_t dataOutputK = -1;
    std::int32_t dataOutputSign = 1;
    // Values named only by the option parser.
    bool resampleRequested = false;   // "-H"
    bool input1RateGiven = false;     // "-R"
    bool input2RateGiven = false;     // "-r"
    std::string averagingSegmentsFile;  // "-avseg"
    bool dataOutputA = false;
    bool gabaritOutput = false;
    bool dataOutputText = false;
    std::int32_t averaging = 0;
    const char* dataOutputFile = nullptr;  // the word after a data "-O" option
    const char* dataOutputOption = nullptr;  // the option word that first asked for a data output
    std::string dataColumns;
    std::int32_t peakCount = 0;
    std::int32_t dataOutputSmallK = 0;
    bool dataGciMarks = false;
    bool dataEnvelopeOutput = false;
    bool analysisType1Given = false;
    bool analysisType2Given = false;
    bool input1AsSignal = false;      // "-A -"
    std::int32_t rawSpectrumMode = 0; // "-A raw"
    bool mixRequested = false;        // "-G"
    std::int32_t mixFileGiven = 0;
    std::int32_t effectFileGiven = 0; // "-g"
    std::int32_t dataChannel = 0;     // "-C n": the channel of the data output (0-based)
    bool dataChannelGiven = false;
    SynthesisShared synthesis;        // the synthesis modules' kernel-wide state
    SinusoidThresholdRecord sinThresholds;  // sinusoid/noise thresholds, refreshed by the analyses
    // reset()'s list of the modules already reset (channels share some): its room is made by the
    // first reset, which a live kernel's builder runs, so that later resets allocate nothing.
    std::vector<Module*> resetDone;
};
