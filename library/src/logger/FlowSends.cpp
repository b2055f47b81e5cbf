// The flow family: checkpoints, exception reports and the assertion handler.
// SendIf, the separators and Assert are one-line routes in FlowSends.inc.
#include "QuillmarAssertHandler.h"
#include "QuillmarSendText.h"
#include "platform/ModuleAddress.h"

#include <FormatNumber.h>

#include <quillmar/QuillmarLogger.h>
#include <quillmar/QuillmarManager.h>
#include <quillmar/rtl/Assert.h>
#include <quillmar/rtl/Exceptions.h>
#include <quillmar/rtl/Format.h>

#include <string>
#include <typeinfo>

namespace quillmar {
namespace {

// The design's limit, in UTF-16 units; "%.*s" counts them and never cuts a
// character in half.
constexpr int kMaxDescription = 1024;

// "Exception <class> in module <module> at <address>.\r\n<message>[.]\r\n".
std::string ExceptionDescription(const std::exception& E) {
  // The type information of the dynamic class lives in the module that
  // defines the class: the nearest thing to a code address C++ keeps.
  const detail::TModuleAddress where = detail::FindModuleAddress(&typeid(E));
  const std::string_view message = E.what();
  std::string text = "Exception ";
  text += ExceptionClassName(E);
  text += " in module ";
  text += where.ModuleName;
  text += " at ";
  detail::AppendInteger(text, false, where.Offset, 16, 8);
  text += ".\r\n";
  text += message;
  if (!message.empty() && message.back() != '.') text += '.';
  text += "\r\n";
  return Format("%.*s", {kMaxDescription, text});
}

}  // namespace

void TQuillmarLogger::SendCheckPoint() {
  const std::int32_t counter = RaiseCheckPointCounter();
  detail::TSendText text;
  std::string& out = text.Text();
  out += FCategory.empty() ? std::string_view(detail::Manager().AppName())
                           : std::string_view(FCategory);
  out += ": Check Point #";
  detail::AppendDecimal(out, counter);
  SendTextMsg(qmmCheckPoint, out, {});
}

void TQuillmarLogger::SendExceptionReport(std::string_view Msg, const std::exception& E) {
  std::string text(Msg);
  if (!Msg.empty()) text += ": ";
  text += E.what();
  InternalSend(qmmException, qmmText, text, ExceptionDescription(E), ExceptionClassName(E));
}

void QuillmarAssertHandler(std::string_view Message, std::string_view FileName, int LineNumber,
                           const void* Address) {
  // Installed by the library's start-up, so the manager exists; after the
  // shut-down it is inert but still answers.
  const TQuillmarLogAsserts mode = QuillmarManager->LogAsserts();
  if (mode == laQuillmar || mode == laBoth) {
    TQuillmarLogger& logger = *Quillmar;
    if (logger.SendAllowed())
      logger.SendError(Format("Assertion Failed: %s\rFile: %s\rLine: %d\rAddress: %p",
                              {Message, FileName, LineNumber, Address}));
  }
  if (mode == laQuillmar) return;
  DefaultAssertHandler(Message, FileName, LineNumber, Address);
}

}  // namespace quillmar
