/*
 * Copies the samples of each incoming frame into a buffer that all channels share through Globals,
 * and keeps a clipping flag and a frame count beside it. The factory checks the sample format and
 * clears this shared state, connect prepares the buffer, and run then stores one frame per call.
 * channelCount must be final before connect, since it decides which instance does the work done
 * once for all channels.
 */
#include "modules/ocanal_mem.h"

#include <cmath>
#include <memory>

#include "globals/globals.h"
#include "tmx/messages.h"

Ocanal_Mem::Ocanal_Mem(Globals* g, std::int32_t channel) : Module(g, "ocanal-mem module", kModuleOutput, channel, 0) {
    mSex = kRoleSink;
}

Ocanal_Mem* new_ocanal_mem(Globals* g, std::int32_t channel) {
    auto m = std::make_unique<Ocanal_Mem>(g, channel);
    // Each channel's creation clears the shared output again, so all instances have to exist
    // before the first run stores samples.
    g->outputBuffer.reset();
    g->outputClipped = false;
    g->outputFrames = 0;
    g->osControl.useStartOS();
    const ParametresOcanalSon& out = g->outSoundDefaults;
    if (out.samplePacking == 1 || out.sampleSize != 4)
        MessageDie("\n*** ERROR: %s\n", LookupMessage("ocanal-mem:unsupportedpacktype"));
    g->memoryOutput = true;
    return m.release();
}

// Channels count from 0: with two channels, channel 1 is the last.
bool Ocanal_Mem::isLastChannel() const {
    return mChannel + 1 == mGlobals->channelCount;
}

DataFrame* Ocanal_Mem::connect(DataFrame* in) {
    if (isLastChannel()) {
        tmx_2_99_122::TMXIOBuffer& out = mGlobals->outputBuffer;
        out.initBuffers(in->mLimit, mGlobals->channelCount);
        // One run writes at most one block's worth, which may straddle two blocks: both are made
        // here, so a run that first writes a full block (a jump of the transposition) allocates
        // nothing.
        while (out.numUsedBlocks() + out.numSpareBlocks() < 2) out.allocateFreeBuffer();
    }
    Module::connect(in);
    mGlobals->outputSampleRate = in->fhead.mSampleRate;
    return in;
}

std::int32_t Ocanal_Mem::run(bool) {
    Globals* g = mGlobals;
    if (mIn->fhead.mEndOfStream) {
        if (isLastChannel()) g->outputBuffer.setEndFlags();
        return kRunEnd;
    }
    const int length = mIn->fhead.mLength;
    // An empty frame counts as delivered and leaves the buffer, the clipping flag and the frame
    // count alone.
    if (length <= 0) return kRunDelivered;
    g->osControl.useStandardOversampling = true;
    g->osControl.useStandardSynthOversampling = true;
    const float* samples = &mIn->mBD[0];
    // The peak is measured only until a sample exceeds 1.0; a peak of exactly 1.0 does not count.
    // After that the flag stays set until a reset, so a plain copy is enough.
    if (!g->outputClipped) {
        auto f = g->outputBuffer.storeData(samples, length, mChannel, tmx_2_99_122::TMXIOBuffer::identicGetMax{});
        if (f.result() > 1.0f) g->outputClipped = true;
    } else {
        g->outputBuffer.storeData(samples, length, mChannel, tmx_2_99_122::TMXIOBuffer::identic{});
    }
    // The count is a position, not a sum: the frame's last original time in seconds, times the
    // sample rate, rounded. A time of 0.5 at 16000 Hz gives 8000.
    if (isLastChannel() && mIn->fhead.origTimes.size() > 0)
        g->outputFrames = std::llrint(mIn->fhead.origTimes[mIn->fhead.origTimes.size() - 1] * g->sampleRate);
    return kRunDelivered;
}

void Ocanal_Mem::print() {
    ComplexParamMess(LookupMessage("ocanal-son:srate"), mGlobals->outputSampleRate / 1000.0);
}

// Restores the state the factory sets up, except that memoryOutput stays as it is.
void Ocanal_Mem::reset() {
    mGlobals->outputBuffer.reset();
    mGlobals->outputClipped = false;
    mGlobals->outputFrames = 0;
    mGlobals->osControl.useStartOS();
}

const char* version_ocanalmem() {
    return "$Id: ocanal_mem.cpp 1.0 2026/12/17 zorvo $";
}
