// QMViewer: which messages the list shows.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "MessageStore.h"

namespace quillmar::viewer {

struct TMessageFilter {
  std::set<std::int32_t> HiddenTypes;
  std::string App;       // exact; empty: any
  std::string Category;  // exact; empty: any
  std::string Thread;    // exact; empty: any
  std::string Text;      // in the message text, ASCII letters in any case; empty: any

  bool Matches(const TMessageStore& Store, const TStoredMessage& Msg) const;
  bool Empty() const {
    return HiddenTypes.empty() && App.empty() && Category.empty() && Thread.empty() && Text.empty();
  }
};

// Where Needle first occurs in Haystack, ASCII letters compared in any
// case; npos when it does not.
std::size_t FindIgnoringCase(std::string_view Haystack, std::string_view Needle);

}  // namespace quillmar::viewer
