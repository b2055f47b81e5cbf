// QMViewer: the dispatcher's viewer stream, read from bytes as they come.
//
// After the subscribe frame's 4-byte reply, the stream is frames of two
// kinds: one message's packet, or the number of messages missed. A packet
// that does not parse is counted and skipped; a frame of another kind or of
// an impossible length breaks the stream (the link must be dropped).
#pragma once

#include <quillmar/QuillmarMessage.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar::viewer {

class TStreamReader {
 public:
  enum class TState { stReply, stFrames, stRefused, stBroken };

  // What the bytes fed so far gave, taken by the caller.
  struct TOutput {
    std::vector<TQuillmarMessage> Messages;
    std::uint64_t Missed = 0;     // messages the dispatcher could not keep for us
    std::uint64_t Malformed = 0;  // packets that did not parse
  };

  void Feed(std::string_view Bytes, TOutput& Out);
  TState State() const noexcept { return FState; }
  void Reset();

  // The frame that asks for the stream.
  static std::string SubscribeFrame();

 private:
  void Frame(std::int32_t Kind, std::string_view Payload, TOutput& Out);

  TState FState = TState::stReply;
  std::string FBuffer;
  std::size_t FPos = 0;  // bytes of FBuffer already used
};

}  // namespace quillmar::viewer
