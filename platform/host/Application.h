#pragma once
// The host application: its drawings, the active drawing, object creation through the
// object factory and event sinks with a mask.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "Drawing.h"
#include "EventSource.h"
#include "HostInterfaces.h"

namespace host {

class Application : public com::Object {
 public:
  static std::shared_ptr<Application> Create();
  // The application of this process, made on first use.
  static std::shared_ptr<Application> Instance();
  std::shared_ptr<Application> Self() {
    return std::static_pointer_cast<Application>(shared_from_this());
  }

  std::shared_ptr<Drawing> ActiveDrawing() const { return active_; }
  void SetActiveDrawing(const std::shared_ptr<Drawing>& d);
  const std::vector<std::shared_ptr<Drawing>>& Drawings() const { return drawings_; }
  // A new empty drawing, made active.
  std::shared_ptr<Drawing> NewDrawing();
  // Opens a drawing file and makes it active; on error nothing changes.
  std::shared_ptr<Drawing> OpenDrawing(const std::filesystem::path& path);
  void CloseDrawing(const std::shared_ptr<Drawing>& d);

  // Creates an object by ProgID or class id through the object factory.
  std::shared_ptr<com::Object> CreateObject(std::string_view progIdOrClsid) const;

  uint32_t Connect(std::shared_ptr<IApplicationEvents> sink, uint32_t mask = 0xFFFFFFFFu) {
    return events_.Connect(std::move(sink), mask);
  }
  bool Disconnect(uint32_t cookie) { return events_.Disconnect(cookie); }
  com::EventSource<IApplicationEvents>& Events() { return events_; }

  // The snap mode of picks: 0 and 1 free, 2 to points, 4 to the grid (other values as
  // the host defines them).
  int32_t SnapMode() const { return snapMode_; }
  void SetSnapMode(int32_t mode) { snapMode_ = mode; }

 private:
  void Adopt(const std::shared_ptr<Drawing>& d, uint32_t event);
  std::vector<std::shared_ptr<Drawing>> drawings_;
  std::shared_ptr<Drawing> active_;
  com::EventSource<IApplicationEvents> events_;
  int32_t snapMode_ = 0;
};

}  // namespace host
