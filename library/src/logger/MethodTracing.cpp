// Method tracing: enter and exit messages. A form given no object goes on
// through the one-argument form's virtual slot, and a result form through
// the two-argument form's, so a logger class that overrides those slots sees
// those traces; a form given an object sends its message itself.
#include <quillmar/QuillmarLogger.h>

#include <string>

namespace quillmar {
namespace {

// "Class( Name ).Method" for a named component, else "Class.Method".
std::string QualifiedMethodName(const TObject& Obj, std::string_view MethodName) {
  std::string text = Obj.ClassName();
  const auto* component = dynamic_cast<const TComponent*>(&Obj);
  if (component != nullptr && !component->Name().empty())
    text.append("( ").append(component->Name()).append(" )");
  text += '.';
  text += MethodName;
  return text;
}

std::string MethodResultText(std::string_view MethodName, const Variant& Result) {
  std::string text(MethodName);
  text += " = ";
  text += VarToStr(Result);
  return text;
}

}  // namespace

void TQuillmarLogger::SendObjectMethod(std::int32_t MsgType, const TObject& Obj,
                                       std::string_view MethodName) {
  SendTextMsg(MsgType, QualifiedMethodName(Obj, MethodName), Obj.ClassName());
}

void TQuillmarLogger::EnterMethod(std::string_view MethodName) {
  if (SendAllowed()) SendTextMsg(qmmEnterMethod, MethodName, {});
}

void TQuillmarLogger::EnterMethod(const TObject* Obj, std::string_view MethodName) {
  if (!SendAllowed()) return;
  if (Obj == nullptr) return EnterMethod(MethodName);
  SendObjectMethod(qmmEnterMethod, *Obj, MethodName);
}

void TQuillmarLogger::ExitMethod(std::string_view MethodName) {
  if (SendAllowed()) SendTextMsg(qmmExitMethod, MethodName, {});
}

void TQuillmarLogger::ExitMethod(const TObject* Obj, std::string_view MethodName) {
  if (!SendAllowed()) return;
  if (Obj == nullptr) return ExitMethod(MethodName);
  SendObjectMethod(qmmExitMethod, *Obj, MethodName);
}

void TQuillmarLogger::ExitMethod(const TObject* Obj, std::string_view MethodName,
                                 const Variant& Result) {
  if (SendAllowed()) ExitMethod(Obj, MethodResultText(MethodName, Result));
}

void TQuillmarLogger::ExitMethodCollapse(std::string_view MethodName) {
  if (SendAllowed()) SendTextMsg(qmmExitMethodCollapse, MethodName, {});
}

void TQuillmarLogger::ExitMethodCollapse(const TObject* Obj, std::string_view MethodName) {
  if (!SendAllowed()) return;
  if (Obj == nullptr) return ExitMethodCollapse(MethodName);
  SendObjectMethod(qmmExitMethodCollapse, *Obj, MethodName);
}

void TQuillmarLogger::ExitMethodCollapse(const TObject* Obj, std::string_view MethodName,
                                         const Variant& Result) {
  if (SendAllowed()) ExitMethodCollapse(Obj, MethodResultText(MethodName, Result));
}

}  // namespace quillmar
