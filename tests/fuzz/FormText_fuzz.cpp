// Reads arbitrary bytes as form text. Anything it rejects must be an
// EReadError; anything it accepts must write out as text that reads back and
// writes out again unchanged.
#include <quillmar/rtl/FormText.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "support/SampleObjects.h"

namespace {

using quillmar::fuzz::Check;
namespace qt = quillmar::test;

std::string Join(const std::vector<std::string>& Lines) {
  std::string out;
  for (const auto& l : Lines) out += l + "\n";
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  quillmar::RegisterComponentClass<qt::TfrmMain>();
  quillmar::RegisterComponentClass<qt::TPanel>();
  quillmar::RegisterComponentClass<qt::TButton>();
  quillmar::RegisterComponentClass<qt::TLabel>();
  quillmar::RegisterComponentClass<qt::TGrid>();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<quillmar::TComponent> root;
  try {
    root = quillmar::ReadComponentText(text);
  } catch (const quillmar::EReadError& e) {
    Check(e.Message().rfind("Line ", 0) == 0);
    return 0;
  }
  const std::string first = Join(quillmar::ComponentToText(quillmar::Reflect(*root)));
  const std::unique_ptr<quillmar::TComponent> again = quillmar::ReadComponentText(first);
  Check(Join(quillmar::ComponentToText(quillmar::Reflect(*again))) == first);
  return 0;
}
