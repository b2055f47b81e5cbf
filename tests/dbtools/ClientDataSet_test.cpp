// The in-memory data set: the demo's customers file, the cursor, clones
// and providers, and data packets that are not right.
#include <quillmar/dbtools/QuillmarDBTools.h>
#include <quillmar/rtl/FormatSettings.h>

#include "support/FakeDispatcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmar::dbtools {
namespace {

using ::testing::HasSubstr;

// The path is joined at compile time from a build-supplied directory macro and the file name by
// adjacent string literal concatenation.
const std::string kCustomers = QUILLMAR_DEMO_DATA_DIR "/Customers.cds";

// Each test gets a freshly loaded customers set under United States format settings, so money and
// dates read as dollars and month/day/year whatever the machine's locale.
class ClientDataSet : public ::testing::Test {
 protected:
  // FSaved is declared first, so the initializer list captures the process's settings before the
  // body swaps them; the file is loaded only after the swap, under the new settings.
  ClientDataSet() : FSaved(FormatSettings()) {
    SetFormatSettings(TFormatSettings::UnitedStates());
    FCustomers.LoadFromFile(kCustomers);
  }
  // Putting the saved settings back keeps the United States switch from leaking into later tests.
  ~ClientDataSet() override { SetFormatSettings(FSaved); }

  // Reads the display text of every field at the current record, in field order, without moving
  // the cursor.
  static std::vector<std::string> Texts(const TDataSet& DataSet) {
    std::vector<std::string> texts;
    for (int i = 0; i < DataSet.FieldCount(); ++i) texts.push_back(DataSet.Fields(i).DisplayText());
    return texts;
  }

  TFormatSettings FSaved;
  TClientDataSet FCustomers;
};

// Loading leaves the cursor on record 1, and display names can differ from field names, as CustNo
// shows as "Customer No".
TEST_F(ClientDataSet, TheCustomersFileGivesFieldsAndTypedDisplayTexts) {
  ASSERT_EQ(FCustomers.RecordCount(), 12);
  std::vector<std::string> names, labels;
  for (int i = 0; i < FCustomers.FieldCount(); ++i) {
    names.push_back(FCustomers.Fields(i).FieldName());
    labels.push_back(FCustomers.Fields(i).DisplayName());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"CustNo", "Company", "Contact", "City", "Country",
                                              "Phone", "CreditLimit", "LastOrder", "Active"}));
  EXPECT_EQ(labels[0], "Customer No");
  EXPECT_EQ(labels[1], "Company");
  EXPECT_EQ(labels[6], "Credit Limit");

  EXPECT_EQ(FCustomers.RecNo(), 1);
  // Each text follows its field's type: CreditLimit as US currency, LastOrder as a short US date,
  // Active as True.
  EXPECT_EQ(Texts(FCustomers),
            (std::vector<std::string>{"2001", "Bramblewood Kayak Outfitters", "Mirela Oduya",
                                      "Portland", "US", "503-555-0142", "$15,000.00", "3/11/2026",
                                      "True"}));
  // Money with cents, an escaped ampersand, and a record without a date.
  FCustomers.SetRecNo(5);
  // The lookup by name ignores case, since "company" finds the Company field.
  EXPECT_EQ(FCustomers.FieldByName("company").DisplayText(), "Northgate Sail & Canvas");
  EXPECT_EQ(FCustomers.FieldByName("CreditLimit").DisplayText(), "$12,500.75");
  FCustomers.SetRecNo(7);
  // Record 7 has no LastOrder: the field reports null and its text is empty rather than some zero
  // date.
  EXPECT_TRUE(FCustomers.FieldByName("LastOrder").IsNull());
  EXPECT_EQ(FCustomers.FieldByName("LastOrder").DisplayText(), "");
  // The two lookups differ on an unknown name: FindField returns nullptr, FieldByName throws
  // EDatabaseError.
  EXPECT_EQ(FCustomers.FindField("Missing"), nullptr);
  EXPECT_THROW(FCustomers.FieldByName("Missing"), EDatabaseError);
}

