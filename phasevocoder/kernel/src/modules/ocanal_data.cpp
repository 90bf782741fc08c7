/*
 * Ends a channel's chain by turning arriving frames into tagged records on the output queue held
 * by Globals. connect() looks at the module that writes the input and fills the pools likely to be
 * needed; run() then picks the record type frame by frame, from the whole-frame mode, the extended
 * header, the output format and the frame's representation, in that order. record() finds storage
 * and push() appends it. Neither of them locks, so run() holds outputQueueMutex around both, and
 * reset() takes the same mutex.
 */
#include "modules/ocanal_data.h"

#include <algorithm>
#include <mutex>

#include "globals/globals.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"

using namespace tmx_2_99_122;

namespace {
// Records made in advance for each pool that connect() fills. A pool that runs dry is no error:
// record() then allocates.
constexpr int kPrefill = 10;
}  // namespace

Ocanal_Data_Mem::Ocanal_Data_Mem(Globals* g, std::int32_t channel) : Module(g, "ocanal-mem module", kModuleOutput, channel, 0) {
    mSex = kRoleSink;
}

Ocanal_Data_Mem* new_ocanal_data_mem(Globals* g, std::int32_t channel) {
    auto* m = new Ocanal_Data_Mem(g, channel);
    // Set here and not in the constructor, so a module built directly does not announce memory
    // output.
    g->memoryOutput = true;
    return m;
}

DataFrame* Ocanal_Data_Mem::connect(DataFrame* in) {
    Module::connect(in);
    Globals* g = mGlobals;
    g->outputSampleRate = in->fhead.mSampleRate;
    // Only the last channel raises the flag: with two channels, connecting channel 1 does it and
    // channel 0 does not.
    if (mChannel == g->channelCount - 1) g->dataOutput = true;
    const int limit = in->mLimit;
    // A frame without an owner counts as having no kind and falls through to the general pools
    // below, unless whole frames are wanted.
    const std::int32_t writer = in->mOwner ? in->mOwner->mType : kModuleNoKind;
    if (writer == kModuleRawFft) {
        // All bits of eMULTI_REP must be set, because run() chooses the FFT record by the same
        // full comparison.
        if ((in->mCode & eMULTI_REP) != eMULTI_REP)
            throw LogicError("Ocanal_Data_Mem::connect::left connection indicates writer FFT but does not have mCode eMULTI_REP",
                             eLogicError, -1);
        for (int i = 0; i < kPrefill; ++i) fftFramePool.push_back(new FftFrameTagged(limit));
    } else if (g->wholeFrameOutput) {
        for (int i = 0; i < kPrefill; ++i) dataFramePool.push_back(new DataFrameTagged(limit));
    } else if (writer == 258) {
        for (int i = 0; i < kPrefill; ++i) f0Pool.push_back(new F0InfoTagged());
    } else {
        // For other writers the record type is known only when a frame arrives, so several pools
        // are filled. F0 records are left out and are allocated on demand.
        for (int i = 0; i < kPrefill; ++i) {
            auto* a = new AmPhFrSpecInfoTagged();
            // A frame of limit floats holds limit / 2 bins, for example 513 for a limit of 1026.
            // Reserving them now spares run() the growth.
            a->amplitudes.reserve(static_cast<std::size_t>(limit / 2));
            a->frequencies.reserve(static_cast<std::size_t>(limit / 2));
            a->phases.reserve(static_cast<std::size_t>(limit / 2));
            amPhFrPool.push_back(a);
            auto* c = new ComplexSpecInfoTagged();
            c->bins.reserve(static_cast<std::size_t>(limit / 2));
            complexSpecPool.push_back(c);
            auto* t = new TransientInfoTagged();
            // Tests the same mode bit that run() checks before it fills regions. The matrix ends
            // with zero rows, so a new record reports no regions.
            if (g->transientOutputMode & 4) t->info.regions.resize(limit / 4, 2), t->info.regions.resize(0, 2);
            transientPool.push_back(t);
            formantPool.push_back(new FormantInfoTagged());
            vufPool.push_back(new VufInfoTagged());
        }
    }
    return in;
}

// Storage is sought in the queue's recycled records first, then in the pool, and is allocated
// last. The caller must hold outputQueueMutex, and must overwrite the old contents, as a recycled
// record still carries its previous values.
template <class R, class Make>
R* Ocanal_Data_Mem::record(Pool<R>& pool, std::uint32_t tag, Make make, bool& fromSpare) {
    fromSpare = false;
    if (IODataTag** spare = mGlobals->outputQueue.lockFirstSpare()) {
        fromSpare = true;
        // Whole-frame records are checked by their dynamic type and a mismatch throws. For the
        // others the tag is compared, and the static_cast below relies on each record type setting
        // its own tag in its constructor.
        if (tag == 8) {
            auto* r = dynamic_cast<R*>(*spare);
            if (!r) {
                throw InternalError("tmx::ocanal-data-mem::run:: mismatch in internal output queue, did not find a DataFrame\n", -1);
            }
            return r;
        }
        if (!*spare || (*spare)->tag != tag) MessageDie("ocanal-data-mem:wrong tag in list\n");
        return static_cast<R*>(*spare);
    }
    if (!pool.empty()) return pool.takeFront();
    return make();
}

