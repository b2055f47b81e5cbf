// Processor time and resident memory of processes, for benchmarks that
// weigh a dispatcher's cost against the sender's.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace quillmar::bench {

// User and system time from a /proc stat file.
inline double StatCpuSeconds(const std::string& Path) {
  std::ifstream in(Path);
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Fields after the command name, which may hold blanks: state is field 3,
  // utime 14 and stime 15.
  std::istringstream rest(stat.substr(stat.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i >= 14) ticks += std::stod(field);
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// User and system time of a live process so far, from /proc (a child has
// no rusage of its own until it is reaped).
inline double ProcessCpuSeconds(pid_t Pid) {
  return StatCpuSeconds("/proc/" + std::to_string(Pid) + "/stat");
}

// The same for its main thread alone (a dispatcher's loop).
inline double MainThreadCpuSeconds(pid_t Pid) {
  const std::string pid = std::to_string(Pid);
  return StatCpuSeconds("/proc/" + pid + "/task/" + pid + "/stat");
}

// User and system time of this process, every thread of it: the sending
// thread and, pipelined, the transport's writer.
inline double SelfCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

inline long ResidentKiB(pid_t Pid) {
  std::ifstream in("/proc/" + std::to_string(Pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return -1;
}

}  // namespace quillmar::bench
