// The bulk sends: files, streams and memory as lines of text or hex dumps.
// A file is read whole into memory (up to the read limit), so the message
// is built from one buffer and the file is closed before anything is sent.
#include "BulkText.h"
#include "HexDump.h"

#include <quillmar/QuillmarLogger.h>
#include <quillmar/rtl/Streams.h>

#include <algorithm>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>

namespace quillmar {
namespace {

constexpr std::string_view kStreamType = "Stream";

// A file as the design means it: it exists (a link's target too) and is
// not a folder.
bool FileExists(std::string_view FileName) {
  std::error_code error;
  const auto status = std::filesystem::status(std::filesystem::path(FileName), error);
  return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

void AppendCutLine(std::string& Out, std::int64_t Shown, std::int64_t Size) {
  Out.append("*** cut: ")
      .append(std::to_string(Shown))
      .append(" of ")
      .append(std::to_string(Size))
      .append(" bytes shown ***\r\n");
}

// The bytes from the stream's position to its end, at most Limit of them
// (no bound when Limit <= 0); Size gets how many there were in all.
std::string ReadBytes(TStream& Stream, std::int64_t Limit, std::int64_t& Size) {
  const std::int64_t position = Stream.Position();
  Size = std::max<std::int64_t>(Stream.Size() - position, 0);
  const std::int64_t wanted = Limit > 0 ? std::min(Size, Limit) : Size;
  std::string bytes(static_cast<std::size_t>(wanted), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const std::size_t n = Stream.Read(bytes.data() + got, bytes.size() - got);
    if (n == 0) break;
    got += n;
  }
  bytes.resize(got);
  return bytes;
}

// The details of a text: its lines, and the cut line when it was cut.
std::string TextDetails(TStream& Stream, std::int64_t Limit) {
  std::int64_t size = 0;
  const std::string bytes = ReadBytes(Stream, Limit, size);
  const auto shown = static_cast<std::int64_t>(bytes.size());
  std::string details;
  detail::AppendTextLines(details, detail::DecodeText(bytes, shown < size));
  if (shown < size) AppendCutLine(details, shown, size);
  return details;
}

std::string HexDetails(TStream& Stream, std::int64_t Limit) {
  std::string details;
  const std::int64_t position = Stream.Position();
  const std::int64_t left = detail::AppendStreamHexLines(details, Stream, Limit);
  if (left > 0) {
    const std::int64_t size = Stream.Size() - position;
    AppendCutLine(details, size - left, size);
  }
  return details;
}

std::string FileError(std::string_view Label, std::string_view What, std::string_view FileName) {
  std::string text(Label);
  text.append(" Error: ").append(What).append(" (").append(FileName).append(")");
  return text;
}

// The file's details made by Read, handed to Deliver; the errors named by
// Label to Report instead. Every failure of reading or delivering counts as
// one of reading, whatever its kind; the file is closed before delivery.
template <class TDeliver, class TReport>
void SendFileDetails(std::string_view Label, std::string_view FileName, std::int64_t Limit,
                     std::string (*Read)(TStream&, std::int64_t), TDeliver&& Deliver,
                     TReport&& Report) {
  if (!FileExists(FileName)) {
    Report(FileError(Label, "File does not exist", FileName));
    return;
  }
  try {
    std::string details;
    {
      TFileStream file{std::string(FileName), fmOpenRead};
      details = Read(file, Limit);
    }
    Deliver(details);
  } catch (const std::exception&) {
    Report(FileError(Label, "Unable to read file", FileName));
  }
}

}  // namespace

void TQuillmarLogger::SendFileText(std::int32_t MsgType, std::int32_t MsgContent,
                                   std::string_view Label, std::string_view Msg,
                                   std::string_view FileName) {
  const std::string_view typeName = MsgContent == qmmXml ? "Xml File" : "Text File";
  SendFileDetails(
      Label, FileName, ReadSizeLimit(), TextDetails,
      [&](const std::string& Details) { InternalSend(MsgType, MsgContent, Msg, Details, typeName); },
      [&](const std::string& Error) { SendTextMsg(qmmError, Error, {}); });
}

void TQuillmarLogger::SendStreamText(std::int32_t MsgType, std::string_view Msg,
                                     TStream& Stream) {
  const std::string details = TextDetails(Stream, ReadSizeLimit());
  // Left at its end, also when the read limit stopped short of it.
  Stream.Seek(0, TSeekOrigin::soEnd);
  InternalSend(MsgType, qmmStream, Msg, details, kStreamType);
}

void TQuillmarLogger::SendStreamHex(std::int32_t MsgType, std::string_view Msg, TStream& Stream) {
  const std::string details = HexDetails(Stream, ReadSizeLimit());
  InternalSend(MsgType, qmmStream, Msg, details, kStreamType);
}

void TQuillmarLogger::SendMemoryHex(std::int32_t MsgType, std::string_view Msg,
                                    const void* Buffer, std::int32_t Size) {
  if (Buffer == nullptr && Size > 0) {
    SendTextMsg(qmmError, "SendMemoryAsHex Error: Buffer is nil", {});
    return;
  }
  // Dumped where it lies: a read-only view needs no copy and no read buffer.
  const std::int64_t size = Size > 0 ? Size : 0, limit = ReadSizeLimit();
  const std::int64_t shown = limit > 0 ? std::min(size, limit) : size;
  std::string details;
  detail::AppendHexLines(details, 0,
                         std::span(static_cast<const std::uint8_t*>(Buffer),
                                   static_cast<std::size_t>(shown)));
  if (shown < size) AppendCutLine(details, shown, size);
  InternalSend(MsgType, qmmStream, Msg, details, kStreamType);
}

void TQuillmarLogger::SendFileHex(std::int32_t MsgType, std::string_view Msg,
                                  std::string_view FileName) {
  SendFileDetails(
      "SendFileAsHex", FileName, ReadSizeLimit(), HexDetails,
      [&](const std::string& Details) { InternalSend(MsgType, qmmStream, Msg, Details, kStreamType); },
      [&](const std::string& Error) { SendTextMsg(qmmError, Error, {}); });
}

}  // namespace quillmar
