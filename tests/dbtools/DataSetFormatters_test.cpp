// Data sets sent as a table (104) and as the current record (105), checked
// on what the recording dispatcher received.
#include <quillmar/dbtools/QuillmarDBTools.h>

#include "support/ReportLines.h"
#include "support/SendFixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace quillmar::dbtools {
namespace {

using Lines = std::vector<std::string>;

// The same build-supplied demo file the data set tests load.
const std::string kCustomers = QUILLMAR_DEMO_DATA_DIR "/Customers.cds";

// Only the lines of Details; ReportLines marks a missing CR LF.
Lines DetailLines(const TQuillmarMessage& M) { return test::ReportLines(M.Details()); }

// The formatter list is emptied and only the two data-set formatters are registered, so list
// counts are exact; clearing again on teardown keeps them out of other tests. FCustomers is owned
// by FForm.
class DataSetFormatters : public test::SendFixture {
 protected:
  DataSetFormatters() {
    QuillmarManager->GetFormatterList().Clear();
    RegisterDataSetFormatters();
    FCustomers = new TClientDataSet(&FForm);
    FCustomers->SetName("cdsCustomers");
    FCustomers->LoadFromFile(kCustomers);
  }
  ~DataSetFormatters() override { QuillmarManager->GetFormatterList().Clear(); }

  // A packet of two fields and the given rows.
  TClientDataSet& Small(const std::string& Rows) {
    // The new set is owned by FForm and returned by reference; a caller may delete it itself, as
    // the edge test does for each case.
    auto* set = new TClientDataSet(&FForm);
    set->SetName("cdsSmall");
    // Every call writes the same small.cds, overwriting the last; the Name field's DisplayLabel
    // shows as "Full name" in record texts.
    set->LoadFromFile(FFolder.Write(
        "small.cds",
        R"(<DATAPACKET><METADATA><FIELDS><FIELD attrname="Id" fieldtype="i4"/>)"
        R"(<FIELD attrname="Name" fieldtype="string" DisplayLabel="Full name"/></FIELDS></METADATA>)"
        "<ROWDATA>" + Rows + "</ROWDATA></DATAPACKET>"));
    return *set;
  }

  test::TempFolder FFolder;
  TComponent FForm;
  TClientDataSet* FCustomers;
};

TEST_F(DataSetFormatters, RegistrationTakesTheTwoReservedCodesInOrder) {
  const TQuillmarFormatterList& list = QuillmarManager->GetFormatterList();
  // Registration adds 104 before 105, and each item keeps the formatter class it was registered
  // with.
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(0).MsgType(), 104);
  EXPECT_STREQ(list.Items(0).FormatterClass()->ClassName, "TQMDataSetFormatter");
  EXPECT_EQ(list.Items(1).MsgType(), 105);
  EXPECT_STREQ(list.Items(1).FormatterClass()->ClassName, "TQMDataSetRecordFormatter");
}

TEST_F(DataSetFormatters, AllCustomersGoAsATableAndTheCursorStays) {
  // The cursor is moved off record 1 to show that the table send puts it back.
  FCustomers->SetRecNo(6);
  Logger().Send(qmmDataSet, "All Customers", FCustomers);
  const TQuillmarMessage m = Sent();
  EXPECT_EQ(m.MsgText(), "All Customers");
  EXPECT_EQ(m.MsgContent(), qmmTable);
  EXPECT_EQ(m.TypeName(), "cdsCustomers");
  const Lines lines = DetailLines(m);
  // The 13 lines are the header of field names and the 12 records; record 7's null LastOrder
  // leaves two adjacent tabs.
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[0], "CustNo\tCompany\tContact\tCity\tCountry\tPhone\tCreditLimit\tLastOrder\tActive");
  EXPECT_EQ(lines[1],
            "2001\tBramblewood Kayak Outfitters\tMirela Oduya\tPortland\tUS\t503-555-0142\t"
            "$15,000.00\t3/11/2026\tTrue");
  EXPECT_EQ(lines[7], "2007\tRidgeback Trail Outfitters\tTomasz Wierzbicki\tKrakow\tPoland\t"
                      "+48 12 555 0177\t$9,600.00\t\tTrue");
  EXPECT_EQ(lines[12].substr(0, 5), "2012\t");
  EXPECT_EQ(FCustomers->RecNo(), 6);
  // The temporary clone was the form's only for the send.
  EXPECT_EQ(FForm.ComponentCount(), 1);
}

// The record formatter writes DisplayName=DisplayText for the current record only, so labels such
// as "Customer No" appear instead of field names.
TEST_F(DataSetFormatters, TheCurrentCustomerGoesAsDisplayNameValueLines) {
  FCustomers->SetRecNo(2);
  Logger().SendCustomData(qmmDataSetRecord, "Current Customer", *FCustomers);
  const TQuillmarMessage m = Sent();
  EXPECT_EQ(m.MsgContent(), qmmStockProperties);
  EXPECT_EQ(m.TypeName(), "cdsCustomers");
  EXPECT_EQ(DetailLines(m),
            (Lines{"Customer No=2002", "Company=Saltmarsh Lantern Co.", "Contact=Jonas Feltmann",
                   "City=Bremen", "Country=Germany", "Phone=+49 421 555 0193",
                   "Credit Limit=$8,250.50", "Last Order=11/28/2025", "Active=True"}));
  EXPECT_EQ(FCustomers->RecNo(), 2);
}

