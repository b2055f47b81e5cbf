/*
 * Implements list behaviour once in TStrings (appending, searching, name=value access, joining and
 * splitting text, assignment and streaming) on top of a small set of virtual primitives: Count,
 * Strings, Insert, Put, Delete, Clear, Objects and PutObject. TStringList supplies those
 * primitives over a vector of text/object items. Every comparison goes through CompareStrings,
 * whose case folding follows FCaseSensitive. When FSorted is set, TStringList keeps its items in
 * that comparison's order, so Add and IndexOf use binary search and positional Insert or Put are
 * refused. Changing case sensitivity on a sorted list re-sorts it so that Find stays valid.
 */
#include <quillmar/rtl/Filer.h>
#include <quillmar/rtl/Strings.h>

#include <algorithm>

namespace quillmar {
namespace {

// Only ASCII a–z are folded to upper case; every other byte, including the bytes of multi-byte
// UTF-8, compares unchanged.
char FoldCase(char c) noexcept {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Returns everything before the first '=': "a=b=c" gives "a", "=x" gives an empty name, and an
// entry without '=' also gives an empty view.
std::string_view NameOf(std::string_view entry) noexcept {
  const auto eq = entry.find('=');
  return eq == std::string_view::npos ? std::string_view() : entry.substr(0, eq);
}

}  // namespace

// --- TStrings ---------------------------------------------------------------

int TStrings::Add(std::string_view S) {
  // Appending is expressed as an Insert at Count, so a subclass that only overrides Insert still
  // gets Add.
  const int index = Count();
  Insert(index, S);
  return index;
}

int TStrings::AddObject(std::string_view S, TObject* AObject) {
  // In a sorted list Add may return a middle position, or with dupIgnore the index of an existing
  // equal entry; PutObject then replaces that entry's object.
  const int index = Add(S);
  PutObject(index, AObject);
  return index;
}

void TStrings::AddStrings(const TStrings& Source) {
  // Source may be this list; take the count first so it is walked once.
  const int n = Source.Count();
  for (int i = 0; i < n; ++i) {
    // The copy is needed because Source may be this list, and the Add can move the storage that
    // the reference from Strings(i) points into.
    const std::string copy = Source.Strings(i);
    AddObject(copy, Source.Objects(i));
  }
}

void TStrings::AddStrings(std::initializer_list<std::string_view> Source) {
  for (std::string_view s : Source) Add(s);
}

int TStrings::IndexOf(std::string_view S) const {
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    if (CompareStrings(Strings(i), S) == 0) return i;
  }
  return -1;
}

int TStrings::IndexOfName(std::string_view Name) const {
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    const std::string& entry = Strings(i);
    // Requiring '=' keeps an empty Name from matching plain lines, since NameOf also returns empty
    // for an entry that has no '='.
    if (entry.find('=') != std::string::npos && CompareStrings(NameOf(entry), Name) == 0) {
      return i;
    }
  }
  return -1;
}

std::string TStrings::Names(int Index) const { return std::string(NameOf(Strings(Index))); }

std::string TStrings::ValueFromIndex(int Index) const {
  const std::string& entry = Strings(Index);
  const auto eq = entry.find('=');
  // The value is everything after the first '=', so "a=b=c" yields "b=c"; an entry without '='
  // yields an empty value.
  return eq == std::string::npos ? std::string() : entry.substr(eq + 1);
}

std::string TStrings::Values(std::string_view Name) const {
  const int index = IndexOfName(Name);
  // A missing name and a name whose value is empty both give an empty string.
  return index < 0 ? std::string() : ValueFromIndex(index);
}

void TStrings::SetValue(std::string_view Name, std::string_view Value) {
  const int index = IndexOfName(Name);
  // An empty Value removes the entry instead of storing "Name=", and it is a no-op when the name
  // is absent.
  if (Value.empty()) {
    if (index >= 0) Delete(index);
    return;
  }
  std::string entry;
  entry.reserve(Name.size() + 1 + Value.size());
  entry.append(Name).append(1, '=').append(Value);
  if (index >= 0) {
    Put(index, entry);
  } else {
    Add(entry);
  }
}

std::string TStrings::Text() const {
  std::size_t size = 0;
  // Each line, the last one included, gets CRLF: ["a","b"] becomes "a\r\nb\r\n", which is the 6
  // characters reserved here. An empty list gives "".
  for (const std::string& s : *this) size += s.size() + 2;
  std::string text;
  text.reserve(size);
  for (const std::string& s : *this) text.append(s).append("\r\n");
  return text;
}

void TStrings::SetText(std::string_view Value) {
  Clear();
  std::size_t start = 0;
  while (start < Value.size()) {
    // A CR, an LF or a CRLF each end a line.
    const auto brk = Value.find_first_of("\r\n", start);
    if (brk == std::string_view::npos) {
      Add(Value.substr(start));
      return;
    }
    Add(Value.substr(start, brk - start));
    start = brk + 1;
    // CRLF is consumed as one break: "a\r\n\r\nb" yields "a", "" and "b". A trailing break adds no
    // empty last line, so "a\n" yields only "a".
    if (Value[brk] == '\r' && start < Value.size() && Value[start] == '\n') ++start;
  }
}

void TStrings::Assign(const TPersistent* Source) {
  const auto* other = dynamic_cast<const TStrings*>(Source);
  if (other == nullptr) {
    TPersistent::Assign(Source);
    return;
  }
  // Without this early return, Clear would empty the source before AddStrings copied it.
  if (other == this) return;
  Clear();
  AddStrings(*other);
}

