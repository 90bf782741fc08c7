/*
 * Supplies envelope parameters for a given time, either from a text file of timed entries or from
 * vectors carried in a frame header. fct_init picks the source from the text it is given and, for
 * a file, reads the first entries. From then on mPrev and mNext hold the two entries around the
 * current time, fct_read shifts them one entry forward, and fct_interpol leaves the result in
 * mCur. File offsets noted by record allow a return to an earlier time. The free functions hide
 * the difference between entries made of pairs and of triples.
 */
#include "envelope/env_params.h"

#include "params/parameter_handler.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"
#include "util/paramfile.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace tmx_internal
{
namespace
{

// The largest number of pairs or triples an entry may declare: the count comes from the file.
constexpr int kMaxEnvEntryGroups = 1 << 16;

// The result takes the length and orientation of b, and places missing from a count as zero. With
// ta = 0, tb = 2 and t = 0.5, b weighs 0.25 and a 0.75. ta and tb must differ, since their
// distance is the divisor.
void interpolateVector(zorevi::Container::ZorEVIVectorDC<float>& out, const zorevi::Container::ZorEVIVectorDC<float>& a,
                       const zorevi::Container::ZorEVIVectorDC<float>& b, double ta, double tb, double t)
{
    const int n = b.size();
    out.resize(n);
    out.setColumn(b.isColumn());
    const double span = tb - ta;
    for (int k = 0; k < n; ++k)
    {
        const double av = k < a.size() ? a[k] : 0.0;
        out[k] = static_cast<float>(b[k] * (t - ta) / span + av * (tb - t) / span);
    }
}

void copySlot(zorevi::Container::ZorEVIVectorDC<float>& out, const float* values, int m)
{
    out.assign(values, values + m);
}

// Serves for every malformed entry: a group count out of range, too many values, or a file that
// ends too early.
[[noreturn]] void incompleteEntry(const char* where)
{
    throw tmx_2_99_122::ParameterFileError(where, LookupMessage("envelope-warp:incomplete_entry"), -1);
}

} // namespace

void FBpf_Distortion::resize(int n)
{
    mSourceFreq.resize(n);
    mTargetFreq.resize(n);
}

void FBpf_Distortion::reserve(int n)
{
    mSourceFreq.reserve(n);
    mTargetFreq.reserve(n);
}

void FBpf_Distortion::interpolate(const FBpf_Distortion& a, const FBpf_Distortion& b, double t)
{
    interpolateVector(mSourceFreq, a.mSourceFreq, b.mSourceFreq, a.mTime, b.mTime, t);
    interpolateVector(mTargetFreq, a.mTargetFreq, b.mTargetFreq, a.mTime, b.mTime, t);
}

void FBpf_Distortion::read_rtparam_vector(const zorevi::Container::MultiArray<float>& vectors, int slot)
{
    // fct_interpol passes -1 when the header names no usable slot, and the set is then emptied
    // rather than left with old points.
    if (slot < 0 || slot >= vectors.size())
    {
        resize(0);
        return;
    }
    const auto values = vectors[slot];
    const int count = values.size();
    if (count % 2 != 0)
        throw tmx_2_99_122::InternalError("FBpf_Distortion::number of breakpoints has to be even", -1);
    // A slot vector holds all source frequencies, then all targets: {100, 200, 110, 220} maps 100
    // to 110 and 200 to 220. File entries instead list pair after pair.
    const int m = count / 2;
    copySlot(mSourceFreq, values.data(), m);
    copySlot(mTargetFreq, values.data() + m, m);
}

int envEntryWidth(const FBpf_Distortion&) { return 2; }
int envEntryWidth(const FBpf_DynScale&) { return 3; }
int envSetSize(const FBpf_Distortion& set) { return set.mSourceFreq.size(); }
int envSetSize(const FBpf_DynScale& set) { return set.mFreq.size(); }

// Takes the i-th number of a file entry, in which sources and targets alternate. The set must
// already have its full size, as nothing grows here.
void envStoreValue(FBpf_Distortion& set, int i, float v)
{
    (i % 2 == 0 ? set.mSourceFreq : set.mTargetFreq)[i / 2] = v;
}

void envStoreValue(FBpf_DynScale& set, int i, float v)
{
    // Numbers come in triples: i = 7 has remainder 1 and quotient 2, so it is stored in
    // mScaleAbove[2].
    auto& vec = i % 3 == 0 ? set.mFreq : i % 3 == 1 ? set.mScaleAbove : set.mScaleBelow;
    vec[i / 3] = v;
}

void envInterpolate(FBpf_Distortion& out, const FBpf_Distortion& a, const FBpf_Distortion& b, double t)
{
    out.interpolate(a, b, t);
}

void envInterpolate(FBpf_DynScale& out, const FBpf_DynScale& a, const FBpf_DynScale& b, double t)
{
    interpolateVector(out.mFreq, a.mFreq, b.mFreq, a.mTime, b.mTime, t);
    interpolateVector(out.mScaleAbove, a.mScaleAbove, b.mScaleAbove, a.mTime, b.mTime, t);
    interpolateVector(out.mScaleBelow, a.mScaleBelow, b.mScaleBelow, a.mTime, b.mTime, t);
}

void envReadRtSlot(FBpf_Distortion& set, const zorevi::Container::MultiArray<float>& vectors, int slot)
{
    set.read_rtparam_vector(vectors, slot);
}

void envReserveRtTable(FBpf_Distortion& set)
{
    // Makes room during fct_init for the slot vectors that fct_interpol later copies into mCur.
    set.reserve(kEnvRtTablePoints + 1);
}

void envReserveRtTable(FBpf_DynScale& set)
{
    set.mFreq.reserve(kEnvRtTablePoints + 1);
    set.mScaleAbove.reserve(kEnvRtTablePoints + 1);
    set.mScaleBelow.reserve(kEnvRtTablePoints + 1);
}

void envReadRtSlot(FBpf_DynScale& set, const zorevi::Container::MultiArray<float>& vectors, int slot)
{
    if (slot < 0 || slot >= vectors.size())
    {
        set.resize(0);
        return;
    }
    const auto values = vectors[slot];
    const int count = values.size();
    if (count % 3 != 0)
        throw tmx_2_99_122::InternalError(
            "FBpf_DynScale::number of parameters of scaling vector has to be a multiple of 3", -1);
    // As with pairs, the slot vector is laid out by kind: m frequencies, then m scales above, then
    // m scales below.
    const int m = count / 3;
    copySlot(set.mFreq, values.data(), m);
    copySlot(set.mScaleAbove, values.data() + m, m);
    copySlot(set.mScaleBelow, values.data() + 2 * m, m);
}

template <class T>
EnvManipParamsBase<T>::EnvManipParamsBase(RtValues* rtValues, int track, Globals* globals)
    : mPrev(globals), mCur(globals), mNext(globals), mRtValues(rtValues), mTrack(track)
{
}

template <class T>
EnvManipParamsBase<T>::~EnvManipParamsBase()
{
    // The object owns the file opened by fct_init and keeps it open for its whole life, as entries
    // are read on demand.
    if (mFile)
        std::fclose(mFile);
}

template <class T>
void EnvManipParamsBase<T>::record(std::int64_t position, double time)
{
    // A negative position means that offsets are not being stored or that the file cannot seek.
    if (position < 0)
        return;
    // A rewind reads the recorded entries again: keep each offset once.
    if (mPositions.empty() || (!(time < mPositions.back().second) && position > mPositions.back().first))
        mPositions.emplace_back(position, time);
}

template <class T>
int EnvManipParamsBase<T>::fct_init(const char* text, bool storePositions)
{
    if (!text)
    {
        mName.clear();
        return 0;
    }
    mName = text;
    const std::size_t len = mName.size();
    // Text such as "@3@" names a real-time slot; everything else is opened as a file. A lone "@"
    // is both first and last character, so it gets this far and is refused below.
    if (len > 0 && mName.front() == '@' && mName.back() == '@')
    {
        if (len == 1)
            throw tmx_2_99_122::InternalError("tmx::EnvDistortFreqParams:: parameter position missing in real time "
                                              "control parameter for envelope distortion\n",
                                              -1);
        const long slot = std::strtol(mName.c_str() + 1, nullptr, 10);
        if (slot > tmx_2_99_122::kMaxRealTimeSlot)
            throw tmx_2_99_122::ParameterError("tmx::EnvDistortFreqParams:: ",
                                               "real time control parameter position beyond 65535\n", -1);
        // Parsing stops at the closing "@", and a negative number is treated as slot 0.
        mRtPos = static_cast<int>(std::max(0L, slot));
        envReserveRtTable(mCur);
        if (mRtValues && mRtValues->size() < mRtPos + 1)
        {
            const int old = mRtValues->size();
            mRtValues->resize(mRtPos + 1);
            // The loop starts at the old size, so only the added places are set to NaN.
            for (int i = old; i <= mRtPos; ++i)
                (*mRtValues)[i] = std::numeric_limits<double>::quiet_NaN();
        }
        return 1;
    }
    mFile = openParamFile(text, outside::formats::KernelParameters);
    if (!mFile)
        throw tmx_2_99_122::ParameterFileError("EnvDistortFreqParams::fct_init",
                                               LookupMessage("envelope-warp:paramfileempty"), -1);
    mSeekable = !file_is_pipe(mFile);
    const char* first = next_line2(mFile, mLine);
    if (!first)
        throw tmx_2_99_122::ParameterFileError("EnvDistortFreqParams::fct_init",
                                               LookupMessage("envelope-warp:paramfileempty"), -1);
    const char* cursor = first;
    int n = 0;
    next_number(&cursor, &n, NUM_INT, true);
    // The limit bounds the memory a file can ask for and keeps width times count small: at most 3
    // · 65536 = 196608 values.
    if (n < 0 || n > kMaxEnvEntryGroups)
        incompleteEntry("EnvDistortFreqParams::fct_init ");
    mEntry = n;
    mCur.resize(n);
    mEof = false;
    mStorePositions = storePositions;
    // Right after the count line, this offset is the start of the first entry, the place to which
    // fct_interpol rewinds.
    const std::int64_t firstPos = mPositions.empty() && mSeekable && storePositions ? std::ftell(mFile) : -1;
    mPrev.mTime = kEnvParamNoTime;
    const bool savedStore = mStorePositions;
    mStorePositions = false; // the first entry's position is the one after the first line
    const int got = fct_read();
    mStorePositions = savedStore;
    if (got == -1)
        incompleteEntry("EnvDistortFreqParams::fct_init ");
    // The offset was taken before the read, but the time that belongs to it is known only now.
    record(firstPos, mNext.mTime);
    // If the first entry already applies at time 0, a second read moves it to mPrev and puts the
    // following one in mNext. Otherwise mPrev becomes a copy of the first entry, so that times
    // before it find the same values on both sides.
    if (mNext.mTime <= 0)
        fct_read();
    else
    {
        mPrev = mNext;
        mPrev.mTime = kEnvParamNoTime;
    }
    return 1;
}

template <class T>
int EnvManipParamsBase<T>::fct_read()
{
    // Taken before any line is read, so that seeking to it later reads this same entry again.
    const std::int64_t position = mSeekable && mStorePositions ? (mFile ? std::ftell(mFile) : 0) : -1;
    // The shift happens even if no further entry follows; mPrev then holds the last entry, and its
    // time stays in mNext as well.
    mPrev = mNext;
    mNext.resize(mEntry);
    const int needed = envEntryWidth(mNext) * mEntry;
    int count = 0;
    bool holdsNumber = false;
    while (true)
    {
        const char* line = mFile ? next_line2(mFile, mLine) : nullptr;
        if (!line)
        {
            // The end of the file is normal between entries, but an error once an entry has begun.
            if (holdsNumber)
                incompleteEntry("EnvDistortFreqParams::fct_read ");
            mEof = true;
            return -1;
        }
        const char* cursor = line;
        double value = 0;
        if (!next_number(&cursor, &value, NUM_DOUBLE, false))
            continue;
        mNext.mTime = value;
        holdsNumber = true;
        while (next_number(&cursor, &value, NUM_DOUBLE, false))
        {
            // Checked before storing, because the vectors in mNext have room for exactly this many
            // values.
            if (count >= needed)
                incompleteEntry("EnvDistortFreqParams::fct_read ");
            envStoreValue(mNext, count++, static_cast<float>(value));
        }
        if (count == needed)
        {
            record(position, mNext.mTime);
            return 1;
        }
    }
}

template <class T>
int EnvManipParamsBase<T>::fct_interpol(const FrameHeader& header, double t)
{
    if (!header.mHasExt)
        header.throwError("EnvDistortFreqParams<FBPF>::fct_interpol", "cannot retrieve extended header info\n");
    if (mRtPos >= 0)
    {
        // The lookup has two steps: the header value at mRtPos, rounded, is the index of the
        // vector to read. A value of 2.0 selects vector 2, while NaN or a missing value gives -1
        // and so an empty set.
        const double slotValue = mRtPos < header.mvRtParams.size() ? header.mvRtParams[mRtPos] : -1.0;
        const int slot = std::isfinite(slotValue) ? static_cast<int>(std::nearbyint(slotValue)) : -1;
        envReadRtSlot(mCur, header.mRtParamVectors, slot);
    }
    else if (mFile)
    {
        // mCur was computed for this very time by the last call, so nothing needs to be read.
        if (t == mCur.mTime)
            return 1;
        if (t < mPrev.mTime)
        {
            if (mPositions.empty())
                throw tmx_2_99_122::InternalError(
                    "EnvDistortFreqParams::fct_interpol:: no position info available cannot seek backwards\n", -1);
            if (mSeekable && std::fseek(mFile, static_cast<long>(mPositions.front().first), SEEK_SET) == 0)
                mEof = false;
            // Two reads refill both entries after the seek: the first puts the first entry in
            // mNext, the second moves it to mPrev. The loop below then goes forward to t.
            fct_read();
            fct_read();
        }
        // A large step in time may pass several entries, so reading goes on until mNext is no
        // longer before t or the file ends.
        while (t > mNext.mTime && !mEof)
            fct_read();
        // Outside the two entries the nearer one is held, so the last entry applies to all later
        // times. Entries with equal times also end here, which keeps the divisor in the
        // interpolation above zero.
        if (t <= mPrev.mTime)
            mCur = mPrev;
        else if (t >= mNext.mTime || !(mNext.mTime - mPrev.mTime > 0))
            mCur = mNext;
        else
            envInterpolate(mCur, mPrev, mNext, t);
    }
    // Replaces the entry time that a copy brings along; the early return above compares against
    // this value.
    mCur.mTime = t;
    return 1;
}

// The member functions are defined in this source file, so these two lines provide them for the
// parameter sets used elsewhere.
template class EnvManipParamsBase<FBpf_Distortion>;
template class EnvManipParamsBase<FBpf_DynScale>;

} // namespace tmx_internal
