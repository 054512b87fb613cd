#pragma once
// A host tool for tests: it has every member of the tool interface, logs each call with
// its key arguments, and is configured with what a command gives the host (menu path and
// the GetToolInfo arrays, event mask, prompt, local menu, properties with tags, answers).
// On request it behaves as the trivial command: Run connects, attaches its properties,
// shows its menu and prompt and tells the palette (OnChange 16); the ways out of a run
// disconnect, remove the menu and prompt and tell the palette (OnChange 32).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "HostTool.h"
#include "HostUi.h"
#include "Tools.h"

namespace host::testing {

struct ToolProperty {
  std::string name;
  com::Variant value;
  int32_t tag = 0;
};

struct RecordingToolConfig {
  std::string description = "RecordingTool";
  // GetToolInfo: the answer and the arrays as given (see OneCommand for the usual form).
  int32_t count = 1;
  com::Variant names, captions, prompts, tips, enabled, wants;
  uint32_t mask = 0x3004147F;
  std::string firstPrompt;
  std::vector<LocalMenuItem> menu;
  std::optional<Picture> menuPicture = Picture{"RecordingTool", 1003, 16};
  // GetPicture: the button strip (none by default).
  std::optional<Picture> buttonPicture;
  std::vector<ToolProperty> properties;
  bool initializeAnswer = true;
  bool enabledAnswer = true;
  bool canCancel = true;
  bool allowsUndo = false;
  // Answers Cancel true to left-button clicks while running (a command taking the click).
  bool takesLeftClicks = true;
  // Behaves as a command: Run starts or toggles, the ways out end the run.
  bool endsOnWaysOut = true;
  // UpdateToolStatus answers Enabled false (and ends a run) when the view is not in model
  // space.
  bool needsModelSpace = true;
  // Members (by name) that throw when called.
  std::vector<std::string> throwIn;
};

// One command's arrays in the shapes of the offset command: one-dimensional arrays of two
// elements and StatusPrompts (0..1, 0..0) with the help context as text.
RecordingToolConfig OneCommand(const std::string& path, const std::string& caption,
                               const std::string& prompt, const std::string& help,
                               bool enabled = true, bool wantsUpdates = false);

class RecordingTool : public com::Object, public IHostTool {
 public:
  explicit RecordingTool(RecordingToolConfig config) : config_(std::move(config)) {}
  RecordingToolConfig& Config() { return config_; }

  // "Member(arguments)" for each call, in order.
  const std::vector<std::string>& Calls() const { return calls_; }
  bool Running() const { return cookie_ != -1; }
  int32_t Cookie() const { return cookie_; }
  const ToolPtr& HostToolObject() const { return tool_; }
  // Code run inside a member (after it is logged), e.g. a message box in MouseDown.
  std::function<void(RecordingTool&)> onRun, onEnd, onMouseDown, onSelectionChange;

  // Starts and ends a run as a command does.
  void Start();
  void End();

  // ---- the tool interface
  bool Initialize(const std::shared_ptr<Tool>& tool) override;
  int32_t GetToolInfo(com::Variant& CommandNames, com::Variant& MenuCaptions,
                      com::Variant& StatusPrompts, com::Variant& ToolTips, com::Variant& Enabled,
                      com::Variant& WantsUpdates) override;
  bool UpdateToolStatus(const std::shared_ptr<Tool>& tool, bool& Enabled, bool& Checked) override;
  bool Run(const std::shared_ptr<Tool>& tool) override;
  std::string Description() override;
  void Terminate(const std::shared_ptr<Tool>& tool) override;
  void Cancel(bool& DoItPlease, bool& CanCancel) override;
  void UpdateUndo(bool& AllowsUndo) override;
  std::optional<Picture> GetLMPicture() override;
  std::optional<Picture> GetPicture(bool Large, bool Mono) override;
  void DoLMCommand(int32_t& CmdInd) override;
  void UpdatePropertiesStatus(int32_t wParam, int32_t lParam) override;

  // ---- events
  void BeforeExit(const ObjectPtr& application, bool& Cancel) override;
  void DrawingNew(const ObjectPtr& drawing) override;
  void DrawingAfterSave(const ObjectPtr& drawing) override;
  void DrawingOpen(const ObjectPtr& drawing) override;
  void DrawingActivate(const ObjectPtr& drawing) override;
  void DrawingDeactivate(const ObjectPtr& drawing) override;
  void DrawingBeforeClose(const ObjectPtr& drawing, bool& Cancel) override;
  void DrawingBeforeSave(const ObjectPtr& drawing, bool& SaveAs, bool& Cancel) override;
  void WindowResize(const ObjectPtr&, const ObjectPtr&, const ObjectPtr&) override;
  void WindowActivate(const ObjectPtr&, const ObjectPtr&, const ObjectPtr&) override;
  void WindowDeactivate(const ObjectPtr&, const ObjectPtr&, const ObjectPtr&) override;
  void MouseDown(const ObjectPtr& drawing, const ObjectPtr& view, const ObjectPtr& window,
                 int16_t Button, int32_t Shift, int32_t x, int32_t y, bool& Cancel) override;
  void MouseUp(const ObjectPtr& drawing, const ObjectPtr& view, const ObjectPtr& window,
               int16_t Button, int32_t Shift, int32_t x, int32_t y, bool& Cancel) override;
  void MouseMove(const ObjectPtr& drawing, const ObjectPtr& view, const ObjectPtr& window,
                 int32_t Shift, int32_t x, int32_t y, bool& Cancel) override;
  void BeforeDoubleClick(const ObjectPtr&, const ObjectPtr&, const ObjectPtr&, const ObjectPtr&,
                         bool& Cancel) override;
  void BeforeRightClick(const ObjectPtr&, const ObjectPtr&, const ObjectPtr&, const ObjectPtr&,
                        bool& Cancel) override;
  void SelectionChange(const ObjectPtr&, const ObjectPtr&, const ObjectPtr&,
                       const ObjectPtr&) override;
  void RunTool(const ObjectPtr& WhichTool) override;
  void ViewBeforeRedraw(const ObjectPtr&, const ObjectPtr&) override;
  void ViewAfterRedraw(const ObjectPtr&, const ObjectPtr&) override;

  com::Variant Invoke(std::string_view name, com::InvokeKind kind,
                      std::vector<com::Variant>& args) override;

 private:
  void Log(const std::string& member, const std::string& args = {});
  void WayOut();
  void ShowMenu();
  void TellPalette(int32_t flags);
  std::shared_ptr<host::Application> App() const;

  RecordingToolConfig config_;
  std::vector<std::string> calls_;
  ToolPtr tool_;
  int32_t cookie_ = -1;
};

}  // namespace host::testing
