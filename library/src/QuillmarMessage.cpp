/*
 * Classifies message type and content codes, normalises them in the setters, and copies, resets
 * and serialises a message record. Assign passes both codes back through SetMsgType and
 * SetMsgContent, so a copy holds only codes those setters accept. AsString and AsTransportPacket
 * build a fresh string through the Append forms, which add to a buffer the caller supplies.
 */
#include <quillmar/QuillmarMessage.h>

namespace quillmar {

namespace {

bool IsTypeSetCode(std::int32_t code) noexcept {
  // Tested as unsigned so that no negative code falls into a range.
  const auto u = static_cast<std::uint32_t>(code);
  return u <= 3 || (u >= 8 && u <= 14) || (u >= 23 && u <= 30) || u == 37 || u == 39 ||
         u == 40 || u == 42 || u == 43 || u == 45 || (u >= 91 && u <= 93);
}

bool IsContentSetCode(std::int32_t code) noexcept {
  return (code >= 4 && code <= 7) || (code >= 16 && code <= 22) || (code >= 31 && code <= 36) ||
         code == 38 || code == 41 || code == 44;
}

// Swaps the low and high bytes and drops the alpha byte: 0xFF112233 becomes 0x332211.
TColor AlphaToColor(TAlphaColor argb) noexcept {
  const std::uint32_t bgr = ((argb & 0xFFu) << 16) | (argb & 0xFF00u) | ((argb >> 16) & 0xFFu);
  return TColor(static_cast<std::int32_t>(bgr));
}

}  // namespace

bool IsMessageTypeCode(std::int32_t code) noexcept { return IsTypeSetCode(code); }

bool IsMessageContentCode(std::int32_t code) noexcept {
  // Every code from qmmUser upward is accepted as content without a check against the fixed
  // ranges.
  return IsContentSetCode(code) || code >= qmmUser;
}

void TQuillmarMessage::SetMsgType(std::int32_t Value) noexcept {
  if (IsTypeSetCode(Value)) {
    FMsgType = Value;
    return;
  }
  // A content code passed as a type is taken as the content (custom codes of
  // 1000 and more are formatter selectors here, not contents).
  if (IsContentSetCode(Value)) SetMsgContent(Value);
  // A code in neither set, negative ones included, leaves the type as qmmInfo.
  FMsgType = qmmInfo;
}

void TQuillmarMessage::SetMsgContent(std::int32_t Value) noexcept {
  // An unknown content code falls back to qmmText rather than being kept.
  FMsgContent = IsMessageContentCode(Value) ? Value : qmmText;
}

void TQuillmarMessage::Assign(const TQuillmarMessage& Source) {
  // Returns early on self-assignment, so the fields are not assigned from themselves.
  if (&Source == this) return;
  SetMsgType(Source.FMsgType);
  SetMsgContent(Source.FMsgContent);
  FDispatchID = Source.FDispatchID;
  FMsgText = Source.FMsgText;
  FDetails = Source.FDetails;
  FTimeStamp = Source.FTimeStamp;
  FProcessID = Source.FProcessID;
  FThreadName = Source.FThreadName;
  FAppName = Source.FAppName;
  FComputerName = Source.FComputerName;
  FTypeName = Source.FTypeName;
  FCategory = Source.FCategory;
  FCategoryColor = Source.FCategoryColor;
  FCategoryFontColor = Source.FCategoryFontColor;
}

void TQuillmarMessage::Clear() {
  // clear() rather than a fresh object: a reused record keeps its buffers.
  FMsgType = qmmInfo;
  FMsgContent = qmmText;
  FDispatchID.clear();
  FMsgText.clear();
  FDetails.clear();
  FTimeStamp = TTimeStamp{};
  FProcessID = 0;
  FThreadName.clear();
  FAppName.clear();
  FComputerName.clear();
  FTypeName.clear();
  FCategory.clear();
  // These are the colour values AppendAsString leaves out, so a cleared record writes no colour
  // items.
  FCategoryColor = TColor(0x00FFFFFF);
  FCategoryFontColor = TColor(0);
}

void TQuillmarMessage::SetCategoryAlphaColors(TAlphaColor Color, TAlphaColor FontColor) noexcept {
  FCategoryColor = AlphaToColor(Color);
  FCategoryFontColor = AlphaToColor(FontColor);
}

std::string TQuillmarMessage::AsString() const {
  std::string out;
  AppendAsString(out);
  return out;
}

std::string TQuillmarMessage::AsTransportPacket() const {
  std::string out;
  AppendTransportPacket(out);
  return out;
}

void TQuillmarMessage::AppendTransportPacket(std::string& Out) const {
  // SetAsString strips these markers again before it reads the items.
  Out += "<BOM>";
  AppendAsString(Out);
  Out += "<EOM>";
}

}  // namespace quillmar
