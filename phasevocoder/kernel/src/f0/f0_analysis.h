#pragma once
// The F0 analysis ("-Af0"): an STFT analyser whose frames go to the F0 estimator. Per frame it
// writes f0 records of four floats (f0 in Hz or 0, score, amplitude, and the estimator's pitch
// coefficient or the rated confidence) into the extended header of its output frame (data kind
// 6), optionally smoothed by running weighted medians before and after the confidence rating.
// One object per channel, run by the thread part that holds its module; the smoothing queues are
// reserved at set-up, so the steady state does not allocate.

#include <memory>
#include <string>
#include <vector>

#include "analyser/fft.h"
#include "f0/f0_estimator.h"

class ConfidenceRater;

class analyseurf0 : public Fft {
public:
    // One f0 record.
    struct struct_resultats_op {
        float f0 = 0;     // Hz, 0: none
        float score = 0;
        float ampl = 0;   // amplitude
        float conf = 0;   // pitch coefficient, or the confidence (0 to 1) with a rater
    };
    // A smoothing history: records with their frame times, oldest first, and a centre.
    struct SmoothQueue {
        struct Entry {
            struct_resultats_op r;
            double time = 0;  // s
        };
        std::vector<Entry> entries;  // reserved by init
        int centre = -1;             // index of the centre, -1 when empty
        int before = 0;              // entries before the centre
        int after = 0;               // entries after it
        void push(const struct_resultats_op& r, double time);
        void dropFront();
        void clear();
    };

    analyseurf0(Module_Analyseur* owner, int channel);
    ~analyseurf0() override;

    void init(ParametresAnalyseur* params) override;
    int run_analysis(DataFrame* in, DataFrame* out) override;
    void fct_connect(Module_Analyseur* m, DataFrame* input) override;
    void fct_print(Module_Analyseur* m) override;
    void reset() override;

    DataFrame* mAnaFrame = nullptr;  // owned: the STFT stage's analysis frame
    zorevi::Container::ZorEVIVectorDC<float> mSpectrum;
    SmoothQueue mPreQueue;
    SmoothQueue mPostQueue;
    int mSmoothLen = 1;
    int mSmoothWeighted = 0;
    int mConfSmoothLen = 1;
    int mNumF0 = 1;
    double mSubDiv = 4.0;
    ZorvoF0::F0* mF0 = nullptr;  // owned
    ZorvoF0::ResultRow mResults[ZorvoF0::kF0ScoreRows] = {};
    ZorvoF0::ResultRow mResults2[ZorvoF0::kF0ScoreRows] = {};
    std::vector<std::pair<struct_resultats_op, float>> mPreWork;
    std::vector<std::pair<float, float>> mPostWork;
    std::vector<float> mWeights;
    ConfidenceRater* mConfRater = nullptr;  // owned
    double mConfThresh = 0;

    // The option string's values.
    struct Options {
        double fLow = -1;        // Hz: lowest analysed frequency
        double fHigh = 3500;     // Hz: highest analysed frequency
        double erb = 229;
        double anti = 1;
        bool dip = false;
        bool vi = false;
        double pre = 1;
        bool preGiven = false;
        double ip = 1;
        double dif = 1;
        double maxAbs = 0.9;
        double dfStd = 0.3;
        double envWeight = 0.14;
        double specWeight = 0.26;
        double f0Min = 50;
        double cgn = 40;
        double f0Max = 1000;
        double ampThresh = 50;  // dB
        double wf = 0.5;
        bool psGiven = false;
        bool ps = false;
        bool presmoothGiven = false;
    } opt;

    // The amplitude gain of the records (2 with spectrum normalisation, else 2 × the analysis
    // frame's amplitude scale).
    float amplitudeGain() const;

private:
    void parseOptions(const std::string& text, ConfidenceRater*& kept);
    ConfidenceRater* rater(ConfidenceRater*& kept);
};

// Weighted median of (value, weight) pairs sorted by value: the value at half the total weight,
// interpolated between the midpoints of neighbouring entries. Throws zorevi::error when every
// weight is 0.
void f0WeightedMedianWeights(const std::vector<float>& weights, std::size_t& index, std::size_t& previous, float& a,
                             float& b);

const char* version_f0();
