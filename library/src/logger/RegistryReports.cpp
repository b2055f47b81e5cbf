// The registry report: one block of sorted, aligned value lines per key.
#include <quillmar/QuillmarLogger.h>

#include "platform/Registry.h"

#include <algorithm>
#include <string>
#include <vector>

namespace quillmar {
namespace {

using detail::TRegistryKey;
using detail::TRegistryValue;

// Indexes the table by the distance of RootKey from HKEY_CLASSES_ROOT, so the names must keep the
// order of consecutive root values. A root below HKEY_CLASSES_ROOT, or one past the seventh name,
// gives an empty name.
std::string_view RootKeyName(THKey RootKey) {
  static constexpr std::string_view kNames[] = {
      "HKEY_CLASSES_ROOT",     "HKEY_CURRENT_USER",   "HKEY_LOCAL_MACHINE", "HKEY_USERS",
      "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA"};
  const std::uint32_t index = RootKey - HKEY_CLASSES_ROOT;
  return RootKey >= HKEY_CLASSES_ROOT && index < std::size(kNames) ? kNames[index]
                                                                     : std::string_view();
}

// Only the current-user and local-machine roots map to a store. Every other root gives null, which
// SendRegistryKey reports as a key that does not exist.
std::unique_ptr<TRegistryKey> OpenKey(THKey RootKey, std::string_view Path) {
  if (RootKey == HKEY_CURRENT_USER) return OpenRegistryKey(detail::TRegistryStore::User, Path);
  if (RootKey == HKEY_LOCAL_MACHINE) return OpenRegistryKey(detail::TRegistryStore::System, Path);
  return nullptr;
}

// Characters, not bytes, so that names with accents line up too.
std::size_t TextWidth(std::string_view Text) {
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so a two-byte "é" counts
  // once.
  return static_cast<std::size_t>(
      std::count_if(Text.begin(), Text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

void SortWithoutCase(std::vector<std::string>& Names) {
  // Folds only ASCII A..Z and compares other bytes by their unsigned value. The stable sort keeps
  // names that differ only in case, such as "Path" and "PATH", in their given order.
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
  std::stable_sort(Names.begin(), Names.end(), [&](const std::string& A, const std::string& B) {
    return std::lexicographical_compare(
        A.begin(), A.end(), B.begin(), B.end(),
        [&](char x, char y) { return lower(x) < lower(y); });
  });
}

std::string ValueText(const std::optional<TRegistryValue>& Value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  if (!Value) return "Unknown Data Type";
  switch (Value->Kind) {
    case TRegistryValue::vkString:
    case TRegistryValue::vkOther:
      return Value->Text;
    case TRegistryValue::vkNumber: {
      const auto bits = static_cast<std::uint32_t>(Value->Number);
      std::string text = "0x";
      // Eight hex digits, top nibble first, so 255 prints as "0x000000FF (255)".
      for (int shift = 28; shift >= 0; shift -= 4) text += kDigits[(bits >> shift) & 0xF];
      return text + " (" + std::to_string(Value->Number) + ")";
    }
    case TRegistryValue::vkBinary: {
      std::string text;
      // Each byte gives two hex digits and a space, so bytes 0A FF give "0A FF " with a trailing
      // space, and no bytes give an empty text.
      for (const char c : Value->Bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
        text += ' ';
      }
      return text;
    }
  }
  return "Unknown Data Type";
}

// Gathers one key's lines, then its subkeys' lines depth first. FRootKey is kept so each subkey
// can be reopened by its full path.
class TRegistryDump {
 public:
  TRegistryDump(THKey RootKey, bool ProcessSubKeys)
      : FRootKey(RootKey), FProcessSubKeys(ProcessSubKeys) {}

  std::vector<std::string>& Lines() { return FLines; }

  // Takes the open key and closes it before its subkeys are opened, so
  // that each key is opened and closed once.
  void AddKey(const std::string& Path, std::unique_ptr<TRegistryKey> Key) {
    FLines.push_back("[" + Path + "]");
    std::vector<std::string> names = Key->ValueNames();
    SortWithoutCase(names);
    std::size_t width = 0;
    // Pads every name to the widest one, so "A" and "Long" become "A    = ..." and "Long = ...".
    for (const std::string& name : names) width = std::max(width, TextWidth(name));
    for (const std::string& name : names) {
      std::string line = name;
      line.append(width - TextWidth(name), ' ');
      FLines.push_back(line + " = " + ValueText(Key->Value(name)));
    }
    if (!FProcessSubKeys) return;
    std::vector<std::string> subKeys = Key->SubKeyNames();
    SortWithoutCase(subKeys);
    Key.reset();
    for (const std::string& subKey : subKeys) {
      // Each subkey block starts after an empty line. The empty line stays even when the subkey
      // then fails to open and is skipped.
      FLines.emplace_back();
      const std::string subPath = Path + "\\" + subKey;
      if (auto sub = OpenKey(FRootKey, subPath)) AddKey(subPath, std::move(sub));
    }
  }

 private:
  THKey FRootKey;
  bool FProcessSubKeys;
  std::vector<std::string> FLines;
};

}  // namespace

void TQuillmarLogger::SendRegistryKey(std::int32_t MsgType, THKey RootKey, std::string_view Key,
                                      bool ProcessSubKeys) {
  std::unique_ptr<TRegistryKey> key = OpenKey(RootKey, Key);
  if (!key) {
    SendTextMsg(qmmError, "SendRegistry Error: Key does not exist (" + std::string(Key) + ")", {});
    return;
  }
  TRegistryDump dump(RootKey, ProcessSubKeys);
  dump.AddKey(std::string(Key), std::move(key));
  // The title is the root name, a backslash, then Key. A root without a name leaves the title
  // starting with the backslash.
  SendLines(MsgType, qmmRegistry, std::string(RootKeyName(RootKey)) + "\\" + std::string(Key),
            dump.Lines(), "Registry Key");
}

}  // namespace quillmar
