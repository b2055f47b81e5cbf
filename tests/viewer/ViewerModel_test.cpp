// The viewer's models without a window: the list with nesting, folding,
// filters, pause and clear; the scratch pad; the timing watches; the stream
// reader and JSON-lines files.
#include <gtest/gtest.h>
#include <quillmar/QuillmarProtocol.h>

#include <QSignalSpy>

#include <string>
#include <vector>

#include "JsonLinesFile.h"
#include "MessageListModel.h"
#include "ScratchPadModel.h"
#include "StreamReader.h"
#include "TextFormat.h"
#include "TimingWatchesModel.h"
#include "ViewerMessages.h"

namespace quillmar::viewer {
namespace {

using test::Msg;

// Builds a list model over a scratch pad and a timing-watches model of its own. Each test starts
// from an empty model.
class ViewerModelTest : public ::testing::Test {
 protected:
  // Each row as "text@depth", the text column's indentation and fold marks dropped.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int r = 0; r < model.rowCount(); ++r) {
      // StoreIndex maps a shown row to its place in the store. Reading the stored Depth gives the
      // nesting without the text column's indentation or fold mark.
      const TStoredMessage& m = model.Store().At(model.StoreIndex(r));
      rows.push_back(std::string(m.Text()) + "@" + std::to_string(m.Depth));
    }
    return rows;
  }

  // The pad and watches are declared before the model, so they are built before it gets their
  // addresses and are destroyed after it.
  TScratchPadModel pad;
  TTimingWatchesModel watches;
  TMessageListModel model{&pad, &watches};
};

TEST_F(ViewerModelTest, MethodsNestPerThreadAndACollapsingExitFoldsItsMethod) {
  // Nesting is kept per thread. "other thread" comes from "worker", which has no open method, so
  // it sits at depth 0 while "in B" on main is at depth 2.
  model.Append({Msg(qmmEnterMethod, "A"), Msg(qmmInfo, "in A"), Msg(qmmEnterMethod, "B"),
                Msg(qmmInfo, "in B"), Msg(qmmInfo, "other thread", "worker")});
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A@0", "in A@1", "B@1", "in B@2", "other thread@0"}));
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  // The collapsing exit hides B's body ("in B") and its own exit row. The plain exit of A is
  // listed at A's depth, 0.
  model.Append({Msg(qmmExitMethodCollapse, "B"), Msg(qmmExitMethod, "A"), Msg(qmmInfo, "after")});
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A@0", "in A@1", "B@1", "other thread@0", "A@0", "after@0"}));
  // Only the hidden body is taken out, in one removal. The exit of B was never listed.
  EXPECT_EQ(removed.count(), 1);
  // Row 2 is B's enter row, which now carries the fold mark U+25B6.
  EXPECT_TRUE(model.index(2, TMessageListModel::colText).data().toString().contains(QChar(0x25B6)));

  ASSERT_TRUE(model.ToggleFold(2));
  // Unfolding brings back both the body at depth 2 and B's exit row at depth 1, in their stored
  // order before A's exit.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A@0", "in A@1", "B@1", "in B@2", "other thread@0",
                                              "B@1", "A@0", "after@0"}));
  EXPECT_FALSE(model.ToggleFold(0));  // a method that was not collapsed has no fold
  // An exit without its enter, and more exits than enters, stay at the left.
  model.Append({Msg(qmmExitMethod, "stray"), Msg(qmmInfo, "still left")});
  // Depth never goes below 0. An exit with no open method leaves the following message at the
  // left.
  EXPECT_EQ(Rows().back(), "still left@0");
}

TEST_F(ViewerModelTest, ABatchIsOneInsertion) {
  // 5000 copies of one message go in through a single Append call.
  std::vector<TQuillmarMessage> batch(5000, Msg(qmmInfo, "x"));
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  model.Append(batch);
  // The whole batch is announced with one rowsInserted signal, not one per message.
  EXPECT_EQ(inserted.count(), 1);
  EXPECT_EQ(model.rowCount(), 5000);
}

