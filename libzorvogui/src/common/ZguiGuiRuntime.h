// Start of JUCE's GUI runtime (its message manager) inside a host: the Max wrapper calls
// juce::initialiseJuce_GUI once per process and again whenever the first object of a class is
// created; further calls change nothing. Hosts never shut it down; its singletons stay reachable
// until the process ends.
#pragma once

#include <juce_events/juce_events.h>

namespace zgui
{

// True once the runtime was started in this process.
bool IsGuiRuntimeStarted() noexcept;

} // namespace zgui
