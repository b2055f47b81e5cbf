#include "QuillmarSendText.h"

namespace quillmar::detail {
namespace {

// Set once the thread's buffer has been destroyed at thread exit, so that a
// thread_local or static destructor that still logs gets a string of its own.
constinit thread_local bool tBufferGone = false;
constinit thread_local bool tBufferInUse = false;

struct TThreadBuffer {
  std::string Text;
  ~TThreadBuffer() { tBufferGone = true; }
};
thread_local TThreadBuffer tBuffer;

// A buffer that once held a huge text gives its memory back.
constexpr std::size_t kKeptCapacity = 64 * 1024;

}  // namespace

TSendText::TSendText() noexcept : FText(&FOwn) {
  if (tBufferInUse || tBufferGone) return;
  tBufferInUse = true;
  FShared = true;
  FText = &tBuffer.Text;
  FText->clear();
}

TSendText::~TSendText() {
  if (!FShared) return;
  if (FText->capacity() > kKeptCapacity) std::string().swap(*FText);
  tBufferInUse = false;
}

}  // namespace quillmar::detail
