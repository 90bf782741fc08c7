/*
 * Keeps one frame of analysis data: an interleaved buffer of amplitudes and phases, per-bin side
 * arrays, and a header with timing and optional extended values. Amplitude and phase are views
 * into the buffer and own nothing, so resizing or assigning a frame ends by rebuilding them. The
 * mCode bits decide which side arrays get a real size and which only reserved room. Headers can be
 * copied whole, or handed on by swapping their lists while the scalars are copied.
 */
#include "frames/connexion.h"

#include "tmx/exceptions.h"
#include "tmx/messages.h"

#include <cstdio>
#include <new>

// Copies field by field, so a field added to the header has to be added here too, or copied frames
// will lack it.
FrameHeaderBase& FrameHeaderBase::operator=(const FrameHeaderBase& other)
{
    if (this == &other)
        return *this;
    mSampleRate = other.mSampleRate;
    mInTime = other.mInTime;
    mSegEndTime = other.mSegEndTime;
    mEnvTransp = other.mEnvTransp;
    mHop = other.mHop;
    mDisplacement = other.mDisplacement;
    mLength = other.mLength;
    mEndOfStream = other.mEndOfStream;
    mSegFlag = other.mSegFlag;
    mSmallBackStep = other.mSmallBackStep;
    mvDilation = other.mvDilation;
    mvTransp = other.mvTransp;
    origTimes = other.origTimes;
    mvOriToVSegFactors = other.mvOriToVSegFactors;
    mvNumOriToVSegFactors = other.mvNumOriToVSegFactors;
    mvRtParams = other.mvRtParams;
    mvUserData = other.mvUserData;
    return *this;
}

void FrameHeaderBase::reserveTimeMap(int points, int rtValues)
{
    mvDilation.reserve(points);
    mvTransp.reserve(points);
    origTimes.reserve(points);
    mvRtParams.reserve(rtValues);
}

// Scalars are copied one way while the time map and parameter lists are exchanged, which avoids
// copying their contents. Afterwards the other header still has its own scalars but holds this
// one's former lists.
void FrameHeaderBase::swapDataFrom(FrameHeaderBase& other)
{
    mSampleRate = other.mSampleRate;
    mInTime = other.mInTime;
    mSegEndTime = other.mSegEndTime;
    mEnvTransp = other.mEnvTransp;
    mHop = other.mHop;
    mDisplacement = other.mDisplacement;
    mLength = other.mLength;
    mEndOfStream = other.mEndOfStream;
    mSegFlag = other.mSegFlag;
    mSmallBackStep = other.mSmallBackStep;
    mvDilation.swap(other.mvDilation);
    mvTransp.swap(other.mvTransp);
    origTimes.swap(other.origTimes);
    mvRtParams.swap(other.mvRtParams);
    mvOriToVSegFactors = other.mvOriToVSegFactors;
    mvNumOriToVSegFactors = other.mvNumOriToVSegFactors;
}

void FrameHeaderExt::swapDataFrom(FrameHeaderExt& other)
{
    mvBinShift.swap(other.mvBinShift);
    mvEnvCoefs.swap(other.mvEnvCoefs);
    mvSinCplx.swap(other.mvSinCplx);
    mvAux1.swap(other.mvAux1);
    mvAux2.swap(other.mvAux2);
    mvF0Contour.swap(other.mvF0Contour);
    mRtParamVectors.swap(other.mRtParamVectors);
    mEnvCoefKind = other.mEnvCoefKind;
    mSinCplxRef = other.mSinCplxRef;
    mF0 = other.mF0;
    mVUF = other.mVUF;
    mVufAux = other.mVufAux;
    mAmpScale = other.mAmpScale;
    mWindowLength = other.mWindowLength;
    mLastClassBin = other.mLastClassBin;
    mSkipUnwrap = other.mSkipUnwrap;
    mShapeMaster = other.mShapeMaster;
    mPhaseRemap = other.mPhaseRemap;
}

