// A connection that does everything a real transport does before its
// write, the packet text in a reused buffer, and then no I/O.
#pragma once

#include <quillmar/QuillmarConnection.h>
#include <quillmar/QuillmarMessage.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace quillmar::bench {

class TNullConnection : public TQuillmarConnection {
 public:
  // Answers 0 from now on: a failed delivery.
  void Refuse() noexcept { FReply = 0; }

 protected:
  std::int32_t TransmitMessage(const TQuillmarMessage& Msg) override {
    FPacket.clear();
    Msg.AppendTransportPacket(FPacket);
    benchmark::DoNotOptimize(FPacket.data());
    return FReply;
  }

 private:
  std::string FPacket;
  std::int32_t FReply = 1;
};

}  // namespace quillmar::bench
