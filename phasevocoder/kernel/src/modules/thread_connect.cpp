/*
 * Joins two threads of one chain by exchanging two frames instead of copying samples. The giving
 * side calls run(true) once its frame is filled, the taking side run(false) when it wants the next
 * one, and whichever arrives second performs the exchange. The counters, the end marker and the
 * exchange are guarded by the mutex. After stopBlocking neither side waits any longer.
 */
#include "modules/thread_connect.h"

#include <new>
#include <utility>

#include "tmx/exceptions.h"
#include "tmx/messages.h"

ModuleID ThreadConnect::mThreadConnectID;

ThreadConnect::ThreadConnect(Globals* g, const char* name, std::int32_t channel, std::int32_t track)
    : Module(g, name, kModuleThreadConnect, channel, track) {
    mSex = kRoleBi;
}

ThreadConnect* new_threadconnector(Globals* g, std::int32_t channel, std::int32_t track) {
    try {
        return new ThreadConnect(g, "thread connector module", channel, track);
    } catch (const std::bad_alloc& e) {
        MessageDie(LookupMessage("general:bad_alloc"), "new_thread_connect", e.what());
    }
}

DataFrame* ThreadConnect::connect(DataFrame* frame) {
    delete mOut;
    // The clone is the second frame of the pair; it must match the first in class, or run refuses
    // the exchange.
    mOut = frame->clone();
    mOut->mOwner = this;
    mOut->mReaders.clear();  // the clone's readers connect to it later
    return Module::connect(frame);
}

void ThreadConnect::print() {
    ComplexMessage("\n%s\n", LookupMessage("patch:thread_connect_modtype"));
}

void ThreadConnect::startBlocking() {
    std::lock_guard<std::mutex> lock(mutex);
    takenCount = 0;
    givenCount = 0;
    endPending = false;
    blocking.store(true);
}

void ThreadConnect::stopBlocking(bool endOfStream) {
    std::lock_guard<std::mutex> lock(mutex);
    if (endOfStream) endPending = true;
    // Changed under the mutex, so a side about to wait cannot miss it; the notification then
    // releases a side already waiting.
    blocking.store(false);
    takenCount = 0;
    givenCount = 0;
    cond.notify_all();
}

// The caller must hold the mutex. Afterwards the readers see the filled frame, and the giving
// module writes into the one they have finished with.
void ThreadConnect::handOver() {
    DataFrame* a = mIn;   // just filled by the giving side
    DataFrame* b = mOut;  // last read by the taking side
    b->fhead.origTimes = a->fhead.origTimes;
    b->fhead.mSegEndTime = a->fhead.mSegEndTime;
    mOut = a;
    mIn = b;
    std::swap(a->mReaders, b->mReaders);
    std::swap(a->mOwner, b->mOwner);
    for (Module* r : a->mReaders) {
        // Must precede the change of mIn below, since it recognises an in-place module by its old
        // input.
        if (r->mOut == r->mIn) r->mOut = a;  // an in-place module
        r->mIn = a;
    }
    if (mHeaderSink) {
        if (a->fhead.mEndOfStream)
            mHeaderSink->origTimes.resize(0);
        else
            *mHeaderSink = a->fhead;
    }
    if (b->mOwner) b->mOwner->mOut = b;
    // Marks both frames at the end, so that a later non-blocking give returns the end without
    // another exchange.
    b->fhead.mEndOfStream = a->fhead.mEndOfStream;
}

std::int32_t ThreadConnect::takerResult() {
    if (endPending) mOut->fhead.mEndOfStream = true;
    return mOut->fhead.mEndOfStream ? kRunEnd : kRunDelivered;
}

std::int32_t ThreadConnect::run(bool giving) {
    if (mIn->mFrameClass != mOut->mFrameClass) {
        CreateMessageString(mScratch,
                            "ThreadConnector::run::error cannot handle inhomogenous frame types in_right %d and out %d \n",
                            mIn->mFrameClass, mOut->mFrameClass);
        throw tmx_2_99_122::InternalError(mScratch, -1);
    }
    std::unique_lock<std::mutex> lock(mutex);
    if (blocking.load()) {
        if (giving) {
            // Read before the exchange or the wait, after which mIn may be the other frame.
            const std::int32_t result = mIn->fhead.mEndOfStream ? kRunEnd : kRunDelivered;
            ++givenCount;
            // Equal counts mean that the taker is already waiting: taken 1, given 0 becomes 1 and
            // 1, and this side exchanges the frames.
            if (takenCount == givenCount) {
                handOver();
                cond.notify_all();
            } else if (takenCount < givenCount) {
                // The test is >= because the taker may already have come back for its next frame
                // before this thread wakes.
                cond.wait(lock, [&] { return !blocking.load() || takenCount >= givenCount; });
            }
            return result;
        }
        ++takenCount;
        if (takenCount == givenCount) {
            handOver();
            cond.notify_all();
        } else if (givenCount < takenCount) {
            cond.wait(lock, [&] { return !blocking.load() || givenCount >= takenCount; });
        }
        return takerResult();
    }
    if (giving) {
        // The taking side has torn down: the giving side exchanges frames alone.
        if (mIn->fhead.mEndOfStream && mOut->fhead.mEndOfStream) return kRunEnd;
        handOver();
        // After the exchange, mOut is the frame just given, so its flag is this side's result.
        return mOut->fhead.mEndOfStream ? kRunEnd : kRunDelivered;
    }
    return takerResult();
}