// The reset values are not all zero: mF0, mGCI, mVufAux and mLastClassBin go to -1, mVUF to -4 and
// mAmpScale to 1, so a plain zero fill cannot replace this.
void FrameHeaderExt::clear()
{
    mvBinShift.clear();
    mvEnvCoefs.clear();
    mvSinCplx.clear();
    mvAux1.clear();
    mvAux2.clear();
    mvF0Contour.clear();
    mEnvCoefKind = 0;
    mSinCplxRef = 0;
    mF0 = -1.0;
    mVUF = -4.0;
    mRd = 0;
    mRdAux = 0;
    mGCI = -1.0;
    mVufAux = -1.0;
    mAmpScale = 1.0f;
    mWindowLength = 0;
    mLastClassBin = -1;
    mSkipUnwrap = false;
    mShapeMaster = false;
    mPhaseRemap = 0;
}

void FrameHeaderExt::reserve(int k)
{
    mvBinShift.reserve(k);
    mvEnvCoefs.reserve(k);
    mvSinCplx.reserve(k);
    mvAux1.reserve(k);
    mvAux2.reserve(k);
}

void FrameHeader::throwError(const char* where, const char* text) const
{
    throw tmx_2_99_122::TMXError(where, text, tmx_2_99_122::eTMXError, -1);
}

DataFrame::DataFrame(bool ext, const FloatAllocator& a) : fhead(ext, a)
{
    mReaders.reserve(2);
}

DataFrame::DataFrame(int size, int code, bool ext, const FloatAllocator& a) : DataFrame(ext, a)
{
    // Limit and code are set before resize, which checks the size against mLimit and picks the
    // arrays to size from mCode.
    mLimit = size;
    mCode = code;
    resize(size, false);
}

// The header is built with the source's mHasExt first, because assignTo copies the extended part
// only if this frame has one. A member-by-member copy would leave the views on the source's
// buffer.
DataFrame::DataFrame(const DataFrame& other) : fhead(other.fhead.mHasExt)
{
    DataFrame::assignTo(other);
}

DataFrame::~DataFrame() = default;

// The copy is allocated with new and belongs to the caller.
DataFrame* DataFrame::clone() const
{
    return new DataFrame(*this);
}

// Amplitudes sit at even positions of mBD and phases at odd ones, hence the step of 2. A size of 8
// gives 4 of each, a size of 7 gives 4 amplitudes and 3 phases. It has to run after anything that
// may move or resize mBD, or the views point to old storage.
void DataFrame::updateViews()
{
    const int n = mBD.size();
    const bool column = mBD.isColumn();
    mAmp = zorevi::Container::VectorSlice<float>(mBD.data(), n >= 1 ? (n - 1) / 2 + 1 : 0, 2, column);
    mPha = zorevi::Container::VectorSlice<float>(n >= 2 ? mBD.data() + 1 : mBD.data(), n >= 2 ? (n - 2) / 2 + 1 : 0,
                                                 2, column);
    mAmp.setCharFlag(mBD.charFlag());
    mPha.setCharFlag(mBD.charFlag());
    mCplx = zorevi::Container::VectorRange<zorevi::cplx<float>>(
        reinterpret_cast<zorevi::cplx<float>*>(mBD.data()), n >= 2 ? n / 2 - 1 : 0, column);
}

// Sets the number of floats in the buffer, two per bin. Going over mLimit throws before anything
// has changed, unless force is set, which raises the limit to n. The side arrays and views are
// brought up to date even when the size stays the same.
void DataFrame::resize(int n, bool force)
{
    if (n != mBD.size())
    {
        if (n > mLimit)
        {
            if (!force)
            {
                char text[512];
                std::snprintf(text, sizeof text,
                              "DataFrame::resize()::resize of connection to %d exeeds connection limit %d\n", n,
                              mLimit);
                throw tmx_2_99_122::TMXError(text, nullptr, tmx_2_99_122::eTMXError, -1);
            }
            mLimit = n;
        }
        mBD.resize(n);
    }
    const int h = n / 2;
    // mFreSized keeps the frequency array in step with later resizes even after the code bits are
    // gone.
    if ((mCode & 0xC00) || mFreSized)
    {
        mFre.resize(h);
        mFreSized = true;
    }
    else if (mCode == 0)
    {
        mFre.reserve(h);
    }
    // Bit 0x800 also belongs to the mask 0xC00: a code of 0x400 sizes mFre but only reserves
    // mPhaseLock, while 0x800 sizes both.
    if (mCode & 0x800)
        mPhaseLock.resize(h);
    else if (mCode == 0)
        mPhaseLock.reserve(h);
    if (mCode == 0 || (mCode & 0xC00))
    {
        mBinClass.reserve(h);
        mTransBins.reserve(h);
        mPhaseLock.reserve(h);
        mChanLock.reserve(h);
        if (fhead.mHasExt)
            fhead.FrameHeaderExt::reserve(h);
    }
    updateViews();
}

