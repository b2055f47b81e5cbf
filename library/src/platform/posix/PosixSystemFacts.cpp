// The system reports' figures from uname, os-release, /proc and glibc.
#include "platform/SystemFacts.h"

#include <malloc.h>
#include <sys/resource.h>
#include <sys/utsname.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace quillmar::detail {
namespace {

// A small text file of /etc or /proc; "" when it cannot be read.
std::string ReadSmallFile(const char* Path) {
  std::ifstream in(Path, std::ios::binary);
  if (!in) return {};
  std::string text;
  char buffer[4096];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (text.size() > (1u << 20)) break;  // no real one is that long
  }
  return text;
}

std::optional<TOsVersion> ReadOsVersion() {
  utsname names{};
  if (uname(&names) != 0) return std::nullopt;
  std::string osRelease = ReadSmallFile("/etc/os-release");
  if (osRelease.empty()) osRelease = ReadSmallFile("/usr/lib/os-release");
  return OsVersionFrom(osRelease, names.sysname, names.release);
}

// The user address space of the architecture: what the kernel gives a
// process when no limit is set.
constexpr std::uint64_t kUserAddressSpace =
    sizeof(void*) == 8 ? 0x7FFFFFFFF000ull : 0xC0000000ull;

std::optional<TMemoryFigures> ReadMemoryFigures() {
  const std::string memInfo = ReadSmallFile("/proc/meminfo");
  if (memInfo.empty()) return std::nullopt;
  std::uint64_t space = kUserAddressSpace;
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      limit.rlim_cur < space)
    space = limit.rlim_cur;
  // VmSize of /proc/self/status is in the same "kB" form as meminfo.
  const std::uint64_t used =
      MemInfoBytes(ReadSmallFile("/proc/self/status"), "VmSize").value_or(0);
  return MemoryFiguresFrom(memInfo, space, used);
}

std::string MallocInfoXml() {
  char* data = nullptr;
  std::size_t size = 0;
  FILE* stream = open_memstream(&data, &size);
  if (stream == nullptr) return {};
  malloc_info(0, stream);
  std::fclose(stream);
  std::unique_ptr<char, decltype(&std::free)> owned(data, &std::free);
  return data != nullptr ? std::string(data, size) : std::string();
}

TAllocatorState ReadAllocatorState() {
  TAllocatorState state;
  std::uint64_t arenas = 0;
  state.SmallClasses = MallocInfoClasses(MallocInfoXml(), &arenas);
  const struct mallinfo2 info = mallinfo2();
  state.Medium = {arenas, info.uordblks, info.arena};
  state.Large = {info.hblks, info.hblkhd, info.hblkhd};
  return state;
}

// Both strerror_r flavours: glibc's may return a static text instead of
// filling the buffer.
[[maybe_unused]] const char* ErrorTextOf(int Result, const char* Buffer) {
  return Result == 0 ? Buffer : nullptr;
}
[[maybe_unused]] const char* ErrorTextOf(const char* Result, const char*) { return Result; }

std::string ReadErrorText(std::uint32_t Code) {
  if (Code > static_cast<std::uint32_t>(INT32_MAX)) return {};
  const int code = static_cast<int>(Code);
  char buffer[1024] = {};
  const int saved = errno;
  const char* text = ErrorTextOf(strerror_r(code, buffer, sizeof buffer), buffer);
  errno = saved;
  if (text == nullptr) return {};
  // glibc answers every code; the unknown ones read "Unknown error <n>".
  const std::string unknown = "Unknown error " + std::to_string(code);
  return unknown == text ? std::string() : std::string(text);
}

constinit std::atomic<const TSystemFactReaders*> gReaders{nullptr};

}  // namespace

TSystemFactReaders PosixSystemFactReaders() noexcept {
  return {ReadOsVersion, ReadMemoryFigures, ReadAllocatorState, ReadErrorText};
}

const TSystemFactReaders& SystemFactReaders() noexcept {
  static const TSystemFactReaders posix = PosixSystemFactReaders();
  const TSystemFactReaders* installed = gReaders.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : posix;
}

void SetSystemFactReaders(const TSystemFactReaders* Readers) noexcept {
  static TSystemFactReaders copy;
  if (Readers == nullptr) {
    gReaders.store(nullptr, std::memory_order_release);
    return;
  }
  copy = *Readers;
  gReaders.store(&copy, std::memory_order_release);
}

}  // namespace quillmar::detail
