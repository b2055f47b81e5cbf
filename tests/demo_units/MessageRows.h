// What the recording dispatcher received, as rows of a table: the category
// that sent each message, its type and its text. Registrations are left out.
#pragma once

#include "support/FakeDispatcher.h"

#include <quillmar/QuillmarMessage.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace quillmar::test {

struct TMessageRow {
  std::string Category;
  std::int32_t Type = 0;
  std::string Text;

  friend bool operator==(const TMessageRow&, const TMessageRow&) = default;
  friend std::ostream& operator<<(std::ostream& Out, const TMessageRow& Row) {
    return Out << "\n  {" << Row.Category << ", " << Row.Type << ", \"" << Row.Text << "\"}";
  }
};

inline std::vector<TQuillmarMessage> SentMessages(const FakeDispatcher& Fake) {
  std::vector<TQuillmarMessage> sent;
  for (const TQuillmarMessage& m : Fake.Messages())
    if (m.MsgType() != qmmRegisterDestination && m.MsgType() != qmmUnregisterDestination)
      sent.push_back(m);
  return sent;
}

inline std::vector<TMessageRow> MessageRows(const FakeDispatcher& Fake) {
  std::vector<TMessageRow> rows;
  for (const TQuillmarMessage& m : SentMessages(Fake))
    rows.push_back({m.Category(), m.MsgType(), m.MsgText()});
  return rows;
}

}  // namespace quillmar::test
