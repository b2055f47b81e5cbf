// DemoRegistry: the settings-store keys the Win32 page reports.
//
// The registry is dconf here (see quillmar/RegistryKeys.h). A fresh user's
// database holds nothing the demo could count on, so the demo writes its
// own settings under kUserSettingsKey just before reporting them, and reads
// machine-wide folders from a database of its own (Registry.dconf in the
// data folder, compiled at build time) that it adds to the dconf profile of
// its process.
#pragma once

#include <quillmar/rtl/Types.h>

#include <QString>

#include <string>
#include <string_view>

namespace quillmar::demo {

// HKEY_CURRENT_USER, with its sub-keys "window" and "destinations".
inline constexpr std::string_view kUserSettingsKey = "com\\korvo\\quillmar\\msggen";
// HKEY_LOCAL_MACHINE.
inline constexpr std::string_view kMachineFoldersKey = "com\\korvo\\quillmar\\folders";

struct TDemoSettings {
  std::string Caption;
  TRect Bounds;
  int Counter = 0;
  std::string FilePath;
  std::string FileName;
  std::string Host;
};

// The keyfile text dconf load takes for Settings under kUserSettingsKey.
std::string SettingsKeyFile(const TDemoSettings& Settings);
// Writes Settings to the user's database through the dconf service (which
// needs the session bus); false when that failed or took over 3 s.
bool WriteUserSettings(const TDemoSettings& Settings);

// Unless DCONF_PROFILE is set, points it at a profile "dconf.profile" in
// DataFolder that reads the user's database (as the default profile does)
// and, below it, DataFolder's Registry.dconf; the lines of a system-wide
// profile come first. False when there is no database or the profile could
// not be written; dconf then reads as before.
bool UseDemoMachineDatabase(const QString& DataFolder);

}  // namespace quillmar::demo
