// The seam to the windowing system for windows of other processes. CMake
// picks X11Windows.cpp where xcb is there, NoForeignWindows.cpp elsewhere.
#pragma once

#include <quillmar/qt/Windows.h>

#include <optional>

namespace quillmar::qt::detail {

// What the windowing system tells of window Wnd; nullopt when it names no
// window or no display is reachable. Texts are cut to MaxText characters.
std::optional<TWindowInfo> ForeignWindowInfo(WId Wnd, qsizetype MaxText);

// The root window of the display, 0 without one.
WId RootWindow();

}  // namespace quillmar::qt::detail
