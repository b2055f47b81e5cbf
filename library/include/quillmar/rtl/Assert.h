// Quillmar runtime layer: the library's assertion hook.
//
// QUILLMAR_ASSERT(cond, msg) hands a failed condition to the process's
// current assertion handler together with the source file, the line and the
// code address of the assertion. The handler decides what happens: the
// default raises EAssertionFailed with "<msg> (<file>, line <n>)" ("Assertion
// failed" when msg is empty); the logging unit installs one that also
// reports the failure, as the manager's LogAsserts asks. A handler that
// returns lets the program continue after the assertion.
//
// SetAssertHandler may be called from any thread; the handler is read
// atomically on every failure, and runs on the failing thread.
#pragma once

#include <string_view>

namespace quillmar {

using TQuillmarAssertHandler = void (*)(std::string_view Message, std::string_view FileName,
                                        int LineNumber, const void* Address);

// Installs Handler (null restores the default) and returns the previous one.
TQuillmarAssertHandler SetAssertHandler(TQuillmarAssertHandler Handler) noexcept;
// The handler in use; never null.
TQuillmarAssertHandler GetAssertHandler() noexcept;
// The default: raises EAssertionFailed "<Message> (<FileName>, line <LineNumber>)".
[[noreturn]] void DefaultAssertHandler(std::string_view Message, std::string_view FileName,
                                       int LineNumber, const void* Address);

namespace detail {
// Calls the current handler with the caller's code address.
void AssertFailed(std::string_view Message, std::string_view FileName, int LineNumber);
}  // namespace detail

}  // namespace quillmar

#define QUILLMAR_ASSERT(cond, msg)                                          \
  do {                                                                      \
    if (!(cond)) ::quillmar::detail::AssertFailed((msg), __FILE__, __LINE__); \
  } while (false)
