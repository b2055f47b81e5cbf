#include "TextFormat.h"

#include <quillmar/rtl/DateTime.h>
#include <quillmar/rtl/Unicode.h>

#include "ConsoleColors.h"

#include <array>
#include <charconv>

namespace quillmar::dispatcher {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at Pos and advances it; a byte that does not
// start a valid, shortest-form sequence of a scalar value gives U+FFFD and
// advances by one.
char32_t NextCodePoint(std::string_view s, std::size_t& pos) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int len = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
    min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
    min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
    min = 0x10000;
  }
  if (len == 0 || pos + len > s.size()) {
    ++pos;
    return kReplacement;
  }
  for (int i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return kReplacement;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return kReplacement;
  }
  pos += len;
  return cp;
}

void AppendHex(std::string& out, std::uint32_t value, int digits) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int i = digits - 1; i >= 0; --i) out += kHex[(value >> (4 * i)) & 0xF];
}

template <typename T>
void AppendNumber(std::string& out, T value) {
  std::array<char, 24> buf{};
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value);
  out.append(buf.data(), r.ptr);
}

// Appends text for a terminal: C0 controls but TAB, DEL and C1 controls as
// \xNN escapes, invalid UTF-8 as U+FFFD.
void AppendDisplayText(std::string& out, std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    // Printable ASCII, nearly every byte of a message, goes over as it is:
    // decoding and encoding it again one character at a time was a tenth
    // of the dispatcher's work under a busy sender.
    std::size_t plain = pos;
    while (plain < text.size() && (static_cast<unsigned char>(text[plain]) - 0x20u < 0x5Fu ||
                                   text[plain] == '\t'))
      ++plain;
    out.append(text.data() + pos, plain - pos);
    pos = plain;
    if (pos == text.size()) break;
    const char32_t cp = NextCodePoint(text, pos);
    if ((cp < 0x20 && cp != '\t') || (cp >= 0x7F && cp <= 0x9F)) {
      out += "\\x";
      AppendHex(out, cp, 2);
    } else {
      AppendUtf8(out, cp);
    }
  }
}

void AppendJsonField(std::string& out, const char* name, std::string_view value) {
  out += ",\"";
  out += name;
  out += "\":";
  AppendJsonString(out, value);
}

template <typename T>
void AppendJsonNumber(std::string& out, const char* name, T value) {
  out += ",\"";
  out += name;
  out += "\":";
  AppendNumber(out, value);
}

void AppendPadded(std::string& out, int value, int width) {
  std::array<char, 16> buf{};
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value);
  const auto digits = static_cast<std::size_t>(r.ptr - buf.data());
  if (digits < static_cast<std::size_t>(width)) {
    out.append(static_cast<std::size_t>(width) - digits, '0');
  }
  out.append(buf.data(), digits);
}

void AppendTimeOfDay(std::string& out, std::int32_t ms) {
  AppendPadded(out, ms / 3600000, 2);
  out += ':';
  AppendPadded(out, ms / 60000 % 60, 2);
  out += ':';
  AppendPadded(out, ms / 1000 % 60, 2);
  out += '.';
  AppendPadded(out, ms % 1000, 3);
}

// Opens a coloured stretch; Close ends it. Nothing happens without colour.
struct TPaint {
  bool On;
  std::string& Out;
  void Open(std::string_view sgr) const {
    if (On) Out += sgr;
  }
  void Close(std::string_view sgr) const {
    if (On && !sgr.empty()) Out += kSgrReset;
  }
};

// "app[pid] (thread) "; an unnamed application shows its process id only.
void AppendOrigin(std::string& out, const TQuillmarMessage& msg) {
  if (!msg.AppName().empty() || msg.ProcessID() != 0) {
    AppendDisplayText(out, msg.AppName());
    out += '[';
    AppendNumber(out, msg.ProcessID());
    out += "] ";
  }
  if (!msg.ThreadName().empty()) {
    out += '(';
    AppendDisplayText(out, msg.ThreadName());
    out += ") ";
  }
}

