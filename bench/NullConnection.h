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
 protected:
  std::int32_t TransmitMessage(const TQuillmarMessage& Msg) override {
    FPacket.clear();
    Msg.AppendTransportPacket(FPacket);
    benchmark::DoNotOptimize(FPacket.data());
    return 1;
  }

 private:
  std::string FPacket;
};

}  // namespace quillmar::bench
