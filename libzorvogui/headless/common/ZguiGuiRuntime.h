// Start of the GUI runtime. The wrapper starts it once per process and again whenever the first
// object of a class is created; it is never shut down. Headless, a start only counts.
#pragma once

namespace juce
{

void initialiseJuce_GUI();

} // namespace juce

namespace zgui::headless
{

// Number of initialiseJuce_GUI calls so far in this process.
int GetNumGuiRuntimeStarts() noexcept;

} // namespace zgui::headless
