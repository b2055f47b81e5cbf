/*
 * Runs a recording dispatcher on its own thread. The constructors create the eventfd and, for
 * Local, a temp folder, then Start binds a listener and launches Loop. Loop polls the eventfd, the
 * listener and every link, and appends incoming bytes to each link's buffer. ProcessLink cuts
 * whole frames from that buffer, and Answer records each frame and replies. Settings and records
 * live in TState under Lock, and Changed wakes WaitForMessages. Stop sets StopFlag, pokes the
 * eventfd, joins the thread and closes every socket.
 */
#include "support/FakeDispatcher.h"

#include <quillmar/QuillmarProtocol.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace quillmar::test {
namespace {

// The loop wakes at least this often, so a lost wake-up cannot hang a test.
constexpr int kPollMs = 100;

// In holds received bytes that do not yet make a whole frame. Id comes from LinksAccepted, so the
// first link is 1.
struct TLinkState {
  int Fd = -1;
  int Id = 0;
  std::string In;
};

// Held replies are matched to links by Id, not Fd, so a reply whose link has since closed finds no
// match and is dropped.
struct THeldReply {
  int LinkId;
  std::int32_t Reply;
};

// errno is read here, so this must be called straight after the failing call.
void Fail(const char* What) { throw std::runtime_error(std::string(What) + ": " + std::strerror(errno)); }

// A pipelined sender has many replies outstanding: when the socket is full
// the reply waits for room (a while) rather than being lost.
void SendReply(int Fd, std::int32_t Value) {
  const auto bytes = protocol::MakeReply(Value);
  std::size_t done = 0;
  // At most 50 waits of 100 ms each, about 5 seconds, on a full socket. EINTR retries do not
  // count, and a zero or other failing send gives up silently.
  for (int tries = 0; done < bytes.size() && tries < 50;) {
    const ssize_t n = ::send(Fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{Fd, POLLOUT, 0};
      ::poll(&p, 1, 100);
      ++tries;
    } else {
      return;
    }
  }
}

// Packet stays empty for an unknown kind or a failed inflate. Decoded also needs a non-empty
// packet, so an empty packet counts as undecoded even if parsing it does not throw.
TReceivedFrame MakeFrame(std::int32_t Kind, std::string Payload, int Link) {
  TReceivedFrame frame;
  frame.Kind = Kind;
  frame.Length = static_cast<std::int32_t>(Payload.size());
  frame.Payload = std::move(Payload);
  frame.Link = Link;
  if (Kind == protocol::kKindPlain) {
    frame.Packet = frame.Payload;
  } else if (Kind == protocol::kKindCompressed) {
    frame.Packet = InflateZlib(frame.Payload).value_or("");
  }
  try {
    frame.Message.SetAsTransportPacket(frame.Packet);
    frame.Decoded = !frame.Packet.empty();
  } catch (const std::exception&) {
    frame.Decoded = false;
  }
  return frame;
}

}  // namespace

// The fields from Kind to Listening are read and written under Lock. Listener, Wake and Links are
// used only by the loop thread, or after it has been joined.
struct FakeDispatcher::TState {
  TKind Kind = Local;
  std::uint16_t Port = 0;
  std::string Folder;
  std::string Path;

  mutable std::mutex Lock;
  mutable std::condition_variable Changed;
  std::vector<TReceivedFrame> Frames;
  std::size_t TotalFrames = 0;
  std::int32_t Reply = 1;
  TReplyFunc ReplyFunc;
  bool NeverAnswer = false;
  bool CloseAfterReply = false;
  bool ReleaseHeld = false;
  std::vector<THeldReply> Held;
  // -1 means off.
  long long DieAt = -1;  // TotalFrames after which the dispatcher dies
  int LinksAccepted = 0;
  int OpenLinks = 0;
  bool Listening = false;

  // Owned by the loop thread while it runs.
  int Listener = -1;
  // An eventfd. Poke writes to it to cut a poll short, and Loop drains it.
  int Wake = -1;
  std::vector<TLinkState> Links;
  std::thread Thread;
  std::atomic<bool> StopFlag{false};

