// RegistryKeys: the root keys the registry report starts from.
//
// The settings store here is dconf. HKEY_CURRENT_USER reads the user's
// database of the dconf profile, HKEY_LOCAL_MACHINE the values its system
// databases give; every other root has no keys. A key path names dconf
// folders with "\" between them: HKEY_CURRENT_USER with
// "org\gnome\desktop\interface" reads /org/gnome/desktop/interface/.
#pragma once

#include <cstdint>

namespace quillmar {

enum THKey : std::uint32_t {
  HKEY_CLASSES_ROOT = 0x80000000u,
  HKEY_CURRENT_USER = 0x80000001u,
  HKEY_LOCAL_MACHINE = 0x80000002u,
  HKEY_USERS = 0x80000003u,
  HKEY_PERFORMANCE_DATA = 0x80000004u,
  HKEY_CURRENT_CONFIG = 0x80000005u,
  HKEY_DYN_DATA = 0x80000006u,
};

}  // namespace quillmar
