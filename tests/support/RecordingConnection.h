// A connection that keeps every record handed to its transport, for tests of
// the registration bookkeeping and the send pipeline without a socket.
#pragma once

#include <quillmar/QuillmarConnection.h>
#include <quillmar/QuillmarMessage.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace quillmar::test {

// What a recording connection saw; shared, so it outlives the connection
// and shows the withdrawals sent while it is destroyed.
class TTranscript {
 public:
  void Add(const TQuillmarMessage& Msg) {
    std::lock_guard lock(FLock);
    FMessages.push_back(Msg);
  }
  std::vector<TQuillmarMessage> Messages() const {
    std::lock_guard lock(FLock);
    return FMessages;
  }
  void Clear() {
    std::lock_guard lock(FLock);
    FMessages.clear();
  }

 private:
  mutable std::mutex FLock;
  std::vector<TQuillmarMessage> FMessages;
};

class TRecordingConnection : public TQuillmarConnection {
 public:
  using TReplyFunc = std::function<std::int32_t(const TQuillmarMessage&)>;

  explicit TRecordingConnection(std::shared_ptr<TTranscript> Transcript = nullptr)
      : FTranscript(Transcript ? std::move(Transcript) : std::make_shared<TTranscript>()) {}
  ~TRecordingConnection() override { WithdrawRegistrations(); }

  const std::shared_ptr<TTranscript>& Transcript() const { return FTranscript; }
  // The reply for each record; 1 unless set. Set before sending starts.
  void SetReply(TReplyFunc Reply) { FReply = std::move(Reply); }
  void SetDispatcherPresent(bool Value) { FPresent.store(Value); }

 protected:
  bool CheckDispatcher() override { return FPresent.load(); }
  std::int32_t TransmitMessage(const TQuillmarMessage& Msg) override {
    FTranscript->Add(Msg);
    return FReply ? FReply(Msg) : 1;
  }

 private:
  std::shared_ptr<TTranscript> FTranscript;
  TReplyFunc FReply;
  std::atomic<bool> FPresent{true};
};

}  // namespace quillmar::test
