#pragma once
// Kernel-wide state of the synthesis modules, held by Globals: the list of the modules (index =
// channel), the amplitude-compensation table of phase randomisation and the shape delay that the
// shape-master channel publishes for the others.

#include <atomic>
#include <mutex>
#include <vector>

class Module_Synthese;

// The result of one frame's shape-delay estimate.
struct ShapeDelayInfo {
    double delay = 0;        // samples
    double secondDelay = 0;  // samples, 0 without a second candidate
    double mixWeight = 0;    // cross-fade weight of the second candidate, (0, 0.5]
    bool noShape = false;
    bool computed = false;
    bool valid = false;
    bool twoDelays = false;
    bool pending = false;

    void clearFlags() { noShape = computed = valid = twoDelays = pending = false; }
};

struct SynthesisShared {
    // Appended by the constructors (on the thread that builds the kernel).
    std::vector<Module_Synthese*> modules;

    // Amplitude compensation of phase randomisation: 101 gains (randomisation amount 0, 0.01 ... 1)
    // per overlap 2, 4, 8, 16, 32 (column-major, compTable[column * kCompRows + row]), and for
    // every power-of-two overlap up to the FFT size its full-randomisation gain. Built once, under
    // compMutex, before any module reads it; compReady (set last) lets readers skip the lock.
    static constexpr int kCompRows = 101;
    static constexpr int kCompColumns = 5;
    std::vector<float> compTable;
    std::vector<float> compOverlaps;
    std::vector<float> compFullGains;
    std::mutex compMutex;
    std::atomic<bool> compReady{false};

    // Written by the shape-master channel, read by the others in the same frame step.
    ShapeDelayInfo sharedShapeDelayInfo;
};
