// QMViewer: every message the viewer holds, stored compactly.
//
// A viewer keeps up to millions of messages, so each costs little more than
// its own text: names that repeat (application, computer, thread, category)
// are stored once and referred to by number, and texts live in large shared
// blocks rather than one allocation each. Method nesting is worked out as
// messages arrive, per process and thread. Not thread-safe: the GUI thread
// owns it.
#pragma once

#include <quillmar/QuillmarMessage.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillmar::viewer {

// Strings stored once, numbered in the order first seen (0 is "").
class TNamePool {
 public:
  TNamePool() { Id({}); }
  std::uint32_t Id(std::string_view Name);
  const std::string& Name(std::uint32_t Id) const { return FNames[Id]; }
  std::size_t Count() const noexcept { return FNames.size(); }

 private:
  std::deque<std::string> FNames;  // a deque: views into it stay valid as it grows
  std::unordered_map<std::string_view, std::uint32_t> FIds;
};

// Texts copied into blocks that never move; a text stays until Clear.
class TTextArena {
 public:
  // Stores A and B one after the other; returns where A starts.
  const char* Add(std::string_view A, std::string_view B);
  std::size_t Bytes() const noexcept { return FBytes; }

 private:
  static constexpr std::size_t kBlock = 1u << 20;
  std::vector<std::unique_ptr<char[]>> FBlocks;  // shared; the last one is being filled
  std::vector<std::unique_ptr<char[]>> FOwnBlocks;  // one per big text
  std::size_t FUsed = kBlock;  // in the last shared block
  std::size_t FBytes = 0;
};

struct TStoredMessage {
  std::int32_t Type;
  std::int32_t Content;
  TTimeStamp Stamp;
  std::uint32_t ProcessID;
  std::uint32_t App, Computer, Thread, Category, TypeName;  // TNamePool ids
  std::int32_t CategoryColor, CategoryFontColor;
  const char* Texts;  // MsgText then Details, in the arena
  std::uint32_t TextSize, DetailsSize;
  std::int32_t Depth;     // method nesting
  std::int32_t Parent;    // the enter row of the method it is in (an exit: that it closes), or -1
  std::int32_t FoldEnd;   // enter rows closed by a collapsing exit: index of that exit, else -1
  std::string_view Text() const { return {Texts, TextSize}; }
  std::string_view Details() const { return {Texts + TextSize, DetailsSize}; }
};

class TMessageStore {
 public:
  // Stores Msg; returns its index. A collapsing exit folds its enter row:
  // Folded is then set to that row's index, else to -1.
  std::size_t Add(const TQuillmarMessage& Msg, std::int32_t& Folded);
  void Clear();
  // Forgets the Count oldest messages; the rest keep their order, nesting
  // and folds, numbered from 0 again.
  void DropOldest(std::size_t Count);

  std::size_t Size() const noexcept { return FMessages.size(); }
  const TStoredMessage& At(std::size_t Index) const { return FMessages[Index]; }
  const std::string& Name(std::uint32_t Id) const { return FNames.Name(Id); }
  const TNamePool& Names() const noexcept { return FNames; }
  // The message as it arrived (for saving and copying).
  TQuillmarMessage Message(std::size_t Index) const;
  // Bytes held: records, texts and names.
  std::size_t Bytes() const noexcept;

 private:
  struct TNesting {
    std::int32_t Depth = 0;
    std::vector<std::uint32_t> Enters;  // open enter rows, innermost last
  };
  std::int32_t Nest(TStoredMessage& Stored, std::size_t Index);

  std::deque<TStoredMessage> FMessages;
  TNamePool FNames;
  TTextArena FArena;
  std::unordered_map<std::uint64_t, TNesting> FNesting;  // by process and thread
};

}  // namespace quillmar::viewer
