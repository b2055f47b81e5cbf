// QMDispatcher: one log file on disk, appended to and rotated by parts.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/UniqueFd.h"

namespace quillmar::dispatcher {

// write(2) or a stand-in that fails on purpose.
using TWriteFunction = std::function<ssize_t(int Fd, const void* Data, std::size_t Size)>;

class TLogFile {
 public:
  explicit TLogFile(TWriteFunction Write);

  // Opens Path for appending, creating it and its folders; false with the
  // reason. Size() then counts what the file held already.
  bool Open(const std::string& Path, std::string& Error);
  void Close() noexcept;
  bool IsOpen() const noexcept { return FFd.Valid(); }
  const std::string& Path() const noexcept { return FPath; }
  std::uint64_t Size() const noexcept { return FSize; }

  // Appends Data whole. A write that fails part way is cut back off again,
  // so the file never ends in half a line or half a gzip member.
  bool Append(std::string_view Data, std::string& Error);

  // Closes the file and moves it to part 1, part 1 to part 2 and so on; the
  // part past Keep is removed. False with the reason when a rename fails.
  bool Rotate(int Keep, std::string& Error);

 private:
  TWriteFunction FWrite;
  detail::TUniqueFd FFd;
  std::string FPath;
  std::uint64_t FSize = 0;
};

}  // namespace quillmar::dispatcher
