// qmsend: sends messages to the Quillmar dispatcher from the command line.
#include <quillmar/QuillmarDestination.h>
#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarManager.h>
#include <quillmar/QuillmarPlatform.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "PacketPrinter.h"
#include "SendOptions.h"

using namespace quillmar;
using namespace quillmar::qmsend;

namespace {

constexpr int kAccepted = 0;
constexpr int kNotAccepted = 1;
constexpr int kUsage = 2;

int UsageError(const std::string& text) {
  std::fprintf(stderr, "qmsend: %s\nTry 'qmsend --help'.\n", text.c_str());
  return kUsage;
}

// The details as lines; a final line break does not start another line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// All of File into Text; false with errno set when reading fails.
bool ReadAll(std::FILE* file, std::string& text) {
  char buffer[65536];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  return !std::ferror(file);
}

bool ReadDetails(const TSendOptions& options, std::string& details, std::string& error) {
  if (options.Details) details = *options.Details;
  if (!options.DetailsFile) return true;
  const std::string& path = *options.DetailsFile;
  if (path == "-") {
    if (ReadAll(stdin, details)) return true;
    return error = "cannot read the details from standard input: " + std::string(std::strerror(errno)),
           false;
  }
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                             &std::fclose);
  if (file && ReadAll(file.get(), details)) return true;
  return error = "cannot read " + path + ": " + std::strerror(errno), false;
}

void Connect(TQuillmarLogger& logger, const TSendOptions& options) {
  const TQuillmarMessageFormat format = options.Compress ? mfCompressed : mfDefault;
  if (options.PrintPacket) {
    logger.UseConnection(std::make_unique<TPacketPrinter>(stdout));
  } else if (options.UseTcp) {
    logger.ConnectUsingTcp(options.TcpHost, options.TcpPort, format);
  } else {
    logger.ConnectUsingCopyData(format);
  }
}

// Where the message was meant to go, for the report of a failure.
std::string Target(const TSendOptions& options) {
  if (!options.UseTcp) return "socket " + GetDispatcherSocketPath();
  const bool v6 = options.TcpHost.find(':') != std::string::npos;
  return "TCP " + (v6 ? "[" + options.TcpHost + "]" : options.TcpHost) + ":" +
         std::to_string(options.TcpPort);
}

// Sends the text, or each non-empty line of standard input; stops at the
// first message the dispatcher does not take, as the logger switches off.
int Send(const TSendOptions& options, const std::vector<std::string>& details) {
  TQuillmarDestination destination;  // outlives the logger that points at it
  if (options.Destination) {
    try {
      destination.SetAsString(*options.Destination);
      destination.Validate();
    } catch (const EQuillmarInvalidDestination& e) {
      return UsageError(e.what());
    }
  }
  if (options.AppName) QuillmarManager->SetAppName(*options.AppName);
  // One message, and the failure is told on stderr: no retry, and nothing
  // for the system log from every failed run of a script.
  QuillmarManager->SetFailureRetryInterval(std::chrono::milliseconds(0));
  TQuillmarLogger logger;
  logger.SetCategory(options.Category);
  if (options.Color) logger.SetCategoryColor(*options.Color);
  if (options.FontColor) logger.SetCategoryFontColor(*options.FontColor);
  if (options.Destination) logger.SetDestination(&destination);
  Connect(logger, options);
  const auto send = [&](const std::string& text) {
    logger.SendMsgDetails(options.MsgType, qmmText, text, details, "");
    return logger.Enabled();
  };
  bool accepted = true;
  if (options.Text) {
    accepted = send(*options.Text);
  } else {
    for (std::string line; accepted && std::getline(std::cin, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) accepted = send(line);
    }
  }
  if (accepted) return kAccepted;
  std::fprintf(stderr, "qmsend: the dispatcher did not accept the message or could not be "
                       "reached at %s\n", Target(options).c_str());
  return kNotAccepted;
}

}  // namespace

int main(int argc, char** argv) {
  TSendOptions options;
  std::string error;
  if (!ParseSendOptions(argc, argv, options, error)) return UsageError(error);
  if (options.Help) {
    std::fputs(SendUsage().c_str(), stdout);
    return kAccepted;
  }
  if (options.Version) {
    std::puts("qmsend (Quillmar) " QUILLMAR_VERSION);
    return kAccepted;
  }
  if (!options.Text && options.DetailsFile == "-") {
    return UsageError("standard input cannot give both the messages and the details");
  }
  std::string details;
  if (!ReadDetails(options, details, error)) {
    std::fprintf(stderr, "qmsend: %s\n", error.c_str());
    return kNotAccepted;
  }
  try {
    return Send(options, SplitLines(details));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qmsend: %s\n", e.what());
    return kNotAccepted;
  }
}
