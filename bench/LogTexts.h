// Message texts for the dispatcher benches: built before the measurement,
// each unlike the one before and of varied length, as a program's log is.
// A bench that sent one text again and again would let a dispatcher that
// keeps what it read last look faster than it is.
#pragma once

#include <cstddef>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace quillmar::bench {

class TLogTexts {
 public:
  TLogTexts() {
    static constexpr const char* kForms[] = {
        "order %u shipped to the warehouse in aisle %u",
        "user %u signed in from terminal %u",
        "cache miss for key customer/%u/profile, loaded in %u us",
        "retrying upload of part %u after a timeout (attempt %u)",
        "invoice %u printed",
        "queue depth %u exceeds the soft limit of %u; throttling the producers for now",
    };
    constexpr std::size_t kCount = 4096;
    FTexts.reserve(kCount);
    char text[160];
    for (unsigned i = 0; i < kCount; ++i) {
      const char* form = kForms[i % std::size(kForms)];
      std::snprintf(text, sizeof(text), form, 4711 + i * 7919 % 100000, 3 + i * 31 % 997);
      FTexts.emplace_back(text);
    }
  }

  const char* Next() noexcept {
    const char* text = FTexts[FNext].c_str();
    FNext = (FNext + 1) % FTexts.size();
    return text;
  }

 private:
  std::vector<std::string> FTexts;
  std::size_t FNext = 0;
};

}  // namespace quillmar::bench
