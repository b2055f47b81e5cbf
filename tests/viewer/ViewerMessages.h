// Messages for the viewer suites, built field by field.
#pragma once

#include <quillmar/QuillmarMessage.h>

#include <string>
#include <vector>

namespace quillmar::viewer::test {

// Builds a message with the same process id, computer name and time stamp on every call, so two
// calls with equal arguments give equal messages. The stream reader and JSON-lines tests rely on
// this when they compare a decoded message with a freshly built one. Unless given, the thread is
// "main", the content is plain text and the application is "Demo".
inline TQuillmarMessage Msg(std::int32_t Type, std::string_view Text, std::string_view Thread = "main",
                            std::int32_t Content = qmmText, std::string_view Details = {},
                            std::string_view App = "Demo", std::string_view Category = {}) {
  TQuillmarMessage m;
  m.SetMsgType(Type);
  m.SetMsgContent(Content);
  m.SetMsgText(Text);
  m.SetDetails(Details);
  m.SetThreadName(Thread);
  m.SetAppName(App);
  m.SetCategory(Category);
  m.SetProcessID(4711);
  m.SetComputerName("host");
  // The first field shows as "10:00:00.250" in the list's time column, as
  // RowsShowTheirFieldsAndColours expects (36000250 ms is 10 h and 250 ms).
  m.SetTimeStamp({36000250, 739000});
  return m;
}

// A 32 x 32 PNG, red above and blue below; as the library sends images.
inline const char* kTinyPngHex =
    "89504E470D0A1A0A0000000D4948445200000020000000200802000000FC18ED"
    "A30000002A4944415478DAEDD0B10900300CC030FFFF749A27321404DE056EEA"
    "B400000000F005601200000000B6073687FC2E0A770B2B0000000049454E44AE"
    "426082";

// A message of the calculator's category: yellow behind dark red.
inline TQuillmarMessage Calc(TQuillmarMessage M) {
  // Replaces whatever category Msg set, so the colours always go with "Calc".
  M.SetCategory("Calc");
  M.SetCategoryColor(TColor(0x99FFFF));
  M.SetCategoryFontColor(TColor(0x000080));
  return M;
}

// One message of each kind the viewer shows, in a fixed order.
inline std::vector<TQuillmarMessage> OneOfEachKind() {
  // The enter and exit of TCalc.Evaluate bracket the Button1 object message, so that row nests one
  // level deeper. The scratch-pad line never becomes a list row, and the timing line feeds the
  // watches. Apart from the repeated TCalc.Evaluate, each text is unique, because RowOf finds rows
  // by their text and takes the first match.
  return {
      Msg(qmmInfo, "Hello from the demo"),
      Msg(qmmWarning, "Low disk space"),
      Msg(qmmError, "Cannot open file"),
      Msg(qmmSeparator, ""),
      Msg(qmmCheckPoint, "CheckPoint #1"),
      Calc(Msg(qmmEnterMethod, "TCalc.Evaluate")),
      Msg(qmmInfo, "Button1", "main", qmmObject, "Name=Button1\r\nCaption=OK\r\nLeft=8\r\n"),
      Calc(Msg(qmmExitMethod, "TCalc.Evaluate")),
      Msg(qmmInfo, "Memory Manager Status", "main", qmmTable, "Size\tCount\r\n16\t200\r\n32\t75\r\n"),
      Msg(qmmInfo, "Controls", "main", qmmHierarchy, "Form1: TForm\r\n\tPanel1: TPanel\r\n\t\tButton1: TButton\r\n"),
      Msg(qmmInfo, "Stream", "main", qmmStream, "00000000: 48 69 21                   | Hi!\r\n"),
      Msg(qmmInfo, "Picture", "main", qmmImage, kTinyPngHex),
      Msg(qmmInfo, "Employees", "main", qmmXml, "<employees><employee id=\"1\">Ann</employee></employees>"),
      Msg(qmmInfo, "Fill: clRed = RGB( 255, 0, 0 )", "main", qmmColor, "255\r\n0\r\n0\r\n"),
      Msg(qmmInfo, "Items", "main", qmmStrings, "one\r\ntwo\r\n"),
      Msg(qmmInfo, "Button1 as text", "main", qmmComponentAsText, "object Button1: TButton\r\nend\r\n"),
      Msg(qmmInfo, "Player", "main", 1001, "Name: Ruth\r\nHome runs: 714\r\n"),
      Calc(Msg(qmmTiming, "00:00:00.001500 - TCalc.Evaluate")),
      Msg(qmmScratchPad, "Progress@50 %"),
  };
}

}  // namespace quillmar::viewer::test
