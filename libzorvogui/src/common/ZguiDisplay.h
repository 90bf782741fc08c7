// Whether windows can be opened: an X display must be reachable. Without one, components,
// offscreen painting and OSC keep working; only windows refuse to open.
#pragma once

namespace zgui
{

// The text of the error raised when a window is asked for without a display.
inline constexpr char const* noDisplayError = "no display: windows cannot be opened";

bool IsDisplayAvailable();

} // namespace zgui
