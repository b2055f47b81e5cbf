// The cursor every data set shares, and its fields.
#include <quillmar/dbtools/QuillmarDBTools.h>

#include <quillmar/rtl/FormatSettings.h>
#include <quillmar/rtl/Format.h>
#include <quillmar/rtl/StrUtils.h>

#include <string>

namespace quillmar::dbtools {

TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner) {}
TDataSet::~TDataSet() = default;

// Does nothing when already open, so rereading needs Close first; otherwise the subclass's
// OpenData supplies the table.
void TDataSet::Open() {
  if (Active()) return;
  Activate(OpenData());
}

// Leaves FRecNo 0 with Eof and Bof both set, the same state an empty open table has after First.
void TDataSet::Close() noexcept {
  FTable.reset();
  FFields.clear();
  FRecNo = 0;
  FEof = FBof = true;
}

// Closes before checking, so a null table leaves the set closed. One TField is then built per
// field definition, each holding its index.
void TDataSet::Activate(std::shared_ptr<const TDataTable> Table) {
  Close();
  if (!Table) throw EDatabaseError("Data set " + Name() + " has no data");
  FTable = std::move(Table);
  // Reserving first means the vector never reallocates while it fills, so the TFields keep their
  // addresses.
  FFields.reserve(FTable->Fields.size());
  for (int i = 0; i < static_cast<int>(FTable->Fields.size()); ++i) FFields.emplace_back(*this, i);
  First();
}

void TDataSet::CheckActive() const {
  if (!Active()) throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

const TField& TDataSet::Fields(int Index) const {
  if (Index < 0 || Index >= FieldCount())
    throw EDatabaseError(Format("Field index %d out of range", {Index}));
  return FFields[static_cast<std::size_t>(Index)];
}

// Ignores case; where names repeat, as SQLite columns can, the first match wins.
const TField* TDataSet::FindField(std::string_view FieldName) const {
  for (const TField& field : FFields)
    if (SameText(field.FieldName(), FieldName)) return &field;
  return nullptr;
}

const TField& TDataSet::FieldByName(std::string_view FieldName) const {
  if (const TField* field = FindField(FieldName)) return *field;
  throw EDatabaseError("Field '" + std::string(FieldName) + "' not found");
}

int TDataSet::RecordCount() const noexcept {
  return FTable ? static_cast<int>(FTable->Rows.size()) : 0;
}

// Record numbers start at 1; choosing one clears both Eof and Bof.
void TDataSet::SetRecNo(int Value) {
  CheckActive();
  if (Value < 1 || Value > RecordCount())
    throw EDatabaseError(Format("Record %d out of range 1..%d", {Value, RecordCount()}));
  FRecNo = Value;
  FEof = FBof = false;
}

// On an empty table FRecNo stays 0 with both flags set; otherwise it is record 1 with only Bof
// set.
void TDataSet::First() {
  CheckActive();
  FRecNo = RecordCount() > 0 ? 1 : 0;
  FBof = true;
  FEof = RecordCount() == 0;
}

void TDataSet::Last() {
  CheckActive();
  FRecNo = RecordCount();
  FEof = true;
  FBof = RecordCount() == 0;
}

// On the last record FRecNo stays put and Eof is set: with 3 records, Next from 3 keeps 3 and sets
// Eof.
void TDataSet::Next() {
  CheckActive();
  FBof = false;
  if (FRecNo < RecordCount())
    ++FRecNo;
  else
    FEof = true;
}

// Mirrors Next: at record 1, or with no records, only Bof is set.
void TDataSet::Prior() {
  CheckActive();
  FEof = false;
  if (FRecNo > 1)
    --FRecNo;
  else
    FBof = true;
}

// Checks both the record and the field before indexing, and ignores the cursor.
const Variant& TDataSet::ValueAt(int RecNo, int FieldIndex) const {
  CheckActive();
  if (RecNo < 1 || RecNo > RecordCount())
    throw EDatabaseError(Format("Record %d out of range 1..%d", {RecNo, RecordCount()}));
  Fields(FieldIndex);  // checks the index
  return FTable->Rows[static_cast<std::size_t>(RecNo - 1)][static_cast<std::size_t>(FieldIndex)];
}

namespace {

// Null and unassigned values show as empty text. Currency uses FormatMoney, blobs a fixed marker,
// and everything else VarToStr.
std::string ValueText(TFieldType Type, const Variant& Value) {
  if (VarIsNull(Value) || VarIsEmpty(Value)) return {};
  switch (Type) {
    case TFieldType::ftCurrency: return FormatMoney(Value.AsCurrency(), FormatSettings());
    case TFieldType::ftBlob: return "(BLOB)";
    default: return VarToStr(Value);
  }
}

}  // namespace

std::string TDataSet::DisplayTextAt(int RecNo, int FieldIndex) const {
  return ValueText(Fields(FieldIndex).DataType(), ValueAt(RecNo, FieldIndex));
}

// FRecNo 0 means no current record (closed or empty), which yields a shared Null instead of an
// error. FieldIndex is not checked here.
const Variant& TDataSet::CurrentValue(int FieldIndex) const {
  static const Variant kNull = Null();
  if (FRecNo == 0) return kNull;
  return FTable->Rows[static_cast<std::size_t>(FRecNo - 1)][static_cast<std::size_t>(FieldIndex)];
}

// A TField keeps only its data set and index; its name, label and type are read from the active
// table on each call.
const std::string& TField::FieldName() const {
  return FDataSet->FTable->Fields[static_cast<std::size_t>(FIndex)].Name;
}

const std::string& TField::DisplayName() const {
  const TFieldDef& def = FDataSet->FTable->Fields[static_cast<std::size_t>(FIndex)];
  return def.DisplayLabel.empty() ? def.Name : def.DisplayLabel;
}

TFieldType TField::DataType() const {
  return FDataSet->FTable->Fields[static_cast<std::size_t>(FIndex)].DataType;
}

const Variant& TField::Value() const { return FDataSet->CurrentValue(FIndex); }

std::string TField::DisplayText() const { return ValueText(DataType(), Value()); }

}  // namespace quillmar::dbtools
