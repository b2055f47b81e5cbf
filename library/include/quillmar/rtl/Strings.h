// Quillmar runtime layer: ordered lists of strings.
//
// TStrings is the interface every string list offers: indexed access,
// name=value pairs, and the list as one text. TStringList is the ordinary
// list, optionally kept sorted. A list's text is each line followed by
// CR LF, the last line included; an empty list gives the empty text.
//
// Lists are not thread-safe. Indexes outside 0..Count()-1 raise
// EStringListError "List index out of bounds (<index>)". Names and entries
// are compared ignoring ASCII letter case unless CaseSensitive is set;
// other bytes (UTF-8 sequences included) compare as they stand.
#pragma once

#include <quillmar/rtl/Exceptions.h>
#include <quillmar/rtl/Persistent.h>

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar {

QUILLMAR_DECLARE_EXCEPTION(EStringListError, Exception);

class TStrings : public TPersistent {
 public:
  QUILLMAR_CLASS_NAME(TStrings)

  // Storage operations every concrete list supplies.
  virtual int Count() const noexcept = 0;
  virtual const std::string& Strings(int Index) const = 0;
  virtual void Put(int Index, std::string_view S) = 0;
  virtual void Insert(int Index, std::string_view S) = 0;
  virtual void Delete(int Index) = 0;
  virtual void Clear() = 0;
  // The object attached to an entry; not owned by the list. Null by default.
  virtual TObject* Objects(int Index) const = 0;
  virtual void PutObject(int Index, TObject* AObject) = 0;

  const std::string& operator[](int Index) const { return Strings(Index); }

  // Adds S at the end (or at its sorted place) and returns its index.
  virtual int Add(std::string_view S);
  int AddObject(std::string_view S, TObject* AObject);
  void AddStrings(const TStrings& Source);
  void AddStrings(std::initializer_list<std::string_view> Source);

  // First index of an entry equal to S, or -1.
  virtual int IndexOf(std::string_view S) const;
  // First index of an entry whose name (text before the first "=") is Name, or -1.
  int IndexOfName(std::string_view Name) const;
  // The name of entry Index; empty when the entry holds no "=".
  std::string Names(int Index) const;
  // The text after the first "=" of entry Index; empty when it holds no "=".
  std::string ValueFromIndex(int Index) const;
  // The value of the first entry named Name; empty when there is none.
  std::string Values(std::string_view Name) const;
  // Sets the value of the first entry named Name, adding "Name=Value" when
  // there is none; an empty Value deletes the entry.
  void SetValue(std::string_view Name, std::string_view Value);

  // Each line followed by CR LF; "" for an empty list.
  std::string Text() const;
  // Replaces the entries with the lines of Value, which may end in CR LF,
  // LF or CR; a final line break does not make an empty last line.
  void SetText(std::string_view Value);

  bool CaseSensitive() const noexcept { return FCaseSensitive; }
  virtual void SetCaseSensitive(bool Value) { FCaseSensitive = Value; }

  // Copies the entries and objects of another TStrings; other sources raise
  // EConvertError as TPersistent does.
  void Assign(const TPersistent* Source) override;
  // Streams the entries as "Strings", a list of quoted lines.
  void DefineProperties(TFiler& Filer) override;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::string*;
    using reference = const std::string&;

    const_iterator() = default;
    const_iterator(const TStrings* list, int index) : FList(list), FIndex(index) {}
    reference operator*() const { return FList->Strings(FIndex); }
    pointer operator->() const { return &FList->Strings(FIndex); }
    const_iterator& operator++() { ++FIndex; return *this; }
    const_iterator operator++(int) { auto old = *this; ++FIndex; return old; }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a.FIndex == b.FIndex;
    }

   private:
    const TStrings* FList = nullptr;
    int FIndex = 0;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, Count()}; }

 protected:
  // Negative, zero or positive as S1 sorts before, with or after S2.
  int CompareStrings(std::string_view S1, std::string_view S2) const noexcept;
  [[noreturn]] static void IndexError(int Index);

 private:
  bool FCaseSensitive = false;
};

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList : public TStrings {
 public:
  QUILLMAR_CLASS_NAME(TStringList)

  TStringList() = default;
  TStringList(std::initializer_list<std::string> Items);

  int Count() const noexcept override { return static_cast<int>(FItems.size()); }
  const std::string& Strings(int Index) const override;
  void Put(int Index, std::string_view S) override;
  void Insert(int Index, std::string_view S) override;
  void Delete(int Index) override;
  void Clear() override;
  TObject* Objects(int Index) const override;
  void PutObject(int Index, TObject* AObject) override;

  int Add(std::string_view S) override;
  int IndexOf(std::string_view S) const override;

  // A sorted list keeps its entries in CompareStrings order; Insert and Put
  // on it raise EStringListError "Operation not allowed on sorted list".
  bool Sorted() const noexcept { return FSorted; }
  void SetSorted(bool Value);
  // What Add does on a sorted list with an entry equal to S: ignore it, add
  // it anyway, or raise "String list does not allow duplicates".
  TDuplicates Duplicates() const noexcept { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) noexcept { FDuplicates = Value; }
  void SetCaseSensitive(bool Value) override;

  // Binary search of a sorted list: true when S is there. Index receives its
  // position, or where it would be inserted.
  bool Find(std::string_view S, int& Index) const;
  void Sort();

 private:
  struct Item {
    std::string Text;
    TObject* Object = nullptr;
  };
  void CheckIndex(int Index) const;
  void CheckUnsorted() const;

  std::vector<Item> FItems;
  bool FSorted = false;
  TDuplicates FDuplicates = TDuplicates::dupIgnore;
};

}  // namespace quillmar
