#include <quillmar/rtl/FormatSettings.h>

#include "LocaleMapping.h"

namespace quillmar {

// The member defaults are the United States conventions.
TFormatSettings TFormatSettings::UnitedStates() { return {}; }

namespace {

TFormatSettings& Current() {
  static TFormatSettings settings = detail::UserFormatSettings();
  return settings;
}

}  // namespace

const TFormatSettings& FormatSettings() { return Current(); }

void SetFormatSettings(const TFormatSettings& Settings) { Current() = Settings; }

}  // namespace quillmar
