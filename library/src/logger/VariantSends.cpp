// Values whose type is known only at run time: each variant type goes to
// the value send that its type would take.
#include <quillmar/QuillmarLogger.h>

#include <cstdint>
#include <string>

namespace quillmar {
namespace {

// The plain-text notes for the types that carry no value to show; null
// for the others.
const char* VariantNote(TVarType Type) noexcept {
  switch (Type) {
    case varEmpty: return ": Variant is Not Assigned";
    case varNull: return ": Variant is Null";
    case varDispatch: return ": Variant contains an IDispatch reference";
    case varError: return ": Variant is of type varError";
    case varVariant: return ": Variant is of type varVariant";
    case varUnknown: return ": Variant contains an IUnknown reference";
    case varAny: return ": Variant is of type varAny";
    default: return nullptr;
  }
}

}  // namespace

void TQuillmarLogger::SendVariantValue(std::int32_t MsgType, std::string_view Msg,
                                       const Variant& Value) {
  const TVarType type = Value.VType();
  // The array flag is tested first, so an array of any element type goes to SendVariantArray. That
  // method sends under qmmInfo whatever MsgType is.
  if (type & varArray) {
    SendVariantArray(Msg, Value);
    return;
  }
  // The note follows Msg directly, so "X" with a null variant gives "X: Variant is Null".
  if (const char* note = VariantNote(type)) {
    std::string text(Msg);
    SendTextMsg(MsgType, text.append(note), {});
    return;
  }
  switch (type) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
      SendIntegerValue(MsgType, Msg, Value.AsInt64());
      break;
    case varSingle:
    case varDouble:
    case varDate:
      // Dates go out as plain numbers with 2 decimals.
      SendExtendedValue(MsgType, Msg, Value.AsDouble(), 2);
      break;
    case varCurrency:
      SendCurrencyValue(MsgType, Msg, Value.AsCurrency());
      break;
    case varOleStr:
    case varStrArg:
    case varString:
    case varUString:
      SendStringValue(MsgType, Msg, Value.AsString());
      break;
    case varBoolean:
      SendBooleanValue(MsgType, Msg, Value.AsBoolean());
      break;
    case varWord:
    case varLongWord:
      // Unsigned words go out in hex with a "$" prefix.
      SendCardinalValue(MsgType, Msg, Value.AsUInt64(), true);
      break;
    default:
      // 64-bit integers, references and the codes never held: nothing, as designed.
      break;
  }
}

void TQuillmarLogger::SendVariantArray(std::string_view Msg, const Variant& Value) {
  // Only one-dimensional arrays are listed.
  if (VarArrayDimCount(Value) != 1) {
    SendTextMsg(qmmError, "SendVariant Error: Multi-dimensional variant arrays not supported", {});
    return;
  }
  std::string lines;
  try {
    // Each element becomes its VarToStr text followed by CRLF. An EVariantError on any element
    // stops the listing and sends only the error, with none of the lines.
    for (std::int32_t i = VarArrayLowBound(Value, 1); i <= VarArrayHighBound(Value, 1); ++i)
      lines.append(VarToStr(VarArrayGet(Value, {i}))).append("\r\n");
  } catch (const EVariantError& E) {
    SendTextMsg(qmmError, std::string("SendVariant Error: ").append(E.Message()), {});
    return;
  }
  InternalSend(qmmInfo, qmmStrings, Msg, lines, "varArray");
}

void TQuillmarLogger::SendPointerValue(std::int32_t MsgType, std::string_view Msg,
                                       const void* Value) {
  // A null pointer reads "Msg is *NOT* Assigned.". Any other pointer is sent as its address in hex
  // after "$".
  if (Value == nullptr)
    SendAssignedValue(MsgType, Msg, Value);
  else
    SendCardinalValue(MsgType, Msg, reinterpret_cast<std::uintptr_t>(Value), true);
}

}  // namespace quillmar
