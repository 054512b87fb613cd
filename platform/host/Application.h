#pragma once
// The host application: its drawings, the active drawing, object creation through the
// object factory and event sinks with a mask.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "AppEvents.h"
#include "AppToolUi.h"
#include "Drawing.h"
#include "EventSource.h"
#include "HostInterfaces.h"
#include "Render.h"
#include "HostWindows.h"
#include "Tools.h"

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
  // Takes a drawing read elsewhere (OpenDrawing of Drawing.h) as an opened one, made active.
  void AddOpenedDrawing(const std::shared_ptr<Drawing>& d) { Adopt(d, EventDrawingOpen); }
  // The render types the host knows ("OpenGL").
  std::shared_ptr<host::RenderTypes> RenderTypes() {
    if (!renderTypes_) renderTypes_ = std::make_shared<host::RenderTypes>();
    return renderTypes_;
  }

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

  // ---- the interactive host (AppServices.cpp): tools, their events and their UI

  host::Tools& Tools();
  std::shared_ptr<host::Tools> ToolsObject();
  AppToolUi& ToolUi();
  std::shared_ptr<AppToolUi> ToolUiObject();
  // Connects an IAppEvents sink with a mask (a 32-bit number in a variant): `cookie` gets
  // a positive number, or -1 (also the answer) for a null sink or a mask that is no
  // number. DisconnectEvents answers false for an unknown cookie and raises nothing.
  int32_t ConnectEvents(const ObjectPtr& sink, const com::Variant& mask, int32_t& cookie);
  bool DisconnectEvents(int32_t cookie);
  AppEventHub& AppEvents() { return appEvents_; }
  CallGate& Gate() { return gate_; }
  HostWindows& Windows() { return windows_; }
  // The observer of the host's state (the window, or the scripted driver); null for none.
  void SetHostUi(IHostUi* ui);
  IHostUi* HostUi() const { return ui_; }

  // The application mode word. The mode-flag procedures write through ToggleAppMode,
  // which switches the bits of the value written; the pick commands set it plainly.
  // The host attaches no behaviour of its own to it. Starts at 1.
  int32_t AppMode() const { return appMode_; }
  void ToggleAppMode(int32_t value);
  void SetAppMode(int32_t value);

  // "Aperture": the pick aperture in pixels, 1 to 50 (default 3).
  int32_t Aperture() const { return aperture_; }
  void SetAperture(int32_t pixels);
  // "$BACKGROUNDRENDER": views render in the background, so a command leaves a render
  // running rather than offering to end it. Off unless set.
  bool BackgroundRender() const { return backgroundRender_; }
  void SetBackgroundRender(bool on) { backgroundRender_ = on; }
  // Small members that commands read.
  std::filesystem::path Path() const;             // the program's folder
  int32_t UserInterfaceStyle() const { return 0; }
  std::filesystem::path ConfigFolder() const;     // the folder of the settings files
  WindowHandle MainWindowHandle() const { return windows_.MainWindow(); }

  // Host commands by number: 38075 prepares the active view for a tool (PrepareForTool),
  // 39254 asks for the drawing-units command; any other number answers false.
  bool HostCommand(int32_t number);
  // Ends the host's own transient modes, gives the view the keyboard focus, and is
  // reported through IHostUi.
  void PrepareForTool(const std::shared_ptr<View>& view);

  std::string ClassName() const override { return "Application"; }
  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& args) override;

 private:
  void Adopt(const std::shared_ptr<Drawing>& d, uint32_t event);
  std::vector<std::shared_ptr<Drawing>> drawings_;
  std::shared_ptr<Drawing> active_;
  com::EventSource<IApplicationEvents> events_;
  int32_t snapMode_ = 0;

  CallGate gate_;
  AppEventHub appEvents_{gate_};
  HostWindows windows_;
  std::shared_ptr<host::Tools> tools_;
  std::shared_ptr<AppToolUi> toolUi_;
  IHostUi* ui_ = nullptr;
  int32_t appMode_ = 1;
  int32_t aperture_ = 3;
  bool backgroundRender_ = false;
  std::shared_ptr<host::RenderTypes> renderTypes_;
};

}  // namespace host
