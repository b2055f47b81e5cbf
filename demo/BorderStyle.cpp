/*
 * Derives the border style from the window flags and size limits. A size counts as fixed when its
 * minimum equals its maximum, and the frameless test runs first, so it outranks tool and dialog
 * types.
 */
#include "BorderStyle.h"

#include <QWidget>

namespace quillmar::demo {

TFormBorderStyle BorderStyleOf(const QWidget& Window) {
  const Qt::WindowFlags flags = Window.windowFlags();
  const bool fixed = Window.minimumSize() == Window.maximumSize();
  if (flags.testFlag(Qt::FramelessWindowHint)) return bsNone;
  if ((flags & Qt::WindowType_Mask) == Qt::Tool) return fixed ? bsToolWindow : bsSizeToolWin;
  if ((flags & Qt::WindowType_Mask) == Qt::Dialog) return bsDialog;
  return fixed ? bsSingle : bsSizeable;
}

}  // namespace quillmar::demo
