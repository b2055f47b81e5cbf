// Quillmar runtime layer: the parts of the reflection interface every host
// shares, and the answers of a host that has no component model.
#include <quillmar/rtl/Reflection.h>

#include <algorithm>

namespace quillmar {

namespace {

// Folding to upper case puts "_" after the letters, as the design's
// CompareText does.
constexpr unsigned char Upper(char c) noexcept {
  // Only ASCII a-z are folded; bytes from 0x80 up compare as they are.
  const auto u = static_cast<unsigned char>(c);
  return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - ('a' - 'A')) : u;
}

// The design keeps property names in short strings.
constexpr std::size_t kMaxPropName = 255;

}  // namespace

// Compares the folded bytes, putting the shorter name first on a common prefix. Examples: "ab"
// against "AB_" gives -1, and "a_" against "aB" gives 1 because "_" follows "B" once folded.
int ComparePropNames(std::string_view A, std::string_view B) noexcept {
  const std::size_t n = std::min(A.size(), B.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char a = Upper(A[i]);
    const unsigned char b = Upper(B[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

// These forward to the reflector and need a non-empty view.
std::string_view TReflected::ClassName() const { return Reflector->ClassName(Object); }
bool TReflected::HasTypeInfo() const { return Reflector->HasTypeInfo(Object); }
int TReflected::PropertyCount() const { return Reflector->PropertyCount(Object); }
const TPropInfo& TReflected::Property(int Index) const {
  return Reflector->Property(Object, Index);
}

const TPropInfo* TReflected::FindProperty(std::string_view Name) const {
  // Names longer than a short string can hold cannot match, so they return at once, as does an
  // object without type information.
  if (Name.size() > kMaxPropName || !HasTypeInfo()) return nullptr;
  const int count = PropertyCount();
  for (int i = 0; i < count; ++i) {
    const TPropInfo& prop = Property(i);
    // The length test skips the comparison cheaply, and the first match in index order wins.
    if (prop.Name.size() == Name.size() && ComparePropNames(prop.Name, Name) == 0) return &prop;
  }
  return nullptr;
}

// The defaults answer for a host without a component model: empty strings, zero counts, empty
// views and false.
std::string IReflector::GetClassRefProp(const void*, const TPropInfo&) const { return {}; }
std::string IReflector::GetMethodProp(const void*, const TPropInfo&) const { return {}; }

bool IReflector::IsComponent(const void*) const { return false; }
std::string IReflector::ComponentName(const void*) const { return {}; }
TReflected IReflector::Owner(const void*) const { return {}; }
int IReflector::ComponentCount(const void*) const { return 0; }
TReflected IReflector::Component(const void*, int) const { return {}; }

bool IReflector::IsControl(const void*) const { return false; }
TReflected IReflector::Parent(const void*) const { return {}; }
int IReflector::ControlCount(const void*) const { return 0; }
TReflected IReflector::Control(const void*, int) const { return {}; }

bool IReflector::IsCollection(const void*) const { return false; }
int IReflector::CollectionCount(const void*) const { return 0; }
TReflected IReflector::CollectionItem(const void*, int) const { return {}; }
// Falls back to the class name.
std::string IReflector::DisplayName(const void* Obj) const { return std::string(ClassName(Obj)); }

bool IReflector::FontSummary(const void*, TFontSummary&) const { return false; }

}  // namespace quillmar
