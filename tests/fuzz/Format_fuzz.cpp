// Runs arbitrary format strings over one fixed list of arguments of every
// kind: the only failure allowed is EConvertError, and appending gives what
// formatting gives.
#include <quillmar/rtl/Exceptions.h>
#include <quillmar/rtl/Format.h>
#include <quillmar/rtl/FormatSettings.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "FuzzCheck.h"

namespace {

using quillmar::fuzz::Check;
using namespace quillmar;

// Widths go up to a million characters each; a longer format string could
// ask for more memory than a fuzzing run should spend.
constexpr std::size_t kMaxFormatSize = 512;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxFormatSize) return 0;
  static const TFormatSettings settings = TFormatSettings::UnitedStates();
  static const TVarRec args[] = {42,
                                 -7,
                                 3u,
                                 std::numeric_limits<long long>::min(),
                                 std::numeric_limits<unsigned long long>::max(),
                                 2.5,
                                 -0.0,
                                 1e300L,
                                 std::numeric_limits<double>::quiet_NaN(),
                                 -std::numeric_limits<double>::infinity(),
                                 Currency(-922337203685477580LL),
                                 "text",
                                 "gr\xC3\xBC\xC3\x9F \xF0\x9F\x98\x80",
                                 'c',
                                 u'\u00E9',
                                 true,
                                 nullptr};
  const std::string_view format(reinterpret_cast<const char*>(data), size);
  std::string text;
  bool formatted = false;
  try {
    text = Format(format, args, settings);
    formatted = true;
  } catch (const EConvertError&) {
  }
  std::string appended = "before|";
  try {
    FormatAppend(appended, format, args, settings);
    Check(formatted && appended == "before|" + text);
  } catch (const EConvertError&) {
    Check(!formatted);
  }
  return 0;
}
