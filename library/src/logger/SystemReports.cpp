// System information, memory status and system error texts.
#include <quillmar/DisplayInfo.h>
#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarPlatform.h>
#include <quillmar/rtl/FormatSettings.h>

#include "QuillmarSendText.h"
#include "ReportNumbers.h"
#include "platform/SystemFacts.h"

#include <string>
#include <vector>

namespace quillmar {
namespace {

// Bit counts other than 8, 16, 24 and 32 show as "Unknown".
std::string ColorDepthName(std::int32_t BitsPerPixel) {
  switch (BitsPerPixel) {
    case 8: return "256 Colors";
    case 16: return "High Color (16-bit)";
    case 24: return "True Color (24-bit)";
    case 32: return "True Color (32-bit)";
    default: return "Unknown";
  }
}

std::string Decimal(std::int64_t Value) {
  std::string out;
  detail::AppendDecimal(out, Value);
  return out;
}

void AddDisplayLines(std::vector<std::string>& Lines, const std::optional<TDisplayInfo>& Display) {
  // Without display facts the six names still go out with empty values, so the report keeps its
  // shape.
  if (!Display) {
    for (const char* name : {"Monitors=", "Primary Screen=", "Virtual Screen=",
                             "Pixels Per Inch=", "Small Fonts=", "Color Depth="})
      Lines.push_back(name);
    return;
  }
  const TRect& v = Display->VirtualScreen;
  Lines.push_back("Monitors=" + Decimal(Display->Monitors));
  Lines.push_back("Primary Screen=" + Decimal(Display->PrimaryScreen.Width) + " x " +
            Decimal(Display->PrimaryScreen.Height));
  // Width and height are Right minus Left and Bottom minus Top, computed in 64 bits, so Left -1920
  // and Right 1920 give 3840 without 32-bit overflow.
  Lines.push_back("Virtual Screen=(" + Decimal(v.Left) + ", " + Decimal(v.Top) + ", " +
            Decimal(std::int64_t(v.Right) - v.Left) + ", " +
            Decimal(std::int64_t(v.Bottom) - v.Top) + ")");
  Lines.push_back("Pixels Per Inch=" + Decimal(Display->PixelsPerInch));
  // Only exactly 96 pixels per inch counts as small fonts.
  Lines.push_back(Display->PixelsPerInch == 96 ? "Small Fonts=True" : "Small Fonts=False");
  Lines.push_back("Color Depth=" + ColorDepthName(Display->BitsPerPixel));
}

std::string Kilobytes(std::uint64_t Bytes) {
  std::string out;
  // The division truncates: 1536 bytes show as 1, and 8589934592 bytes show as 8388608, grouped
  // with the thousands separator of FormatSettings.
  detail::AppendGrouped(out, Bytes / 1024, FormatSettings());
  return out;
}

}  // namespace

void TQuillmarLogger::SendSystemReport(std::int32_t MsgType) {
  // An unreadable version gives a default TOsVersion, so its five lines keep their names and show
  // whatever the default fields hold.
  const auto os = detail::SystemFactReaders().OsVersion().value_or(detail::TOsVersion{});
  const TDisplayInfoSource display = DisplayInfoSource();
  std::vector<std::string> lines;
  lines.push_back("Platform=" + os.Platform);
  lines.push_back("Major Version=" + os.MajorVersion);
  lines.push_back("Minor Version=" + os.MinorVersion);
  lines.push_back("Build Number=" + os.BuildNumber);
  lines.push_back("Other Info=" + os.OtherInfo);
  // A bare "=" line separates the groups.
  lines.push_back("=");
  lines.push_back("Computer Name=" + GetComputerNameText());
  lines.push_back("User Name=" + GetUserNameText());
  lines.push_back("=");
  // A null display source is treated the same as a source with no facts.
  AddDisplayLines(lines, display != nullptr ? display() : std::nullopt);
  SendLines(MsgType, qmmSystemInfo, "System Information", lines, {});
}

void TQuillmarLogger::SendMemoryReport(std::int32_t MsgType) {
  const auto m = detail::SystemFactReaders().MemoryFigures();
  std::vector<std::string> lines;
  if (!m) {
    // Nothing to show but the names; the report still goes.
    for (const char* name : {"Memory Load=", "Total Physical Memory=", "Avail Physical Memory=",
                             "Total Page File=", "Avail Page File=", "Total Virtual Memory=",
                             "Avail Virtual Memory=", "Avail Ext Virtual Memory="})
      lines.push_back(name);
  } else {
    // MemoryLoad is a percentage and is shown as is. Every other figure is in bytes and is shown
    // in kilobytes.
    lines.push_back("Memory Load=" + Decimal(m->MemoryLoad) + "%");
    lines.push_back("Total Physical Memory=" + Kilobytes(m->TotalPhys));
    lines.push_back("Avail Physical Memory=" + Kilobytes(m->AvailPhys));
    lines.push_back("Total Page File=" + Kilobytes(m->TotalPageFile));
    lines.push_back("Avail Page File=" + Kilobytes(m->AvailPageFile));
    lines.push_back("Total Virtual Memory=" + Kilobytes(m->TotalVirtual));
    lines.push_back("Avail Virtual Memory=" + Kilobytes(m->AvailVirtual));
    lines.push_back("Avail Ext Virtual Memory=" + Kilobytes(m->AvailExtendedVirtual));
  }
  SendLines(MsgType, qmmMemoryStatus, "Memory Status", lines, {});
}

void TQuillmarLogger::SendErrorText(std::string_view Msg, std::uint32_t LastError) {
  std::string text = detail::SystemFactReaders().ErrorText(LastError);
  // An empty system text falls back to the code, for example "Unknown error 5", so the message
  // always has text after "Msg: ".
  if (text.empty()) text = "Unknown error " + std::to_string(LastError);
  detail::TSendText message;
  message.Text().assign(Msg).append(": ").append(text);
  SendTextMsg(qmmError, message.Text(), {});
}

}  // namespace quillmar