TEST_F(ViewerModelTest, FiltersPickByTypeApplicationCategoryThreadAndText) {
  model.Append({Msg(qmmInfo, "Hello World", "main", qmmText, {}, "Demo", "Calc"),
                Msg(qmmWarning, "hello again", "worker", qmmText, {}, "Demo", "IO"),
                Msg(qmmError, "bye", "main", qmmText, {}, "Other", "Calc")});
  struct Case {
    const char* Name;
    TMessageFilter Filter;
    std::vector<std::string> Rows;
  };
  // Each filter sets only the fields that pick. A default TMessageFilter hides nothing.
  TMessageFilter byType, byApp, byCategory, byThread, byText, combined;
  byType.HiddenTypes = {qmmWarning, qmmError};
  byApp.App = "Other";
  byCategory.Category = "Calc";
  byThread.Thread = "worker";
  // Upper case here still matches "Hello World" and "hello again", so the text match ignores case.
  byText.Text = "HELLO";
  combined.Text = "hello";
  combined.Thread = "main";
  // "all at once" combines its fields with AND: "hello again" matches the text but comes from
  // "worker", so only "Hello World" is left.
  const Case kCases[] = {
      {"type", byType, {"Hello World@0"}},
      {"application", byApp, {"bye@0"}},
      {"category", byCategory, {"Hello World@0", "bye@0"}},
      {"thread", byThread, {"hello again@0"}},
      {"text in any case", byText, {"Hello World@0", "hello again@0"}},
      {"all at once", combined, {"Hello World@0"}},
      {"none", TMessageFilter{}, {"Hello World@0", "hello again@0", "bye@0"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    // Each filter is applied to all three stored messages. After "application" leaves only "bye",
    // "category" shows two rows again, so SetFilter rebuilds the view from the store rather than
    // narrowing the last one.
    model.SetFilter(c.Filter);
    EXPECT_EQ(Rows(), c.Rows);
  }
  // New messages pass the filter in force as they arrive.
  model.SetFilter(byThread);
  // Only the "worker" one of the two late messages passes byThread.
  model.Append({Msg(qmmInfo, "late", "worker"), Msg(qmmInfo, "late", "main")});
  EXPECT_EQ(Rows(), (std::vector<std::string>{"hello again@0", "late@0"}));
}

TEST_F(ViewerModelTest, ScratchPadLinesAreReplacedInPlaceAndNeverListed) {
  // A scratch-pad text splits at its first '@' into a line id and a value. "Mail@a@b" gives id
  // "Mail" and value "a@b". Text with no '@' goes under the empty id. A repeated id replaces its
  // line in place: five messages make four lines, and Progress stays in row 0 with "50 %".
  model.Append({Msg(qmmScratchPad, "Progress@10 %"), Msg(qmmScratchPad, "Status@busy"),
                Msg(qmmScratchPad, "Progress@50 %"), Msg(qmmScratchPad, "no id"),
                Msg(qmmScratchPad, "Mail@a@b")});
  EXPECT_EQ(model.rowCount(), 0);
  ASSERT_EQ(pad.rowCount(), 4);
  EXPECT_EQ(pad.index(0, 0).data().toString(), "Progress");
  EXPECT_EQ(pad.index(0, 1).data().toString(), "50 %");
  EXPECT_EQ(*pad.Line("Status"), "busy");
  EXPECT_EQ(*pad.Line(""), "no id");
  EXPECT_EQ(*pad.Line("Mail"), "a@b");
}

TEST_F(ViewerModelTest, AClearMessageEmptiesTheListAndPauseHoldsTheView) {
  // The clear message drops "old", which arrived before it in the same batch.
  model.Append({Msg(qmmInfo, "old"), Msg(qmmClear, ""), Msg(qmmInfo, "new")});
  EXPECT_EQ(Rows(), (std::vector<std::string>{"new@0"}));
  model.SetPaused(true);
  model.Append({Msg(qmmEnterMethod, "M"), Msg(qmmInfo, "inside"), Msg(qmmExitMethodCollapse, "M")});
  // While paused, appended messages are kept but the view does not change.
  EXPECT_EQ(model.rowCount(), 1);
  model.SetPaused(false);
  // On resume the paused messages are shown as they would have been: M's body and exit are folded
  // away by its collapsing exit.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"new@0", "M@0"}));
  // The missed count becomes a notice row of its own at depth 0.
  model.AddMissed(12);
  EXPECT_EQ(Rows().back(), "12 message(s) missed: the viewer fell behind the dispatcher's backlog@0");
}

TEST_F(ViewerModelTest, AtItsLimitTheListForgetsTheOldestHalfAndKeepsFolds) {
  model.SetMaxMessages(8);
  // Nine messages against a limit of 8. When the limit is passed, the oldest four (0 to 3) are
  // forgotten and a notice row follows the messages kept so far. M keeps its fold, so "in M" and
  // its exit stay hidden, and six stored entries remain.
  model.Append({Msg(qmmInfo, "0"), Msg(qmmInfo, "1"), Msg(qmmInfo, "2"), Msg(qmmInfo, "3"),
                Msg(qmmInfo, "4"), Msg(qmmEnterMethod, "M"), Msg(qmmInfo, "in M"),
                Msg(qmmExitMethodCollapse, "M"), Msg(qmmInfo, "8")});
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        "4@0", "M@0", "4 oldest message(s) forgotten: the viewer keeps at most 8@0",
                        "8@0"}));
  EXPECT_LE(model.Store().Size(), 8u);
}

