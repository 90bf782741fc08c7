#include "ZorvoMaxJuceRuntime.h"

#include <juce_events/juce_events.h>

namespace legacy {

namespace {

struct ZorvoMaxJuceShutdownProbe : juce::DeletedAtShutdown {};

// Made after JUCE's static objects, so destroyed before them at exit: the timer thread has
// stopped when they go. JUCE's list of the objects it deletes at shutdown is a static made on
// first use: made here first (by a probe), it outlives this object.
struct ZorvoMaxJuceShutdownAtExit {
    ZorvoMaxJuceShutdownAtExit() {
        delete new ZorvoMaxJuceShutdownProbe();
        juce::initialiseJuce_GUI();
    }
    ~ZorvoMaxJuceShutdownAtExit() { juce::shutdownJuce_GUI(); }
    ZorvoMaxJuceShutdownAtExit(const ZorvoMaxJuceShutdownAtExit&) = delete;
    ZorvoMaxJuceShutdownAtExit& operator=(const ZorvoMaxJuceShutdownAtExit&) = delete;
};

}  // namespace

void zorvomax_start_juce_runtime() {
    static const ZorvoMaxJuceShutdownAtExit runtime;
    juce::initialiseJuce_GUI();  // a runtime shut down since (by a test) starts again; else nothing
}

}  // namespace legacy
