// TQuillmarLogger's object sends: the cores behind ObjectSends.inc.
#include "QuillmarSendText.h"
#include "logger/ObjectProperties.h"

#include <quillmar/QuillmarLogger.h>
#include <quillmar/rtl/Collection.h>
#include <quillmar/rtl/FormText.h>
#include <quillmar/rtl/Published.h>

#include <string>
#include <vector>

namespace quillmar {

namespace {

// "%d - %s|%s": the item's entries joined by ";", each quoted where a
// reader of delimited text would otherwise split it.
void AppendItemLine(std::string& Out, int Index, std::string_view DisplayName,
                    const detail::TDetailLines& Entries) {
  detail::AppendDecimal(Out, Index);
  Out += " - ";
  Out += DisplayName;
  Out += '|';
  const std::size_t count = Entries.Count();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view entry = Entries.Line(i);
    if (i > 0) Out += ';';
    // An entry is quoted when it holds a quote, a semicolon or a byte from 1 to 32 (space
    // included). The only entry is also quoted when it is empty, so one empty entry shows as ""
    // and differs from an item with no entries.
    const bool quote = (count == 1 && entry.empty()) ||
                       std::any_of(entry.begin(), entry.end(), [](char c) {
                         const auto u = static_cast<unsigned char>(c);
                         return c == '"' || c == ';' || (u >= 1 && u <= 32);
                       });
    if (!quote) {
      Out += entry;
      continue;
    }
    Out += '"';
    // Quotes inside an entry are doubled, so say "hi" becomes "say ""hi""" in the output.
    for (const char c : entry) {
      Out += c;
      if (c == '"') Out += '"';
    }
    Out += '"';
  }
}

void AppendMsg(std::string& Out, std::string_view Prefix, std::string_view Msg,
               std::string_view Suffix) {
  Out += Prefix;
  Out += Msg;
  Out += Suffix;
}

}  // namespace

bool TQuillmarLogger::CheckObject(std::string_view Msg, const TReflected& Obj) {
  // Passes only a non-null object that has type information; otherwise it sends an error saying
  // which check failed and returns false.
  if (Obj && Obj.HasTypeInfo()) return true;
  detail::TSendText text;
  AppendMsg(text.Text(), "Send Data Error:  ", Msg, Obj ? ": Object has no RTTI" : ": Object is nil");
  SendTextMsg(qmmError, text.Text(), {});
  return false;
}

void TQuillmarLogger::SendObjectValue(std::int32_t MsgType, std::string_view Msg,
                                      const TReflected& Obj) {
  if (!CheckObject(Msg, Obj)) return;
  // Message types above qmmReserved go to the formatter path instead of the property listing.
  if (MsgType > qmmReserved) return SendObjectAsCustomData(MsgType, Msg, Obj);
  detail::TSendText details;
  detail::TDetailLines lines(details.Text());
  // The lines end up in details.Text(), because TDetailLines writes into the buffer it is given.
  detail::TPropertyLister(DateTimeFormat()).AddObjectProperties(Obj, {}, lines);
  InternalSend(MsgType, qmmObject, Msg, details.Text(), Obj.ClassName());
}

void TQuillmarLogger::SendObjectAsCustomData(std::int32_t Code, std::string_view Msg,
                                             const TReflected& Obj) {
  // A formatter sees one of our objects as that object; another host's
  // object arrives as its reflected view.
  if (const TObject* object = ReflectedTObject(Obj))
    SendFormatterData(qmmInfo, Code, Msg, TQuillmarFormatterData(object));
  else
    SendFormatterData(qmmInfo, Code, Msg, TQuillmarFormatterData(Obj));
}

