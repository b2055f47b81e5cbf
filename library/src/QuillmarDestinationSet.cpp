// The destination set: members, update bracket and destination code.
#include <quillmar/QuillmarDestination.h>
#include <quillmar/rtl/Unicode.h>

#include "Lookup3.h"

#include <string>
#include <vector>

namespace quillmar {

// An empty string gives 0 without hashing. Any other string is converted to UTF-16, and its code
// units are hashed as byte pairs with seed 0, so the code follows the UTF-16 form, not the UTF-8
// bytes.
std::int32_t ComputeDestinationCode(std::string_view DestinationString) {
  if (DestinationString.empty()) return 0;
  const std::u16string units = Utf8ToUtf16(DestinationString);
  std::vector<unsigned char> bytes;
  bytes.reserve(units.size() * 2);
  for (const char16_t u : units) {
    // Low byte first, so the byte sequence does not depend on the host's byte order: U+00E9 always
    // yields E9 00.
    bytes.push_back(static_cast<unsigned char>(u & 0xFF));
    bytes.push_back(static_cast<unsigned char>(u >> 8));
  }
  return static_cast<std::int32_t>(detail::HashLittle(bytes.data(), bytes.size(), 0));
}

TQuillmarDestination::TQuillmarDestination(TComponent* AOwner)
    : TComponent(AOwner),
      FViewer(this),
      FLogFile(this),
      FTcp(this),
      FUdp(this),
      FHttp(this),
      FAlias(this) {}

TQuillmarDestination::~TQuillmarDestination() {
  // Loggers that use this set are told while it is still whole.
  BeforeDestruction();
}

void TQuillmarDestination::SetAdditional(std::string_view Value) {
  // An unchanged value returns early and skips recomputing the code.
  if (FAdditional == Value) return;
  FAdditional = Value;
  Changed();
}

void TQuillmarDestination::Assign(const TPersistent* Source) {
  // Any other kind of source goes to TComponent::Assign. The setters run inside an update bracket,
  // so the code is computed once, at EndUpdate.
  const auto* src = dynamic_cast<const TQuillmarDestination*>(Source);
  if (src == nullptr) {
    TComponent::Assign(Source);
    return;
  }
  BeginUpdate();
  try {
    SetViewer(src->Viewer());
    SetLogFile(src->LogFile());
    SetTCP(src->TCP());
    SetUDP(src->UDP());
    SetHTTP(src->HTTP());
    SetAlias(src->Alias());
    SetAdditional(src->Additional());
  } catch (...) {
    // Closes the bracket before rethrowing, so a failing setter does not leave FUpdateCount
    // raised.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// The code is not recomputed here. SetAsString relies on the EndUpdate that follows its Clear.
void TQuillmarDestination::Clear() {
  FViewer.Clear();
  FLogFile.Clear();
  FTcp.Clear();
  FUdp.Clear();
  FHttp.Clear();
  FAlias.Clear();
  FAdditional.clear();
}

void TQuillmarDestination::EndUpdate() {
  // An unbalanced EndUpdate must not leave the set deaf to later changes.
  if (FUpdateCount > 0) --FUpdateCount;
  // Runs on every call, but Changed acts only once the outermost bracket has closed.
  Changed();
}

void TQuillmarDestination::Changed() {
  // While any update is open this does nothing. The code covers the whole AsString, FAdditional
  // included.
  if (FUpdateCount == 0) FDestinationCode = ComputeDestinationCode(AsString());
}

void TQuillmarDestination::Validate() {
  // Members are checked in set order, and the first that throws stops the rest.
  FViewer.Validate();
  FLogFile.Validate();
  FTcp.Validate();
  FUdp.Validate();
  FHttp.Validate();
  FAlias.Validate();
}

}  // namespace quillmar
