// The value and text family: every value send writes "Msg = " and its value
// into the thread's reused buffer, so the caption is never a pattern and a
// "%" in it goes out literally.
#include "QuillmarSendText.h"

#include <FormatNumber.h>

#include <quillmar/QuillmarLogger.h>
#include <quillmar/rtl/DateTime.h>
#include <quillmar/rtl/Exceptions.h>
#include <quillmar/rtl/FormatSettings.h>
#include <quillmar/rtl/Unicode.h>

#include <string>

namespace quillmar {
namespace {

// Returns the buffer with "Msg = " already in it, so caption "Count" and value 7 give "Count = 7".
// An empty Msg still writes " = ".
std::string& BeginValue(detail::TSendText& Text, std::string_view Msg) {
  std::string& out = Text.Text();
  out += Msg;
  out += " = ";
  return out;
}

}  // namespace

void TQuillmarLogger::SendFormatted(std::int32_t MsgType, std::string_view Label,
                                    std::string_view Fmt, TFormatArgs Args) {
  detail::TSendText text;
  try {
    // Fmt is the pattern itself. Only EConvertError is caught; then the Label error goes out
    // instead, and nothing of MsgType is sent.
    FormatAppend(text.Text(), Fmt, Args, FormatSettings());
  } catch (const EConvertError&) {
    SendFormatError(Label, Fmt);
    return;
  }
  SendTextMsg(MsgType, text.Text(), {});
}

// Always sent as qmmError: Label "Send" with Fmt "%d" gives "Send Error: Format '%d' invalid or
// incompatible with argument".
void TQuillmarLogger::SendFormatError(std::string_view Label, std::string_view Fmt) {
  std::string error(Label);
  error += " Error: Format '";
  error += Fmt;
  error += "' invalid or incompatible with argument";
  SendTextMsg(qmmError, error, {});
}

void TQuillmarLogger::SendStringValue(std::int32_t MsgType, std::string_view Msg,
                                      std::string_view Value) {
  detail::TSendText text;
  BeginValue(text, Msg) += Value;
  SendTextMsg(MsgType, text.Text(), {});
}

void TQuillmarLogger::SendCharValue(std::int32_t MsgType, std::string_view Msg, char16_t Value) {
  // Views the single UTF-16 unit as a string of length one, so it goes through the same UTF-8
  // conversion as SendWideValue.
  SendWideValue(MsgType, Msg, std::u16string_view(&Value, 1));
}

void TQuillmarLogger::SendWideValue(std::int32_t MsgType, std::string_view Msg,
                                    std::u16string_view Value) {
  detail::TSendText text;
  BeginValue(text, Msg) += Utf16ToUtf8(Value);
  SendTextMsg(MsgType, text.Text(), {});
}

void TQuillmarLogger::SendIntegerValue(std::int32_t MsgType, std::string_view Msg,
                                       std::int64_t Value) {
  detail::TSendText text;
  detail::AppendDecimal(BeginValue(text, Msg), Value);
  SendTextMsg(MsgType, text.Text(), {});
}

void TQuillmarLogger::SendCardinalValue(std::int32_t MsgType, std::string_view Msg,
                                        std::uint64_t Value, bool AsHex) {
  detail::TSendText text;
  std::string& out = BeginValue(text, Msg);
  // Hex values get "$" before base-16 digits. Decimal values have no prefix.
  if (AsHex) out += '$';
  detail::AppendInteger(out, false, Value, AsHex ? 16 : 10, 0);
  SendTextMsg(MsgType, text.Text(), {});
}

void TQuillmarLogger::SendExtendedValue(std::int32_t MsgType, std::string_view Msg,
                                        long double Value, std::int32_t Precision) {
  detail::TSendText text;
  // Precision outside 0..18 counts as absent, which gives 2 decimals.
  const int precision = Precision >= 0 && Precision <= 18 ? Precision : -1;
  // The value is first turned into a decimal, then written in the 'n' style with the separators of
  // FormatSettings.
  detail::AppendFloat(BeginValue(text, Msg), 'n', detail::DecimalFromExtended(Value), precision,
                      FormatSettings());
  SendTextMsg(MsgType, text.Text(), {});
}

void TQuillmarLogger::SendBooleanValue(std::int32_t MsgType, std::string_view Msg,
                                       bool Expression) {
  detail::TSendText text;
  std::string& out = text.Text();
  out += Msg;
  // No " =" is added when Msg already ends in '=' or ':', or is empty. "Ok" gives "Ok = True",
  // "Ok:" gives "Ok: True", and an empty Msg gives " True".
  if (!Msg.empty() && Msg.back() != '=' && Msg.back() != ':') out += " =";
  out += Expression ? " True" : " False";
  SendTextMsg(MsgType, out, {});
}

void TQuillmarLogger::SendAssignedValue(std::int32_t MsgType, std::string_view Msg,
                                        const void* Value) {
  detail::TSendText text;
  std::string& out = text.Text();
  out += Msg;
  // Only null versus non-null matters; the address itself is not written, as in "Form is
  // Assigned.".
  out += Value != nullptr ? " is Assigned." : " is *NOT* Assigned.";
  SendTextMsg(MsgType, out, {});
}

void TQuillmarLogger::SendCurrencyValue(std::int32_t MsgType, std::string_view Msg,
                                        Currency Value) {
  detail::TSendText text;
  // Passes -1, the absent precision, and leaves the decimals to the 'm' style.
  detail::AppendFloat(BeginValue(text, Msg), 'm', detail::DecimalFromCurrency(Value.Value), -1,
                      FormatSettings());
  SendTextMsg(MsgType, text.Text(), {});
}

void TQuillmarLogger::SendDateTimeValue(std::int32_t MsgType, std::string_view Msg,
                                        TDateTime Value, std::string_view Fmt) {
  detail::TSendText text;
  // An empty format here means "c" to FormatDateTime.
  FormatDateTimeAppend(BeginValue(text, Msg), Fmt.empty() ? DateTimeFormat() : Fmt, Value,
                       FormatSettings());
  SendTextMsg(MsgType, text.Text(), {});
}

void TQuillmarLogger::SendCoordinates(std::int32_t MsgType, std::string_view Msg,
                                      std::initializer_list<std::int32_t> Values) {
  detail::TSendText text;
  std::string& out = BeginValue(text, Msg);
  detail::AppendCoordinates(out, Values);
  // out is the buffer's own text, so it holds both "Msg = " and the coordinates.
  SendTextMsg(MsgType, out, {});
}

}  // namespace quillmar
