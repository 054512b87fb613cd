#pragma once
// How the host calls into tool objects and event sinks: one gate that keeps the host
// from calling an object while it is inside a call already (a command showing a message
// box in MouseDown must not be ended from inside the box by a status poll), catches what
// a tool throws and reports it once, and logs every call to the host's IHostUi; and the
// event connections with their masks and cookies.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "HostTool.h"
#include "HostUi.h"

namespace host {

class CallGate {
 public:
  // The observer that hears calls and errors (may change at any time; null is allowed).
  void SetUi(IHostUi* ui) { ui_ = ui; }
  IHostUi* Ui() const { return ui_; }
  // The name an object goes by in logs and error lines (a tool's Description).
  void SetName(const com::Object* o, std::string name) { names_[o] = std::move(name); }
  std::string NameOf(const com::Object* o) const;
  void Forget(const com::Object* o);

  bool Busy(const com::Object* o) const { return busy_.count(o) != 0; }

  // Calls `f` on the object unless the host is inside a call to it already. Logs the
  // call with `detail` first. An exception is caught and reported once as
  // "<name>: <member>: <text>"; it is reported again only after the object has answered
  // that member without an error. With `failure`, the text is handed back there instead
  // of reported. Answers true when `f` ran to its end.
  bool Call(const com::Object* o, const std::string& member, const std::string& detail,
            const std::function<void()>& f, std::string* failure = nullptr);
  // Logs what a call answered (written after the call).
  void Answer(const com::Object* o, const std::string& member, const std::string& answers);
  // Reports a line once per (object, key) until Clear(o, key).
  void ReportOnce(const com::Object* o, const std::string& key, const std::string& line);
  void Clear(const com::Object* o, const std::string& key) { failing_.erase({o, key}); }

 private:
  IHostUi* ui_ = nullptr;
  std::map<const com::Object*, std::string> names_;
  std::multiset<const com::Object*> busy_;
  std::set<std::pair<const com::Object*, std::string>> failing_;
};

// The event connections of the application.
class AppEventHub {
 public:
  explicit AppEventHub(CallGate& gate) : gate_(gate) {}

  // Connects a sink that implements IAppEvents. `mask` is a 32-bit number in a variant
  // (any integer kind, or a whole double). Answers a positive cookie, or -1 for a null
  // sink, a sink without the event interface or a mask that is not a number.
  int32_t Connect(const ObjectPtr& sink, const com::Variant& mask);
  // False for an unknown cookie; raises nothing.
  bool Disconnect(int32_t cookie);
  // Drops every connection of the object (a tool that the host terminates).
  void DropSink(const com::Object* sink);
  bool IsConnected(const com::Object* sink) const;
  size_t Count() const { return connections_.size(); }

  // Delivers an event to every sink whose mask has its bit, in connection order; sinks
  // inside a call and `except` are passed over. Each sink starts from a false answer; the
  // result is true when any sink answered true. A sink that throws counts as answering
  // `trueOnError`.
  bool Fire(AppEvent event, const std::string& detail,
            const std::function<void(IAppEvents&, bool& answer)>& deliver,
            const com::Object* except = nullptr, bool trueOnError = false);

 private:
  struct Connection {
    int32_t cookie;
    uint32_t mask;
    ObjectPtr sink;
    IAppEvents* events;
  };
  CallGate& gate_;
  int32_t lastCookie_ = 0;
  std::vector<Connection> connections_;
};

}  // namespace host
