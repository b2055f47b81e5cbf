// zlib against libdeflate on the packets a logger sends, both ways: the
// sender's one-shot compression at the default level (6) and the
// dispatcher's inflation when the inflated size is not known beforehand.
// Both write and read the same zlib (RFC 1950) stream, so either end may
// use either. Each compressor's output is checked to inflate with the
// other library before anything is timed.
//
// zlib is used as the library used it: one deflate state kept and reset per
// packet, the output sized by deflateBound, one Z_FINISH. libdeflate keeps
// one compressor; its decompressor is handed a buffer that grows until the
// stream fits, as a reader that knows only an upper limit must.
#include <quillmar/Images.h>
#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarMessage.h>
#include <libdeflate.h>
#include <zlib.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"

namespace quillmar {
namespace {

// A connection that keeps the packet of the last message sent.
class TCapture : public TQuillmarConnection {
 public:
  std::string Packet;

 protected:
  std::int32_t TransmitMessage(const TQuillmarMessage& Msg) override {
    Packet.clear();
    Msg.AppendTransportPacket(Packet);
    return 1;
  }
};

enum TPacket { pkNote, pkReport, pkHexDump, pkImage };
constexpr const char* kPacketNames[] = {"note", "report", "hexdump", "image"};

std::string MakePacket(TPacket Kind) {
  auto owned = std::make_unique<TCapture>();
  TCapture& capture = *owned;
  TQuillmarLogger logger;
  logger.SetCategory("Orders");
  logger.UseConnection(std::move(owned));
  std::vector<std::uint8_t> bytes;
  switch (Kind) {
    case pkNote:
      logger.SendNote("Order 10248 shipped to Reims");
      break;
    case pkReport: {
      // A report of a few kilobytes: one line per order.
      std::vector<std::string> lines;
      for (int i = 0; i < 48; ++i)
        lines.push_back("Order " + std::to_string(10248 + i) + "  Vins et alcools Chevalier  " +
                        "59 rue de l'Abbaye  Reims  51100  France  " + std::to_string(32 + i * 7) +
                        "." + std::to_string(10 + i));
      logger.SendMsgDetails(qmmStrings, "Open orders", lines, "TStringList");
      break;
    }
    case pkHexDump:
      // A structure in memory: runs, counters and text, not noise.
      for (int i = 0; i < 16 * 1024; ++i)
        bytes.push_back(static_cast<std::uint8_t>(i % 64 < 16 ? 0 : i % 64 < 32 ? i / 64 : 'A' + i % 26));
      logger.SendMemoryAsHex("Block", bytes.data(), static_cast<std::int32_t>(bytes.size()));
      break;
    case pkImage: {
      // PNG bytes are compressed already: as good as random, sent as hex.
      std::mt19937 random(7);
      bytes.resize(24 * 1024);
      for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
      logger.Send("Screen", TPngImage(std::string(bytes.begin(), bytes.end())));
      break;
    }
  }
  return capture.Packet;
}

const std::string& Packet(TPacket Kind) {
  static const std::string packets[] = {MakePacket(pkNote), MakePacket(pkReport),
                                        MakePacket(pkHexDump), MakePacket(pkImage)};
  return packets[Kind];
}

constexpr int kLevel = 6;  // zlib's Z_DEFAULT_COMPRESSION

struct TZlibDeflate {
  z_stream Stream{};
  TZlibDeflate() { deflateInit(&Stream, kLevel); }
  ~TZlibDeflate() { deflateEnd(&Stream); }
  bool Compress(std::string_view In, std::string& Out) {
    deflateReset(&Stream);
    Out.resize(deflateBound(&Stream, static_cast<uLong>(In.size())));
    Stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(In.data()));
    Stream.avail_in = static_cast<uInt>(In.size());
    Stream.next_out = reinterpret_cast<Bytef*>(Out.data());
    Stream.avail_out = static_cast<uInt>(Out.size());
    const int rc = deflate(&Stream, Z_FINISH);
    Out.resize(Stream.total_out);
    return rc == Z_STREAM_END;
  }
};

struct TZlibInflate {
  z_stream Stream{};
  TZlibInflate() { inflateInit(&Stream); }
  ~TZlibInflate() { inflateEnd(&Stream); }
  bool Inflate(std::string_view In, std::string& Out) {
    inflateReset(&Stream);
    Stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(In.data()));
    Stream.avail_in = static_cast<uInt>(In.size());
    Out.resize(std::max<std::size_t>(In.size() * 4, 4096));
    std::size_t produced = 0;
    for (;;) {
      Stream.next_out = reinterpret_cast<Bytef*>(Out.data() + produced);
      Stream.avail_out = static_cast<uInt>(Out.size() - produced);
      const int rc = inflate(&Stream, Z_NO_FLUSH);
      produced = Out.size() - Stream.avail_out;
      if (rc == Z_STREAM_END) {
        Out.resize(produced);
        return Stream.avail_in == 0;
      }
      if ((rc != Z_OK && rc != Z_BUF_ERROR) || Stream.avail_out != 0) return false;
      Out.resize(Out.size() * 2);
    }
  }
};

struct TDeflateCompress {
  libdeflate_compressor* Compressor = libdeflate_alloc_compressor(kLevel);
  ~TDeflateCompress() { libdeflate_free_compressor(Compressor); }
  bool Compress(std::string_view In, std::string& Out) {
    Out.resize(libdeflate_zlib_compress_bound(Compressor, In.size()));
    Out.resize(libdeflate_zlib_compress(Compressor, In.data(), In.size(), Out.data(), Out.size()));
    return !Out.empty();
  }
};

