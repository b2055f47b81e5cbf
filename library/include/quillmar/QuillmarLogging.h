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
// (QuillmarConnection.h), and what the sends take: colours and RGB, dates
// and Now, the conversions, Variant, images, key states, enumeration and
// set descriptors.
//
// Kept out, because every file that logs pays for what is in here, and
// included by the code that needs it:
//   QuillmarTransports.h      building a connection of one's own
//   QuillmarPlatform.h        configuration, names, the system log
//   rtl/Published.h           defining published classes, Reflect()
//   rtl/Reflection.h          reflected views (TReflected, IReflector)
//   rtl/FormText.h, Filer.h   components as form text
//   rtl/Collection.h, Controls.h, Graphics.h, Streams.h
//                             collections, controls, fonts, streams
//   rtl/FormatSettings.h      reading or changing the locale conventions
//   <chrono>                  calendars, time zones, chrono's streams: only
//                             the durations, time points and clocks come
#pragma once

#include <quillmar/QuillmarConnection.h>
#include <quillmar/QuillmarDestination.h>
#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarManager.h>
#include <quillmar/QuillmarMessage.h>
#include <quillmar/rtl/Colors.h>
#include <quillmar/rtl/Convert.h>
#include <quillmar/rtl/DateTime.h>
