// Connection frames: the unit of data that travels between two modules, with its header.
//
// A frame holds a block of time samples or one short-time spectrum (mCode, bits 0x1F00) in its
// main buffer mBD, plus per-bin vectors and a header with the frame's timing, its
// transposition and dilation plan, real-time parameter values, user data and (extended part)
// analysis results. Spectral frames of an FFT of size N hold N + 2 values. Frames hold no lock:
// one thread part writes and reads a frame at a time.
#pragma once

#include <zorevi/allocator.h>
#include <zorevi/multiarray.h>
#include <zorevi/types.h>
#include <zorevi/vector.h>
#include <zorevi/views.h>

#include <cstdint>
#include <vector>

class Module;

// Data kinds of a frame (bits 0x1F00 of mCode); other bits are flags of the writing analysis.
enum CodeE : std::int32_t
{
    TMX_COMPLEX = 0x100,
    AMPPHASE = 0x200,
    AMPFREQ = 0x400,
    AMPFREQPS = 0x800,
    SIGNAL = 0x1000,
    eMULTI_REP = 0x1F00,
};

// Frame class codes (mFrameClass). (code | 2) == 3 marks a frame with the analysis part.
enum FrameClassE : std::int32_t
{
    eFrameDataFrame = 0,
    eFrameDataFrameAna = 1,
    eFrameFftFrame = 2,
    eFrameAnaFrame = 3,
    eFrameSynthFrame = 4,
};

inline constexpr int TMX_ORI_TO_VSEC_CAPACITY = 3;

using FloatAllocator = zorevi::allocator::aligned_allocator<float>;

struct FrameHeaderBase
{
    template <class T>
    using Vec = zorevi::Container::ZorEVIVector<T>;
    template <class T, int N>
    using Fixed = zorevi::Container::ZorEVIVectorAR<T, N>;

    double mSampleRate = 0;    // Hz
    double mInTime = 0;        // s, the frame's position in its input
    double mSegEndTime = 0;    // s, end of the input segment the frame covers
    double mEnvTransp = 1.0;   // envelope transposition factor
    double mHop = 0;           // samples, exact input advance
    double mDisplacement = 0;  // samples, whole input advance
    std::int32_t mLength = 0;  // input samples covered; 0 once the input has ended
    Vec<double> mvDilation;
    Vec<double> mvTransp;
    Vec<double> origTimes;
    Fixed<double, TMX_ORI_TO_VSEC_CAPACITY> mvOriToVSegFactors;
    Fixed<std::int32_t, TMX_ORI_TO_VSEC_CAPACITY> mvNumOriToVSegFactors;
    Vec<double> mvRtParams;
    Fixed<double, 5> mvUserData;
    bool mEndOfStream = false;
    bool mSegFlag = false;
    bool mSmallBackStep = false;

    explicit FrameHeaderBase(const FloatAllocator& = FloatAllocator()) {}
    FrameHeaderBase(const FrameHeaderBase& other) { *this = other; }
    FrameHeaderBase& operator=(const FrameHeaderBase& other);
    // Scalars and the fixed vectors are copied; the growable vectors but mvUserData exchanged.
    void swapDataFrom(FrameHeaderBase& other);
    // Room for a time map of `points` points and `rtValues` real-time values, so that copying a
    // header into this one allocates nothing while processing.
    void reserveTimeMap(int points, int rtValues);
    void Print(const char*) const {}
};

struct FrameHeaderExt
{
    template <class T>
    using Vec = zorevi::Container::ZorEVIVector<T>;

