// The platform seam of the system reports: what the machine and the
// process's allocator say about themselves. posix/ reads them from uname,
// /etc/os-release, /proc and glibc; tests install readers with fixed
// figures through SetSystemFactReaders.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar::detail {

// The operating-system lines of the system report, as texts.
struct TOsVersion {
  std::string Platform;
  std::string MajorVersion;
  std::string MinorVersion;
  std::string BuildNumber;
  std::string OtherInfo;
};

// Byte counts for the memory-status report.
struct TMemoryFigures {
  std::uint32_t MemoryLoad = 0;  // percent of physical memory in use
  std::uint64_t TotalPhys = 0;
  std::uint64_t AvailPhys = 0;
  std::uint64_t TotalPageFile = 0;
  std::uint64_t AvailPageFile = 0;
  std::uint64_t TotalVirtual = 0;
  std::uint64_t AvailVirtual = 0;
  std::uint64_t AvailExtendedVirtual = 0;
};

struct TSizeClass {
  std::uint64_t Size = 0;      // usable block size
  std::uint64_t Count = 0;     // blocks
  std::uint64_t Reserved = 0;  // address space held for the class
};

struct TBlockFigures {
  std::uint64_t Count = 0;
  std::uint64_t Size = 0;
  std::uint64_t Reserved = 0;
};

struct TAllocatorState {
  std::vector<TSizeClass> SmallClasses;
  TBlockFigures Medium;
  TBlockFigures Large;
};

struct TSystemFactReaders {
  // nullopt: the system could not be asked.
  std::optional<TOsVersion> (*OsVersion)();
  std::optional<TMemoryFigures> (*MemoryFigures)();
  TAllocatorState (*AllocatorState)();
  // The system's text for an errno code; "" when it has none.
  std::string (*ErrorText)(std::uint32_t Code);
};

// The readers in use; the system's unless a test installed others.
const TSystemFactReaders& SystemFactReaders() noexcept;
// Installs Readers (copied); null restores the system's. For tests: not to
// be called while a report is being built.
void SetSystemFactReaders(const TSystemFactReaders* Readers) noexcept;
TSystemFactReaders PosixSystemFactReaders() noexcept;

// The parsers behind the posix readers, over the files' texts.

// The value of Key in os-release text (quotes and backslash escapes
// removed); "" when missing.
std::string OsReleaseValue(std::string_view Text, std::string_view Key);
// The lines of the system report from os-release text and uname's answers.
TOsVersion OsVersionFrom(std::string_view OsRelease, std::string_view SysName,
                         std::string_view Release);
// The figure of Key ("MemTotal") in /proc/meminfo text, in bytes; nullopt
// when missing.
std::optional<std::uint64_t> MemInfoBytes(std::string_view Text, std::string_view Key);
// Memory figures from /proc/meminfo text, the process's address-space size
// and the part of it in use.
TMemoryFigures MemoryFiguresFrom(std::string_view MemInfo, std::uint64_t AddressSpace,
                                 std::uint64_t AddressSpaceUsed);
// The size classes of malloc_info XML, summed over its heaps, in the first
// heap's order; Arenas is set to the number of heaps.
std::vector<TSizeClass> MallocInfoClasses(std::string_view Xml, std::uint64_t* Arenas);

}  // namespace quillmar::detail
