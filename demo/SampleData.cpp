/*
 * Reads a UTF-8 text file into lines, treating CRLF and LF line ends alike.
 */
#include "SampleData.h"

#include <QFile>

namespace quillmar::demo {

QStringList ReadLines(const QString& FileName) {
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QString text = QString::fromUtf8(file.readAll());
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // "a\r\nb\r\n" becomes "a\nb", then ["a", "b"]; only one final line end is dropped, so a blank
  // last line survives.
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  // An empty text gives an empty list rather than one empty line.
  return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

}  // namespace quillmar::demo
