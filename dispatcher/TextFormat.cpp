#include "TextFormat.h"

#include <quillmar/rtl/Unicode.h>

#include "ConsoleColors.h"
#include "WordScan.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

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

// The proleptic Gregorian date of a stamp's day number (1 is 0001-01-01),
// counted in 400-year eras from a 1 March so that leap days come last.
void CivilDate(std::int32_t dayNumber, int& year, int& month, int& day) noexcept {
  constexpr std::int32_t kDaysBefore0000March1 = 306;
  const std::int32_t z = dayNumber - 1 + kDaysBefore0000March1;  // >= 0 for stamps in range
  const std::int32_t era = z / 146097;
  const std::int32_t dayOfEra = z - era * 146097;
  const std::int32_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int32_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int32_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
  month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
  year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

// Bytes past a text's own that its JSON form may take: a control's \u00XX
// 5, a quote or backslash 1, U+FFFD for a byte beyond ASCII that is not
// valid UTF-8 at most 2.
constexpr auto kJsonGrowth = [] {
  std::array<std::uint8_t, 256> growth{};
  for (std::size_t b = 0; b < growth.size(); ++b)
    growth[b] = b < 0x20 ? 5 : (b == '"' || b == '\\') ? 1 : b >= 0x80 ? 2 : 0;
  return growth;
}();

// Short texts are given the most they could take without looking at them.
std::size_t JsonStringBound(std::string_view text) noexcept {
  constexpr std::size_t kShort = 1024;
  std::size_t n = text.size() + 2;
  if (text.size() <= kShort) return n + 5 * text.size();
  for (const char c : text) n += kJsonGrowth[static_cast<unsigned char>(c)];
  return n;
}

// Writes through a pointer into room sized beforehand, rather than with a
// capacity check in every append: every message filed makes a JSON line.
class TTextOut {
 public:
  explicit TTextOut(char* At) noexcept : FAt(At) {}
  char* At() const noexcept { return FAt; }

  void Put(char c) noexcept { *FAt++ = c; }
  void Unput() noexcept { --FAt; }
  void Put(std::string_view s) noexcept {
    if (s.empty()) return;
    std::memcpy(FAt, s.data(), s.size());
    FAt += s.size();
  }
  template <typename T>
  void PutNumber(T value) noexcept {
    FAt = std::to_chars(FAt, FAt + 20, value).ptr;
  }
  // Values below 10000 (all but a few) without the general conversion:
  // every message filed has seven.
  void PutPadded(int value, int width) noexcept {
    if (value < 0 || value >= 10000 || width > 4) {
      char digits[16];
      const auto end = std::to_chars(digits, digits + sizeof(digits), value).ptr;
      for (auto n = end - digits; n < width; ++n) Put('0');
      Put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
      return;
    }
    const char digits[4] = {static_cast<char>('0' + value / 1000), static_cast<char>('0' + value / 100 % 10),
                            static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
    const int n = std::max(width, value >= 1000 ? 4 : value >= 100 ? 3 : value >= 10 ? 2 : 1);
    Put(std::string_view(digits + 4 - n, static_cast<std::size_t>(n)));
  }
  void PutTimeOfDay(std::int32_t ms) noexcept {
    PutPadded(ms / 3600000, 2);
    Put(':');
    PutPadded(ms / 60000 % 60, 2);
    Put(':');
    PutPadded(ms / 1000 % 60, 2);
    Put('.');
    PutPadded(ms % 1000, 3);
  }
  static bool DateInRange(std::int32_t date) noexcept {
    constexpr std::int32_t kLastDay = 3652059;  // 9999-12-31
    return date >= 1 && date <= kLastDay;
  }
  static bool TimeInRange(std::int32_t time) noexcept { return time >= 0 && time < 86400000; }
  // "yyyy-mm-ddT" of a date in range.
  void PutDayOf(std::int32_t date) noexcept {
    int year = 0, month = 0, day = 0;
    CivilDate(date, year, month, day);
    PutPadded(year, 4);
    Put('-');
    PutPadded(month, 2);
    Put('-');
    PutPadded(day, 2);
    Put('T');
  }
  // "yyyy-mm-ddThh:nn:ss.zzz"; false, with nothing written, for a stamp out
  // of range (checked first: every message filed passes here).
  bool PutIsoTimeStamp(const TTimeStamp& stamp) {
    if (!DateInRange(stamp.Date) || !TimeInRange(stamp.Time)) return false;
    PutDayOf(stamp.Date);
    PutTimeOfDay(stamp.Time);
    return true;
  }
  // Text quoted, with room for JsonStringBound(Text).
  void PutJsonString(std::string_view Text) noexcept;

 private:
  char* FAt;
};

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
  char text[16];
  TTextOut out(text);
  out.PutTimeOfDay(Milliseconds);
  return std::string(text, out.At());
}

std::string FormatIsoTimeStamp(const TTimeStamp& Stamp) {
  char text[32];
  TTextOut out(text);
  if (!out.PutIsoTimeStamp(Stamp)) return {};
  return std::string(text, out.At());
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
// is such a run, and one copy of it costs far less than one per character.
void TTextOut::PutJsonString(std::string_view Text) noexcept {
  static constexpr char kHex[] = "0123456789ABCDEF";
  Put('"');
  std::size_t run = 0;  // start of the run not yet copied
  for (std::size_t pos = 0; pos < Text.size();) {
    if (pos + 8 <= Text.size()) {
      const std::uint64_t word = LoadWord(Text.data() + pos);
      const std::uint64_t special = BytesBelow(word, 0x20) | BytesEqual(word, '"') |
                                    BytesEqual(word, '\\') | BytesAbove7F(word);
      if (special == 0) {
        pos += 8;
        continue;
      }
      pos += FirstByte(special);
    } else if (!kJsonSpecial[static_cast<unsigned char>(Text[pos])]) {
      ++pos;
      continue;
    }
    const std::size_t at = pos;
    const char32_t cp = NextCodePoint(Text, pos);
    if (cp >= 0x80 && (cp != kReplacement || pos - at == 3)) continue;  // valid as it stands
    Put(Text.substr(run, at - run));
    run = pos;
    switch (cp) {
      case '"': Put("\\\""); break;
      case '\\': Put("\\\\"); break;
      case '\b': Put("\\b"); break;
      case '\f': Put("\\f"); break;
      case '\n': Put("\\n"); break;
      case '\r': Put("\\r"); break;
      case '\t': Put("\\t"); break;
      default:
        if (cp < 0x20) {
          Put("\\u00");
          Put(kHex[cp >> 4]);
          Put(kHex[cp & 0xF]);
        } else {
          Put("\xEF\xBF\xBD");  // U+FFFD
        }
    }
  }
  Put(Text.substr(run));
  Put('"');
}

void AppendJsonString(std::string& Out, std::string_view Text) {
  const std::size_t start = Out.size();
  Out.resize(start + JsonStringBound(Text));
  TTextOut out(Out.data() + start);
  out.PutJsonString(Text);
  Out.resize(static_cast<std::size_t>(out.At() - Out.data()));
}

namespace {

constexpr std::size_t kNumberChars = 11;  // "-2147483648"

// Sizes of the fixed parts of each of a line's stretches, with their numbers.
template <std::size_t N>
constexpr std::size_t Fixed(const std::string_view (&parts)[N], std::size_t numbers) {
  std::size_t size = 0;
  for (const std::string_view part : parts) size += part.size();
  return size + numbers * kNumberChars;
}

constexpr std::string_view kHeadParts[] = {"{\"MsgType\":", ",\"MsgContent\":", ",\"DispatchID\":"};
constexpr std::string_view kTextParts[] = {",\"MsgText\":", ",\"Details\":"};
constexpr std::string_view kTimeParts[] = {",\"TimeStamp\":{\"Date\":", ",\"Time\":",
                                           "},\"LocalTime\":", "\"yyyy-mm-ddThh:nn:ss.zzz\""};
constexpr std::string_view kTailParts[] = {
    ",\"ProcessID\":", ",\"ThreadName\":", ",\"AppName\":",       ",\"ComputerName\":",
    ",\"TypeName\":",  ",\"Category\":",   ",\"CategoryColor\":", ",\"CategoryFontColor\":",
    "}\n"};

// Room for Bound bytes at the end of Out, written through a TTextOut and
// cut to what was written.
template <class Write>
void AppendBounded(std::string& Out, std::size_t Bound, Write write) {
  const std::size_t start = Out.size();
  Out.resize(start + Bound);
  TTextOut out(Out.data() + start);
  write(out);
  Out.resize(static_cast<std::size_t>(out.At() - Out.data()));
}

// The line's four stretches: what the sender names (type, destination),
// the texts, the time and what the sender is (process, application...).
void AppendHead(std::string& Out, const TMessageFields& Msg) {
  AppendBounded(Out, Fixed(kHeadParts, 2) + JsonStringBound(Msg.DispatchID), [&](TTextOut& out) {
    out.Put(kHeadParts[0]);
    out.PutNumber(Msg.MsgType);
    out.Put(kHeadParts[1]);
    out.PutNumber(Msg.MsgContent);
    out.Put(kHeadParts[2]);
    out.PutJsonString(Msg.DispatchID);
  });
}

void AppendTexts(std::string& Out, const TMessageFields& Msg) {
  const std::size_t bound =
      Fixed(kTextParts, 0) + JsonStringBound(Msg.MsgText) + JsonStringBound(Msg.Details);
  AppendBounded(Out, bound, [&](TTextOut& out) {
    out.Put(kTextParts[0]);
    out.PutJsonString(Msg.MsgText);
    out.Put(kTextParts[1]);
    out.PutJsonString(Msg.Details);
  });
}

void AppendTime(std::string& Out, const TTimeStamp& Stamp) {
  AppendBounded(Out, Fixed(kTimeParts, 2), [&](TTextOut& out) {
    out.Put(kTimeParts[0]);
    out.PutNumber(Stamp.Date);
    out.Put(kTimeParts[1]);
    out.PutNumber(Stamp.Time);
    out.Put(kTimeParts[2]);
    out.Put('"');
    if (out.PutIsoTimeStamp(Stamp)) {
      out.Put('"');
    } else {
      out.Unput();  // the opening quote
      out.Put("null");
    }
  });
}

void AppendTail(std::string& Out, const TMessageFields& Msg) {
  const std::string_view texts[] = {Msg.ThreadName, Msg.AppName, Msg.ComputerName, Msg.TypeName,
                                    Msg.Category};
  std::size_t bound = Fixed(kTailParts, 3);
  for (const std::string_view text : texts) bound += JsonStringBound(text);
  AppendBounded(Out, bound, [&](TTextOut& out) {
    const std::string_view* part = kTailParts;
    out.Put(*part++);
    out.PutNumber(Msg.ProcessID);
    for (const std::string_view text : texts) {
      out.Put(*part++);
      out.PutJsonString(text);
    }
    out.Put(*part++);
    out.PutNumber(static_cast<std::int32_t>(Msg.CategoryColor));
    out.Put(*part++);
    out.PutNumber(static_cast<std::int32_t>(Msg.CategoryFontColor));
    out.Put(*part);
  });
}

// Text kept as a key: equal to a field's text, not to its place.
bool Keep(std::string& Kept, std::string_view Text, bool Same) {
  if (Same && Kept == Text) return true;
  Kept.assign(Text);
  return false;
}

}  // namespace

void AppendJsonLine(std::string& Out, const TMessageFields& Msg) {
  AppendHead(Out, Msg);
  AppendTexts(Out, Msg);
  AppendTime(Out, Msg.TimeStamp);
  AppendTail(Out, Msg);
}

// AppendTime's stretch, with what comes of the date kept while it is the same.
void TJsonLineWriter::MakeTime(const TTimeStamp& Stamp, bool SameDate) {
  if (!SameDate) {
    FDate.clear();
    AppendBounded(FDate, Fixed(kTimeParts, 1), [&](TTextOut& out) {
      out.Put(kTimeParts[0]);
      out.PutNumber(Stamp.Date);
      out.Put(kTimeParts[1]);
    });
    FDay.clear();
    if (TTextOut::DateInRange(Stamp.Date)) {
      AppendBounded(FDay, kTimeParts[3].size(), [&](TTextOut& out) { out.PutDayOf(Stamp.Date); });
    }
  }
  FTime.assign(FDate);
  AppendBounded(FTime, Fixed(kTimeParts, 1), [&](TTextOut& out) {
    out.PutNumber(Stamp.Time);
    out.Put(kTimeParts[2]);
    if (FDay.empty() || !TTextOut::TimeInRange(Stamp.Time)) return out.Put("null");
    out.Put('"');
    out.Put(FDay);
    out.PutTimeOfDay(Stamp.Time);
    out.Put('"');
  });
}

void TJsonLineWriter::Append(std::string& Out, const TMessageFields& Msg) {
  bool same = FValid && Msg.MsgType == FKey.MsgType && Msg.MsgContent == FKey.MsgContent;
  if (!Keep(FDispatchID, Msg.DispatchID, same)) {
    FHead.clear();
    AppendHead(FHead, Msg);
  }
  const bool sameDate = FValid && Msg.TimeStamp.Date == FKey.TimeStamp.Date;
  if (!sameDate || Msg.TimeStamp.Time != FKey.TimeStamp.Time) MakeTime(Msg.TimeStamp, sameDate);
  same = FValid && Msg.ProcessID == FKey.ProcessID && Msg.CategoryColor == FKey.CategoryColor &&
         Msg.CategoryFontColor == FKey.CategoryFontColor;
  // Every text compared, so that each is kept for the next line.
  same = Keep(FThreadName, Msg.ThreadName, same) & Keep(FAppName, Msg.AppName, same) &
         Keep(FComputerName, Msg.ComputerName, same) & Keep(FTypeName, Msg.TypeName, same) &
         Keep(FCategory, Msg.Category, same);
  if (!same) {
    FTail.clear();
    AppendTail(FTail, Msg);
  }
  FKey = Msg;
  FValid = true;
  Out += FHead;
  AppendTexts(Out, Msg);
  Out += FTime;
  Out += FTail;
}

std::string FormatJsonLine(const TQuillmarMessage& Msg) {
  std::string out;
  AppendJsonLine(out, FieldsOf(Msg));
  return out;
}

}  // namespace quillmar::dispatcher
