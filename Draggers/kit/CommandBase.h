#pragma once
// The run skeleton of every CAM command: the host tool protocol once, driven by a
// command's table (CommandTable.h) and a few hooks. It starts a run (checks, saved values,
// drawing preparation, connection, menu, prompt, mode word, panel, palette), delivers the
// clicks and local-menu choices to the hooks while the run lasts, and ends it through one
// end routine on every way out:
// - RunTool of another tool, SelectionChange, the six drawing events, BeforeExit;
// - Cancel(true) (Escape), the menu's Finish or Cancel, Terminate while running;
// - a status poll whose view left model space;
// - a hook that throws: the run ends, then the exception goes on to the host, which
//   reports it in one error line.
// The end routine gives back what the start changed, only what was saved and only into
// the drawing it was saved from (a drawing that is closed is not touched); every step of
// it runs even when one fails, and a second call does nothing.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Application.h"
#include "CommandTable.h"
#include "LocalMenu.h"
#include "ObjectFactory.h"
#include "SetupLink.h"
#include "Tools.h"

namespace cmdkit {

// A mouse event as the hooks get it: the view (null when the host gave none) and the
// window pixel.
struct MouseEvent {
  std::shared_ptr<host::Drawing> drawing;
  std::shared_ptr<host::View> view;
  int16_t button = 0;
  int32_t shift = 0, x = 0, y = 0;
};

// What one run of a command saved, each with the drawing it came from. Outside the class:
// an optional of a nested class with member initialisers cannot be made inside its
// enclosing class's definition under every compiler (clang refuses it).
struct CommandSavedRun {
  std::weak_ptr<host::Drawing> drawing;
  std::optional<std::optional<com::Variant>> paperUnit;  // outer: saved; inner: the property existed
  std::optional<host::Matrix4> ucs;
  std::optional<int32_t> modeWord;
  std::vector<std::shared_ptr<host::GraphicSet>> graphicSets;
  bool toldPalette = false;
  bool panelShown = false;
  bool hooked = false;
};

class CommandBase : public com::Object, public host::IHostTool {
 public:
  explicit CommandBase(CommandTable table) : table_(std::move(table)) {}
  ~CommandBase() override;
  const CommandTable& Table() const { return table_; }
  // A run lasts from a start that saved the drawing's values to the end routine.
  bool Running() const { return run_.has_value() && !ending_; }
  int32_t Cookie() const { return cookie_; }
  // The end routine; safe to call at any time.
  void EndCommand();

  // ---- the tool interface
  bool Initialize(const std::shared_ptr<host::Tool>& tool) override;
  int32_t GetToolInfo(com::Variant& CommandNames, com::Variant& MenuCaptions, com::Variant& StatusPrompts,
                      com::Variant& ToolTips, com::Variant& Enabled, com::Variant& WantsUpdates) override;
  bool UpdateToolStatus(const std::shared_ptr<host::Tool>& tool, bool& Enabled, bool& Checked) override;
  bool Run(const std::shared_ptr<host::Tool>& tool) override;
  std::string Description() override { return table_.description; }
  void Terminate(const std::shared_ptr<host::Tool>& tool) override;
  void Cancel(bool& DoItPlease, bool& CanCancel) override;
  void UpdateUndo(bool& AllowsUndo) override { AllowsUndo = false; }
  std::optional<host::Picture> GetLMPicture() override;
  // The toolbar button's picture.
  std::optional<host::Picture> GetPicture(bool Large, bool Mono) override;
  void DoLMCommand(int32_t& CmdInd) override;

  // ---- the events of a run
  void BeforeExit(const host::ObjectPtr& application, bool& Cancel) override;
  void DrawingNew(const host::ObjectPtr& drawing) override;
  void DrawingOpen(const host::ObjectPtr& drawing) override;
  void DrawingActivate(const host::ObjectPtr& drawing) override;
  void DrawingDeactivate(const host::ObjectPtr& drawing) override;
  void DrawingBeforeClose(const host::ObjectPtr& drawing, bool& Cancel) override;
  void DrawingBeforeSave(const host::ObjectPtr& drawing, bool& SaveAs, bool& Cancel) override;
  void SelectionChange(const host::ObjectPtr& drawing, const host::ObjectPtr& view, const host::ObjectPtr& window,
                       const host::ObjectPtr& selection) override;
  void RunTool(const host::ObjectPtr& WhichTool) override;
  void MouseDown(const host::ObjectPtr& drawing, const host::ObjectPtr& view, const host::ObjectPtr& window,
                 int16_t Button, int32_t Shift, int32_t x, int32_t y, bool& Cancel) override;
  void MouseMove(const host::ObjectPtr& drawing, const host::ObjectPtr& view, const host::ObjectPtr& window,
                 int32_t Shift, int32_t x, int32_t y, bool& Cancel) override;
  void WindowDeactivate(const host::ObjectPtr& drawing, const host::ObjectPtr& view,
                        const host::ObjectPtr& window) override;
  void BeforeDoubleClick(const host::ObjectPtr& drawing, const host::ObjectPtr& view, const host::ObjectPtr& window,
                         const host::ObjectPtr& point, bool& Cancel) override;

