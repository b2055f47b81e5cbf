// A stand-in dispatcher program for tests that start or end a dispatcher
// process: listens on GetDispatcherSocketPath(), answers every frame with 1,
// and runs until a signal ends it (SIGTERM with its default action), at
// most 60 s. Writes its pid to $QUILLMAR_FAKE_PIDFILE when that is set, and
// one line to each of standard output and error once it listens.
#include "support/FakeDispatcher.h"

#include <quillmar/QuillmarPlatform.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

int main() {
  ::alarm(60);
  if (const char* pidfile = std::getenv("QUILLMAR_FAKE_PIDFILE")) {
    std::ofstream(pidfile) << ::getpid() << '\n';
  }
  quillmar::test::FakeDispatcher fake(quillmar::GetDispatcherSocketPath());
  std::printf("QMFakeDispatcher: listening on %s\n", fake.SocketPath().c_str());
  std::fflush(stdout);
  std::fprintf(stderr, "QMFakeDispatcher: pid %d\n", static_cast<int>(::getpid()));
  for (;;) ::pause();
}
