// QMDispatcher: bounded inflation of compressed frames.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

struct libdeflate_decompressor;

namespace quillmar::dispatcher {

enum class TInflateResult { irOk, irCorrupt, irTooLarge };

// Inflates one complete zlib (RFC 1950) stream. Output beyond Limit bytes is
// never produced, so a small frame cannot make us allocate gigabytes; bytes
// after the end of the stream count as corrupt. Keeps one decompressor and
// one scratch buffer for its whole life. Not thread-safe.
class TInflater {
 public:
  TInflater();
  ~TInflater();
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;

  // On irOk, Out holds exactly the inflated bytes; otherwise its content is
  // unspecified.
  TInflateResult Inflate(std::string_view In, std::size_t Limit, std::string& Out);

 private:
  TInflateResult InflateIntoScratch(std::string_view In, std::size_t Limit, std::string& Out);

  struct TFree {
    void operator()(libdeflate_decompressor* D) const noexcept;
  };
  std::unique_ptr<libdeflate_decompressor, TFree> FDecompressor;
  // The stream is inflated here first: the inflated size is known only at
  // the end, and a buffer of our own need not be cleared before each use.
  std::unique_ptr<char[]> FScratch;
  std::size_t FScratchSize = 0;
};

}  // namespace quillmar::dispatcher
