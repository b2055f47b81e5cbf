// Reads an OTLP/HTTP JSON logs body the way a collector would, failing on
// anything out of shape, and flattens it to one row per log record.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/MiniJson.h"

namespace quillmar::test {

// One log record flattened. Resource holds the attributes of the enclosing resourceLogs entry,
// copied into every row under it.
struct OtlpRecord {
  std::map<std::string, std::string> Resource;    // attribute key to value
  std::map<std::string, std::string> Attributes;  // int values as their digits
  int SeverityNumber = 0;
  std::string SeverityText;
  std::string Body;
  std::string TimeUnixNano;  // "" when absent
  std::string ObservedTimeUnixNano;
};

namespace otlp_detail {

// Reads an array of {key, value} pairs. stringValue wins when both kinds are present. intValue is
// read with Str, so an int must arrive as a JSON string: {"key":"pid","value":{"intValue":"42"}}
// gives pid -> "42", while a bare number throws. Repeated keys keep the last value.
inline std::map<std::string, std::string> ReadAttributes(const Json& list) {
  std::map<std::string, std::string> out;
  for (std::size_t i = 0; i < list.Size(); ++i) {
    const Json& value = list[i]["value"];
    const bool isString = value.Has("stringValue");
    if (!isString && !value.Has("intValue")) throw std::runtime_error("attribute without value");
    out[list[i]["key"].Str()] = isString ? value["stringValue"].Str() : value["intValue"].Str();
  }
  return out;
}

}  // namespace otlp_detail

// Every field other than timeUnixNano must be present with the right kind. A missing one throws
// std::out_of_range, and a wrong kind throws std::bad_variant_access.
inline std::vector<OtlpRecord> ReadOtlpLogs(const std::string& Body) {
  const Json doc = Json::Parse(Body);
  std::vector<OtlpRecord> out;
  const Json& resources = doc["resourceLogs"];
  for (std::size_t r = 0; r < resources.Size(); ++r) {
    const auto resource = otlp_detail::ReadAttributes(resources[r]["resource"]["attributes"]);
    const Json& scopes = resources[r]["scopeLogs"];
    for (std::size_t s = 0; s < scopes.Size(); ++s) {
      // An empty scope name is refused; a missing one throws through operator[].
      if (scopes[s]["scope"]["name"].Str().empty()) throw std::runtime_error("unnamed scope");
      const Json& records = scopes[s]["logRecords"];
      for (std::size_t i = 0; i < records.Size(); ++i) {
        const Json& rec = records[i];
        OtlpRecord row;
        row.Resource = resource;
        row.Attributes = otlp_detail::ReadAttributes(rec["attributes"]);
        // Json keeps all numbers as double, so the severity is truncated to int here.
        row.SeverityNumber = static_cast<int>(rec["severityNumber"].Num());
        row.SeverityText = rec["severityText"].Str();
        row.Body = rec["body"]["stringValue"].Str();
        if (rec.Has("timeUnixNano")) row.TimeUnixNano = rec["timeUnixNano"].Str();
        row.ObservedTimeUnixNano = rec["observedTimeUnixNano"].Str();
        out.push_back(std::move(row));
      }
    }
  }
  return out;
}

}  // namespace quillmar::test
