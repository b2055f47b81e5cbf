// QuillmarLogging: everything an application needs to log.
//
//   #include <quillmar/QuillmarLogging.h>
//
//   int main() {
//     quillmar::QuillmarManager->SetCurrentThreadName("Main");
//     quillmar::TQuillmarLogger orders;
//     orders.SetCategory("Orders");
//     const std::vector<std::string> lines{"first", "second"};
//     orders.SendMsgDetails(quillmar::qmmStrings, "Open", lines, "");
//   }
//
// The manager (QuillmarManager.h), the loggers (QuillmarLogger.h), their
// destinations (QuillmarDestination.h), the connection they share
// (QuillmarConnection.h), and the colours, dates and conversions the sends
// take. The transports (QuillmarTransports.h) are for code that builds a
// connection of its own.
#pragma once

#include <quillmar/QuillmarConnection.h>
#include <quillmar/QuillmarDestination.h>
#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarManager.h>
#include <quillmar/QuillmarMessage.h>
#include <quillmar/rtl/Colors.h>
#include <quillmar/rtl/Convert.h>
#include <quillmar/rtl/DateTime.h>
#include <quillmar/rtl/Graphics.h>
