/*
 * Renders a parsed RTF document into a QTextEdit paragraph by paragraph, giving each run its own
 * character format. Read and parse failures become an italic grey notice in the same view.
 * LoadDescription reads the whole file and hands the bytes to ReadRtf. It catches only ERtfError,
 * so other exceptions pass through to the caller.
 */
#include "DescriptionView.h"

#include "RtfReader.h"

#include <QFile>
#include <QTextCursor>
#include <QTextEdit>

namespace quillmar::demo {
namespace {

QTextCharFormat FormatOf(const TRtfRun& Run) {
  QTextCharFormat format;
  format.setFontWeight(Run.Bold ? QFont::Bold : QFont::Normal);
  format.setFontItalic(Run.Italic);
  format.setFontUnderline(Run.Underline);
  // RTF font sizes count half points, so 24 becomes 12 pt; a size of zero or less keeps the view's
  // default.
  if (Run.FontSize > 0) format.setFontPointSize(Run.FontSize / 2.0);
  // A run without a colour keeps the view's default text colour.
  if (Run.Color) format.setForeground(QColor::fromRgb(*Run.Color));
  return format;
}

void ShowNotice(QTextEdit& View, const QString& Text) {
  View.clear();
  QTextCursor cursor(View.document());
  QTextCharFormat format;
  format.setFontItalic(true);
  format.setForeground(Qt::darkGray);
  cursor.insertText(Text, format);
}

}  // namespace

void ShowRtf(QTextEdit& View, const TRtfDocument& Document) {
  View.clear();
  QTextCursor cursor(View.document());
  bool first = true;
  for (const TRtfParagraph& paragraph : Document.Paragraphs) {
    // A block is inserted only between paragraphs, so no empty block leads the text.
    if (!first) cursor.insertBlock();
    first = false;
    for (const TRtfRun& run : paragraph.Runs) {
      // A \line stays inside its paragraph.
      QString text = QString::fromStdString(run.Text);
      text.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
      cursor.insertText(text, FormatOf(run));
    }
  }
  // Moving to the start makes the view show the beginning rather than the last insertion.
  View.moveCursor(QTextCursor::Start);
}

bool LoadDescription(QTextEdit& View, const QString& FileName) {
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) {
    ShowNotice(View, QStringLiteral("No description: %1 could not be read (%2).")
                         .arg(FileName, file.errorString()));
    return false;
  }
  const QByteArray bytes = file.readAll();
  try {
    ShowRtf(View, ReadRtf(std::string_view(bytes.constData(), bytes.size())));
    return true;
  } catch (const ERtfError& e) {
    ShowNotice(View, QStringLiteral("No description: %1 is not a valid RTF document (%2).")
                         .arg(FileName, QString::fromUtf8(e.what())));
    return false;
  }
}

}  // namespace quillmar::demo
