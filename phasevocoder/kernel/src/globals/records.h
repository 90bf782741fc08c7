#pragma once
// The parameter records of one kernel run, filled by the option parser and completed by the
// parameter check. Field names follow the kernel's own; a value that may vary in time is kept as
// text (a number, a real-time slot "@N@" or a break-point file name). Texts taken from the
// argument vector are pointers into it: the vector outlives the records.

#include <cstdint>
#include <string>
#include <vector>

#include "params/modulation.h"

constexpr double kTwoTo62 = 4611686018427387904.0;
constexpr std::int64_t kTwoTo62Int = std::int64_t(1) << 62;

// Network-wide settings.
class Parametres {
public:
    Parametres() = default;

    const char* outputName = "stdout";  // "-" is the memory output
    const char* crossArg = nullptr;     // argument of the cross mixer
    const char* mixerName = "cross";    // "-G"
    const char* addArg = nullptr;       // "-X"
    const char* addArgLower = nullptr;  // "-x"
    const char* addArgY = nullptr;      // "-Y"
    const char* addArgYLower = nullptr; // "-y"
    const char* ampModArg = nullptr;
    const char* ampModName = "gainfollow";  // "-g"
    std::int32_t shape = 0;              // "-shape"
    std::int32_t threadLimit = 1;        // "-mt" [n], "-nmt"; the parser sets the processor count
    std::int32_t mixerKind = 0x300;      // "-G": 0x300 cross, 0x301 add, 0x302 multiply and variants
    std::int32_t synthSubdivision = 0;   // "-synsub"
    // Delayed copies of every synthesised frame: delay (s), gain and a third value kept for the
    // print-out. The option parser accepts no "-dup" in this version, so they stay empty there.
    std::vector<double> dupDelay;
    std::vector<float> dupGain;
    std::vector<double> dupThird;
    float rndSin = 0;                    // "-rnd_sin"
    float rndVoi = 0;                    // "-rnd_voi"
    bool rndCalcPoly = false;            // "-rnd_calcpoly"
    std::int32_t shOvMod = 2;            // "-sh_ovmod"
    float shIntTh = 0.9f;                // "-sh_intth"
    float shAmpSumTh = 0.999f;           // "-sh_ampsumth"
    bool modulationOn = false;           // "-trmdlp" / "-trmdle"
    double resS = 70.0;                  // "-resS"
    double resM = 0;                     // "-resM"
    bool rndForce = false;               // "-rnd_force"
    bool forceOrigPhases = false;        // "-force_orig_phases"
    float crossPs = 0.3f;                // "-cross_ps" / "-ps_cross"
    bool ramp = false;                   // "-ramp"
    // Values named by the option parser.
    double upperXValue = 1.0;
    double xValue = 0;
    double upperYValue = 1.0;
    double yValue = 0;
    double qValue = 0;
    double gainValue = 1.0;
    std::int32_t tremoloType = 0;
    std::int32_t transform = 0;
    double resampleRate = 0.0;           // the rate to convert to; 0 keeps the input rate
    std::int32_t input1UFlag = 1;
    std::string crossExp;
    double icpsFrequency = 0.0;          // "-icps"
    std::vector<std::int32_t> icpsChannels;
    ModulationParams pitchModulation;    // "-trmdlp"
    ModulationParams envModulation;      // "-trmdle"
    const char* crossFile = nullptr;
    const char* upperXFile = nullptr;
    const char* qFile = nullptr;          // "-q" file form
    // Values named only by the option parser.
    bool transpositionSet = false;       // a transposition value or modulation was given
    const char* shapeRand = "";          // "-sh_rand": number or real-time slot
    float randomStartValue = 0.3f;       // "-rnd_stval"
    float randomMaxFreq = 22000.0f;      // "-rnd_ff" (Hz)
    bool randomVufKe = true;             // "-rnd_vufke"
    bool randomVufKeGiven = false;
};

// One input track's channel settings.
class ParametresCanal {
public:
    explicit ParametresCanal(int inputIndex);

