// Quillmar wire format: how a message travels to a dispatcher.
//
// Both transports (the per-user local socket and TCP) carry the same frame:
//
//   offset 0  kind code       4 bytes, signed, big-endian
//   offset 4  payload length  4 bytes, signed, big-endian
//   offset 8  payload         the message's transport packet as UTF-8,
//                             plain or as one zlib (RFC 1950) stream
//
// and the dispatcher answers each frame with a 4-byte signed big-endian
// reply; 0 means "not accepted", any other value (256 included) accepts.
//
// A viewer on the local socket sends one subscribe frame (payload: the
// stream version, 4 bytes big-endian). Once it is answered non-zero the link
// turns around: the dispatcher sends stream frames (same header) and reads
// nothing more from it but the close. Stream frames carry either one
// delivered message (its packet as UTF-8, never compressed) or the number of
// messages the viewer fell too far behind to get (4 bytes big-endian). The
// backlog of recent messages comes first, oldest first. These kinds sit
// apart from the message kinds, so that a sender can never be taken for a
// viewer nor a stream frame for a message.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quillmar::protocol {

inline constexpr std::int32_t kKindPlain = 0x7F000004;       // UTF-8 packet
inline constexpr std::int32_t kKindCompressed = 0x7F000005;  // zlib stream of it

inline constexpr std::int32_t kKindSubscribe = 0x7F0000A1;      // viewer -> dispatcher
inline constexpr std::int32_t kKindStreamMessage = 0x7F0000A2;  // dispatcher -> viewer
inline constexpr std::int32_t kKindStreamMissed = 0x7F0000A3;   // dispatcher -> viewer
inline constexpr std::int32_t kStreamVersion = 1;
inline constexpr std::size_t kSubscribeSize = 4;

inline constexpr std::size_t kHeaderSize = 8;
inline constexpr std::size_t kReplySize = 4;
inline constexpr std::uint16_t kDefaultTcpPort = 3434;

// The largest payload QMDispatcher accepts; larger frames are refused with 0
// and the link is dropped, since their bytes cannot be skipped safely.
inline constexpr std::int32_t kMaxPayload = 64 * 1024 * 1024;

// Name of the dispatcher's socket inside its per-user folder.
inline constexpr const char* kSocketFileName = "dispatcher.sock";

using Header = std::array<std::uint8_t, kHeaderSize>;
using Reply = std::array<std::uint8_t, kReplySize>;

constexpr void PutInt32(std::uint8_t* out, std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  out[0] = static_cast<std::uint8_t>(u >> 24);
  out[1] = static_cast<std::uint8_t>(u >> 16);
  out[2] = static_cast<std::uint8_t>(u >> 8);
  out[3] = static_cast<std::uint8_t>(u);
}

constexpr std::int32_t GetInt32(const std::uint8_t* in) {
  return static_cast<std::int32_t>((std::uint32_t{in[0]} << 24) | (std::uint32_t{in[1]} << 16) |
                                   (std::uint32_t{in[2]} << 8) | std::uint32_t{in[3]});
}

constexpr Header MakeHeader(std::int32_t kind, std::int32_t length) {
  Header h{};
  PutInt32(h.data(), kind);
  PutInt32(h.data() + 4, length);
  return h;
}

constexpr Reply MakeReply(std::int32_t value) {
  Reply r{};
  PutInt32(r.data(), value);
  return r;
}

static_assert(sizeof(std::int32_t) == 4);
static_assert(MakeHeader(kKindPlain, 110) ==
              Header{0x7F, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x6E});
static_assert(GetInt32(MakeReply(256).data()) == 256);
static_assert(GetInt32(MakeReply(-1).data()) == -1);

}  // namespace quillmar::protocol
