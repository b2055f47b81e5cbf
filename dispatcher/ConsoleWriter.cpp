#include "ConsoleWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace quillmar::dispatcher {

TConsoleWriter::TConsoleWriter(int Fd, std::size_t MaxQueued, bool Buffered)
    : FFd(Fd), FOldFlags(fcntl(Fd, F_GETFL)), FMaxQueued(MaxQueued), FBuffered(Buffered) {
  if (FOldFlags >= 0) fcntl(FFd, F_SETFL, FOldFlags | O_NONBLOCK);
}

TConsoleWriter::~TConsoleWriter() {
  Flush();  // what the reader takes now; the rest is lost with us
  // A shell sharing the terminal would otherwise inherit a non-blocking one.
  if (FOldFlags >= 0) fcntl(FFd, F_SETFL, FOldFlags);
}

bool TConsoleWriter::Write(std::string_view Lines) {
  if (FFailed) return false;
  if (FBuffered) {
    if (FQueuedBytes + FCollected.size() + Lines.size() > FMaxQueued) {
      ++FDropped;
      return false;
    }
    FCollected += Lines;
    return true;
  }
  return WriteNow(Lines);
}

// Lines is copied into the queue only when the reader lags.
bool TConsoleWriter::WriteNow(std::string_view Lines) {
  std::size_t written = 0;
  if (FQueue.empty()) written = WriteSome(Lines.data(), Lines.size());
  if (written == Lines.size()) return true;
  if (FFailed) return false;
  // Begun lines are kept whatever their size; whole ones only within the bound.
  if (written == 0 && FQueuedBytes + Lines.size() > FMaxQueued) {
    ++FDropped;
    return false;
  }
  FQueuedBytes += Lines.size() - written;
  if (FQueue.empty()) FFrontPos = written;
  FQueue.emplace_back(Lines);
  return true;
}

void TConsoleWriter::Flush() {
  if (!FCollected.empty() && !FFailed) {
    WriteNow(FCollected);
    FCollected.clear();
  }
  while (!FQueue.empty() && !FFailed) {
    const std::string& front = FQueue.front();
    const std::size_t left = front.size() - FFrontPos;
    const std::size_t written = WriteSome(front.data() + FFrontPos, left);
    FQueuedBytes -= written;
    FFrontPos += written;
    if (written < left) break;
    FQueue.pop_front();
    FFrontPos = 0;
  }
  if (FFailed) {
    FQueue.clear();
    FQueuedBytes = 0;
    FFrontPos = 0;
  }
}

std::uint64_t TConsoleWriter::TakeDropped() noexcept {
  const std::uint64_t dropped = FDropped;
  FDropped = 0;
  return dropped;
}

std::size_t TConsoleWriter::WriteSome(const char* Text, std::size_t Size) {
  std::size_t done = 0;
  while (done < Size) {
    const ssize_t n = write(FFd, Text + done, Size - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) FFailed = true;
      break;
    }
  }
  return done;
}

}  // namespace quillmar::dispatcher
