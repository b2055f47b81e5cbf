// The data set over an SQLite query, on a small database the test writes.
#include <quillmar/dbtools/QuillmarDBTools.h>
#include <quillmar/rtl/FormatSettings.h>

#include "support/FakeDispatcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace quillmar::dbtools {
namespace {

using ::testing::HasSubstr;

// Orders with every storage class SQLite has, a null among them.
std::string MakeOrdersDatabase(const test::TempFolder& Folder) {
  // EXPECT is used instead of ASSERT because gtest's ASSERT macros need a function returning void.
  const std::string path = Folder.Path("orders.db");
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // The third row's customer holds a literal tab character, and the BLOB column is null in two
  // rows and a two-byte value in one.
  const char* sql =
      "CREATE TABLE Orders (Id INTEGER, Customer TEXT, Total REAL, Shipped DATE, Note BLOB);"
      "INSERT INTO Orders VALUES (1, 'Bramblewood Kayak Outfitters', 1250.5, '2026-03-11', NULL);"
      "INSERT INTO Orders VALUES (2, 'Saltmarsh Lantern Co.', 89.99, NULL, x'00ff');"
      "INSERT INTO Orders VALUES (3, 'Tab	inside', -4, '2026-04-02', NULL);";
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  // sqlite3_free accepts a null pointer, so this runs whether or not exec set an error.
  sqlite3_free(error);
  sqlite3_close(db);
  return path;
}

// FFolder is declared before FOrders, so the folder exists when the constructor writes the
// database into it; settings are swapped and restored as in the other suites.
class SQLiteDataSet : public ::testing::Test {
 protected:
  SQLiteDataSet() : FSaved(FormatSettings()) {
    SetFormatSettings(TFormatSettings::UnitedStates());
    FOrders.SetDatabaseName(MakeOrdersDatabase(FFolder));
  }
  ~SQLiteDataSet() override { SetFormatSettings(FSaved); }

  TFormatSettings FSaved;
  test::TempFolder FFolder;
  TSQLiteDataSet FOrders;
};

// Field types follow the declared column types; dates show as stored rather than in US form, a
// non-null blob shows as "(BLOB)", and nulls as empty text.
TEST_F(SQLiteDataSet, AQueryGivesItsColumnsAndRows) {
  FOrders.SetSQL("SELECT Id, Customer, Total, Shipped, Note FROM Orders ORDER BY Id");
  FOrders.Open();
  ASSERT_EQ(FOrders.RecordCount(), 3);
  const std::vector<TFieldType> types = {TFieldType::ftLargeint, TFieldType::ftString,
                                         TFieldType::ftFloat, TFieldType::ftDate,
                                         TFieldType::ftBlob};
  std::vector<std::vector<std::string>> rows;
  for (FOrders.First(); !FOrders.Eof(); FOrders.Next()) {
    std::vector<std::string> row;
    for (int i = 0; i < FOrders.FieldCount(); ++i) {
      EXPECT_EQ(FOrders.Fields(i).DataType(), types[static_cast<std::size_t>(i)]);
      row.push_back(FOrders.Fields(i).DisplayText());
    }
    rows.push_back(row);
  }
  const std::vector<std::vector<std::string>> expected = {
      {"1", "Bramblewood Kayak Outfitters", "1250.5", "2026-03-11", ""},
      {"2", "Saltmarsh Lantern Co.", "89.99", "", "(BLOB)"},
      {"3", "Tab\tinside", "-4", "2026-04-02", ""},
  };
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(FOrders.Fields(2).FieldName(), "Total");
}

// Fields come from the query even with no rows: the alias names the field, RecNo is 0, Eof is
// already true and a field's text is empty.
TEST_F(SQLiteDataSet, AnEmptyResultHasFieldsAndNoRecords) {
  FOrders.SetSQL("SELECT Id AS OrderId, Customer FROM Orders WHERE Id > 99");
  FOrders.Open();
  EXPECT_EQ(FOrders.RecordCount(), 0);
  EXPECT_TRUE(FOrders.Eof());
  EXPECT_EQ(FOrders.RecNo(), 0);
  ASSERT_EQ(FOrders.FieldCount(), 2);
  EXPECT_EQ(FOrders.Fields(0).FieldName(), "OrderId");
  EXPECT_EQ(FOrders.Fields(0).DisplayText(), "");
}

TEST_F(SQLiteDataSet, FailuresNameTheDatabaseOrQuery) {
  struct Case {
    const char* Name;
    std::string Database;
    std::string SQL;
    const char* Message;
  };
  // Each case uses a fresh set that must end inactive; the "write" case shows the connection is
  // opened read-only.
  const Case kCases[] = {
      {"no such table", FOrders.DatabaseName(), "SELECT * FROM Invoices", "no such table: Invoices"},
      {"syntax", FOrders.DatabaseName(), "SELEC 1", "Query failed"},
      {"no query", FOrders.DatabaseName(), "  ", "No query"},
      {"no database", "/nonexistent/shop.db", "SELECT 1", "Cannot open database /nonexistent/shop.db"},
      // Read-only: a query that writes is refused, and nothing is written.
      {"write", FOrders.DatabaseName(), "DELETE FROM Orders", "readonly"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    TSQLiteDataSet set;
    set.SetDatabaseName(c.Database);
    set.SetSQL(c.SQL);
    try {
      set.Open();
      ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
      EXPECT_THAT(e.Message(), HasSubstr(c.Message));
    }
    EXPECT_FALSE(set.Active());
  }
  // A count of 3 after the cases shows the DELETE removed nothing and FOrders still opens.
  FOrders.SetSQL("SELECT COUNT(*) FROM Orders");
  FOrders.Open();
  EXPECT_EQ(FOrders.Fields(0).DisplayText(), "3");
}

}  // namespace
}  // namespace quillmar::dbtools
