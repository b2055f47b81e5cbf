// The two servers the transport benchmarks send into, both started for the
// run: QMDispatcher and the minimal stub, each on a local socket and a
// loopback port; and a connection of either transport to either.
#pragma once

#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarTransports.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "BenchDispatcher.h"
#include "StubDispatcher.h"

namespace quillmar::bench {

enum TTarget { Stub, Dispatcher };
enum TTransport { Local, Tcp };

inline test::DispatcherHarness* gDispatcher = nullptr;
inline TStubDispatcher* gStub = nullptr;

inline std::unique_ptr<TQuillmarConnection> MakeConnection(TTarget Target, TTransport Transport) {
  if (Transport == Tcp)
    return std::make_unique<TQuillmarTcpConnection>(
        "127.0.0.1", Target == Stub ? gStub->Port() : gDispatcher->Port());
  ::setenv("QUILLMAR_DISPATCHER_SOCKET",
           (Target == Stub ? gStub->SocketPath() : gDispatcher->SocketPath()).c_str(), 1);
  return std::make_unique<TQuillmarCopyDataConnection>();
}

// The line the benchmarks send.
inline constexpr std::string_view kNote = "Order 10248 shipped to Reims";

// Gives Logger a connection to Target, pipelined or not, and sends one note
// through it (linking up and registering). Null when no dispatcher answers.
inline TQuillmarConnection* Connect(TQuillmarLogger& Logger, TTarget Target, TTransport Transport,
                                    bool Pipelined) {
  auto connection = MakeConnection(Target, Transport);
  TQuillmarConnection* link = connection.get();
  link->SetPipelined(Pipelined);
  Logger.SetCategory("Orders");
  Logger.UseConnection(std::move(connection));
  Logger.SendNote(kNote);
  return link->Flush() && Logger.Enabled() ? link : nullptr;
}

// RunWithDispatcher with the stub beside it; Setup, when given, runs first.
inline int RunWithStubAndDispatcher(const char* Program, int argc, char** argv,
                                    TSummaryReporter::TSummary Summary,
                                    void (*Setup)() = nullptr) {
  return RunWithDispatcher(
      Program, argc, argv, std::move(Summary),
      [Setup](test::DispatcherHarness& Dispatcher, const std::string& Folder) {
        gDispatcher = &Dispatcher;
        auto stub = std::make_unique<TStubDispatcher>(Folder + "/stub.sock");
        gStub = stub.get();
        if (Setup) Setup();
        return stub;
      });
}

}  // namespace quillmar::bench
