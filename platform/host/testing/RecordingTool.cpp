#include "RecordingTool.h"

#include <algorithm>
#include <stdexcept>

#include "Application.h"
#include "ObjectFactory.h"

namespace host::testing {

namespace {

// The palette's event site, as commands reach it.
constexpr const char* kEventSite = "NcPanel.DataStoreEventsSite";

std::string Bool(bool b) { return b ? "true" : "false"; }

com::Variant List(std::vector<com::Variant> items) { return com::Variant(std::move(items)); }

}  // namespace

RecordingToolConfig OneCommand(const std::string& path, const std::string& caption,
                               const std::string& prompt, const std::string& help, bool enabled,
                               bool wantsUpdates) {
  RecordingToolConfig c;
  c.count = 1;
  c.names = List({com::Variant(path), com::Variant()});
  c.captions = List({com::Variant(caption), com::Variant()});
  c.tips = List({com::Variant(prompt), com::Variant()});
  c.enabled = List({com::Variant(enabled), com::Variant()});
  c.wants = List({com::Variant(wantsUpdates), com::Variant()});
  c.prompts = com::Variant::Array2(2, 1);
  c.prompts.At(0, 0) = com::Variant(prompt);
  c.prompts.At(1, 0) = com::Variant(help);
  return c;
}

std::shared_ptr<host::Application> RecordingTool::App() const {
  return tool_ ? tool_->Application() : nullptr;
}

void RecordingTool::Log(const std::string& member, const std::string& args) {
  calls_.push_back(member + "(" + args + ")");
  if (std::find(config_.throwIn.begin(), config_.throwIn.end(), member) != config_.throwIn.end())
    throw std::runtime_error(member + " failed on purpose");
}

// ---------------------------------------------------------------- run

void RecordingTool::ShowMenu() {
  auto app = App();
  std::vector<com::Variant> captions, texts, enabled, checked;
  for (const auto& item : config_.menu) {
    captions.emplace_back(item.caption);
    texts.emplace_back(item.text.empty() ? item.caption : item.text);
    enabled.emplace_back(item.enabled);
    checked.emplace_back(item.checked);
  }
  app->ToolUi().ToolChangeCommand(shared_from_this(), com::Variant(static_cast<int16_t>(config_.menu.size())),
                                  List(captions), List(texts), List(enabled), List(checked), true);
}

void RecordingTool::TellPalette(int32_t flags) {
  auto& factory = com::ObjectFactory::Instance();
  if (!factory.IsRegistered(kEventSite) || !tool_) return;
  factory.Create(kEventSite)->Call("OnChange", {com::Variant(flags), com::Variant(tool_->ID())});
}

void RecordingTool::Start() {
  auto app = App();
  app->ConnectEvents(shared_from_this(), com::Variant(static_cast<int32_t>(config_.mask)), cookie_);
  app->ToolUi().ToolChangeProperties(1, tool_);
  if (!config_.menu.empty()) ShowMenu();
  app->ToolUi().StatusPrompt(shared_from_this(), "");
  app->ToolUi().StatusPrompt(shared_from_this(), config_.firstPrompt);
  TellPalette(16);
}

void RecordingTool::End() {
  auto app = App();
  if (!app) return;
  if (onEnd) onEnd(*this);
  app->ToolUi().StatusPrompt(shared_from_this(), "");
  if (cookie_ != -1) app->DisconnectEvents(cookie_);
  cookie_ = -1;
  app->ToolUi().ToolChangeCommand(shared_from_this(), com::Variant(int32_t{0}), com::Variant::Missing(),
                                  com::Variant::Missing(), com::Variant::Missing(),
                                  com::Variant::Missing(), false);
  app->ToolUi().ToolChangeProperties(2, tool_);
  TellPalette(32);
}

void RecordingTool::WayOut() {
  if (config_.endsOnWaysOut && Running()) End();
}

// ---------------------------------------------------------------- tool members

bool RecordingTool::Initialize(const std::shared_ptr<Tool>& tool) {
  Log("Initialize");
  tool_ = tool;
  for (const auto& p : config_.properties)
    tool->Properties().Add(p.name, p.value, com::Variant::Missing(), p.tag);
  return config_.initializeAnswer;
}

int32_t RecordingTool::GetToolInfo(com::Variant& CommandNames, com::Variant& MenuCaptions,
                                   com::Variant& StatusPrompts, com::Variant& ToolTips,
                                   com::Variant& Enabled, com::Variant& WantsUpdates) {
  Log("GetToolInfo");
  CommandNames = config_.names;
  MenuCaptions = config_.captions;
  StatusPrompts = config_.prompts;
  ToolTips = config_.tips;
  Enabled = config_.enabled;
  WantsUpdates = config_.wants;
  return config_.count;
}

bool RecordingTool::UpdateToolStatus(const std::shared_ptr<Tool>& tool, bool& Enabled, bool& Checked) {
  Log("UpdateToolStatus", std::to_string(tool->CommandIndex()));
  Enabled = config_.enabledAnswer;
  if (config_.needsModelSpace) {
    auto app = tool->Application();
    auto d = app ? app->ActiveDrawing() : nullptr;
    if (!d) throw com::ComError(com::E_FAIL, "no active drawing");
    if (d->ActiveView()->SpaceMode() != 1) {
      WayOut();
      Enabled = false;
    }
  }
  Checked = Running();
  return true;
}

bool RecordingTool::Run(const std::shared_ptr<Tool>& tool) {
  Log("Run", std::to_string(tool->CommandIndex()));
  if (config_.endsOnWaysOut && Running()) {
    End();
    return false;
  }
  if (config_.endsOnWaysOut) Start();
  if (onRun) onRun(*this);
  return false;
}

std::string RecordingTool::Description() {
  Log("Description");
  return config_.description;
}

void RecordingTool::Terminate(const std::shared_ptr<Tool>& tool) {
  Log("Terminate");
  tool_.reset();
}

void RecordingTool::Cancel(bool& DoItPlease, bool& CanCancel) {
  Log("Cancel", "DoItPlease " + Bool(DoItPlease));
  CanCancel = config_.canCancel;
  if (DoItPlease) WayOut();
}

void RecordingTool::UpdateUndo(bool& AllowsUndo) {
  Log("UpdateUndo");
  AllowsUndo = config_.allowsUndo;
}

std::optional<Picture> RecordingTool::GetLMPicture() {
  Log("GetLMPicture");
  return config_.menuPicture;
}

std::optional<Picture> RecordingTool::GetPicture(bool Large, bool) {
  Log("GetPicture", Large ? "large" : "small");
  return config_.buttonPicture;
}

void RecordingTool::DoLMCommand(int32_t& CmdInd) { Log("DoLMCommand", std::to_string(CmdInd)); }

void RecordingTool::UpdatePropertiesStatus(int32_t wParam, int32_t lParam) {
  Log("UpdatePropertiesStatus", std::to_string(wParam) + ", " + std::to_string(static_cast<uint32_t>(lParam)));
}

// ---------------------------------------------------------------- events

void RecordingTool::BeforeExit(const ObjectPtr&, bool&) {
  Log("BeforeExit");
  WayOut();
}
void RecordingTool::DrawingNew(const ObjectPtr&) {
  Log("DrawingNew");
  WayOut();
}
void RecordingTool::DrawingAfterSave(const ObjectPtr&) { Log("DrawingAfterSave"); }
void RecordingTool::DrawingOpen(const ObjectPtr&) {
  Log("DrawingOpen");
  WayOut();
}
void RecordingTool::DrawingActivate(const ObjectPtr&) {
  Log("DrawingActivate");
  WayOut();
}
void RecordingTool::DrawingDeactivate(const ObjectPtr&) {
  Log("DrawingDeactivate");
  WayOut();
}
void RecordingTool::DrawingBeforeClose(const ObjectPtr&, bool&) {
  Log("DrawingBeforeClose");
  WayOut();
}
void RecordingTool::DrawingBeforeSave(const ObjectPtr&, bool&, bool&) {
  Log("DrawingBeforeSave");
  WayOut();
}
void RecordingTool::WindowResize(const ObjectPtr&, const ObjectPtr&, const ObjectPtr&) { Log("WindowResize"); }
void RecordingTool::WindowActivate(const ObjectPtr&, const ObjectPtr&, const ObjectPtr&) { Log("WindowActivate"); }
void RecordingTool::WindowDeactivate(const ObjectPtr&, const ObjectPtr&, const ObjectPtr&) {
  Log("WindowDeactivate");
}

void RecordingTool::MouseDown(const ObjectPtr&, const ObjectPtr&, const ObjectPtr&, int16_t Button,
                              int32_t Shift, int32_t x, int32_t y, bool& Cancel) {
  Log("MouseDown", "Button " + std::to_string(Button) + ", Shift " + std::to_string(Shift) + ", x " +
                       std::to_string(x) + ", y " + std::to_string(y));
  Cancel = config_.takesLeftClicks && Button == kButtonLeft && Running();
  if (onMouseDown) onMouseDown(*this);
}

void RecordingTool::MouseUp(const ObjectPtr&, const ObjectPtr&, const ObjectPtr&, int16_t Button,
                            int32_t Shift, int32_t x, int32_t y, bool& Cancel) {
  Log("MouseUp", "Button " + std::to_string(Button) + ", x " + std::to_string(x) + ", y " + std::to_string(y));
}

void RecordingTool::MouseMove(const ObjectPtr&, const ObjectPtr&, const ObjectPtr&, int32_t Shift,
                              int32_t x, int32_t y, bool& Cancel) {
  Log("MouseMove", "x " + std::to_string(x) + ", y " + std::to_string(y));
}

void RecordingTool::BeforeDoubleClick(const ObjectPtr&, const ObjectPtr&, const ObjectPtr&,
                                      const ObjectPtr&, bool&) {
  Log("BeforeDoubleClick");
}
void RecordingTool::BeforeRightClick(const ObjectPtr&, const ObjectPtr&, const ObjectPtr&,
                                     const ObjectPtr&, bool&) {
  Log("BeforeRightClick");
}
void RecordingTool::SelectionChange(const ObjectPtr&, const ObjectPtr&, const ObjectPtr&,
                                    const ObjectPtr&) {
  Log("SelectionChange");
  if (onSelectionChange) onSelectionChange(*this);
}

void RecordingTool::RunTool(const ObjectPtr& WhichTool) {
  auto t = std::dynamic_pointer_cast<Tool>(WhichTool);
  Log("RunTool", t ? t->MenuText(0) : std::string());
  WayOut();
}

void RecordingTool::ViewBeforeRedraw(const ObjectPtr&, const ObjectPtr&) { Log("ViewBeforeRedraw"); }
void RecordingTool::ViewAfterRedraw(const ObjectPtr&, const ObjectPtr&) { Log("ViewAfterRedraw"); }

com::Variant RecordingTool::Invoke(std::string_view name, com::InvokeKind kind,
                                   std::vector<com::Variant>& args) {
  if (name == "UpdatePropertiesStatus" && args.size() >= 2) {
    UpdatePropertiesStatus(args[0].ToI4(), args[1].ToI4());
    return {};
  }
  return com::Object::Invoke(name, kind, args);
}

}  // namespace host::testing
