// Processor time and resident memory of processes, for benchmarks that
// weigh a dispatcher's cost against the sender's.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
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

// Each thread's user and system time so far, by thread id.
inline std::map<std::string, double> ThreadCpuSeconds(pid_t Pid) {
  std::map<std::string, double> threads;
  std::error_code error;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(Pid) + "/task", error)) {
    threads[task.path().filename().string()] = StatCpuSeconds(task.path().string() + "/stat");
  }
  return threads;
}

// The most time any one thread of Pid took since Before was read: the stage
// that would limit it first were there a processor for each thread.
inline double BusiestThreadSeconds(pid_t Pid, const std::map<std::string, double>& Before) {
  double most = 0;
  for (const auto& [id, now] : ThreadCpuSeconds(Pid)) {
    const auto before = Before.find(id);
    most = std::max(most, now - (before == Before.end() ? 0.0 : before->second));
  }
  return most;
}

// User and system time of the calling thread alone.
inline double ThisThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

inline long ResidentKiB(pid_t Pid) {
  std::ifstream in("/proc/" + std::to_string(Pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return -1;
}

}  // namespace quillmar::bench
