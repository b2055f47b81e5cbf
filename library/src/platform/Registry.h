// The platform seam of the registry report: read-only keys of the
// settings store (dconf here). A key path uses "\" between its names,
// without a leading one: "Software\Example".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar::detail {

enum class TRegistryStore { User, System };

struct TRegistryValue {
  enum TKind { vkString, vkNumber, vkBinary, vkOther };
  TKind Kind = vkOther;
  std::string Text;           // vkString; vkOther: the value's text form
  std::int32_t Number = 0;    // vkNumber
  std::string Bytes;          // vkBinary
};

// One open key; closed when destroyed.
class TRegistryKey {
 public:
  virtual ~TRegistryKey() = default;
  virtual std::vector<std::string> ValueNames() = 0;
  virtual std::vector<std::string> SubKeyNames() = 0;
  // nullopt: no such value in this store.
  virtual std::optional<TRegistryValue> Value(const std::string& Name) = 0;
};

// Opens Path in Store; null when the key does not exist there.
std::unique_ptr<TRegistryKey> OpenRegistryKey(TRegistryStore Store, std::string_view Path);

}  // namespace quillmar::detail