// "Type: text", or "[scratch] line ID: text" for a scratch-pad write.
void AppendBody(std::string& out, const TQuillmarMessage& msg) {
  const std::string_view text = msg.MsgText();
  const std::size_t at = text.find('@');
  if (msg.MsgType() != qmmScratchPad) {
    out += MessageTypeName(msg.MsgType());
    out += ": ";
    AppendDisplayText(out, text);
  } else if (at == std::string_view::npos) {
    out += "[scratch] ";
    AppendDisplayText(out, text);
  } else {
    out += "[scratch] line ";
    AppendDisplayText(out, text.substr(0, at));
    out += ": ";
    AppendDisplayText(out, text.substr(at + 1));
  }
}

// Appends "yyyy-mm-ddThh:nn:ss.zzz"; false, with nothing appended, when the
// stamp is out of range (checked first: every message passes here).
bool AppendIsoTimeStamp(std::string& out, const TTimeStamp& stamp) {
  constexpr std::int32_t kLastDay = 3652059;  // 9999-12-31
  if (stamp.Date < 1 || stamp.Date > kLastDay || stamp.Time < 0 || stamp.Time >= 86400000) {
    return false;
  }
  int year = 0, month = 0, dayOfMonth = 0;
  DecodeDate(TimeStampToDateTime(TTimeStamp{0, stamp.Date}), year, month, dayOfMonth);
  AppendPadded(out, year, 4);
  out += '-';
  AppendPadded(out, month, 2);
  out += '-';
  AppendPadded(out, dayOfMonth, 2);
  out += 'T';
  AppendTimeOfDay(out, stamp.Time);
  return true;
}

}  // namespace

std::string MessageTypeName(std::int32_t MsgType) {
  switch (MsgType) {
    case qmmInfo:
      return "Info";
    case qmmWarning:
      return "Warning";
    case qmmError:
      return "Error";
    case qmmCheckPoint:
      return "CheckPoint";
    case qmmNote:
      return "Note";
    case qmmEnterMethod:
      return "EnterMethod";
    case qmmExitMethod:
      return "ExitMethod";
    case qmmSeparator:
      return "Separator";
    case qmmClear:
      return "Clear";
    case qmmScratchPad:
      return "ScratchPad";
    case qmmReminder:
      return "Reminder";
    case qmmException:
      return "Exception";
    case qmmResetSeparator:
      return "ResetSeparator";
    case qmmExitMethodCollapse:
      return "ExitMethodCollapse";
    case qmmTiming:
      return "Timing";
    default:
      return "Type" + std::to_string(MsgType);
  }
}

std::string DisplayText(std::string_view Text) {
  std::string out;
  AppendDisplayText(out, Text);
  return out;
}

std::string ValidUtf8(std::string_view Text) {
  std::string out;
  out.reserve(Text.size());
  for (std::size_t pos = 0; pos < Text.size();) AppendUtf8(out, NextCodePoint(Text, pos));
  return out;
}

std::string FormatTimeOfDay(std::int32_t Milliseconds) {
  if (Milliseconds < 0 || Milliseconds >= 86400000) return "--:--:--.---";
  std::string out;
  AppendTimeOfDay(out, Milliseconds);
  return out;
}

std::string FormatIsoTimeStamp(const TTimeStamp& Stamp) {
  std::string out;
  AppendIsoTimeStamp(out, Stamp);
  return out;
}

std::string FormatViewerText(const TQuillmarMessage& Msg, bool Color) {
  std::string out;
  AppendViewerText(out, Msg, Color);
  return out;
}

void AppendViewerText(std::string& out, const TQuillmarMessage& Msg, bool Color) {
  const TPaint paint{Color, out};
  paint.Open(kSgrDim);
  out += FormatTimeOfDay(Msg.TimeStamp().Time);
  out += ' ';
  AppendOrigin(out, Msg);
  paint.Close(kSgrDim);
  if (!Msg.Category().empty()) {
    const std::string sgr = CategorySgr(Msg.CategoryColor(), Msg.CategoryFontColor());
    paint.Open(sgr);
    out += '[';
    AppendDisplayText(out, Msg.Category());
    out += ']';
    paint.Close(sgr);
    out += ' ';
  }
  const std::string_view sgr = TypeSgr(Msg.MsgType());
  paint.Open(sgr);
  AppendBody(out, Msg);
  paint.Close(sgr);
  out += '\n';

  // Details lines end with CR LF; the last one usually too.
  std::string_view details = Msg.Details();
  while (!details.empty()) {
    const std::size_t nl = details.find('\n');
    std::string_view line = details.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out += "    ";
    AppendDisplayText(out, line);
    out += '\n';
    details = nl == std::string_view::npos ? std::string_view{} : details.substr(nl + 1);
  }
}

