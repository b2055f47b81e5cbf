/*
 * Shows one message's decoded details on a stack of pages, one per form: plain text, a table, a
 * tree, a scrollable picture or a colour swatch. Show picks the page and the caption from the
 * view's kind, using the view's title when it has one. Each helper fills its page and makes it
 * current, so the caption and the visible page change together. The zoom factor is kept across
 * pictures and applied whenever a picture is shown or the zoom changes.
 */
#include "DetailsPane.h"

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <vector>

namespace quillmar::viewer {

namespace {

QString FromUtf8(const std::string& Text) { return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size())); }

QColor RoleColor(TNodeRole Role) {
  switch (Role) {
    case TNodeRole::nrElement: return QColor(0x1F, 0x4E, 0xA0);
    case TNodeRole::nrAttribute: return QColor(0x9C, 0x4A, 0x00);
    case TNodeRole::nrComment: return QColor(0x5A, 0x8A, 0x5A);
    case TNodeRole::nrDeclaration: return QColor(0x80, 0x80, 0x80);
    default: return QColor(0x20, 0x20, 0x20);
  }
}

// Elements, comments and declarations get their markup brackets back, so an element "item" shows
// as "<item>"; other roles show their text as it is.
QString RoleText(const TTreeNode& Node) {
  switch (Node.Role) {
    case TNodeRole::nrElement: return QLatin1Char('<') + FromUtf8(Node.Text) + QLatin1Char('>');
    case TNodeRole::nrComment: return QStringLiteral("<!-- ") + FromUtf8(Node.Text) + QStringLiteral(" -->");
    case TNodeRole::nrDeclaration: return QStringLiteral("<?") + FromUtf8(Node.Text) + QStringLiteral("?>");
    default: return FromUtf8(Node.Text);
  }
}

}  // namespace

TDetailsPane::TDetailsPane(QWidget* Parent)
    : QWidget(Parent),
      FCaption(new QLabel(this)),
      FStack(new QStackedWidget(this)),
      FText(new QPlainTextEdit(this)),
      FTable(new QTableWidget(this)),
      FTree(new QTreeWidget(this)),
      FPictureArea(new QScrollArea(this)),
      FPicture(new QLabel),
      FColorPage(new QWidget(this)),
      FSwatch(new QLabel(FColorPage)),
      FColorText(new QLabel(FColorPage)) {
  FText->setReadOnly(true);
  FText->setLineWrapMode(QPlainTextEdit::NoWrap);
  FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FTable->verticalHeader()->setVisible(false);
  // Every row gets the font's line height plus four pixels.
  FTable->verticalHeader()->setDefaultSectionSize(FTable->fontMetrics().height() + 4);
  FTable->horizontalHeader()->setStretchLastSection(true);
  FTree->setHeaderHidden(true);
  FTree->setUniformRowHeights(true);
  FPictureArea->setWidget(FPicture);
  FPictureArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  FSwatch->setFixedSize(96, 96);
  // Without an auto-filled background, the palette colour that ShowColor sets would not be
  // painted.
  FSwatch->setAutoFillBackground(true);
  FColorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* colorLayout = new QVBoxLayout(FColorPage);
  colorLayout->addWidget(FSwatch);
  colorLayout->addWidget(FColorText);
  colorLayout->addStretch();
  for (QWidget* page : {static_cast<QWidget*>(FText), static_cast<QWidget*>(FTable),
                        static_cast<QWidget*>(FTree), static_cast<QWidget*>(FPictureArea), FColorPage}) {
    FStack->addWidget(page);
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FCaption);
  layout->addWidget(FStack, 1);
  ShowNothing();
}

void TDetailsPane::ShowNothing() {
  FCaption->setText(tr("No details"));
  ShowText({});
}

QString TDetailsPane::Caption() const { return FCaption->text(); }
QWidget* TDetailsPane::Current() const { return FStack->currentWidget(); }

void TDetailsPane::Show(const TDetailsView& View) {
  QString caption = FromUtf8(View.Title);
  // An empty title falls back to the kind's default caption.
  const auto titled = [&](const QString& Default) { return caption.isEmpty() ? Default : caption; };
  switch (View.Kind) {
    case TDetailsKind::dkEmpty:
      ShowNothing();
      return;
    case TDetailsKind::dkCannotShow:
      // The reason the details cannot be shown is both the caption and the text of the page.
      caption = FromUtf8(View.Text);
      ShowText(caption);
      break;
    case TDetailsKind::dkText:
      caption = titled(tr("Text"));
      ShowText(FromUtf8(View.Text));
      break;
    case TDetailsKind::dkProperties:
    case TDetailsKind::dkTable:
    case TDetailsKind::dkHex:
    case TDetailsKind::dkLines: {
      static const char* const kTitles[] = {"Properties", "Table", "Hex dump", "Lines"};
      const int which = View.Kind == TDetailsKind::dkProperties ? 0
                        : View.Kind == TDetailsKind::dkTable    ? 1
                        : View.Kind == TDetailsKind::dkHex      ? 2
                                                                : 3;
      caption = titled(tr(kTitles[which]));
      ShowRows(View);
      break;
    }
    case TDetailsKind::dkTree:
    case TDetailsKind::dkXml:
      caption = titled(View.Kind == TDetailsKind::dkXml ? tr("XML") : tr("Tree"));
      ShowTree(View);
      break;
    case TDetailsKind::dkImage:
      ShowImage(View);
      // ShowImage leaves FImage null when the bytes do not decode as PNG, so this branch shows the
      // reason on the text page instead.
      if (FImage.isNull()) {
        caption = tr("cannot show the image: the PNG data does not decode");
        ShowText(caption);
      } else {
        caption = tr("PNG image, %1 x %2").arg(FImage.width()).arg(FImage.height());
      }
      break;
    case TDetailsKind::dkColor:
      caption = tr("Colour");
      ShowColor(View);
      break;
  }
  // dkEmpty returned above, so the "No details" caption never gets this suffix.
  if (View.Truncated) caption += tr(" (the rest left out)");
  FCaption->setText(caption);
}

