// QuillmarMessage: the record that travels from a logger to the dispatcher.
//
// A TQuillmarMessage holds one message: its type (the kind of event), its
// content code (the shape of the details), the text, the details, the sender's
// identity, a time stamp, and the category and colours of the logger that sent
// it. AsString() writes it as a '|'-delimited list of Name=Value items;
// AsTransportPacket() frames that text as "<BOM>" ... "<EOM>". Both setters read
// such a text back; they accept any input from any peer, of any length, in
// linear time, and raise EConvertError for a numeric field that does not parse.
//
// A message is a plain value: build it, send it, drop it. Not shared between
// threads.
#pragma once

#include <quillmar/rtl/Types.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace quillmar {

// Message types: the kind of event.
inline constexpr std::int32_t qmmInfo = 0;
inline constexpr std::int32_t qmmWarning = 1;
inline constexpr std::int32_t qmmError = 2;
inline constexpr std::int32_t qmmCheckPoint = 3;
inline constexpr std::int32_t qmmNote = 8;
inline constexpr std::int32_t qmmEnterMethod = 9;
inline constexpr std::int32_t qmmExitMethod = 10;
inline constexpr std::int32_t qmmSeparator = 11;
inline constexpr std::int32_t qmmType12 = 12;
inline constexpr std::int32_t qmmClear = 13;
inline constexpr std::int32_t qmmScratchPad = 14;
inline constexpr std::int32_t qmmReminder = 23;
inline constexpr std::int32_t qmmType24 = 24;
inline constexpr std::int32_t qmmType25 = 25;
inline constexpr std::int32_t qmmType26 = 26;
inline constexpr std::int32_t qmmType27 = 27;
inline constexpr std::int32_t qmmType28 = 28;
inline constexpr std::int32_t qmmType29 = 29;
inline constexpr std::int32_t qmmType30 = 30;
inline constexpr std::int32_t qmmException = 37;
inline constexpr std::int32_t qmmResetSeparator = 39;
inline constexpr std::int32_t qmmType40 = 40;
inline constexpr std::int32_t qmmType42 = 42;
inline constexpr std::int32_t qmmExitMethodCollapse = 43;
inline constexpr std::int32_t qmmTiming = 45;
inline constexpr std::int32_t qmmRegisterDestination = 91;
inline constexpr std::int32_t qmmUnregisterDestination = 92;
inline constexpr std::int32_t qmmType93 = 93;

// Content codes: how the viewer reads the details.
inline constexpr std::int32_t qmmObject = 4;
inline constexpr std::int32_t qmmComponentAsText = 5;
inline constexpr std::int32_t qmmStrings = 6;
inline constexpr std::int32_t qmmText = 7;
inline constexpr std::int32_t qmmImage = 16;
inline constexpr std::int32_t qmmTextFile = 17;
inline constexpr std::int32_t qmmWindowHandle = 18;
inline constexpr std::int32_t qmmStream = 19;
inline constexpr std::int32_t qmmMemoryStatus = 20;
inline constexpr std::int32_t qmmStockText = 21;
inline constexpr std::int32_t qmmStockProperties = 22;
inline constexpr std::int32_t qmmColor = 31;
inline constexpr std::int32_t qmmRegistry = 32;
inline constexpr std::int32_t qmmSystemInfo = 33;
inline constexpr std::int32_t qmmVersionInfo = 34;
inline constexpr std::int32_t qmmXml = 35;
inline constexpr std::int32_t qmmContent36 = 36;
inline constexpr std::int32_t qmmTable = 38;
inline constexpr std::int32_t qmmCollection = 41;
inline constexpr std::int32_t qmmHierarchy = 44;

// Bases of the custom codes.
inline constexpr std::int32_t qmmReserved = 100;
inline constexpr std::int32_t qmmDataSet = 104;
inline constexpr std::int32_t qmmDataSetRecord = 105;
inline constexpr std::int32_t qmmUser = 1000;
inline constexpr std::int32_t qmmPublic = 33000;

// Whether SetMsgType / SetMsgContent store a code as it is. Content codes of
// 1000 and more (custom formatters) count as content, never as type.
bool IsMessageTypeCode(std::int32_t code) noexcept;
bool IsMessageContentCode(std::int32_t code) noexcept;

