// Which loaded module (the program or a shared library) holds an address.
#pragma once

#include <cstdint>
#include <string>

namespace quillmar::detail {

struct TModuleAddress {
  std::string ModuleName;     // the module's file name without its folder
  std::uintptr_t Offset = 0;  // the address less the module's load address
};

// The module mapped at Address. When none is found: the program's own file
// name and offset 0.
TModuleAddress FindModuleAddress(const void* Address);

}  // namespace quillmar::detail
