// QMDispatcher: bounded inflation of compressed frames.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

struct z_stream_s;

namespace quillmar::dispatcher {

enum class TInflateResult { irOk, irCorrupt, irTooLarge };

// Inflates one complete zlib (RFC 1950) stream. Output beyond Limit bytes is
// never produced, so a small frame cannot make us allocate gigabytes; bytes
// after the end of the stream count as corrupt. Keeps one zlib state for its
// whole life and resets it per frame. Not thread-safe.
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
  std::unique_ptr<z_stream_s> FStream;
  bool FReady = false;
};

}  // namespace quillmar::dispatcher
