/*
 * Checks the date-time model, where a value is a day count from 30 December 1899 plus the elapsed
 * fraction of the day. The tests cover encoding and decoding dates and times, conversion to and
 * from time stamps with their rounding and range limits, and the local clock. They also cover
 * FormatDateTime's specifiers, quoting, 12-hour markers and self-referring settings, and the
 * conversion of system-clock time points. Formatting uses the United States settings from Us()
 * unless a test changes a copy of them.
 */
#include <quillmar/rtl/DateTime.h>
#include <quillmar/rtl/Exceptions.h>
#include <quillmar/rtl/FormatSettings.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <vector>

namespace quillmar {
namespace {

const TFormatSettings& Us() {
  static const TFormatSettings s = TFormatSettings::UnitedStates();
  return s;
}

// Adds the date serial and the time fraction; At(2024, 9, 5, 6) is 45540 + 0.25.
TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return TDateTime(EncodeDate(y, mo, d).Value + EncodeTime(h, mi, s, ms).Value);
}

TEST(DateTime, EncodeAndDecodeDates) {
  struct Row {
    int y, m, d;
    double serial;
    int dayOfWeek;
  };
  // Serial 0 is 30 December 1899, a Saturday reported as 7, so DayOfWeek counts Sunday as 1; days
  // before it are negative, down to -693593 for 1 January of year 1.
  const Row rows[] = {
      {1899, 12, 30, 0, 7},     {1899, 12, 29, -1, 6},   {1900, 1, 1, 2, 2},  {2000, 2, 29, 36585, 3},
      {2024, 9, 5, 45540, 5},   {1, 1, 1, -693593, 2},   {9999, 12, 31, 2958465, 6},
  };
  for (const auto& r : rows) {
    const TDateTime v = EncodeDate(r.y, r.m, r.d);
    EXPECT_EQ(v.Value, r.serial) << r.y;
    int y = 0, m = 0, d = 0;
    DecodeDate(v, y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, r.y * 10000 + r.m * 100 + r.d);
    EXPECT_EQ(DayOfWeek(v), r.dayOfWeek) << r.y;
  }
  // Days that do not exist (29 February 2001 and 1900), years outside 1..9999, months outside
  // 1..12 and day numbers beyond the month all raise.
  for (const auto [y, m, d] : {std::array{2001, 2, 29}, std::array{1900, 2, 29}, std::array{0, 1, 1},
                               std::array{10000, 1, 1}, std::array{2000, 13, 1}, std::array{2000, 0, 1},
                               std::array{2000, 4, 31}, std::array{2000, 1, 0}}) {
    EXPECT_THROW(EncodeDate(y, m, d), EConvertError) << y << "-" << m << "-" << d;
  }
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(2023));
}

TEST(DateTime, EncodeAndDecodeTimes) {
  EXPECT_EQ(EncodeTime(6, 0, 0, 0).Value, 0.25);
  EXPECT_EQ(EncodeTime(0, 0, 0, 0).Value, 0.0);
  int h = 0, m = 0, s = 0, ms = 0;
  DecodeTime(EncodeTime(23, 59, 59, 999), h, m, s, ms);
  EXPECT_EQ(h * 10000000 + m * 100000 + s * 1000 + ms, 235959999);
  try {
    EncodeTime(24, 0, 0, 0);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Invalid argument to time encode");
  }
  EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
  EXPECT_THROW(EncodeTime(0, 0, 60, 0), EConvertError);
  EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
  EXPECT_THROW(EncodeTime(-1, 0, 0, 0), EConvertError);
}

TEST(DateTime, TimeStampsRoundToTheMillisecondAndKeepTheNegativeConvention) {
  struct Row {
    double value;
    std::int32_t time, date;
  };
  // Date counts days with 1 as 1 January of year 1, so 693594 is serial 0; Time is milliseconds
  // since midnight taken from the size of the fraction, so -1.25 is 6:00 on day -1.
  const Row rows[] = {
      {0.0, 0, 693594},
      {-1.25, 21'600'000, 693593},    // 29 December 1899, 06:00
      {-0.5, 43'200'000, 693594},     // the whole part -0 is still 30 December
      {2.75, 64'800'000, 693596},
      {1.9999999999, 0, 693596},      // 23:59:59.99999 rounds to the next midnight
      {-1.9999999999, 0, 693594},     // of 29 December, which is 30 December
      {0.0000000058, 1, 693594},      // 0.5 ms rounds up
      {-693593.0, 0, 1},
      {2958465.5, 43'200'000, 3652059},
  };
  for (const auto& r : rows) {
    const TTimeStamp ts = DateTimeToTimeStamp(TDateTime(r.value));
    EXPECT_EQ(ts.Time, r.time) << r.value;
    EXPECT_EQ(ts.Date, r.date) << r.value;
  }
  EXPECT_EQ(TimeStampToDateTime({21'600'000, 693593}).Value, -1.25);
  EXPECT_EQ(TimeStampToDateTime({64'800'000, 693596}).Value, 2.75);
  EXPECT_EQ(TimeStampToDateTime({0, 693594}).Value, 0.0);

  // -693594 is the day before 1 January of year 1 and 2958466 the day after 31 December 9999;
  // these, huge values, NaN and infinity all raise.
  for (const double bad : {-693594.0, 2958466.0, 1e300, std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity()}) {
    EXPECT_THROW(DateTimeToTimeStamp(TDateTime(bad)), EConvertError) << bad;
  }
  try {
    TimeStampToDateTime({-1, 5});
    FAIL();
  } catch (const EConvertError& e) {
    // The message joins Time and Date with a dot, so {-1, 5} reads as -1.5.
    EXPECT_STREQ(e.what(), "'-1.5' is not a valid timestamp");
  }
  // 86 400 000 ms is a full day, one past the last valid time; dates 0 and 3652060 lie just
  // outside 1..3652059.
  EXPECT_THROW(TimeStampToDateTime({86'400'000, 5}), EConvertError);
  EXPECT_THROW(TimeStampToDateTime({0, 0}), EConvertError);
  EXPECT_THROW(TimeStampToDateTime({0, 3652060}), EConvertError);
}

