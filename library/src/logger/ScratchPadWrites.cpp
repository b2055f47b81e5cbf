// The scratch pad family: every Write is one line update of type
// qmmScratchPad, "LineID@text". LineID and the caption are copied, never
// read as patterns, so a "%" in either goes out literally.
#include "QuillmarSendText.h"

#include <quillmar/QuillmarLogger.h>
#include <quillmar/rtl/Colors.h>
#include <quillmar/rtl/DateTime.h>
#include <quillmar/rtl/Exceptions.h>
#include <quillmar/rtl/FormatSettings.h>

#include <string>

namespace quillmar {
namespace {

// "LineID@", and "Msg = " for a write with a caption.
std::string& BeginLine(detail::TSendText& Text, std::string_view LineID,
                       detail::TCaption Msg) {
  // Writes into the send buffer and returns it, so the caller can append the value in place. "L1"
  // with caption "Count" gives "L1@Count = ", and a caption that is not given gives only "L1@".
  std::string& out = Text.Text();
  out += LineID;
  out += '@';
  // Given, not emptiness, decides: a caption that is given but empty still writes " = ".
  if (Msg.Given) {
    out += Msg.Text;
    out += " = ";
  }
  return out;
}

// A value by one of the fixed patterns below, as Format writes it.
void AppendValue(std::string& Out, std::string_view Pattern, std::initializer_list<TVarRec> Args) {
  FormatAppend(Out, Pattern, TFormatArgs(Args.begin(), Args.size()), FormatSettings());
}

// "Done" with true gives "Done = True", "Done:" gives "Done: True", and an empty Msg gives just
// "True".
std::string BooleanLineText(std::string_view Msg, bool Value) {
  const std::string_view word = Value ? "True" : "False";
  if (Msg.empty()) return std::string(word);
  std::string text(Msg);
  if (Msg.back() != '=' && Msg.back() != ':') text += " =";
  text += ' ';
  text += word;
  return text;
}

}  // namespace

void TQuillmarLogger::WriteText(std::string_view LineID, TCaption Msg, std::string_view Value) {
  detail::TSendText text;
  BeginLine(text, LineID, Msg) += Value;
  SendTextMsg(qmmScratchPad, text.Text(), {});
}

void TQuillmarLogger::WriteFormatted(std::string_view LineID, std::string_view Fmt,
                                     TFormatArgs Args) {
  detail::TSendText text;
  // Only EConvertError is caught. In that case the error goes out under the label "Write" and no
  // scratch pad line is sent.
  try {
    FormatAppend(BeginLine(text, LineID, kNoCaption), Fmt, Args, FormatSettings());
  } catch (const EConvertError&) {
    SendFormatError("Write", Fmt);
    return;
  }
  SendTextMsg(qmmScratchPad, text.Text(), {});
}

void TQuillmarLogger::WriteInteger(std::string_view LineID, TCaption Msg, std::int64_t Value) {
  detail::TSendText text;
  detail::AppendDecimal(BeginLine(text, LineID, Msg), Value);
  SendTextMsg(qmmScratchPad, text.Text(), {});
}

void TQuillmarLogger::WriteCardinal(std::string_view LineID, TCaption Msg, std::uint32_t Value,
                                    bool AsHex) {
  detail::TSendText text;
  // Hex values get a "$" before the digits.
  AppendValue(BeginLine(text, LineID, Msg), AsHex ? "$%x" : "%u", {Value});
  SendTextMsg(qmmScratchPad, text.Text(), {});
}

void TQuillmarLogger::WriteExtended(std::string_view LineID, TCaption Msg, long double Value,
                                    int Precision) {
  detail::TSendText text;
  // The "*" takes the precision from the first argument, so Precision must come before Value.
  AppendValue(BeginLine(text, LineID, Msg), "%.*n", {Precision, Value});
  SendTextMsg(qmmScratchPad, text.Text(), {});
}

void TQuillmarLogger::WriteCoordinates(std::string_view LineID, TCaption Msg,
                                       std::initializer_list<std::int32_t> Values) {
  detail::TSendText text;
  std::string& out = BeginLine(text, LineID, Msg);
  detail::AppendCoordinates(out, Values);
  // out is the buffer's own text, so sending it sends the whole line.
  SendTextMsg(qmmScratchPad, out, {});
}

void TQuillmarLogger::WriteCurrencyValue(std::string_view LineID, TCaption Msg, Currency Value) {
  detail::TSendText text;
  AppendValue(BeginLine(text, LineID, Msg), "%m", {Value});
  SendTextMsg(qmmScratchPad, text.Text(), {});
}

void TQuillmarLogger::WriteDateTimeValue(std::string_view LineID, TCaption Msg, TDateTime Value,
                                         std::string_view Fmt) {
  detail::TSendText text;
  // An empty format here means "c" to FormatDateTime.
  FormatDateTimeAppend(BeginLine(text, LineID, Msg), Fmt.empty() ? DateTimeFormat() : Fmt, Value,
                       FormatSettings());
  SendTextMsg(qmmScratchPad, text.Text(), {});
}

void TQuillmarLogger::WriteBoolean(std::string_view LineID, std::string_view Msg, bool Value) {
  // BooleanLineText already holds the caption, so BeginLine adds no "Msg = " part of its own.
  WriteText(LineID, kNoCaption, BooleanLineText(Msg, Value));
}

void TQuillmarLogger::WriteColorValue(std::string_view LineID, std::string_view Msg,
                                      TColor Value) {
  detail::TSendText text;
  std::string& out = BeginLine(text, LineID, kNoCaption);
  // Uses ": " after Msg instead of " = ". An empty Msg leaves only "LineID@" and the color.
  if (!Msg.empty()) out.append(Msg).append(": ");
  out += ColorToRGBString(Value);
  SendTextMsg(qmmScratchPad, out, {});
}

}  // namespace quillmar
