// Details made of lines: properties, tables, trees and plain lists.
#include "DetailsView.h"

#include <algorithm>

namespace quillmar::viewer {

namespace {

std::vector<std::string> SplitTabs(std::string_view Line) {
  std::vector<std::string> cells;
  for (;;) {
    const std::size_t tab = Line.find('\t');
    cells.emplace_back(Line.substr(0, tab));
    if (tab == std::string_view::npos) return cells;
    Line.remove_prefix(tab + 1);
  }
}

// The lines of Details up to the row limit; Truncated when there were more.
std::vector<std::string_view> BoundedLines(std::string_view Details, TDetailsView& View) {
  std::vector<std::string_view> lines = SplitLines(Details);
  if (lines.size() > kMaxViewRows) {
    lines.resize(kMaxViewRows);
    View.Truncated = true;
  }
  return lines;
}

}  // namespace

// Lines end at CR LF, a lone LF or a lone CR; a break at the very end adds
// no empty line.
std::vector<std::string_view> SplitLines(std::string_view Text) {
  std::vector<std::string_view> lines;
  while (!Text.empty()) {
    const std::size_t end = Text.find_first_of("\r\n");
    lines.push_back(Text.substr(0, end));
    if (end == std::string_view::npos) break;
    const std::size_t next = Text.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
    Text.remove_prefix(next);
  }
  return lines;
}

TDetailsView DecodeProperties(std::string_view Details) {
  TDetailsView view;
  view.Kind = TDetailsKind::dkProperties;
  view.Header = {"Name", "Value"};
  for (const std::string_view line : BoundedLines(Details, view)) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      view.Rows.push_back({std::string(line), {}});
    } else {
      view.Rows.push_back({std::string(line.substr(0, eq)), std::string(line.substr(eq + 1))});
    }
  }
  return view;
}

// The first line names the columns; rows with more cells widen the table.
TDetailsView DecodeTable(std::string_view Details) {
  TDetailsView view;
  view.Kind = TDetailsKind::dkTable;
  const std::vector<std::string_view> lines = BoundedLines(Details, view);
  if (lines.empty()) return view;
  view.Header = SplitTabs(lines.front());
  std::size_t width = view.Header.size();
  for (std::size_t i = 1; i < lines.size(); ++i) {
    view.Rows.push_back(SplitTabs(lines[i]));
    width = std::max(width, view.Rows.back().size());
  }
  view.Header.resize(width);
  for (auto& row : view.Rows) row.resize(width);
  return view;
}

// Leading tabs give the depth; a line can be at most one level below the
// line before it, so a jump of several tabs hangs under that line.
TDetailsView DecodeTree(std::string_view Details) {
  TDetailsView view;
  view.Kind = TDetailsKind::dkTree;
  int previous = -1;
  for (std::string_view line : BoundedLines(Details, view)) {
    const std::size_t tabs = std::min(line.find_first_not_of('\t'), line.size());
    line.remove_prefix(tabs);
    const int depth = std::min(static_cast<int>(std::min<std::size_t>(tabs, 1u << 20)), previous + 1);
    view.Nodes.push_back({std::string(line), depth, TNodeRole::nrPlain});
    previous = depth;
  }
  return view;
}

}  // namespace quillmar::viewer