TEST(DateTime, NowIsTheLocalWallClock) {
  const auto local = [](std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return At(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec).Value;
  };
  const double before = local(std::time(nullptr));
  const double now = Now().Value;
  const double after = local(std::time(nullptr)) + 1.0 / 86400;  // the second Now() was in may have run on
  EXPECT_LE(before, now);
  EXPECT_LT(now, after);
  EXPECT_EQ(Date().Value, std::floor(now)) << "unless the test ran across midnight";
}

struct FormatRow {
  const char* fmt;
  const char* expected;
};

void ExpectFormats(TDateTime value, const std::vector<FormatRow>& rows, const TFormatSettings& s = Us()) {
  for (const auto& r : rows) EXPECT_EQ(FormatDateTime(r.fmt, value, s), r.expected) << "format: " << r.fmt;
}

TEST(DateTimeFormat, EverySpecifier) {
  // The time is 14:07:03.045 on a Thursday. The length of a run matters: one or two y give 24 and
  // three or more give 2024, while z and zz give 45 and longer runs give 045. A lone quote runs to
  // the end, and a doubled quote closes one quoted piece and opens another. Letters that are no
  // specifier, such as b, q and a single a, pass through.
  ExpectFormats(At(2024, 9, 5, 14, 7, 3, 45), {
      {"c", "9/5/2024 2:07:03 PM"},
      {"", "9/5/2024 2:07:03 PM"},
      {"d dd ddd dddd", "5 05 Thu Thursday"},
      {"ddddd", "9/5/2024"},
      {"dddddd", "Thursday, September 5, 2024"},
      {"ddddddd", "Thursday, September 5, 2024"},
      {"aaa aaaa", "Thu Thursday"},
      {"m mm mmm mmmm mmmmm", "9 09 Sep September September"},
      {"y yy yyy yyyy", "24 24 2024 2024"},
      {"h hh hhh", "14 14 14"},
      {"n nn s ss", "7 07 3 03"},
      {"z zz zzz zzzz", "45 45 045 045"},
      {"t|tt", "2:07 PM|2:07:03 PM"},
      {"e ee [g]", "2024 2024 []"},
      {"yyyy/mm/dd hh:nn", "2024/09/05 14:07"},
      {"DD-MM-YYYY HH:NN:SS", "05-09-2024 14:07:03"},
      {"'yyyy' \"mm\" d", "yyyy mm 5"},
      {"'it''s' d", "its 5"},
      {"'open d", "open d"},
      {"[d] #x b q", "[5] #x b q"},
      {"d\u65E5 \u00E9", "5\u65E5 \u00E9"},
      {"a aa", "a aa"},
  });
}

