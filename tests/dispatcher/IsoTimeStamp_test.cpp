// The local time written beside each stamp in the log files: the calendar
// date of the stamp's day number, from the first day to the last there is.
#include <gtest/gtest.h>

#include <quillmar/rtl/DateTime.h>

#include <cstdio>
#include <string>

#include "TextFormat.h"

namespace quillmar::dispatcher {
namespace {

std::string CalendarText(std::int32_t Date, std::int32_t Time) {
  int year = 0, month = 0, day = 0;
  DecodeDate(TimeStampToDateTime(TTimeStamp{0, Date}), year, month, day);
  char text[40];
  std::snprintf(text, sizeof(text), "%04d-%02d-%02dT%02d:%02d:%02d.%03d", year, month, day,
                Time / 3600000, Time / 60000 % 60, Time / 1000 % 60, Time % 1000);
  return text;
}

TEST(IsoTimeStampTest, DatesAgreeWithTheCalendarOverTheWholeRange) {
  constexpr std::int32_t kLastDay = 3652059;
  // A stride prime to 7, 365 and 1461 lands on every weekday, month day and leap position.
  for (std::int32_t date = 1; date <= kLastDay; date += 997) {
    ASSERT_EQ(FormatIsoTimeStamp({45296789, date}), CalendarText(date, 45296789)) << date;
  }
  for (const std::int32_t date : {1, 59, 60, 730119, 730179, 730180, 739966, kLastDay}) {
    EXPECT_EQ(FormatIsoTimeStamp({0, date}), CalendarText(date, 0)) << date;
  }
}

TEST(IsoTimeStampTest, StampsOutOfRangeHaveNoText) {
  struct Case {
    const char* Name;
    TTimeStamp Stamp;
  };
  const Case kCases[] = {{"DayZero", {0, 0}},          {"PastTheLastDay", {0, 3652060}},
                         {"NegativeTime", {-1, 700000}}, {"TimePastTheDay", {86400000, 700000}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(FormatIsoTimeStamp(c.Stamp), "");
  }
}

}  // namespace
}  // namespace quillmar::dispatcher