  void Listen();
  void Loop();
  void Poke() const {
    const std::uint64_t one = 1;
    (void)::write(Wake, &one, sizeof one);
  }
  void Accept();
  bool ReadLink(TLinkState& Link);    // false: link ended
  bool ProcessLink(TLinkState& Link, bool& Die);
  bool Answer(TLinkState& Link, TReceivedFrame Frame);  // false: close the link
  void ReleaseReplies();
  void CloseAll();
};

// For Local, a stale socket file is unlinked before bind so a restart can rebind the same path.
// The size check leaves room for the terminating zero that address{} already holds. For TCP with
// port 0, getsockname reads the chosen port into Port, so a later Start rebinds that same port.
void FakeDispatcher::TState::Listen() {
  if (Kind == Local) {
    Listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (Listener < 0) Fail("socket");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (Path.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long");
    std::memcpy(address.sun_path, Path.data(), Path.size());
    ::unlink(Path.c_str());
    if (::bind(Listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) Fail("bind");
  } else {
    const int family = Kind == Tcp ? AF_INET : AF_INET6;
    Listener = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (Listener < 0) Fail("socket");
    int on = 1;
    ::setsockopt(Listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_storage address{};
    socklen_t length;
    if (Kind == Tcp) {
      auto& in = reinterpret_cast<sockaddr_in&>(address);
      in.sin_family = AF_INET;
      in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      in.sin_port = htons(Port);
      length = sizeof in;
    } else {
      auto& in6 = reinterpret_cast<sockaddr_in6&>(address);
      in6.sin6_family = AF_INET6;
      in6.sin6_addr = in6addr_loopback;
      in6.sin6_port = htons(Port);
      length = sizeof in6;
    }
    if (::bind(Listener, reinterpret_cast<sockaddr*>(&address), length) != 0) Fail("bind");
    ::getsockname(Listener, reinterpret_cast<sockaddr*>(&address), &length);
    Port = ntohs(Kind == Tcp ? reinterpret_cast<sockaddr_in&>(address).sin_port
                             : reinterpret_cast<sockaddr_in6&>(address).sin6_port);
  }
  if (::listen(Listener, 64) != 0) Fail("listen");
}

// Accepts until the non-blocking listener returns an error, taking every pending connection in one
// wake.
void FakeDispatcher::TState::Accept() {
  for (;;) {
    const int fd = ::accept4(Listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    std::lock_guard lock(Lock);
    Links.push_back(TLinkState{fd, ++LinksAccepted, {}});
    ++OpenLinks;
  }
}

// Reads until the socket would block and returns true. End of stream or any other error returns
// false, and the bytes already read stay in In for ProcessLink.
bool FakeDispatcher::TState::ReadLink(TLinkState& Link) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::recv(Link.Fd, buffer, sizeof buffer, 0);
    if (n > 0) {
      Link.In.append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
  }
}

// offset walks over whole frames, and only that prefix is erased at the end, so a partial frame
// waits for more bytes. The die check runs before each frame. For example, DieAfter(2) at
// TotalFrames 5 sets DieAt to 7, so frames 6 and 7 are answered, and any leftover byte after that
// sets Die.
bool FakeDispatcher::TState::ProcessLink(TLinkState& Link, bool& Die) {
  std::size_t offset = 0;
  for (;;) {
    const bool dying = [&] {
      std::lock_guard lock(Lock);
      return DieAt >= 0 && static_cast<long long>(TotalFrames) >= DieAt;
    }();
    if (dying && offset < Link.In.size()) {
      Die = true;
      return false;
    }
    if (Link.In.size() - offset < protocol::kHeaderSize) break;
    const auto* header = reinterpret_cast<const std::uint8_t*>(Link.In.data() + offset);
    const std::int32_t kind = protocol::GetInt32(header);
    const std::int32_t length = protocol::GetInt32(header + 4);
    // A bad length closes the link, because later bytes can no longer be split into frames.
    if (length < 0 || length > protocol::kMaxPayload) return false;  // broken framing
    const std::size_t end = offset + protocol::kHeaderSize + static_cast<std::size_t>(length);
    if (Link.In.size() < end) break;
    if (!Answer(Link, MakeFrame(kind, Link.In.substr(offset + protocol::kHeaderSize, length), Link.Id)))
      return false;
    offset = end;
  }
  Link.In.erase(0, offset);
  return true;
}

// The reply function is called outside Lock. Lock is not recursive, so a function that calls the
// fake's members would otherwise deadlock.
bool FakeDispatcher::TState::Answer(TLinkState& Link, TReceivedFrame Frame) {
  TReplyFunc func;
  std::int32_t reply;
  {
    std::lock_guard lock(Lock);
    func = ReplyFunc;
    reply = Reply;
  }
  if (func) reply = func(Frame);
  const std::int32_t type = Frame.Message.MsgType();
  // Registrations and withdrawals are exempt from CloseAfterReply.
  const bool bookkeeping = type == qmmRegisterDestination || type == qmmUnregisterDestination;
  bool hold;
  bool close;
  {
    std::lock_guard lock(Lock);
    hold = NeverAnswer;
    close = CloseAfterReply && !bookkeeping;
    if (hold) Held.push_back({Link.Id, reply});
    Frames.push_back(std::move(Frame));
    ++TotalFrames;
  }
  // Wakes WaitForMessages after the lock is released.
  Changed.notify_all();
  if (!hold) SendReply(Link.Fd, reply);
  return !close;
}

// The held list is swapped out under Lock and sent without it, in arrival order.
void FakeDispatcher::TState::ReleaseReplies() {
  std::vector<THeldReply> held;
  {
    std::lock_guard lock(Lock);
    if (!ReleaseHeld) return;
    ReleaseHeld = false;
    held.swap(Held);
  }
  for (const auto& h : held) {
    for (auto& link : Links) {
      if (link.Id == h.LinkId) SendReply(link.Fd, h.Reply);
    }
  }
}

// Runs at the end of Loop and again from Stop. The second run finds Links empty and Listener at
// -1, so it does nothing twice. Unlinking the Local socket file makes clients see that nothing
// listens.
void FakeDispatcher::TState::CloseAll() {
  for (auto& link : Links) ::close(link.Fd);
  Links.clear();
  if (Listener >= 0) ::close(Listener);
  Listener = -1;
  if (Kind == Local) ::unlink(Path.c_str());
  std::lock_guard lock(Lock);
  Listening = false;
  OpenLinks = 0;
}

// fds is rebuilt on every pass. Accept only appends to Links, so fds[i] still matches Links[i - 2]
// for the links that were polled.
void FakeDispatcher::TState::Loop() {
  while (!StopFlag.load()) {
    std::vector<pollfd> fds{{Wake, POLLIN, 0}, {Listener, POLLIN, 0}};
    for (const auto& link : Links) fds.push_back({link.Fd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), kPollMs) < 0 && errno != EINTR) break;
    std::uint64_t count;
    if (fds[0].revents != 0) (void)::read(Wake, &count, sizeof count);
    if (fds[1].revents != 0) Accept();
    bool die = false;
    for (std::size_t i = 2; i < fds.size() && !die; ++i) {
      if (fds[i].revents == 0) continue;
      TLinkState& link = Links[i - 2];
      const bool open = ReadLink(link);
      // Bytes that arrived together with the peer's close are still answered before the link is
      // closed. On a die, the links are left for CloseAll.
      if (!ProcessLink(link, die) || (!open && !die)) {
        ::close(link.Fd);
        link.Fd = -1;
      }
    }
    std::erase_if(Links, [](const TLinkState& l) { return l.Fd < 0; });
    {
      std::lock_guard lock(Lock);
      OpenLinks = static_cast<int>(Links.size());
    }
    ReleaseReplies();
    // After a die the loop ends, CloseAll drops every link and Listening turns false.
    if (die) break;
  }
  CloseAll();
  Changed.notify_all();
}

// The Local temp folder is removed in the destructor by rmdir. This works only because CloseAll
// has already unlinked the socket file in it.
FakeDispatcher::FakeDispatcher(TKind Kind, std::uint16_t Port) : FState(std::make_unique<TState>()) {
  FState->Kind = Kind;
  FState->Port = Port;
  FState->Wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (FState->Wake < 0) Fail("eventfd");
  if (Kind == Local) {
    char pattern[] = "/tmp/qmfake-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) Fail("mkdtemp");
    FState->Folder = pattern;
    FState->Path = FState->Folder + "/" + protocol::kSocketFileName;
  }
  Start();
}

// Folder stays empty, so the destructor leaves the caller's folder in place.
FakeDispatcher::FakeDispatcher(std::string SocketPath) : FState(std::make_unique<TState>()) {
  FState->Kind = Local;
  FState->Path = std::move(SocketPath);
  FState->Wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (FState->Wake < 0) Fail("eventfd");
  Start();
}

FakeDispatcher::~FakeDispatcher() {
  Stop();
  ::close(FState->Wake);
  if (!FState->Folder.empty()) ::rmdir(FState->Folder.c_str());
}

FakeDispatcher::TKind FakeDispatcher::Kind() const noexcept { return FState->Kind; }
const std::string& FakeDispatcher::SocketPath() const noexcept { return FState->Path; }
std::uint16_t FakeDispatcher::Port() const noexcept { return FState->Port; }

// Stop first joins any running thread and closes its sockets, so rebinding the same path or port
// works. DieAt is reset so a restarted fake does not die at once. The thread holds a raw TState
// pointer, which stays valid because the destructor joins it through Stop.
void FakeDispatcher::Start() {
  Stop();
  FState->Listen();
  {
    std::lock_guard lock(FState->Lock);
    FState->Listening = true;
    FState->DieAt = -1;
  }
  FState->StopFlag = false;
  FState->Thread = std::thread([state = FState.get()] { state->Loop(); });
}

void FakeDispatcher::Stop() {
  if (FState->Thread.joinable()) {
    FState->StopFlag = true;
    FState->Poke();
    FState->Thread.join();
  }
  FState->CloseAll();
}

bool FakeDispatcher::Listening() const {
  std::lock_guard lock(FState->Lock);
  return FState->Listening;
}

// Clearing ReplyFunc makes the fixed value apply again.
void FakeDispatcher::SetReply(std::int32_t Value) {
  std::lock_guard lock(FState->Lock);
  FState->Reply = Value;
  FState->ReplyFunc = nullptr;
}

void FakeDispatcher::SetReplyFunc(TReplyFunc Func) {
  std::lock_guard lock(FState->Lock);
  FState->ReplyFunc = std::move(Func);
}

// Turning this off marks the held replies for release. Poke sends them now rather than on the next
// 100 ms wake.
void FakeDispatcher::SetNeverAnswer(bool Value) {
  {
    std::lock_guard lock(FState->Lock);
    FState->NeverAnswer = Value;
    if (!Value) FState->ReleaseHeld = true;
  }
  FState->Poke();
}

void FakeDispatcher::SetCloseAfterReply(bool Value) {
  std::lock_guard lock(FState->Lock);
  FState->CloseAfterReply = Value;
}

// Counts from TotalFrames, which ClearFrames leaves alone.
void FakeDispatcher::DieAfter(int Count) {
  std::lock_guard lock(FState->Lock);
  FState->DieAt = static_cast<long long>(FState->TotalFrames) + Count;
}

std::vector<TReceivedFrame> FakeDispatcher::Frames() const {
  std::lock_guard lock(FState->Lock);
  return FState->Frames;
}

std::vector<TQuillmarMessage> FakeDispatcher::Messages() const {
  std::lock_guard lock(FState->Lock);
  std::vector<TQuillmarMessage> messages;
  for (const auto& frame : FState->Frames) messages.push_back(frame.Message);
  return messages;
}

std::size_t FakeDispatcher::FrameCount() const {
  std::lock_guard lock(FState->Lock);
  return FState->Frames.size();
}

int FakeDispatcher::LinksAccepted() const {
  std::lock_guard lock(FState->Lock);
  return FState->LinksAccepted;
}

int FakeDispatcher::OpenLinks() const {
  std::lock_guard lock(FState->Lock);
  return FState->OpenLinks;
}

// Counts the recorded Frames, so a ClearFrames lowers the count. The predicate is checked again on
// every notify from Answer and at the end of Loop.
bool FakeDispatcher::WaitForMessages(std::size_t Count, std::chrono::milliseconds Timeout) const {
  std::unique_lock lock(FState->Lock);
  return FState->Changed.wait_for(lock, Timeout, [&] { return FState->Frames.size() >= Count; });
}

// TotalFrames is kept, so DieAfter still counts every frame ever answered.
void FakeDispatcher::ClearFrames() {
  std::lock_guard lock(FState->Lock);
  FState->Frames.clear();
}

}  // namespace quillmar::test
