// QuillmarDBTools: data sets, and the two formatters that send them.
//
// A data set is a cursor over rows of typed fields. Each field has a name,
// a display name (its label, or its name) and the display text of the
// current record. Three kinds:
//
//   TClientDataSet customers;                   // an in-memory table
//   customers.SetName("cdsCustomers");
//   customers.LoadFromFile("Customers.cds");    // an XML data packet
//
//   auto* orders = new TSQLiteDataSet(form);    // the rows of a query; form frees it
//   orders->SetDatabaseName("shop.db");
//   orders->SetSQL("SELECT Id, Total FROM Orders");
//   orders->Open();
//
//   TClientDataSet view;                        // a second cursor over the
//   view.CloneCursor(customers);                // same rows, moved on its own
//
// Sending one (the object send hands codes above 100 to SendCustomData):
//
//   RegisterDataSetFormatters();                      // once, at start-up
//   Quillmar->Send(qmmDataSet, "All Customers", &customers);        // a table
//   Quillmar->Send(qmmDataSetRecord, "Current Customer", &customers); // a record
//
// The table is a header line of field names, then one line per record of
// display texts, all joined by tabs (nothing escaped); the record is one
// "display name=display text" line per field. Both carry the data set's
// component name as their type name, and leave the caller's current record
// where it was.
//
// Errors (a malformed data packet, a database that will not open, a query
// that fails, a move outside the records) raise EDatabaseError with a
// message that names the file or the query and what was wrong.
//
// Rows are immutable once a data set is open and shared between clones, so
// clones may be read from different threads; one cursor belongs to one
// thread at a time.
#pragma once

#include <quillmar/QuillmarFormatter.h>
#include <quillmar/QuillmarMessage.h>
#include <quillmar/rtl/Component.h>
#include <quillmar/rtl/Exceptions.h>
#include <quillmar/rtl/Variant.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar::dbtools {

QUILLMAR_DECLARE_EXCEPTION(EDatabaseError, Exception);

// The content codes the formatters are registered for.
inline constexpr std::int32_t qmmDataSet = qmmReserved + 4;        // 104, a table
inline constexpr std::int32_t qmmDataSetRecord = qmmReserved + 5;  // 105, the current record

enum class TFieldType { ftString, ftInteger, ftLargeint, ftFloat, ftCurrency, ftBoolean, ftDate,
                        ftDateTime, ftBlob };

struct TFieldDef {
  std::string Name;
  TFieldType DataType = TFieldType::ftString;
  std::string DisplayLabel;  // empty: the name is shown
};

// What a data set reads: field definitions and rows of values (null where a
// record has none). Shared, unchanged, by every cursor over it.
struct TDataTable {
  std::vector<TFieldDef> Fields;
  std::vector<std::vector<Variant>> Rows;  // each as long as Fields
};

class TDataSet;

// One column of a data set, seen at the data set's current record.
class TField {
 public:
  TField(const TDataSet& DataSet, int Index) noexcept : FDataSet(&DataSet), FIndex(Index) {}

  int Index() const noexcept { return FIndex; }
  const std::string& FieldName() const;
  // The label, or the field name when there is none.
  const std::string& DisplayName() const;
  TFieldType DataType() const;
  // The current record's value; null on an empty data set.
  const Variant& Value() const;
  bool IsNull() const { return VarIsNull(Value()); }
  // The current record's value as text: "" for null, money in the locale's
  // currency format, dates as the short date (and the long time unless
  // midnight), Booleans "True"/"False", numbers in decimal, "(BLOB)".
  std::string DisplayText() const;

 private:
  const TDataSet* FDataSet;
  int FIndex;
};

// A cursor over a table. Closed at first; Open reads the table (each kind
// its own way) and moves to the first record. Records are numbered from 1.
class TDataSet : public TComponent {
 public:
  QUILLMAR_CLASS_NAME(TDataSet)

