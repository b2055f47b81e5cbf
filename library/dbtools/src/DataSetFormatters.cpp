// The data-set formatters: a whole data set as a table, the current record
// as properties. Neither leaves the caller's cursor moved.
#include <quillmar/dbtools/QuillmarDBTools.h>

#include <quillmar/QuillmarManager.h>

#include <memory>
#include <string>

namespace quillmar::dbtools {
namespace {

// The data set a send handed over: the object itself or a pointer to it.
// Any null pointer is no data set; anything else raises
// EQuillmarFormatterError.
const TDataSet* SentDataSet(const TQuillmarFormatterData& Data) {
  if (const TDataSet* dataSet = Data.TryAsObject<TDataSet>()) return dataSet;
  if (Data.TryAsObject<TObject>() == nullptr &&
      detail::TypeDisplayName(Data.Type()).ends_with('*'))
    return nullptr;
  return &Data.AsObject<TDataSet>();
}

}  // namespace

std::string UniqueComponentName(const TComponent* Owner, std::string_view Base) {
  std::string name(Base);
  for (int n = 1; Owner != nullptr && Owner->FindComponent(name) != nullptr; ++n)
    name = std::string(Base) + std::to_string(n);
  return name;
}

void WriteDataSetTable(TQuillmarFormatter& Formatter, TDataSet& DataSet) {
  const auto line = [&](auto&& Text) {
    std::string out;
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
      if (i > 0) out += '\t';
      out += Text(DataSet.Fields(i));
    }
    Formatter.AddLine(out);
  };
  line([](const TField& f) { return f.FieldName(); });
  DataSet.First();
  for (int i = DataSet.RecordCount(); i > 0; --i) {
    line([](const TField& f) { return f.DisplayText(); });
    DataSet.Next();
  }
}

void TQMDataSetFormatter::FormatData(const TQuillmarFormatterData& Data) {
  const TDataSet* dataSet = SentDataSet(Data);
  if (dataSet == nullptr) return;
  TComponent* owner = dataSet->Owner();
  // Owned by the data set's owner for the call; freeing leaves the owner.
  auto reader = std::make_unique<TClientDataSet>(owner);
  if (const auto* client = dynamic_cast<const TClientDataSet*>(dataSet)) {
    reader->CloneCursor(*client);
  } else {
    auto provider = std::make_unique<TDataSetProvider>(owner);
    provider->SetName(UniqueComponentName(owner, "QuillmarProvider"));
    provider->SetDataSet(dataSet);
    reader->SetProviderName(provider->Name());
    // Without an owner the name finds nothing, so the provider is handed over.
    if (owner == nullptr) reader->SetProvider(provider.get());
    reader->Open();
  }
  WriteDataSetTable(*this, *reader);
  SetTypeName(dataSet->Name());
}

void TQMDataSetRecordFormatter::FormatData(const TQuillmarFormatterData& Data) {
  const TDataSet* dataSet = SentDataSet(Data);
  if (dataSet == nullptr) return;
  for (int i = 0; i < dataSet->FieldCount(); ++i) {
    const TField& field = dataSet->Fields(i);
    AddNameValuePair(field.DisplayName(), field.DisplayText());
  }
  SetTypeName(dataSet->Name());
}

void RegisterDataSetFormatters() {
  QuillmarManager->RegisterCustomFormatter<TQMDataSetFormatter>(qmmDataSet);
  QuillmarManager->RegisterCustomFormatter<TQMDataSetRecordFormatter>(qmmDataSetRecord);
}

}  // namespace quillmar::dbtools
