/*
 * Maps a code address to the loaded module that holds it, through dladdr, giving the module's file
 * name and the address's offset from its load base; an address no module claims falls back to the
 * running program's name.
 */
#include "platform/ModuleAddress.h"

#include "platform/Platform.h"

#include <dlfcn.h>

#include <string_view>

namespace quillmar::detail {
namespace {

std::string FileNameOf(std::string_view Path) {
  const std::size_t slash = Path.rfind('/');
  return std::string(slash == std::string_view::npos ? Path : Path.substr(slash + 1));
}

}  // namespace

TModuleAddress FindModuleAddress(const void* Address) {
  Dl_info info{};
  // A null address, a failed lookup, or a null or empty file name all take the fallback.
  if (Address != nullptr && ::dladdr(Address, &info) != 0 && info.dli_fname != nullptr &&
      info.dli_fname[0] != '\0') {
    // An address of 0x7f0000001234 in a module loaded at 0x7f0000000000 gives offset 0x1234.
    return {FileNameOf(info.dli_fname), reinterpret_cast<std::uintptr_t>(Address) -
                                            reinterpret_cast<std::uintptr_t>(info.dli_fbase)};
  }
  return {FileNameOf(ExecutablePath()), 0};
}

}  // namespace quillmar::detail