TEST_F(ViewerModelTest, RowsShowTheirFieldsAndColours) {
  TQuillmarMessage m = Msg(qmmWarning, "text", "main", qmmText, {}, "Demo", "Calc");
  // TColor holds 0x00BBGGRR, so 0x0000FF is RGB(255, 0, 0) and 0xFF0000 is RGB(0, 0, 255), as the
  // two colour checks below expect.
  m.SetCategoryColor(TColor(0x0000FF));     // red, as 0x00BBGGRR
  m.SetCategoryFontColor(TColor(0xFF0000));  // blue
  model.Append({m});
  const auto cell = [&](int c, int role = Qt::DisplayRole) { return model.index(0, c).data(role); };
  EXPECT_EQ(cell(TMessageListModel::colTime).toString(), "10:00:00.250");
  EXPECT_EQ(cell(TMessageListModel::colType).toString(), "Warning");
  // The type column also carries an icon, which needs the QApplication that the test main creates.
  EXPECT_FALSE(cell(TMessageListModel::colType, Qt::DecorationRole).value<QIcon>().isNull());
  EXPECT_EQ(cell(TMessageListModel::colApp).toString(), "Demo");
  EXPECT_EQ(cell(TMessageListModel::colProcess).toUInt(), 4711u);
  EXPECT_EQ(cell(TMessageListModel::colCategory, Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
  EXPECT_EQ(cell(TMessageListModel::colCategory, Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
}

TEST(ViewerTimingTest, ElapsedTimesInEveryTimerFormat) {
  struct Case {
    const char* Name;
    const char* Text;
    bool Parses;
    double Value;
    bool Counts;
  };
  // Parsed values are in microseconds unless the text is counts. Examples: 1.5 s gives 1500000; 25
  // h plus 1 µs gives 90000 × 10^6 + 1; 1,234.50 ms gives 1234500 whichever of ',' and '.' groups
  // the digits. A valid text needs " - " before the name.
  const Case kCases[] = {
      {"stopwatch", "00:00:01.500000 - Calc", true, 1500000, false},
      {"stopwatch past a day", "25:00:00.000001 - Calc", true, 90000000001.0, false},
      {"milliseconds, grouped", "1,234.50 ms - Calc", true, 1234500, false},
      {"milliseconds, other separators", "1.234,50 ms - Calc", true, 1234500, false},
      {"microseconds", "12.34 \u00B5s - Calc", true, 12.34, false},
      {"counts", "500 counts - Calc", true, 500, true},
      {"no dash", "00:00:01.500000 Calc", false, 0, false},
      {"not a time", "soon - Calc", false, 0, false},
      {"bad counts", "5x counts - Calc", false, 0, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    std::string what;
    const auto e = ParseTiming(c.Text, what);
    ASSERT_EQ(e.has_value(), c.Parses);
    if (!e) continue;
    EXPECT_DOUBLE_EQ(e->Value, c.Value);
    EXPECT_EQ(e->Counts, c.Counts);
    EXPECT_EQ(what, "Calc");
  }
}

TEST(ViewerTimingTest, WatchesCountAndTakeMinMedianAndMaxPerMethod) {
  TTimingWatchesModel watches;
  // The four stopwatch times of A go to one watch. "7 counts - A" makes a second, counted row for
  // A, B gets its own row, and "junk" is dropped, which makes three rows.
  for (const char* t : {"00:00:00.000300 - A", "00:00:00.000100 - A", "00:00:00.000200 - A",
                        "00:00:00.000400 - A", "7 counts - A", "00:00:00.000050 - B", "junk"}) {
    watches.Add(t);
  }
  ASSERT_EQ(watches.rowCount(), 3);  // A timed, A counted, B
  const auto* a = watches.Watch("A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Values.size(), 4u);
  EXPECT_EQ(a->Min, 100);
  EXPECT_EQ(a->Max, 400);
  // With an even count the median is the mean of the two middle values: the sorted 100, 200, 300,
  // 400 give (200 + 300) / 2 = 250.
  EXPECT_EQ(TTimingWatchesModel::MedianOf(*a), 250);
  // Row 0 is A's timed watch, the first one added. Its 250 µs median shows as milliseconds.
  EXPECT_EQ(watches.index(0, TTimingWatchesModel::colMedian).data().toString(), "0.250 ms");
}

std::string StreamFrame(std::int32_t Kind, std::string_view Payload) {
  // Builds one stream frame: the protocol header for the kind and payload length, followed by the
  // payload bytes.
  const protocol::Header h = protocol::MakeHeader(Kind, static_cast<std::int32_t>(Payload.size()));
  return std::string(reinterpret_cast<const char*>(h.data()), h.size()) + std::string(Payload);
}

std::string Int32(std::int32_t V) {
  std::uint8_t b[4];
  // Writes V in the protocol's own byte order, so the test never depends on the host's.
  protocol::PutInt32(b, V);
  return std::string(reinterpret_cast<const char*>(b), 4);
}

TEST(ViewerStreamReaderTest, SameMessagesHoweverTheBytesAreCut) {
  // The stream opens with 1, the dispatcher's acceptance (0 would be a refusal). Then come a
  // message, a missed count of 42, a message whose type is not a number and a second message.
  const std::string stream = Int32(1) +
                             StreamFrame(protocol::kKindStreamMessage, Msg(qmmInfo, "one").AsTransportPacket()) +
                             StreamFrame(protocol::kKindStreamMissed, Int32(42)) +
                             StreamFrame(protocol::kKindStreamMessage, "MsgType=abc|MsgText=bad") +
                             StreamFrame(protocol::kKindStreamMessage, Msg(qmmError, "two").AsTransportPacket());
  // Feeding the whole stream, then pieces of 1, 3 and 7 bytes, must give the same output. So the
  // reader has to buffer partial headers and payloads from one Feed to the next.
  for (std::size_t piece : {stream.size(), std::size_t{1}, std::size_t{3}, std::size_t{7}}) {
    SCOPED_TRACE(piece);
    TStreamReader reader;
    TStreamReader::TOutput out;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
      reader.Feed(std::string_view(stream).substr(at, piece), out);
    }
    EXPECT_EQ(reader.State(), TStreamReader::TState::stFrames);
    ASSERT_EQ(out.Messages.size(), 2u);
    EXPECT_EQ(out.Messages[0], Msg(qmmInfo, "one"));
    EXPECT_EQ(out.Messages[1].MsgText(), "two");
    EXPECT_EQ(out.Missed, 42u);
    // The frame that cannot be decoded is counted as malformed and does not stop the stream.
    EXPECT_EQ(out.Malformed, 1u);
  }
}

TEST(ViewerStreamReaderTest, RefusalsAndForeignFramesEndTheStream) {
  struct Case {
    const char* Name;
    std::string Bytes;
    TStreamReader::TState State;
  };
  // A refusal gives stRefused. A plain message kind, a negative length or a length one past
  // kMaxPayload gives stBroken.
  const Case kCases[] = {
      {"refused", Int32(0), TStreamReader::TState::stRefused},
      {"a message kind, not a stream kind", Int32(1) + StreamFrame(protocol::kKindPlain, "x"),
       TStreamReader::TState::stBroken},
      {"negative length", Int32(1) + Int32(protocol::kKindStreamMessage) + Int32(-1),
       TStreamReader::TState::stBroken},
      {"length past the largest payload",
       Int32(1) + Int32(protocol::kKindStreamMessage) + Int32(protocol::kMaxPayload + 1),
       TStreamReader::TState::stBroken},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    TStreamReader reader;
    TStreamReader::TOutput out;
    reader.Feed(c.Bytes, out);
    EXPECT_EQ(reader.State(), c.State);
    // Once the stream is refused or broken, a later valid frame is ignored and adds no message.
    reader.Feed(StreamFrame(protocol::kKindStreamMessage, Msg(qmmInfo, "x").AsTransportPacket()), out);
    EXPECT_TRUE(out.Messages.empty());
  }
}

TEST(ViewerJsonLinesTest, ReadsBackWhatTheDispatcherWrites) {
  // The text and details include non-ASCII letters, a quote, a tab and a control byte, all of
  // which must come back unchanged.
  TQuillmarMessage m = Msg(qmmError, "Grüße \"quoted\"\ttab", "worker", qmmObject, "A=1\r\nB=\x01", "Demo", "Calc");
  m.SetDispatchID("ID-1");
  m.SetTypeName("TButton");
  m.SetCategoryColor(TColor(0x123456));
  m.SetCategoryFontColor(TColor(-16777201));
  const std::string line = dispatcher::FormatJsonLine(m);
  // FormatJsonLine ends the line with a newline, which is cut off before parsing, as a reader of
  // lines would do.
  const auto back = ParseJsonLine(std::string_view(line).substr(0, line.size() - 1));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, m);
  // An empty line, truncated or non-JSON text, an array, and an object with no message type are
  // each rejected.
  for (const char* bad : {"", "{", "[1,2]", "{\"MsgText\":\"no type\"}", "not json"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseJsonLine(bad));
  }
}

}  // namespace
}  // namespace quillmar::viewer
