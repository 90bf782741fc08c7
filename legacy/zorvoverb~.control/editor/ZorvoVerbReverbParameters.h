#pragma once
// The twenty reverberation parameters the editor edits, numbered 0..19: the number is the one the
// editor's listeners receive and the Max side sends as a keyword (gain, decay times, crossover
// frequencies, early and cluster time structure, modal density, air absorption, infinite decay).

namespace legacy {
namespace zorvogui {

struct ZorvoVerbReverbParameters {
    enum Index {
        kGain = 0, kTr0, kTrl, kTrm, kTrh, kFl, kFh, kEarlyMin, kEarlyMax, kEarlyDistr, kEarlyShape, kEarlyWidth,
        kClusterMin, kClusterMax, kClusterDistr, kReverbStart, kModalDensity, kAirAbsorption, kInfinite,
        kAirFrequency, kCount
    };

    float gain = 0.0f;        // dB
    float tr0 = 1.995f;       // s
    float trl = 1.0f;         // factor of tr0 below fl
    float trm = 1.0f;         // factor of tr0 between fl and fh
    float trh = 0.5f;         // factor of tr0 above fh
    float fl = 250.0f;        // Hz
    float fh = 8000.0f;       // Hz
    float earlyMin = 22.22f;  // ms
    float earlyMax = 39.71f;  // ms
    float earlyDistr = 0.5f;
    float earlyShape = 0.5f;
    float earlyWidth = 30.0f;  // degrees
    float clusterMin = 42.47f;  // ms
    float clusterMax = 105.64f;  // ms
    float clusterDistr = 0.5f;
    float reverbStart = 95.37f;  // ms
    float modalDensity = 0.86f;
    bool airAbsorption = true;
    bool infinite = false;
    float airFrequency = 10000.0f;  // Hz

    // The float field of a parameter; nullptr for the two switches and indexes outside 0..19.
    float* Value(int index) {
        switch (index) {
        case kGain: return &gain;
        case kTr0: return &tr0;
        case kTrl: return &trl;
        case kTrm: return &trm;
        case kTrh: return &trh;
        case kFl: return &fl;
        case kFh: return &fh;
        case kEarlyMin: return &earlyMin;
        case kEarlyMax: return &earlyMax;
        case kEarlyDistr: return &earlyDistr;
        case kEarlyShape: return &earlyShape;
        case kEarlyWidth: return &earlyWidth;
        case kClusterMin: return &clusterMin;
        case kClusterMax: return &clusterMax;
        case kClusterDistr: return &clusterDistr;
        case kReverbStart: return &reverbStart;
        case kModalDensity: return &modalDensity;
        case kAirFrequency: return &airFrequency;
        default: return nullptr;
        }
    }
    const float* Value(int index) const { return const_cast<ZorvoVerbReverbParameters*>(this)->Value(index); }
};

}  // namespace zorvogui
}  // namespace legacy