// Bytes a JSON string may not hold as they are, or that start a sequence
// to check: controls, '"', '\\' and everything beyond ASCII.
constexpr auto kJsonSpecial = [] {
  std::array<bool, 256> special{};
  for (std::size_t b = 0; b < special.size(); ++b)
    special[b] = b < 0x20 || b == '"' || b == '\\' || b >= 0x80;
  return special;
}();

// Runs that need no escape and hold valid UTF-8 are copied whole: most text
// is such a run, and one append of it costs far less than one per character.
void AppendJsonString(std::string& Out, std::string_view Text) {
  Out += '"';
  std::size_t run = 0;  // start of the run not yet copied
  for (std::size_t pos = 0; pos < Text.size();) {
    if (!kJsonSpecial[static_cast<unsigned char>(Text[pos])]) {
      ++pos;
      continue;
    }
    const std::size_t at = pos;
    const char32_t cp = NextCodePoint(Text, pos);
    if (cp >= 0x80 && (cp != kReplacement || pos - at == 3)) continue;  // valid as it stands
    Out.append(Text.substr(run, at - run));
    run = pos;
    switch (cp) {
      case '"':
        Out += "\\\"";
        break;
      case '\\':
        Out += "\\\\";
        break;
      case '\b':
        Out += "\\b";
        break;
      case '\f':
        Out += "\\f";
        break;
      case '\n':
        Out += "\\n";
        break;
      case '\r':
        Out += "\\r";
        break;
      case '\t':
        Out += "\\t";
        break;
      default:
        if (cp < 0x20) {
          Out += "\\u00";
          AppendHex(Out, cp, 2);
        } else {
          AppendUtf8(Out, cp);
        }
    }
  }
  Out.append(Text.substr(run));
  Out += '"';
}

void AppendJsonLine(std::string& Out, const TMessageFields& Msg) {
  // The field names and numbers take about 400 bytes: one allocation.
  Out.reserve(Out.size() + 512 + Msg.MsgText.size() + Msg.Details.size());
  Out += "{\"MsgType\":";
  AppendNumber(Out, Msg.MsgType);
  AppendJsonNumber(Out, "MsgContent", Msg.MsgContent);
  AppendJsonField(Out, "DispatchID", Msg.DispatchID);
  AppendJsonField(Out, "MsgText", Msg.MsgText);
  AppendJsonField(Out, "Details", Msg.Details);
  Out += ",\"TimeStamp\":{\"Date\":";
  AppendNumber(Out, Msg.TimeStamp.Date);
  AppendJsonNumber(Out, "Time", Msg.TimeStamp.Time);
  Out += "},\"LocalTime\":\"";
  if (AppendIsoTimeStamp(Out, Msg.TimeStamp)) {
    Out += '"';
  } else {
    Out.pop_back();
    Out += "null";
  }
  AppendJsonNumber(Out, "ProcessID", Msg.ProcessID);
  AppendJsonField(Out, "ThreadName", Msg.ThreadName);
  AppendJsonField(Out, "AppName", Msg.AppName);
  AppendJsonField(Out, "ComputerName", Msg.ComputerName);
  AppendJsonField(Out, "TypeName", Msg.TypeName);
  AppendJsonField(Out, "Category", Msg.Category);
  AppendJsonNumber(Out, "CategoryColor", static_cast<std::int32_t>(Msg.CategoryColor));
  AppendJsonNumber(Out, "CategoryFontColor", static_cast<std::int32_t>(Msg.CategoryFontColor));
  Out += "}\n";
}

std::string FormatJsonLine(const TQuillmarMessage& Msg) {
  std::string out;
  AppendJsonLine(out, FieldsOf(Msg));
  return out;
}

}  // namespace quillmar::dispatcher
