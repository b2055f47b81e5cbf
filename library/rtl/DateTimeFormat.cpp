/*
 * Renders a TDateTime through a format string of specifier letters, separators, quoted text and
 * am/pm markers. Names, separators and nested formats come from a TFormatSettings. The value is
 * first broken into TParts. TokenAt cuts the format into tokens one at a time, and TDateTimeWriter
 * writes each one, expanding specifiers that stand for whole settings formats up to two levels
 * deep. An empty format is treated as "c".
 */
#include <quillmar/rtl/DateTime.h>
#include <quillmar/rtl/FormatSettings.h>

#include "DateTimeCore.h"
#include "FormatNumber.h"


namespace quillmar {

namespace {

// All fields come from one TTimeStamp, so date and time always agree.
struct TParts {
  int Year, Month, Day, Hour, Min, Sec, MSec;
  int DayOfWeek;  // 1 = Sunday
  std::int32_t DayNumber;
};

enum class TKind : std::uint8_t {
  Literal, Quoted, DateSep, TimeSep,
  C, D, DayName3, DayName4, M, Y, H, N, S, Z, T, E, G,
  AmPm, AP, AmPmLocale,  // "am/pm", "a/p", "ampm"
};

struct TToken {
  TKind Kind;
  int Count = 1;          // length of a letter run
  std::string_view Text;  // literal or quoted text; the am/pm specifier as written
};

// ASCII only: the format's letters are ASCII, and bytes of other characters must stay as they are.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// prefix must be lower case, since only s is folded.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (Lower(s[i]) != prefix[i]) return false;
  return true;
}

TKind RunKind(char lower) {
  switch (lower) {
    case 'c': return TKind::C;
    case 'd': return TKind::D;
    case 'm': return TKind::M;
    case 'y': return TKind::Y;
    case 'h': return TKind::H;
    case 'n': return TKind::N;
    case 's': return TKind::S;
    case 'z': return TKind::Z;
    case 't': return TKind::T;
    case 'e': return TKind::E;
    case 'g': return TKind::G;
    default: return TKind::Literal;
  }
}

// Every character that would open a token ends a literal run.
bool StartsToken(char c) {
  return c == '\'' || c == '"' || c == '/' || c == ':' || Lower(c) == 'a' || RunKind(Lower(c)) != TKind::Literal;
}

TToken TokenAt(std::string_view f, std::size_t& pos) {
  const std::string_view rest = f.substr(pos);
  const char c = rest[0];
  if (c == '\'' || c == '"') {
    const auto close = rest.find(c, 1);
    // An unclosed quote takes the rest of the format as its text.
    pos = close == std::string_view::npos ? f.size() : pos + close + 1;
    return {TKind::Quoted, 1, rest.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)};
  }
  if (c == '/' || c == ':') {
    ++pos;
    return {c == '/' ? TKind::DateSep : TKind::TimeSep, 1, {}};
  }
  if (Lower(c) == 'a') {
    // Order matters: "aaaa" is tried before "aaa", so a four-letter run is not split.
    static constexpr struct { std::string_view Text; TKind Kind; } kA[] = {
        {"am/pm", TKind::AmPm}, {"a/p", TKind::AP}, {"ampm", TKind::AmPmLocale},
        {"aaaa", TKind::DayName4}, {"aaa", TKind::DayName3}};
    for (const auto& a : kA) {
      if (StartsWithNoCase(rest, a.Text)) {
        pos += a.Text.size();
        return {a.Kind, 1, rest.substr(0, a.Text.size())};
      }
    }
    ++pos;
    // An a that starts none of these is copied as a literal character.
    return {TKind::Literal, 1, rest.substr(0, 1)};
  }
  if (const TKind kind = RunKind(Lower(c)); kind != TKind::Literal) {
    std::size_t n = 1;
    while (n < rest.size() && Lower(rest[n]) == Lower(c)) ++n;
    pos += n;
    return {kind, static_cast<int>(n), {}};
  }
  std::size_t n = 1;
  while (n < rest.size() && !StartsToken(rest[n])) ++n;
  pos += n;
  return {TKind::Literal, 1, rest.substr(0, n)};
}

