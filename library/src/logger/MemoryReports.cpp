// The allocator's state as a table: size classes, medium, large, overall.
#include <quillmar/QuillmarLogger.h>
#include <quillmar/rtl/FormatSettings.h>

#include "ReportNumbers.h"
#include "platform/SystemFacts.h"

#include <string>
#include <vector>

namespace quillmar {
namespace {

// One table row: a pointer count, live bytes and reserved bytes, where the last two give the
// efficiency column.
struct TRow {
  std::uint64_t Count = 0;
  std::uint64_t Live = 0;
  std::uint64_t Reserved = 0;
};

// "\t<count>\t<live>\t<reserved>\t<efficiency>" after the row's label.
void AppendFigures(std::string& Line, const TRow& Row) {
  const TFormatSettings& settings = FormatSettings();
  Line += '\t';
  detail::AppendGrouped(Line, Row.Count, settings);
  Line += '\t';
  detail::AppendGrouped(Line, Row.Live, settings);
  Line += '\t';
  detail::AppendGrouped(Line, Row.Reserved, settings);
  Line += '\t';
  // Efficiency is Live over Reserved as a percentage, so 750 live of 1000 reserved gives 75; a
  // zero Reserved writes "N/A" instead of dividing by zero.
  if (Row.Reserved > 0)
    detail::AppendPercent(Line, static_cast<double>(Row.Live) / Row.Reserved * 100.0, settings);
  else
    Line += "N/A";
}

// Wider than 64 bits is out of reach of any real allocator; stop there
// rather than wrap.
std::uint64_t Add(std::uint64_t A, std::uint64_t B) { return A > UINT64_MAX - B ? UINT64_MAX : A + B; }
// Saturates the same way as Add: a product that would pass UINT64_MAX becomes UINT64_MAX, and a
// zero B gives 0 without dividing.
std::uint64_t Multiply(std::uint64_t A, std::uint64_t B) {
  return B != 0 && A > UINT64_MAX / B ? UINT64_MAX : A * B;
}

}  // namespace

void TQuillmarLogger::SendAllocatorReport(std::int32_t MsgType) {
  const detail::TAllocatorState state = detail::SystemFactReaders().AllocatorState();
  std::vector<std::string> lines;
  // One row for each small class, plus the header, medium, large and overall rows.
  lines.reserve(state.SmallClasses.size() + 4);
  lines.emplace_back("Block Size\t# Live Pointers\tLive Size\tReserved Mem\tEfficiency");
  TRow overall;
  auto addToOverall = [&overall](const TRow& Row) {
    overall.Count = Add(overall.Count, Row.Count);
    overall.Live = Add(overall.Live, Row.Live);
    overall.Reserved = Add(overall.Reserved, Row.Reserved);
  };
  for (std::size_t i = 0; i < state.SmallClasses.size(); ++i) {
    const detail::TSizeClass& c = state.SmallClasses[i];
    // A small class's live bytes are its block size times its live count.
    const TRow row{c.Count, Multiply(c.Size, c.Count), c.Reserved};
    std::string line;
    detail::AppendGrouped(line, c.Size, FormatSettings());
    // A class whose size repeats the previous row's size is marked with "*".
    if (i > 0 && c.Size == state.SmallClasses[i - 1].Size) line += '*';
    AppendFigures(line, row);
    lines.push_back(std::move(line));
    addToOverall(row);
  }
  const std::pair<const char*, const detail::TBlockFigures*> blocks[] = {
      {"Medium Blocks", &state.Medium}, {"Large Blocks", &state.Large}};
  for (const auto& [label, figures] : blocks) {
    // The medium and large rows take Size directly as their live bytes.
    const TRow row{figures->Count, figures->Size, figures->Reserved};
    std::string line = label;
    AppendFigures(line, row);
    lines.push_back(std::move(line));
    addToOverall(row);
  }
  // Overall is the saturated sum of every row above it.
  std::string line = "Overall";
  AppendFigures(line, overall);
  lines.push_back(std::move(line));
  SendLines(MsgType, qmmTable, "Memory Manager Status", lines, {});
}

}  // namespace quillmar
