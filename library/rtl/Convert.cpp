/*
 * Parses signed and unsigned integer text in decimal or hexadecimal; hex is written with a $ or 0x
 * prefix after an optional sign. ParseSigned splits the sign and range-checks the magnitude that
 * ParseMagnitude reads. The Try functions fold the result into the target type, the plain ones
 * throw EConvertError, and StrToIntDef returns a default.
 */
#include <quillmar/rtl/Convert.h>
#include <quillmar/rtl/Exceptions.h>

#include <charconv>
#include <limits>
#include <string>

namespace quillmar {

namespace {

// Reads the magnitude of S (sign already split off) into an unsigned 64-bit
// value; false for empty text, stray characters or overflow.
bool ParseMagnitude(std::string_view s, std::uint64_t& out) noexcept {
  int base = 10;
  if (!s.empty() && s.front() == '$') {
    s.remove_prefix(1);
    base = 16;
  } else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    base = 16;
  }
  if (s.empty()) return false;
  // from_chars takes no sign or prefix, so "--5" or "$-5" fails, and a value past 64 bits reports
  // an error code.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
  return ec == std::errc() && end == s.data() + s.size();
}

// Splits the sign, then checks the magnitude against [-negLimit, posLimit].
// Hexadecimal text may name the full unsigned range of the type (as $FFFFFFFF
// for -1), which the caller folds back by two's complement.
bool ParseSigned(std::string_view s, std::uint64_t posLimit, std::uint64_t negLimit,
                 std::uint64_t hexLimit, bool& negative, std::uint64_t& magnitude) noexcept {
  negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (!ParseMagnitude(s, magnitude)) return false;
  // Detects the prefix again on the sign-free text, since ParseMagnitude worked on its own copy.
  const bool hex = !s.empty() && (s.front() == '$' || (s.size() > 1 && (s[1] == 'x' || s[1] == 'X')));
  if (negative) return magnitude <= negLimit;
  return magnitude <= (hex ? hexLimit : posLimit);
}

[[noreturn]] void RaiseNotInteger(std::string_view s) {
  throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
}

}  // namespace

bool TryStrToInt(std::string_view S, std::int32_t& Value) noexcept {
  bool negative = false;
  std::uint64_t m = 0;
  if (!ParseSigned(S, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, negative, m)) return false;
  // Negation wraps in 64 bits and the cast keeps the low 32: "-2147483648" gives 0x80000000, and
  // "$FFFFFFFF", allowed by the hex limit, gives -1.
  const auto bits = static_cast<std::uint32_t>(negative ? (0 - m) : m);
  Value = static_cast<std::int32_t>(bits);
  return true;
}

bool TryStrToInt64(std::string_view S, std::int64_t& Value) noexcept {
  bool negative = false;
  std::uint64_t m = 0;
  constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // Hex may span all 64 bits, so "$FFFFFFFFFFFFFFFF" gives -1.
  if (!ParseSigned(S, kMax, kMax + 1, std::numeric_limits<std::uint64_t>::max(), negative, m))
    return false;
  Value = static_cast<std::int64_t>(negative ? (0 - m) : m);
  return true;
}

bool TryStrToUInt(std::string_view S, std::uint32_t& Value) noexcept {
  bool negative = false;
  std::uint64_t m = 0;
  // A negative limit of 0 accepts only minus zero, so "-0" gives 0 while "-1" fails.
  if (!ParseSigned(S, 0xFFFFFFFFu, 0, 0xFFFFFFFFu, negative, m)) return false;
  Value = static_cast<std::uint32_t>(m);
  return true;
}

std::int32_t StrToInt(std::string_view S) {
  std::int32_t v = 0;
  if (!TryStrToInt(S, v)) RaiseNotInteger(S);
  return v;
}

std::int64_t StrToInt64(std::string_view S) {
  std::int64_t v = 0;
  if (!TryStrToInt64(S, v)) RaiseNotInteger(S);
  return v;
}

std::uint32_t StrToUInt(std::string_view S) {
  std::uint32_t v = 0;
  if (!TryStrToUInt(S, v)) RaiseNotInteger(S);
  return v;
}

std::int32_t StrToIntDef(std::string_view S, std::int32_t Default) noexcept {
  // Any failure, empty text included, yields Default.
  std::int32_t v = 0;
  return TryStrToInt(S, v) ? v : Default;
}

}  // namespace quillmar
