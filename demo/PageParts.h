// PageParts: the parts every page of the window has: a bold title 19
// pixels high at the top, the description filling the middle (with room
// beside it for the page's own controls) and a strip of buttons below.
#pragma once

#include <QString>

class QHBoxLayout;
class QPushButton;
class QTextEdit;
class QWidget;

namespace quillmar::demo {

struct TPageParts {
  QWidget* Page = nullptr;
  QTextEdit* Description = nullptr;
  QHBoxLayout* Middle = nullptr;  // the description, then the page's controls
  QHBoxLayout* Bottom = nullptr;  // the buttons, right-aligned
};

// A page named Name ("tab" and its area) with the title Title ("&" shows
// as itself); its title label is "lbl" and the area, its description "rtf"
// and the area.
TPageParts MakePage(const char* Name, const QString& Title);
// A push button named Name at the end of the page's button strip.
QPushButton* AddButton(const TPageParts& Parts, const char* Name, const QString& Caption);

}  // namespace quillmar::demo
