// The pipelined writer's count of answered frames, which benchmarks use to
// pair each send with its reply: every frame queued counts exactly once,
// even when a lost link makes the writer send it (and the registrations
// before it) again.
#include <quillmar/QuillmarTransports.h>

#include "QuillmarPipeline.h"
#include "support/FakeDispatcher.h"
#include "support/WiredLogger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace quillmar {
namespace {

using namespace std::chrono_literals;

std::atomic<std::size_t> gAnswered{0};

void CountAnswered(std::size_t Frames) noexcept { gAnswered += Frames; }

struct Case {
  const char* Name;
  bool LinkLostAfterEachReply;
};

const Case kCases[] = {
    {"one link", false},
    {"a new link after every reply", true},
};

TEST(PipelineAnsweredHook, CountsEachQueuedFrameOnceInAll) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name);
    test::FakeDispatcher fake(test::FakeDispatcher::Tcp);
    fake.SetCloseAfterReply(c.LinkLostAfterEachReply);
    auto connection = std::make_unique<TQuillmarTcpConnection>("127.0.0.1", fake.Port());
    TQuillmarConnection& link = *connection;
    connection->SetPipelined(true);
    test::TTestLogger logger;
    logger.UseConnection(std::move(connection));

    gAnswered = 0;
    detail::SetAnsweredHook(CountAnswered);
    constexpr int kMessages = 40;
    for (int i = 0; i < kMessages; ++i) ASSERT_NE(logger.SendText("m" + std::to_string(i)), 0);
    ASSERT_TRUE(link.Flush(10s));
    detail::SetAnsweredHook(nullptr);

    // The registration the first send queued, then each message.
    EXPECT_EQ(gAnswered.load(), std::size_t{kMessages + 1});
    if (c.LinkLostAfterEachReply) {
      EXPECT_GT(fake.FrameCount(), std::size_t{kMessages + 1});  // some did go out again
    }
  }
}

}  // namespace
}  // namespace quillmar
