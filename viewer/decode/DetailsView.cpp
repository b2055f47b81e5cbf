// The content code picks the decoder.
#include "DetailsView.h"

#include <quillmar/QuillmarMessage.h>

#include <algorithm>
#include <charconv>

namespace quillmar::viewer {

namespace {

// The details are copied into Text. Title is empty unless a caller names one.
TDetailsView TextView(std::string_view Details, std::string Title = {}) {
  TDetailsView view;
  view.Kind = TDetailsKind::dkText;
  view.Title = std::move(Title);
  view.Text = Details;
  return view;
}

TDetailsView LinesView(std::string_view Details) {
  TDetailsView view;
  view.Kind = TDetailsKind::dkLines;
  for (const std::string_view line : SplitLines(Details)) {
    // Truncated is set only when a line beyond the limit exists. Exactly kMaxViewRows lines end
    // the loop without it.
    if (view.Rows.size() == kMaxViewRows) {
      view.Truncated = true;
      break;
    }
    view.Rows.push_back({std::string(line)});
  }
  return view;
}

// Reports are Name=Value lines when every line has an "=", else text.
TDetailsView ReportView(std::string_view Details) {
  const std::vector<std::string_view> lines = SplitLines(Details);
  // Blank lines count as properties. For example, "a=1\n\nb=2" shows as properties, while "a=1\nb"
  // shows as text.
  const bool properties = std::all_of(lines.begin(), lines.end(), [](std::string_view l) {
    return l.empty() || l.find('=') != std::string_view::npos;
  });
  return properties ? DecodeProperties(Details) : TextView(Details);
}

// A hex dump line starts "OFFSET: "; streams sent as text have the same code.
TDetailsView StreamView(std::string_view Details) {
  const std::size_t colon = Details.find(": ");
  // The offset must be 8 to 16 uppercase hexadecimal digits. "0000001F: 41" is a dump, while
  // "0000001f: 41" or "1F: 41" shows as text.
  const bool dump = colon >= 8 && colon <= 16 && colon != std::string_view::npos &&
                    Details.substr(0, colon).find_first_not_of("0123456789ABCDEF") ==
                        std::string_view::npos;
  return dump ? DecodeHexDump(Details) : TextView(Details);
}

}  // namespace

TDetailsView CannotShow(std::string Reason) {
  TDetailsView view;
  view.Kind = TDetailsKind::dkCannotShow;
  view.Text = std::move(Reason);
  return view;
}

TDetailsView DecodeColor(std::string_view Details) {
  TDetailsView view;
  view.Kind = TDetailsKind::dkColor;
  const std::vector<std::string_view> lines = SplitLines(Details);
  if (lines.size() != 3 && lines.size() != 4) {
    return CannotShow("cannot show the colour: it needs 3 or 4 channel lines, not " +
                      std::to_string(lines.size()));
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    int value = -1;
    // from_chars takes no leading blank or '+', and the end check rejects trailing characters.
    // "-1" parses but fails the range test.
    const auto [end, ec] = std::from_chars(lines[i].data(), lines[i].data() + lines[i].size(), value);
    if (ec != std::errc() || end != lines[i].data() + lines[i].size() || value < 0 || value > 255) {
      return CannotShow("cannot show the colour: channel " + std::to_string(i + 1) +
                        " is not a number from 0 to 255");
    }
    view.Channels[i] = value;
  }
  // With three lines, Channels[3] keeps its default of 255.
  view.HasAlpha = lines.size() == 4;
  return view;
}

TDetailsView DecodeDetails(std::int32_t Content, std::string_view Details,
                           std::string_view TypeName) {
  // The size limit is tested before the empty check or any decoding. The message gives the limit
  // in MiB, 64 here.
  if (Details.size() > kMaxDetailsBytes) {
    return CannotShow("cannot show the details: " + std::to_string(Details.size()) +
                      " bytes, more than the " + std::to_string(kMaxDetailsBytes >> 20) +
                      " MiB the pane shows");
  }
  // A default view has Kind dkEmpty.
  if (Details.empty()) return {};
  // Every code at or above qmmUser shows as text, titled with TypeName or "Custom data" and the
  // code.
  if (Content >= qmmUser) {
    return TextView(Details, std::string(TypeName.empty() ? "Custom data" : TypeName) +
                                 " (code " + std::to_string(Content) + ")");
  }
  switch (Content) {
    case qmmObject:
    case qmmStockProperties:
      return DecodeProperties(Details);
    case qmmMemoryStatus:
    case qmmRegistry:
    case qmmSystemInfo:
    case qmmVersionInfo:
      return ReportView(Details);
    case qmmStrings:
    case qmmCollection:
      return LinesView(Details);
    case qmmImage:
      return DecodePngHex(Details);
    case qmmStream:
      return StreamView(Details);
    case qmmColor:
      return DecodeColor(Details);
    case qmmXml:
      return DecodeXml(Details);
    case qmmTable:
      return DecodeTable(Details);
    case qmmHierarchy:
      return DecodeTree(Details);
    default:  // text, text files, component text, window handles, stock text
      return TextView(Details);
  }
}

}  // namespace quillmar::viewer