TEST_F(ClientDataSet, NavigationStopsAtBothEnds) {
  FCustomers.First();
  EXPECT_TRUE(FCustomers.Bof());
  EXPECT_FALSE(FCustomers.Eof());
  int visited = 0;
  // The cap of 100 ends the loop if Eof never turns true, so a broken Next fails the count instead
  // of hanging the test.
  while (!FCustomers.Eof() && visited < 100) {
    ++visited;
    FCustomers.Next();
  }
  EXPECT_EQ(visited, 12);
  EXPECT_EQ(FCustomers.RecNo(), 12);  // Next at the last record stays there
  // Prior from the last record steps back one and clears Eof, so Eof there only means a Next was
  // tried past the end.
  FCustomers.Prior();
  EXPECT_EQ(FCustomers.RecNo(), 11);
  EXPECT_FALSE(FCustomers.Eof());
  FCustomers.Last();
  EXPECT_EQ(FCustomers.FieldByName("CustNo").DisplayText(), "2012");
  // RecNo is one-based and must lie in 1..RecordCount, so with 12 records both 0 and 13 throw.
  EXPECT_THROW(FCustomers.SetRecNo(0), EDatabaseError);
  EXPECT_THROW(FCustomers.SetRecNo(13), EDatabaseError);
  // Reads record 2's City (field index 3) directly; the cursor stays on record 12.
  EXPECT_EQ(FCustomers.DisplayTextAt(2, 3), "Bremen");
  EXPECT_EQ(FCustomers.RecNo(), 12);

  // Closing drops the rows, so RecordCount is 0 and navigating the inactive set throws.
  FCustomers.Close();
  EXPECT_EQ(FCustomers.RecordCount(), 0);
  EXPECT_THROW(FCustomers.First(), EDatabaseError);
}

// A clone starts on record 1 whatever the source's position, and after that the two cursors move
// independently.
TEST_F(ClientDataSet, AClonesCursorMovesOnItsOwnOverTheSameRows) {
  FCustomers.SetRecNo(4);
  TClientDataSet clone;
  clone.CloneCursor(FCustomers);
  EXPECT_EQ(clone.RecNo(), 1);
  clone.Last();
  EXPECT_EQ(FCustomers.RecNo(), 4);
  EXPECT_EQ(clone.Data(), FCustomers.Data());
  // The rows outlive the source's closing.
  FCustomers.Close();
  // After Last the clone sits on record 12 and still reads once the source is closed; a closed
  // source cannot be cloned.
  EXPECT_EQ(clone.FieldByName("City").DisplayText(), "Naha");
  EXPECT_THROW(TClientDataSet().CloneCursor(FCustomers), EDatabaseError);
}

// The reader resolves its ProviderName among its own owner's components, so the provider and the
// reader are both created with the form as owner.
TEST_F(ClientDataSet, AProviderNamedAmongTheOwnersComponentsLendsItsSourcesRows) {
  TComponent form;
  auto* provider = new TDataSetProvider(&form);
  provider->SetName("dspCustomers");
  provider->SetDataSet(&FCustomers);
  auto* reader = new TClientDataSet(&form);
  reader->SetProviderName("dspCustomers");
  FCustomers.SetRecNo(3);
  // Opening copies all 12 rows through the provider while the source's cursor stays on record 3.
  reader->Open();
  EXPECT_EQ(reader->RecordCount(), 12);
  EXPECT_EQ(FCustomers.RecNo(), 3);

  reader->Close();
  reader->SetProviderName("dspOther");
  EXPECT_THROW(reader->Open(), EDatabaseError);
  EXPECT_FALSE(reader->Active());
  // A freed source is forgotten, not read.
  auto* source = new TClientDataSet(&form);
  source->CloneCursor(FCustomers);
  provider->SetDataSet(source);
  // Deleting the source clears the provider's DataSet pointer, so GetData throws instead of
  // reading the freed set.
  delete source;
  EXPECT_EQ(provider->DataSet(), nullptr);
  EXPECT_THROW(provider->GetData(), EDatabaseError);
}

