/*
 * Appends report numbers to a string, taking both separators from the given settings, since
 * to_chars uses no locale and always writes '.' for the decimal point.
 */
#include "ReportNumbers.h"

#include <charconv>

namespace quillmar::detail {

void AppendGrouped(std::string& Out, std::uint64_t Value, const TFormatSettings& Settings) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, Value).ptr;
  const auto count = static_cast<std::size_t>(end - digits);
  for (std::size_t i = 0; i < count; ++i) {
    // A separator goes before each digit that has a multiple of three digits left, itself
    // included: 1234567 gets them before positions 1 and 4, giving 1,234,567.
    if (i > 0 && (count - i) % 3 == 0) Out += Settings.ThousandSeparator;
    Out += digits[i];
  }
}

void AppendPercent(std::string& Out, double Value, const TFormatSettings& Settings) {
  char text[400];
  const auto end = std::to_chars(text, text + sizeof text, Value, std::chars_format::fixed, 2).ptr;
  std::string_view number(text, static_cast<std::size_t>(end - text));
  const auto point = number.find('.');
  if (point != std::string_view::npos) {
    // Only a form with a point is trimmed: 12.50 becomes 12.5, and 3.00 becomes "3." and then 3.
    number = number.substr(0, number.find_last_not_of('0') + 1);
    if (number.back() == '.') number.remove_suffix(1);
  }
  const auto cut = number.find('.');
  Out.append(number.substr(0, cut));
  if (cut != std::string_view::npos) Out.append(Settings.DecimalSeparator).append(number.substr(cut + 1));
  Out += " %";
}

}  // namespace quillmar::detail
