/*
 * Decides whether one stored message passes a filter. It compares names exactly through the
 * store's name pool, and searches the text as a substring with ASCII case folding.
 */
#include "MessageFilter.h"

#include <algorithm>

namespace quillmar::viewer {

namespace {

// Only A to Z are folded; bytes of multi-byte UTF-8 characters pass unchanged, so non-ASCII
// letters must match exactly.
constexpr char Lower(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C + 32) : C; }

}  // namespace

std::size_t FindIgnoringCase(std::string_view Haystack, std::string_view Needle) {
  // An empty needle is found at 0, so it matches every text.
  if (Needle.empty()) return 0;
  const auto it = std::search(Haystack.begin(), Haystack.end(), Needle.begin(), Needle.end(),
                              [](char a, char b) { return Lower(a) == Lower(b); });
  return it == Haystack.end() ? std::string_view::npos
                              : static_cast<std::size_t>(it - Haystack.begin());
}

bool TMessageFilter::Matches(const TMessageStore& Store, const TStoredMessage& Msg) const {
  if (!HiddenTypes.empty() && HiddenTypes.count(Msg.Type) != 0) return false;
  if (!App.empty() && Store.Name(Msg.App) != App) return false;
  if (!Category.empty() && Store.Name(Msg.Category) != Category) return false;
  if (!Thread.empty() && Store.Name(Msg.Thread) != Thread) return false;
  return Text.empty() || FindIgnoringCase(Msg.Text(), Text) != std::string_view::npos;
}

}  // namespace quillmar::viewer