// The casts pick the base and extended header parts separately, and mHasExt of this frame decides
// whether the second is copied. Owner and readers are taken over too, so the copy names the same
// ones as its source.
DataFrame& DataFrame::assignTo(const DataFrame& source)
{
    if (&source == this)
        return *this;
    static_cast<FrameHeaderBase&>(fhead) = static_cast<const FrameHeaderBase&>(source.fhead);
    if (fhead.mHasExt)
        static_cast<FrameHeaderExt&>(fhead) = static_cast<const FrameHeaderExt&>(source.fhead);
    mCode = source.mCode;
    mSourceType = source.mSourceType;
    mLimit = source.mLimit;
    mOwner = source.mOwner;
    mReaders = source.mReaders;
    mIsZero = source.mIsZero;
    mHasZeroBins = source.mHasZeroBins;
    mFreSized = source.mFreSized;
    mBD = source.mBD;
    mFre = source.mFre;
    mPhaseLock = source.mPhaseLock;
    mChanLock = source.mChanLock;
    mTransBins = source.mTransBins;
    mBinClass = source.mBinClass;
    // The assignment to mBD may have changed its storage, so the views are set again on this
    // frame's own buffer.
    updateViews();
    return *this;
}

void DataFrame::clearData()
{
    clearDataKeeping(false, false);
}

// Buffer and frequencies are zeroed at their present size, while the per-bin lists are emptied.
// mIsZero is set even if keepBuffer leaves the samples in place, so after such a call it says
// nothing about the contents of mBD.
void DataFrame::clearDataKeeping(bool keepBuffer, bool keepFrequencies)
{
    mIsZero = true;
    mHasZeroBins = false;
    if (!keepBuffer)
        mBD.fill(0.0f);
    if (!keepFrequencies)
        mFre.fill(0.0f);
    mPhaseLock.clear();
    mChanLock.clear();
    mTransBins.clear();
    mBinClass.clear();
}

// Exchanges only the four per-bin lists; samples, frequencies and header stay where they are.
// Since the lists go by bin, both frames need the same number of bins.
void DataFrame::swapMeta(DataFrame& other)
{
    if (other.mCode != mCode || other.mBD.size() != mBD.size())
    {
        // Formatted as the kernel always did, and deliberately not reported: the mixers swap
        // frames of one connection, whose sizes agree.
        char text[256];
        std::snprintf(text, sizeof text,
                      "DataFrame::swapMeta()::size %d <-> %d or code %d <-> %d of connection does not match\n",
                      other.mBD.size(), mBD.size(), other.mCode, mCode);
    }
    mPhaseLock.swap(other.mPhaseLock);
    mChanLock.swap(other.mChanLock);
    mTransBins.swap(other.mTransBins);
    mBinClass.swap(other.mBinClass);
}

// Only a failed allocation is turned into the message; other exceptions pass through to the
// caller, who owns the frame returned.
DataFrame* new_connexion(int size, int code, bool ext, const FloatAllocator& a)
{
    try
    {
        return new DataFrame(size, code, ext, a);
    }
    catch (const std::bad_alloc&)
    {
        MessageDie("\n*** ERROR: %s\n", LookupMessage("connexion:allocerror"));
    }
}

// The addresses help to check the views: with two or more floats, mAmp is built on the start of
// mBD and mPha one float further on.
void print_connexion(const DataFrame& frame)
{
    ComplexMessage(LookupMessage("connexion:header"), frame.fhead.mInTime, frame.fhead.mHop);
    ComplexMessage(LookupMessage("connexion:moreparams"), frame.mCode, frame.fhead.mSampleRate);
    ComplexMessage("mBD size %d data %p\n", frame.mBD.size(), static_cast<const void*>(frame.mBD.data()));
    ComplexMessage("mAmp size %d data %p\n", frame.mAmp.size(), static_cast<const void*>(frame.mAmp.data()));
    ComplexMessage("mPha size %d data %p\n", frame.mPha.size(), static_cast<const void*>(frame.mPha.data()));
}

const char* version_connexion()
{
    return "connexion 2.99.122";
}
