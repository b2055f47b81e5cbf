#include "QuillmarPayload.h"

#include <quillmar/QuillmarProtocol.h>

#include <libdeflate.h>

#include <climits>

namespace quillmar::detail {
namespace {

// Buffers that grew past this for one large message are not kept.
constexpr std::size_t kKeepCapacity = 1 << 20;
// zlib's default level: the ratio readers have always seen.
constexpr int kLevel = 6;

}  // namespace

// libdeflate writes the same zlib stream as zlib, in about half the time for
// the packets large enough to be worth compressing.
struct TPayloadEncoder::TDeflater {
  libdeflate_compressor* Compressor = libdeflate_alloc_compressor(kLevel);

  TDeflater() = default;
  ~TDeflater() { libdeflate_free_compressor(Compressor); }
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;
};

std::int32_t KindCode(TQuillmarMessageFormat Format) noexcept {
  return Format == mfCompressed ? protocol::kKindCompressed : protocol::kKindPlain;
}

TPayloadEncoder::TPayloadEncoder() = default;
TPayloadEncoder::~TPayloadEncoder() = default;

bool TPayloadEncoder::Compress(std::string_view Data, std::string& Out) {
  if (!FDeflater) FDeflater = std::make_unique<TDeflater>();
  libdeflate_compressor* compressor = FDeflater->Compressor;
  if (compressor == nullptr) return false;
  const std::size_t start = Out.size();
  Out.resize(start + libdeflate_zlib_compress_bound(compressor, Data.size()));
  const std::size_t written = libdeflate_zlib_compress(compressor, Data.data(), Data.size(),
                                                       Out.data() + start, Out.size() - start);
  Out.resize(start + written);
  return written > 0;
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
