#pragma once
// Modules for the network's tests: a source that counts frames, a stage that adds one, a sink
// that records what reaches it, and a stage with a scripted list of results.

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "globals/globals.h"
#include "modules/module.h"
#include "modules/patch.h"
#include "tmx/exceptions.h"

namespace pvtest {

constexpr int kTestFrameSize = 8;

// Emits frames 0 .. count-1 (mBD[0] and mInTime = index), then the end of stream. With
// waitForInput, each frame after the first needs newInput (library-style pacing is not modelled).
class CountingSource : public Module {
public:
    CountingSource(Globals* g, int channel, int count, int track = 0)
        : Module(g, "counting source", kModuleInputNumMem, channel, track), mCount(count) {
        mOut = new DataFrame(kTestFrameSize, SIGNAL, false, FloatAllocator());
        mOut->mOwner = this;
        mSex = kRoleSource;
    }
    std::int32_t run(bool) override {
        if (mNext >= mCount) {
            mOut->fhead.mEndOfStream = true;
            return kRunEnd;
        }
        if (mNext == mThrowAt) throw tmx_2_99_122::InternalError("counting source failed", -1);
        mOut->mBD[0] = static_cast<float>(mNext);
        mOut->fhead.mInTime = mNext;
        ++mNext;
        return kRunDelivered;
    }
    int mCount;
    int mNext = 0;
    int mThrowAt = -1;
};

// Adds one to mBD[0]; passes the end of stream on. Throws at a given frame value when asked.
class AddOne : public Module {
public:
    AddOne(Globals* g, int channel, int track = 0) : Module(g, "add one", 300, channel, track) {
        mOut = new DataFrame(kTestFrameSize, SIGNAL, false, FloatAllocator());
        mOut->mOwner = this;
        mSex = kRoleBi;
    }
    std::int32_t run(bool) override {
        mOut->fhead.mEndOfStream = mIn->fhead.mEndOfStream;
        if (mIn->fhead.mEndOfStream) return kRunEnd;
        if (mThrowAt >= 0 && mIn->mBD[0] == static_cast<float>(mThrowAt)) {
            if (mThrowStd) throw std::runtime_error("standard failure");
            throw tmx_2_99_122::InternalError("add one failed", -1);
        }
        mOut->mBD[0] = mIn->mBD[0] + 1.0f;
        mOut->fhead.mInTime = mIn->fhead.mInTime;
        return kRunDelivered;
    }
    int mThrowAt = -1;
    bool mThrowStd = false;
};

// Records mBD[0] of every frame; -1 at the end of stream.
class RecordingSink : public Module {
public:
    RecordingSink(Globals* g, int channel, int track = 0) : Module(g, "recording sink", kModuleOutput, channel, track) {
        mSex = kRoleSink;
    }
    std::int32_t run(bool newInput) override {
        calls.push_back(newInput);
        if (mIn->fhead.mEndOfStream) return kRunEnd;
        values.push_back(mIn->mBD[0]);
        return kRunDelivered;
    }
    std::vector<float> values;
    std::vector<bool> calls;
};

// Returns the scripted results in turn (the last one forever), recording newInput of each call.
class Scripted : public Module {
public:
    Scripted(Globals* g, int channel, std::vector<std::int32_t> results, int track = 0)
        : Module(g, "scripted", 301, channel, track), mResults(std::move(results)) {
        mOut = new DataFrame(kTestFrameSize, SIGNAL, false, FloatAllocator());
        mOut->mOwner = this;
        mSex = kRoleBi;
    }
    std::int32_t run(bool newInput) override {
        calls.push_back(newInput);
        if (mIn && mIn->fhead.mEndOfStream) {
            mOut->fhead.mEndOfStream = true;
            return kRunEnd;
        }
        const std::size_t i = std::min(calls.size() - 1, mResults.size() - 1);
        if (mResults[i] == kRunEnd) mOut->fhead.mEndOfStream = true;
        return mResults[i];
    }
    std::vector<std::int32_t> mResults;
    std::vector<bool> calls;
};

}  // namespace pvtest