    const char* name;                 // "-S" / "-s"; "-" is the memory input
    std::string nameText;
    bool centredFrames = true;        // frames are whole windows centred on their position
    double historyDivisor = 32.0;     // divisor of the transient history length of the analysers
    bool oneChannel = false;          // "-C"/"-c" n: only processedChannel is read
    bool autoIncrement = true;        // the step follows dilation and transposition; "-I" fixes it
    bool syncParamChanges = false;    // "-sync_pc"
    bool centreOnStart = true;        // "-U" / "-u" clears
    // Overlap faults of the synthesis are internal errors (else parameter errors), and frames placed
    // too densely are dropped; cleared when the input step is given as a time.
    bool unlockedErrors = true;
    std::int32_t processedChannel = 0;
    std::int32_t track;
    std::string kind;                 // composed by the parameter check: valueType "-" source
    std::string valueType = "num";
    std::string source = "num";
    double clockValue = 0;            // "-t"
    bool keepOthers = false;          // "-C": other channels carried along unprocessed
    std::int32_t channelCount = 0;
    std::int32_t subSegments = 1;     // "-parover"
    std::string vufText;              // "-Vuf" / "-vuf"
    std::vector<std::string> texts;
    double sampleRate = -1.0;         // "-R" / "-r"; -1: not given
    double beginSeconds = kTwoTo62;
    double endSeconds = kTwoTo62;
    std::int64_t beginSamples = kTwoTo62Int;
    std::int64_t endSamples = kTwoTo62Int;
    double stepSamples = 32.0;
    double stepSeconds = 0;
    double windowSamples;
    double windowSeconds = 0;
    std::int32_t autoWindow = 0;
    bool channelGiven = false;
    // Kept apart from centredFrames: sound input channels always centre their frames.
    std::int32_t frameAnalysis = 1;
    // Values named only by the option parser.
    bool posOutput = false;           // a position input feeds the output
    std::string f0File;               // "-F0" / "-f0"
    std::string shiftFile;
    std::string mixList;              // "-mixlist"
    std::string autoWindowParams;     // "-M auto" / "-m auto": the word that follows
    std::string filePattern;          // "-filepat"
    std::vector<std::string> filePatternValues;
    double maxWindowSamples = 0;      // the larger of both inputs' window lengths
    double maxWindowSeconds = 0;
};

// One input track's analysis settings.
class ParametresAnalyseur {
public:
    ParametresAnalyseur() = default;

    bool requested = false;           // "-A"
    std::string method;               // "fft", "lpc", "tenv", "f0", ...
    std::int32_t dataType = 256;      // representation of the analysis data (256: complex)
    std::string windowName;           // window shape used by initWindows
    std::int32_t fftSize = 0;         // "-N" / "-n"
    std::int32_t trueLpc = 0;         // "-truelpc"
    float tdMinOffset = 0;            // "-td_minoff"
    bool tdForceRelax = false;        // "-td_forcerelax"
    std::int32_t trEvalStrength = 1;  // "-td_evstre"
    bool tdFlag = false;
    float trFilt = 0;                 // "-tr_filt"
    float trVure[2] = {1.0f, 0.f};    // "-tr_vure"
    std::int32_t transpositionMode = 0;  // 0 resampling, 1 automatic, 2 spectral domain
    bool synTrans = false;            // "-syntr"
    bool detectTrans = false;
    bool preserveTrans = false;       // "-P" / "-p"
    double tdMaxKeep = -1.0;          // "-td_maxkeep"
    std::string transParamFile;
    float tdEvalExp = 2.0f;           // "-td_evexp"
    float tdG = -1.0f;                // "-td_G", "-td_conf"
    std::int32_t harmCoverCrit = 1;   // "-td_harmbd"
    float harmTrThreshFac = -1.0f;
    float harmTrCoverLimit = 0.9f;
    float tdNumEnt = 10.0f;           // "-td_nument"
    float trThreshFac = 1.4f;         // "-td_thresh"
    std::int32_t tdInt = 5;           // "-td_int", "-td_psa"
    float tdDurFactor = 1.0f;         // "-td_durfac"
    float tdAct = 2.0f;               // "-td_act"
    float tdHoff = 0.5f;              // "-td_hoff", "-td_psa"
    float tdHistFactor = -1.0f;       // "-td_his"
    float psFactor = 0.5f;            // "-ps_fac"
    float minMaxFactor = 1.0f;        // "-td_psa"
    float tdBand[2] = {0.f, -1.0f};   // "-td_band"
    std::int32_t harmTrBandsNumParts = 0;
    float harmTrBandsBw = 1.5f;
    float tdExtra = 0;
    std::string vuRemix;              // "-vu_remix"
    bool vuMixUseResidual = false;
    std::int32_t vuPeakSlNumSlopes = 200;  // "-vu_peakst"
    double vuPeakSlMaxSlope = 5.0;
    std::int32_t vuPeakSlLenFactor = 2;
    std::int32_t vuDemod = 0;         // 0 off, 1 frequency, 2 amplitude, 3 both
    float trClickLen = -1.0f;         // "-td_declick"
    bool outputData = false;          // "-O", "-o", "-avseg"
    double tenvF0Max = -1.0;
    bool tenvOrderAuto = false;
    bool noSync = false;              // "-ns"
    bool tdNoSync = false;            // "-td_nosync"
    bool envP = false;                // "-envp"
    float tenvDiff = 2.0f;
    bool outputDataB = false;         // "-O", "-o"
    float envF0Scale = 1.0f;          // "-envf0sc"
    std::int32_t envType = 260;       // envelope method code (260: lpc)
    bool envTr = false;               // "-envtr"
    float envTrValue = 0;
    bool envTrInHz = false;           // the "-envtr" value was written with "Hz"
    bool tenvOrderVarIsF0 = false;
    bool dilationFlagA = false;
    bool dilationFlagB = false;
    float vuNBand = 6.0f;
    float vuRth = 0.3f;
    float vuFinalFactor = 1.0f;
    float vuRthPar1 = 4000.0f;        // the options and the analysis agree on 4000
    float vuRthPar2 = 12000.0f;
    std::int32_t vuRepSet = 0;        // "-vu_repset"
    bool sinClassA = false;
    bool envRequested = false;
    bool sinClassB = false;
    // Values named by the option parser.
    std::int32_t maskType = 6;
    std::int32_t picW = 2;
    std::int32_t fftOversampling = 0;
    std::int32_t freezeCount = 30;
    float picThreshold = 1.0f;
    float formantOrder = 5.0f;
    std::int32_t envOrder = 30;
    double envMaxFreq = -1.0;
    float envParam2 = 2.0f;
    std::int32_t trueEnvMode = 513;
    float envScaleDl = 700.0f;
    // Values named only by the option parser.
    std::string envScale2;            // second envelope-scaling text ("-envscal")
    std::string trueEnvOrder;         // "-envorder" / "-envf0max"
    bool trueEnvOrderIsF0Max = false;
    bool trueEnvelope = false;
    bool gciEstimation = false;
    bool keepUvTransposition = false; // "-keepUV" t
    bool keepUvDilation = false;      // "-keepUV" d
    std::string vuF0Limit;            // "-vu_f0lim" a[,b]: time-varying
    std::string vuF0Limit2;
    std::string vuErrLev;             // "-vu_errlev": time-varying
    float vuReplaceGain = 10.0f;      // "-vu_rep" (linear)
    std::vector<float> vuReplacePartials;  // "-vu_repset"
    bool envPl = false;               // "-envpl"
    std::string envWarp;              // "-envwarp"
    std::string lpcOrder;             // "-A lpc n", "-lpcorder": time-varying
    bool envOrderPlus = false;        // the order was written with a leading "+"
    std::string f0Params;             // "-A f0 ..."
    std::string newFreezeParams;      // "-A newfreeze ..."
    bool dataNFlag1 = false;          // "-ON"
    bool dataNFlag2 = false;
    bool lsfOutput = false;           // "-OL"
    std::int32_t lsfOrder = 0;
    std::int32_t lsfMethod = 0;       // 1 companion matrix, 2 Newton
    std::int32_t gciAlgorithm = 0;    // "-OG" digit
    std::string glottisRd;
    std::string glottalRdNew;
    bool vufData = false;             // "-OV"
    bool outputEnv = false;           // "-output_env"
    bool outputVuf = false;           // "-output_vuf"
    std::string envScale;             // "-envscal": time-varying (mode 3: a parameter file)
    std::int32_t envScaleMode = 0;    // 0 power, 1 energy, 2 maximum level, 3 dynamic
    bool glottalFlag = false;         // "-envrd", "-envgl"
    bool glottScale = false;          // the glottal source is scaled with the envelope
    std::string glottalParam1, glottalParam2, glottalParam3;           // "-envgl"
    std::string glottalNewParam1, glottalNewParam2, glottalNewParam3;  // "-envglnew"
    std::string rdEstimationParams;   // "-envrd_par": stored for the Rd estimator
    std::string tdMinRen;             // "-td_minren": time-varying
    std::string tdMinA;               // "-td_mina": time-varying
    bool tdKsc = false;               // "-td_ksc"
    std::string tdAmpFac;             // "-td_ampfac": time-varying
    std::string tdRelax;              // "-td_relax": time-varying
    std::string tdRelaxTo;            // "-td_relaxto": time-varying
    float tdBeatPosValues[3] = {1.0f, 0.1f, 0.015f};  // "-td_beatpos" items 4, 2, 3
    bool vuRes = false;               // "-vu_res"
};

