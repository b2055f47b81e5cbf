/*
 * Converts strftime formats into the date/time format language of TFormatSettings in steps that
 * StrftimeToFormat runs in order. Tokenize splits a format into conversions and literal runs,
 * expanding compound conversions with the locale's own formats. DateOnly or WithoutSeconds may
 * then cut tokens away, and Render writes each conversion as format letters and each literal
 * quoted or mapped to "/" or ":". FindSeparator reuses Tokenize to pick the punctuation between
 * fields. Tokens hold views into the format, the locale data or string literals, and live only
 * within one call.
 */
#include "LocaleMapping.h"

#include <algorithm>
#include <cctype>

namespace quillmar::detail {

namespace {

// One conversion (Spec != 0) or one run of literal text.
struct TToken {
  // Spec 0 marks a literal held in Text; otherwise Spec is the conversion letter and Text is
  // empty.
  char Spec = 0;
  std::string_view Text;
  bool NoPad = false;  // GNU "%-d": no leading zero
};
using TTokens = std::vector<TToken>;

// Conversions of the time of day; DateOnly cuts a date-and-time format at the first and last of
// these.
constexpr std::string_view kTimeSpecs = "HIklMSpPsZz";

bool IsTimeSpec(char c) { return c != 0 && kTimeSpecs.find(c) != std::string_view::npos; }
// Printable ASCII other than the blank, letters and digits.
bool IsAsciiPunct(char c) { return c > ' ' && c < 0x7F && !(std::isalnum(static_cast<unsigned char>(c))); }
bool HasBlank(std::string_view s) { return s.find_first_of(" \t\n") != std::string_view::npos; }

// Expansions of the compound conversions, from the locale where it has them.
std::string_view Expansion(char c, const TPosixLocaleData& d) {
  switch (c) {
    case 'r': return d.TFmtAmPm.empty() ? std::string_view("%I:%M:%S %p") : d.TFmtAmPm;
    case 'T': return "%H:%M:%S";
    case 'R': return "%H:%M";
    case 'D': return "%m/%d/%y";
    case 'F': return "%Y-%m-%d";
    case 'x': return d.DFmt;
    case 'X': return d.TFmt;
    case 'c': return d.DTFmt;
    default: return {};
  }
}

// lit is where the pending literal run starts, and flush emits f[lit, end) when it is not empty. A
// lone "%" at the end stays literal. A conversion cut short by the end, such as "%-", is also kept
// as literal text, because lit still points at its "%".
void Tokenize(std::string_view f, const TPosixLocaleData& d, int depth, TTokens& out) {
  std::size_t lit = 0, i = 0;
  auto flush = [&](std::size_t end) {
    if (end > lit) out.push_back({0, f.substr(lit, end - lit), false});
    lit = end;
  };
  while (i < f.size()) {
    if (f[i] != '%' || i + 1 == f.size()) {
      ++i;
      continue;
    }
    flush(i);
    std::size_t j = i + 1;
    bool noPad = false;
    // Of the GNU flags and widths ("%-d", "%_H") and the E/O modifiers only "-" changes what we show.
    while (j < f.size() && (std::string_view("_-0^#").find(f[j]) != std::string_view::npos ||
                            (f[j] >= '0' && f[j] <= '9')))
      noPad |= f[j++] == '-';
    // E and O select alternative forms and are skipped, so "%Ey" reads as "%y".
    if (j < f.size() && (f[j] == 'E' || f[j] == 'O')) ++j;
    if (j == f.size()) break;
    const char c = f[j];
    // %%, %n and %t become literal tokens of their own, never merged with neighbouring text.
    i = lit = j + 1;
    if (c == '%') {
      out.push_back({0, "%", false});
    } else if (c == 'n' || c == 't') {
      out.push_back({0, c == 'n' ? "\n" : "\t", false});
    } else if (std::string_view("rTRDFxXc").find(c) != std::string_view::npos) {
      // Expanded formats are tokenized in place at depth+1. From depth 4 on the conversion yields
      // nothing, so a self-referring locale format ends after four levels.
      if (depth < 4) Tokenize(Expansion(c, d), d, depth + 1, out);  // a locale that names itself stops here
    } else {
      out.push_back({c, {}, noPad});
    }
  }
  flush(f.size());
}

// With the "-" flag the padded two-letter forms become one letter, so "%-d" gives "d" where "%d"
// gives "dd". Other conversions ignore the flag.
std::string_view SpecText(char c, bool noPad) {
  if (noPad) {
    switch (c) {
      case 'd': return "d";
      case 'm': return "m";
      case 'H': case 'I': return "h";
      case 'M': return "n";
      case 'S': return "s";
      default: break;
    }
  }
  switch (c) {
    case 'a': return "ddd";
    case 'A': return "dddd";
    case 'b': case 'h': return "mmm";
    case 'B': return "mmmm";
    case 'd': return "dd";
    case 'e': return "d";
    case 'm': return "mm";
    case 'y': case 'g': return "yy";
    case 'Y': case 'G': return "yyyy";
    case 'H': case 'I': return "hh";
    case 'k': case 'l': return "h";
    case 'M': return "nn";
    case 'S': return "ss";
    case 'p': case 'P': return "ampm";
    default: return {};  // day of year, week numbers, zones: nothing to show them with
  }
}

// Characters the format language would read as part of a format: letters, both separators and both
// quotes.
bool IsFormatSpecial(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '/' || c == ':' || c == '"' || c == '\'';
}

// Plain characters are copied and a quote is wrapped in the other kind of quote. A run of other
// special characters is wrapped in double quotes. Example: " at " becomes ` "at" `.
void AppendLiteral(std::string& out, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (!IsFormatSpecial(text[i])) {
      out += text[i++];
    } else if (text[i] == '"' || text[i] == '\'') {
      const char q = text[i++] == '"' ? '\'' : '"';
      (out += q) += text[i - 1];
      out += q;
    } else {
      out += '"';
      while (i < text.size() && IsFormatSpecial(text[i]) && text[i] != '"' && text[i] != '\'') out += text[i++];
      out += '"';
    }
  }
}

// Separators match only a whole literal token, so in "%d. %m" the token ". " is not "." and is
// copied as it is.
std::string Render(const TTokens& toks, std::string_view dateSep, std::string_view timeSep) {
  std::string out;
  char lastLetter = 0;
  for (const auto& t : toks) {
    if (t.Spec == 0) {
      if (!dateSep.empty() && t.Text == dateSep) out += '/';
      else if (!timeSep.empty() && t.Text == timeSep) out += ':';
      else AppendLiteral(out, t.Text);
      lastLetter = 0;
      continue;
    }
    const auto s = SpecText(t.Spec, t.NoPad);
    // Conversions with no equivalent are dropped without resetting lastLetter.
    if (s.empty()) continue;
    if (s.front() == lastLetter) out += "\"\"";  // keeps "%d%d" two runs, not one "dddd"
    out += s;
    lastLetter = s.back();
  }
  return out;
}

// Trims blanks and punctuation at one end of the literals of toks.
void TrimLiterals(TTokens& toks, bool atEnd) {
  // Trimming stops at the first conversion, and literals it empties are removed.
  while (!toks.empty()) {
    TToken& t = atEnd ? toks.back() : toks.front();
    if (t.Spec != 0) return;
    auto keep = [](char c) { return !(c == ' ' || c == '\t' || IsAsciiPunct(c)); };
    std::string_view s = t.Text;
    if (atEnd) {
      while (!s.empty() && !keep(s.back())) s.remove_suffix(1);
    } else {
      while (!s.empty() && !keep(s.front())) s.remove_prefix(1);
    }
    if (!s.empty()) {
      t.Text = s;
      return;
    }
    if (atEnd) toks.pop_back();
    else toks.erase(toks.begin());
  }
}

// The date of a date-and-time format: the part before the first time
// conversion and after the last, with full day and month names.
TTokens DateOnly(const TTokens& all) {
  // Example: "%a %d %b %Y %T" expands %T and finds %H first and %S last. It keeps the part before
  // %H, trims its trailing blank and, after widening the names, renders "dddd dd mmmm yyyy".
  const auto first = std::find_if(all.begin(), all.end(), [](const TToken& t) { return IsTimeSpec(t.Spec); });
  if (first == all.end()) return all;
  // base() points just past the last time conversion; everything between the first and the last is
  // dropped.
  auto last = std::find_if(all.rbegin(), all.rend(), [](const TToken& t) { return IsTimeSpec(t.Spec); }).base();
  if (last != all.end() && last->Spec == 0 && !HasBlank(last->Text)) ++last;  // a unit such as "秒"
  TTokens head(all.begin(), first), tail(last, all.end());
  TrimLiterals(head, true);
  TrimLiterals(tail, false);
  // One blank joins what came before the time to what came after it.
  if (!head.empty() && !tail.empty()) head.push_back({0, " ", false});
  head.insert(head.end(), tail.begin(), tail.end());
  for (auto& t : head) {
    if (t.Spec == 'a') t.Spec = 'A';
    if (t.Spec == 'b' || t.Spec == 'h') t.Spec = 'B';
  }
  return head;
}

// A time format without its seconds and the separator or unit that belongs to them.
TTokens WithoutSeconds(const TTokens& all, std::string_view timeSep) {
  // For each %S, the time separator just before it is dropped; failing that, a blank-free literal
  // just after it, such as a unit, is skipped. Example: "%Hh%Mm%Ss" with separator ":" keeps
  // "%Hh%Mm", rendered hh"h"nn"m".
  TTokens out;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].Spec != 'S') {
      out.push_back(all[i]);
      continue;
    }
    if (!out.empty() && out.back().Spec == 0 && out.back().Text == timeSep) {
      out.pop_back();
    } else if (i + 1 < all.size() && all[i + 1].Spec == 0 && !HasBlank(all[i + 1].Text)) {
      ++i;
    }
  }
  return out;
}

}  // namespace

std::string StrftimeToFormat(std::string_view fmt, const TPosixLocaleData& data, TStrftimePart part,
                             std::string_view dateSep, std::string_view timeSep) {
  TTokens toks;
  Tokenize(fmt, data, 0, toks);
  // Only one cut runs; Whole keeps every token.
  if (part == TStrftimePart::DateOnly) toks = DateOnly(toks);
  if (part == TStrftimePart::WithoutSeconds) toks = WithoutSeconds(toks, timeSep);
  return Render(toks, dateSep, timeSep);
}

// Compound conversions are expanded first, so "%D" yields "/". Only a literal made wholly of ASCII
// punctuation qualifies: "%d.%m.%Y" gives ".", but "%d, %B" falls back because its literal holds a
// blank.
std::string FindSeparator(std::string_view fmt, const TPosixLocaleData& data, std::string_view fallback) {
  TTokens toks;
  Tokenize(fmt, data, 0, toks);
  for (const auto& t : toks) {
    if (t.Spec == 0 && !t.Text.empty() && std::all_of(t.Text.begin(), t.Text.end(), IsAsciiPunct))
      return std::string(t.Text);
  }
  return std::string(fallback);
}

}  // namespace quillmar::detail
