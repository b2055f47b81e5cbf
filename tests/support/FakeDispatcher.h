// A recording fake dispatcher for tests.
//
// It listens on a real socket, reads the real frames (kind, length, payload),
// answers each with a 4-byte reply and records what it got: the kind, the raw
// payload, the packet (inflated for compressed frames) and the decoded
// message. It serves any number of links at once on a thread of its own and
// stops cleanly in its destructor.
//
//   quillmar::test::FakeDispatcher fake;                  // a Unix socket in a temp folder
//   quillmar::test::ScopedDispatcherSocket env(fake);     // the local transport finds it
//   ... send ...
//   ASSERT_TRUE(fake.WaitForMessages(1));
//   EXPECT_THAT(fake.Messages()[0], quillmar::test::IsMessage(qmmInfo, "Hello"));
//
//   quillmar::test::FakeDispatcher tcp(quillmar::test::FakeDispatcher::Tcp);  // 127.0.0.1:<ephemeral>
//   quillmar::TQuillmarTcpConnection connection("127.0.0.1", tcp.Port());
//
// Every member may be called from the test's threads while the fake runs.
#pragma once

#include <quillmar/QuillmarMessage.h>

#include <gmock/gmock.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar::test {

// One frame as the fake received it.
struct TReceivedFrame {
  std::int32_t Kind = 0;    // kind code from the header
  std::int32_t Length = 0;  // length field from the header (= Payload.size())
  std::string Payload;      // the payload bytes as they came
  std::string Packet;       // the UTF-8 packet: Payload, or inflated for kind 0x7F000005;
                            // empty when the kind is unknown or the data did not inflate
  bool Decoded = false;     // Message was read from Packet without error
  TQuillmarMessage Message;
  int Link = 0;             // which accepted link carried it: 1, 2, ...
};

class FakeDispatcher {
 public:
  enum TKind { Local, Tcp, Tcp6 };

  // Local: a Unix socket "dispatcher.sock" in a fresh temp folder. Tcp /
  // Tcp6: 127.0.0.1 / ::1 on Port, or an ephemeral port when Port is 0.
  // Listens at once; throws std::runtime_error when it cannot.
  explicit FakeDispatcher(TKind Kind = Local, std::uint16_t Port = 0);
  // Local, at SocketPath (its folder must exist; the folder is left alone).
  explicit FakeDispatcher(std::string SocketPath);
  ~FakeDispatcher();
  FakeDispatcher(const FakeDispatcher&) = delete;
  FakeDispatcher& operator=(const FakeDispatcher&) = delete;

  TKind Kind() const noexcept;
  const std::string& SocketPath() const noexcept;  // Local only
  std::uint16_t Port() const noexcept;             // Tcp only

  // The reply to every later frame (default 1).
  void SetReply(std::int32_t Value);
  // The reply computed from each frame, on the fake's thread.
  using TReplyFunc = std::function<std::int32_t(const TReceivedFrame&)>;
  void SetReplyFunc(TReplyFunc Func);
  // While on, frames are recorded but not answered; switching it off sends
  // the withheld replies on the links that are still open.
  void SetNeverAnswer(bool Value);
  // While on, a link is closed right after the reply to each message
  // (registrations and withdrawals excepted), and frames that came behind
  // that message on the same link are dropped unanswered.
  void SetCloseAfterReply(bool Value);
  // Answers Count more frames, then dies as soon as bytes of the next one
  // arrive: every link is dropped mid-frame and nothing listens any more.
  void DieAfter(int Count);

  // The dispatcher goes away: links closed, nothing listens.
  void Stop();
  // Listens again at the same socket path or port (a restart).
  void Start();
  bool Listening() const;

  std::vector<TReceivedFrame> Frames() const;
  // The decoded messages of all frames, in arrival order.
  std::vector<TQuillmarMessage> Messages() const;
  std::size_t FrameCount() const;
  // How many links were accepted since construction.
  int LinksAccepted() const;
  // How many links are open now (the fake notices a closed one within 100 ms).
  int OpenLinks() const;
  // Waits until at least Count frames were recorded; false on time-out.
  bool WaitForMessages(std::size_t Count,
                       std::chrono::milliseconds Timeout = std::chrono::seconds(5)) const;
  void ClearFrames();

 private:
  struct TState;
  std::unique_ptr<TState> FState;
};

// One complete zlib (RFC 1950) stream inflated; nullopt unless the data is
// exactly one valid stream.
std::optional<std::string> InflateZlib(std::string_view Data);

// Reads a transport packet; raises EConvertError like SetAsTransportPacket.
TQuillmarMessage DecodePacket(std::string_view Packet);

// Matches a message by type and text.
MATCHER_P2(IsMessage, Type, Text, "") {
  *result_listener << "type " << arg.MsgType() << ", text \"" << arg.MsgText() << "\"";
  return arg.MsgType() == Type && arg.MsgText() == Text;
}

// Matches a packet string whose decoded message matches Inner.
MATCHER_P(DecodesTo, Inner, "") {
  try {
    return ::testing::ExplainMatchResult(Inner, DecodePacket(arg), result_listener);
  } catch (const std::exception& e) {
    *result_listener << "does not decode: " << e.what();
    return false;
  }
}

// Sets an environment variable for a scope, then restores it.
class ScopedEnv {
 public:
  ScopedEnv(std::string Name, const std::string& Value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string FName;
  std::optional<std::string> FOld;
};

// Points QUILLMAR_DISPATCHER_SOCKET at a local fake for a scope.
class ScopedDispatcherSocket : public ScopedEnv {
 public:
  explicit ScopedDispatcherSocket(const FakeDispatcher& Fake);
};

// A configuration folder (QUILLMAR_SYSCONFDIR) holding one 5.0.conf with
// Content, for a scope; e.g. ScopedConfig("Dispatcher=/nonexistent\n").
class ScopedConfig {
 public:
  explicit ScopedConfig(std::string_view Content);
  ~ScopedConfig();
  const std::string& Folder() const noexcept { return FFolder; }

 private:
  std::string FFolder;
  std::unique_ptr<ScopedEnv> FEnv;
};

// A fresh folder under /tmp, removed with its files (not sub-folders) at
// the end of the scope.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const noexcept { return FPath; }
  // The path of the file Name in the folder.
  std::string Path(std::string_view Name) const { return FPath + "/" + std::string(Name); }
  // Writes Bytes to the file Name in the folder; its path.
  std::string Write(std::string_view Name, std::string_view Bytes) const;

 private:
  std::string FPath;
};

}  // namespace quillmar::test
