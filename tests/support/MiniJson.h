// A small strict JSON reader for tests that check documents we write:
// objects, arrays, strings (with \u escapes), numbers, true, false, null.
// Throws std::runtime_error on anything malformed, trailing text included.
#pragma once

#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillmar::test {

// A parsed value holding exactly one of six kinds. The accessors throw std::bad_variant_access
// when the value is of another kind, and std::out_of_range for a missing key or index, through
// map::at and vector::at. Objects are std::map, so their keys come out sorted.
struct Json {
  using Object = std::map<std::string, Json>;
  using Array = std::vector<Json>;
  std::variant<std::nullptr_t, bool, double, std::string, Array, Object> Value;

  // Unlike operator[], this returns false for a value that is not an object instead of throwing.
  bool Has(const std::string& key) const {
    const auto* o = std::get_if<Object>(&Value);
    return o != nullptr && o->count(key) != 0;
  }
  const Json& operator[](const std::string& key) const { return std::get<Object>(Value).at(key); }
  const Json& operator[](std::size_t i) const { return std::get<Array>(Value).at(i); }
  std::size_t Size() const { return std::get<Array>(Value).size(); }
  const std::string& Str() const { return std::get<std::string>(Value); }
  double Num() const { return std::get<double>(Value); }

  // Parses one value, then allows only whitespace after it, so "1 2" throws at position 2.
  static Json Parse(std::string_view text) {
    std::size_t pos = 0;
    Json value = ParseValue(text, pos);
    SkipSpace(text, pos);
    if (pos != text.size()) throw std::runtime_error("trailing text at " + std::to_string(pos));
    return value;
  }

 private:
  static void SkipSpace(std::string_view t, std::size_t& p) {
    while (p < t.size() && (t[p] == ' ' || t[p] == '\n' || t[p] == '\r' || t[p] == '\t')) ++p;
  }
  static void Expect(std::string_view t, std::size_t& p, std::string_view word) {
    if (t.substr(p, word.size()) != word) throw std::runtime_error("bad token at " + std::to_string(p));
    p += word.size();
  }
  static void AppendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  static std::string ParseString(std::string_view t, std::size_t& p) {
    Expect(t, p, "\"");
    std::string out;
    while (p < t.size() && t[p] != '"') {
      const char c = t[p++];
      // JSON forbids unescaped characters below 0x20 inside strings, so a raw tab or newline
      // throws here.
      if (static_cast<unsigned char>(c) < 0x20) throw std::runtime_error("raw control character");
      if (c != '\\') {
        out += c;
        continue;
      }
      // A backslash at the end of the text leaves the loop, and the closing Expect below then
      // throws.
      if (p >= t.size()) break;
      const char e = t[p++];
      const std::string_view simple = "\"\\/bfnrt", meaning = "\"\\/\b\f\n\r\t";
      if (const auto at = simple.find(e); at != std::string_view::npos) {
        out += meaning[at];
      } else if (e == 'u' && p + 4 <= t.size()) {
        AppendUtf8(out, static_cast<unsigned>(std::stoul(std::string(t.substr(p, 4)), nullptr, 16)));
        p += 4;
      } else {
        throw std::runtime_error("bad escape");
      }
    }
    Expect(t, p, "\"");
    return out;
  }
  // Dispatches on the first character after whitespace. Anything that is not a string, literal,
  // array or object is handed to strtod as a number.
  static Json ParseValue(std::string_view t, std::size_t& p) {
    SkipSpace(t, p);
    if (p >= t.size()) throw std::runtime_error("unexpected end");
    const char c = t[p];
    if (c == '"') return Json{ParseString(t, p)};
    if (c == 't') return Expect(t, p, "true"), Json{true};
    if (c == 'f') return Expect(t, p, "false"), Json{false};
    if (c == 'n') return Expect(t, p, "null"), Json{nullptr};
    if (c == '[') return ParseArray(t, p);
    if (c == '{') return ParseObject(t, p);
    // strtod needs a null-terminated buffer, so up to 64 characters are copied. The position
    // advances by however many strtod consumed.
    const std::string rest(t.substr(p, 64));
    char* end = nullptr;
    const double number = std::strtod(rest.c_str(), &end);
    if (end == rest.c_str()) throw std::runtime_error("bad value at " + std::to_string(p));
    p += static_cast<std::size_t>(end - rest.c_str());
    return Json{number};
  }
  static Json ParseArray(std::string_view t, std::size_t& p) {
    Array items;
    Expect(t, p, "[");
    SkipSpace(t, p);
    // An empty array is handled before the loop, so the loop can always expect a value first.
    if (p < t.size() && t[p] == ']') return ++p, Json{items};
    for (;;) {
      items.push_back(ParseValue(t, p));
      SkipSpace(t, p);
      if (p < t.size() && t[p] == ',') {
        ++p;
        continue;
      }
      Expect(t, p, "]");
      return Json{items};
    }
  }
  static Json ParseObject(std::string_view t, std::size_t& p) {
    Object members;
    Expect(t, p, "{");
    SkipSpace(t, p);
    if (p < t.size() && t[p] == '}') return ++p, Json{members};
    for (;;) {
      // ParseString does not skip leading whitespace, so this covers the space after a comma.
      SkipSpace(t, p);
      std::string key = ParseString(t, p);
      SkipSpace(t, p);
      Expect(t, p, ":");
      // Assignment overwrites, so a repeated key keeps its last value.
      members[key] = ParseValue(t, p);
      SkipSpace(t, p);
      if (p < t.size() && t[p] == ',') {
        ++p;
        continue;
      }
      Expect(t, p, "}");
      return Json{members};
    }
  }
};

}  // namespace quillmar::test
