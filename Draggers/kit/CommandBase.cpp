#include "CommandBase.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "CommandPictures.h"
#include "HostReport.h"
#include "MessageSink.h"
#include "NcJobStore.h"
#include "PaletteNotices.h"

namespace cmdkit {

namespace {

// The drawing's "TileMode" 1 is model space, the only space the commands work in.
inline constexpr int32_t kModelSpace = 1;
inline constexpr int32_t kMenuPictureCell = 16;
inline constexpr int32_t kAttachProperties = 1;

com::Variant TwoElementList(const std::string& first) {
  return com::Variant(std::vector<com::Variant>{com::Variant(first), com::Variant()});
}

com::Variant TwoElementList(bool first) {
  return com::Variant(std::vector<com::Variant>{com::Variant(first), com::Variant()});
}

bool InModelSpace(const host::Drawing& d) {
  const com::Variant mode = d.Properties().Get("TileMode");
  return !mode.IsEmpty() && mode.IsNumeric() && mode.ToI4() == kModelSpace;
}

bool IsOpen(const host::Application& app, const std::shared_ptr<host::Drawing>& d) {
  const auto& all = app.Drawings();
  return d && std::find(all.begin(), all.end(), d) != all.end();
}

std::shared_ptr<host::View> AsView(const host::ObjectPtr& view) { return std::dynamic_pointer_cast<host::View>(view); }

}  // namespace

std::string HelpText(int32_t helpId) { return " " + std::to_string(helpId); }

CommandTable MenuTable(std::string component, MenuEntryTexts entry, int32_t helpId) {
  CommandTable table;
  table.component = std::move(component);
  table.description = std::move(entry.description);
  table.path = std::move(entry.path);
  table.caption = std::move(entry.caption);
  table.group = std::move(entry.group);
  table.order = entry.order;
  table.prompt = entry.tip;
  table.tip = std::move(entry.tip);
  table.helpId = helpId;
  return table;
}

CommandTable PlainFamilyTable(const Texts& texts, const TableTextIds& ids, int32_t helpId) {
  CommandTable table = MenuTable(texts.Component(),
                                 {.description = texts.Text(ids.description),
                                  .path = texts.Text(ids.path),
                                  .caption = texts.Text(ids.caption),
                                  .tip = texts.Text(ids.tip)},
                                 helpId);
  table.firstPrompt = texts.Text(ids.firstPrompt);
  table.modelSpaceText = texts.Text(ids.modelSpace);
  table.start = PlainFamilyStart();
  return table;
}

CommandBase::~CommandBase() = default;

template <class F>
void CommandBase::Guarded(F&& f) {
  try {
    f();
  } catch (const std::exception&) {
    EndCommand();
    throw;  // the host reports it once, naming the command and the member
  }
}

template <class F>
void CommandBase::EndStep(const char* step, F&& f) {
  const std::string key = table_.description + ".EndCommand." + step;
  try {
    f();
    ClearReport(App(), key);
  } catch (const std::exception& e) {
    // The end routine goes on: every later step must still give back what it can.
    ReportOnce(App(), key, table_.description + ": EndCommand: " + step + ": " + e.what());
  }
}

std::shared_ptr<host::Application> CommandBase::App() const {
  if (auto app = app_.lock()) return app;
  return tool_ ? tool_->Application() : nullptr;
}

std::shared_ptr<host::Drawing> CommandBase::RunDrawing() const {
  auto app = App();
  auto d = run_ ? run_->drawing.lock() : nullptr;
  return app && IsOpen(*app, d) ? d : nullptr;
}

// ---------------------------------------------------------------- registration

bool CommandBase::Initialize(const std::shared_ptr<host::Tool>& tool) {
  if (!tool || !tool->Application()) return false;
  tool_ = tool;
  app_ = tool->Application();
  cookie_ = -1;
  RegisterCommandPictures(tool->Application()->Windows(), table_);
  return true;
}

int32_t CommandBase::GetToolInfo(com::Variant& CommandNames, com::Variant& MenuCaptions, com::Variant& StatusPrompts,
                                 com::Variant& ToolTips, com::Variant& Enabled, com::Variant& WantsUpdates) {
  if (table_.commandColumns.empty()) {
    CommandNames = TwoElementList(table_.path);
  } else {
    CommandNames = com::Variant::Array2(2, static_cast<int32_t>(table_.commandColumns.size()) + 1);
    CommandNames.At(0, 0) = com::Variant(table_.path);
    for (size_t i = 0; i < table_.commandColumns.size(); ++i)
      if (!table_.commandColumns[i].empty())  // an empty column stays an empty element
        CommandNames.At(0, static_cast<int32_t>(i) + 1) = com::Variant(table_.commandColumns[i]);
  }
  if (table_.captionTwice) {
    MenuCaptions = com::Variant::Array2(2, 3);
    MenuCaptions.At(0, 0) = MenuCaptions.At(0, 1) = com::Variant(table_.caption);
  } else if (table_.group.empty() && table_.order == 0) {
    MenuCaptions = TwoElementList(table_.caption);
  } else {
    MenuCaptions = com::Variant::Array2(1, 3);
    MenuCaptions.At(0, 0) = com::Variant(table_.caption);
    MenuCaptions.At(0, 1) = com::Variant(table_.group);
    MenuCaptions.At(0, 2) = com::Variant(table_.order);
  }
  const bool rows = table_.shape == ToolInfoShape::PromptRows;
  StatusPrompts = rows ? com::Variant::Array2(2, 1) : com::Variant::Array2(1, 2);
  StatusPrompts.At(0, 0) = com::Variant(table_.prompt);
  const std::string help = table_.helpText.empty() ? HelpText(table_.helpId) : table_.helpText;
  (rows ? StatusPrompts.At(1, 0) : StatusPrompts.At(0, 1)) = com::Variant(help);
  ToolTips = TwoElementList(table_.tip);
  Enabled = TwoElementList(true);
  WantsUpdates = TwoElementList(table_.wantsUpdates);
  return 1;
}

bool CommandBase::UpdateToolStatus(const std::shared_ptr<host::Tool>& tool, bool& Enabled, bool& Checked) {
  auto app = tool && tool->Application() ? tool->Application() : App();
  const StatusAnswer answer = PollStatus(table_.status, app);
  if (answer.endRun) EndCommand();
  Enabled = answer.enabled;
  Checked = Running();
  return true;
}

std::optional<host::Picture> CommandBase::GetLMPicture() {
  return host::Picture{table_.component, table_.menuPicture, kMenuPictureCell};
}

std::optional<host::Picture> CommandBase::GetPicture(bool, bool) {
  return host::Picture{table_.component, kToolbarPicture, kMenuPictureCell};
}

void CommandBase::Terminate(const std::shared_ptr<host::Tool>&) {
  EndCommand();
  tool_.reset();
}

// ---------------------------------------------------------------- the start

bool CommandBase::Run(const std::shared_ptr<host::Tool>& tool) {
  if (tool) tool_ = tool;
  if (Running()) {
    EndCommand();  // the toggle: choosing the command again ends it
    return false;
  }
  auto app = App();
  auto d = app ? app->ActiveDrawing() : nullptr;
  if (!d) return false;
  if (!InModelSpace(*d)) {
    if (!table_.modelSpaceText.empty()) ui::MessageBox(table_.modelSpaceText, table_.modelSpaceTitle);
    return false;
  }
  if (!OnStart()) return false;
  Guarded([&] { Start(*app, d); });
  return false;
}

void CommandBase::Start(host::Application& app, const std::shared_ptr<host::Drawing>& d) {
  run_.emplace();
  run_->drawing = d;
  SaveValues(app, *d);
  PrepareDrawing(app, *d);
  if (!Connect(app)) {
    ui::MessageBox(table_.connectFailureText,
                   table_.connectFailureTitle.empty() ? table_.description : table_.connectFailureTitle);
    EndCommand();
    return;
  }
  const bool propertiesMade = tool_ && OnMakeProperties(*tool_);
  Present(app);
  OpenPanel();
  TellPaletteStarted(propertiesMade);
}

// Saved once per run, each value beside the drawing it belongs to.
void CommandBase::SaveValues(host::Application& app, host::Drawing& d) {
  if (table_.start.paperUnitInch) {
    const bool existed = d.Properties().Has(kPaperUnitProperty);
    run_->paperUnit = existed ? std::optional<com::Variant>(d.Properties().Get(kPaperUnitProperty)) : std::nullopt;
  }
  if (table_.start.ucsToWorld) run_->ucs = d.Ucs();
  if (table_.start.modeFamily != ModeFamily::None) run_->modeWord = app.AppMode();
}

void CommandBase::PrepareDrawing(host::Application& app, host::Drawing& d) {
  if (table_.start.deselect) d.Graphics().UnselectAll();
  for (const auto& name : table_.start.layers)
    if (!d.Layers().Item(name)) d.Layers().Add(name);
  app.HostCommand(kPrepareForToolCommand);
  // Compared in memory: a drawing already in world coordinates is not written at all.
  if (table_.start.ucsToWorld && !d.Ucs().IsIdentity()) d.SetUcs(host::Matrix4::Identity());
  if (table_.start.paperUnitInch) d.Properties().Set(kPaperUnitProperty, com::Variant(kPaperUnitInch));
}

bool CommandBase::Connect(host::Application& app) {
  app.ConnectEvents(shared_from_this(), EventMask(), cookie_);
  return cookie_ != -1;
}

void CommandBase::Present(host::Application& app) {
  app.ToolUi().ToolChangeProperties(kAttachProperties, tool_);
  ShowLocalMenu(app, shared_from_this(), tool_, MenuEntries());
  ShowStatusPrompt(app, shared_from_this(), true, FirstPrompt());
  if (table_.start.modeFamily == ModeFamily::Toggle) ApplyCommandModeFlags(app, *run_->modeWord);
}

void CommandBase::OpenPanel() {
  if (!table_.start.setupPanel.empty()) run_->panelShown = Setup().DoModeless(table_.start.setupPanel, tool_, true);
  if (!table_.start.keyboardHook) return;
  const bool byTool = table_.start.hookNumber == HookNumber::ToolNumber;
  const int32_t number = byTool ? (tool_ ? tool_->ID() : 0) : table_.helpId;
  run_->hooked = Setup().SetKeyboardHook(shared_from_this(), number);
}

void CommandBase::TellPaletteStarted(bool propertiesMade) {
  const int32_t id = tool_ ? tool_->ID() : 0;
  if (propertiesMade) NotifyChange(App(), jobstore::sitechange::kPanelPending, id);
  NotifyChange(App(), jobstore::sitechange::kToolRuns, id);
  run_->toldPalette = true;
}

// ---------------------------------------------------------------- the end routine

void CommandBase::EndCommand() {
  if (!run_ || ending_) return;
  ending_ = true;
  auto app = App();
  EndStep("clean-up", [&] { OnCleanUp(); });
  if (app) {
    GiveBackValues(*app, *run_);
    Disconnect(*app, *run_);
    EndStep("cursor", [&] { GiveBackCursor(*app); });
    EndStep("graphic sets", [&] { RemoveGraphicSets(*run_); });
    if (run_->toldPalette)
      EndStep("palette", [&] { NotifyChange(app, jobstore::sitechange::kToolEnds, tool_ ? tool_->ID() : 0); });
  }
  run_.reset();
  cookie_ = -1;
  ending_ = false;
}

void CommandBase::GiveBackValues(host::Application& app, SavedRun& run) {
  EndStep("mode word", [&] {
    if (!run.modeWord) return;
    if (table_.start.modeFamily == ModeFamily::Toggle)
      RestoreCommandModeFlags(app, *run.modeWord);
    else
      app.SetAppMode(*run.modeWord);
  });
  auto d = run.drawing.lock();
  if (!IsOpen(app, d)) return;  // a closed drawing is never written
  EndStep("unit name", [&] {
    if (!run.paperUnit) return;
    if (*run.paperUnit)
      d->Properties().Set(kPaperUnitProperty, **run.paperUnit);
    else
      d->Properties().Remove(kPaperUnitProperty);
  });
  EndStep("UCS", [&] {
    if (run.ucs && !(d->Ucs() == *run.ucs)) d->SetUcs(*run.ucs);
  });
}

void CommandBase::Disconnect(host::Application& app, SavedRun& run) {
  auto self = shared_from_this();
  EndStep("prompt", [&] { ShowStatusPrompt(app, self, false); });
  EndStep("disconnect", [&] {
    if (cookie_ != -1) app.DisconnectEvents(cookie_);
    cookie_ = -1;
  });
  EndStep("local menu", [&] { RemoveLocalMenu(app, self, tool_); });
  if (run.hooked) EndStep("keyboard hook", [&] { Setup().SetKeyboardHook(nullptr, 0); });
  if (run.panelShown) EndStep("setup panel", [&] { Setup().DoModeless(table_.start.setupPanel, tool_, false); });
}

void CommandBase::GiveBackCursor(host::Application& app) {
  // A state cursor the command set goes with it: the view shows its class cursor again.
  if (app.Windows().CurrentCursor().component == table_.component)
    app.Windows().SetCursor(cursorWindow_, host::Cursor::Standard("arrow"));
  if (cursorWindow_ != 0) RestoreCursorOf(app, cursorWindow_);
}

void CommandBase::RemoveGraphicSets(SavedRun& run) {
  auto d = run.drawing.lock();
  if (d)
    for (const auto& set : run.graphicSets) d->GraphicSets().RemoveSet(set);
  run.graphicSets.clear();
}

// ---------------------------------------------------------------- ways out

void CommandBase::WayOut() { EndCommand(); }

void CommandBase::Cancel(bool& DoItPlease, bool& CanCancel) {
  CanCancel = true;
  if (DoItPlease) EndCommand();
}

void CommandBase::BeforeExit(const host::ObjectPtr&, bool&) { WayOut(); }
void CommandBase::DrawingNew(const host::ObjectPtr&) { WayOut(); }
void CommandBase::DrawingOpen(const host::ObjectPtr&) { WayOut(); }
void CommandBase::DrawingActivate(const host::ObjectPtr&) { WayOut(); }
void CommandBase::DrawingDeactivate(const host::ObjectPtr&) { WayOut(); }
void CommandBase::DrawingBeforeClose(const host::ObjectPtr&, bool&) { WayOut(); }
void CommandBase::DrawingBeforeSave(const host::ObjectPtr&, bool&, bool&) { WayOut(); }
void CommandBase::SelectionChange(const host::ObjectPtr&, const host::ObjectPtr&, const host::ObjectPtr&,
                                  const host::ObjectPtr&) {
  WayOut();
}

void CommandBase::RunTool(const host::ObjectPtr& WhichTool) {
  auto other = std::dynamic_pointer_cast<host::Tool>(WhichTool);
  if (other && tool_ && other->ID() == tool_->ID()) return;  // the same tool: nothing
  WayOut();
}

// ---------------------------------------------------------------- mouse and menu

void CommandBase::MouseDown(const host::ObjectPtr& drawing, const host::ObjectPtr& view, const host::ObjectPtr&,
                            int16_t Button, int32_t Shift, int32_t x, int32_t y, bool& Cancel) {
  if (table_.otherButtonsToHost && Button != host::kButtonLeft) Cancel = false;
  if (!Running() || Button != host::kButtonLeft) return;
  Cancel = true;  // the command takes the click: the host selects nothing
  MouseEvent event{std::dynamic_pointer_cast<host::Drawing>(drawing), AsView(view), Button, Shift, x, y};
  Guarded([&] { OnClick(event); });
}

void CommandBase::MouseMove(const host::ObjectPtr& drawing, const host::ObjectPtr& view, const host::ObjectPtr&,
                            int32_t Shift, int32_t x, int32_t y, bool& Cancel) {
  Cancel = false;
  if (!Running()) return;
  auto app = App();
  auto v = AsView(view);
  const host::WindowHandle window = v ? v->WindowHandle() : 0;
  if (app && window != 0 && window != cursorWindow_) {
    if (cursorWindow_ != 0) RestoreCursorOf(*app, cursorWindow_);
    cursorWindow_ = window;
    savedClassCursor_ = app->Windows().ClassCursor(window);
    app->Windows().SetClassCursor(window, host::Cursor::Resource(table_.component, table_.cursor));
  }
  MouseEvent event{std::dynamic_pointer_cast<host::Drawing>(drawing), v, 0, Shift, x, y};
  Guarded([&] { OnMove(event); });
}

void CommandBase::RestoreCursorOf(host::Application& app, host::WindowHandle window) {
  if (app.Windows().IsWindow(window)) app.Windows().SetClassCursor(window, savedClassCursor_);
  cursorWindow_ = 0;
  savedClassCursor_ = {};
}

void CommandBase::WindowDeactivate(const host::ObjectPtr&, const host::ObjectPtr& view, const host::ObjectPtr&) {
  auto v = AsView(view);
  auto app = App();
  if (app && v && cursorWindow_ != 0 && v->WindowHandle() == cursorWindow_) RestoreCursorOf(*app, cursorWindow_);
}

void CommandBase::DoLMCommand(int32_t& CmdInd) {
  if (!Running()) return;
  auto d = RunDrawing();
  auto view = d ? d->ActiveView() : nullptr;
  if (!view || view->SpaceMode() == 0) return;
  const int32_t index = CmdInd;
  Guarded([&] { HandleMenu(index); });
}

void CommandBase::HandleMenu(int32_t index) {
  if (index == table_.finishIndex) {
    // What the setup panel shows is what the user means: applied before the operation is
    // made, or refused aloud with the picks kept.
    if (run_ && run_->panelShown && !Setup().ApplyModeless(table_.start.setupPanel)) return;
    if (OnFinish()) EndCommand();
    return;
  }
  if (index == table_.cancelIndex) {
    EndCommand();
    return;
  }
  OnMenuCommand(index);
}

void CommandBase::BeforeDoubleClick(const host::ObjectPtr&, const host::ObjectPtr&, const host::ObjectPtr&,
                                    const host::ObjectPtr&, bool& Cancel) {
  if (!Running() || table_.finishIndex < 0) return;
  int32_t finish = table_.finishIndex;
  DoLMCommand(finish);
  Cancel = true;
}

// ---------------------------------------------------------------- services

void CommandBase::RefreshMenu() {
  auto app = App();
  if (app && Running()) RefreshLocalMenu(*app, shared_from_this(), tool_, MenuEntries());
}

void CommandBase::Prompt(const std::string& text) {
  if (auto app = App()) ShowStatusPrompt(*app, shared_from_this(), true, text);
}

std::shared_ptr<host::GraphicSet> CommandBase::NewGraphicSet() {
  auto d = RunDrawing();
  if (!d) throw com::ComError(com::E_UNEXPECTED, "no run: a graphic set needs the run's drawing", table_.description);
  auto set = d->GraphicSets().AddNew();
  run_->graphicSets.push_back(set);
  return set;
}

void CommandBase::SetModeWord(int32_t value) {
  if (auto app = App()) app->SetAppMode(value);
}

}  // namespace cmdkit
