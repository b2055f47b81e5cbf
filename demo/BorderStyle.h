// BorderStyle: a Qt window's border as the form border-style enumeration
// the SendEnum of the destinations page shows.
#pragma once

#include <quillmar/rtl/TypeInfo.h>

class QWidget;

namespace quillmar::demo {

QUILLMAR_ENUM(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin)

// Frameless: bsNone; a tool window: bsSizeToolWin, or bsToolWindow when its
// size is fixed; a dialog: bsDialog; otherwise bsSizeable, or bsSingle when
// the size is fixed.
TFormBorderStyle BorderStyleOf(const QWidget& Window);

}  // namespace quillmar::demo
