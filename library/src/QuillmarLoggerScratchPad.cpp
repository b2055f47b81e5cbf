// The scratch pad family: every Write is one line update of type
// qmmScratchPad, "LineID@text", built by a fixed pattern in which LineID and
// the caption are arguments, so a "%" in either goes out literally.
#include <quillmar/QuillmarLogger.h>
#include <quillmar/rtl/Colors.h>
#include <quillmar/rtl/DateTime.h>
#include <quillmar/rtl/Exceptions.h>

#include <string>

namespace quillmar {
namespace {

// The caption and word are joined by " =" unless the caption already ends in "=" or ":". For
// example, ("Ready", true) gives "Ready = True", ("Ready:", false) gives "Ready: False", and an
// empty caption gives the bare word.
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

// The text is formatted with the logger's FormatSettings and sent with an empty type name. There
// is no SendAllowed check here, which is left to the callers.
void TQuillmarLogger::WriteLine(std::string_view Pattern, std::initializer_list<TVarRec> Args) {
  std::string text;
  FormatAppend(text, Pattern, Args, FormatSettings());
  SendTextMsg(qmmScratchPad, text, {});
}

void TQuillmarLogger::WriteBoolean(std::string_view LineID, std::string_view Msg, bool Value) {
  // BooleanLineText builds the caption part first, so ("L1", "Ready", true) goes out as "L1@Ready
  // = True".
  WriteLine("%s@%s", {LineID, BooleanLineText(Msg, Value)});
}

void TQuillmarLogger::Write(std::string_view LineID, std::string_view Value) {
  if (!SendAllowed()) return;
  // The value passes as an argument to "%s", so a text such as "50%" arrives unchanged.
  WriteLine("%s@%s", {LineID, Value});
}

void TQuillmarLogger::Write(std::string_view LineID, std::string_view Msg,
                            std::string_view Value) {
  if (!SendAllowed()) return;
  WriteLine("%s@%s = %s", {LineID, Msg, Value});
}

void TQuillmarLogger::Write(std::string_view LineID, std::string_view Fmt, TFormatArgs Args) {
  if (!SendAllowed()) return;
  std::string line;
  try {
    // Fmt is expanded with the caller's arguments before the line is built. If the format is bad,
    // a format error naming "Write" is sent instead, and the pad line is not updated.
    line = Format(Fmt, Args);
  } catch (const EConvertError&) {
    SendFormatError("Write", Fmt);
    return;
  }
  WriteLine("%s@%s", {LineID, line});
}

void TQuillmarLogger::Write(std::string_view LineID, std::string_view Fmt,
                            std::initializer_list<TVarRec> Args) {
  // The list is viewed as TFormatArgs over its own storage and goes through the overload above.
  Write(LineID, Fmt, TFormatArgs(Args.begin(), Args.size()));
}

void TQuillmarLogger::Write(std::string_view LineID, std::uint32_t Value, bool AsHex) {
  if (!SendAllowed()) return;
  // With AsHex the number goes out as "$" followed by its hex digits; without it, 255 goes out as
  // "L1@255".
  WriteLine(AsHex ? "%s@$%x" : "%s@%u", {LineID, Value});
}

void TQuillmarLogger::Write(std::string_view LineID, std::string_view Msg, std::uint32_t Value,
                            bool AsHex) {
  if (!SendAllowed()) return;
  WriteLine(AsHex ? "%s@%s = $%x" : "%s@%s = %u", {LineID, Msg, Value});
}

void TQuillmarLogger::Write(std::string_view LineID, long double Value, int Precision) {
  if (!SendAllowed()) return;
  // "%.*n" takes Precision from the argument placed before the value.
  WriteLine("%s@%.*n", {LineID, Precision, Value});
}

void TQuillmarLogger::Write(std::string_view LineID, std::string_view Msg, long double Value,
                            int Precision) {
  if (!SendAllowed()) return;
  WriteLine("%s@%s = %.*n", {LineID, Msg, Precision, Value});
}

void TQuillmarLogger::Write(std::string_view LineID, TPoint Value) {
  if (!SendAllowed()) return;
  // A point goes out as "( X, Y )"; for example (3, 4) gives "L1@( 3, 4 )".
  WriteLine("%s@( %d, %d )", {LineID, Value.X, Value.Y});
}

void TQuillmarLogger::Write(std::string_view LineID, std::string_view Msg, TPoint Value) {
  if (!SendAllowed()) return;
  WriteLine("%s@%s = ( %d, %d )", {LineID, Msg, Value.X, Value.Y});
}

void TQuillmarLogger::Write(std::string_view LineID, TSmallPoint Value) {
  if (!SendAllowed()) return;
  WriteLine("%s@( %d, %d )", {LineID, Value.x, Value.y});
}

void TQuillmarLogger::Write(std::string_view LineID, std::string_view Msg, TSmallPoint Value) {
  if (!SendAllowed()) return;
  WriteLine("%s@%s = ( %d, %d )", {LineID, Msg, Value.x, Value.y});
}

void TQuillmarLogger::Write(std::string_view LineID, const TRect& Value) {
  if (!SendAllowed()) return;
  // The rectangle's fields go out in the order Left, Top, Right, Bottom.
  WriteLine("%s@( %d, %d, %d, %d )", {LineID, Value.Left, Value.Top, Value.Right, Value.Bottom});
}

void TQuillmarLogger::Write(std::string_view LineID, std::string_view Msg, const TRect& Value) {
  if (!SendAllowed()) return;
  WriteLine("%s@%s = ( %d, %d, %d, %d )",
            {LineID, Msg, Value.Left, Value.Top, Value.Right, Value.Bottom});
}

void TQuillmarLogger::WriteColor(std::string_view LineID, TColor Value) {
  if (!SendAllowed()) return;
  WriteLine("%s@%s", {LineID, ColorToRGBString(Value)});
}

void TQuillmarLogger::WriteColor(std::string_view LineID, std::string_view Msg, TColor Value) {
  if (!SendAllowed()) return;
  // An empty caption drops the "Msg: " part, so no bare colon is sent. Colors use ":" as the
  // separator rather than " =".
  if (Msg.empty())
    WriteLine("%s@%s", {LineID, ColorToRGBString(Value)});
  else
    WriteLine("%s@%s: %s", {LineID, Msg, ColorToRGBString(Value)});
}

void TQuillmarLogger::WriteCurrency(std::string_view LineID, Currency Value) {
  if (!SendAllowed()) return;
  // "%m" formats the currency value under the logger's FormatSettings.
  WriteLine("%s@%m", {LineID, Value});
}

void TQuillmarLogger::WriteCurrency(std::string_view LineID, std::string_view Msg,
                                    Currency Value) {
  if (!SendAllowed()) return;
  WriteLine("%s@%s = %m", {LineID, Msg, Value});
}

void TQuillmarLogger::WriteDateTime(std::string_view LineID, TDateTime Value,
                                    std::string_view Fmt) {
  if (!SendAllowed()) return;
  // An empty Fmt falls back to the logger's DateTimeFormat().
  WriteLine("%s@%s", {LineID, FormatDateTime(Fmt.empty() ? DateTimeFormat() : Fmt, Value)});
}

void TQuillmarLogger::WriteDateTime(std::string_view LineID, std::string_view Msg,
                                    TDateTime Value, std::string_view Fmt) {
  if (!SendAllowed()) return;
  WriteLine("%s@%s = %s",
            {LineID, Msg, FormatDateTime(Fmt.empty() ? DateTimeFormat() : Fmt, Value)});
}

}  // namespace quillmar
