// QMViewer: the pane that shows the selected message's details, in the
// form its content code names (see DetailsView.h): text, a table, a tree,
// a picture with zoom, a colour swatch; or why they cannot be shown.
#pragma once

#include <QPixmap>
#include <QWidget>

#include "DetailsView.h"

class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QStackedWidget;
class QTableWidget;
class QTreeWidget;

namespace quillmar::viewer {

class TDetailsPane : public QWidget {
  Q_OBJECT

 public:
  explicit TDetailsPane(QWidget* Parent = nullptr);

  void Show(const TDetailsView& View);
  void ShowNothing();
  // The caption above the details ("Properties", "cannot show ..." ...).
  QString Caption() const;
  // Zoom of pictures, 1.0 for their own size.
  void SetZoom(double Factor);
  QWidget* Current() const;
  // The widgets, for tests.
  QLabel* Picture() const noexcept { return FPicture; }
  QLabel* Swatch() const noexcept { return FSwatch; }
  QTableWidget* Table() const noexcept { return FTable; }
  QTreeWidget* Tree() const noexcept { return FTree; }
  QPlainTextEdit* TextView() const noexcept { return FText; }

 private:
  void ShowText(const QString& Text);
  void ShowRows(const TDetailsView& View);
  void ShowTree(const TDetailsView& View);
  void ShowImage(const TDetailsView& View);
  void ShowColor(const TDetailsView& View);
  void ApplyZoom();

  QLabel* FCaption;
  QStackedWidget* FStack;
  QPlainTextEdit* FText;
  QTableWidget* FTable;
  QTreeWidget* FTree;
  QScrollArea* FPictureArea;
  QLabel* FPicture;
  QWidget* FColorPage;
  QLabel* FSwatch;
  QLabel* FColorText;
  QPixmap FImage;
  double FZoom = 1.0;
};

}  // namespace quillmar::viewer
