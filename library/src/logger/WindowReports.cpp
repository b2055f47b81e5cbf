// The window report: caption, place, class and the names of the style bits.
#include <quillmar/QuillmarLogger.h>
#include <quillmar/WindowInfo.h>

#include "QuillmarSendText.h"

#include <string>
#include <vector>

namespace quillmar {
namespace {

// A name, and the bits that must all be set for that name to be listed.
struct TStyleName {
  std::uint32_t Mask;
  const char* Name;
};

// Every style bit by itself, after the composite names; a bit that two
// names share (WS_GROUP and WS_MINIMIZEBOX) is listed under both.
constexpr TStyleName kStyles[] = {
    {WS_CHILD, "WS_CHILD"},           {WS_MINIMIZE, "WS_MINIMIZE"},
    {WS_VISIBLE, "WS_VISIBLE"},       {WS_DISABLED, "WS_DISABLED"},
    {WS_CLIPSIBLINGS, "WS_CLIPSIBLINGS"}, {WS_CLIPCHILDREN, "WS_CLIPCHILDREN"},
    {WS_MAXIMIZE, "WS_MAXIMIZE"},     {WS_CAPTION, "WS_CAPTION"},
    {WS_BORDER, "WS_BORDER"},         {WS_DLGFRAME, "WS_DLGFRAME"},
    {WS_VSCROLL, "WS_VSCROLL"},       {WS_HSCROLL, "WS_HSCROLL"},
    {WS_SYSMENU, "WS_SYSMENU"},       {WS_THICKFRAME, "WS_THICKFRAME"},
    {WS_GROUP, "WS_GROUP"},           {WS_TABSTOP, "WS_TABSTOP"},
    {WS_MINIMIZEBOX, "WS_MINIMIZEBOX"}, {WS_MAXIMIZEBOX, "WS_MAXIMIZEBOX"},
};

// Entries with mask 0 pass AddStyle for every window, so those three names are always listed.
constexpr TStyleName kExStyles[] = {
    {WS_EX_ACCEPTFILES, "WS_EX_ACCEPTFILES"},     {WS_EX_CLIENTEDGE, "WS_EX_CLIENTEDGE"},
    {WS_EX_CONTEXTHELP, "WS_EX_CONTEXTHELP"},     {WS_EX_CONTROLPARENT, "WS_EX_CONTROLPARENT"},
    {WS_EX_DLGMODALFRAME, "WS_EX_DLGMODALFRAME"}, {0, "WS_EX_LEFT"},
    {WS_EX_LEFTSCROLLBAR, "WS_EX_LEFTSCROLLBAR"}, {0, "WS_EX_LTRREADING"},
    {WS_EX_MDICHILD, "WS_EX_MDICHILD"},           {WS_EX_NOPARENTNOTIFY, "WS_EX_NOPARENTNOTIFY"},
    {WS_EX_OVERLAPPEDWINDOW, "WS_EX_OVERLAPPEDWINDOW"},
    {WS_EX_PALETTEWINDOW, "WS_EX_PALETTEWINDOW"}, {WS_EX_RIGHT, "WS_EX_RIGHT"},
    {0, "WS_EX_RIGHTSCROLLBAR"},                  {WS_EX_RTLREADING, "WS_EX_RTLREADING"},
    {WS_EX_STATICEDGE, "WS_EX_STATICEDGE"},       {WS_EX_TOOLWINDOW, "WS_EX_TOOLWINDOW"},
    {WS_EX_TOPMOST, "WS_EX_TOPMOST"},             {WS_EX_TRANSPARENT, "WS_EX_TRANSPARENT"},
    {WS_EX_WINDOWEDGE, "WS_EX_WINDOWEDGE"},
};

// Adds Name when every bit of Mask is set (a mask of 0 always).
bool AddStyle(std::vector<std::string>& Lines, std::uint32_t Style, TStyleName Entry) {
  // Returns whether the name was added, so callers can skip the parts of a composite that matched.
  if ((Style & Entry.Mask) != Entry.Mask) return false;
  Lines.emplace_back(Entry.Name);
  return true;
}

void AddStyles(std::vector<std::string>& Lines, std::uint32_t Style) {
  // When every bit of the overlapped composite is set, only its name is written here. Otherwise
  // each part that is fully set is written on its own.
  const bool overlappedWindow = AddStyle(Lines, Style, {WS_OVERLAPPEDWINDOW, "WS_OVERLAPPEDWINDOW"});
  if (!overlappedWindow)
    for (const TStyleName part : {TStyleName{WS_OVERLAPPED, "WS_OVERLAPPED"},
                                  TStyleName{WS_CAPTION, "WS_CAPTION"},
                                  TStyleName{WS_THICKFRAME, "WS_THICKFRAME"},
                                  TStyleName{WS_MINIMIZEBOX, "WS_MINIMIZEBOX"},
                                  TStyleName{WS_MAXIMIZEBOX, "WS_MAXIMIZEBOX"}})
      AddStyle(Lines, Style, part);
  // The popup composite works the same way: its name when all its bits are set, otherwise each of
  // its two parts.
  const bool popupWindow = AddStyle(Lines, Style, {WS_POPUPWINDOW, "WS_POPUPWINDOW"});
  if (!popupWindow) {
    AddStyle(Lines, Style, {WS_POPUP, "WS_POPUP"});
    AddStyle(Lines, Style, {WS_BORDER, "WS_BORDER"});
  }
  // WS_SYSMENU is named here only when neither composite was listed.
  if ((Style & WS_SYSMENU) != 0 && !overlappedWindow && !popupWindow) Lines.emplace_back("WS_SYSMENU");
  // Every single bit in kStyles is then checked again, so a name written above, such as
  // WS_CAPTION, can appear twice.
  for (const TStyleName entry : kStyles) AddStyle(Lines, Style, entry);
}

// At most 254 characters, never cutting one in half.
std::string Clipped(const std::string& Text) {
  // Stops at the first byte of the 255th character, so the continuation bytes of the 254th are
  // kept. 300 ASCII characters give 254.
  std::size_t chars = 0, at = 0;
  for (; at < Text.size(); ++at)
    if ((Text[at] & 0xC0) != 0x80 && ++chars > 254) break;
  return Text.substr(0, at);
}

}  // namespace

void TQuillmarLogger::SendWindowReport(std::int32_t MsgType, std::string_view Msg,
                                       std::uint32_t Wnd) {
  const TWindowInfoSource source = WindowInfoSource();
  // A missing source or a zero handle counts as no window, the same as a source that returns
  // nothing.
  const std::optional<TWindowInfo> info =
      source != nullptr && Wnd != 0 ? source(Wnd) : std::nullopt;
  if (!info) {
    detail::TSendText text;
    // The error names the caller's Msg, for example "SendWindowHandle Error: Not a valid HWND
    // (main)".
    text.Text().assign("SendWindowHandle Error: Not a valid HWND (").append(Msg).append(")");
    SendTextMsg(qmmError, text.Text(), {});
    return;
  }
  const TRect& r = info->Rect;
  // Width and Height are computed in 64 bits from the rectangle edges so the subtraction cannot
  // overflow. The empty strings make blank lines between groups.
  std::vector<std::string> lines = {
      "Caption = " + Clipped(info->Caption),
      "Top = " + std::to_string(r.Top),
      "Left = " + std::to_string(r.Left),
      "Width = " + std::to_string(std::int64_t(r.Right) - r.Left),
      "Height = " + std::to_string(std::int64_t(r.Bottom) - r.Top),
      "",
      "Class Name = " + Clipped(info->ClassName),
      "User Data = " + std::to_string(info->UserData),
      "",
      "Styles:"};
  AddStyles(lines, info->Style);
  lines.emplace_back();
  lines.emplace_back("ExStyles:");
  // Extended styles are checked entry by entry from kExStyles, with no composite step like
  // AddStyles has.
  for (const TStyleName entry : kExStyles) AddStyle(lines, info->ExStyle, entry);
  SendLines(MsgType, qmmWindowHandle, Msg, lines, "Window Handle");
}

}  // namespace quillmar
