// The README's usage example, built against the installed package. With no
// dispatcher reachable every send gives 0 and the loggers switch off.
#include <quillmar/QuillmarLogging.h>
#include <quillmar/rtl/Graphics.h>
#include <quillmar/rtl/Published.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

using namespace quillmar;

class TOrder : public TPersistent {
 public:
  QUILLMAR_PUBLISHED_CLASS(TOrder)                    // in the class body
  std::string Customer = "Smith";
  int Lines = 3;
  TColor Flag = clRed;
  TFont* Font() const { return FFont.get(); }

 private:
  std::unique_ptr<TFont> FFont = std::make_unique<TFont>();
};

// In one source file: getter, then setter (nullptr: read-only); a getter
// may be a member, a member function or a lambda.
QUILLMAR_PUBLISHED(TOrder, TPersistent,
  QUILLMAR_PROPERTY(Customer, &TOrder::Customer, &TOrder::Customer)
  QUILLMAR_PROPERTY(Lines, &TOrder::Lines, &TOrder::Lines)
  QUILLMAR_PROPERTY(Flag, &TOrder::Flag, &TOrder::Flag)
  QUILLMAR_PROPERTY(Font, &TOrder::Font, nullptr))

void Report(const TOrder& order) {
  Quillmar->Send("Order", &order);       // Customer=Smith, Flag=clRed, Font=Tahoma, 8 , Normal,
                                         // Font.Color=clWindowText, ..., Lines=3
  Quillmar->SendProperty("Order", &order, "Flag");   // "Order: clRed( 255, 0, 0 )"
}

void LoadOrders(TQuillmarLogger& Log) {
  auto trace = Log.TraceMethod("LoadOrders", tmoTiming);  // enter message now
  auto timer = Log.Timer("Parsing", tfStopwatch);          // starts now
  Log.Send("Rows", 120);
}  // "00:00:00.000120 - Parsing", "0.15 ms - LoadOrders", then the exit, on every way out

int main() {
  Quillmar->SendNote("Application started");
  Quillmar->Send("Count", 42);                       // "Count = 42"
  Quillmar->SendF("{} items of {}", 3, "fruit");    // {fmt} placeholders, checked at compile time
  Quillmar->SendFmtMsg("%d items of %s", {3, "fruit"});  // the "%" language, as before
  std::vector<int> rows(5);
  Quillmar->Send("Size", rows.size());                // size_t and uint64_t: exact decimal
  Quillmar->SendDateTime("Started", std::chrono::system_clock::now());

  TQuillmarLogger orders;                             // a logger of its own
  orders.SetCategory("Orders");
  orders.ConnectUsingTcp("localhost", mfCompressed);  // or the local socket by default
  orders.SendWarning("Stock low");
  LoadOrders(orders);
  Report(TOrder());

  TQuillmarMessage msg;
  msg.SetMsgText("from a consumer project");
  std::puts(msg.AsString().c_str());
  return 0;
}
