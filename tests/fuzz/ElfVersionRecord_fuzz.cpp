// Reads arbitrary bytes as an ELF file's version record and checks the
// shape of what comes back.
#include "ElfVersionRecord.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string_view image(reinterpret_cast<const char*>(Data), Size);
  const auto record = quillmar::detail::ReadElfVersionRecord(image);
  if (record) {
    // Nothing read can be longer than the file it came from.
    quillmar::fuzz::Check(record->LanguageID.size() <= Size);
    for (const auto& value : record->Values)
      quillmar::fuzz::Check(value.size() <= Size);
  }
  return 0;
}
