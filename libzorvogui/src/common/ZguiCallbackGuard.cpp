#include "common/ZguiCallbackGuard.h"


namespace zgui
{

void PostCallbackFailure(zsp::MaxConsoleNotifier const& notifier, char const* what, char const* reason) noexcept
{
    try
    {
        notifier.SendError(zsp::String(what) + zsp::String(": ") + zsp::String(reason));
    }
    catch (...)
    {
        // Posting failed too (out of memory): nothing more can be said.
    }
}

} // namespace zgui