TEST(DateTimeFormat, MinutesAfterHoursAndTheTwelveHourClock) {
  // An m right after an h reads as minutes, even across spaces, a quoted piece or a longer run,
  // but another specifier in between, such as d, or a second m makes it the month again. An am/pm
  // style marker moves only an h before it to the 12-hour clock and writes the matching half of
  // the marker as written, while ampm takes the text from the settings.
  ExpectFormats(At(2024, 9, 5, 14, 7, 3), {
      {"h:m", "14:7"},
      {"hh:mm:ss", "14:07:03"},
      {"hh mmm", "14 07"},
      {"hh 'x' mm", "14 x 07"},
      {"h d m", "14 5 9"},
      {"h m m", "14 7 9"},
      {"h am/pm", "2 pm"},
      {"h AM/PM", "2 PM"},
      {"h Am/pM", "2 pM"},
      {"h a/p", "2 p"},
      {"h A/P", "2 P"},
      {"h ampm", "2 PM"},
      {"hh:nn aaa am/pm", "02:07 Thu pm"},
      {"am/pm h", "pm 14"},
      {"h 'am/pm'", "14 am/pm"},
      {"h \"a/p\"", "14 a/p"},
      {"h am/pm h", "2 pm 14"},
  });
  // Midnight reads 12 am on the 12-hour clock and 0 in 24 hours; c drops the time part at an exact
  // midnight, yet 5 ms past it still prints 12:00:00 AM.
  ExpectFormats(At(2024, 9, 5, 0, 5), {{"h:nn am/pm", "12:05 am"}, {"h:nn", "0:05"}, {"c", "9/5/2024 12:05:00 AM"}});
  ExpectFormats(At(2024, 9, 5, 12, 0), {{"h a/p", "12 p"}});
  ExpectFormats(At(2024, 9, 5, 0, 0, 0, 5), {{"z zz zzz", "5 05 005"}, {"c", "9/5/2024 12:00:00 AM"}});
  ExpectFormats(At(2024, 9, 5), {{"c", "9/5/2024"}, {"", "9/5/2024"}});
}

TEST(DateTimeFormat, SeparatorsNamesAndEdgesOfTheRange) {
  TFormatSettings s = Us();
  s.DateSeparator = ".";
  s.TimeSeparator = "\u2236";  // several bytes
  // '/' and ':' in a pattern stand for the settings' separators and are replaced whole, even by a
  // multibyte one.
  ExpectFormats(At(2024, 9, 5, 14, 7), {{"dd/mm/yyyy hh:nn", "05.09.2024 14\u223607"}}, s);
  ExpectFormats(TDateTime(-1.25), {{"c", "12/29/1899 6:00:00 AM"}});
  ExpectFormats(EncodeDate(1, 1, 1), {{"yyyy-mm-dd yy", "0001-01-01 01"}});
  ExpectFormats(At(9999, 12, 31, 23, 59, 59, 999), {{"yyyy-mm-dd hh:nn:ss.zzz", "9999-12-31 23:59:59.999"}});
  // The value is rounded to the millisecond before the date is split off, so a fraction just short
  // of a day lands on 29 February at midnight.
  ExpectFormats(TDateTime(EncodeDate(2024, 2, 28).Value + 0.99999999999),
                {{"yyyy-mm-dd hh:nn:ss.zzz", "2024-02-29 00:00:00.000"}});
  EXPECT_THROW(FormatDateTime("c", TDateTime(std::numeric_limits<double>::quiet_NaN()), Us()), EConvertError);
  std::string out = "kept";
  // When the conversion fails, the appending form leaves the output as it was rather than adding a
  // partial year.
  EXPECT_THROW(FormatDateTimeAppend(out, "yyyy", TDateTime(1e9), Us()), EConvertError);
  EXPECT_EQ(out, "kept");
}

TEST(DateTimeFormat, SettingsThatNameThemselvesStop) {
  TFormatSettings s = Us();
  s.ShortDateFormat = "d/c";
  s.LongTimeFormat = "tt";
  s.ShortTimeFormat = "t";
  s.LongDateFormat = "dddddd";
  // c -> "d/c" -> "d/c" -> (too deep): two levels of "5/".
  EXPECT_EQ(FormatDateTime("c", At(2024, 9, 5), s), "5/5/");
  // Each of t, tt and dddddd names a format that names itself, and no level writes any literal
  // text, so every bracketed part comes out empty.
  EXPECT_EQ(FormatDateTime("[t|tt|dddddd]", At(2024, 9, 5, 1), s), "[||]");
}

// A system-clock moment becomes the local wall-clock time; a moment before
// 1970 keeps its milliseconds past the earlier second, and a coarse clock
// period converts as well as a fine one.
TEST(DateTimeTimePoint, BecomesLocalTimeToTheMillisecond) {
  using namespace std::chrono;
  std::tm local{};
  local.tm_year = 1969 - 1900;
  local.tm_mon = 11;
  local.tm_mday = 31;
  local.tm_hour = 23;
  local.tm_min = 59;
  local.tm_sec = 59;
  // tm_isdst = -1 leaves daylight saving to mktime, so the tm fields give the intended local
  // second.
  local.tm_isdst = -1;
  const auto second = system_clock::from_time_t(std::mktime(&local));
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", ToDateTime(second + milliseconds(999)), Us()),
            "1969-12-31 23:59:59.999");
  // One nanosecond before 23:59:59 shows as 23:59:58.999: the part below the millisecond is
  // dropped toward the earlier time.
  EXPECT_EQ(FormatDateTime("hh:nn:ss.zzz", ToDateTime(second - nanoseconds(1)), Us()),
            "23:59:58.999");
  EXPECT_EQ(FormatDateTime("hh:nn:ss.zzz", ToDateTime(floor<minutes>(second)), Us()),
            "23:59:00.000");
}

}  // namespace
}  // namespace quillmar
