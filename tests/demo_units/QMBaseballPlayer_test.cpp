// The player formatters' lines, sent through the recording dispatcher with
// the United States settings, preset and read from the en_US locale.
#include "QMBaseballPlayer.h"

#include "support/ReportLines.h"
#include "support/SendFixture.h"

#include <quillmar/rtl/FormatSettings.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmar::demo {
namespace {

using Lines = std::vector<std::string>;

class PlayerFormatters : public test::SendFixture {
 protected:
  // The global formatter list is emptied before the player formatters are registered and again on
  // teardown, so each test sees only these registrations.
  PlayerFormatters() {
    QuillmarManager->GetFormatterList().Clear();
    RegisterPlayerFormatters();
  }
  ~PlayerFormatters() override { QuillmarManager->GetFormatterList().Clear(); }

  // The details lines of one send with Code.
  Lines Send(std::int32_t Code, const TBaseballPlayer& Player, std::int32_t Content) {
    // Earlier messages are forgotten first, so the checks below apply to this send alone.
    Forget();
    Logger().SendCustomData(Code, "Baseball Player: " + Player.LastName, Player);
    const TQuillmarMessage m = Sent();
    EXPECT_EQ(m.MsgText(), "Baseball Player: " + Player.LastName);
    EXPECT_EQ(m.MsgContent(), Content);
    EXPECT_EQ(m.TypeName(), "TBaseballPlayer");
    return test::ReportLines(m.Details());
  }
};

TBaseballPlayer Player(const char* Position, std::int64_t SalaryCents, std::int32_t AtBats,
                       std::int32_t Hits, float Era, bool AllStar) {
  TBaseballPlayer p;
  p.LastName = "Okafor";
  p.FirstName = "Dami";
  p.Position = Position;
  // Currency is built from the cents times 100: 125000050 cents gives the $1,250,000.50 expected
  // below.
  p.Salary = Currency(SalaryCents * 100);
  p.Games = 32;
  p.AtBats = AtBats;
  p.Hits = Hits;
  p.ERA = Era;
  p.AllStar = AllStar;
  return p;
}

TEST_F(PlayerFormatters, TheSamplePlayerWithTheUnitedStatesSettings) {
  const Lines summary = {"Teodor Whitlock", "All-Star Short Stop", "", "Salary: $2,400,000.00",
                         "", "Games Played: 125", "Batting Avg: 0.276"};
  const Lines details = {"LastName=Whitlock", "FirstName=Teodor", "Position=Short Stop",
                         "Salary=$2,400,000.00", "Games=125", "AtBats=800", "Hits=221",
                         "ERA=0.00", "AllStar=True"};
  // The sample player's 221 hits in 800 at-bats average 0.27625, shown to three places as 0.276.
  EXPECT_EQ(Send(qmmPlayerSummary, SamplePlayer(), qmmStockText), summary);
  EXPECT_EQ(Send(qmmPlayerDetails, SamplePlayer(), qmmStockProperties), details);
  // The locale itself gives the same texts.
  SetFormatSettings(TFormatSettings::FromLocale("en_US.UTF-8"));
  EXPECT_EQ(Send(qmmPlayerSummary, SamplePlayer(), qmmStockText), summary);
  EXPECT_EQ(Send(qmmPlayerDetails, SamplePlayer(), qmmStockProperties), details);
}

TEST_F(PlayerFormatters, SummaryLinesFollowPositionStarAndRecord) {
  struct Case {
    const char* Name;
    TBaseballPlayer Player;
    Lines Expected;
  };
  // The position is compared case-sensitively: only "Pitcher" shows ERA, so "pitcher" gets a
  // batting average of 12 / 50, 0.240. The All-Star prefix appears only for stars, and a player
  // never at bat shows "---" instead of dividing by zero.
  const Case kCases[] = {
      {"pitcher", Player("Pitcher", 125000050, 0, 0, 3.25f, true),
       {"Dami Okafor", "All-Star Pitcher", "", "Salary: $1,250,000.50", "", "Games Played: 32",
        "ERA: 3.25"}},
      {"lower-case pitcher is a batter", Player("pitcher", 90000000, 50, 12, 3.25f, false),
       {"Dami Okafor", "pitcher", "", "Salary: $900,000.00", "", "Games Played: 32",
        "Batting Avg: 0.240"}},
      {"salary 0, never at bat", Player("Catcher", 0, 0, 0, 0, false),
       {"Dami Okafor", "Catcher", "", "Salary: $0.00", "", "Games Played: 32",
        "Batting Avg: ---"}},
      // 1 / 16 is 0.0625 exactly: the tie goes away from zero.
      {"a tie rounds up", Player("Catcher", 0, 16, 1, 0, false),
       {"Dami Okafor", "Catcher", "", "Salary: $0.00", "", "Games Played: 32",
        "Batting Avg: 0.063"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Send(qmmPlayerSummary, c.Player, qmmStockText), c.Expected);
  }
}

TEST_F(PlayerFormatters, DetailsOfAPitcherWithoutStarOrSalary) {
  // An ERA of 1234.5 shows a thousands separator and two decimals; a non-star is False, and a zero
  // salary is $0.00.
  EXPECT_EQ(Send(qmmPlayerDetails, Player("Pitcher", 0, 0, 0, 1234.5f, false), qmmStockProperties),
            (Lines{"LastName=Okafor", "FirstName=Dami", "Position=Pitcher", "Salary=$0.00",
                   "Games=32", "AtBats=0", "Hits=0", "ERA=1,234.50", "AllStar=False"}));
}

TEST_F(PlayerFormatters, AnotherValueIsRefusedAndNothingSent) {
  // A value of another type makes the formatter throw, and the send is abandoned before anything
  // reaches the dispatcher.
  EXPECT_THROW(Logger().SendCustomData(qmmPlayerSummary, "Not a player", std::string("x")),
               EQuillmarFormatterError);
  EXPECT_TRUE(SentMessages().empty());
}

}  // namespace
}  // namespace quillmar::demo
