/*
 * Converts between a TQuillmarMessage and the view-only TMessageFields in both directions.
 * FieldsOf reads each accessor into the struct, and CopyFields writes each member back through the
 * matching setter, so a field added to the struct must be added to both functions.
 */
#include "MessageFields.h"

namespace quillmar::dispatcher {

TMessageFields FieldsOf(const TQuillmarMessage& Msg) {
  TMessageFields f;
  f.MsgType = Msg.MsgType();
  f.MsgContent = Msg.MsgContent();
  f.DispatchID = Msg.DispatchID();
  f.MsgText = Msg.MsgText();
  f.Details = Msg.Details();
  // TimeStamp, ProcessID and the two colours are held by value, so only the string members depend
  // on Msg staying unchanged.
  f.TimeStamp = Msg.TimeStamp();
  f.ProcessID = Msg.ProcessID();
  f.ThreadName = Msg.ThreadName();
  f.AppName = Msg.AppName();
  f.ComputerName = Msg.ComputerName();
  f.TypeName = Msg.TypeName();
  f.Category = Msg.Category();
  f.CategoryColor = Msg.CategoryColor();
  f.CategoryFontColor = Msg.CategoryFontColor();
  return f;
}

void CopyFields(const TMessageFields& Fields, TQuillmarMessage& Msg) {
  Msg.SetMsgType(Fields.MsgType);  // a type code already: stored as it is
  Msg.SetMsgContent(Fields.MsgContent);
  Msg.SetDispatchID(Fields.DispatchID);
  Msg.SetMsgText(Fields.MsgText);
  Msg.SetDetails(Fields.Details);
  Msg.SetTimeStamp(Fields.TimeStamp);
  Msg.SetProcessID(Fields.ProcessID);
  Msg.SetThreadName(Fields.ThreadName);
  Msg.SetAppName(Fields.AppName);
  Msg.SetComputerName(Fields.ComputerName);
  Msg.SetTypeName(Fields.TypeName);
  Msg.SetCategory(Fields.Category);
  Msg.SetCategoryColor(Fields.CategoryColor);
  Msg.SetCategoryFontColor(Fields.CategoryFontColor);
}

}  // namespace quillmar::dispatcher
