#include "ClientConnection.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace quillmar::dispatcher {

TClientConnection::TClientConnection(detail::TUniqueFd Fd, TLinkSession Session,
                                     TFrameBudget& Budget, std::size_t MaxPayload,
                                     std::chrono::microseconds SenderTurn)
    : FFd(std::move(Fd)),
      FSession(std::move(Session)),
      FBudget(Budget),
      FMaxPayload(MaxPayload),
      FSenderTurn(SenderTurn) {}

void TClientConnection::OnReadable(TFrameSink& Sink, std::span<char> Scratch) {
  TRead read = ReadOnce(Sink, Scratch);
  for (int reads = 1; reads < kReadsPerTurn && WantsRead(); ++reads) {
    if (read == TRead::rdFull) {
      read = ReadOnce(Sink, Scratch);
    } else if (read == TRead::rdData && AtFrameStart() && PendingReplyBytes() == 0 &&
               TryReadAgain()) {
      // All answered: a waiting sender's next frame is often here already.
      read = ReadOnce(Sink, Scratch);
      CountReadAgain(read != TRead::rdNone);
    } else {
      return;
    }
  }
}

TClientConnection::TRead TClientConnection::ReadOnce(TFrameSink& Sink, std::span<char> Scratch) {
  const ssize_t n = recv(FFd.Get(), Scratch.data(), Scratch.size(), 0);
  TRead read = TRead::rdNone;
  if (n > 0) {
    FLastHeard = TClock::now();
    const auto size = static_cast<std::size_t>(n);
    Consume(std::string_view(Scratch.data(), size), Sink);
    read = size == Scratch.size() ? TRead::rdFull : TRead::rdData;
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
    FEnded = true;  // a frame cut off by the close is dropped unanswered
    read = TRead::rdEnd;
  }
  OnWritable();
  return read;
}

// Only once the sender had time to answer our reply: woken by it, the sender
// ran on our processor before the send returned. Even so it may not be ready,
// and a read that finds nothing costs about what the wait it would save
// does: after each such miss in a row, twice as many turns go by before the
// next try.
bool TClientConnection::TryReadAgain() noexcept {
  if (TClock::now() - FRepliedAt < FSenderTurn) return false;
  if (FAgainSkip == 0) return true;
  --FAgainSkip;
  return false;
}

void TClientConnection::CountReadAgain(bool Found) noexcept {
  constexpr unsigned kMostMisses = 6;
  if (Found) {
    FAgainMisses = 0;
    return;
  }
  FAgainMisses = std::min(FAgainMisses + 1, kMostMisses);
  FAgainSkip = (1u << FAgainMisses) - 1;
}

void TClientConnection::OnWritable() {
  while (PendingReplyBytes() > 0) {
    FRepliedAt = TClock::now();  // before the send: a wake-up's preemption counts
    const ssize_t n = send(FFd.Get(), FOut.data() + FOutPos, PendingReplyBytes(), MSG_NOSIGNAL);
    if (n > 0) {
      FOutPos += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) FEnded = true;
      break;
    }
  }
  if (FOutPos == FOut.size()) {
    FOut.clear();
    FOutPos = 0;
  }
}

void TClientConnection::Consume(std::string_view Data, TFrameSink& Sink) {
  while (!Data.empty() && !FEnded && !FSubscribed) {
    if (FWaiting) {
      FHeld.append(Data);
      return;
    }
    if (FState == TState::stHeader) {
      const std::size_t take = std::min(FHeader.size() - FHeaderFill, Data.size());
      std::copy_n(Data.data(), take, FHeader.data() + FHeaderFill);
      FHeaderFill += take;
      Data.remove_prefix(take);
      if (FHeaderFill == FHeader.size()) {
        StartFrame();
        if (FState == TState::stPayload && FLength == 0) CompleteFrame({}, Sink);
      }
    } else if (FState == TState::stSkip) {
      const std::size_t take = std::min(FRemaining, Data.size());
      FRemaining -= take;
      Data.remove_prefix(take);
      if (FRemaining == 0) {
        QueueReply(0);
        FState = TState::stHeader;
      }
    } else {
      Collect(Data, Sink);
    }
  }
}

