// Reads arbitrary bytes as an XML data packet. A packet either gives a table
// whose every row has one value per field, or raises EDatabaseError; any
// other exception escapes and counts as a crash.
#include <quillmar/dbtools/QuillmarDBTools.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  using namespace quillmar::dbtools;
  const std::string_view xml(reinterpret_cast<const char*>(Data), Size);
  try {
    const auto table = ReadDataPacket(xml, "fuzz.cds");
    quillmar::fuzz::Check(table != nullptr && !table->Fields.empty());
    for (const auto& row : table->Rows) quillmar::fuzz::Check(row.size() == table->Fields.size());
  } catch (const EDatabaseError& e) {
    quillmar::fuzz::Check(std::string_view(e.Message()).starts_with("fuzz.cds: malformed data packet"));
  }
  return 0;
}
