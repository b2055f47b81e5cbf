// Custom data: a registered formatter's lines, or a value's own.
#include <quillmar/QuillmarLogger.h>

#include <string>

namespace quillmar {
namespace {

// "SendCustomData Error: MsgType (qmmUser + 5) has no registered formatter".
void AppendUnregistered(std::string& Out, std::int32_t MsgContent) {
  const char* base = "qmmReserved";
  std::int32_t from = qmmReserved;
  // Bands are checked from the highest start down, so a code is named relative to the nearest
  // start at or below it; anything below qmmUser counts from qmmReserved.
  if (MsgContent >= qmmPublic) {
    base = "qmmPublic";
    from = qmmPublic;
  } else if (MsgContent >= qmmUser) {
    base = "qmmUser";
    from = qmmUser;
  }
  Out.append("SendCustomData Error: MsgType (")
      .append(base)
      .append(" + ")
      .append(std::to_string(static_cast<std::int64_t>(MsgContent) - from))
      .append(") has no registered formatter");
}

}  // namespace

void TQuillmarLogger::SendFormatterData(std::int32_t MsgType, std::int32_t MsgContent,
                                        std::string_view Msg, const TQuillmarFormatterData& Data) {
  const TQuillmarFormatterClass formatterClass =
      QuillmarManager->GetFormatterList().FindFormatterClass(MsgContent);
  // An unregistered code is reported as an error message, and nothing is sent under MsgType.
  if (formatterClass == nullptr) {
    std::string error;
    AppendUnregistered(error, MsgContent);
    SendTextMsg(qmmError, error, {});
    return;
  }
  // A fresh formatter is created for each send; it is owned here and freed on return.
  const TOwned<TQuillmarFormatter> formatter = formatterClass->Create();
  const TQuillmarInspectorType inspectorType = formatter->InspectorType();
  // FormatData must run before FormattedData, which returns the lines it produced.
  formatter->FormatData(Data);
  const std::string details = formatter->FormattedData();
  // The content code sent is derived from the formatter's inspector type together with the
  // requested MsgContent.
  const std::int32_t content = ContentForInspectorType(inspectorType, MsgContent);
  InternalSend(MsgType, content, Msg, details, formatter->TypeName());
}

void TQuillmarLogger::SendSelfFormatted(std::int32_t MsgType, std::string_view Msg,
                                        IQuillmarCustomData* CustomData) {
  // A null custom data object sends nothing, not even an error.
  if (CustomData == nullptr) return;
  TStringList details;
  CustomData->FormatData(details);
  const std::int32_t customCode = CustomData->MsgContent();
  const std::int32_t content = ContentForInspectorType(CustomData->InspectorType(), customCode);
  // Unlike SendFormatterData, the details go out as a string list, and the content code starts
  // from the object's own MsgContent.
  SendLines(MsgType, content, Msg, details, CustomData->TypeName());
}

}  // namespace quillmar