TEST_F(DataSetFormatters, EdgesOfTheTableAndRecordTexts) {
  struct Case {
    const char* Name;
    std::string Rows;
    std::int32_t Code;
    Lines Expected;
  };
  // With no records the table is just its header, while the record form still lists each label
  // with an empty value; a null shows as an empty cell.
  const Case kCases[] = {
      {"no records, table", "", qmmDataSet, {"Id\tName"}},
      {"no records, record", "", qmmDataSetRecord, {"Id=", "Full name="}},
      // Nothing is escaped: a tab in a value makes an extra column.
      {"tab in a value", R"(<ROW Id="1" Name="a&#9;b"/>)", qmmDataSet, {"Id\tName", "1\ta\tb"}},
      {"nulls", R"(<ROW Id="1"/><ROW Name="x"/>)", qmmDataSet, {"Id\tName", "1\t", "\tx"}},
  };
  // Forget drops the previous case's frames, and each case loads and deletes its own set so the
  // form holds no leftovers.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    Forget();
    TClientDataSet& set = Small(c.Rows);
    Logger().Send(c.Code, "Small", &set);
    EXPECT_EQ(DetailLines(Sent()), c.Expected);
    delete &set;
  }
}

// A null data set still sends a message, with empty Details and TypeName; a value that is not a
// data set throws EQuillmarFormatterError before anything is sent.
TEST_F(DataSetFormatters, NoDataSetGivesNoLinesAndAnotherValueRaises) {
  const TClientDataSet* none = nullptr;
  Logger().SendCustomData(qmmDataSet, "Nothing", none);
  EXPECT_EQ(Sent().Details(), "");
  EXPECT_EQ(Sent().TypeName(), "");
  Forget();
  EXPECT_THROW(Logger().SendCustomData(qmmDataSetRecord, "Number", 42), EQuillmarFormatterError);
  EXPECT_TRUE(SentMessages().empty());
}

// A TSQLiteDataSet is not a TClientDataSet, so the formatter borrows its rows through a provider
// that joins the data set's owner for the send and is gone afterwards.
TEST_F(DataSetFormatters, AnotherKindOfDataSetIsReadThroughATemporaryProvider) {
  const std::string path = FFolder.Path("shop.db");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE Items (Sku TEXT, Qty INTEGER);"
                         "INSERT INTO Items VALUES ('KX-1', 4), ('LN-7', 12);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  auto* items = new TSQLiteDataSet(&FForm);
  items->SetName("qryItems");
  items->SetDatabaseName(path);
  items->SetSQL("SELECT Sku, Qty FROM Items ORDER BY Sku");
  items->Open();
  items->Last();
  // The name the provider takes is in use: it gets another, and the
  // component of that name is left alone.
  auto* taken = new TComponent(&FForm);
  taken->SetName("QuillmarProvider");
  // The count taken before the send lets the test show the provider leaves nothing behind.
  const int owned = FForm.ComponentCount();

  Logger().Send(qmmDataSet, "Items", items);
  EXPECT_EQ(DetailLines(Sent()), (Lines{"Sku\tQty", "KX-1\t4", "LN-7\t12"}));
  EXPECT_EQ(Sent().TypeName(), "qryItems");
  // Last put the cursor on record 2, and the send leaves it there.
  EXPECT_EQ(items->RecNo(), 2);
  EXPECT_EQ(FForm.ComponentCount(), owned);
  EXPECT_EQ(FForm.FindComponent("QuillmarProvider"), taken);

  // Without an owner the provider is handed over by hand.
  TSQLiteDataSet loose;
  loose.SetDatabaseName(path);
  loose.SetSQL("SELECT COUNT(*) AS N FROM Items");
  loose.Open();
  Forget();
  // The loose set has no owner and so no component list to join, yet its rows still arrive.
  Logger().Send(qmmDataSet, "Count", &loose);
  EXPECT_EQ(DetailLines(Sent()), (Lines{"N", "2"}));

  // A closed data set cannot lend its rows; the error reaches the caller.
  items->Close();
  Forget();
  // The failed send also leaves no provider behind on the form.
  EXPECT_THROW(Logger().Send(qmmDataSet, "Items", items), EDatabaseError);
  EXPECT_EQ(FForm.ComponentCount(), owned);
}

// Taken names match ignoring case, so "quillmarprovider1" blocks suffix 1 and the result is
// QuillmarProvider2; with no owner nothing can clash and the base name comes back.
TEST(UniqueComponentName, CountsUpPastNamesInUse) {
  TComponent owner;
  EXPECT_EQ(UniqueComponentName(&owner, "QuillmarProvider"), "QuillmarProvider");
  for (const char* name : {"QuillmarProvider", "quillmarprovider1"}) {
    auto* c = new TComponent(&owner);
    c->SetName(name);
  }
  EXPECT_EQ(UniqueComponentName(&owner, "QuillmarProvider"), "QuillmarProvider2");
  EXPECT_EQ(UniqueComponentName(nullptr, "QuillmarProvider"), "QuillmarProvider");
}

}  // namespace
}  // namespace quillmar::dbtools
