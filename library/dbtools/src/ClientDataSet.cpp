// The in-memory data set and the provider that lends it another's rows.
#include <quillmar/dbtools/QuillmarDBTools.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace quillmar::dbtools {
namespace {

// Opens in binary mode so the packet's bytes reach the parser unchanged. A failed open reports
// errno's text, and a read error after a successful open raises its own message.
std::string ReadWholeFile(const std::string& FileName) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) throw EDatabaseError("Cannot open " + FileName + ": " + std::strerror(errno));
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw EDatabaseError("Cannot read " + FileName);
  // Moving the stream lets str() hand over its buffer rather than copy it.
  return std::move(text).str();
}

}  // namespace

TDataSetProvider::~TDataSetProvider() = default;

void TDataSetProvider::SetDataSet(const TDataSet* Value) {
  // Told when the source goes, so the provider never reads a freed one.
  if (FDataSet != nullptr) RemoveFreeNotification(const_cast<TDataSet*>(FDataSet));
  FDataSet = Value;
  if (FDataSet != nullptr) FreeNotification(const_cast<TDataSet*>(FDataSet));
}

// When the watched data set is being removed the pointer is dropped, so a later GetData raises
// "has no data set" instead of reading a freed object.
void TDataSetProvider::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == FDataSet) FDataSet = nullptr;
}

// Raises on a null source or a closed one; otherwise returns the source's table pointer as it is.
std::shared_ptr<const TDataTable> TDataSetProvider::GetData() const {
  if (FDataSet == nullptr) throw EDatabaseError("Provider " + Name() + " has no data set");
  if (!FDataSet->Active())
    throw EDatabaseError("Provider " + Name() + ": data set " + FDataSet->Name() + " is closed");
  return FDataSet->Data();
}

TClientDataSet::~TClientDataSet() = default;

// Closes first because Open does nothing on an already active set, so without it a new file name
// would never be read.
void TClientDataSet::LoadFromFile(std::string_view FileName) {
  Close();
  SetFileName(FileName);
  Open();
}

// Activate takes the source's table and then calls First, so the clone gets its own cursor on the
// first record whatever the source's position.
void TClientDataSet::CloneCursor(const TClientDataSet& Source) {
  if (!Source.Active()) throw EDatabaseError("Cannot clone the closed data set " + Source.Name());
  Activate(Source.Data());
}

// Sources are tried in order: the provider set directly, then a TDataSetProvider found by
// FProviderName among the owner's components, then the file. A provider name that finds nothing
// raises instead of falling back to the file.
std::shared_ptr<const TDataTable> TClientDataSet::OpenData() {
  const TDataSetProvider* provider = FProvider;
  if (provider == nullptr && !FProviderName.empty() && Owner() != nullptr)
    provider = dynamic_cast<const TDataSetProvider*>(Owner()->FindComponent(FProviderName));
  if (provider != nullptr) return provider->GetData();
  if (!FProviderName.empty()) throw EDatabaseError("Provider " + FProviderName + " not found");
  if (FFileName.empty()) throw EDatabaseError("Missing data provider or data packet");
  // The file name also serves as the source that packet errors name.
  return ReadDataPacket(ReadWholeFile(FFileName), FFileName);
}

}  // namespace quillmar::dbtools