class TQuillmarMessage {
 public:
  TQuillmarMessage() = default;  // the Clear state
  TQuillmarMessage(const TQuillmarMessage&) = default;
  TQuillmarMessage& operator=(const TQuillmarMessage&) = default;
  TQuillmarMessage(TQuillmarMessage&&) noexcept = default;
  TQuillmarMessage& operator=(TQuillmarMessage&&) noexcept = default;

  // Copies every field; type and content go through their setters.
  void Assign(const TQuillmarMessage& Source);
  // Back to the defaults: type 0, content 7, empty texts, time 0.0, white on black.
  void Clear();

  std::int32_t MsgType() const noexcept { return FMsgType; }
  // A type code is stored; a content code (below 1000) goes to MsgContent and
  // the type becomes 0; anything else gives 0.
  void SetMsgType(std::int32_t Value) noexcept;
  std::int32_t MsgContent() const noexcept { return FMsgContent; }
  // A content code or any code of 1000 and more is stored; anything else gives 7.
  void SetMsgContent(std::int32_t Value) noexcept;

  const std::string& DispatchID() const noexcept { return FDispatchID; }
  void SetDispatchID(std::string_view Value) { FDispatchID = Value; }
  const std::string& MsgText() const noexcept { return FMsgText; }
  void SetMsgText(std::string_view Value) { FMsgText = Value; }
  const std::string& Details() const noexcept { return FDetails; }
  void SetDetails(std::string_view Value) { FDetails = Value; }
  TTimeStamp TimeStamp() const noexcept { return FTimeStamp; }
  void SetTimeStamp(TTimeStamp Value) noexcept { FTimeStamp = Value; }
  std::uint32_t ProcessID() const noexcept { return FProcessID; }
  void SetProcessID(std::uint32_t Value) noexcept { FProcessID = Value; }
  const std::string& ThreadName() const noexcept { return FThreadName; }
  void SetThreadName(std::string_view Value) { FThreadName = Value; }
  const std::string& AppName() const noexcept { return FAppName; }
  void SetAppName(std::string_view Value) { FAppName = Value; }
  const std::string& ComputerName() const noexcept { return FComputerName; }
  void SetComputerName(std::string_view Value) { FComputerName = Value; }
  const std::string& TypeName() const noexcept { return FTypeName; }
  void SetTypeName(std::string_view Value) { FTypeName = Value; }
  const std::string& Category() const noexcept { return FCategory; }
  void SetCategory(std::string_view Value) { FCategory = Value; }
  TColor CategoryColor() const noexcept { return FCategoryColor; }
  void SetCategoryColor(TColor Value) noexcept { FCategoryColor = Value; }
  TColor CategoryFontColor() const noexcept { return FCategoryFontColor; }
  void SetCategoryFontColor(TColor Value) noexcept { FCategoryFontColor = Value; }

  // Stores both colours converted from 0xAARRGGBB to 0x00BBGGRR.
  void SetCategoryAlphaColors(TAlphaColor Color, TAlphaColor FontColor) noexcept;

  // The Name=Value text form.
  std::string AsString() const;
  // Appends AsString() to Out, so a sender can reuse one buffer.
  void AppendAsString(std::string& Out) const;
  // Clears, then reads a text form (framed or not). Raises EConvertError for
  // a numeric field that does not parse; earlier items stay applied. Field
  // names match ignoring ASCII letter case, but for "TimeStamp" (exact case);
  // unknown names are ignored. Text is not kept: it may die after the call.
  void SetAsString(std::string_view Text);

  // "<BOM>" + AsString() + "<EOM>".
  std::string AsTransportPacket() const;
  void AppendTransportPacket(std::string& Out) const;
  void SetAsTransportPacket(std::string_view Text) { SetAsString(Text); }

  friend bool operator==(const TQuillmarMessage&, const TQuillmarMessage&) = default;

 private:
  std::int32_t FMsgType = qmmInfo;
  std::int32_t FMsgContent = qmmText;
  std::string FDispatchID;
  std::string FMsgText;
  std::string FDetails;
  TTimeStamp FTimeStamp;
  std::uint32_t FProcessID = 0;
  std::string FThreadName;
  std::string FAppName;
  std::string FComputerName;
  std::string FTypeName;
  std::string FCategory;
  TColor FCategoryColor = TColor(0x00FFFFFF);
  TColor FCategoryFontColor = TColor(0);
};

}  // namespace quillmar