 protected:
  // ---- hooks
  // Before anything changes: false stops the start with nothing changed.
  virtual bool OnStart() { return true; }
  // The command's own clean-up, first step of the end routine.
  virtual void OnCleanUp() {}
  // Puts the command's rows into the tool's properties; answers true when it made them
  // now for the first time (the palette then hears OnChange 64 before 16).
  virtual bool OnMakeProperties(host::Tool& tool) { return false; }
  // A left-button press while the command runs.
  virtual void OnClick(const MouseEvent& event) {}
  virtual void OnMove(const MouseEvent& event) {}
  // A local-menu entry other than Finish and Cancel.
  virtual void OnMenuCommand(int32_t index) {}
  // Finish (the menu's or the double click's): answers true when the run ends with it.
  virtual bool OnFinish() { return true; }
  // The local menu as it stands now.
  virtual std::vector<MenuEntry> MenuEntries() const { return {}; }
  // The event mask and the first prompt of this run (a command whose start depends on
  // what the user selected before may answer other than its table).
  virtual com::Variant EventMask() const { return table_.mask; }
  virtual std::string FirstPrompt() const { return table_.firstPrompt; }

  // ---- services for the hooks
  std::shared_ptr<host::Application> App() const;
  // The drawing the run started in (null outside a run or once it was closed).
  std::shared_ptr<host::Drawing> RunDrawing() const;
  host::ToolPtr& HostTool() { return tool_; }
  // Rebuilds the local menu from MenuEntries (remove, then show).
  void RefreshMenu();
  // Sets the prompt ("" then the text).
  void Prompt(const std::string& text);
  // A graphic set of the run's drawing that the end routine removes again.
  std::shared_ptr<host::GraphicSet> NewGraphicSet();
  // The plain family's writes of the mode word; the end gives back the saved word.
  void SetModeWord(int32_t value);
  SetupLink Setup() const { return SetupLink(App()); }

 private:
  using SavedRun = CommandSavedRun;

  void Start(host::Application& app, const std::shared_ptr<host::Drawing>& d);
  void SaveValues(host::Application& app, host::Drawing& d);
  void PrepareDrawing(host::Application& app, host::Drawing& d);
  bool Connect(host::Application& app);
  void Present(host::Application& app);
  void OpenPanel();
  void TellPaletteStarted(bool propertiesMade);
  bool Finish();
  void HandleMenu(int32_t index);

  // The end routine's steps.
  void GiveBackValues(host::Application& app, SavedRun& run);
  void Disconnect(host::Application& app, SavedRun& run);
  void GiveBackCursor(host::Application& app);
  void RemoveGraphicSets(SavedRun& run);
  void RestoreCursorOf(host::Application& app, host::WindowHandle window);

  // Runs `f`; when it throws, the run ends and the exception goes on.
  template <class F>
  void Guarded(F&& f);
  // Runs one step of the end routine; a failure is reported once and the next step runs.
  template <class F>
  void EndStep(const char* step, F&& f);
  // A way out of the run: the event ends it.
  void WayOut();

  CommandTable table_;
  host::ToolPtr tool_;
  std::weak_ptr<host::Application> app_;
  int32_t cookie_ = -1;
  std::optional<SavedRun> run_;
  bool ending_ = false;
  // The view window whose class cursor the command cursor replaced, and that cursor.
  host::WindowHandle cursorWindow_ = 0;
  host::Cursor savedClassCursor_;
};

// Registers the command class under its ProgID and class id, and as a tool class the host
// loads.
template <class Command>
void RegisterCommand(const std::string& progId, const std::string& clsid) {
  com::ObjectFactory::Instance().Register<Command>(progId, clsid);
  host::RegisterToolClass(progId);
}

}  // namespace cmdkit