bool IsAmPm(TKind k) { return k == TKind::AmPm || k == TKind::AP || k == TKind::AmPmLocale; }

void AppendNumber(std::string& out, int value, int minDigits) {
  // The magnitude is taken in long long so that the most negative int can be negated.
  detail::AppendInteger(out, value < 0, static_cast<std::uint64_t>(value < 0 ? -static_cast<long long>(value) : value),
                        10, minDigits);
}

class TDateTimeWriter {
 public:
  TDateTimeWriter(std::string& out, const TParts& p, const TFormatSettings& s) : FOut(out), FParts(p), FSettings(s) {}

  void Write(std::string_view f, int depth) {
    // The hour is on a 12-hour clock when an am/pm specifier follows it.
    std::size_t lastAmPm = 0;
    bool anyAmPm = false;
    // The pre-scan is skipped when no a appears, since then no am/pm token can exist.
    const bool mayHaveAmPm = f.find_first_of("aA") != std::string_view::npos;
    for (std::size_t pos = 0; mayHaveAmPm && pos < f.size();) {
      const std::size_t at = pos;
      // Records where the last am/pm specifier starts; hours before it use the 12-hour clock,
      // hours after it stay 24-hour.
      if (IsAmPm(TokenAt(f, pos).Kind)) {
        lastAmPm = at;
        anyAmPm = true;
      }
    }
    bool afterHour = false;  // the previous letter specifier was an hour: "m" means minutes
    for (std::size_t pos = 0; pos < f.size();) {
      const std::size_t at = pos;
      const TToken t = TokenAt(f, pos);
      WriteToken(t, depth, anyAmPm && at < lastAmPm, afterHour);
    }
  }

 private:
  void Nested(std::string_view f, int depth) {
    if (depth < 2) Write(f, depth + 1);  // settings that name themselves stop here
  }

  void WriteToken(const TToken& t, int depth, bool twelveHour, bool& afterHour) {
    const TParts& p = FParts;
    const TFormatSettings& s = FSettings;
    const bool am = p.Hour < 12;
    switch (t.Kind) {
      case TKind::Literal:
      // These return before afterHour is reset, so in "h:mm" the separator keeps the m as minutes.
      case TKind::Quoted: FOut += t.Text; return;
      case TKind::DateSep: FOut += s.DateSeparator; return;
      case TKind::TimeSep: FOut += s.TimeSeparator; return;
      case TKind::C:
        Nested(s.ShortDateFormat, depth);
        // At exactly midnight only the date is written.
        if (p.Hour || p.Min || p.Sec || p.MSec) {
          FOut += ' ';
          Nested(s.LongTimeFormat, depth);
        }
        break;
      case TKind::D: WriteDay(t.Count, depth); break;
      case TKind::DayName3: FOut += s.ShortDayNames[p.DayOfWeek - 1]; break;
      case TKind::DayName4: FOut += s.LongDayNames[p.DayOfWeek - 1]; break;
      case TKind::M:
        if (afterHour) {
          AppendNumber(FOut, p.Min, t.Count >= 2 ? 2 : 1);
          afterHour = false;
          return;
        }
        if (t.Count <= 2) AppendNumber(FOut, p.Month, t.Count);
        else FOut += (t.Count == 3 ? s.ShortMonthNames : s.LongMonthNames)[p.Month - 1];
        break;
      case TKind::Y:
        // One or two y's give the last two digits, so 2024 becomes "24"; three or more give at
        // least four digits.
        if (t.Count <= 2) AppendNumber(FOut, p.Year % 100, 2);
        else AppendNumber(FOut, p.Year, 4);
        break;
      case TKind::H: {
        // On the 12-hour clock, 0 and 12 both show as 12, and 13 shows as 1.
        const int hour = twelveHour ? (p.Hour % 12 == 0 ? 12 : p.Hour % 12) : p.Hour;
        AppendNumber(FOut, hour, t.Count >= 2 ? 2 : 1);
        break;
      }
      case TKind::N: AppendNumber(FOut, p.Min, t.Count >= 2 ? 2 : 1); break;
      case TKind::S: AppendNumber(FOut, p.Sec, t.Count >= 2 ? 2 : 1); break;
      // z gives at least 1 digit, zz 2, and zzz or longer 3, so 7 ms is "7", "07" or "007".
      case TKind::Z: AppendNumber(FOut, p.MSec, t.Count >= 3 ? 3 : t.Count); break;
      case TKind::T: Nested(t.Count == 1 ? s.ShortTimeFormat : s.LongTimeFormat, depth); break;
      case TKind::E: WriteEraYear(t.Count); break;
      case TKind::G: WriteEraName(); break;
      // Uses the specifier's own letters, so "AM/PM" gives AM or PM and "am/pm" gives am or pm.
      case TKind::AmPm: FOut += am ? t.Text.substr(0, 2) : t.Text.substr(3, 2); break;
      // Likewise a/p gives the first or third character of the specifier as written.
      case TKind::AP: FOut += am ? t.Text[0] : t.Text[2]; break;
      case TKind::AmPmLocale: FOut += am ? s.TimeAMString : s.TimePMString; break;
    }
    // Any other specifier ends the hour context, so in "h d m" the m is a month.
    afterHour = t.Kind == TKind::H;
  }

