/*
 * Holds the process-wide table of function pointers that Sys() returns. It is filled with the real
 * functions on first use, and SetSysCalls overwrites it in place and hands back the previous
 * table.
 */
#include "platform/posix/QuillmarSysCalls.h"

#include <unistd.h>

namespace quillmar::detail {
namespace {

SysCalls& Table() noexcept {
  static SysCalls table = RealSysCalls();
  return table;
}

}  // namespace

SysCalls RealSysCalls() noexcept {
  return SysCalls{&::socket, &::connect,     &::send,        &::recv,
                  &::poll,   &::close,       &::getaddrinfo, &::freeaddrinfo};
}

const SysCalls& Sys() noexcept { return Table(); }

SysCalls SetSysCalls(const SysCalls& Calls) noexcept {
  SysCalls previous = Table();
  Table() = Calls;
  return previous;
}

}  // namespace quillmar::detail
