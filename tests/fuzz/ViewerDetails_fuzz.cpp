// Reads arbitrary bytes as a message's details under a content code chosen
// by the first byte, and checks the view the viewer would draw: bounded,
// well-nested, and either showable or saying why not.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "DetailsView.h"
#include "FuzzCheck.h"

namespace {

using quillmar::fuzz::Check;
using namespace quillmar::viewer;

constexpr std::int32_t kContents[] = {4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 31,
                                      32, 33, 34, 35, 36, 38, 41, 44, 104, 1001};

void CheckNesting(const TDetailsView& View) {
  int previous = -1;
  for (const TTreeNode& node : View.Nodes) {
    Check(node.Depth >= 0 && node.Depth <= previous + 1);
    previous = node.Depth;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::int32_t content = kContents[data[0] % std::size(kContents)];
  const std::string_view details(reinterpret_cast<const char*>(data + 1), size - 1);
  const TDetailsView view = DecodeDetails(content, details, "Fuzz");
  Check(view.Rows.size() <= kMaxViewRows && view.Nodes.size() <= kMaxViewRows + 1);
  switch (view.Kind) {
    case TDetailsKind::dkCannotShow:
      Check(view.Text.rfind("cannot show", 0) == 0);
      break;
    case TDetailsKind::dkEmpty:
      Check(details.empty());
      break;
    case TDetailsKind::dkImage:
      Check(view.Bytes.size() >= 8 && view.Bytes[0] == 0x89 && view.Bytes[1] == 'P');
      break;
    case TDetailsKind::dkColor:
      for (const int c : view.Channels) Check(c >= 0 && c <= 255);
      break;
    case TDetailsKind::dkTable:
      for (const auto& row : view.Rows) Check(row.size() == view.Header.size());
      break;
    case TDetailsKind::dkTree:
    case TDetailsKind::dkXml:
      CheckNesting(view);
      break;
    default:
      break;
  }
  return 0;
}
