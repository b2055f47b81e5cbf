// TQuillmarLogger's tree sends: controls, owned components, parents.
#include "QuillmarSendText.h"

#include <quillmar/QuillmarLogger.h>
#include <quillmar/rtl/Controls.h>
#include <quillmar/rtl/Published.h>

#include <string>
#include <vector>

namespace quillmar {

namespace {

// Writes one node per line: Depth tabs, then "Name: Class" and CR LF; at depth 2 this gives
// "\t\tButton1: TButton".
void AppendNode(std::string& Out, int Depth, std::string_view Name, std::string_view ClassName) {
  Out.append(static_cast<std::size_t>(Depth), '\t');
  Out += Name;
  Out += ": ";
  Out += ClassName;
  Out += "\r\n";
}

// A linear scan comparing with SameObject; the path is only as long as the current depth.
bool OnPath(const std::vector<TReflected>& Path, const TReflected& Node) {
  for (const TReflected& p : Path)
    if (p.SameObject(Node)) return true;
  return false;
}

// Depth first, parent before children; a node already on the path above
// (a host whose tree loops) is not entered again.
void AddControls(std::string& Out, const TReflected& Control, int Depth,
                 std::vector<TReflected>& Path) {
  if (OnPath(Path, Control)) return;
  const IReflector& r = *Control.Reflector;
  const std::string name = r.ComponentName(Control.Object);
  // An unnamed control is shown as "<Unnamed>", and its children are still listed.
  AppendNode(Out, Depth, name.empty() ? "<Unnamed>" : name, Control.ClassName());
  // Pushed before the children and popped after them, so Path holds exactly this node's ancestors.
  Path.push_back(Control);
  const int count = r.ControlCount(Control.Object);
  for (int i = 0; i < count; ++i) AddControls(Out, r.Control(Control.Object, i), Depth + 1, Path);
  Path.pop_back();
}

void AddComponents(std::string& Out, const TReflected& Component, int Depth,
                   std::vector<TReflected>& Path) {
  if (OnPath(Path, Component)) return;
  const IReflector& r = *Component.Reflector;
  const std::string name = r.ComponentName(Component.Object);
  // An unnamed component is skipped together with everything it owns.
  if (name.empty()) return;
  AppendNode(Out, Depth, name, Component.ClassName());
  Path.push_back(Component);
  const int count = r.ComponentCount(Component.Object);
  for (int i = 0; i < count; ++i)
    AddComponents(Out, r.Component(Component.Object, i), Depth + 1, Path);
  Path.pop_back();
}

}  // namespace

void TQuillmarLogger::SendControlTree(std::int32_t MsgType, std::string_view Msg,
                                      const TReflected& Control) {
  // A null control sends an error and no hierarchy message.
  if (!Control) {
    SendTextMsg(qmmError, "SendControls Error: Control is Not Assigned", {});
    return;
  }
  detail::TSendText details;
  std::vector<TReflected> path;
  AddControls(details.Text(), Control, 0, path);
  InternalSend(MsgType, qmmHierarchy, Msg, details.Text(), "Controls");
}

void TQuillmarLogger::SendComponentTree(std::int32_t MsgType, std::string_view Msg,
                                        const TReflected& Component) {
  if (!Component) {
    SendTextMsg(qmmError, "SendComponents Error: Component is Not Assigned", {});
    return;
  }
  detail::TSendText details;
  std::vector<TReflected> path;
  AddComponents(details.Text(), Component, 0, path);
  InternalSend(MsgType, qmmHierarchy, Msg, details.Text(), "Components");
}

void TQuillmarLogger::SendParentChain(std::int32_t MsgType, std::string_view Msg,
                                      const TReflected& Control) {
  if (!Control) {
    SendTextMsg(qmmError, "SendParents Error: Control is Not Assigned", {});
    return;
  }
  // Walked upwards, written downwards: the outermost parent has no tab.
  std::vector<TReflected> chain;
  // Collects controls from Control upwards, stopping at the first null parent or at a control
  // already collected.
  for (TReflected c = Control; c && !OnPath(chain, c); c = c.Reflector->Parent(c.Object))
    chain.push_back(c);
  detail::TSendText details;
  int depth = 0;
  // Walked in reverse, so for a button in a panel on a form the lines read "Form1: TForm",
  // "\tPanel1: TPanel", "\t\tButton1: TButton". Names are written as given, empty ones included.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it, ++depth)
    AppendNode(details.Text(), depth, it->Reflector->ComponentName(it->Object), it->ClassName());
  InternalSend(MsgType, qmmHierarchy, Msg, details.Text(), "Parents");
}

void TQuillmarLogger::SendControlTree(std::int32_t MsgType, std::string_view Msg,
                                      const TControl* Control) {
  SendControlTree(MsgType, Msg, Reflect(Control));
}

void TQuillmarLogger::SendComponentTree(std::int32_t MsgType, std::string_view Msg,
                                        const TComponent* Component) {
  SendComponentTree(MsgType, Msg, Reflect(Component));
}

void TQuillmarLogger::SendParentChain(std::int32_t MsgType, std::string_view Msg,
                                      const TControl* Control) {
  SendParentChain(MsgType, Msg, Reflect(Control));
}

}  // namespace quillmar
