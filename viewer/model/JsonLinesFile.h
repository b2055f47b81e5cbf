// QMViewer: a JSON-lines log written by a File destination, read and
// followed as it grows. Each line is one message object (the fields of the
// message under their own names, TimeStamp as {Date, Time}); a line that is
// not such an object is counted and skipped. A file that shrinks was
// rotated or truncated: it is read again from its start.
#pragma once

#include <QFile>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <quillmar/QuillmarMessage.h>

namespace quillmar::viewer {

// The message in one line, or nothing when it is not one.
std::optional<TQuillmarMessage> ParseJsonLine(std::string_view Line);

class TJsonLinesFile : public QObject {
  Q_OBJECT

 public:
  using TDeliver = std::function<void(const std::vector<TQuillmarMessage>&)>;

  TJsonLinesFile(TDeliver Deliver, QObject* Parent = nullptr);

  // Reads Path from its start; with Follow, keeps reading what is appended.
  bool Open(const QString& Path, bool Follow, QString& Error);
  void Close();
  // Reads what was appended since the last read (the follow timer calls it).
  void ReadMore();
  std::uint64_t Malformed() const noexcept { return FMalformed; }

 private:
  TDeliver FDeliver;
  QFile FFile;
  QTimer FFollow;
  QByteArray FPartial;  // a last line not yet ended
  std::uint64_t FMalformed = 0;
};

}  // namespace quillmar::viewer