void Ocanal_Data_Mem::push(IODataTag* r) {
    mGlobals->outputQueue.push_back(r);
}

// Joins neighbouring transient peaks into frequency ranges in two passes: the first counts the
// ranges to size the matrix, the second fills in their edges.
void Ocanal_Data_Mem::transientRegions(const DataFrameAna& f, ExtTransientInfoStorage& s) const {
    const int N = f.mPeakBins.size();
    const int positions = f.mRegionBounds2.size();
    const int A = f.mAmp.size();
    // Hz per bin, with A bins spanning 0 to half the sample rate: 513 bins at 48000 Hz give
    // 46.875. Fewer than two bins give 0, which avoids a division by zero.
    const double scale = A > 1 ? f.fhead.mSampleRate / (2.0 * A - 2.0) : 0.0;
    // A peak whose bin lies outside the mask counts as not transient, so it closes an open range.
    auto flag = [&](int j) {
        const int idx = f.mPeakBins[j];
        return idx >= 0 && idx < f.mTransMask.size() && static_cast<bool>(f.mTransMask[idx]);
    };
    int rows = 0;
    bool inside = false;
    for (int j = 0; j < N; ++j)
        if (flag(j) != inside) {
            // A range is counted when it closes: the flags 0 1 1 0 1 give one here, and the one
            // still open at the end is added after the loop.
            if (inside) ++rows;
            inside = !inside;
        }
    if (inside) ++rows;
    s.regions.resize(rows, 2);
    // Cleared first because the second pass also stops at the number of region bounds, so it may
    // end before all counted rows are filled.
    for (int r = 0; r < rows; ++r) s.regions(r, 0) = s.regions(r, 1) = 0.0f;
    int k = 0;
    inside = false;
    for (int j = 0; j < N && j < positions; ++j) {
        if (flag(j) == inside) continue;
        const double pos = f.mRegionBounds2[j];
        // The lower edge lies half a bin below the bound and is kept at 0 or above. With 46.875 Hz
        // per bin, a bound of 20 gives 19.5 bins, or 914.0625 Hz. Closing a range is what moves k
        // to the next row.
        if (!inside)
            s.regions(k, 0) = static_cast<float>(std::max(0.0, pos - 0.5) * scale);
        else
            s.regions(k++, 1) = static_cast<float>(std::min(static_cast<double>(A), pos + 0.5) * scale);
        inside = !inside;
    }
    // A range still open after the last usable peak has no closing change, so it ends at the last
    // bound.
    if (inside && positions > 0 && k < rows)
        s.regions(k, 1) = static_cast<float>(std::min(static_cast<double>(A), f.mRegionBounds2[positions - 1] - 0.5) * scale);
}

