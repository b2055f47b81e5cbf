/*
 * Routes every failed assertion to one process-wide handler held in an atomic pointer, where null
 * stands for DefaultAssertHandler, which throws EAssertionFailed. detail::AssertFailed takes its
 * caller's return address and passes it, with the message, file and line, to whatever
 * GetAssertHandler returns.
 */
#include <quillmar/rtl/Assert.h>

#include <quillmar/rtl/Exceptions.h>

#include <atomic>
#include <string>

namespace quillmar {
namespace {

constinit std::atomic<TQuillmarAssertHandler> gAssertHandler{nullptr};

}  // namespace

TQuillmarAssertHandler SetAssertHandler(TQuillmarAssertHandler Handler) noexcept {
  TQuillmarAssertHandler previous = gAssertHandler.exchange(Handler, std::memory_order_acq_rel);
  // Returns the default rather than null when none was set, so a caller can always reinstate what
  // it replaced; passing nullptr reinstates the default.
  return previous != nullptr ? previous : &DefaultAssertHandler;
}

TQuillmarAssertHandler GetAssertHandler() noexcept {
  TQuillmarAssertHandler handler = gAssertHandler.load(std::memory_order_acquire);
  return handler != nullptr ? handler : &DefaultAssertHandler;
}

void DefaultAssertHandler(std::string_view Message, std::string_view FileName, int LineNumber,
                          const void* /*Address*/) {
  std::string text(Message.empty() ? std::string_view("Assertion failed") : Message);
  text += " (";
  text += FileName;
  text += ", line ";
  text += std::to_string(LineNumber);
  text += ")";
  throw EAssertionFailed(std::move(text));
}

namespace detail {

// Not inlined, so that the return address is the assertion's own code.
[[gnu::noinline]] void AssertFailed(std::string_view Message, std::string_view FileName,
                                    int LineNumber) {
  const void* address = __builtin_extract_return_addr(__builtin_return_address(0));
  GetAssertHandler()(Message, FileName, LineNumber, address);
}

}  // namespace detail
}  // namespace quillmar
