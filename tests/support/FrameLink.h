// A dispatcher client link driven in process: one end of a socket pair is
// the link, the other reads its replies. For the frame reader's tests and
// its fuzz target, which link the dispatcher's core.
#pragma once

#include <quillmar/QuillmarProtocol.h>
#include <sys/socket.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ClientConnection.h"
#include "FrameBudget.h"
#include "MessageHandler.h"
#include "platform/UniqueFd.h"

namespace quillmar::test {

struct TSeenFrame {
  std::int32_t Kind;
  std::string Payload;
  bool operator==(const TSeenFrame&) const = default;
};

// Records every frame. Accepts with the payload's length + 1, so the replies
// show their order, and refuses the payload "no". Work, when set, stands
// for the frame's work: it runs before the frame is recorded.
class TRecordingSink : public dispatcher::TFrameSink {
 public:
  std::optional<std::int32_t> HandleFrame(std::int32_t Kind, std::string_view Payload,
                                          dispatcher::TLinkSession&) override {
    if (Work) Work();
    Frames.push_back({Kind, std::string(Payload)});
    return Payload == "no" ? 0 : static_cast<std::int32_t>(Payload.size()) + 1;
  }
  std::function<void()> Work;
  // The streams here stay below the worker's size; one that does not is
  // recorded and left waiting, as the worker would leave it.
  void HandleLargeFrame(std::int32_t Kind, std::string Payload,
                        dispatcher::TLinkSession&) override {
    Frames.push_back({Kind, std::move(Payload)});
  }
  std::vector<TSeenFrame> Frames;
};

// What a byte stream did to a link.
struct TLinkOutcome {
  std::vector<TSeenFrame> Frames;
  std::vector<std::int32_t> Replies;
  bool Ended = false;
  bool operator==(const TLinkOutcome&) const = default;
};

class TFrameLink {
 public:
  // SenderTurn: how soon after a reply the link reads again.
  explicit TFrameLink(
      std::chrono::microseconds SenderTurn = dispatcher::TClientConnection::kSenderTurn) {
    std::array<int, 2> fds{-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds.data()) == 0) {
      FOther.Reset(fds[1]);
      dispatcher::TLinkSession session;
      session.Peer = dispatcher::TPeerInfo{.Local = true, .Name = "local socket"};
      FLink.emplace(detail::TUniqueFd(fds[0]), std::move(session), FBudget, protocol::kMaxPayload,
                    SenderTurn);
    }
  }

  bool Open() const noexcept { return FLink.has_value(); }
  dispatcher::TClientConnection& Link() { return *FLink; }
  // The peer's end of the link.
  int Other() const noexcept { return FOther.Get(); }

  // Sends what the link queued and collects it.
  std::vector<std::int32_t> Replies() {
    FLink->OnWritable();
    std::vector<std::int32_t> replies;
    std::array<std::uint8_t, protocol::kReplySize> reply{};
    while (recv(FOther.Get(), reply.data(), reply.size(), MSG_WAITALL) ==
           static_cast<ssize_t>(reply.size())) {
      replies.push_back(protocol::GetInt32(reply.data()));
    }
    return replies;
  }

  // Hands each read to the link in turn.
  TLinkOutcome Deliver(const std::vector<std::string_view>& Reads) {
    TRecordingSink sink;
    for (std::string_view read : Reads) FLink->Consume(read, sink);
    return {sink.Frames, Replies(), FLink->Finished()};
  }

 private:
  detail::TUniqueFd FOther;
  dispatcher::TFrameBudget FBudget{2 * static_cast<std::size_t>(protocol::kMaxPayload)};
  std::optional<dispatcher::TClientConnection> FLink;
};

}  // namespace quillmar::test
