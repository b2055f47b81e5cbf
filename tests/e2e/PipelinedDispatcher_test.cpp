// A pipelined connection against the real QMDispatcher, over both
// transports: every message shown on its view once, in order.
#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarTransports.h>

#include "support/DispatcherHarness.h"
#include "support/FakeDispatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quillmar {
namespace {

using namespace std::chrono_literals;
using test::DispatcherHarness;

// Each test runs twice: a true parameter gives a TCP connection to the harness's port, false gives
// the local copy-data connection.
class PipelinedDispatcherTest : public ::testing::TestWithParam<bool> {
 protected:
  // The harness must be ready before the environment variable is set, because the socket path it
  // names comes from the running dispatcher.
  void SetUp() override {
    dispatcher_ = std::make_unique<DispatcherHarness>(folder_.Path());
    ASSERT_TRUE(dispatcher_->Ready()) << dispatcher_->Reports();
    socket_ = std::make_unique<test::ScopedEnv>("QUILLMAR_DISPATCHER_SOCKET",
                                                dispatcher_->SocketPath());
  }

  // A logger with a pipelined connection; Connection is set to it.
  std::unique_ptr<TQuillmarLogger> PipelinedLogger(TQuillmarConnection*& Connection) {
    std::unique_ptr<TQuillmarConnection> connection;
    if (GetParam())
      connection = std::make_unique<TQuillmarTcpConnection>("127.0.0.1", dispatcher_->Port());
    else
      connection = std::make_unique<TQuillmarCopyDataConnection>();
    // Pipelining is switched on before the logger takes ownership, and Connection keeps a raw
    // pointer that is only usable while the logger still holds the connection.
    connection->SetPipelined(true);
    Connection = connection.get();
    auto logger = std::make_unique<TQuillmarLogger>();
    logger->UseConnection(std::move(connection));
    return logger;
  }

  // Declared first, the folder is built before the dispatcher and outlives it, since members are
  // destroyed in reverse order.
  test::ScratchFolder folder_;
  std::unique_ptr<DispatcherHarness> dispatcher_;
  std::unique_ptr<test::ScopedEnv> socket_;
};

TEST_P(PipelinedDispatcherTest, EveryMessageIsShownOnceInOrder) {
  TQuillmarConnection* connection = nullptr;
  auto logger = PipelinedLogger(connection);
  constexpr int kCount = 400;
  for (int i = 0; i < kCount; ++i) logger->SendNote("p" + std::to_string(i) + ".");
  // The connection is flushed before the logger's state is read, so that enabled still holds with
  // every pipelined send done.
  ASSERT_TRUE(connection->Flush(30s));
  ASSERT_TRUE(logger->Enabled());
  ASSERT_TRUE(dispatcher_->WaitForViewer("p" + std::to_string(kCount - 1) + "."));
  const std::string view = dispatcher_->Viewer();
  // Each text is searched for from the previous hit, which proves the order, and searched again
  // past its own hit, which proves it appears once. The trailing dot keeps "p1." from matching
  // inside "p10." or "p11.".
  std::size_t at = 0;
  for (int i = 0; i < kCount; ++i) {
    const std::string text = "p" + std::to_string(i) + ".";
    const std::size_t found = view.find(text, at);
    ASSERT_NE(found, std::string::npos) << text << " missing or out of order";
    EXPECT_EQ(view.find(text, found + 1), std::string::npos) << text << " shown twice";
    at = found;
  }
}

INSTANTIATE_TEST_SUITE_P(Both, PipelinedDispatcherTest, ::testing::Bool(),
                         [](const auto& Info) { return Info.param ? "Tcp" : "Local"; });

}  // namespace
}  // namespace quillmar
