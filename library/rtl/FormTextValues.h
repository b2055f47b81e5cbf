// Value notations shared by the form writer and reader.
#pragma once

#include <quillmar/rtl/Filer.h>
#include <quillmar/rtl/Published.h>
#include <quillmar/rtl/Reflection.h>

#include <string>
#include <string_view>

namespace quillmar::detail {

// 'It''s'#9'ok': quoted runs, control characters as #nn.
void AppendFormString(std::string& Out, std::string_view Text);
// Shortest text that reads back as the same double, always with a "." or
// an exponent so that it reads back as a float.
void AppendFormFloat(std::string& Out, long double Value);
// A set's members, from the element type of SetInfo: "[fsBold, fsItalic]".
void AppendFormSet(std::string& Out, PTypeInfo SetInfo, std::int32_t Bits);
// The single-line notations of a filer value (not List or Binary).
void AppendFormValue(std::string& Out, const TFormValue& Value);

// Sets one published property of Obj from a value read on Line; raises
// EReadError for a value the property cannot take. A component reference
// is not set here: its name goes to FixupName, to be found once the whole
// text is read.
void ApplyFormValue(TObject& Obj, const TPublishedProp& P, const TFormValue& V, int Line,
                    std::string& FixupName);

}  // namespace quillmar::detail
