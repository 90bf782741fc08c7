// The Win32 window calls of the older GUI externals, on Linux: a window is a JUCE top-level
// window with the system's title bar on the X display. Sizes and positions are Win32's: the
// window's outer size includes the Win32 frame (5 pixels wide, 22 high in the dialog class the
// externals use), so the area left for the content is the size minus that frame. Main thread
// (JUCE's message thread) only.
#pragma once

#include <cstdint>

using HWND = struct Win32Window*;
using DWORD = std::uint32_t;
using BOOL = int;
using HINSTANCE = void*;
using HMENU = void*;
using LPVOID = void*;
using LPCSTR = const char*;

constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;
// The frame a Win32 dialog-class window adds around its client area, in pixels.
constexpr int kWin32FrameWidth = 5;
constexpr int kWin32FrameHeight = 22;

// A class atom as a class name (the dialog class is atom 0x8002).
inline LPCSTR MAKEINTATOM(std::uint16_t atom) { return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(atom)); }

// Null when no window can be made (no X display). WS_VISIBLE shows the window at once; the close
// box hides it. The parent, menu, instance and parameter are not used.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter);
BOOL ShowWindow(HWND window, int command);
BOOL SetWindowTextA(HWND window, LPCSTR text);
BOOL DestroyWindow(HWND window);

// Linux additions: the native handle under which a component is added to the desktop as a child
// (juce::Component::addToDesktop), the window's title, position, content size and visibility,
// and whether a window can be made at all.
void* Win32GetNativeHandle(HWND window);
const char* Win32GetWindowTitle(HWND window);
bool Win32GetWindowBounds(HWND window, int& x, int& y, int& contentWidth, int& contentHeight);
bool Win32IsWindowVisible(HWND window);
bool Win32IsDisplayAvailable();
