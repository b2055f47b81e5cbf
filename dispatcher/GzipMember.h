// QMDispatcher: compressed log files as a series of gzip members.
//
// Each flush of a compressed log file appends one complete gzip member, so
// the file read so far is always a valid gzip stream: zcat and gzread take
// it while it still grows, and a crash loses no more than the unflushed
// buffer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quillmar::dispatcher {

// Keeps its working memory and output room from one member to the next.
class TGzipWriter {
 public:
  TGzipWriter();
  ~TGzipWriter();
  TGzipWriter(const TGzipWriter&) = delete;
  TGzipWriter& operator=(const TGzipWriter&) = delete;

  // Data deflated into one gzip member, held by the writer until the next
  // call; empty when Data is too big for one member.
  std::string_view Compress(std::string_view Data);

 private:
  std::unique_ptr<std::uint8_t[]> FLevelBuffer;
  // Kept at its size: making room afresh zeroes it, on every flush.
  std::string FMember;
};

}  // namespace quillmar::dispatcher
