/*
 * Carries the host's calls into tool objects and event sinks. Fire picks the connections whose
 * mask holds the event and sends each delivery through CallGate::Call, which marks the object
 * busy, runs the callback and turns an exception into text. Answers come back by reference, and
 * Fire merges them into one result. Names, busy marks and failures already reported live in the
 * gate, keyed by object address.
 */
#include "AppEvents.h"

#include <cmath>
#include <cstdio>
#include <exception>

#include "ComError.h"

namespace host {

// Fire also uses this text as the key that holds back repeated errors, so each event needs its own
// name.
const char* AppEventName(AppEvent e) {
  switch (e) {
    case AppEvent::BeforeExit: return "BeforeExit";
    case AppEvent::DrawingNew: return "DrawingNew";
    case AppEvent::DrawingOpen: return "DrawingOpen";
    case AppEvent::DrawingActivate: return "DrawingActivate";
    case AppEvent::DrawingDeactivate: return "DrawingDeactivate";
    case AppEvent::DrawingBeforeClose: return "DrawingBeforeClose";
    case AppEvent::DrawingBeforeSave: return "DrawingBeforeSave";
    case AppEvent::DrawingAfterSave: return "DrawingAfterSave";
    case AppEvent::WindowResize: return "WindowResize";
    case AppEvent::WindowDeactivate: return "WindowDeactivate";
    case AppEvent::MouseDown: return "MouseDown";
    case AppEvent::MouseUp: return "MouseUp";
    case AppEvent::MouseMove: return "MouseMove";
    case AppEvent::BeforeDoubleClick: return "BeforeDoubleClick";
    case AppEvent::WindowActivate: return "WindowActivate";
    case AppEvent::SelectionChange: return "SelectionChange";
    case AppEvent::BeforeRightClick: return "BeforeRightClick";
    case AppEvent::CommandBarControlHit: return "CommandBarControlHit";
    case AppEvent::RunTool: return "RunTool";
    case AppEvent::CommandBarControlStatus: return "CommandBarControlStatus";
    case AppEvent::PointSnapped: return "PointSnapped";
    case AppEvent::PointPick: return "PointPick";
    case AppEvent::RectanglePick: return "RectanglePick";
    case AppEvent::PolygonPick: return "PolygonPick";
    case AppEvent::ViewBeforeRedraw: return "ViewBeforeRedraw";
    case AppEvent::ViewAfterRedraw: return "ViewAfterRedraw";
    case AppEvent::VirtualIntersectionPick: return "VirtualIntersectionPick";
    case AppEvent::CommandBarControlDone: return "CommandBarControlDone";
    case AppEvent::Drop: return "Drop";
  }
  return "?";
}

// ---------------------------------------------------------------- gate

std::string CallGate::NameOf(const com::Object* o) const {
  auto it = names_.find(o);
  if (it != names_.end()) return it->second;
  if (!o) return "(none)";
  std::string cls = o->ClassName();
  return cls.empty() ? "sink" : cls;
}

// Clears what is keyed by the address, or a later object there would inherit the old name and have
// its errors held back. Busy marks stay, since a running Call removes its own.
void CallGate::Forget(const com::Object* o) {
  names_.erase(o);
  for (auto it = failing_.begin(); it != failing_.end();)
    it = it->first == o ? failing_.erase(it) : std::next(it);
}

bool CallGate::Call(const com::Object* o, const std::string& member, const std::string& detail,
                    const std::function<void()>& f, std::string* failure) {
  if (Busy(o)) return false;
  if (ui_) ui_->OnCall(NameOf(o), member, detail);
  // Leave erases by iterator, so just this entry goes, on return or on an exception. It runs after
  // the catch block, so the object still counts as busy while its error is reported.
  auto it = busy_.insert(o);
  struct Leave {
    std::multiset<const com::Object*>& set;
    std::multiset<const com::Object*>::iterator it;
    ~Leave() { set.erase(it); }
  } leave{busy_, it};
  try {
    f();
  } catch (const std::exception& e) {
    // An automation error shows its description, as a message box would.
    auto* com = dynamic_cast<const com::ComError*>(&e);
    std::string text = com ? com->Description() : e.what();
    if (failure)
      *failure = text;
    else
      ReportOnce(o, member, NameOf(o) + ": " + member + ": " + text);
    return false;
  }
  // Success reopens reporting: of fail, fail, success, fail, the first and last failures are
  // reported.
  Clear(o, member);
  return true;
}

void CallGate::Answer(const com::Object* o, const std::string& member, const std::string& answers) {
  if (ui_) ui_->OnCall(NameOf(o), member + " =>", answers);
}

void CallGate::ReportOnce(const com::Object* o, const std::string& key, const std::string& line) {
  if (!failing_.insert({o, key}).second) return;
  std::fprintf(stderr, "%s\n", line.c_str());
  if (ui_) ui_->OnError(line);
}

// ---------------------------------------------------------------- connections

namespace {

// The mask as its 32 bits, or false when the value is not a number.
bool MaskBits(const com::Variant& mask, uint32_t& bits) {
  if (mask.IsInteger()) {
    bits = static_cast<uint32_t>(mask.Integer());
    return true;
  }
  if (mask.Type() != com::VarType::R8) return false;
  double d = mask.ToDouble();
  // Takes whole numbers from the lowest signed to the highest unsigned 32-bit value: -1.0 passes,
  // 1.5 and NaN do not.
  if (!std::isfinite(d) || d != std::floor(d) || d < -2147483648.0 || d > 4294967295.0) return false;
  // The step through int64_t matters for negatives, whose direct conversion to unsigned is
  // undefined; -1.0 gives 0xFFFFFFFF.
  bits = static_cast<uint32_t>(static_cast<int64_t>(d));
  return true;
}

// Decides only what Fire logs; a true answer to any event still counts in Fire's result.
bool HasAnswer(AppEvent e) {
  switch (e) {
    case AppEvent::BeforeExit:
    case AppEvent::DrawingBeforeClose:
    case AppEvent::DrawingBeforeSave:
    case AppEvent::MouseDown:
    case AppEvent::MouseUp:
    case AppEvent::MouseMove:
    case AppEvent::BeforeDoubleClick:
    case AppEvent::BeforeRightClick:
    case AppEvent::CommandBarControlHit: return true;
    default: return false;
  }
}

}  // namespace

int32_t AppEventHub::Connect(const ObjectPtr& sink, const com::Variant& mask) {
  uint32_t bits = 0;
  auto* events = dynamic_cast<IAppEvents*>(sink.get());
  if (!events || !MaskBits(mask, bits)) return -1;
  // Cookies start at 1 and are not reused after a disconnect, which Fire relies on. A sink
  // connected twice has two connections and can get an event twice.
  int32_t cookie = ++lastCookie_;
  connections_.push_back({cookie, bits, sink, events});
  if (auto* ui = gate_.Ui()) ui->OnConnect(gate_.NameOf(sink.get()), bits, cookie);
  return cookie;
}

bool AppEventHub::Disconnect(int32_t cookie) {
  for (auto it = connections_.begin(); it != connections_.end(); ++it) {
    if (it->cookie != cookie) continue;
    ObjectPtr sink = it->sink;  // keep it alive past the erase
    connections_.erase(it);
    if (auto* ui = gate_.Ui()) ui->OnDisconnect(gate_.NameOf(sink.get()), cookie);
    return true;
  }
  return false;
}

void AppEventHub::DropSink(const com::Object* sink) {
  // Disconnect erases from connections_, which would break a loop over it, so the cookies are
  // gathered first.
  std::vector<int32_t> cookies;
  for (const auto& c : connections_)
    if (c.sink.get() == sink) cookies.push_back(c.cookie);
  for (int32_t cookie : cookies) Disconnect(cookie);
}

bool AppEventHub::IsConnected(const com::Object* sink) const {
  for (const auto& c : connections_)
    if (c.sink.get() == sink) return true;
  return false;
}

bool AppEventHub::Fire(AppEvent event, const std::string& detail,
                       const std::function<void(IAppEvents&, bool&)>& deliver,
                       const com::Object* except, bool trueOnError) {
  const uint32_t bit = MaskBit(event);
  const std::string name = AppEventName(event);
  // Sinks may connect and disconnect while the event runs: deliver to those connected
  // when it started that are still connected when their turn comes.
  std::vector<Connection> snapshot = connections_;
  bool any = false;
  for (const auto& c : snapshot) {
    // Call would turn a busy sink away too, but Fire would read that as a failure and apply
    // trueOnError; passing over it here keeps it from counting.
    if (!(c.mask & bit) || c.sink.get() == except || gate_.Busy(c.sink.get())) continue;
    bool still = false;
    // Matched by cookie, not by sink: one that disconnects and reconnects during the event has a
    // new cookie and is passed over.
    for (const auto& now : connections_) still = still || now.cookie == c.cookie;
    if (!still) continue;
    bool answer = false;
    bool ok = gate_.Call(c.sink.get(), name, detail, [&] { deliver(*c.events, answer); });
    if (!ok) answer = trueOnError;
    if (answer && HasAnswer(event)) gate_.Answer(c.sink.get(), name, "Cancel true");
    // No early stop: later sinks still get the event after a true answer.
    any = any || answer;
  }
  return any;
}

}  // namespace host
