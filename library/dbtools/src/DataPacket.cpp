// Reading XML data packets: field definitions from METADATA, values from the
// attributes of each ROW. Everything that does not fit is an error naming
// the file and line, never a silently empty table.
#include <quillmar/dbtools/QuillmarDBTools.h>

#include <quillmar/rtl/DateTime.h>
#include <quillmar/rtl/StrUtils.h>

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <system_error>

namespace quillmar::dbtools {
namespace {

// Carries the packet text and the name of its source, so every failure can report both; both Fail
// overloads always throw.
struct TPacketReader {
  std::string_view Xml;
  std::string_view Source;

  [[noreturn]] void Fail(std::ptrdiff_t Offset, const std::string& What) const {
    std::string msg(Source);
    msg += ": malformed data packet";
    if (Offset >= 0 && static_cast<std::size_t>(Offset) <= Xml.size()) {
      const auto line = 1 + std::count(Xml.begin(), Xml.begin() + Offset, '\n');
      msg += " (line " + std::to_string(line) + ")";
    }
    throw EDatabaseError(msg + ": " + What);
  }
  // offset_debug gives the node's offset in the parsed buffer, or -1 when it is unknown, which the
  // other overload then leaves out.
  [[noreturn]] void Fail(const pugi::xml_node& Node, const std::string& What) const {
    Fail(Node.offset_debug(), What);
  }
};

struct TTypeName {
  const char* Name;
  TFieldType Type;
};
// Maps the fieldtype attribute to a field type by an exact, case-sensitive match. ftBlob has no
// entry, so a packet cannot declare it, and TypeNameOf reports it as "?".
constexpr TTypeName kTypes[] = {
    {"string", TFieldType::ftString},   {"i4", TFieldType::ftInteger},
    {"i8", TFieldType::ftLargeint},     {"r8", TFieldType::ftFloat},
    {"money", TFieldType::ftCurrency},  {"boolean", TFieldType::ftBoolean},
    {"date", TFieldType::ftDate},       {"dateTime", TFieldType::ftDateTime},
};

// Succeeds only when from_chars consumes all of a non-empty text: "12" passes, while "12x", " 12",
// "+12" and "" fail, and so do values out of T's range.
template <class T>
bool ParseWhole(std::string_view Text, T& Value) {
  const char* end = Text.data() + Text.size();
  const auto [ptr, ec] = std::from_chars(Text.data(), end, Value);
  return ec == std::errc() && ptr == end && !Text.empty();
}

// A decimal with up to four places, as ten-thousandths.
bool ParseMoney(std::string_view Text, Currency& Value) {
  // For "-12.5" the sign is taken off, leaving units "12" and fraction "5"; the loop scales 5 to
  // 5000, giving 125000 ten-thousandths, which is then negated.
  const bool negative = !Text.empty() && Text.front() == '-';
  if (negative) Text.remove_prefix(1);
  const auto dot = Text.find('.');
  std::string_view units = Text.substr(0, dot);
  std::string_view fraction = dot == std::string_view::npos ? "" : Text.substr(dot + 1);
  // A trailing dot ("3.") or more than four places fails; "3" has no dot and an empty fraction,
  // and is accepted.
  if (fraction.size() > 4 || (dot != std::string_view::npos && fraction.empty())) return false;
  std::int64_t whole = 0;
  std::int64_t part = 0;
  // The front() checks reject a second sign, as in "--1" or "1.-5", which from_chars would accept
  // as a negative number. ".5" fails because the units are empty.
  if (!ParseWhole(units, whole) || units.front() == '-' ||
      (!fraction.empty() && (!ParseWhole(fraction, part) || fraction.front() == '-')))
    return false;
  for (std::size_t i = fraction.size(); i < 4; ++i) part *= 10;
  std::int64_t total = 0;
  // A value too large for 64 bits once scaled fails the parse instead of wrapping.
  if (__builtin_mul_overflow(whole, 10000, &total) || __builtin_add_overflow(total, part, &total))
    return false;
  Value = Currency(negative ? -total : total);
  return true;
}

// Takes exactly eight digits, year then month then day; TryEncodeDate rejects a month or day that
// does not exist.
bool ParseDate(std::string_view Text, TDateTime& Value) {
  int y = 0, m = 0, d = 0;
  return Text.size() == 8 && ParseWhole(Text.substr(0, 4), y) && ParseWhole(Text.substr(4, 2), m) &&
         ParseWhole(Text.substr(6, 2), d) && TryEncodeDate(y, m, d, Value);
}

// Takes 17 characters: the eight-digit date, 'T', then hh:mm:ss. The separators at positions 8, 11
// and 14 are checked first, so any other layout fails.
bool ParseDateTime(std::string_view Text, TDateTime& Value) {
  TDateTime date, time;
  int h = 0, n = 0, s = 0;
  if (Text.size() != 17 || Text[8] != 'T' || Text[11] != ':' || Text[14] != ':') return false;
  if (!ParseDate(Text.substr(0, 8), date) || !ParseWhole(Text.substr(9, 2), h) ||
      !ParseWhole(Text.substr(12, 2), n) || !ParseWhole(Text.substr(15, 2), s) ||
      !TryEncodeTime(h, n, s, 0, time))
    return false;
  // Date and time are joined by adding their two values.
  Value = TDateTime(date.Value + time.Value);
  return true;
}

template <class T>
bool ReadNumber(std::string_view Text, Variant& Value) {
  T number{};
  if (!ParseWhole(Text, number)) return false;
  Value = number;
  return true;
}

// False means the text does not fit the type, and the caller reports it. Strings are taken as they
// are, booleans accept TRUE or FALSE in any case, and ftBlob fails.
bool ParseValue(TFieldType Type, std::string_view Text, Variant& Value) {
  switch (Type) {
    case TFieldType::ftString: Value = Variant(Text); return true;
    case TFieldType::ftInteger: return ReadNumber<std::int32_t>(Text, Value);
    case TFieldType::ftLargeint: return ReadNumber<std::int64_t>(Text, Value);
    case TFieldType::ftFloat: return ReadNumber<double>(Text, Value);
    case TFieldType::ftCurrency: {
      Currency money;
      if (!ParseMoney(Text, money)) return false;
      Value = money;
      return true;
    }
    case TFieldType::ftBoolean:
      if (!SameText(Text, "TRUE") && !SameText(Text, "FALSE")) return false;
      Value = SameText(Text, "TRUE");
      return true;
    case TFieldType::ftDate:
    case TFieldType::ftDateTime: {
      TDateTime when;
      if (!(Type == TFieldType::ftDate ? ParseDate(Text, when) : ParseDateTime(Text, when)))
        return false;
      Value = when;
      return true;
    }
    case TFieldType::ftBlob: break;
  }
  return false;
}

// Only used in error messages; types missing from kTypes show as "?".
const char* TypeNameOf(TFieldType Type) {
  for (const TTypeName& t : kTypes)
    if (t.Type == Type) return t.Name;
  return "?";
}

// Text and comment children are skipped. Any other element, a missing attrname, a name repeated
// ignoring case, or a fieldtype missing from kTypes stops the whole read.
void ReadFields(const TPacketReader& Reader, const pugi::xml_node& Fields, TDataTable& Table) {
  for (const pugi::xml_node& field : Fields.children()) {
    if (field.type() != pugi::node_element) continue;
    if (std::strcmp(field.name(), "FIELD") != 0)
      Reader.Fail(field, std::string("unexpected element <") + field.name() + "> in FIELDS");
    TFieldDef def;
    def.Name = field.attribute("attrname").value();
    if (def.Name.empty()) Reader.Fail(field, "a FIELD without attrname");
    for (const TFieldDef& other : Table.Fields)
      if (SameText(other.Name, def.Name)) Reader.Fail(field, "field " + def.Name + " defined twice");
    const std::string type = field.attribute("fieldtype").value();
    const TTypeName* known = nullptr;
    for (const TTypeName& t : kTypes)
      if (type == t.Name) known = &t;
    if (known == nullptr)
      Reader.Fail(field, "field " + def.Name + " has the unknown fieldtype \"" + type + "\"");
    def.DataType = known->Type;
    // A missing DisplayLabel gives an empty label, which TField::DisplayName replaces with the
    // field name.
    def.DisplayLabel = field.attribute("DisplayLabel").value();
    Table.Fields.push_back(std::move(def));
  }
}

// Every value starts as Null, so a field a ROW leaves out reads as null. Attribute names are
// matched case-sensitively here, unlike the case-blind duplicate check in ReadFields, so a name
// differing only in case is rejected.
void ReadRow(const TPacketReader& Reader, const pugi::xml_node& Row, TDataTable& Table) {
  std::vector<Variant> values(Table.Fields.size(), Null());
  for (const pugi::xml_attribute& attr : Row.attributes()) {
    std::size_t i = 0;
    while (i < Table.Fields.size() && Table.Fields[i].Name != attr.name()) ++i;
    if (i == Table.Fields.size())
      Reader.Fail(Row, std::string("ROW has the attribute ") + attr.name() + ", which names no field");
    if (!ParseValue(Table.Fields[i].DataType, attr.value(), values[i]))
      Reader.Fail(Row, std::string("\"") + attr.value() + "\" is not a valid " +
                           TypeNameOf(Table.Fields[i].DataType) + " value for field " +
                           Table.Fields[i].Name);
  }
  // Each row holds exactly one value per field, in field order.
  Table.Rows.push_back(std::move(values));
}

}  // namespace

// Parses, checks the root, reads the fields and then the rows. A table is returned only when all
// of it is valid; an empty ROWDATA gives fields and no rows.
std::shared_ptr<const TDataTable> ReadDataPacket(std::string_view Xml, std::string_view Source) {
  const TPacketReader reader{Xml, Source};
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(Xml.data(), Xml.size());
  if (!parsed) reader.Fail(parsed.offset, parsed.description());
  const pugi::xml_node root = doc.document_element();
  if (std::strcmp(root.name(), "DATAPACKET") != 0)
    reader.Fail(root, std::string("the root element is <") + root.name() + ">, not <DATAPACKET>");
  // child() on a missing METADATA yields an empty node whose child() is empty too, so this one
  // check covers both levels.
  const pugi::xml_node fields = root.child("METADATA").child("FIELDS");
  if (!fields) reader.Fail(root, "no METADATA/FIELDS element");
  auto table = std::make_shared<TDataTable>();
  ReadFields(reader, fields, *table);
  // A FIELDS element can exist and still hold no FIELD; such a table is refused.
  if (table->Fields.empty()) reader.Fail(fields, "FIELDS defines no field");
  const pugi::xml_node rows = root.child("ROWDATA");
  if (!rows) reader.Fail(root, "no ROWDATA element");
  for (const pugi::xml_node& row : rows.children()) {
    if (row.type() != pugi::node_element) continue;
    if (std::strcmp(row.name(), "ROW") != 0)
      reader.Fail(row, std::string("unexpected element <") + row.name() + "> in ROWDATA");
    ReadRow(reader, row, *table);
  }
  return table;
}

}  // namespace quillmar::dbtools
