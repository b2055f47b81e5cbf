// The "{}" family: every argument list, whatever its types, arrives here
// type-erased, so the formatting is compiled once and the templates in the
// header only pack their arguments.
#include "QuillmarSendText.h"

#include <quillmar/QuillmarLogger.h>

#include <fmt/format.h>

#include <iterator>

namespace quillmar {

void TQuillmarLogger::SendBraced(std::int32_t MsgType, fmt::string_view Fmt,
                                 fmt::format_args Args) {
  detail::TSendText text;
  try {
    fmt::vformat_to(std::back_inserter(text.Text()), Fmt, Args);
  } catch (const fmt::format_error&) {
    // Only what the compile-time check cannot see: a dynamic width or
    // precision out of range.
    SendFormatError("SendF", std::string_view(Fmt.data(), Fmt.size()));
    return;
  }
  SendTextMsg(MsgType, text.Text(), {});
}

}  // namespace quillmar