void TQuillmarLogger::SendCollectionValue(std::int32_t MsgType, std::string_view Msg,
                                          const TReflected& Collection) {
  // A null collection is reported through CheckObject's "Object is nil" error.
  if (!Collection) {
    CheckObject(Msg, Collection);
    return;
  }
  const IReflector& r = *Collection.Reflector;
  detail::TSendText details;
  std::string& out = details.Text();
  // A single buffer holds each item's entries in turn.
  std::string entriesText;
  detail::TPropertyLister lister(DateTimeFormat());
  const int count = r.CollectionCount(Collection.Object);
  for (int i = 0; i < count; ++i) {
    const TReflected item = r.CollectionItem(Collection.Object, i);
    detail::TDetailLines entries(entriesText, true);
    if (item && item.HasTypeInfo()) {
      lister.AddObjectProperties(item, {}, entries);
    } else {
      // An item without type information still gets its line, with nothing after the "|".
      SendTextMsg(qmmError, "Send Data Error:  Object has no RTTI", {});
    }
    // A null item is written with an empty display name.
    AppendItemLine(out, i, item ? r.DisplayName(item.Object) : std::string(), entries);
    out += "\r\n";
  }
  InternalSend(MsgType, qmmCollection, Msg, out, Collection.ClassName());
}

void TQuillmarLogger::SendPropertyValue(std::int32_t MsgType, std::string_view Msg,
                                        const TReflected& Obj, std::string_view PropName) {
  if (!Obj) {
    CheckObject(Msg, Obj);
    return;
  }
  detail::TSendText text;
  std::string& out = text.Text();
  if (!Obj.HasTypeInfo()) {
    AppendMsg(out, "SendProperty Error: Object has no RTTI (", Msg, ")");
    SendTextMsg(qmmError, out, {});
    return;
  }
  // The sent text always starts with "Msg: ", followed by either the value or the reason there is
  // none.
  AppendMsg(out, {}, Msg, ": ");
  std::string_view typeName;
  const TPropInfo* prop = Obj.FindProperty(PropName);
  if (prop == nullptr) {
    AppendMsg(out, {}, PropName, " property does not exist or is not published.");
  } else if (!prop->Readable) {
    AppendMsg(out, {}, PropName, " is a write-only property.");
  } else if (prop->Kind == TTypeKind::tkClass) {
    // The referenced object goes out as an object message of its own.
    const TReflected sub = Obj.Reflector->GetObjectProp(Obj.Object, *prop);
    // The text built so far is dropped, and SendObjectValue reports a nil sub-object itself.
    SendObjectValue(qmmInfo, Msg, sub);
    return;
  } else if (prop->Kind != TTypeKind::tkUnknown && prop->Kind != TTypeKind::tkMethod) {
    typeName = prop->TypeName;
    detail::TPropertyLister(DateTimeFormat()).AppendPropertyValue(Obj, *prop, out);
  }
  SendTextMsg(MsgType, out, typeName);
}

void TQuillmarLogger::SendComponentText(std::string_view Msg, const TReflected& Component) {
  if (!Component) {
    CheckObject(Msg, Component);
    return;
  }
  const std::vector<std::string> lines = ComponentToText(Component);
  SendLines(qmmInfo, qmmComponentAsText, Msg, lines, Component.ClassName());
}

// The forms for our own objects: the header leaves reflecting them to here.
void TQuillmarLogger::SendObjectValue(std::int32_t MsgType, std::string_view Msg,
                                      const TObject* Obj) {
  // Each pointer form reflects its object and hands it to the TReflected form, which handles null.
  SendObjectValue(MsgType, Msg, Reflect(Obj));
}

void TQuillmarLogger::SendCollectionValue(std::int32_t MsgType, std::string_view Msg,
                                          const TCollection* Collection) {
  SendCollectionValue(MsgType, Msg, Reflect(Collection));
}

void TQuillmarLogger::SendPropertyValue(std::int32_t MsgType, std::string_view Msg,
                                        const TObject* Obj, std::string_view PropName) {
  SendPropertyValue(MsgType, Msg, Reflect(Obj), PropName);
}

void TQuillmarLogger::SendComponentText(std::string_view Msg, const TComponent* Component) {
  SendComponentText(Msg, Reflect(Component));
}

}  // namespace quillmar
