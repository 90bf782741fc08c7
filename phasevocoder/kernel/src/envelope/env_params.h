// Time-varying envelope manipulation parameter sets: a frequency warping (pairs of source and
// target frequencies) and a dynamic envelope scaling (frequency, factor above and below the
// smoothed envelope), delivered for a frame's time from a parameter file of breakpoints (linear
// interpolation) or from one slot of the real-time vector parameters ("@n@").
//
// File: a first line holding n (pairs or triples per entry), then entries in increasing time,
// each a line "time v1 v2 …" with 2n (or 3n) values; an entry may continue over lines that again
// begin with a time (the last counts). "#" lines and blank lines are skipped. A line holding more
// values than its entry needs is refused as an incomplete entry. One set per envelope processor,
// used by its thread only.
#pragma once

#include "frames/connexion.h"
#include "spectral/env_scaling.h"

#include <zorevi/multiarray.h>
#include <zorevi/vector.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace tmx_internal
{

inline constexpr double kEnvParamNoTime = -4.611686018427388e18;

// A warping map: n (source, target) frequency pairs in Hz.
// Points of a real-time warp or scaling table that are stored without allocating: the host
// writes the tables and the frames read them while audio runs, so their storage is made at start
// for this many points.
constexpr int kEnvRtTablePoints = 512;

class FBpf_Distortion
{
public:
    double mTime = kEnvParamNoTime;
    zorevi::Container::ZorEVIVectorDC<float> mSourceFreq;
    zorevi::Container::ZorEVIVectorDC<float> mTargetFreq;
    int mCount = 0;

    explicit FBpf_Distortion(Globals* = nullptr) {}
    void resize(int n);
    void reserve(int n);
    // The linear interpolation between the breakpoints a and b at time t (b's length).
    void interpolate(const FBpf_Distortion& a, const FBpf_Distortion& b, double t);
    // Slot values: the m sources, then the m targets; an odd count is an InternalError.
    void read_rtparam_vector(const zorevi::Container::MultiArray<float>& vectors, int slot);
};

// The entry layout of each set type: values per group and the store of value i of an entry.
int envEntryWidth(const FBpf_Distortion&);
int envEntryWidth(const FBpf_DynScale&);
void envStoreValue(FBpf_Distortion& set, int i, float v);
void envStoreValue(FBpf_DynScale& set, int i, float v);
void envInterpolate(FBpf_Distortion& out, const FBpf_Distortion& a, const FBpf_Distortion& b, double t);
void envInterpolate(FBpf_DynScale& out, const FBpf_DynScale& a, const FBpf_DynScale& b, double t);
// Scaling slot values: m frequencies, m factors above, m below; a count that is not a multiple
// of 3 is an InternalError.
// Room in a set for a real-time table of kEnvRtTablePoints points.
void envReserveRtTable(FBpf_Distortion& set);
void envReserveRtTable(FBpf_DynScale& set);
void envReadRtSlot(FBpf_Distortion& set, const zorevi::Container::MultiArray<float>& vectors, int slot);
void envReadRtSlot(FBpf_DynScale& set, const zorevi::Container::MultiArray<float>& vectors, int slot);
int envSetSize(const FBpf_Distortion& set);
int envSetSize(const FBpf_DynScale& set);

template <class T>
class EnvManipParamsBase
{
public:
    using RtValues = zorevi::Container::ZorEVIVector<double>;

    // rtValues: the kernel's real-time parameter values (enlarged for a slot reference); may be
    // null when no slot is used.
    EnvManipParamsBase(RtValues* rtValues, int track, Globals* globals = nullptr);
    ~EnvManipParamsBase();
    EnvManipParamsBase(const EnvManipParamsBase&) = delete;
    EnvManipParamsBase& operator=(const EnvManipParamsBase&) = delete;

    // 0 for a null text (idle), 1 otherwise. Throws InternalError for "@" alone,
    // ParameterFileError for an empty file or one without a complete entry.
    int fct_init(const char* text, bool storePositions);
    // 1 when an entry was read into mNext, -1 at the end of the file.
    int fct_read();
    // mCur becomes the set valid at time t (the frame's parameter time, s) for the header's
    // real-time values. Throws TMXError 48 without the header's extended part, InternalError when
    // going back in time without recorded positions.
    int fct_interpol(const FrameHeader& header, double t);

    bool hasFile() const { return mFile != nullptr; }
    bool hasRtPos() const { return mRtPos >= 0; }

    std::string mName;
    std::FILE* mFile = nullptr;
    int mRtPos = -1;
    bool mEof = false;
    T mPrev, mCur, mNext;
    std::vector<std::pair<std::int64_t, double>> mPositions;
    bool mStorePositions = false;
    bool mSeekable = false;

private:
    void record(std::int64_t position, double time);
    RtValues* mRtValues;
    int mTrack;
    int mEntry = 0; // n: pairs or triples per entry
    std::string mLine;
};

extern template class EnvManipParamsBase<FBpf_Distortion>;
extern template class EnvManipParamsBase<FBpf_DynScale>;

} // namespace tmx_internal