// Compares unsigned bytes lexicographically, and a prefix sorts first ("ab" < "abc"). When
// case-insensitive, "a" against "B" compares 'A' (65) with 'B' (66) and returns -1.
int TStrings::CompareStrings(std::string_view S1, std::string_view S2) const noexcept {
  const std::size_t n = std::min(S1.size(), S2.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto a = static_cast<unsigned char>(FCaseSensitive ? S1[i] : FoldCase(S1[i]));
    const auto b = static_cast<unsigned char>(FCaseSensitive ? S2[i] : FoldCase(S2[i]));
    if (a != b) return a < b ? -1 : 1;
  }
  if (S1.size() == S2.size()) return 0;
  return S1.size() < S2.size() ? -1 : 1;
}

void TStrings::IndexError(int Index) {
  throw EStringListError("List index out of bounds (" + std::to_string(Index) + ")");
}

// --- TStringList ------------------------------------------------------------

TStringList::TStringList(std::initializer_list<std::string> Items) {
  // Items start with a null object, and Add is bypassed.
  FItems.reserve(Items.size());
  for (const std::string& s : Items) FItems.push_back({s, nullptr});
}

void TStringList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count()) IndexError(Index);
}

void TStringList::CheckUnsorted() const {
  if (FSorted) throw EStringListError("Operation not allowed on sorted list");
}

const std::string& TStringList::Strings(int Index) const {
  CheckIndex(Index);
  return FItems[static_cast<std::size_t>(Index)].Text;
}

void TStringList::Put(int Index, std::string_view S) {
  // Writing at an arbitrary position could break the order that Find relies on. Delete has no such
  // check because a removal keeps the remaining entries ordered.
  CheckUnsorted();
  CheckIndex(Index);
  FItems[static_cast<std::size_t>(Index)].Text.assign(S);
}

void TStringList::Insert(int Index, std::string_view S) {
  CheckUnsorted();
  // Index may equal Count, which appends.
  if (Index < 0 || Index > Count()) IndexError(Index);
  FItems.insert(FItems.begin() + Index, Item{std::string(S), nullptr});
}

void TStringList::Delete(int Index) {
  CheckIndex(Index);
  FItems.erase(FItems.begin() + Index);
}

void TStringList::Clear() { FItems.clear(); }

TObject* TStringList::Objects(int Index) const {
  CheckIndex(Index);
  return FItems[static_cast<std::size_t>(Index)].Object;
}

void TStringList::PutObject(int Index, TObject* AObject) {
  CheckIndex(Index);
  FItems[static_cast<std::size_t>(Index)].Object = AObject;
}

int TStringList::Add(std::string_view S) {
  if (!FSorted) {
    FItems.push_back({std::string(S), nullptr});
    return Count() - 1;
  }
  int index = 0;
  // Find sets index to the insertion point even when it returns false. With any duplicates setting
  // other than dupIgnore or dupError, the new entry goes before the existing equal entries.
  if (Find(S, index)) {
    if (FDuplicates == TDuplicates::dupIgnore) return index;
    if (FDuplicates == TDuplicates::dupError) {
      throw EStringListError("String list does not allow duplicates");
    }
  }
  FItems.insert(FItems.begin() + index, Item{std::string(S), nullptr});
  return index;
}

int TStringList::IndexOf(std::string_view S) const {
  if (!FSorted) return TStrings::IndexOf(S);
  int index = 0;
  return Find(S, index) ? index : -1;
}

bool TStringList::Find(std::string_view S, int& Index) const {
  // Lower bound, so that among equal entries the first is found.
  int lo = 0;
  int hi = Count();
  while (lo < hi) {
    // This form avoids overflowing lo + hi.
    const int mid = lo + (hi - lo) / 2;
    if (CompareStrings(FItems[static_cast<std::size_t>(mid)].Text, S) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  Index = lo;
  // For ["a","b","b","c"], S="b" ends with lo=1 and returns true; S="bb" ends with lo=3, returns
  // false and leaves 3 as the insertion point.
  return lo < Count() && CompareStrings(FItems[static_cast<std::size_t>(lo)].Text, S) == 0;
}

void TStringList::Sort() {
  // Objects move with their text. Stability keeps equal entries, such as "A" and "a" when
  // case-insensitive, in their prior relative order.
  std::stable_sort(FItems.begin(), FItems.end(), [this](const Item& a, const Item& b) {
    return CompareStrings(a.Text, b.Text) < 0;
  });
}

void TStringList::SetSorted(bool Value) {
  // Turning Sorted on sorts the list first; turning it off keeps the current order.
  if (Value && !FSorted) Sort();
  FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (Value == CaseSensitive()) return;
  TStrings::SetCaseSensitive(Value);
  // The old order can be wrong under the new comparison: case-sensitive ["B","a"] (66 < 97) must
  // become ["a","B"] once case is folded.
  if (FSorted) Sort();
}

// Registers the items as the "Strings" property. The reader rejects any value that is not a list,
// then clears the list and re-Adds each item, so sorting and duplicate rules apply on load. The
// final argument is computed once, when DefineProperties runs.
void TStrings::DefineProperties(TFiler& Filer) {
  TPersistent::DefineProperties(Filer);
  Filer.DefineProperty(
      "Strings",
      [this](const TFormValue& Value) {
        if (Value.Kind != TFormValue::TKind::List) throw EReadError("Invalid property value");
        Clear();
        for (const std::string& s : Value.Items) Add(s);
      },
      [this] { return TFormValue::OfList(std::vector<std::string>(begin(), end())); },
      Count() > 0);
}

}  // namespace quillmar
