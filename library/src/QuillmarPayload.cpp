#include "QuillmarPayload.h"

#include <quillmar/QuillmarProtocol.h>

#include <climits>
#include <zlib.h>

namespace quillmar::detail {
namespace {

// Buffers that grew past this for one large message are not kept.
constexpr std::size_t kKeepCapacity = 1 << 20;

}  // namespace

struct TPayloadEncoder::TDeflater {
  z_stream Stream{};
  bool Ready = false;

  TDeflater() { Ready = deflateInit(&Stream, Z_DEFAULT_COMPRESSION) == Z_OK; }
  ~TDeflater() {
    if (Ready) deflateEnd(&Stream);
  }
};

std::int32_t KindCode(TQuillmarMessageFormat Format) noexcept {
  return Format == mfCompressed ? protocol::kKindCompressed : protocol::kKindPlain;
}

TPayloadEncoder::TPayloadEncoder() = default;
TPayloadEncoder::~TPayloadEncoder() = default;

bool TPayloadEncoder::Compress(std::string_view Data, std::string& Out) {
  if (!FDeflater) FDeflater = std::make_unique<TDeflater>();
  z_stream& z = FDeflater->Stream;
  if (!FDeflater->Ready || deflateReset(&z) != Z_OK || Data.size() > UINT_MAX) return false;
  const std::size_t start = Out.size();
  const uLong bound = deflateBound(&z, static_cast<uLong>(Data.size()));
  if (bound > UINT_MAX) return false;
  Out.resize(start + bound);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.data()));
  z.avail_in = static_cast<uInt>(Data.size());
  z.next_out = reinterpret_cast<Bytef*>(Out.data() + start);
  z.avail_out = static_cast<uInt>(bound);
  // deflateBound room lets one Z_FINISH complete the stream.
  const int r = deflate(&z, Z_FINISH);
  Out.resize(start + z.total_out);
  return r == Z_STREAM_END;
}

std::string_view TPayloadEncoder::BuildFrame(const TQuillmarMessage& Msg,
                                             TQuillmarMessageFormat Format) {
  FFrame.assign(protocol::kHeaderSize, '\0');
  if (Format == mfCompressed) {
    FPacket.clear();
    Msg.AppendTransportPacket(FPacket);
    if (!Compress(FPacket, FFrame)) return {};
  } else {
    Msg.AppendTransportPacket(FFrame);
  }
  const std::size_t length = FFrame.size() - protocol::kHeaderSize;
  if (length > static_cast<std::size_t>(INT32_MAX)) return {};
  const auto header = protocol::MakeHeader(KindCode(Format), static_cast<std::int32_t>(length));
  FFrame.replace(0, header.size(), reinterpret_cast<const char*>(header.data()), header.size());
  return FFrame;
}

void TPayloadEncoder::Release() noexcept {
  if (FFrame.capacity() > kKeepCapacity) std::string().swap(FFrame);
  if (FPacket.capacity() > kKeepCapacity) std::string().swap(FPacket);
}

}  // namespace quillmar::detail
