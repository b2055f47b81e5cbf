// qmsend: a connection that prints messages instead of sending them.
#pragma once

#include <quillmar/QuillmarConnection.h>

#include <cstdio>

namespace quillmar::qmsend {

// Accepts everything (reply 1). Prints the transport packet of each message
// on its own line; registrations and withdrawals, which only exist because
// of the link, are not printed.
class TPacketPrinter : public TQuillmarConnection {
 public:
  QUILLMAR_CLASS_NAME(TPacketPrinter)

  explicit TPacketPrinter(std::FILE* Out) : FOut(Out) {}
  ~TPacketPrinter() override { WithdrawRegistrations(); }

 protected:
  std::int32_t TransmitMessage(const TQuillmarMessage& Msg) override;

 private:
  std::FILE* FOut;
};

}  // namespace quillmar::qmsend