// Every fault must raise EDatabaseError whose message contains the file name and "malformed data
// packet" plus the case's own fault; a packet that reads without error is reported as a failure.
TEST(DataPacket, MalformedPacketsRaiseAnErrorNamingFileLineAndFault) {
  const std::string fields =
      R"(<METADATA><FIELDS><FIELD attrname="Id" fieldtype="i4"/><FIELD attrname="Name" fieldtype="string"/></FIELDS></METADATA>)";
  struct Case {
    const char* Name;
    std::string Xml;
    const char* Message;
  };
  const Case kCases[] = {
      {"not XML", "<DATAPACKET><METADATA>", "Customers.cds: malformed data packet (line 1): "},
      {"empty", "", "Customers.cds: malformed data packet"},
      {"other root", "<TABLE/>", "the root element is <TABLE>, not <DATAPACKET>"},
      {"no fields", "<DATAPACKET><ROWDATA/></DATAPACKET>", "no METADATA/FIELDS element"},
      {"no field defined", "<DATAPACKET><METADATA><FIELDS/></METADATA><ROWDATA/></DATAPACKET>",
       "FIELDS defines no field"},
      {"unknown type",
       R"(<DATAPACKET><METADATA><FIELDS><FIELD attrname="X" fieldtype="blob"/></FIELDS></METADATA><ROWDATA/></DATAPACKET>)",
       "field X has the unknown fieldtype \"blob\""},
      {"field without name",
       R"(<DATAPACKET><METADATA><FIELDS><FIELD fieldtype="i4"/></FIELDS></METADATA><ROWDATA/></DATAPACKET>)",
       "a FIELD without attrname"},
      {"field defined twice",
       R"(<DATAPACKET><METADATA><FIELDS><FIELD attrname="Id" fieldtype="i4"/><FIELD attrname="ID" fieldtype="string"/></FIELDS></METADATA><ROWDATA/></DATAPACKET>)",
       "field ID defined twice"},
      {"no rows", "<DATAPACKET>" + fields + "</DATAPACKET>", "no ROWDATA element"},
      {"bad integer",
       "<DATAPACKET>" + fields + "<ROWDATA>\n<ROW Id=\"1\"/>\n<ROW Id=\"x2\"/></ROWDATA></DATAPACKET>",
       "(line 3): \"x2\" is not a valid i4 value for field Id"},
      {"integer out of range",
       "<DATAPACKET>" + fields + R"(<ROWDATA><ROW Id="2147483648"/></ROWDATA></DATAPACKET>)",
       "\"2147483648\" is not a valid i4 value"},
      {"unknown attribute",
       "<DATAPACKET>" + fields + R"(<ROWDATA><ROW Id="1" Age="4"/></ROWDATA></DATAPACKET>)",
       "ROW has the attribute Age, which names no field"},
      {"stray element", "<DATAPACKET>" + fields + "<ROWDATA><RECORD/></ROWDATA></DATAPACKET>",
       "unexpected element <RECORD> in ROWDATA"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    try {
      // The second argument is the name the error messages cite; the packet itself comes from the
      // first.
      ReadDataPacket(c.Xml, "Customers.cds");
      ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
      EXPECT_THAT(e.Message(), HasSubstr(c.Message));
      EXPECT_THAT(e.Message(), HasSubstr("Customers.cds: malformed data packet"));
    }
  }
}

// One row holds a value of each of the eight field types: &#9; decodes to a tab, money rounds to
// cents with a negative amount in parentheses, and date and dateTime are read from yyyymmdd with a
// T before the time.
TEST(DataPacket, ValuesOfEveryTypeReadAsTheyAreWritten) {
  const std::string xml = R"(<DATAPACKET><METADATA><FIELDS>
    <FIELD attrname="S" fieldtype="string"/><FIELD attrname="I" fieldtype="i4"/>
    <FIELD attrname="L" fieldtype="i8"/><FIELD attrname="R" fieldtype="r8"/>
    <FIELD attrname="M" fieldtype="money"/><FIELD attrname="B" fieldtype="boolean"/>
    <FIELD attrname="D" fieldtype="date"/><FIELD attrname="T" fieldtype="dateTime"/>
    </FIELDS></METADATA><ROWDATA>
    <ROW S="a&#9;b" I="-7" L="9000000000" R="2.5" M="-1234.5678" B="false" D="20240229" T="20240229T13:05:09"/>
    </ROWDATA></DATAPACKET>)";
  // A plain TEST has no fixture, so the settings are saved and put back here, before any check
  // runs.
  const TFormatSettings saved = FormatSettings();
  SetFormatSettings(TFormatSettings::UnitedStates());
  TClientDataSet set;
  test::TempFolder folder;
  set.LoadFromFile(folder.Write("all.cds", xml));
  std::vector<std::string> texts;
  for (int i = 0; i < set.FieldCount(); ++i) texts.push_back(set.Fields(i).DisplayText());
  SetFormatSettings(saved);
  EXPECT_EQ(texts, (std::vector<std::string>{"a\tb", "-7", "9000000000", "2.5", "($1,234.57)",
                                             "False", "2/29/2024", "2/29/2024 1:05:09 PM"}));
  // Each bad value must fail: money with five decimals, a doubled minus sign, 29 February of a
  // non-leap year, "yes" as a boolean, and a dateTime with a space instead of T.
  for (const char* bad : {R"(M="1.23456")", R"(M="--1")", R"(D="20230229")", R"(B="yes")",
                          R"(T="20240229 13:05:09")"}) {
    SCOPED_TRACE(bad);
    // The packet is cut before the first "<ROW " (the space keeps it from matching "<ROWDATA>"),
    // so the metadata and ROWDATA opening stay and the row holds only the bad attribute.
    const std::string one = xml.substr(0, xml.find("<ROW ")) + "<ROW " + bad + "/></ROWDATA></DATAPACKET>";
    EXPECT_THROW(ReadDataPacket(one, "x"), EDatabaseError);
  }
}

// The message names the path and the system's reason, and the failed load leaves the set inactive.
TEST(DataPacket, AMissingFileSaysWhichAndWhy) {
  TClientDataSet set;
  try {
    set.LoadFromFile("/nonexistent/Customers.cds");
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Cannot open /nonexistent/Customers.cds: No such file or directory");
  }
  EXPECT_FALSE(set.Active());
  // A set with no file loaded and no provider has nothing to open.
  EXPECT_THROW(TClientDataSet().Open(), EDatabaseError);
}

}  // namespace
}  // namespace quillmar::dbtools
