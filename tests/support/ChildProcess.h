// Runs a program as a child process for end-to-end tests and benchmarks,
// collecting its standard output and error on a thread so that a chatty child
// never blocks on a full pipe. Every wait is bounded; the destructor kills a
// child that is still running and reaps it, and the kernel kills it should
// the thread that started it die first.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace quillmar::test {

class ChildProcess {
 public:
  enum TStream { Out, Err };

  // Whether the child's standard output is kept (Text(Out)) or thrown away,
  // for children whose output would only cost memory.
  enum class TOutput { Keep, Discard };

  // Starts Argv[0] with Argv; Env holds extra "NAME=VALUE" entries that
  // replace inherited ones. StdinData (at most a pipe's worth) is written
  // and standard input closed.
  explicit ChildProcess(std::vector<std::string> Argv, std::string_view StdinData = {},
                        const std::vector<std::string>& Env = {}, TOutput Output = TOutput::Keep) {
    if (StdinData.size() > 60000) throw std::invalid_argument("stdin data too large");
    int in[2], out[2], err[2], status[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0 ||
        pipe2(status, O_CLOEXEC) != 0) {
      throw std::runtime_error("pipe2 failed");
    }
    if (Output == TOutput::Discard) {
      close(out[1]);
      out[1] = open("/dev/null", O_WRONLY | O_CLOEXEC);
    }
    std::vector<std::string> env = MergeEnvironment(Env);
    std::vector<char*> argvp = Pointers(Argv);
    std::vector<char*> envp = Pointers(env);
    const pid_t parent = getpid();
    FPid = fork();
    if (FPid == 0) {
      // Only async-signal-safe calls from here: the parent has threads.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() == parent && dup2(in[0], 0) == 0 && dup2(out[1], 1) == 1 &&
          dup2(err[1], 2) == 2) {
        execve(argvp[0], argvp.data(), envp.data());
      }
      const int error = errno;
      [[maybe_unused]] const ssize_t n = write(status[1], &error, sizeof error);
      _exit(127);
    }
    for (int fd : {in[0], out[1], err[1], status[1]}) close(fd);
    // The status pipe closes on exec; an errno on it means the exec failed.
    int error = FPid < 0 ? errno : 0;
    if (FPid > 0 && read(status[0], &error, sizeof error) == sizeof error) Wait();
    close(status[0]);
    if (error != 0) {
      for (int fd : {in[1], out[0], err[0]}) close(fd);
      FReaped = true;
      throw std::runtime_error("cannot start " + Argv[0] + ": " + std::strerror(error));
    }
    if (!StdinData.empty()) {
      [[maybe_unused]] const ssize_t n = write(in[1], StdinData.data(), StdinData.size());
    }
    close(in[1]);
    FReader = std::thread([this, o = out[0], e = err[0]] { Collect(o, e); });
  }

  ~ChildProcess() {
    if (!FReaped) {
      kill(FPid, SIGKILL);
      int status = 0;
      waitpid(FPid, &status, 0);
    }
    if (FReader.joinable()) FReader.join();
  }

  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const noexcept { return FPid; }
  void Signal(int Sig) const { kill(FPid, Sig); }

  std::string Text(TStream Stream) const {
    std::lock_guard lock(FMutex);
    return Stream == Out ? FOut : FErr;
  }

  // Waits until the stream holds Needle; false on time-out or when the
  // stream ended without it.
  bool WaitFor(TStream Stream, std::string_view Needle,
               std::chrono::milliseconds Timeout = std::chrono::seconds(10)) const {
    std::unique_lock lock(FMutex);
    return FChanged.wait_for(lock, Timeout, [&] {
      const std::string& text = Stream == Out ? FOut : FErr;
      return text.find(Needle) != std::string::npos || FEnded;
    }) && (Stream == Out ? FOut : FErr).find(Needle) != std::string::npos;
  }

  // The exit code, 128 + the signal for a child killed by one, or -1 when it
  // is still running after Timeout.
  int Wait(std::chrono::milliseconds Timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + Timeout;
    while (!FReaped) {
      int status = 0;
      const pid_t r = waitpid(FPid, &status, WNOHANG);
      if (r == FPid) {
        FReaped = true;
        FStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      } else if (std::chrono::steady_clock::now() >= deadline) {
        return -1;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    if (FReader.joinable()) FReader.join();
    return FStatus;
  }

 private:
  static std::vector<std::string> MergeEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> env(extra);
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string_view entry(*e);
      const std::string_view name = entry.substr(0, entry.find('=') + 1);
      bool replaced = false;
      for (const std::string& x : extra) replaced = replaced || x.rfind(name, 0) == 0;
      if (!replaced) env.emplace_back(entry);
    }
    return env;
  }

  static std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (std::string& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
  }

  void Collect(int out, int err) {
    pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    int open = 2;
    char buf[4096];
    while (open > 0) {
      if (poll(fds, 2, -1) < 0) continue;
      for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || fds[i].revents == 0) continue;
        const ssize_t n = read(fds[i].fd, buf, sizeof buf);
        if (n <= 0) {
          close(fds[i].fd);
          fds[i].fd = -1;
          --open;
          continue;
        }
        std::lock_guard lock(FMutex);
        (i == 0 ? FOut : FErr).append(buf, static_cast<std::size_t>(n));
        FChanged.notify_all();
      }
    }
    std::lock_guard lock(FMutex);
    FEnded = true;
    FChanged.notify_all();
  }

  pid_t FPid = -1;
  bool FReaped = false;
  int FStatus = -1;
  mutable std::mutex FMutex;
  mutable std::condition_variable FChanged;
  std::string FOut;
  std::string FErr;
  bool FEnded = false;
  std::thread FReader;
};

}  // namespace quillmar::test
