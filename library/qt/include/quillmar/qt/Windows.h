// QuillmarQt: windows by their native handle, for the window report and
// for screenshots.
//
// A window handle is the native window id (WId; an X11 window id fits 32
// bits). A window of this process is found with QWidget::find and described
// by its widget; any other X11 window is read through xcb from the display
// Qt is on (or from $DISPLAY when Qt runs on another platform). Under
// Wayland and on the offscreen platform only this process's windows can be
// described.
//
// Own widgets:
//   Caption     the window title; for a child widget its "text" property
//               when it has one (buttons, labels, line edits)
//   Rect        screen coordinates; a window's includes its frame
//   ClassName   the QMetaObject class name ("QPushButton", "MainForm")
//   UserData    0
//   Style       WS_* bits:
//     WS_CHILD         not a window
//     WS_POPUP         Qt::Popup, Qt::ToolTip, Qt::SplashScreen windows, and
//                      windows with Qt::FramelessWindowHint
//     WS_VISIBLE       isVisible()
//     WS_DISABLED      !isEnabled()
//     WS_MINIMIZE      Qt::WindowMinimized
//     WS_MAXIMIZE      Qt::WindowMaximized or Qt::WindowFullScreen
//     WS_CLIPSIBLINGS  every widget (Qt never paints over a sibling)
//     WS_CLIPCHILDREN  unless Qt::WA_PaintUnclipped
//     WS_CAPTION       a window with Qt::WindowTitleHint and no frameless hint
//     WS_BORDER        a popup with a frame
//     WS_SYSMENU       Qt::WindowSystemMenuHint or Qt::WindowCloseButtonHint
//     WS_THICKFRAME    a window whose size is not fixed (minimum != maximum)
//     WS_MINIMIZEBOX   a window with Qt::WindowMinimizeButtonHint
//     WS_MAXIMIZEBOX   a window with Qt::WindowMaximizeButtonHint
//     WS_VSCROLL,
//     WS_HSCROLL       a scroll area whose bar of that direction is shown
//     WS_TABSTOP       a child whose focus policy takes Tab (the bit is the
//                      maximize box's, as the report shows)
//   ExStyle     WS_EX_* bits:
//     WS_EX_DLGMODALFRAME  Qt::Dialog windows
//     WS_EX_TOPMOST        Qt::WindowStaysOnTopHint
//     WS_EX_ACCEPTFILES    acceptDrops()
//     WS_EX_TRANSPARENT    Qt::WA_TransparentForMouseEvents or
//                          Qt::WindowTransparentForInput
//     WS_EX_TOOLWINDOW     Qt::Tool windows
//     WS_EX_MDICHILD       QMdiSubWindow
//     WS_EX_WINDOWEDGE     a window with a caption
//     WS_EX_CLIENTEDGE     a QFrame drawn sunken
//     WS_EX_STATICEDGE     a QFrame drawn plain with a box or panel shape
//     WS_EX_CONTEXTHELP    Qt::WindowContextHelpButtonHint
//     WS_EX_RIGHT, WS_EX_RTLREADING,
//     WS_EX_LEFTSCROLLBAR  right-to-left layout direction
//
// Foreign X11 windows:
//   Caption     _NET_WM_NAME (UTF-8), else WM_NAME
//   Rect        the window's area on the root window, widened by
//               _NET_FRAME_EXTENTS when the window manager sets them
//   ClassName   the class part of WM_CLASS ("XTerm" of "xterm", "XTerm")
//   UserData    0
//   Style       WS_VISIBLE when mapped and viewable; WS_POPUP for an
//               override-redirect window; WS_CHILD for a window below
//               another that is not a top-level client; WS_MINIMIZE,
//               WS_MAXIMIZE from _NET_WM_STATE
//   ExStyle     WS_EX_TOPMOST from _NET_WM_STATE_ABOVE
//
// Call on the GUI thread.
#pragma once

#include <quillmar/WindowInfo.h>

#include <QWindow>

#include <cstdint>
#include <optional>

class QWidget;

namespace quillmar::qt {

// The description of window Wnd (quillmar/WindowInfo.h); nullopt when Wnd
// names no window.
std::optional<TWindowInfo> WindowInfo(WId Wnd);
TWindowInfo WindowInfo(const QWidget& Widget);

// The style bits of a widget, by the table above.
std::uint32_t WindowStyle(const QWidget& Widget);
std::uint32_t WindowExStyle(const QWidget& Widget);

// The handle of the whole desktop: the X11 root window of the display Qt
// is on; 0 where there is none.
WId DesktopWindow();

}  // namespace quillmar::qt
