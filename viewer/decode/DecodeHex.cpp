// Details that carry bytes: hex dumps and PNG files as hexadecimal text.
#include "DetailsView.h"

#include <algorithm>
#include <iterator>

namespace quillmar::viewer {

namespace {

int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return -1;
}

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

}  // namespace

// "OFFSET: hh hh ... | chars": offset, hex field and characters become the
// row's three cells; a line of another form is kept whole in the first cell
// (text streams travel with the same content code).
TDetailsView DecodeHexDump(std::string_view Details) {
  TDetailsView view;
  view.Kind = TDetailsKind::dkHex;
  view.Header = {"Offset", "Bytes", "Characters"};
  std::vector<std::string_view> lines = SplitLines(Details);
  if (lines.size() > kMaxViewRows) {
    lines.resize(kMaxViewRows);
    view.Truncated = true;
  }
  for (const std::string_view line : lines) {
    const std::size_t colon = line.find(": ");
    // The hex field is 24 characters wide; its characters may hold " | " too.
    std::size_t bar = colon == std::string_view::npos ? colon : colon + 2 + 24;
    if (bar == std::string_view::npos || line.substr(std::min(bar, line.size())).substr(0, 3) != " | ") {
      bar = line.find(" | ");
    }
    if (colon == std::string_view::npos || bar == std::string_view::npos || bar < colon) {
      view.Rows.push_back({std::string(line), {}, {}});
      continue;
    }
    std::string_view bytes = line.substr(colon + 2, bar - colon - 2);
    bytes.remove_suffix(bytes.size() - std::min(bytes.size(), bytes.find_last_not_of(' ') + 1));
    view.Rows.push_back({std::string(line.substr(0, colon)), std::string(bytes),
                         std::string(line.substr(bar + 3))});
  }
  return view;
}

// Whitespace is allowed between byte pairs (a dump may have been wrapped);
// anything else but hex digits, an odd digit count or bytes that do not
// start as a PNG file cannot be shown.
TDetailsView DecodePngHex(std::string_view Details) {
  TDetailsView view;
  view.Kind = TDetailsKind::dkImage;
  view.Title = "PNG image";
  view.Bytes.reserve(Details.size() / 2);
  int high = -1;
  for (std::size_t i = 0; i < Details.size(); ++i) {
    const char c = Details[i];
    if ((c == ' ' || c == '\r' || c == '\n' || c == '\t') && high < 0) continue;
    const int digit = HexDigit(c);
    if (digit < 0) {
      return CannotShow("cannot show the image: character " + std::to_string(i) +
                        " is not a hexadecimal digit");
    }
    if (high < 0) {
      high = digit;
    } else {
      view.Bytes.push_back(static_cast<std::uint8_t>(high * 16 + digit));
      high = -1;
    }
  }
  if (high >= 0) return CannotShow("cannot show the image: an odd number of hexadecimal digits");
  if (view.Bytes.size() < sizeof kPngSignature ||
      !std::equal(std::begin(kPngSignature), std::end(kPngSignature), view.Bytes.begin())) {
    return CannotShow("cannot show the image: the data is not a PNG file");
  }
  return view;
}

}  // namespace quillmar::viewer
