#pragma once
// ThreadConnect: the junction between two thread parts. It is the last module of the part in
// front (the giving side, run(true)) and the first of the part behind (the taking side,
// run(false)). At each hand-over it exchanges the frame the giving side has just filled with the
// frame the taking side has finished: no samples are copied. While both parts run the hand-over
// is a rendezvous (neither side gets more than one frame ahead); the side that arrives second
// performs it under the junction's mutex while the other waits inside the junction.

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "modules/module.h"

class ThreadConnect : public Module {
public:
    static ModuleID mThreadConnectID;

    ThreadConnect(Globals* g, const char* name, std::int32_t channel, std::int32_t track);
    ~ThreadConnect() override = default;

    Module* matchesType(const ModuleID& id) override { return &id == &mThreadConnectID ? this : nullptr; }
    // giving: true for the part in front, false for the part behind. -1 at the end of data, else 0.
    std::int32_t run(bool giving) override;
    void print() override;
    // Clones the frame as the junction's own output frame, then connects as every module does.
    DataFrame* connect(DataFrame* frame) override;
    bool useBlocking() const override { return blocking.load(); }

    // Thread parts: before the parts run, make the hand-over a rendezvous.
    void startBlocking();
    // Teardown of one neighbour: stop blocking and wake a waiting side. With endOfStream (the
    // giving side ends), the taking side's output frame gets the end-of-stream mark; the taking
    // side sets it itself, in its own thread, so no frame it is reading is written here.
    void stopBlocking(bool endOfStream);

    std::atomic<bool> blocking{false};
    std::int32_t takenCount = 0;
    std::int32_t givenCount = 0;

private:
    void handOver();
    // Under mutex: applies a pending end mark; the taking side's result.
    std::int32_t takerResult();

    std::mutex mutex;
    std::condition_variable cond;
    bool endPending = false;  // guarded by mutex
};

ThreadConnect* new_threadconnector(Globals* g, std::int32_t channel, std::int32_t track);
