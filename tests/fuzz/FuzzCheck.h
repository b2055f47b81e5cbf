// What a fuzz target does when a property fails: abort, so that libFuzzer
// keeps the input as a crash.
#pragma once

#include <cstdlib>

namespace quillmar::fuzz {

inline void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace quillmar::fuzz
