// The rows of one SQLite query, read whole at Open.
#include <quillmar/dbtools/QuillmarDBTools.h>

#include <sqlite3.h>

#include <cctype>
#include <memory>
#include <string>

namespace quillmar::dbtools {
namespace {

// These deleters let unique_ptr close the database and finalize the statement on every way out,
// exceptions included.
struct TCloseDatabase {
  void operator()(sqlite3* Db) const noexcept { sqlite3_close(Db); }
};
struct TFinalize {
  void operator()(sqlite3_stmt* Stmt) const noexcept { sqlite3_finalize(Stmt); }
};
using TDatabase = std::unique_ptr<sqlite3, TCloseDatabase>;
using TStatement = std::unique_ptr<sqlite3_stmt, TFinalize>;

// The field type a column's declared type suggests, by SQLite's own
// affinity words; text when it declares none.
TFieldType DeclaredType(const char* Declared) {
  // A null declared type, as an expression column gives, counts as none. Upper-casing makes the
  // matches ignore case.
  std::string type = Declared != nullptr ? Declared : "";
  for (char& c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto has = [&](const char* word) { return type.find(word) != std::string::npos; };
  // Substrings are tried in order: BIGINT yields ftLargeint, and DATETIME is tested before DATE
  // because it contains it.
  if (has("BOOL")) return TFieldType::ftBoolean;
  if (has("DATETIME") || has("TIMESTAMP")) return TFieldType::ftDateTime;
  if (has("DATE")) return TFieldType::ftDate;
  if (has("INT")) return TFieldType::ftLargeint;
  if (has("REAL") || has("FLOA") || has("DOUB")) return TFieldType::ftFloat;
  if (has("BLOB")) return TFieldType::ftBlob;
  return TFieldType::ftString;
}

// A value as stored: SQLite keeps its own type per value, whatever the
// column declares, so dates stay the text they were written as.
Variant ColumnValue(sqlite3_stmt* Stmt, int Column) {
  // The storage class of this value decides, not the declared type, so text in an INT column stays
  // text.
  switch (sqlite3_column_type(Stmt, Column)) {
    case SQLITE_INTEGER: return Variant(static_cast<std::int64_t>(sqlite3_column_int64(Stmt, Column)));
    case SQLITE_FLOAT: return Variant(sqlite3_column_double(Stmt, Column));
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(Stmt, Column));
      // The length comes from sqlite3_column_bytes, so text holding NUL bytes is kept whole.
      return Variant(std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(Stmt, Column))));
    }
    // The blob's bytes are never read; only the marker is stored.
    case SQLITE_BLOB: return Variant(std::string_view("(BLOB)"));
    // Covers SQLITE_NULL.
    default: return Null();
  }
}

}  // namespace

TSQLiteDataSet::~TSQLiteDataSet() = default;

// Opens the database read-only on every Open, reads every row into a new table, and closes it when
// the function returns.
std::shared_ptr<const TDataTable> TSQLiteDataSet::OpenData() {
  sqlite3* raw = nullptr;
  // sqlite3_open_v2 may return a handle even when it fails. Wrapping it before the check closes it
  // either way, and the message uses that handle's error text when there is one.
  const int opened = sqlite3_open_v2(FDatabaseName.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  TDatabase db(raw);
  if (opened != SQLITE_OK)
    throw EDatabaseError("Cannot open database " + FDatabaseName + ": " +
                         (db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(opened)));
  // Builds the exception rather than throwing it, so callers write throw fail(...). The message
  // carries the database, the SQL and SQLite's last error.
  const auto fail = [&](std::string_view What) {
    return EDatabaseError(std::string(What) + " (" + FDatabaseName + ": " + FSQL +
                          "): " + sqlite3_errmsg(db.get()));
  };
  sqlite3_stmt* rawStmt = nullptr;
  // Only the first statement in FSQL is prepared; any text after it is ignored.
  if (sqlite3_prepare_v2(db.get(), FSQL.c_str(), static_cast<int>(FSQL.size()), &rawStmt, nullptr) !=
      SQLITE_OK)
    throw fail("Query failed");
  TStatement stmt(rawStmt);
  // SQL holding only whitespace or comments prepares successfully but yields a null statement.
  if (!stmt) throw EDatabaseError("No query in \"" + FSQL + "\"");

  auto table = std::make_shared<TDataTable>();
  const int columns = sqlite3_column_count(stmt.get());
  // Field names are the column names SQLite reports, and display labels stay empty.
  for (int c = 0; c < columns; ++c)
    table->Fields.push_back({sqlite3_column_name(stmt.get(), c),
                             DeclaredType(sqlite3_column_decltype(stmt.get(), c)), {}});
  int step = SQLITE_ROW;
  // Steps until the result is not SQLITE_ROW. Only SQLITE_DONE is a normal end; any other result
  // throws, and the rows read so far are discarded with the table.
  while ((step = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    std::vector<Variant> row;
    row.reserve(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) row.push_back(ColumnValue(stmt.get(), c));
    table->Rows.push_back(std::move(row));
  }
  if (step != SQLITE_DONE) throw fail("Query failed");
  return table;
}

}  // namespace quillmar::dbtools
