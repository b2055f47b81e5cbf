// The allocator table: rows, marks, number forms and sums, from fixed
// figures, from malloc_info text, and once from this process.
#include "support/ReportLines.h"
#include "support/SendFixture.h"

#include <quillmar/QuillmarLogger.h>
#include <quillmar/rtl/FormatSettings.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

namespace quillmar {
namespace {

using ::testing::ElementsAreArray;
using test::ReportLines;

// Read by the capture-free AllocatorState reader, so each test assigns it before sending a report.
detail::TAllocatorState gState;

class MemoryManagerReport : public test::SendFixture {
 protected:
  // Starts from the POSIX readers and replaces only the allocator state, so the table is built
  // from gState.
  static detail::TSystemFactReaders Fixed() {
    detail::TSystemFactReaders readers = detail::PosixSystemFactReaders();
    readers.AllocatorState = [] { return gState; };
    return readers;
  }
  // A member, so the fixed readers are in place for every test of this fixture.
  test::ScopedFactReaders FReaders{Fixed()};
};

// Five tab-separated columns; each expected table begins with this line.
const char* const kHeader = "Block Size\t# Live Pointers\tLive Size\tReserved Mem\tEfficiency";

TEST_F(MemoryManagerReport, Tables) {
  struct Case {
    const char* Name;
    detail::TAllocatorState State;
    std::vector<std::string> Rows;  // after the header
  };
  // Live size is block size times count and efficiency is live over reserved: {16, 1, 32} gives 16
  // and 50 %. A size equal to the one before is marked "*". Overall sums counts 8, live 5,248 and
  // reserved 9,408, so 5248 / 9408 = 55.78 %. Zero reserved gives N/A, 883 / 1000 prints 88.3 %,
  // and live may exceed reserved, giving 122.33 %.
  const Case kCases[] = {
      {"nothing reserved: N/A everywhere",
       {{{16, 3, 0}, {32, 0, 0}}, {0, 0, 0}, {0, 0, 0}},
       {"16\t3\t48\t0\tN/A", "32\t0\t0\t0\tN/A", "Medium Blocks\t0\t0\t0\tN/A",
        "Large Blocks\t0\t0\t0\tN/A", "Overall\t3\t48\t0\tN/A"}},
      {"repeated size marked once per repeat",
       {{{16, 1, 32}, {16, 1, 32}, {24, 1, 24}, {24, 0, 0}, {24, 0, 0}, {48, 2, 128}},
        {1, 1000, 1000},
        {2, 4096, 8192}},
       {"16\t1\t16\t32\t50 %", "16*\t1\t16\t32\t50 %", "24\t1\t24\t24\t100 %",
        "24*\t0\t0\t0\tN/A", "24*\t0\t0\t0\tN/A", "48\t2\t96\t128\t75 %",
        "Medium Blocks\t1\t1,000\t1,000\t100 %", "Large Blocks\t2\t4,096\t8,192\t50 %",
        "Overall\t8\t5,248\t9,408\t55.78 %"}},
      {"two decimals, trailing zero dropped",
       {{{8, 1, 0}}, {1, 875, 1000}, {0, 0, 0}},
       {"8\t1\t8\t0\tN/A", "Medium Blocks\t1\t875\t1,000\t87.5 %", "Large Blocks\t0\t0\t0\tN/A",
        "Overall\t2\t883\t1,000\t88.3 %"}},
      {"above 4 GiB stays exact",
       {{{4096, 2000000, 0}}, {1, 5000000000ull, 10000000000ull}, {1, 4294967296ull, 4294967296ull}},
       {"4,096\t2,000,000\t8,192,000,000\t0\tN/A",
        "Medium Blocks\t1\t5,000,000,000\t10,000,000,000\t50 %",
        "Large Blocks\t1\t4,294,967,296\t4,294,967,296\t100 %",
        "Overall\t2,000,002\t17,486,967,296\t14,294,967,296\t122.33 %"}},
      {"no classes", {{}, {3, 10, 30}, {0, 0, 0}},
       {"Medium Blocks\t3\t10\t30\t33.33 %", "Large Blocks\t0\t0\t0\tN/A",
        "Overall\t3\t10\t30\t33.33 %"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    // Set before the send, since the reader returns gState at call time.
    gState = c.State;
    Forget();
    Logger().SendMemoryManagerStatus(qmmNote);
    const TQuillmarMessage m = Sent();
    EXPECT_EQ(m.MsgType(), qmmNote);
    EXPECT_EQ(m.MsgContent(), qmmTable);
    EXPECT_EQ(m.MsgText(), "Memory Manager Status");
    std::vector<std::string> want = {kHeader};
    want.insert(want.end(), c.Rows.begin(), c.Rows.end());
    // The whole table is compared line by line, header first.
    EXPECT_THAT(ReportLines(m.Details()), ElementsAreArray(want));
  }
}

TEST_F(MemoryManagerReport, HeapStatusIsTheSameReport) {
  // Small values, so every row and sum prints without separators.
  gState = {{{16, 1, 0}}, {1, 2, 3}, {4, 5, 6}};
  Logger().SendMemoryManagerStatus();
  Logger().SendHeapStatus();
  const auto sent = SentMessages();
  ASSERT_EQ(sent.size(), 2u);
  // Both calls give the same table and the same message text.
  EXPECT_EQ(sent[0].Details(), sent[1].Details());
  EXPECT_EQ(sent[1].MsgText(), "Memory Manager Status");
}

TEST_F(MemoryManagerReport, PercentUsesTheDecimalSeparator) {
  TFormatSettings german = TFormatSettings::UnitedStates();
  german.DecimalSeparator = ",";
  german.ThousandSeparator = ".";
  SetFormatSettings(german);
  gState = {{}, {1, 1234, 3000}, {0, 0, 0}};
  Logger().SendMemoryManagerStatus();
  EXPECT_EQ(ReportLines(Sent().Details())[1], "Medium Blocks\t1\t1.234\t3.000\t41,13 %");
}

// Classes are keyed by the "to" bound and counts summed over heaps: 48 is 1 + 2 = 3. Classes are
// listed in heap 0's order and a class first seen in a later heap (4096) comes after; unsorted
// entries are not counted, Reserved stays 0, and arenas counts the heaps.
TEST(MallocInfoClasses, SummedOverHeapsInTheFirstHeapsOrder) {
  const char* xml = R"(<malloc version="1">
<heap nr="0">
<sizes>
  <size from="17" to="32" total="64" count="2"/>
  <size from="33" to="48" total="48" count="1"/>
  <size from="1025" to="2048" total="3000" count="2"/>
  <unsorted from="1" to="2" total="3" count="4"/>
</sizes>
<total type="fast" count="3" size="112"/>
</heap>
<heap nr="1">
<sizes>
  <size from="33" to="48" total="96" count="2"/>
  <size from="2049" to="4096" total="2049" count="1"/>
</sizes>
</heap>
<total type="mmap" count="0" size="0"/>
</malloc>)";
  std::uint64_t arenas = 0;
  const auto classes = detail::MallocInfoClasses(xml, &arenas);
  EXPECT_EQ(arenas, 2u);
  ASSERT_EQ(classes.size(), 4u);
  const std::uint64_t want[][2] = {{32, 2}, {48, 3}, {2048, 2}, {4096, 1}};
  for (std::size_t i = 0; i < classes.size(); ++i) {
    EXPECT_EQ(classes[i].Size, want[i][0]) << i;
    EXPECT_EQ(classes[i].Count, want[i][1]) << i;
    EXPECT_EQ(classes[i].Reserved, 0u) << i;
  }
  // Cut short or garbled: what is readable, nothing invented.
  EXPECT_EQ(detail::MallocInfoClasses("<heap nr=\"0\"><size from=\"1\" to=", &arenas).size(), 0u);
  EXPECT_EQ(detail::MallocInfoClasses("", &arenas).size(), 0u);
  // Empty text also sets the arena count back to 0.
  EXPECT_EQ(arenas, 0u);
}

class MemoryManagerReportHere : public test::SendFixture {};

// The figures of the running process are not known, so the rows are checked by form, with the last
// three rows named.
TEST_F(MemoryManagerReportHere, RowsOfThisProcess) {
  Logger().SendMemoryManagerStatus();
  const auto lines = ReportLines(Sent().Details());
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], kHeader);
  // A whole number with commas between groups of three digits.
  const std::string number = "[0-9]{1,3}(,[0-9]{3})*";
  // A percentage with at most two decimals, or N/A.
  const std::string efficiency = "([0-9]+(\\.[0-9]{1,2})? %|N/A)";
  const std::regex row("(" + number + "\\*?|Medium Blocks|Large Blocks|Overall)\\t" + number +
                       "\\t" + number + "\\t" + number + "\\t" + efficiency);
  for (std::size_t i = 1; i < lines.size(); ++i)
    EXPECT_TRUE(std::regex_match(lines[i], row)) << lines[i];
  // rfind with position 0 only matches at the start, so this checks the line begins with the name.
  EXPECT_EQ(lines[lines.size() - 3].rfind("Medium Blocks\t", 0), 0u);
  EXPECT_EQ(lines[lines.size() - 2].rfind("Large Blocks\t", 0), 0u);
  EXPECT_EQ(lines.back().rfind("Overall\t", 0), 0u);
  // This process has a heap in use.
  EXPECT_NE(lines[lines.size() - 3], "Medium Blocks\t0\t0\t0\tN/A");
}

}  // namespace
}  // namespace quillmar
