#include "common/ZspSystemClipboard.h"
#include "common/ZspScopedAutoReleasePool.h"

#include "OsServices.h"

namespace zsp
{

void SystemClipboard::CopyTextToClipboard(String const& text)
{
    try
    {
        ScopedAutoReleasePool const pool;
        osservices::SetClipboardText(text.GetStdString());
    }
    catch (...)
    {
        // The clipboard is a convenience: losing the copy must not disturb the caller.
    }
}

} // namespace zsp
