// The assertion handler the library installs for QUILLMAR_ASSERT when it
// starts, right after the global logger exists.
#pragma once

#include <string_view>

namespace quillmar {

// As the manager's LogAsserts asks: laQuillmar logs the failure through the
// global logger as an error ("Assertion Failed: <msg>\rFile: <file>\rLine:
// <n>\rAddress: <address>") and returns, so the program goes on; laNormal
// raises EAssertionFailed "<msg> (<file>, line <n>)" ("Assertion failed"
// for an empty msg); laBoth logs, then raises. The log obeys the global
// logger's and the manager's Enabled; after the library has shut down the
// manager is off, so nothing is logged, and the mode still decides whether
// to raise.
void QuillmarAssertHandler(std::string_view Message, std::string_view FileName, int LineNumber,
                           const void* Address);

}  // namespace quillmar