// As QMDispatcher's inflater: a scratch buffer of its own (64 KiB, never
// cleared), four times larger while the stream does not fit, then a copy
// of what came out.
struct TDeflateInflate {
  libdeflate_decompressor* Decompressor = libdeflate_alloc_decompressor();
  std::vector<char> Scratch = std::vector<char>(64 * 1024);
  ~TDeflateInflate() { libdeflate_free_decompressor(Decompressor); }
  bool Inflate(std::string_view In, std::string& Out) {
    for (;;) {
      std::size_t used = 0, produced = 0;
      const libdeflate_result rc = libdeflate_zlib_decompress_ex(
          Decompressor, In.data(), In.size(), Scratch.data(), Scratch.size(), &used, &produced);
      if (rc == LIBDEFLATE_SUCCESS) {
        Out.assign(Scratch.data(), produced);
        return used == In.size();
      }
      if (rc != LIBDEFLATE_INSUFFICIENT_SPACE) return false;
      Scratch.resize(Scratch.size() * 4);
    }
  }
};

// True when each library's stream inflates to Packet with the other.
bool CrossChecked(const std::string& Packet) {
  std::string zlibOut, deflateOut, back;
  TZlibDeflate zc;
  TDeflateCompress dc;
  TZlibInflate zi;
  TDeflateInflate di;
  return zc.Compress(Packet, zlibOut) && dc.Compress(Packet, deflateOut) &&
         di.Inflate(zlibOut, back) && back == Packet && zi.Inflate(deflateOut, back) &&
         back == Packet;
}

template <class TCompressor>
void Compress(benchmark::State& state) {
  const std::string& packet = Packet(static_cast<TPacket>(state.range(0)));
  if (!CrossChecked(packet)) return state.SkipWithError("the two libraries disagree");
  TCompressor compressor;
  std::string out;
  for (auto _ : state) {
    compressor.Compress(packet, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["in_bytes"] = static_cast<double>(packet.size());
  state.counters["out_bytes"] = static_cast<double>(out.size());
}

template <class TCompressor, class TInflater>
void Inflate(benchmark::State& state) {
  const std::string& packet = Packet(static_cast<TPacket>(state.range(0)));
  std::string stream, out;
  // Each side reads what its own kind of sender writes.
  if (!TCompressor().Compress(packet, stream)) return state.SkipWithError("compression failed");
  TInflater inflater;
  for (auto _ : state) {
    inflater.Inflate(stream, out);
    benchmark::DoNotOptimize(out.data());
  }
  if (out != packet) return state.SkipWithError("inflated bytes differ");
}

// One benchmark per packet, named after it: BM_<what>/<packet>.
void Register() {
  for (int p = pkNote; p <= pkImage; ++p) {
    const std::string packet = std::string("/") + kPacketNames[p];
    benchmark::RegisterBenchmark(("BM_CompressZlib" + packet).c_str(), Compress<TZlibDeflate>)->Arg(p);
    benchmark::RegisterBenchmark(("BM_CompressLibdeflate" + packet).c_str(),
                                 Compress<TDeflateCompress>)->Arg(p);
    benchmark::RegisterBenchmark(("BM_InflateZlib" + packet).c_str(),
                                 Inflate<TZlibDeflate, TZlibInflate>)->Arg(p);
    benchmark::RegisterBenchmark(("BM_InflateLibdeflate" + packet).c_str(),
                                 Inflate<TDeflateCompress, TDeflateInflate>)->Arg(p);
  }
}

void PrintSummary(const bench::TSummaryReporter& r) {
  std::printf("\nmicroseconds per packet, level %d; ratio = zlib / libdeflate\n", kLevel);
  std::printf("%-8s %8s %9s %9s | %-28s | %-28s\n", "", "", "out", "out", "deflate us",
              "inflate us");
  std::printf("%-8s %8s %9s %9s | %8s %9s %9s | %8s %9s %9s\n", "packet", "bytes", "zlib",
              "libdefl", "zlib", "libdefl", "ratio", "zlib", "libdefl", "ratio");
  for (int p = pkNote; p <= pkImage; ++p) {
    const std::string arg = std::string("/") + kPacketNames[p];
    const bench::TFigure* cz = r.Find("BM_CompressZlib" + arg);
    const bench::TFigure* cd = r.Find("BM_CompressLibdeflate" + arg);
    const bench::TFigure* iz = r.Find("BM_InflateZlib" + arg);
    const bench::TFigure* id = r.Find("BM_InflateLibdeflate" + arg);
    const auto us = [](const bench::TFigure* f) { return f ? f->CpuNs / 1e3 : 0.0; };
    const auto counter = [](const bench::TFigure* f, const char* name) {
      return f && f->Counters.count(name) ? f->Counters.at(name) : 0.0;
    };
    const auto ratio = [&](const bench::TFigure* a, const bench::TFigure* b) {
      return us(a) > 0 && us(b) > 0 ? us(a) / us(b) : 0.0;
    };
    std::printf("%-8s %8.0f %9.0f %9.0f | %8.2f %9.2f %8.2fx | %8.2f %9.2f %8.2fx\n",
                kPacketNames[p], counter(cz, "in_bytes"), counter(cz, "out_bytes"),
                counter(cd, "out_bytes"), us(cz), us(cd), ratio(cz, cd), us(iz), us(id),
                ratio(iz, id));
  }
}

}  // namespace
}  // namespace quillmar

int main(int argc, char** argv) {
  quillmar::Register();
  return quillmar::bench::RunBenchmarks(argc, argv, quillmar::PrintSummary);
}