std::int32_t Ocanal_Data_Mem::run(bool) {
    DataFrame* F = mIn;
    // The end of the stream is reported by the return value alone; no record is queued for it.
    if (F->fhead.mEndOfStream) return kRunEnd;
    Globals* g = mGlobals;
    const int limit = F->mLimit;
    // Held until run() returns, since a record may be a spare still inside the queue and is filled
    // in place.
    std::lock_guard<std::mutex> lock(g->outputQueueMutex);
    bool spare = false;
    // Comes before the header checks, so in this mode transient, formant and F0 frames are also
    // delivered whole.
    if (g->wholeFrameOutput) {
        auto* r = record(dataFramePool, 8, [&] { return new DataFrameTagged(limit); }, spare);
        r->frame.assignTo(*F);
        push(r);
        return kRunDelivered;
    }
    FrameHeader& h = F->fhead;
    if (!h.mHasExt) h.throwError("Ocanal_Data_Mem::run", "cannot retrieve extended header info\n");
    const int n = h.mvEnvCoefs.size();
    switch (h.mEnvCoefKind) {
    case 1: {
        // Too few coefficients produce no record, yet the frame counts as delivered and the chain
        // goes on.
        if (n < 4) return kRunDelivered;
        auto* r = record(transientPool, 6, [] { return new TransientInfoTagged(); }, spare);
        ExtTransientInfoStorage& s = r->info;
        s.channel = mChannel;
        s.time = h.mSegEndTime;
        // The first two coefficients are offsets from the segment's end time: with a time of 2.0 s
        // and an offset of -0.5, the start is 1.5 s.
        s.startTime = s.time + h.mvEnvCoefs[0];
        s.endTime = s.time + h.mvEnvCoefs[1];
        s.value3 = h.mvEnvCoefs[2];
        s.value4 = h.mvEnvCoefs[3];
        // hasAnaPart() must be tested first, because it justifies the cast to DataFrameAna.
        if ((g->transientOutputMode & 4) && F->hasAnaPart()) transientRegions(static_cast<const DataFrameAna&>(*F), s);
        push(r);
        return kRunDelivered;
    }
    case 5:
        // Equals n / 3 rounded down: 7 coefficients give 28 / 12 = 2 records and the last value is
        // dropped.
        for (int i = 0; i < n * 4 / 12; ++i) {
            auto* r = record(formantPool, 3, [] { return new FormantInfoTagged(); }, spare);
            r->channel = mChannel;
            r->time = h.mInTime;
            for (int v = 0; v < 3; ++v) r->values[v] = h.mvEnvCoefs[3 * i + v];
            push(r);
        }
        return kRunDelivered;
    case 6:
        if (n < 4) return kRunDelivered;
        // Four values make one record, so 9 coefficients give 2 records and one value is left
        // over.
        for (int i = 0; i < n / 4; ++i) {
            auto* r = record(f0Pool, 2, [] { return new F0InfoTagged(); }, spare);
            r->channel = mChannel;
            r->time = h.mInTime;
            for (int v = 0; v < 4; ++v) r->values[v] = h.mvEnvCoefs[4 * i + v];
            push(r);
        }
        return kRunDelivered;
    default: break;
    }
    // Reached only when the header kind was none of those above, since those cases return by
    // themselves.
    if (g->outputFormat == 8) {
        auto* r = record(vufPool, 7, [] { return new VufInfoTagged(); }, spare);
        r->channel = mChannel;
        r->time = h.mInTime;
        r->vuf = h.mVUF < 0 ? 0.0f : static_cast<float>(h.mVUF);
        push(r);
        return kRunDelivered;
    }
    const std::int32_t kind = F->mCode & eMULTI_REP;
    // Compared for equality with the full mask, so a frame with just some of these bits goes on to
    // the branches below.
    if (kind == eMULTI_REP) {
        auto* r = record(fftFramePool, 9, [&] { return new FftFrameTagged(limit); }, spare);
        r->frame.assignTo(*F);
        push(r);
    } else if (kind == TMX_COMPLEX) {
        auto* r = record(complexSpecPool, 0, [] { return new ComplexSpecInfoTagged(); }, spare);
        r->channel = mChannel;
        r->time = h.mInTime;
        const int bins = F->mCplx.size();
        r->bins.resize(static_cast<std::size_t>(bins));
        // Real and imaginary parts alternate in mBD: bin 3 is read from positions 6 and 7. The
        // second condition stops the copy if mBD is shorter than the bins require.
        for (int i = 0; i < bins && 2 * i + 1 < F->mBD.size(); ++i) r->bins[static_cast<std::size_t>(i)] = {F->mBD[2 * i], F->mBD[2 * i + 1]};
        push(r);
    } else if (kind == AMPPHASE || kind == AMPFREQ || kind == AMPFREQPS) {
        auto* r = record(amPhFrPool, 1, [] { return new AmPhFrSpecInfoTagged(); }, spare);
        r->channel = mChannel;
        r->time = h.mInTime;
        r->isPhaseSync = kind == AMPFREQPS ? 1 : 0;
        // The three arrays are sized separately from the frame, so a quantity it lacks becomes an
        // empty array and no longer shows a recycled record's old values.
        r->amplitudes.resize(static_cast<std::size_t>(F->mAmp.size()));
        for (int i = 0; i < F->mAmp.size(); ++i) r->amplitudes[static_cast<std::size_t>(i)] = F->mAmp[i];
        r->phases.resize(static_cast<std::size_t>(F->mPha.size()));
        for (int i = 0; i < F->mPha.size(); ++i) r->phases[static_cast<std::size_t>(i)] = F->mPha[i];
        r->frequencies.resize(static_cast<std::size_t>(F->mFre.size()));
        for (int i = 0; i < F->mFre.size(); ++i) r->frequencies[static_cast<std::size_t>(i)] = F->mFre[i];
        push(r);
    }
    // A representation that matches no branch adds no record and is still reported as delivered.
    return kRunDelivered;
}

void Ocanal_Data_Mem::print() {
    // Shown in kHz: 44100 becomes 44.1.
    ComplexParamMess(LookupMessage("ocanal-data:srate"), mGlobals->outputSampleRate / 1000.0);
}

void Ocanal_Data_Mem::reset() {
    std::lock_guard<std::mutex> lock(mGlobals->outputQueueMutex);
    while (!mGlobals->outputQueue.empty()) mGlobals->outputQueue.recycleFront();
    // Reset under the same lock that empties the queue. The records were recycled and not freed,
    // so the next run() can refill them.
    mGlobals->outputFrames = 0;
}

const char* version_ocanal_data_mem() {
    return "$Id: ocanal_data.cpp 1.0 2026/12/17 zorvo $";
}
