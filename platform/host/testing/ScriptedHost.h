#pragma once
// The scripted driver: an application and its dispatcher driven from test steps instead
// of a window, recording in one ordered log everything the host does and tells: calls
// into tools and sinks with their answers, prompts, local menus, the property display,
// connections, mode-word writes, cursors, focus, help and host-command requests, message
// boxes, beeps and asked forms, palette events and repaint requests. Command tests write
// their acceptance runs with it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "InteractiveHost.h"
#include "MessageSink.h"
#include "ObjectFactory.h"

namespace host::testing {

// One line of the log: what kind of thing happened, and its text.
struct LogEntry {
  std::string kind;  // "call", "answer", "prompt", "menu", "properties", "connect",
                     // "disconnect", "mode", "cursor", "focus", "prepare", "help",
                     // "command", "box", "beep", "form", "palette", "repaint", "error"
  std::string text;
  friend bool operator==(const LogEntry&, const LogEntry&) = default;
};

enum class Orientation { Top, IsoSE };

class ScriptedHost : public IHostUi {
 public:
  ScriptedHost();
  ~ScriptedHost() override;
  ScriptedHost(const ScriptedHost&) = delete;
  ScriptedHost& operator=(const ScriptedHost&) = delete;

  Application& App() { return *app_; }
  std::shared_ptr<Application> AppPtr() { return app_; }
  InteractiveHost& Host() { return *host_; }
  ui::RecordingSink& Messages() { return *messages_; }
  // Code run when the next message box shows (after it is recorded), before it answers.
  void OnNextMessage(std::function<void()> f) { onMessage_ = std::move(f); }
  // Registers, for the driver's lifetime, a palette event site under
  // "NcPanel.DataStoreEventsSite" that records every call it gets in the log.
  void RecordPaletteEvents();

  // ---- set-up
  int32_t Register(const std::string& progId) { return app_->Tools().Load(progId); }
  int32_t Register(const ObjectPtr& tool, const std::string& name) { return app_->Tools().Load(tool, name); }
  std::shared_ptr<Drawing> NewDrawing() { return host_->NewDrawing(); }
  std::shared_ptr<Drawing> OpenDrawing(const std::filesystem::path& path) { return host_->OpenDrawing(path); }
  void AdoptDrawing(const std::shared_ptr<Drawing>& d) { host_->AdoptDrawing(d); }
  // Chooses the active view's transform: window size, scale, the world point at the
  // window centre and the direction of view; gives the view a window handle.
  void SetView(int32_t width, int32_t height, double unitsPerPixel, const Point3& centre = {},
               Orientation orientation = Orientation::Top);
  // The window pixel of a world point. A point that is not on a whole pixel (within
  // 1e-9) raises std::invalid_argument unless `round`.
  std::pair<int32_t, int32_t> Pixel(const Point3& world, bool round = false) const;

