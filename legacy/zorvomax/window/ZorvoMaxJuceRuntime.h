#pragma once
// JUCE's GUI runtime inside an older GUI external. Each external holds its own copy of JUCE, whose
// timer thread (started by the first JUCE timer, a tooltip window's for one) keeps running until
// the runtime is shut down: left running, it would use JUCE's static lock while the process's
// exit destroys it.

namespace legacy {

// Starts the runtime (its message manager belongs to Max's main thread) and arranges for it to
// be shut down at exit, before JUCE's own static objects are destroyed. Called by the class
// registration, on the main thread; later calls change nothing.
void zorvomax_start_juce_runtime();

}  // namespace legacy