    Vec<std::int32_t> mvBinShift;
    std::int32_t mEnvCoefKind = 0;
    Vec<float> mvEnvCoefs;
    std::int32_t mSinCplxRef = 0;
    Vec<zorevi::cplx<float>> mvSinCplx;
    Vec<float> mvAux1;
    Vec<float> mvAux2;
    double mF0 = -1.0;
    Vec<double> mvF0Contour;  // Hz: the f0 at equal steps across the window (empty: none)
    double mVUF = -4.0;
    double mRd = 0;
    double mRdAux = 0;
    double mGCI = -1.0;
    double mVufAux = -1.0;
    float mAmpScale = 1.0f;
    std::int32_t mWindowLength = 0;
    std::int32_t mLastClassBin = -1;
    bool mSkipUnwrap = false;
    bool mShapeMaster = false;
    std::int8_t mPhaseRemap = 0;
    zorevi::Container::MultiArray<float> mRtParamVectors;

    explicit FrameHeaderExt(const FloatAllocator& = FloatAllocator()) { clear(); }
    FrameHeaderExt(const FrameHeaderExt& other) { *this = other; }
    FrameHeaderExt& operator=(const FrameHeaderExt& other) = default;
    void swapDataFrom(FrameHeaderExt& other);
    // Empties the vectors (storage kept) and resets the scalars; mRtParamVectors is kept.
    void clear();
    void reserve(int k);
};

struct FrameHeader : FrameHeaderBase, FrameHeaderExt
{
    bool mHasExt;

    explicit FrameHeader(bool ext, const FloatAllocator& a = FloatAllocator())
        : FrameHeaderBase(a), FrameHeaderExt(a), mHasExt(ext)
    {
    }
    // Throws TMXError(where, text, 48, -1).
    [[noreturn]] void throwError(const char* where, const char* text) const;
    void Print(const char*) const {}
};

class DataFrame
{
public:
    template <class T>
    using Vec = zorevi::Container::ZorEVIVectorDC<T>;

    std::int32_t mFrameClass = eFrameDataFrame;
    FrameHeader fhead;
    std::int32_t mLimit = 0;
    std::int32_t mCode = 0;
    std::int32_t mSourceType = 2816;
    Module* mOwner = nullptr;
    std::vector<Module*> mReaders;
    bool mIsZero = false;
    bool mHasZeroBins = false;
    Vec<float> mBD;
    zorevi::Container::VectorRange<zorevi::cplx<float>> mCplx; // mBD as complex values
    zorevi::Container::VectorSlice<float> mAmp;                // even elements of mBD
    zorevi::Container::VectorSlice<float> mPha;                // odd elements of mBD
    Vec<float> mFre;
    Vec<std::int8_t> mPhaseLock;
    Vec<std::int8_t> mChanLock;
    Vec<zorevi::BoolEl> mTransBins;
    Vec<std::uint8_t> mBinClass;
    bool mFreSized = false;

    DataFrame(bool ext, const FloatAllocator& a);
    DataFrame(int size, int code, bool ext, const FloatAllocator& a);
    DataFrame(const DataFrame& other);
    DataFrame& operator=(const DataFrame&) = delete;
    virtual DataFrame* clone() const;
    virtual ~DataFrame();
    virtual DataFrame& assignTo(const DataFrame& source);

    // Sizes mBD to n (beyond mLimit only with force, which raises the limit; otherwise a
    // TMXError) and the per-bin vectors that belong to mCode; recomputes the views.
    void resize(int n, bool force);
    // Silence: mIsZero set, mBD and mFre zeroed (sizes kept), meta vectors emptied.
    void clearData();
    // The same, leaving mBD (keepBuffer) or mFre (keepFrequencies) as they are, for a caller
    // that overwrites all of them next.
    void clearDataKeeping(bool keepBuffer, bool keepFrequencies);
    // Exchanges the four per-bin meta vectors with another frame, in constant time.
    void swapMeta(DataFrame& other);
    // True for the classes with the analysis part (DataFrameAna, AnaFrame).
    bool hasAnaPart() const { return (mFrameClass | 2) == 3; }

protected:
    void updateViews();
};

// A new frame of the given size and code; stops the kernel ("connexion:allocerror") when memory
// runs out.
DataFrame* new_connexion(int size, int code, bool ext, const FloatAllocator& a);
void print_connexion(const DataFrame& frame);
const char* version_connexion();
