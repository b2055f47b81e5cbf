// PageControl: the window's tab widget, whose tabs show only an image.
//
// Every tab has the same size, set with SetTabSize (the design's tabs are
// 50 x 24 pixels, below the style's minimum), and shows the image of its
// page from the image list, or nothing; tabs have no text and no tool tip.
#pragma once

#include <QImage>
#include <QSize>
#include <QTabBar>
#include <QTabWidget>

#include <vector>

namespace quillmar::demo {

class TImageTabBar : public QTabBar {
  Q_OBJECT

 public:
  using QTabBar::QTabBar;
  void SetTabSize(QSize Size);
  QSize TabSize() const noexcept { return FTabSize; }

 protected:
  QSize tabSizeHint(int Index) const override;
  QSize minimumTabSizeHint(int Index) const override;

 private:
  QSize FTabSize{50, 24};
};

class TPageControl : public QTabWidget {
  Q_OBJECT

 public:
  explicit TPageControl(QWidget* Parent = nullptr);

  // The image list: cells of Cell size, left to right, in one strip.
  void SetImages(const QImage& Strip, QSize Cell);
  // Adds Page with image ImageIndex of the list (-1: none).
  void AddPage(QWidget* Page, int ImageIndex);
  void SetTabSize(QSize Size);
  QSize TabSize() const;
  // The image index each page was given, in page order.
  const std::vector<int>& ImageIndexes() const noexcept { return FImageIndexes; }

 private:
  void ShowImage(int Page);

  TImageTabBar* FTabBar;
  QImage FStrip;
  QSize FCell;
  std::vector<int> FImageIndexes;
};

}  // namespace quillmar::demo
