// Qt window flags and widget states as the window report's style bits.
#include <quillmar/qt/Windows.h>

#include <QAbstractScrollArea>
#include <QFrame>
#include <QScrollBar>
#include <QWidget>

namespace quillmar::qt {
namespace {

// Popups, tooltips, splash screens and any frameless window all count as popups.
bool IsPopup(const QWidget& w) {
  const Qt::WindowType type = w.windowType();
  return type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen ||
         w.windowFlags().testFlag(Qt::FramelessWindowHint);
}

bool HasCaption(const QWidget& w) {
  return w.isWindow() && !IsPopup(w) && w.windowFlags().testFlag(Qt::WindowTitleHint);
}

std::uint32_t WindowFrameStyle(const QWidget& w) {
  const Qt::WindowFlags flags = w.windowFlags();
  std::uint32_t style = 0;
  if (IsPopup(w)) {
    style |= WS_POPUP;
    // A popup gets a border unless it is frameless.
    if (!flags.testFlag(Qt::FramelessWindowHint)) style |= WS_BORDER;
  }
  if (HasCaption(w)) style |= WS_CAPTION;
  if (flags.testFlag(Qt::WindowSystemMenuHint) || flags.testFlag(Qt::WindowCloseButtonHint))
    style |= WS_SYSMENU;
  // A window is resizable when its minimum and maximum sizes differ; a window fixed at 300x200 for
  // both gets no thick frame.
  if (w.minimumSize() != w.maximumSize()) style |= WS_THICKFRAME;
  if (flags.testFlag(Qt::WindowMinimizeButtonHint)) style |= WS_MINIMIZEBOX;
  if (flags.testFlag(Qt::WindowMaximizeButtonHint)) style |= WS_MAXIMIZEBOX;
  const Qt::WindowStates states = w.windowState();
  if (states.testFlag(Qt::WindowMinimized)) style |= WS_MINIMIZE;
  // Full screen is reported as maximised.
  if (states.testFlag(Qt::WindowMaximized) || states.testFlag(Qt::WindowFullScreen))
    style |= WS_MAXIMIZE;
  return style;
}

std::uint32_t ChildStyle(const QWidget& w) {
  std::uint32_t style = WS_CHILD;
  // Tests the TabFocus bit, which StrongFocus and WheelFocus also carry.
  if (w.focusPolicy() & Qt::TabFocus) style |= WS_TABSTOP;
  return style;
}

std::uint32_t ScrollBarStyle(const QWidget& w) {
  // Only scroll areas contribute, and only their visible scroll bars.
  const auto* area = qobject_cast<const QAbstractScrollArea*>(&w);
  if (area == nullptr) return 0;
  std::uint32_t style = 0;
  if (area->verticalScrollBar()->isVisible()) style |= WS_VSCROLL;
  if (area->horizontalScrollBar()->isVisible()) style |= WS_HSCROLL;
  return style;
}

std::uint32_t FrameExStyle(const QWidget& w) {
  const auto* frame = qobject_cast<const QFrame*>(&w);
  if (frame == nullptr || frame->frameShape() == QFrame::NoFrame) return 0;
  // A sunken shadow gives the client edge whatever the frame shape.
  if (frame->frameShadow() == QFrame::Sunken) return WS_EX_CLIENTEDGE;
  const QFrame::Shape shape = frame->frameShape();
  // A plain box, panel or styled panel gives the static edge; raised frames and other shapes give
  // none.
  if (frame->frameShadow() == QFrame::Plain &&
      (shape == QFrame::Box || shape == QFrame::Panel || shape == QFrame::StyledPanel))
    return WS_EX_STATICEDGE;
  return 0;
}

}  // namespace

std::uint32_t WindowStyle(const QWidget& Widget) {
  // Top-level windows take frame style bits, and other widgets take child bits.
  std::uint32_t style = Widget.isWindow() ? WindowFrameStyle(Widget) : ChildStyle(Widget);
  style |= WS_CLIPSIBLINGS | ScrollBarStyle(Widget);
  // Children are clipped unless the widget paints unclipped.
  if (!Widget.testAttribute(Qt::WA_PaintUnclipped)) style |= WS_CLIPCHILDREN;
  if (Widget.isVisible()) style |= WS_VISIBLE;
  if (!Widget.isEnabled()) style |= WS_DISABLED;
  return style;
}

std::uint32_t WindowExStyle(const QWidget& Widget) {
  const Qt::WindowFlags flags = Widget.windowFlags();
  std::uint32_t ex = FrameExStyle(Widget);
  if (Widget.isWindow()) {
    if (Widget.windowType() == Qt::Dialog) ex |= WS_EX_DLGMODALFRAME;
    if (Widget.windowType() == Qt::Tool) ex |= WS_EX_TOOLWINDOW;
    if (flags.testFlag(Qt::WindowStaysOnTopHint)) ex |= WS_EX_TOPMOST;
    if (flags.testFlag(Qt::WindowContextHelpButtonHint)) ex |= WS_EX_CONTEXTHELP;
    if (HasCaption(Widget)) ex |= WS_EX_WINDOWEDGE;
  }
  if (Widget.acceptDrops()) ex |= WS_EX_ACCEPTFILES;
  if (Widget.testAttribute(Qt::WA_TransparentForMouseEvents) ||
      flags.testFlag(Qt::WindowTransparentForInput))
    ex |= WS_EX_TRANSPARENT;
  // Recognised by class name through the meta-object.
  if (Widget.inherits("QMdiSubWindow")) ex |= WS_EX_MDICHILD;
  // A right-to-left layout sets all three reading-direction bits together.
  if (Widget.layoutDirection() == Qt::RightToLeft)
    ex |= WS_EX_RIGHT | WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR;
  return ex;
}

}  // namespace quillmar::qt
