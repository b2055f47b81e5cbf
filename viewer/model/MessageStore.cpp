/*
 * Stores messages compactly. Names become TNamePool ids, and text and details are copied side by
 * side into TTextArena blocks. Each TStoredMessage keeps a pointer and sizes into those blocks.
 * Add interns names and copies texts, then Nest works out depth, parent and folds from a stack of
 * open enters kept per process and thread, before the record is appended. DropOldest builds a
 * fresh store by replaying the kept messages, so names and nesting are worked out again for the
 * survivors alone.
 */
#include "MessageStore.h"

#include <algorithm>
#include <cstring>

namespace quillmar::viewer {

namespace {

// A method nests up to this deep; deeper enters share the last level, so a
// sender that never exits cannot grow the stack without bound.
constexpr std::size_t kMaxNesting = 4096;

}  // namespace

std::uint32_t TNamePool::Id(std::string_view Name) {
  if (const auto it = FIds.find(Name); it != FIds.end()) return it->second;
  const auto id = static_cast<std::uint32_t>(FNames.size());
  FNames.emplace_back(Name);
  // The key must view the pool's own copy, not Name, which belongs to the caller.
  FIds.emplace(FNames.back(), id);
  return id;
}

const char* TTextArena::Add(std::string_view A, std::string_view B) {
  const std::size_t size = A.size() + B.size();
  FBytes += size;
  char* at = nullptr;
  // A text over a quarter block (256 KiB) gets its own allocation, so it does not strand most of a
  // shared block. For example, a 300 KiB text gets a block of its own.
  if (size > kBlock / 4) {
    FOwnBlocks.push_back(std::make_unique<char[]>(size));
    at = FOwnBlocks.back().get();
  } else {
    // FUsed starts at kBlock, so the first small text allocates the first block. For example,
    // 1,000,000 used plus 60,000 exceeds 1,048,576, so a new block starts and the old tail stays
    // unused.
    if (FUsed + size > kBlock) {
      FBlocks.push_back(std::make_unique<char[]>(kBlock));
      FUsed = 0;
    }
    at = FBlocks.back().get() + FUsed;
    FUsed += size;
  }
  if (!A.empty()) std::memcpy(at, A.data(), A.size());
  if (!B.empty()) std::memcpy(at + A.size(), B.data(), B.size());
  return at;
}

std::size_t TMessageStore::Add(const TQuillmarMessage& Msg, std::int32_t& Folded) {
  const char* texts = FArena.Add(Msg.MsgText(), Msg.Details());
  TStoredMessage m{Msg.MsgType(),
                   Msg.MsgContent(),
                   Msg.TimeStamp(),
                   Msg.ProcessID(),
                   FNames.Id(Msg.AppName()),
                   FNames.Id(Msg.ComputerName()),
                   FNames.Id(Msg.ThreadName()),
                   FNames.Id(Msg.Category()),
                   FNames.Id(Msg.TypeName()),
                   static_cast<std::int32_t>(Msg.CategoryColor()),
                   static_cast<std::int32_t>(Msg.CategoryFontColor()),
                   texts,
                   static_cast<std::uint32_t>(Msg.MsgText().size()),
                   static_cast<std::uint32_t>(Msg.Details().size()),
                   0,
                   -1,
                   -1};
  const std::size_t index = FMessages.size();
  // Nest runs before the push, because Index is the position the record is about to take, and a
  // collapsing exit writes FoldEnd into its earlier enter.
  Folded = Nest(m, index);
  FMessages.push_back(m);
  return index;
}

// Enter rows sit at the depth they open; exits at the depth they close to.
std::int32_t TMessageStore::Nest(TStoredMessage& Stored, std::size_t Index) {
  if (Stored.Type != qmmEnterMethod && Stored.Type != qmmExitMethod &&
      Stored.Type != qmmExitMethodCollapse) {
    // The key is the process id in the high 32 bits and the thread-name pool id in the low 32.
    // find is used, not operator[], so plain messages create no entries.
    const auto it = FNesting.find((std::uint64_t{Stored.ProcessID} << 32) | Stored.Thread);
    if (it != FNesting.end()) {
      Stored.Depth = it->second.Depth;
      if (!it->second.Enters.empty()) Stored.Parent = static_cast<std::int32_t>(it->second.Enters.back());
    }
    return -1;
  }
  TNesting& n = FNesting[(std::uint64_t{Stored.ProcessID} << 32) | Stored.Thread];
  if (!n.Enters.empty()) Stored.Parent = static_cast<std::int32_t>(n.Enters.back());
  if (Stored.Type == qmmEnterMethod) {
    Stored.Depth = n.Depth;
    if (n.Enters.size() < kMaxNesting) {
      n.Enters.push_back(static_cast<std::uint32_t>(Index));
      ++n.Depth;
    }
    return -1;
  }
  if (n.Enters.empty()) return -1;  // an exit without its enter stays at the left
  const std::uint32_t enter = n.Enters.back();
  n.Enters.pop_back();
  // For example, an enter stored at depth 1 raises the level to 2, and its exit returns to 1,
  // level with that enter.
  Stored.Depth = --n.Depth;
  if (Stored.Type != qmmExitMethodCollapse) return -1;
  FMessages[enter].FoldEnd = static_cast<std::int32_t>(Index);
  return static_cast<std::int32_t>(enter);
}

void TMessageStore::Clear() {
  FMessages.clear();
  FNesting.clear();
  // A fresh arena releases all text blocks at once.
  FArena = TTextArena();
  // Names stay: few, and rows that come next mostly reuse them.
}

void TMessageStore::DropOldest(std::size_t Count) {
  TMessageStore kept;  // with names of its own: those no longer used go too
  for (std::size_t i = Count; i < FMessages.size(); ++i) {
    std::int32_t folded = -1;
    // Replaying through a full copy re-nests from scratch, so exits whose enters were dropped no
    // longer fold or nest.
    TQuillmarMessage msg = Message(i);
    kept.Add(msg, folded);
  }
  *this = std::move(kept);
}

TQuillmarMessage TMessageStore::Message(std::size_t Index) const {
  const TStoredMessage& m = FMessages[Index];
  TQuillmarMessage msg;
  msg.SetMsgType(m.Type);
  msg.SetMsgContent(m.Content);
  msg.SetMsgText(m.Text());
  msg.SetDetails(m.Details());
  msg.SetTimeStamp(m.Stamp);
  msg.SetProcessID(m.ProcessID);
  msg.SetAppName(Name(m.App));
  msg.SetComputerName(Name(m.Computer));
  msg.SetThreadName(Name(m.Thread));
  msg.SetCategory(Name(m.Category));
  msg.SetTypeName(Name(m.TypeName));
  msg.SetCategoryColor(TColor(m.CategoryColor));
  msg.SetCategoryFontColor(TColor(m.CategoryFontColor));
  return msg;
}

std::size_t TMessageStore::Bytes() const noexcept {
  std::size_t names = 0;
  // Each name counts its length plus a fixed 64 bytes.
  for (std::size_t i = 0; i < FNames.Count(); ++i) names += FNames.Name(static_cast<std::uint32_t>(i)).size() + 64;
  return FMessages.size() * sizeof(TStoredMessage) + FArena.Bytes() + names;
}

}  // namespace quillmar::viewer
