/*
 * Sets up and tears down the kernel instance, builds the window bank of each input track and picks
 * the oversampling in force. The constructor prepares the empty length lists and default break
 * points that initWindows relies on. initWindows then turns the shortest and longest window of a
 * track into a logarithmic series of lengths and sets that track's ready flag last, so that later
 * callers return without taking the lock.
 */
#include "globals/globals.h"

#include <cmath>
#include <new>

#include "tmx/exceptions.h"
#include "tmx/messages.h"

// Defaults for builds without the classes: nothing of theirs can have been handed over then.
__attribute__((weak)) void deletePeakSLInfo2(PeakSLInfo2<float>* info) {
    // Null is an ordinary argument: initWindows fills peakInfos with null slots and the destructor
    // passes every slot here.
    if (info)
        ComplexWarning("\n*** WARNING: %s\n", "a peak information object is left behind (its class is not linked)");
}
__attribute__((weak)) void TransferListDeleter::operator()(std::vector<APTransfer>* list) const {
    if (list) ComplexWarning("\n*** WARNING: %s\n", "a transfer list is left behind (its class is not linked)");
}

// The length lists must exist before initWindows, which dereferences them unchecked. Pointing
// osControl at the instance's own parts stays valid because Globals cannot be copied.
Globals::Globals(int n, const char* name) : P_handle(n, name) {
    osControl.parts = &parts;
    breakPoints.initBPdefaults();
    windowLengths[0] = std::make_shared<std::vector<int>>();
    windowLengths[1] = std::make_shared<std::vector<int>>();
}

Globals::~Globals() {
    for (auto& track : peakInfos)
        for (PeakSLInfo2<float>*& info : track) {
            deletePeakSLInfo2(info);
            info = nullptr;
        }
}

namespace {
// Raises value by one when its parity differs from reference, so 301 against 1000 gives 302. A
// value no greater than reference never ends above it.
int withParityOf(int value, int reference) {
    return ((value ^ reference) & 1) ? value + 1 : value;
}
}  // namespace

void Globals::initWindows(int track, double sampleRate) {
    const int t = track == 0 ? 0 : 1;
    // The acquire load pairs with the release store at the end: a thread that sees true also sees
    // the finished bank.
    if (windowsReady[t].load(std::memory_order_acquire)) return;
    std::unique_lock<std::mutex> lock(windowMutex[t]);
    // Another thread may have built the bank while this one waited; the mutex already orders the
    // data, so relaxed is enough.
    if (windowsReady[t].load(std::memory_order_relaxed)) return;

    const BPTypeE type = t == 0 ? BP_WINDOW1 : BP_WINDOW2;
    // Window lengths, and the FFT sizes and frames built on them, are held in int: a longer
    // window is refused rather than wrapped into some other length.
    const double largest = breakPoints.readBPmaxval(type) * sampleRate;
    // Compared while still a double, because lround and the cast to int could not hold every
    // larger value.
    if (largest > kMaxWindowSamples)
        throw tmx_2_99_122::ParameterError("Globals::initWindows", "window size of more than 2^30 samples requested", -1);
    const int maxLength = static_cast<int>(std::lround(largest));
    int minLength = static_cast<int>(std::lround(breakPoints.readBPminval(type) * sampleRate));
    if (maxLength < 2) throw tmx_2_99_122::ParameterError("Globals::initWindows", "window size of less then a sample requested", -1);
    // Parity is matched before the test below: a minimum of 1 becomes 2 and passes with an even
    // maximum, but stays 1 and is refused with an odd one.
    minLength = withParityOf(minLength, maxLength);
    if (minLength < 2) throw tmx_2_99_122::ParameterError("Globals::initWindows", "window size of less then a sample requested", -1);

    const int steps = windowLengthSteps[t] > 0 ? windowLengthSteps[t] : 1;
    maxWindowLength[t] = maxLength;
    minWindowLength[t] = minLength;
    // Equal steps in the logarithm give equal ratios: 256 to 1024 in 2 steps yields 256, 512,
    // 1024.
    const float step = (std::log(static_cast<float>(maxLength)) - std::log(static_cast<float>(minLength))) /
                       static_cast<float>(steps);
    windowLengthStep[t] = step;
    const int count = minLength < maxLength ? steps + 1 : 1;
    const std::string& name = (t == 1 ? analysis2 : analysis1).windowName;
    try {
        std::vector<SWindow>& bank = windowBank[t];
        bank.assign(static_cast<std::size_t>(count), SWindow());
        peakInfos[t].resize(static_cast<std::size_t>(count), nullptr);
        // An attempt that threw leaves the flag false, so the next call must start from an empty
        // list.
        windowLengths[t]->clear();
        const float logMin = std::log(static_cast<float>(minLength));
        for (int i = 1; i <= count; ++i) {
            int length = static_cast<int>(std::lround(std::exp(logMin + static_cast<float>(i - 1) * step)));
            if (length > maxLength) length = maxLength;
            length = withParityOf(length, maxLength);
            windowLengths[t]->push_back(length);
            SWindow& w = bank[static_cast<std::size_t>(i - 1)];
            // Without a window name the window keeps its own default shape (hanning).
            if (name.empty())
                w.init(length, 0.f);
            else
                w.init(name.c_str(), length, 0.f);
        }
    } catch (const std::bad_alloc& e) {
        // Released first so that nothing run by MessageDie can block on this track's mutex.
        lock.unlock();
        MessageDie(LookupMessage("general:bad_alloc"), "initWindows", e.what());
    }
    windowsReady[t].store(true, std::memory_order_release);
}

void Globals::OSControl::useStartOS() {
    if (parts && parts->size() >= 2)
        throw tmx_2_99_122::InternalError(
            "useStartOS called for a setup with multiple patches. This is not supported\n", -1);
    // A start value of -1 (not given) or equal to the standard one leaves the flag alone.
    if (startOversampling > 0 && startOversampling != oversampling) useStandardOversampling = false;
    if (synthStartOversampling > 0 && synthStartOversampling != synthOversampling) useStandardSynthOversampling = false;
}

double Globals::OSControl::synthesisOversampling(bool shapeInvariant) const {
    const double value = useStandardSynthOversampling ? synthOversampling : synthStartOversampling;
    if (value > 0) return value;
    return shapeInvariant ? 6.0 : 7.0;
}
