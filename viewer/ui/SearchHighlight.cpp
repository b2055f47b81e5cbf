#include "SearchHighlight.h"

#include <QApplication>
#include <QPainter>

namespace quillmar::viewer {

// The cell is drawn as usual, then the match is tinted over it: measuring
// one prefix per visible row costs far less than rich text would.
void TSearchHighlight::paint(QPainter* Painter, const QStyleOptionViewItem& Option,
                             const QModelIndex& Index) const {
  QStyledItemDelegate::paint(Painter, Option, Index);
  if (FSearch.isEmpty()) return;
  const QString text = Index.data().toString();
  const qsizetype at = text.indexOf(FSearch, 0, Qt::CaseInsensitive);
  if (at < 0) return;
  const QFontMetrics metrics(Option.font);
  const QStyle* style = Option.widget ? Option.widget->style() : QApplication::style();
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &Option, Option.widget) + 1;
  const int x = Option.rect.x() + margin + metrics.horizontalAdvance(text.left(at));
  const int width = metrics.horizontalAdvance(text.mid(at, FSearch.size()));
  Painter->fillRect(QRect(x, Option.rect.y() + 1, width, Option.rect.height() - 2),
                    QColor(255, 210, 0, 110));
}

}  // namespace quillmar::viewer
