/*
 * Reads a JSON-lines log in bounded chunks and turns each complete line into a message through
 * ParseJsonLine. Every read hands its messages to Deliver as one batch. FPartial carries an
 * unfinished last line from one read to the next. A follow timer calls ReadMore every 500 ms, and
 * a zero-delay single shot resumes when a call stops with data still unread. Open always closes
 * first, which resets the position, the tail and the timer. The malformed count carries over
 * across files.
 */
#include "JsonLinesFile.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace quillmar::viewer {

namespace {

// 4 << 20 is 4 MiB per read. ReadMore makes at most four reads per call, so it takes in at most 16
// MiB before yielding.
constexpr qint64 kChunk = 4 << 20;  // read per turn, so a huge file does not freeze the window

std::string Text(const QJsonObject& O, const char* Name) {
  return O.value(QLatin1String(Name)).toString().toStdString();
}

// toInteger gives 0 for a missing or non-numeric value, so absent fields become 0; the result is
// cut to 32 bits.
std::int32_t Int(const QJsonValue& V) { return static_cast<std::int32_t>(V.toInteger()); }

}  // namespace

std::optional<TQuillmarMessage> ParseJsonLine(std::string_view Line) {
  QJsonParseError error{};
  // fromRawData does not copy; Line only has to outlive this parse, which finishes inside the
  // call.
  const QJsonDocument doc = QJsonDocument::fromJson(
      QByteArray::fromRawData(Line.data(), static_cast<qsizetype>(Line.size())), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  const QJsonObject o = doc.object();
  // A numeric MsgType is the only requirement. For example, {"MsgType":2} yields a message with
  // empty texts and zero numbers.
  if (!o.value(QLatin1String("MsgType")).isDouble()) return std::nullopt;
  TQuillmarMessage msg;
  msg.SetMsgType(Int(o.value(QLatin1String("MsgType"))));
  msg.SetMsgContent(Int(o.value(QLatin1String("MsgContent"))));
  msg.SetDispatchID(Text(o, "DispatchID"));
  msg.SetMsgText(Text(o, "MsgText"));
  msg.SetDetails(Text(o, "Details"));
  // A missing or non-object TimeStamp gives an empty object, so Time and Date both become 0.
  const QJsonObject stamp = o.value(QLatin1String("TimeStamp")).toObject();
  msg.SetTimeStamp({Int(stamp.value(QLatin1String("Time"))), Int(stamp.value(QLatin1String("Date")))});
  msg.SetProcessID(static_cast<std::uint32_t>(o.value(QLatin1String("ProcessID")).toInteger()));
  msg.SetThreadName(Text(o, "ThreadName"));
  msg.SetAppName(Text(o, "AppName"));
  msg.SetComputerName(Text(o, "ComputerName"));
  msg.SetTypeName(Text(o, "TypeName"));
  msg.SetCategory(Text(o, "Category"));
  // CategoryColor is set only when present, leaving the message's own default otherwise; the font
  // colour is always set, to 0 when absent.
  if (o.contains(QLatin1String("CategoryColor"))) {
    msg.SetCategoryColor(TColor(Int(o.value(QLatin1String("CategoryColor")))));
  }
  msg.SetCategoryFontColor(TColor(Int(o.value(QLatin1String("CategoryFontColor")))));
  return msg;
}

TJsonLinesFile::TJsonLinesFile(TDeliver Deliver, QObject* Parent)
    : QObject(Parent), FDeliver(std::move(Deliver)) {
  FFollow.setInterval(500);
  connect(&FFollow, &QTimer::timeout, this, &TJsonLinesFile::ReadMore);
}

bool TJsonLinesFile::Open(const QString& Path, bool Follow, QString& Error) {
  Close();
  FFile.setFileName(Path);
  if (!FFile.open(QIODevice::ReadOnly)) {
    Error = FFile.errorString();
    return false;
  }
  // Reads the first part at once; anything beyond one call's four chunks follows through the
  // zero-delay single shot below.
  ReadMore();
  if (Follow) FFollow.start();
  return true;
}

void TJsonLinesFile::Close() {
  FFollow.stop();
  FFile.close();
  FPartial.clear();
}

void TJsonLinesFile::ReadMore() {
  if (!FFile.isOpen()) return;
  // A size below the read position means the file shrank; reading restarts at 0, and the stale
  // tail is dropped.
  if (FFile.size() < FFile.pos()) {  // rotated or truncated under us
    FFile.seek(0);
    FPartial.clear();
  }
  std::vector<TQuillmarMessage> batch;
  for (qint64 turn = 0; turn < 4 && !FFile.atEnd(); ++turn) {
    FPartial += FFile.read(kChunk);
    qsizetype start = 0;
    // For example, if FPartial holds "a\nb\nc", the lines "a" and "b" are parsed, start ends at 4,
    // and "c" is kept for the next read.
    for (qsizetype nl = FPartial.indexOf('\n'); nl >= 0; nl = FPartial.indexOf('\n', start)) {
      const std::string_view line(FPartial.constData() + start, static_cast<std::size_t>(nl - start));
      if (auto msg = ParseJsonLine(line)) {
        batch.push_back(std::move(*msg));
      } else if (!line.empty()) {
        ++FMalformed;
      }
      start = nl + 1;
    }
    FPartial.remove(0, start);
    // 16 chunks is 64 MiB without a newline; that tail is discarded and counted as one malformed
    // line.
    if (FPartial.size() > kChunk * 16) {  // no line is that long: not a log of ours
      FPartial.clear();
      ++FMalformed;
    }
  }
  // At most one Deliver per call, and none when nothing parsed.
  if (!batch.empty()) FDeliver(batch);
  // More than one turn's worth waiting: come back soon rather than block now.
  if (!FFile.atEnd()) QTimer::singleShot(0, this, &TJsonLinesFile::ReadMore);
}

}  // namespace quillmar::viewer
