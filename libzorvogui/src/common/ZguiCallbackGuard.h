// Button, key, command, timer and mouse callbacks run inside JUCE's event dispatch: an exception
// escaping into JUCE ends the host. Library work started from such a callback goes through
// GuardCallback, which posts a failure as an error on a console notifier (in the externals its
// listener posts to the Max console) and lets the callback return normally.
// Runs on the JUCE message thread.
#pragma once

#include "common/ZspMaxConsoleNotifier.h"
#include "common/ZspString.h"

#include <exception>
#include <utility>

namespace zgui
{

// Posts "<what>: <reason>" as an error; never throws.
void PostCallbackFailure(zsp::MaxConsoleNotifier const& notifier, char const* what, char const* reason) noexcept;

// Runs the action; true when it returned normally.
template <typename Action>
bool GuardCallback(zsp::MaxConsoleNotifier const& notifier, char const* what, Action&& action) noexcept
{
    try
    {
        std::forward<Action>(action)();
        return true;
    }
    catch (std::exception const& error)
    {
        PostCallbackFailure(notifier, what, error.what());
    }
    catch (...)
    {
        PostCallbackFailure(notifier, what, "unknown error");
    }
    return false;
}

} // namespace zgui
