// Builds the frame both transports send: header, then the transport packet
// as UTF-8, plain or as one complete zlib stream.
//
// One encoder per connection: it keeps its compressor (and the tables it
// allocates) and its buffers between messages, never a fresh compressor per
// packet. Not thread-safe; the owning transport serialises its use.
#pragma once

#include <quillmar/QuillmarConnection.h>
#include <quillmar/QuillmarMessage.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quillmar::detail {

// The kind code that announces a payload of the given format.
std::int32_t KindCode(TQuillmarMessageFormat Format) noexcept;

class TPayloadEncoder {
 public:
  TPayloadEncoder();
  ~TPayloadEncoder();
  TPayloadEncoder(const TPayloadEncoder&) = delete;
  TPayloadEncoder& operator=(const TPayloadEncoder&) = delete;

  // Builds the frame for Msg. The view stays valid until the next call or
  // Release(). Empty when the message cannot be framed (over 2 GiB, or a
  // compressor failure).
  std::string_view BuildFrame(const TQuillmarMessage& Msg, TQuillmarMessageFormat Format);

  // Gives back the memory of an unusually large frame.
  void Release() noexcept;

  // One complete zlib stream of Data at the default level, appended to Out.
  bool Compress(std::string_view Data, std::string& Out);

 private:
  struct TDeflater;
  std::unique_ptr<TDeflater> FDeflater;  // created on first use
  std::string FFrame;
  std::string FPacket;  // the plain packet, when it is to be compressed
};

}  // namespace quillmar::detail
