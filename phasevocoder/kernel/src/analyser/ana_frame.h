#pragma once
// The frame the STFT analyser keeps in its queue of frames in flight: an analysis connection
// frame with the per-frame state of the later stages (copies of the spectrum taken before later
// stages change it, reassignment vectors, transient bin masks, the voiced/unvoiced frequency and
// the transient state carried from frame to frame). Used by one thread at a time.

#include <cstdint>

#include "frames/data_frame_ana.h"

// A range of bins, first and last included; the empty range is (0, -1).
template <class T>
struct Range {
    T first = 0;
    T last = -1;
};

class AnaFrame : public DataFrameAna {
public:
    template <class T>
    using Vec = zorevi::Container::ZorEVIVectorDC<T>;
    static constexpr double kNoTime = 4611686018427387904.0;  // 2^62

    explicit AnaFrame(const FloatAllocator& a = FloatAllocator());
    // n values (FFT size + 2) of data kind code; transients is accepted and not used.
    AnaFrame(int n, int code, bool transients, const FloatAllocator& a = FloatAllocator());
    AnaFrame(const AnaFrame& f);
    explicit AnaFrame(const DataFrame& f);
    AnaFrame* clone() const override;
    ~AnaFrame() override;
    AnaFrame& assignTo(const DataFrame& source) override;

    // Resets the transient state and empties the saved copies (bin mask lengths kept).
    void clearAnaFrame();
    // Silence: the frame's data, its analysis part and its transient state.
    void clearData();
    // The same, leaving the main buffer or the bin frequencies as they are (DataFrame's form).
    void clearDataKeeping(bool keepBuffer, bool keepFrequencies);
    // Sizes reassTime (and reassTimeSq with withSq) to half the main buffer, once.
    void initReassT(bool withSq);

    // No transient: flags cleared, no start, end or hold time, the transient mask all false (sized
    // like the candidates), no strength or amplitude.
    void resetTransient();
    // The transient mask becomes the candidates.
    void transMaskFromCandidates();
    // The transient mask (mTransMask) from mask, or with merge mask or the candidates (transBins);
    // then every peak whose maximum bin is transient becomes transient as a whole.
    void extendTransient(const Vec<zorevi::BoolEl>& mask, bool merge, bool = false);
    // Takes the transient state of other (flags, times, strength, largest amplitude) and its mask
    // widened as above; the largest amplitude then also covers this frame's own transient bins
    // within band (InternalError when band is empty).
    void extendState(const AnaFrame& other, const Range<int>& band, bool merge, bool = false);

    // Debugging checks: the transient mask covers whole regions (InternalError otherwise) ...
    void checkTransEncoding(const char* label) const;
    void checkTransEncoding(const char* label, const Range<int>& band) const;
    // ... and every run of negative phase-lock codes starts after a centre or a masked bin
    // (fatal otherwise).
    static void check_phase_coding(const char* label, const Vec<std::int8_t>& codes, const Vec<zorevi::BoolEl>& mask);

    // Transient state, carried from frame to frame by the transient detection: transAttack (an
    // attack is in progress), transOnset (the attack of a transient ends here: the frame that
    // represents it), transHold (the attack is over and its end lies in this or a later frame),
    // transRestart (the frame restarts the attack of another channel), transCode (1: the frame
    // before the attack was silent); transBins are the transient candidates, transBinsStrong the
    // onset bins and mTransMask the bins of the current transient.
    double transStartTime = 0;          // s, start of the transient
    double transEndTime = kNoTime;      // s, end of its attack; +2^62: no end found yet
    double transRefTime = -kNoTime;     // s, earliest end of the attack; -2^62: unset
    Vec<float> savedAmp;
    Vec<zorevi::cplx<float>> savedCplx;
    Vec<float> savedFreq;
    Vec<float> savedPhase;
    Vec<std::uint8_t> savedClass;
    // The phases (radians) and bin frequencies (Hz) before the envelope correction, kept by the
    // envelope stage when later stages rebuild peaks from them.
    Vec<float> mOriPha;
    Vec<float> mOriFreq;
    float vufFreq = 0;                  // Hz; -1 when not estimated
    float vufAux = 0;
    Vec<float> reassTime;
    Vec<float> reassTimeSq;
    Vec<float> reassFreq;
    Vec<zorevi::BoolEl> harmTransBins;
    Vec<std::uint8_t> transBinsStrong;
    Vec<std::uint8_t> transBins;
    float transRefAmp = 0;              // strength of the transient
    float transMaxAmp = 0;
    bool reassTimeReady = false;
    bool reassFreqReady = false;
    bool specNorm = false;
    bool transAttack = false;
    bool transOnset = false;
    bool transRestart = false;
    bool transHold = false;
    std::uint8_t transCode = 0;
};
