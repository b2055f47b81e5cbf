// A logger whose pipeline tests can call directly, wired to a recording
// connection of its own.
#pragma once

#include <quillmar/QuillmarLogger.h>

#include "support/RecordingConnection.h"

#include <memory>
#include <vector>

namespace quillmar::test {

class TTestLogger : public TQuillmarLogger {
 public:
  using TQuillmarLogger::InternalSend;
  using TQuillmarLogger::TQuillmarLogger;

  // A plain text message, as the sends do it, with the dispatcher's reply.
  std::int32_t SendText(std::string_view Msg) {
    return SendAllowed() ? InternalSend(qmmInfo, qmmText, Msg, {}, {}) : 0;
  }
};

struct TWiredLogger {
  TTestLogger Logger;
  TRecordingConnection* Connection;
  std::shared_ptr<TTranscript> Transcript;

  TWiredLogger() {
    auto connection = std::make_unique<TRecordingConnection>();
    Connection = connection.get();
    Transcript = connection->Transcript();
    Logger.UseConnection(std::move(connection));
  }

  // Every record, registrations and withdrawals included.
  std::vector<TQuillmarMessage> Messages() const { return Transcript->Messages(); }
  // The records that are not registrations or withdrawals.
  std::vector<TQuillmarMessage> Sent() const {
    std::vector<TQuillmarMessage> sent;
    for (const auto& m : Transcript->Messages())
      if (m.MsgType() != qmmRegisterDestination && m.MsgType() != qmmUnregisterDestination)
        sent.push_back(m);
    return sent;
  }
};

}  // namespace quillmar::test
