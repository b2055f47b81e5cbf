#include "FileOutlet.h"

#include "GzipMember.h"
#include "LogFileNames.h"
#include "TextFormat.h"

namespace quillmar::dispatcher {

namespace {

constexpr std::size_t kKeptCapacity = 4 * kFileFlushBytes;

}  // namespace

TFileOutlet::TFileOutlet(TLogFileSettings Settings, TReporter Report, TFileOutletHooks Hooks)
    : FSettings(std::move(Settings)),
      FReport(std::move(Report)),
      FClock(std::move(Hooks.Clock)),
      FFile(std::move(Hooks.Write)) {
  FollowDate();
}

TFileOutlet::~TFileOutlet() { Flush(); }

void TFileOutlet::Deliver(const TQuillmarMessage& Msg, std::string_view Packet) {
  std::string line;
  DeliverPrepared(Msg, Packet, line);
}

void TFileOutlet::DeliverPrepared(const TQuillmarMessage& Msg, std::string_view Packet,
                                  std::string& JsonLine) {
  (void)Packet;
  if (JsonLine.empty()) AppendJsonLine(JsonLine, FieldsOf(Msg));
  DeliverLine(JsonLine);
}

void TFileOutlet::DeliverLine(std::string_view JsonLine) {
  if (FSettings.ByDate) FollowDate();
  AddLine(JsonLine);
}

void TFileOutlet::Tick(TOutletClock::time_point Now) {
  if (FBufferLines > 0 && Now - FPendingSince >= kFileFlushAfter) Flush();
}

// The date text is formatted at most once a second; a new one ends the file.
void TFileOutlet::FollowDate() {
  std::string path = FSettings.Path;
  if (FSettings.ByDate) {
    const auto now = std::chrono::floor<std::chrono::seconds>(FClock());
    if (now == FDateCheckedAt && !FCurrentPath.empty()) return;
    FDateCheckedAt = now;
    path = DatedLogFileName(path, FSettings.DateFormat, ToDateTime(now));
  }
  if (FSettings.Compressed) path = CompressedLogFileName(path);
  if (path == FCurrentPath) return;
  Flush();
  FFile.Close();
  FCurrentPath = std::move(path);
  // Opened at once: a refusal is told when the logger registers, and the
  // size of a file that is there already counts towards MaxBytes.
  std::string error;
  if (!FFile.Open(FCurrentPath, error)) Failed(error);
}

void TFileOutlet::AddLine(std::string_view Line) {
  const std::uint64_t held = FFile.Size() + FBuffer.size();
  if (!FSettings.Compressed && FSettings.MaxBytes > 0 && held > 0 &&
      held + Line.size() > FSettings.MaxBytes) {
    Flush();
    // Opened, so that the size known is the file's and not a guess.
    if (FFile.IsOpen() && FFile.Size() > 0) RotateBySize();
  }
  if (FBufferLines == 0) FPendingSince = TOutletClock::now();
  FBuffer += Line;
  ++FBufferLines;
  if (FBuffer.size() >= kFileFlushBytes) Flush();
}

void TFileOutlet::Flush() {
  if (FBufferLines == 0) return;
  std::string error;
  bool ok = false;
  if (FSettings.Compressed) {
    const std::string_view member = FGzip.Compress(FBuffer);
    ok = !member.empty() ? WriteOut(member, error)
                         : (error = "cannot compress for " + FCurrentPath, false);
  } else {
    ok = WriteOut(FBuffer, error);
  }
  if (ok) {
    if (FFailing && FLost > FLostReported) {
      FReport("File destination " + FCurrentPath + ": writing again; " +
              std::to_string(FLost - FLostReported) + " messages were lost");
      FLostReported = FLost;
    }
    FFailing = false;
  } else {
    FLost += FBufferLines;
    Failed(error);
  }
  FBuffer.clear();
  FBufferLines = 0;
  // One huge message must not keep its room for good.
  if (FBuffer.capacity() > kKeptCapacity) FBuffer = std::string();
  if (ok && FSettings.Compressed && FSettings.MaxBytes > 0 && FFile.Size() >= FSettings.MaxBytes) {
    RotateBySize();
  }
}

bool TFileOutlet::WriteOut(std::string_view Data, std::string& Error) {
  if (!FFile.IsOpen() && !FFile.Open(FCurrentPath, Error)) return false;
  if (FFile.Append(Data, Error)) return true;
  // Opened afresh next time: the folder or the disk may be back by then.
  FFile.Close();
  return false;
}

void TFileOutlet::RotateBySize() {
  std::string error;
  if (!FFile.Rotate(FSettings.MaxParts, error)) Failed(error);
}

void TFileOutlet::Failed(const std::string& Error) {
  if (!FFailing) {
    FReport("File destination not delivered: " + Error +
            "; its messages are lost until a write succeeds");
  }
  FFailing = true;
}

}  // namespace quillmar::dispatcher
