// A writer that keeps stretches of the line before must still write each
// line exactly as a line made afresh, whichever field changed.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TextFormat.h"

namespace quillmar::dispatcher {
namespace {

struct Case {
  const char* Name;
  std::function<void(TMessageFields&)> Change;
};

// Texts the fields look into; each change points a field elsewhere, so a
// writer that kept a view instead of the text would be caught.
std::string GText[] = {"order 4711", "D1", "main", "shop", "host", "Orders", "typed", "D2"};

const Case kCases[] = {
    {"Nothing", [](TMessageFields&) {}},
    {"MsgText", [](TMessageFields& f) { f.MsgText = "order \"4712\""; }},
    {"MsgType", [](TMessageFields& f) { f.MsgType = qmmError; }},
    {"MsgContent", [](TMessageFields& f) { f.MsgContent = qmmText; }},
    {"DispatchID", [](TMessageFields& f) { f.DispatchID = GText[7]; }},
    {"DispatchIDSameText", [](TMessageFields& f) { f.DispatchID = std::string_view("D2"); }},
    {"Time", [](TMessageFields& f) { f.TimeStamp.Time += 1; }},
    {"Date", [](TMessageFields& f) { f.TimeStamp.Date += 1; }},
    {"DateOutOfRange", [](TMessageFields& f) { f.TimeStamp.Date = 0; }},
    {"TimeOutOfRange", [](TMessageFields& f) { f.TimeStamp = {86400000, 739000}; }},
    {"TimeBackInRange", [](TMessageFields& f) { f.TimeStamp.Time = 86399999; }},
    {"LastDay", [](TMessageFields& f) { f.TimeStamp.Date = 3652059; }},
    {"ProcessID", [](TMessageFields& f) { f.ProcessID = 43; }},
    {"ThreadName", [](TMessageFields& f) { f.ThreadName = "worker"; }},
    {"AppName", [](TMessageFields& f) { f.AppName = "sh\xFFp"; }},
    {"ComputerName", [](TMessageFields& f) { f.ComputerName = ""; }},
    {"TypeName", [](TMessageFields& f) { f.TypeName = GText[6]; }},
    {"Category", [](TMessageFields& f) { f.Category = "Orders\n"; }},
    {"CategoryColor", [](TMessageFields& f) { f.CategoryColor = TColor(255); }},
    {"CategoryFontColor", [](TMessageFields& f) { f.CategoryFontColor = TColor(65280); }},
    {"Details", [](TMessageFields& f) { f.Details = "line\r\nnext"; }},
};

TEST(JsonLineWriterTest, WritesEachLineAsALineMadeAfresh) {
  TMessageFields fields;
  fields.MsgType = qmmNote;
  fields.MsgContent = 7;
  fields.MsgText = GText[0];
  fields.DispatchID = GText[1];
  fields.TimeStamp = {3600000, 739000};
  fields.ProcessID = 42;
  fields.ThreadName = GText[2];
  fields.AppName = GText[3];
  fields.ComputerName = GText[4];
  fields.Category = GText[5];
  TJsonLineWriter writer;
  std::string out = "kept|";
  std::string expected = "kept|";
  // Twice through: every change both made and followed by others.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.Name);
      c.Change(fields);
      const std::size_t from = out.size();
      writer.Append(out, fields);
      AppendJsonLine(expected, fields);
      EXPECT_EQ(out.substr(from), expected.substr(from));
    }
  }
  EXPECT_EQ(out, expected);
}

}  // namespace
}  // namespace quillmar::dispatcher
