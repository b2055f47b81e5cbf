// The property lines of an object, and the value texts of one property.
//
// The listing (for object and collection sends) and the property send
// format values by different tables; both live here so that the rules they
// share (colours, cursors, floats, strings) are said once.
#pragma once

#include <quillmar/rtl/Reflection.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillmar::detail {

// Lines kept in one buffer, each followed by CR LF: the details text as it
// is sent, with the line ends remembered for those who need single lines.
class TDetailLines {
 public:
  explicit TDetailLines(std::string& Buffer) : FText(Buffer) { FText.clear(); }
  // The buffer to append the current line to; EndLine closes it.
  std::string& Text() noexcept { return FText; }
  void EndLine();
  std::size_t Count() const noexcept { return FEnds.size(); }
  std::string_view Line(std::size_t Index) const noexcept;

 private:
  std::string& FText;
  std::vector<std::size_t> FEnds;  // offset just past each line's CR LF
};

class TPropertyLister {
 public:
  // DateTimeFormat: the logger's, for TDateTime values ("" = "c").
  explicit TPropertyLister(std::string_view DateTimeFormat) : FDateTimeFormat(DateTimeFormat) {}

  // Appends the lines of Obj, which carries type information, under Prefix
  // ("" at the top, "Font" below it).
  void AddObjectProperties(const TReflected& Obj, std::string_view Prefix, TDetailLines& Lines);

  // The property send's text of one property, which is readable and of a
  // kind other than class, unknown and method.
  void AppendPropertyValue(const TReflected& Obj, const TPropInfo& Prop, std::string& Out) const;

 private:
  void AddProperty(const TReflected& Obj, const TPropInfo& Prop, std::string_view Prefix,
                   TDetailLines& Lines);
  void AddSetLines(const TReflected& Obj, const TPropInfo& Prop, std::string_view Prefix,
                   TDetailLines& Lines);
  // Appends the line of a class property; returns the sub-object to expand.
  TReflected AppendObjectValue(const TReflected& Obj, const TPropInfo& Prop, std::string& Out);
  void AppendFloat(const TReflected& Obj, const TPropInfo& Prop, std::string& Out) const;
  void AppendVariant(const TReflected& Obj, const TPropInfo& Prop, std::string& Out) const;

  std::string_view FDateTimeFormat;
  std::vector<TReflected> FPath;  // the objects being expanded
};

// Appends Text with control characters as the logger's encoding writes them.
void AppendEncodedNonvisible(std::string& Out, std::string_view Text);

}  // namespace quillmar::detail
