// qmsend: sends one message to the Quillmar dispatcher from the command line.
#include <quillmar/QuillmarDestination.h>
#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarManager.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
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

bool ReadDetails(const TSendOptions& options, std::string& details, std::string& error) {
  if (options.Details) details = *options.Details;
  if (!options.DetailsFile) return true;
  std::ifstream file;
  std::istream* in = &std::cin;
  if (*options.DetailsFile != "-") {
    file.open(*options.DetailsFile, std::ios::binary);
    if (!file) return error = "cannot read " + *options.DetailsFile, false;
    in = &file;
  }
  details.assign(std::istreambuf_iterator<char>(*in), std::istreambuf_iterator<char>());
  if (in->bad()) return error = "cannot read the details", false;
  return true;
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
  logger.SendMsgDetails(options.MsgType, qmmText, options.Text, details, "");
  // The logger switches itself off when the dispatcher does not accept.
  if (logger.Enabled()) return kAccepted;
  std::fprintf(stderr, "qmsend: the dispatcher did not accept the message\n");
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
