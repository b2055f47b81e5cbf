// QMViewer: what the details pane shows for a message.
//
// A message's details are text whose form its content code names: lines,
// Name=Value properties, a tab-separated table, a tab-indented tree, a hex
// dump, a PNG file as hexadecimal text, XML, a colour's channels. Decoding
// turns them into plain view data (rows, tree nodes, bytes) that the pane
// only has to draw, and that tests and the fuzzer can check without a
// display. Details are untrusted: decoding never throws, bounds what it
// builds, and says why when it cannot show them (Kind dkCannotShow).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar::viewer {

enum class TDetailsKind {
  dkEmpty,       // no details
  dkText,        // Text
  dkProperties,  // Rows of {name, value}
  dkTable,       // Header, then Rows of cells
  dkTree,        // Nodes, in order, each with its depth
  dkHex,         // Rows of {offset, hex bytes, characters}
  dkImage,       // Bytes: a PNG file
  dkXml,         // Nodes, roles telling element, attribute, text, comment
  dkColor,       // Channels: red, green, blue and, with HasAlpha, alpha
  dkLines,       // Rows of one cell each
  dkCannotShow,  // Text says why
};

enum class TNodeRole { nrPlain, nrElement, nrAttribute, nrText, nrComment, nrDeclaration };

struct TTreeNode {
  std::string Text;
  int Depth = 0;
  TNodeRole Role = TNodeRole::nrPlain;
};

struct TDetailsView {
  TDetailsKind Kind = TDetailsKind::dkEmpty;
  std::string Title;  // what the pane's caption says ("Properties", the type name ...)
  std::string Text;
  std::vector<std::string> Header;
  std::vector<std::vector<std::string>> Rows;
  std::vector<TTreeNode> Nodes;
  std::vector<std::uint8_t> Bytes;
  int Channels[4] = {0, 0, 0, 255};
  bool HasAlpha = false;
  bool Truncated = false;  // rows or nodes past the limits were left out
};

// The most rows, tree nodes and details bytes a view holds; what lies past
// them is left out (Truncated) rather than slow the pane down.
inline constexpr std::size_t kMaxViewRows = 100000;
inline constexpr std::size_t kMaxDetailsBytes = 64u << 20;
inline constexpr int kMaxXmlDepth = 256;

// The view of Details for the content code Content; TypeName titles custom
// codes (1000 and up), which show as text.
TDetailsView DecodeDetails(std::int32_t Content, std::string_view Details,
                           std::string_view TypeName);

// The pieces DecodeDetails is made of, each for one form of details.
std::vector<std::string_view> SplitLines(std::string_view Text);
TDetailsView DecodeProperties(std::string_view Details);
TDetailsView DecodeTable(std::string_view Details);
TDetailsView DecodeTree(std::string_view Details);
TDetailsView DecodeHexDump(std::string_view Details);
TDetailsView DecodePngHex(std::string_view Details);
TDetailsView DecodeXml(std::string_view Details);
TDetailsView DecodeColor(std::string_view Details);

// A view that says it cannot show the details, and why.
TDetailsView CannotShow(std::string Reason);

}  // namespace quillmar::viewer
