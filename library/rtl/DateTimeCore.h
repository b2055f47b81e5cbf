// Calendar arithmetic shared by the date/time units.
#pragma once

#include <cstdint>

namespace quillmar::detail {

// The TTimeStamp day number (1 January of year 1 is day 1) of a proleptic
// Gregorian date; any year from -32767 to 32767.
std::int32_t DaysFromCivil(int year, int month, int day) noexcept;

// The date of a TTimeStamp day number.
void CivilFromDays(std::int32_t dayNumber, int& year, int& month, int& day) noexcept;

}  // namespace quillmar::detail
