/*
 * Implements the shared test helpers. InflateZlib accepts only a complete zlib stream, and
 * DecodePacket turns a transport packet into a message. The RAII holders set an environment
 * variable, point the dispatcher socket variable at a fake, create a temporary folder, or write a
 * config file into a temporary folder named by QUILLMAR_SYSCONFDIR. Each holder undoes its change
 * in its destructor.
 */
#include "support/FakeDispatcher.h"

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <stdexcept>
#include <unistd.h>
#include <zlib.h>

namespace quillmar::test {

// Inflates in 16 KiB rounds while inflate reports Z_OK, appending whatever each round produced. It
// returns nullopt if init fails, the data is corrupt or cut short, or bytes follow the end of the
// stream.
std::optional<std::string> InflateZlib(std::string_view Data) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return std::nullopt;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.data()));
  z.avail_in = static_cast<uInt>(Data.size());
  std::string out;
  int r = Z_OK;
  char chunk[16384];
  while (r == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    r = inflate(&z, Z_NO_FLUSH);
    out.append(chunk, sizeof chunk - z.avail_out);
    // Z_BUF_ERROR with no input left means inflate needs bytes that will never come; without this
    // break the loop would spin forever.
    if (r == Z_BUF_ERROR && z.avail_in == 0) break;  // truncated stream
  }
  // Reaching the stream end with input still unread means trailing bytes, and that is rejected
  // too.
  const bool whole = r == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  if (!whole) return std::nullopt;
  return out;
}

TQuillmarMessage DecodePacket(std::string_view Packet) {
  TQuillmarMessage message;
  message.SetAsTransportPacket(Packet);
  return message;
}

ScopedEnv::ScopedEnv(std::string Name, const std::string& Value) : FName(std::move(Name)) {
  // Remembers any earlier value, so the destructor can restore it, or unset the variable if it had
  // none.
  if (const char* old = std::getenv(FName.c_str())) FOld = old;
  ::setenv(FName.c_str(), Value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (FOld) {
    ::setenv(FName.c_str(), FOld->c_str(), 1);
  } else {
    ::unsetenv(FName.c_str());
  }
}

ScopedDispatcherSocket::ScopedDispatcherSocket(const FakeDispatcher& Fake)
    : ScopedEnv("QUILLMAR_DISPATCHER_SOCKET", Fake.SocketPath()) {}

TempFolder::TempFolder() {
  char pattern[] = "/tmp/qmtest-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  FPath = pattern;
}

TempFolder::~TempFolder() {
  // Deletes each entry directly inside the folder with unlink, then removes the folder itself.
  if (DIR* dir = ::opendir(FPath.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") ::unlink((FPath + "/" + name).c_str());
    }
    ::closedir(dir);
  }
  ::rmdir(FPath.c_str());
}

std::string TempFolder::Write(std::string_view Name, std::string_view Bytes) const {
  const std::string path = Path(Name);
  std::ofstream(path, std::ios::binary).write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
  return path;
}

ScopedConfig::ScopedConfig(std::string_view Content) {
  char pattern[] = "/tmp/qmconf-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  FFolder = pattern;
  // The file is written before the variable is set, so code reading the variable finds it already
  // there.
  std::ofstream(FFolder + "/5.0.conf") << Content;
  FEnv = std::make_unique<ScopedEnv>("QUILLMAR_SYSCONFDIR", FFolder);
}

ScopedConfig::~ScopedConfig() {
  // Restores the variable first, then deletes the file and the folder it named.
  FEnv.reset();
  ::unlink((FFolder + "/5.0.conf").c_str());
  ::rmdir(FFolder.c_str());
}

}  // namespace quillmar::test
