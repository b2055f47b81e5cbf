// QMViewer: marks where the search text occurs in the list's text column.
#pragma once

#include <QStyledItemDelegate>

namespace quillmar::viewer {

class TSearchHighlight : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void SetSearch(const QString& Text) { FSearch = Text; }
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
             const QModelIndex& Index) const override;

 private:
  QString FSearch;
};

}  // namespace quillmar::viewer
