/*
 * Tests how POSIX locale items become TFormatSettings, and that those settings then drive Format
 * and FormatDateTime. Three hand-built TPosixLocaleData values feed detail::SettingsFromPosix, so
 * most checks do not depend on what locales the machine has installed. Lower-level helpers are
 * tested on their own: strftime translation, separator search, currency placement codes and era
 * parsing. Only FromAnInstalledLocale reads a real locale other than C, and it skips when that
 * locale is absent. The last tests change the environment and the process-wide settings, and they
 * restore both.
 */
#include <quillmar/rtl/DateTime.h>
#include <quillmar/rtl/Exceptions.h>
#include <quillmar/rtl/Format.h>
#include <quillmar/rtl/FormatSettings.h>

#include "LocaleMapping.h"

#include <gtest/gtest.h>

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <string>

namespace quillmar {
namespace {

using detail::TPosixLocaleData;
using detail::TStrftimePart;

// Items as glibc 2.36 publishes them for three locales.
TPosixLocaleData GermanData() {
  // By POSIX convention, the sign that leads CrncyStr says where the symbol goes: "+" puts it
  // after the amount and "-" puts it before. Here the symbol follows, so it is printed as
  // "1.234,57 €".
  TPosixLocaleData d;
  d.RadixChar = ",";
  d.ThouSep = ".";
  d.CrncyStr = "+\u20AC";
  d.DFmt = "%d.%m.%Y";
  d.TFmt = "%T";
  d.DTFmt = "%a %d %b %Y %T %Z";
  d.AbMon = {"Jan", "Feb", "M\u00E4r", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
  d.Mon = {"Januar", "Februar", "M\u00E4rz", "April", "Mai", "Juni",
           "Juli", "August", "September", "Oktober", "November", "Dezember"};
  d.AbDay = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
  d.Day = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};
  d.PCsPrecedes = 0;
  d.PSepBySpace = 1;
  d.NCsPrecedes = 0;
  d.NSepBySpace = 1;
  // NSignPosn 1 puts the sign before both the amount and the symbol. With the symbol after and a
  // space, this gives "-1.234,57 €", which is NegCurrFormat 8.
  d.NSignPosn = 1;
  d.FracDigits = 2;
  return d;
}

TPosixLocaleData AmericanData() {
  TPosixLocaleData d;
  d.RadixChar = ".";
  d.ThouSep = ",";
  d.CrncyStr = "-$";
  d.DFmt = "%m/%d/%Y";
  // TFmt names %r, and %r expands through TFmtAmPm, so the derived time formats keep "ampm".
  d.TFmt = "%r";
  d.TFmtAmPm = "%I:%M:%S %p";
  d.DTFmt = "%a %d %b %Y %r %Z";
  d.AmStr = "AM";
  d.PmStr = "PM";
  d.PCsPrecedes = 1;
  d.PSepBySpace = 0;
  d.NCsPrecedes = 1;
  d.NSepBySpace = 0;
  d.NSignPosn = 1;
  d.FracDigits = 2;
  return d;
}

TPosixLocaleData JapaneseData() {
  TPosixLocaleData d;
  d.RadixChar = ".";
  d.ThouSep = ",";
  d.CrncyStr = "-\uFFE5";
  d.DFmt = "%Y\u5E74%m\u6708%d\u65E5";
  d.TFmt = "%H\u6642%M\u5206%S\u79D2";
  d.DTFmt = "%Y\u5E74%m\u6708%d\u65E5 %H\u6642%M\u5206%S\u79D2";
  d.AmStr = "\u5348\u524D";
  d.PmStr = "\u5348\u5F8C";
  // Only the last entry has too few fields. The test expects the five well-formed entries to be
  // kept and that one to be dropped.
  d.EraEntries = {"+:2:2020/01/01:+*:\u4EE4\u548C:%EC%Ey\u5E74", "+:1:2019/05/01:2019/12/31:\u4EE4\u548C:%EC\u5143\u5E74",
                  "+:2:1990/01/01:2019/04/30:\u5E73\u6210:%EC%Ey\u5E74",
                  "+:1:1989/01/08:1989/12/31:\u5E73\u6210:%EC\u5143\u5E74",
                  "+:1:-0001/12/31:-*:\u7D00\u5143\u524D:%EC%Ey\u5E74", "broken:entry"};
  d.PCsPrecedes = 1;
  d.PSepBySpace = 0;
  d.NCsPrecedes = 1;
  d.NSepBySpace = 0;
  // NSignPosn 4 puts the sign right after the symbol, giving "¥-1,235". FracDigits 0 becomes
  // CurrencyDecimals 0, so 1234.5678 rounds to 1,235.
  d.NSignPosn = 4;
  d.FracDigits = 0;
  return d;
}

TEST(FormatSettings, GermanItemsBecomeGermanText) {
  const TFormatSettings de = detail::SettingsFromPosix(GermanData());
  EXPECT_EQ(de.DateSeparator, ".");
  // The date formats use "/" as the placeholder for DateSeparator. DFmt "%d.%m.%Y" therefore
  // becomes "dd/mm/yyyy" with separator ".", and it prints as 05.03.2024.
  EXPECT_EQ(de.ShortDateFormat, "dd/mm/yyyy");
  // LongDateFormat comes from the date part of DTFmt. In that part %a and %b are widened to full
  // names, so "%a %d %b %Y" becomes "dddd dd mmmm yyyy".
  EXPECT_EQ(de.LongDateFormat, "dddd dd mmmm yyyy");
  EXPECT_EQ(de.LongTimeFormat, "hh:nn:ss");
  EXPECT_EQ(de.ShortTimeFormat, "hh:nn");
  // These codes match the mapping test below. PositiveCurrencyFormat(0, 1) is 3, and
  // NegativeCurrencyFormat(0, 1, 1) is 8.
  EXPECT_EQ(de.CurrencyFormat, 3);
  EXPECT_EQ(de.NegCurrFormat, 8);

  const TDateTime when(EncodeDate(2024, 3, 5).Value + EncodeTime(14, 7, 3, 0).Value);
  // Format "c" prints the short date, then the long time.
  EXPECT_EQ(FormatDateTime("c", when, de), "05.03.2024 14:07:03");
  EXPECT_EQ(FormatDateTime("dddddd", when, de), "Dienstag 05 M\u00E4rz 2024");
  // The "*" takes precision 2 from the list. Currency counts four implied decimals, so 12345678 is
  // 1234.5678 and prints as 1.234,57.
  EXPECT_EQ(Format("%.*n|%m|%m", {2, 1234567.891, Currency(12345678), Currency(-12345678)}, de),
            "1.234.567,89|1.234,57 \u20AC|-1.234,57 \u20AC");
}

TEST(FormatSettings, AmericanItemsKeepTheTwelveHourClock) {
  const TFormatSettings us = detail::SettingsFromPosix(AmericanData());
  EXPECT_EQ(us.ShortDateFormat, "mm/dd/yyyy");
  EXPECT_EQ(us.LongDateFormat, "dddd dd mmmm yyyy");
  EXPECT_EQ(us.LongTimeFormat, "hh:nn:ss ampm");
  EXPECT_EQ(us.ShortTimeFormat, "hh:nn ampm");
  // Symbol first, no space and sign before everything make NegativeCurrencyFormat(1, 0, 1), which
  // is code 1.
  EXPECT_EQ(us.NegCurrFormat, 1);
  const TDateTime when(EncodeDate(2024, 9, 5).Value + EncodeTime(14, 7, 3, 0).Value);
  // Hour 14 shows as 02 PM because %r became "hh:nn:ss ampm".
  EXPECT_EQ(FormatDateTime("c", when, us), "09/05/2024 02:07:03 PM");
  EXPECT_EQ(Format("%m", {Currency(-12345678)}, us), "-$1,234.57");
}

TEST(FormatSettings, JapaneseItemsWithUnitsAndEras) {
  const TFormatSettings ja = detail::SettingsFromPosix(JapaneseData());
  EXPECT_EQ(ja.ShortDateFormat, "yyyy\u5E74mm\u6708dd\u65E5");
  // The date fields have no punctuation between them, so FindSeparator returns its default "/".
  EXPECT_EQ(ja.DateSeparator, "/");  // no punctuation between the fields
  EXPECT_EQ(ja.LongTimeFormat, "hh\u6642nn\u5206ss\u79D2");
  EXPECT_EQ(ja.ShortTimeFormat, "hh\u6642nn\u5206");
  // The date part of DTFmt is the same as DFmt, so the long and short date formats come out equal.
  EXPECT_EQ(ja.LongDateFormat, ja.ShortDateFormat);
  EXPECT_EQ(ja.CurrencyDecimals, 0);
  EXPECT_EQ(Format("%m|%m", {Currency(12345678), Currency(-12345678)}, ja), "\uFFE51,235|\uFFE5-1,235");
  ASSERT_EQ(ja.Eras.size(), 5u);  // the broken entry is left out

  struct Row {
    int y, m, d;
    const char* expected;
  };
  // "ge" prints the era name and then the year within that era. For 2024 the entry starting in
  // 2020 has offset 2, so the year is 2024 - 2020 + 2 = 6. 2019-04-30 and 2019-05-01 sit on the
  // two sides of an era boundary. 1900 matches none of the eras, so it prints the plain year.
  const Row rows[] = {
      {2024, 5, 5, "\u4EE4\u548C6"},  {2020, 1, 1, "\u4EE4\u548C2"},  {2019, 5, 1, "\u4EE4\u548C1"},
      {2019, 4, 30, "\u5E73\u621031"}, {1989, 1, 8, "\u5E73\u62101"}, {1900, 1, 1, "1900"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(FormatDateTime("ge", EncodeDate(r.y, r.m, r.d), ja), r.expected) << r.y;
  }
}

TEST(FormatSettings, StrftimeTranslation) {
  const TPosixLocaleData d = AmericanData();
  struct Row {
    const char* posix;
    TStrftimePart part;
    const char* expected;
  };
  // Literal text is wrapped in double quotes, and a "'" is wrapped the same way. A double quote is
  // wrapped in single quotes. "%d%d" gets an empty "" between the two fields so their letters stay
  // apart. %j has no equivalent and leaves only its neighbouring space. %E and %O modifiers are
  // dropped. DateOnly drops the time conversions and their punctuation, and WithoutSeconds drops
  // ":%S".
  const Row rows[] = {
      {"%d de %B de %Y", TStrftimePart::Whole, "dd \"de\" mmmm \"de\" yyyy"},
      {"%Hh%M", TStrftimePart::Whole, "hh\"h\"nn"},
      {"%d%d", TStrftimePart::Whole, "dd\"\"dd"},
      {"%-d.%-m.%y", TStrftimePart::Whole, "d.m.yy"},
      {"%e %b %Y %j", TStrftimePart::Whole, "d mmm yyyy "},
      {"%Y-%m-%d", TStrftimePart::Whole, "yyyy-mm-dd"},
      {"%F|%D", TStrftimePart::Whole, "yyyy-mm-dd|mm/dd/yy"},
      {"%x", TStrftimePart::Whole, "mm/dd/yyyy"},
      {"%Y:%m", TStrftimePart::DateOnly, "yyyy\":\"mm"},  // ":" is no date separator
      {"%d'%m\"%Y", TStrftimePart::Whole, "dd\"'\"mm'\"'yyyy"},
      {"%H:%M:%S 100%%", TStrftimePart::Whole, "hh:nn:ss 100%"},
      {"%k:%M %P", TStrftimePart::Whole, "h:nn ampm"},
      {"%R", TStrftimePart::Whole, "hh:nn"},
      {"%Ey %Od", TStrftimePart::Whole, "yy dd"},
      {"%a %b %e %H:%M:%S %Y", TStrftimePart::DateOnly, "dddd mmmm d yyyy"},
      {"%A, %d. %B %Y, %H:%M", TStrftimePart::DateOnly, "dddd, dd. mmmm yyyy"},
      {"%c", TStrftimePart::DateOnly, "dddd dd mmmm yyyy"},
      {"%r", TStrftimePart::WithoutSeconds, "hh:nn ampm"},
  };
  for (const auto& r : rows) {
    // Only the DateOnly rows pass an empty time separator. That is why the ":" in "%Y:%m" must be
    // quoted, while in "%H:%M:%S" it stays bare.
    const auto timeSep = r.part == TStrftimePart::DateOnly ? "" : ":";
    EXPECT_EQ(detail::StrftimeToFormat(r.posix, d, r.part, "/", timeSep), r.expected) << r.posix;
  }
  // A locale whose formats name each other ends the expansion.
  TPosixLocaleData loop = d;
  loop.DFmt = "%x";
  // DFmt names %x, and %x expands through DFmt, so the expansion refers to itself. The result is
  // an empty format instead of an endless loop.
  EXPECT_EQ(detail::StrftimeToFormat("%x", loop, TStrftimePart::Whole, "/", ""), "");
  // The separator is the punctuation found between numeric date fields. When the fields are split
  // by spaces and names, the default passed as the third argument comes back.
  EXPECT_EQ(detail::FindSeparator("%d.%m.%Y", d, "/"), ".");
  EXPECT_EQ(detail::FindSeparator("%d %B %Y", d, "/"), "/");
}

TEST(FormatSettings, CurrencyPositionsMapOntoTheFormatCodes) {
  // The arguments are (symbol precedes, separated by space). sep 2 maps like sep 0, as the last
  // call shows.
  EXPECT_EQ(detail::PositiveCurrencyFormat(1, 0), 0);
  EXPECT_EQ(detail::PositiveCurrencyFormat(0, 0), 1);
  EXPECT_EQ(detail::PositiveCurrencyFormat(1, 1), 2);
  EXPECT_EQ(detail::PositiveCurrencyFormat(0, 1), 3);
  EXPECT_EQ(detail::PositiveCurrencyFormat(1, 2), 0);
  struct Row {
    int precedes, sep, posn, code;
  };
  // The layouts POSIX describes that have a code of their own.
  const Row rows[] = {
      {1, 0, 0, 0},  {1, 0, 1, 1},  {1, 0, 4, 2},  {1, 0, 2, 3},  {0, 0, 0, 4},  {0, 0, 1, 5},
      {0, 0, 3, 6},  {0, 0, 2, 7},  {0, 1, 1, 8},  {1, 1, 1, 9},  {0, 1, 2, 10}, {1, 1, 2, 11},
      {1, 2, 4, 12}, {0, 2, 3, 13}, {1, 1, 0, 14}, {0, 1, 0, 15}, {1, 1, 3, 9},  {0, 1, 4, 10},
  };
  // A worked case is {0, 1, 4, 10}. The symbol comes after, with a space, and sign position 4 puts
  // the sign just after the symbol. The result is "1.00 X-", which is code 10 in the Format test's
  // list. Positions 1 and 3 both put the sign before a leading symbol, so {1, 1, 3} and {1, 1, 1}
  // share code 9.
  for (const auto& r : rows) {
    EXPECT_EQ(detail::NegativeCurrencyFormat(r.precedes, r.sep, r.posn), r.code)
        << r.precedes << r.sep << r.posn;
  }
}

TEST(FormatSettings, EraEntriesParse) {
  TEraInfo era;
  // The fields are direction, offset, first day, last day, name and format. StartYear is taken
  // from the first day.
  ASSERT_TRUE(detail::ParseEraEntry("+:2:1990/01/01:2019/04/30:Heisei:%EC%Ey", era));
  EXPECT_EQ(era.EraName, "Heisei");
  EXPECT_EQ(era.EraOffset, 2);
  EXPECT_EQ(era.StartYear, 1990);
  EXPECT_EQ(era.FirstDay, DateTimeToTimeStamp(EncodeDate(1990, 1, 1)).Date);
  EXPECT_EQ(era.LastDay, DateTimeToTimeStamp(EncodeDate(2019, 4, 30)).Date);
  EXPECT_EQ(era.YearStep, 1);
  // These are rejected for several reasons: an empty entry, too few fields, a direction other than
  // "+" or "-", a non-numeric offset, month 13, dashes in place of slashes, and a last day that is
  // neither a date nor an open end.
  for (const char* bad : {"", "+:2:1990/01/01", "*:1:1990/01/01:+*:X:", "+:x:1990/01/01:+*:X:",
                          "+:1:1990/13/01:+*:X:", "+:1:1990-01-01:+*:X:", "+:1:1990/01/01:soon:X:"}) {
    EXPECT_FALSE(detail::ParseEraEntry(bad, era)) << bad;
  }
}

TEST(FormatSettings, FromLocaleC) {
  // The C locale's date-time format "%a %b %e %H:%M:%S %Y" gives "dddd mmmm d yyyy", as in the
  // translation table above. Index 8 being September shows that the name arrays start at zero.
  const TFormatSettings c = TFormatSettings::FromLocale("C");
  EXPECT_EQ(c.DecimalSeparator, ".");
  EXPECT_EQ(c.ThousandSeparator, "");  // C groups nothing
  EXPECT_EQ(c.CurrencyString, "$");    // and names no currency
  EXPECT_EQ(c.ShortDateFormat, "mm/dd/yy");
  EXPECT_EQ(c.LongDateFormat, "dddd mmmm d yyyy");
  EXPECT_EQ(c.LongTimeFormat, "hh:nn:ss");
  EXPECT_EQ(c.ShortTimeFormat, "hh:nn");
  EXPECT_EQ(c.LongMonthNames[8], "September");
  EXPECT_EQ(c.ShortDayNames[0], "Sun");
  EXPECT_EQ(Format("%.*n", {2, 1234567.891}, c), "1234567.89");
  // An unknown locale name raises EConvertError instead of falling back.
  EXPECT_THROW(TFormatSettings::FromLocale("xx_NOWHERE.UTF-8"), EConvertError);
}

TEST(FormatSettings, FromAnInstalledLocale) {
  // The test probes with newlocale and frees the handle at once, so it skips instead of failing
  // where the locale is missing.
  locale_t probe = newlocale(LC_ALL_MASK, "de_DE.UTF-8", locale_t(0));
  if (!probe) GTEST_SKIP() << "de_DE.UTF-8 is not installed (scripts/setup-deps.sh generates it)";
  freelocale(probe);
  const TFormatSettings de = TFormatSettings::FromLocale("de_DE.UTF-8");
  EXPECT_EQ(Format("%.*n|%m", {2, 1234567.891, Currency(-12345678)}, de), "1.234.567,89|-1.234,57 \u20AC");
  EXPECT_EQ(FormatDateTime("ddddd mmmm", EncodeDate(2024, 3, 5), de), "05.03.2024 M\u00E4rz");
}

// Process-wide state below; this suite has its own executable.

class ScopedEnv {
 public:
  // The variable's old value and whether it existed are kept for the destructor. FName keeps the
  // caller's pointer, so the name must outlive this object.
  ScopedEnv(const char* name, const char* value) : FName(name) {
    if (const char* old = std::getenv(name)) FOld = old, FHad = true;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (FHad) setenv(FName, FOld.c_str(), 1);
    else unsetenv(FName);
  }

 private:
  const char* FName;
  std::string FOld;
  bool FHad = false;
};

TEST(FormatSettings, TheCLocaleUsesTheUnitedStatesSettings) {
  // Here the user settings take the United States values for a C locale: "," grouping and
  // "M/d/yyyy". FromLocale("C") above gives no grouping and "mm/dd/yy" instead.
  const ScopedEnv env("LC_ALL", "C.UTF-8");
  const TFormatSettings s = detail::UserFormatSettings();
  EXPECT_EQ(s.ThousandSeparator, ",");
  EXPECT_EQ(s.ShortDateFormat, "M/d/yyyy");
}

TEST(FormatSettings, ProcessWideSettingsCanBeReplaced) {
  // Format and FormatDateTime without a settings argument use the process-wide settings. These are
  // saved so they can be put back afterwards, because EXPECT failures do not stop the test before
  // the restore.
  const TFormatSettings saved = FormatSettings();
  TFormatSettings custom = TFormatSettings::UnitedStates();
  custom.DecimalSeparator = "\u00B7";
  custom.ThousandSeparator = "'";
  SetFormatSettings(custom);
  // 1234.56 at one decimal rounds to 1234.6 and is grouped with "'", giving 1'234·6.
  EXPECT_EQ(Format("%.*n", {1, 1234.56}), "1'234\u00B76");
  EXPECT_EQ(FormatDateTime("yyyy/mm", EncodeDate(2024, 3, 5)), "2024/03");
  SetFormatSettings(saved);
  EXPECT_EQ(FormatSettings().DecimalSeparator, saved.DecimalSeparator);
}

}  // namespace
}  // namespace quillmar
