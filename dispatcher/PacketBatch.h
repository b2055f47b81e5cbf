// QMDispatcher: packets one after another in one buffer.
//
// An outlet that forwards packets as they arrived queues them this way: one
// copy of the bytes into a buffer that is used again and again, rather than
// an allocation for each message. Each packet keeps the day of its time
// stamp beside it (0 when it has none).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar::dispatcher {

class TPacketBatch {
 public:
  std::size_t Size() const noexcept { return FEnds.size(); }
  std::size_t Bytes() const noexcept { return FBytes.size(); }
  std::string_view Packet(std::size_t Index) const noexcept {
    const std::size_t start = Index == 0 ? 0 : FEnds[Index - 1];
    return std::string_view(FBytes).substr(start, FEnds[Index] - start);
  }
  std::int32_t Day(std::size_t Index) const noexcept { return FDays[Index]; }

  void Append(std::string_view Packet, std::int32_t Day) {
    FBytes.append(Packet);
    FEnds.push_back(FBytes.size());
    FDays.push_back(Day);
  }
  // Appends the packet Build(Bytes) appends to the batch's bytes; one that
  // Build says false to (its bytes left as they were) is kept empty.
  template <typename TBuild>
  void AppendBuilt(std::int32_t Day, TBuild&& Build) {
    const std::size_t start = FBytes.size();
    if (!Build(FBytes)) FBytes.resize(start);
    FEnds.push_back(FBytes.size());
    FDays.push_back(Day);
  }
  // Empties the batch, keeping its storage unless a big packet grew it.
  void Clear() noexcept {
    if (FBytes.capacity() > kKeepBytes) std::string().swap(FBytes);
    FBytes.clear();
    FEnds.clear();
    FDays.clear();
  }

 private:
  static constexpr std::size_t kKeepBytes = 1u << 20;
  std::string FBytes;
  std::vector<std::size_t> FEnds;  // where each packet ends in FBytes
  std::vector<std::int32_t> FDays;
};

}  // namespace quillmar::dispatcher