  void WriteDay(int count, int depth) {
    const TParts& p = FParts;
    switch (count) {
      // ddd and dddd give day names, ddddd the short date format, and six or more the long date
      // format.
      case 1:
      case 2: AppendNumber(FOut, p.Day, count); return;
      case 3: FOut += FSettings.ShortDayNames[p.DayOfWeek - 1]; return;
      case 4: FOut += FSettings.LongDayNames[p.DayOfWeek - 1]; return;
      case 5: Nested(FSettings.ShortDateFormat, depth); return;
      default: Nested(FSettings.LongDateFormat, depth); return;
    }
  }

  const TEraInfo* FindEra() const {
    for (const auto& e : FSettings.Eras)
      if (FParts.DayNumber >= e.FirstDay && FParts.DayNumber <= e.LastDay) return &e;
    return nullptr;
  }

  void WriteEraYear(int count) {
    const TEraInfo* e = FindEra();
    // For an era starting in 1989 with offset 1 and step 1, the year 2019 gives 1 + 30 × 1 = 31;
    // with no matching era the plain year is used.
    const int year = e ? e->EraOffset + (FParts.Year - e->StartYear) * e->YearStep : FParts.Year;
    AppendNumber(FOut, year, count >= 2 ? 2 : 1);
  }

  void WriteEraName() {
    // Outside all eras nothing is written.
    if (const TEraInfo* e = FindEra()) FOut += e->EraName;
  }

  std::string& FOut;
  const TParts& FParts;
  const TFormatSettings& FSettings;
};

TParts Decode(TDateTime value) {
  const TTimeStamp ts = DateTimeToTimeStamp(value);
  TParts p{};
  detail::CivilFromDays(ts.Date, p.Year, p.Month, p.Day);
  p.Hour = ts.Time / 3'600'000;
  p.Min = ts.Time / 60'000 % 60;
  p.Sec = ts.Time / 1000 % 60;
  p.MSec = ts.Time % 1000;
  // Gives 1 to 7, which is why day names are read at DayOfWeek - 1.
  p.DayOfWeek = ts.Date % 7 + 1;
  p.DayNumber = ts.Date;
  return p;
}

}  // namespace

void FormatDateTimeAppend(std::string& Out, std::string_view Fmt, TDateTime Value, const TFormatSettings& Settings) {
  // Decoding first means an out-of-range value throws before Out is changed.
  const TParts parts = Decode(Value);
  TDateTimeWriter(Out, parts, Settings).Write(Fmt.empty() ? std::string_view("c") : Fmt, 0);
}

std::string FormatDateTime(std::string_view Fmt, TDateTime Value, const TFormatSettings& Settings) {
  std::string out;
  FormatDateTimeAppend(out, Fmt, Value, Settings);
  return out;
}

std::string FormatDateTime(std::string_view Fmt, TDateTime Value) {
  return FormatDateTime(Fmt, Value, FormatSettings());
}

}  // namespace quillmar
