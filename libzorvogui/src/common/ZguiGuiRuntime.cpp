/*
 * Asks JUCE for its message manager without creating one.
 */
#include "common/ZguiGuiRuntime.h"

namespace zgui
{

bool IsGuiRuntimeStarted() noexcept { return juce::MessageManager::getInstanceWithoutCreating() != nullptr; }

} // namespace zgui
