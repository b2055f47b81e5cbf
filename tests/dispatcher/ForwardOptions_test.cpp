// The forwarding options as the command line (and so a config file) gives them.
#include <gtest/gtest.h>

#include "Options.h"

namespace quillmar::dispatcher {
namespace {

// argv[0] is the program name, as on a real command line. A refused case only needs a non-empty
// error. An accepted one must give these host, port and queue values: no collector (empty host,
// port 0) and a queue of 10000 unless set.
TEST(ForwardOptionsTest, SyslogCollectorAndQueueReadOrAreRefused) {
  struct Case {
    const char* Name;
    std::vector<std::string> Args;
    bool Ok;
    const char* Host;
    std::uint16_t Port;
    std::size_t Queue;
  };
  const Case kCases[] = {
      {"defaults", {}, true, "", 0, 10000},
      {"host and port", {"--syslog-collector", "logs.example:514"}, true, "logs.example", 514, 10000},
      {"after =", {"--syslog-collector=127.0.0.1:6514"}, true, "127.0.0.1", 6514, 10000},
      {"IPv6 in brackets", {"--syslog-collector", "[::1]:514"}, true, "::1", 514, 10000},
      {"no port", {"--syslog-collector", "logs.example"}, false, "", 0, 10000},
      {"port 0", {"--syslog-collector", "h:0"}, false, "", 0, 10000},
      {"no host", {"--syslog-collector", ":514"}, false, "", 0, 10000},
      {"queue", {"--forward-queue", "50"}, true, "", 0, 50},
      {"queue 0", {"--forward-queue", "0"}, false, "", 0, 10000},
      {"queue not a number", {"--forward-queue", "many"}, false, "", 0, 10000},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> args = {"QMDispatcher"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    std::vector<char*> argv;
    // argv points into the strings held by args, so args must not change until parsing is done.
    for (std::string& a : args) argv.push_back(a.data());
    TDispatcherOptions options;
    std::string error;
    EXPECT_EQ(ParseDispatcherOptions(static_cast<int>(argv.size()), argv.data(), options, error),
              c.Ok)
        << error;
    // On refusal the options may be half filled, so they are not checked.
    if (!c.Ok) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(options.SyslogHost, c.Host);
    EXPECT_EQ(options.SyslogPort, c.Port);
    EXPECT_EQ(options.Limits.ForwardQueue, c.Queue);
  }
}

}  // namespace
}  // namespace quillmar::dispatcher
