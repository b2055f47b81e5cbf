// Quillmar runtime layer: the exception classes the design raises.
//
// Every exception carries only its message. ClassName() gives the design's
// class name, which is what message details and type names show.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace quillmar {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : FMessage(std::move(message)) {}

  const char* what() const noexcept override { return FMessage.c_str(); }
  const std::string& Message() const noexcept { return FMessage; }
  virtual const char* ClassName() const noexcept { return "Exception"; }

 private:
  std::string FMessage;
};

// Declares an exception class with the given base; its ClassName() is its own name.
#define QUILLMAR_DECLARE_EXCEPTION(Name, Base)                                 \
  class Name : public Base {                                                   \
   public:                                                                     \
    using Base::Base;                                                          \
    const char* ClassName() const noexcept override { return #Name; }          \
  }

// A text that is not a number, a format that does not fit its arguments, or
// an Assign between classes that do not know each other.
QUILLMAR_DECLARE_EXCEPTION(EConvertError, Exception);
// An assertion of the library's own assertion macro that failed.
QUILLMAR_DECLARE_EXCEPTION(EAssertionFailed, Exception);
// A call that the object's state does not allow.
QUILLMAR_DECLARE_EXCEPTION(EInvalidOperation, Exception);
// Streams and the readers over them. EReadError: a stream that ends early,
// or malformed form text ("Line 3: Invalid property value").
QUILLMAR_DECLARE_EXCEPTION(EStreamError, Exception);
QUILLMAR_DECLARE_EXCEPTION(EReadError, EStreamError);

// The class name of any exception: the design's name for ours, the demangled
// C++ type name for others.
std::string ExceptionClassName(const std::exception& e);

}  // namespace quillmar
