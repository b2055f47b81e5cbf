/*
 * A tab widget whose tabs all share one fixed size and show only an icon cut from a single image
 * strip. TPageControl installs a TImageTabBar that reports its stored size as both the preferred
 * and the minimum tab size. It keeps one image index per page in FImageIndexes, parallel to the
 * tabs. SetImages may come before or after pages are added: AddPage shows an icon at once, and
 * SetImages redraws every existing tab.
 */
#include "PageControl.h"

#include <QIcon>
#include <QPixmap>

namespace quillmar::demo {

// updateGeometry makes the layout ask for the new size again; update repaints the tabs.
void TImageTabBar::SetTabSize(QSize Size) {
  FTabSize = Size;
  updateGeometry();
  update();
}

// Both hints ignore the index, so every tab gets FTabSize even when the style's own minimum is
// larger.
QSize TImageTabBar::tabSizeHint(int) const { return FTabSize; }
QSize TImageTabBar::minimumTabSizeHint(int) const { return FTabSize; }

TPageControl::TPageControl(QWidget* Parent) : QTabWidget(Parent), FTabBar(new TImageTabBar(this)) {
  setTabBar(FTabBar);
  FTabBar->setExpanding(false);
  FTabBar->setUsesScrollButtons(true);
}

void TPageControl::SetImages(const QImage& Strip, QSize Cell) {
  FStrip = Strip;
  FCell = Cell;
  setIconSize(Cell);
  for (int i = 0; i < count(); ++i) ShowImage(i);
}

void TPageControl::AddPage(QWidget* Page, int ImageIndex) {
  FImageIndexes.push_back(ImageIndex);
  // addTab appends, so index is the last entry of FImageIndexes only while every page arrives
  // through AddPage.
  const int index = addTab(Page, QString());
  setTabToolTip(index, QString());
  ShowImage(index);
}

void TPageControl::SetTabSize(QSize Size) { FTabBar->SetTabSize(Size); }
QSize TPageControl::TabSize() const { return FTabBar->TabSize(); }

void TPageControl::ShowImage(int Page) {
  const int image = FImageIndexes[Page];
  // Cell i starts i cell widths from the left: with 16-pixel cells, image 27 covers x 432 to 447,
  // just inside a strip of 28 cells, 448 pixels wide.
  const QRect cell(image * FCell.width(), 0, FCell.width(), FCell.height());
  // A negative index, no strip yet, or a cell reaching past the strip's edge clears the icon
  // instead of cutting a partial one.
  if (image < 0 || FStrip.isNull() || !FStrip.rect().contains(cell)) {
    setTabIcon(Page, QIcon());
    return;
  }
  setTabIcon(Page, QIcon(QPixmap::fromImage(FStrip.copy(cell))));
}

}  // namespace quillmar::demo