// One filter of a track ("-F" / "-f").
class ParametresFiltre {
public:
    std::string typeText;  // the filter word
    std::string fileName;
    std::string avSFac, avAlpha, avBeta, avRelax, avDet;
    std::int32_t avGamma = 1;
};

// Settings of the sound or data output.
class ParametresOcanalSon {
public:
    ParametresOcanalSon() = default;
    ParametresOcanalSon(const ParametresOcanalSon&) = default;
    ParametresOcanalSon& operator=(const ParametresOcanalSon&) = default;
    ~ParametresOcanalSon() = default;

    bool enabled = false;
    const char* outputName = "stdout";
    std::int32_t formatGiven = 0;
    std::int32_t reserved = 0;
    std::int32_t sampleSize = 2;      // bytes per sample
    std::int32_t samplePacking = 1;   // 0 floating point, 1 16-bit integer
    std::int32_t channelSetting = 1;
    std::int32_t normalize = 0;       // "-nn", "-norm"
    float normLevel = 0;              // "-norm" value
    float clockValue = 0;             // "-T"
    std::int32_t inplace = 0;         // "-inplace"
    std::int32_t keptChannelA = -1;
    std::int32_t keptChannel = -1;    // "-C"
    std::int64_t relativeTime = 0;    // "-tirel"
    bool info = true;
    bool meta = false;
    bool flagC = false;
    const char* tirel = nullptr;      // "-tirel": the vector's word
    std::string filePattern;          // "-ofilepat"
    std::vector<std::string> filePatternValues;
    std::vector<float> buffers[3];
    std::vector<std::string> texts;
};