  // ---- steps
  bool Run(std::string_view menuPath) { return host_->RunTool(menuPath); }
  bool RunByID(int32_t id) { return host_->RunToolByID(id); }
  void Move(int32_t x, int32_t y, int32_t shift = 0) { host_->MouseMove(x, y, shift); }
  void Move(const Point3& world, int32_t shift = 0, bool round = false);
  void Down(int32_t x, int32_t y, int16_t button = kButtonLeft, int32_t shift = 0) {
    host_->MouseDown(button, shift, x, y);
  }
  void Up(int32_t x, int32_t y, int16_t button = kButtonLeft, int32_t shift = 0) {
    host_->MouseUp(button, shift, x, y);
  }
  void Click(int32_t x, int32_t y, int16_t button = kButtonLeft, int32_t shift = 0);
  void Click(const Point3& world, int16_t button = kButtonLeft, int32_t shift = 0, bool round = false);
  void DoubleClick(int32_t x, int32_t y, int32_t shift = 0) { host_->DoubleClick(x, y, shift); }
  void DoubleClick(const Point3& world, int32_t shift = 0, bool round = false);
  std::optional<LocalMenu> RightClick(int32_t x, int32_t y, int32_t shift = 0) {
    return host_->RightClick(x, y, shift);
  }
  std::optional<LocalMenu> RightClick(const Point3& world, bool round = false);
  // False (the step fails) for a disabled or missing entry.
  bool ChooseLocalMenu(int32_t index) { return host_->ChooseLocalMenu(index); }
  bool ChooseLocalMenu(std::string_view caption) { return host_->ChooseLocalMenu(caption); }
  void Key(int32_t vk, bool down, WindowHandle focus = 0) { host_->Key(vk, down, focus); }
  // Shift+F1, then a click on `window` whose help id (of it or its nearest ancestor
  // with one) is `helpId`: the window's context-help mode as the Qt window runs it.
  bool WhatsThis(WindowHandle window, int32_t helpId) {
    host_->ContextHelpMode();
    return host_->WhatsThis(window, helpId);
  }
  void Escape() { host_->Escape(); }
  bool EditProperty(const std::string& name, const std::string& text) {
    return host_->EditProperty(name, text);
  }
  void Refresh() { host_->Refresh(); }
  void Paint() { host_->Paint(); }
  void SelectByUser(const GraphicPtr& g, bool add = false) { host_->SelectByUser(g, add); }
  void DeactivateWindow() { host_->DeactivateWindow(); }
  void ActivateDrawing(const std::shared_ptr<Drawing>& d) { host_->ActivateDrawing(d); }
  bool SaveDrawing(const std::filesystem::path& path = {}) { return host_->SaveDrawing(path); }
  bool CloseDrawing(const std::shared_ptr<Drawing>& d) { return host_->CloseDrawing(d); }
  bool Exit() { return host_->Exit(); }

  // ---- the log
  const std::vector<LogEntry>& Log() const { return log_; }
  // The entries of one kind, as texts.
  std::vector<std::string> Entries(const std::string& kind) const;
  // The texts of all entries as "kind: text".
  std::vector<std::string> Lines() const;
  void ClearLog() { log_.clear(); }
  void Note(const std::string& kind, const std::string& text) { log_.push_back({kind, text}); }
  std::string StatusLine() const { return app_->ToolUi().StatusLine(); }
  int32_t Repaints() const { return repaints_; }

  // ---- IHostUi
  void OnCall(const std::string& target, const std::string& member, const std::string& detail) override;
  void OnPrompt(const std::string& sink, const std::string& text, const std::string& statusLine) override;
  void OnLocalMenu(const std::string& sink, const LocalMenu* menu) override;
  void OnPropertyDisplay(const std::shared_ptr<Tool>& tool) override;
  void OnConnect(const std::string& sink, uint32_t mask, int32_t cookie) override;
  void OnDisconnect(const std::string& sink, int32_t cookie) override;
  void OnModeWrite(ModeWriter writer, int32_t value, int32_t after) override;
  void OnCursor(WindowHandle window, bool classCursor, const Cursor& cursor) override;
  void OnFocus(WindowHandle window) override;
  void OnPrepareForTool(WindowHandle view) override;
  void OnHelp(int32_t helpId) override;
  void OnContextHelpMode() override;
  void OnHostCommand(int32_t number) override;
  void OnRepaint(const Drawing* drawing) override;
  void OnError(const std::string& line) override;

 private:
  class Sink;
  std::shared_ptr<Application> app_;
  std::unique_ptr<InteractiveHost> host_;
  std::shared_ptr<ui::RecordingSink> messages_;
  std::unique_ptr<ui::ScopedSink> scopedSink_;
  std::unique_ptr<com::ObjectFactory::ScopedRegistration> palette_;
  std::function<void()> onMessage_;
  std::vector<LogEntry> log_;
  int32_t repaints_ = 0;
};

// The text of a local menu: "caption|text|enabled|checked" per entry, entries joined by
// "; ".
std::string MenuText(const LocalMenu& menu);

}  // namespace host::testing
