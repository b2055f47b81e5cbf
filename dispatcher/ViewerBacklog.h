// QMDispatcher: the most recent messages delivered to the viewer.
//
// Every message for the viewer is kept here as its packet, numbered in the
// order it came. Viewers read from it by number, so a late viewer gets the
// backlog first and a slow one costs no copy of its own: it falls behind
// until the oldest messages it has not read yet are dropped, and is then told
// how many it missed. The bounds are a count and a byte total; the newest
// message always stays, however large. Single-threaded (the event loop).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace quillmar::dispatcher {

class TViewerBacklog {
 public:
  TViewerBacklog(std::size_t MaxMessages, std::size_t MaxBytes);

  // Keeps Packet, dropping the oldest messages past either bound. Gives
  // back the storage of one dropped packet, emptied, for the caller to fill
  // with the next: a full backlog then takes packets without allocating.
  std::string Append(std::string Packet);
  // Numbers of the oldest message kept and of the next to come; equal when
  // empty.
  std::uint64_t Begin() const noexcept { return FBegin; }
  std::uint64_t End() const noexcept { return FBegin + FPackets.size(); }
  // The packet numbered Seq, Begin() <= Seq < End().
  const std::string& At(std::uint64_t Seq) const { return FPackets[Seq - FBegin]; }
  std::size_t Bytes() const noexcept { return FBytes; }

 private:
  std::size_t FMaxMessages;
  std::size_t FMaxBytes;
  std::deque<std::string> FPackets;
  std::uint64_t FBegin = 0;
  std::size_t FBytes = 0;
};

}  // namespace quillmar::dispatcher