  explicit TDataSet(TComponent* AOwner = nullptr);
  ~TDataSet() override;

  bool Active() const noexcept { return FTable != nullptr; }
  void Open();
  void Close() noexcept;

  int FieldCount() const noexcept { return static_cast<int>(FFields.size()); }
  // Raises EDatabaseError outside 0..FieldCount()-1.
  const TField& Fields(int Index) const;
  // The field of that name (ASCII letter case ignored), or null.
  const TField* FindField(std::string_view FieldName) const;
  // As FindField; raises EDatabaseError "Field 'X' not found".
  const TField& FieldByName(std::string_view FieldName) const;

  // 0 while closed.
  int RecordCount() const noexcept;
  // The current record, 1..RecordCount(); 0 while closed or empty.
  int RecNo() const noexcept { return FRecNo; }
  // Raises EDatabaseError unless 1 <= Value <= RecordCount().
  void SetRecNo(int Value);
  // First and Last leave Eof and Bof as the platform does: both true on an
  // empty data set. Next at the last record sets Eof and stays there; Prior
  // at the first sets Bof. Closed data sets raise EDatabaseError.
  void First();
  void Last();
  void Next();
  void Prior();
  bool Eof() const noexcept { return FEof; }
  bool Bof() const noexcept { return FBof; }

  // The rows, shared: what a clone or a provider takes. Null while closed.
  std::shared_ptr<const TDataTable> Data() const noexcept { return FTable; }
  // A value of any record, without moving: for grids. Record numbers
  // outside 1..RecordCount() and bad field indexes raise EDatabaseError.
  const Variant& ValueAt(int RecNo, int FieldIndex) const;
  std::string DisplayTextAt(int RecNo, int FieldIndex) const;

 protected:
  // Reads the table for Open. Raises on failure; the data set stays closed.
  virtual std::shared_ptr<const TDataTable> OpenData() = 0;
  // Opens over Table (already read) and moves to its first record.
  void Activate(std::shared_ptr<const TDataTable> Table);
  void CheckActive() const;

 private:
  friend class TField;
  const Variant& CurrentValue(int FieldIndex) const;

  std::shared_ptr<const TDataTable> FTable;
  std::vector<TField> FFields;
  int FRecNo = 0;
  bool FEof = true;
  bool FBof = true;
};

// Lends another data set's rows to a client data set, which names it by
// ProviderName among its owner's components (or is given it directly).
// The source must be open; the provider does not move its cursor.
class TDataSetProvider : public TComponent {
 public:
  QUILLMAR_CLASS_NAME(TDataSetProvider)
  using TComponent::TComponent;
  ~TDataSetProvider() override;

  const TDataSet* DataSet() const noexcept { return FDataSet; }
  void SetDataSet(const TDataSet* Value);
  // The source's rows. Raises EDatabaseError without an open source.
  std::shared_ptr<const TDataTable> GetData() const;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  const TDataSet* FDataSet = nullptr;
};

// An in-memory table: from a data-packet file, from a provider, or sharing
// the rows of another client data set (CloneCursor).
//
// The data-packet file (".cds") is XML:
//   <DATAPACKET Version="2.0">
//     <METADATA><FIELDS>
//       <FIELD attrname="CustNo" fieldtype="i4"/>
//       <FIELD attrname="Company" fieldtype="string" WIDTH="30" DisplayLabel="Company name"/>
//     </FIELDS></METADATA>
//     <ROWDATA>
//       <ROW CustNo="1001" Company="Harbour Lights Supply"/>
//     </ROWDATA>
//   </DATAPACKET>
// Field types: string, i4, i8, r8, money (a decimal with up to four
// places), boolean (TRUE/FALSE), date (yyyymmdd), dateTime
// (yyyymmddThh:mm:ss). A ROW without a field's attribute has null there;
// attributes that name no field are an error. docs/data-packets.md has the
// whole format.
class TClientDataSet : public TDataSet {
 public:
  QUILLMAR_CLASS_NAME(TClientDataSet)
  using TDataSet::TDataSet;
  ~TClientDataSet() override;

