// Puts text on the system clipboard.
#pragma once

#include "common/ZspString.h"

namespace zsp
{

class SystemClipboard
{
public:
    // Replaces the clipboard's text; every failure is swallowed.
    static void CopyTextToClipboard(String const& text);
};

} // namespace zsp