void TClientConnection::Resume(std::int32_t Reply, TFrameSink& Sink) {
  FWaiting = false;
  QueueReply(Reply);
  const std::string held = std::move(FHeld);
  FHeld.clear();
  Consume(held, Sink);
  OnWritable();
}

void TClientConnection::Collect(std::string_view& Data, TFrameSink& Sink) {
  if (FPayload.empty() && Data.size() >= FLength) {
    // The whole payload is in this read: no copy.
    const std::string_view payload = Data.substr(0, FLength);
    Data.remove_prefix(FLength);
    CompleteFrame(payload, Sink);
    return;
  }
  if (FPayload.empty()) {
    // Booked whole: the bound holds however the rest arrives.
    FBudget.Book(FSession.Id, FLength, TClock::now());
    FPayload.reserve(FLength);
  }
  const std::size_t take = std::min(FLength - FPayload.size(), Data.size());
  FPayload.append(Data.data(), take);
  Data.remove_prefix(take);
  if (FPayload.size() < FLength) return;
  if (FLength >= kLargeFrame) {
    CompleteLargeFrame(Sink);
  } else {
    CompleteFrame(FPayload, Sink);
  }
}

void TClientConnection::StartFrame() {
  FHeaderFill = 0;
  FKind = protocol::GetInt32(FHeader.data());
  const std::int32_t length = protocol::GetInt32(FHeader.data() + 4);
  if (length < 0 || static_cast<std::size_t>(length) > FMaxPayload) {
    QueueReply(0);
    FEnded = true;
    return;
  }
  FLength = static_cast<std::size_t>(length);
  const bool subscribe = FKind == protocol::kKindSubscribe && FSession.Peer.Local &&
                         FLength == protocol::kSubscribeSize;
  if (FKind != protocol::kKindPlain && FKind != protocol::kKindCompressed && !subscribe) {
    FRemaining = FLength;
    FState = TState::stSkip;
    if (FRemaining == 0) {
      QueueReply(0);
      FState = TState::stHeader;
    }
    return;
  }
  FState = TState::stPayload;
}

void TClientConnection::CompleteFrame(std::string_view Payload, TFrameSink& Sink) {
  if (FKind == protocol::kKindSubscribe) return CompleteSubscribe(Payload);
  const std::size_t size = Payload.size();
  const std::optional<std::int32_t> reply = Sink.HandleFrame(FKind, Payload, FSession);
  FrameDone();
  if (reply) {
    QueueReply(*reply);
    return;
  }
  // The sink copied the payload for its worker; that copy is what we book.
  FBudget.Book(FSession.Id, size, TClock::now());
  FBudget.Seal(FSession.Id);
  FWaiting = true;
}

void TClientConnection::CompleteLargeFrame(TFrameSink& Sink) {
  FBudget.Seal(FSession.Id);  // released when the worker's reply comes
  FState = TState::stHeader;
  FWaiting = true;
  Sink.HandleLargeFrame(FKind, std::exchange(FPayload, {}), FSession);
}

void TClientConnection::CompleteSubscribe(std::string_view Payload) {
  FrameDone();
  const bool known = Payload.size() == protocol::kSubscribeSize &&
                     protocol::GetInt32(reinterpret_cast<const std::uint8_t*>(Payload.data())) ==
                         protocol::kStreamVersion;
  // A sender that registered destinations keeps its role: its registrations
  // would otherwise outlive the frames that use them.
  FSubscribed = known && FSession.Registered.empty();
  QueueReply(FSubscribed ? 1 : 0);
}

detail::TUniqueFd TClientConnection::TakeSubscriber(std::string& Unsent) {
  Unsent.assign(FOut, FOutPos);
  FOut.clear();
  FOutPos = 0;
  FEnded = true;
  return std::move(FFd);
}

void TClientConnection::FrameDone() {
  FState = TState::stHeader;
  FBudget.Release(FSession.Id);
  // A large payload buffer is given back rather than kept for the link's life.
  if (FPayload.capacity() > (1u << 20)) {
    std::string().swap(FPayload);
  } else {
    FPayload.clear();
  }
}

void TClientConnection::QueueReply(std::int32_t Value) {
  const protocol::Reply reply = protocol::MakeReply(Value);
  FOut.append(reinterpret_cast<const char*>(reply.data()), reply.size());
}

}  // namespace quillmar::dispatcher
