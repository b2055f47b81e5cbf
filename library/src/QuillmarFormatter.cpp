// The formatter base class and its lines.
#include "QuillmarSendText.h"

#include <FormatNumber.h>

#include <quillmar/QuillmarFormatter.h>
#include <quillmar/QuillmarMessage.h>
#include <quillmar/rtl/DateTime.h>
#include <quillmar/rtl/FormatSettings.h>
#include <quillmar/rtl/Unicode.h>

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace quillmar {

// Maps the stock inspector kinds to message codes. itCustom, and any value outside the enum that
// falls through the switch, gives CustomCode.
std::int32_t ContentForInspectorType(TQuillmarInspectorType InspectorType,
                                     std::int32_t CustomCode) noexcept {
  switch (InspectorType) {
    case itStockText: return qmmStockText;
    case itStockProperties: return qmmStockProperties;
    case itStockTable: return qmmTable;
    case itStockHierarchy: return qmmHierarchy;
    case itCustom: return CustomCode;
  }
  return CustomCode;
}

std::string detail::TypeDisplayName(const std::type_info& Type) {
  // __cxa_demangle returns a malloc'd buffer, which the unique_ptr frees with std::free. On any
  // failure the mangled name is used as is.
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(Type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(Type.name());
}

void TQuillmarFormatterData::TypeMismatch(const std::type_info& Expected) const {
  // Always throws, naming both the expected and the actual type.
  throw EQuillmarFormatterError("Formatter expects " + detail::TypeDisplayName(Expected) +
                                ", got " + detail::TypeDisplayName(*FType));
}

// The base class adds no lines.
void TQuillmarFormatter::FormatData(const TQuillmarFormatterData&) {}

namespace {

// "Name=" in the thread's reused buffer; the caller appends the value.
std::string& BeginPair(detail::TSendText& Text, std::string_view Name) {
  std::string& out = Text.Text();
  // The value is appended after "=", and the reference is returned so the caller can append the
  // value into the same buffer.
  out.append(Name).push_back('=');
  return out;
}

}  // namespace

void TQuillmarFormatter::AddBoolean(std::string_view Name, bool Value) {
  detail::TSendText text;
  // Written as "True" or "False".
  AddLine(BeginPair(text, Name).append(Value ? "True" : "False"));
}

void TQuillmarFormatter::AddChar(std::string_view Name, char16_t Value) {
  detail::TSendText text;
  // A single UTF-16 unit is converted to UTF-8 text.
  AddLine(BeginPair(text, Name).append(Utf16ToUtf8(std::u16string_view(&Value, 1))));
}

void TQuillmarFormatter::AddNameValuePair(std::string_view Name, TDateTime Value) {
  detail::TSendText text;
  std::string& out = BeginPair(text, Name);
  // A date that is no number is the one failure that shows as "??".
  if (std::isfinite(Value.Value))
    FormatDateTimeAppend(out, "c", Value, FormatSettings());
  else
    out.append("??");
  AddLine(out);
}

void TQuillmarFormatter::AddNameValuePair(std::string_view Name, std::uint32_t Value, bool AsHex) {
  detail::TSendText text;
  std::string& out = BeginPair(text, Name);
  // With AsHex the value is written as "$" followed by its base-16 digits. Without it, 255 gives
  // "255".
  if (AsHex) out.push_back('$');
  detail::AppendInteger(out, false, Value, AsHex ? 16 : 10, 0);
  AddLine(out);
}

void TQuillmarFormatter::AddNameValuePair(std::string_view Name, long double Value,
                                          std::int32_t Precision) {
  detail::TSendText text;
  // A Precision outside 0..18 is passed on as -1: 25 becomes -1, while 2 stays 2.
  const int precision = Precision >= 0 && Precision <= 18 ? Precision : -1;
  std::string& out = BeginPair(text, Name);
  detail::AppendFloat(out, 'n', detail::DecimalFromExtended(Value), precision, FormatSettings());
  AddLine(out);
}

void TQuillmarFormatter::AddInteger(std::string_view Name, std::int64_t Value) {
  detail::TSendText text;
  std::string& out = BeginPair(text, Name);
  // The full signed 64-bit range is written in decimal.
  detail::AppendDecimal(out, Value);
  AddLine(out);
}

void TQuillmarFormatter::AddWideText(std::string_view Name, const char16_t* Value) {
  detail::TSendText text;
  std::string& out = BeginPair(text, Name);
  // A null pointer gives "Name=" with an empty value.
  if (Value != nullptr) out.append(Utf16ToUtf8(Value));
  AddLine(out);
}

void TQuillmarFormatter::AddNameValuePair(std::string_view Name, TPoint Value) {
  detail::TSendText text;
  std::string& out = BeginPair(text, Name);
  // The order is X then Y.
  detail::AppendCoordinates(out, {Value.X, Value.Y});
  AddLine(out);
}

void TQuillmarFormatter::AddNameValuePair(std::string_view Name, TSmallPoint Value) {
  detail::TSendText text;
  std::string& out = BeginPair(text, Name);
  // The order is x then y.
  detail::AppendCoordinates(out, {Value.x, Value.y});
  AddLine(out);
}

void TQuillmarFormatter::AddNameValuePair(std::string_view Name, const TRect& Value) {
  detail::TSendText text;
  std::string& out = BeginPair(text, Name);
  // The order is Left, Top, Right, Bottom.
  detail::AppendCoordinates(out, {Value.Left, Value.Top, Value.Right, Value.Bottom});
  AddLine(out);
}

void TQuillmarFormatter::AddNameValuePair(std::string_view Name, std::string_view Value) {
  detail::TSendText text;
  // The text is appended unchanged.
  AddLine(BeginPair(text, Name).append(Value));
}

}  // namespace quillmar
