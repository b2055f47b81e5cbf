#include <quillmar/rtl/FormatSettings.h>

#include "LocaleMapping.h"

namespace quillmar {

TFormatSettings TFormatSettings::UnitedStates() {
  TFormatSettings s;  // the member defaults are the United States conventions
  s.ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  s.LongMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                      "July",    "August",   "September", "October", "November", "December"};
  s.ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  s.LongDayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  return s;
}

namespace {

TFormatSettings& Current() {
  static TFormatSettings settings = detail::UserFormatSettings();
  return settings;
}

}  // namespace

const TFormatSettings& FormatSettings() { return Current(); }

void SetFormatSettings(const TFormatSettings& Settings) { Current() = Settings; }

}  // namespace quillmar
