#include <quillmar/QuillmarMessage.h>

#include <cstdio>

int main() {
  quillmar::TQuillmarMessage msg;
  msg.SetMsgText("from a consumer project");
  std::puts(msg.AsString().c_str());
  return msg.MsgContent() == quillmar::qmmText ? 0 : 1;
}
