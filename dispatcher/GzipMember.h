// QMDispatcher: compressed log files as a series of gzip members.
//
// Each flush of a compressed log file appends one complete gzip member, so
// the file read so far is always a valid gzip stream: zcat and gzread take
// it while it still grows, and a crash loses no more than the unflushed
// buffer.
#pragma once

#include <memory>
#include <string>
#include <string_view>

struct libdeflate_compressor;

namespace quillmar::dispatcher {

// Keeps its compressor from one member to the next: setting one up costs
// more than deflating a small batch.
class TGzipWriter {
 public:
  TGzipWriter();
  ~TGzipWriter();
  TGzipWriter(const TGzipWriter&) = delete;
  TGzipWriter& operator=(const TGzipWriter&) = delete;

  // Data deflated into one gzip member, held by the writer until the next
  // call; empty when no compressor could be had.
  std::string_view Compress(std::string_view Data);

 private:
  struct TFree {
    void operator()(libdeflate_compressor* Compressor) const noexcept;
  };
  std::unique_ptr<libdeflate_compressor, TFree> FCompressor;
  // Kept at its size: making room afresh zeroes it, on every flush.
  std::string FMember;
};

}  // namespace quillmar::dispatcher
