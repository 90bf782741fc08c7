/*
 * Counts runtime starts in one process-wide atomic, so concurrent calls lose no increment.
 */
#include "common/ZguiGuiRuntime.h"

#include <atomic>

namespace
{

std::atomic<int> numStarts{0};

} // namespace

namespace juce
{

void initialiseJuce_GUI() { numStarts.fetch_add(1); }

} // namespace juce

namespace zgui::headless
{

int GetNumGuiRuntimeStarts() noexcept { return numStarts.load(); }

} // namespace zgui::headless
