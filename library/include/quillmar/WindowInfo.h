// WindowInfo: windows by their handle, for the window report and for
// screenshots.
//
// A window handle is the native window id of the window system (an X11
// window id fits 32 bits). The core library cannot look windows up itself:
// a toolkit module (the Qt module) installs the sources below, and
// SendWindowHandle and SendScreenShot ask them on the sending thread.
//
//   SendWindowHandle  Wnd 0, no window-info source, or a source answering
//                     nullopt: the error "SendWindowHandle Error: Not a
//                     valid HWND (<Msg>)"; else the report of the answer.
//   SendScreenShot    Wnd 0, no screenshot source, or a source answering
//                     nothing (no such window, a grab the window system
//                     refused): the error "SendScreenShot Error: Not a
//                     valid HWND (<Msg>)"; else the PNG image it gave.
//
// Style and ExStyle carry the design's window-style bits (the constants
// below); a source sets those its window system has a counterpart for.
#pragma once

#include <quillmar/rtl/Types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace quillmar {

struct TWindowInfo {
  std::string Caption;    // at most 254 characters are reported
  TRect Rect;             // screen coordinates, frame included
  std::string ClassName;  // at most 254 characters are reported
  std::int32_t UserData = 0;
  std::uint32_t Style = 0;    // WS_* bits
  std::uint32_t ExStyle = 0;  // WS_EX_* bits
};

// Called on the sending thread; may throw (the exception reaches the
// caller of the send) but must not log. nullopt: Wnd names no window.
using TWindowInfoSource = std::optional<TWindowInfo> (*)(std::uint32_t Wnd);
// The screen area that window Wnd covers, frame included, as a complete PNG
// file; empty when there is no such window or no image could be taken.
using TScreenShotSource = std::string (*)(std::uint32_t Wnd);

// Install a source (null: none). Any thread may install or read; a send
// already asking the previous source finishes with it.
void SetWindowInfoSource(TWindowInfoSource Source) noexcept;
TWindowInfoSource WindowInfoSource() noexcept;
void SetScreenShotSource(TScreenShotSource Source) noexcept;
TScreenShotSource ScreenShotSource() noexcept;

// Window style bits.
inline constexpr std::uint32_t WS_OVERLAPPED = 0x00000000;
inline constexpr std::uint32_t WS_POPUP = 0x80000000;
inline constexpr std::uint32_t WS_CHILD = 0x40000000;
inline constexpr std::uint32_t WS_MINIMIZE = 0x20000000;
inline constexpr std::uint32_t WS_VISIBLE = 0x10000000;
inline constexpr std::uint32_t WS_DISABLED = 0x08000000;
inline constexpr std::uint32_t WS_CLIPSIBLINGS = 0x04000000;
inline constexpr std::uint32_t WS_CLIPCHILDREN = 0x02000000;
inline constexpr std::uint32_t WS_MAXIMIZE = 0x01000000;
inline constexpr std::uint32_t WS_CAPTION = 0x00C00000;
inline constexpr std::uint32_t WS_BORDER = 0x00800000;
inline constexpr std::uint32_t WS_DLGFRAME = 0x00400000;
inline constexpr std::uint32_t WS_VSCROLL = 0x00200000;
inline constexpr std::uint32_t WS_HSCROLL = 0x00100000;
inline constexpr std::uint32_t WS_SYSMENU = 0x00080000;
inline constexpr std::uint32_t WS_THICKFRAME = 0x00040000;
inline constexpr std::uint32_t WS_GROUP = 0x00020000;
inline constexpr std::uint32_t WS_TABSTOP = 0x00010000;
inline constexpr std::uint32_t WS_MINIMIZEBOX = 0x00020000;
inline constexpr std::uint32_t WS_MAXIMIZEBOX = 0x00010000;
inline constexpr std::uint32_t WS_OVERLAPPEDWINDOW = 0x00CF0000;
inline constexpr std::uint32_t WS_POPUPWINDOW = 0x80880000;

// Extended window style bits.
inline constexpr std::uint32_t WS_EX_DLGMODALFRAME = 0x00000001;
inline constexpr std::uint32_t WS_EX_NOPARENTNOTIFY = 0x00000004;
inline constexpr std::uint32_t WS_EX_TOPMOST = 0x00000008;
inline constexpr std::uint32_t WS_EX_ACCEPTFILES = 0x00000010;
inline constexpr std::uint32_t WS_EX_TRANSPARENT = 0x00000020;
inline constexpr std::uint32_t WS_EX_MDICHILD = 0x00000040;
inline constexpr std::uint32_t WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr std::uint32_t WS_EX_WINDOWEDGE = 0x00000100;
inline constexpr std::uint32_t WS_EX_CLIENTEDGE = 0x00000200;
inline constexpr std::uint32_t WS_EX_CONTEXTHELP = 0x00000400;
inline constexpr std::uint32_t WS_EX_RIGHT = 0x00001000;
inline constexpr std::uint32_t WS_EX_RTLREADING = 0x00002000;
inline constexpr std::uint32_t WS_EX_LEFTSCROLLBAR = 0x00004000;
inline constexpr std::uint32_t WS_EX_CONTROLPARENT = 0x00010000;
inline constexpr std::uint32_t WS_EX_STATICEDGE = 0x00020000;
inline constexpr std::uint32_t WS_EX_OVERLAPPEDWINDOW = 0x00000300;
inline constexpr std::uint32_t WS_EX_PALETTEWINDOW = 0x00000188;

}  // namespace quillmar