  // Open reads this file when no provider is named.
  const std::string& FileName() const noexcept { return FFileName; }
  void SetFileName(std::string_view Value) { FFileName = Value; }
  // Sets FileName and opens (closing first).
  void LoadFromFile(std::string_view FileName);

  // Open reads from the provider of this name among the owner's components.
  const std::string& ProviderName() const noexcept { return FProviderName; }
  void SetProviderName(std::string_view Value) { FProviderName = Value; }
  // A provider given directly; it is used before ProviderName. Not owned.
  void SetProvider(const TDataSetProvider* Value) noexcept { FProvider = Value; }

  // Opens over Source's rows, sharing them, at the first record; Source
  // keeps its current record and may be closed or freed later. Raises
  // EDatabaseError when Source is closed.
  void CloneCursor(const TClientDataSet& Source);

 protected:
  std::shared_ptr<const TDataTable> OpenData() override;

 private:
  std::string FFileName;
  std::string FProviderName;
  const TDataSetProvider* FProvider = nullptr;
};

// Reads a data packet; Source names it in error messages.
std::shared_ptr<const TDataTable> ReadDataPacket(std::string_view Xml, std::string_view Source);

// The rows of one SQL query on an SQLite database file, read at Open (the
// file opened read-only). Field types follow the columns' declared types
// (INT..., REAL/FLOA/DOUB, BOOL, DATE, DATETIME, BLOB; anything else text);
// values are shown as stored. A database that will not open and a query
// that fails raise EDatabaseError with SQLite's message.
class TSQLiteDataSet : public TDataSet {
 public:
  QUILLMAR_CLASS_NAME(TSQLiteDataSet)
  using TDataSet::TDataSet;
  ~TSQLiteDataSet() override;

  const std::string& DatabaseName() const noexcept { return FDatabaseName; }
  void SetDatabaseName(std::string_view Value) { FDatabaseName = Value; }
  const std::string& SQL() const noexcept { return FSQL; }
  void SetSQL(std::string_view Value) { FSQL = Value; }

 protected:
  std::shared_ptr<const TDataTable> OpenData() override;

 private:
  std::string FDatabaseName;
  std::string FSQL;
};

// Base, or Base followed by 1, 2, ... : the first name Owner has no
// component of (ASCII case ignored). Base when Owner is null.
std::string UniqueComponentName(const TComponent* Owner, std::string_view Base);

// The header line and one line per record of DataSet, added to Formatter
// with AddLine. Moves DataSet's cursor (to past its last record).
void WriteDataSetTable(TQuillmarFormatter& Formatter, TDataSet& DataSet);

// The whole data set as a table (itStockTable). Data is a data set, or a
// pointer to one (null: no lines). A client data set is read through a
// clone of its cursor; any other through a temporary provider named
// UniqueComponentName(owner, "QuillmarProvider"), inserted into the data
// set's owner for the call.
class TQMDataSetFormatter : public TQuillmarFormatter {
 public:
  QUILLMAR_FORMATTER_CLASS(TQMDataSetFormatter)
  void FormatData(const TQuillmarFormatterData& Data) override;
  TQuillmarInspectorType InspectorType() override { return itStockTable; }
};

// The current record as name/value lines (itStockProperties).
class TQMDataSetRecordFormatter : public TQuillmarFormatter {
 public:
  QUILLMAR_FORMATTER_CLASS(TQMDataSetRecordFormatter)
  void FormatData(const TQuillmarFormatterData& Data) override;
  TQuillmarInspectorType InspectorType() override { return itStockProperties; }
};

// Registers TQMDataSetFormatter for qmmDataSet, then TQMDataSetRecordFormatter
// for qmmDataSetRecord, with QuillmarManager. Call once at start-up.
void RegisterDataSetFormatters();

}  // namespace quillmar::dbtools