void TDetailsPane::ShowText(const QString& Text) {
  FText->setPlainText(Text);
  FStack->setCurrentWidget(FText);
}

void TDetailsPane::ShowRows(const TDetailsView& View) {
  FTable->clear();
  // With no header the table has a single column; otherwise it has one column per header entry.
  // Cells of a row beyond that count are left out.
  const std::size_t columns = View.Header.empty() ? 1 : View.Header.size();
  FTable->setColumnCount(static_cast<int>(columns));
  FTable->setRowCount(static_cast<int>(View.Rows.size()));
  QStringList header;
  for (const std::string& h : View.Header) header << FromUtf8(h);
  FTable->setHorizontalHeaderLabels(header);
  FTable->horizontalHeader()->setVisible(!View.Header.empty());
  const QFont fixed(QStringLiteral("DejaVu Sans Mono"));
  for (std::size_t r = 0; r < View.Rows.size(); ++r) {
    for (std::size_t c = 0; c < View.Rows[r].size() && c < columns; ++c) {
      auto* item = new QTableWidgetItem(FromUtf8(View.Rows[r][c]));
      // Hex dumps use a monospace font so that their columns of bytes line up.
      if (View.Kind == TDetailsKind::dkHex) item->setFont(fixed);
      FTable->setItem(static_cast<int>(r), static_cast<int>(c), item);
    }
  }
  FTable->resizeColumnsToContents();
  FStack->setCurrentWidget(FTable);
}

void TDetailsPane::ShowTree(const TDetailsView& View) {
  FTree->clear();
  std::vector<QTreeWidgetItem*> parents;  // the last item at each depth
  for (const TTreeNode& node : View.Nodes) {
    const auto depth = static_cast<std::size_t>(node.Depth);
    // parents holds the chain of last items from the root, one per depth, and cutting it to the
    // node's depth leaves the node's parent at its back. Depths 0, 1, 2, 1 put the second depth-1
    // node under the first node again. A jump from depth 0 to depth 3 attaches the node to the
    // deepest item there is.
    parents.resize(std::min(parents.size(), depth));
    auto* item = parents.empty() ? new QTreeWidgetItem(FTree) : new QTreeWidgetItem(parents.back());
    item->setText(0, RoleText(node));
    item->setForeground(0, RoleColor(node.Role));
    parents.push_back(item);
  }
  FTree->expandAll();
  FStack->setCurrentWidget(FTree);
}

void TDetailsPane::ShowImage(const TDetailsView& View) {
  // FImage is cleared first so that a failed decode leaves it null for Show to check.
  FImage = QPixmap();
  FImage.loadFromData(View.Bytes.data(), static_cast<uint>(View.Bytes.size()), "PNG");
  // On failure the page is not switched; Show then shows the reason as text.
  if (FImage.isNull()) return;
  ApplyZoom();
  FStack->setCurrentWidget(FPictureArea);
}

void TDetailsPane::SetZoom(double Factor) {
  // The factor is kept even when no picture is shown, so the next picture opens at this zoom.
  FZoom = std::clamp(Factor, 0.1, 16.0);
  if (!FImage.isNull()) ApplyZoom();
}

void TDetailsPane::ApplyZoom() {
  const QSize size = FImage.size() * FZoom;
  // At 1.0 the pixmap is shown as decoded; other factors scale without smoothing, so enlarged
  // pixels stay sharp squares.
  FPicture->setPixmap(FZoom == 1.0 ? FImage : FImage.scaled(size, Qt::KeepAspectRatio, Qt::FastTransformation));
  // The label takes the pixmap's size so that the scroll area can scroll over all of it.
  FPicture->resize(FPicture->pixmap().size());
}

void TDetailsPane::ShowColor(const TDetailsView& View) {
  // Channels 0 to 2 are red, green and blue; channel 3 is alpha and is read only when HasAlpha is
  // set.
  const QColor color(View.Channels[0], View.Channels[1], View.Channels[2]);
  QPalette palette = FSwatch->palette();
  palette.setColor(QPalette::Window, color);
  FSwatch->setPalette(palette);
  QString text = tr("Red %1, green %2, blue %3").arg(View.Channels[0]).arg(View.Channels[1]).arg(View.Channels[2]);
  if (View.HasAlpha) text += tr(", alpha %1").arg(View.Channels[3]);
  // The hex line shows only red, green and blue, for example "#1F4EA0", even when alpha is given.
  FColorText->setText(text + QStringLiteral("\n") + color.name(QColor::HexRgb).toUpper());
  FStack->setCurrentWidget(FColorPage);
}

}  // namespace quillmar::viewer
