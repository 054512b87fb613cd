// The palette's toolbars, the routing of their commands to host tools by menu path, the
// commands the palette carries out itself, and the enabling and pressing of the buttons.
#include <chrono>

#include "Calculator.h"
#include "Commands.h"
#include "Help.h"
#include "HostHelpers.h"
#include "NcPanelDlg.h"
#include "PaletteFailures.h"
#include "PanelDialogs.h"
#include "Pictures.h"
#include "StoreAccess.h"
#include "WindowTexts.h"

namespace ncpanel {

namespace {

// The host's selection tool, whose start right after a palette command keeps that
// command's fly-out button active.
constexpr const char* kSelectionPath = "Edit\nSelect";
// The limit is exclusive: a selection tool that starts exactly 100 ms later no longer counts as
// following the command.
constexpr uint64_t kSelectionGraceMs = 100;

// Said when a palette button's command has no tool in this program (a function not built).
std::string NotAvailableText(uint32_t command) {
  return "\"" + CommandName(command) + "\" is not available in this version of Kelvor CAM.";
}
// A toolbar's pictures, one for each of its commands (separators have none).
std::vector<QIcon> BarIcons(const std::vector<uint32_t>& commands, int pictureId) {
  // The result has one icon for each entry, separators included, so that the caller can index it
  // like the command list. Only a non-zero command uses up a picture: for {32771, 0, 32804} the
  // second picture goes to 32804. When the pictures run out, the remaining buttons get empty
  // icons.
  const std::vector<QPixmap> cells = PictureCells(pictureId, kButtonCellSize);
  std::vector<QIcon> icons;
  size_t next = 0;
  for (uint32_t c : commands)
    icons.push_back(c && next < cells.size() ? QIcon(cells[next++]) : QIcon());
  return icons;
}

}  // namespace

void CNcPanelDlg::BuildToolBars() {
  for (const FlyOutSpec& f : FlyOuts()) {
    // The group number of a fly-out is also the id of its picture, so changing one means changing
    // the other.
    common::RegisterToolBarGroup(f.group, f.commands, LoadPicture(static_cast<int>(f.group)));
    for (uint32_t c : f.commands)
      if (c) common::RegisterCommandText(c, QString::fromStdString(CommandName(c)));
  }
  auto fill = [this](common::CToolBarEx* bar, const std::vector<uint32_t>& commands,
                     int pictureId) {
    bar->setIconSize(kButtonCellSize);
    const std::vector<QIcon> icons = BarIcons(commands, pictureId);
    for (size_t i = 0; i < commands.size(); ++i) {
      const uint32_t c = commands[i];
      common::CToolBarButton* button = bar->AddButton(c, icons[i]);
      if (button) {
        button->setToolTip(QString::fromStdString(CommandName(c)));
        common::RegisterCommandText(c, QString::fromStdString(CommandName(c)));
      }
    }
    // Fly-outs are attached in a second pass, when all buttons of the bar exist. The index counts
    // separators too: on the operations bar 32905 is entry 2, after 32916 and a 0. A fly-out whose
    // parent is not in this bar's list is skipped, and the other call of fill picks it up.
    for (const FlyOutSpec& f : FlyOuts()) {
      auto it = std::find(commands.begin(), commands.end(), f.parent);
      if (it == commands.end()) continue;
      const int index = static_cast<int>(it - commands.begin());
      bar->SetFlyOut(index, f.group, f.shown);
      if (auto* b = bar->GetButton(index))
        b->setToolTip(QString::fromStdString(CommandName(f.shown)));
    }
    // The bar is also the context object, so Qt drops the connection when the bar is destroyed.
    // The lambda keeps a plain pointer to the dialog, which therefore has to live as long as the
    // bar can send commands.
    QObject::connect(bar, &common::CToolBarEx::Command, bar,
                     [this](common::UINT c) { OnCommand(c); });
  };
  fill(viewBar_, ViewBarCommands(), picture::kViewBar);
  fill(operationsBar_, OperationsBarCommands(), picture::kOperationsBar);
  // A clock set beforehand is kept. The default is a steady clock, so that the time differences
  // taken in OnRunTool cannot go wrong when the system time is changed.
  if (!clock)
    clock = [] {
      return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now().time_since_epoch())
                                       .count());
    };
}

common::CToolBarButton* CNcPanelDlg::Button(uint32_t command) const {
  for (common::CToolBarEx* bar : {viewBar_.data(), operationsBar_.data()}) {
    if (!bar) continue;
    for (int i = 0; i < bar->GetButtonCount(); ++i)
      if (auto* b = bar->GetButton(i); b && b->m_nCommand == command) return b;
  }
  return nullptr;
}

// True means that a tool was found for the path, not that it ran well: a ComError from the run is
// shown to the user here and still gives true. This keeps RunCommand from adding its "not
// available" message to a failure already reported.
bool CNcPanelDlg::RunHostTool(const std::string& path) {
  if (path.empty() || !App()) return false;
  const int32_t id = App()->Tools().FindToolID(path);
  if (id == 0) return false;
  try {
    App()->Tools().RunToolByID(id);
  } catch (const com::ComError& e) {
    // The host reports what the command's own run raises; what fails before it, here.
    WarnOfFailure("The command could not be run", e);
  }
  return true;
}

void CNcPanelDlg::OnCommand(uint32_t command) {
  try {
    RunCommand(command);
  } catch (const std::exception& e) {
    // The palette's commands run from its buttons and menus, where a failure would end the
    // program: the user reads which command failed and why.
    WarnOfFailure(CommandName(command), e);
  }
}

void CNcPanelDlg::RunCommand(uint32_t command) {
  // This comes before the switch because most cases return from inside it, and the fly-out buttons
  // should follow the chosen command in each case.
  for (common::CToolBarEx* bar : {viewBar_.data(), operationsBar_.data()})
    if (bar) bar->UpdateFlyOutButtons(command);
  switch (command) {
    case cmd::kRefresh:
      Refresh();
      return;
    case cmd::kViewCode:
      // A command whose panel is on show is ended before the lower pane changes to another view.
      if (panel_ && panelShown_) EndRunningCommand();
      ShowPropertyList(false);
      ShowCodeView(true);
      profile_.m_bGCodeView = 1;
      return;
    case cmd::kViewProperties:
      if (panel_ && panelShown_) EndRunningCommand();
      ShowCodeView(false);
      ShowPropertyList(true);
      profile_.m_bGCodeView = 0;
      ShowSelection();
      return;
    case cmd::kShowHidePart:
      common::SetLayerVisible("CAMParts", !common::IsLayerVisible("CAMParts"));
      common::RefreshAllViews();
      return;
    case cmd::kShowHideToolpaths:
    case cmd::kShowHideRemoved: {
      const bool body = command == cmd::kShowHideRemoved;
      // A reference to the member, so the flip below is remembered for the next click and for
      // Context. The flag turns over even when there is no store to pass it to.
      bool& on = body ? showAllRemoved_ : showAllToolpaths_;
      on = !on;
      if (const auto store = CreateJobStore()) {
        if (body)
          store->ShowRemovedMaterial(on);
        else
          store->ShowToolpath(on);
      }
      common::RefreshAllViews();
      return;
    }
    case cmd::kGroupByTool:
      SetGroupedByTool(!groupedByTool_);
      return;
    case cmd::kCreate3D: {
      const auto store = CreateJobStore();
      if (!store) return;
      com::Variant value;
      // A property that cannot be read counts as off, so the first use generates the model. The
      // same value picks the undo text and, inverted, the new setting.
      const bool on = GetStoreProperty(store, "CAM_Create3DModel", value) && value.ToBool();
      const auto record =
          OpenUndoRecord(store, on ? "Delete 3D Part Model" : "Generate 3D Part Model");
      com::Variant next(!on);
      // The write lies between opening and closing the record so that it belongs to the undo step
      // named above.
      SetStoreProperty(store, "CAM_Create3DModel", next, true);
      CloseStoreUndoRecord(store, record);
      common::RefreshAllViews();
      return;
    }
    case cmd::kCalculator:
      OpenFeedSpeedCalculator(CreateJobStore());
      return;
    case kShowComments:
    case kShowFull:
    case kApplyGCodeChanges:
    case kSaveGCode:
      OnGCodeCommand(command);
      return;
    case cmd::kPaletteOptions:
      OnPaletteOptions();
      return;
    case cmd::kHelp:
      common::CHtmlHelpAPI().HtmlHelpShow(nullptr, Window(), "WFC-ch01Intro/WFC-ch01Intro.htm", 0);
      return;
    case cmd::kEditViewTools:
      OnEditViewTools();
      return;
    case cmd::kRunSimulator:
      OnRunSimulator();
      return;
    case cmd::kPartSetup:
      RunHostTool(CommandPath(command));
      objects_.ReloadParts(format_);
      FillPartsBox();
      return;
    case cmd::kToolSetup:
      RunHostTool(CommandPath(command));
      FillToolsBox();
      return;
    default:
      // The message appears only when the command has a path and an application exists, yet no
      // tool has that path. A command with an empty path, such as 32922, does nothing here.
      if (!CommandPath(command).empty() && App() && !RunHostTool(CommandPath(command)))
        ui::MessageBox(NotAvailableText(command), PanelText(text::kCamCaption), ui::Buttons::OK,
                       ui::Icon::Information);
      return;
  }
}

void CNcPanelDlg::OnPaletteOptions() {
  CNcPanelSetupDlg dialog(profile_, Window());
  dialog.OnInitDialog();
  // Anything but Accepted leaves the editor and the tree untouched.
  if (PanelDialogSeams().runModal(dialog) != QDialog::Accepted) return;
  // The new font (the control reads its colours again with it) and the new grouping.
  if (!profile_.m_GCodeEdLF.lfFaceName.empty())
    m_gcodeEditor.SetFont(LogFontToQFont(profile_.m_GCodeEdLF));
  else
    m_gcodeEditor.ReloadColours();
  if (!tree_) return;
  ApplyTreeGrouping();
  // The objects are handed to the tree again after the grouping has changed, and the marker is
  // placed last, on the rebuilt tree.
  tree_->SetDwgObjectsArray(&treeObjects_, 0);
  PlaceTreeMarker();
}

uint32_t CNcPanelDlg::CommandFromHostTool(const std::shared_ptr<host::Tool>& tool) const {
  return tool ? CommandFromToolPath(tool->MenuText(0)) : 0;
}

int32_t CNcPanelDlg::RunningToolId() const {
  return CNcPanelSite::Instance()->RunningTool();
}

// Keeps flyOutCommand_ in step with the tool the host has just started, whether it came from the
// palette or from a host menu. Only routed commands are recognised, so a settings tool gives 0 and
// clears the remembered command.
void CNcPanelDlg::OnRunTool(const host::ObjectPtr& object) {
  if (!IsPaletteVisible()) return;
  auto tool = std::dynamic_pointer_cast<host::Tool>(object);
  if (!tool) return;
  uint32_t command = CommandFromHostTool(tool);
  const uint64_t now = clock ? clock() : 0;
  std::string path = tool->MenuText(0);
  // The menu text may separate its levels with "|", while kSelectionPath uses line breaks.
  std::replace(path.begin(), path.end(), '|', '\n');
  // With Drilling (32811) started at 5000, a selection tool at 5060 is 60 ms late and keeps 32811,
  // while one at 5100 clears it. A kept command also renews flyOutTime_, so the next selection is
  // measured from 5060.
  if (flyOutCommand_ != 0 && command == 0 && path == kSelectionPath &&
      now - flyOutTime_ < kSelectionGraceMs)
    command = flyOutCommand_;
  if (command != 0) {
    flyOutCommand_ = command;
    flyOutTime_ = now;
    // The view bar is asked only when the operations bar did not change a button for this command.
    const bool changed =
        operationsBar_->ActivateFlyOutButton(command) || viewBar_->ActivateFlyOutButton(command);
    if (changed) {
      operationsBar_->UpdateFlyOutButtons(command);
      viewBar_->UpdateFlyOutButtons(command);
    }
  } else {
    flyOutCommand_ = 0;
  }
}

// Takes a snapshot of all that StateOf needs, so that one pass over the buttons judges them by the
// same facts. The drawing pointer is used only where c.ready holds, which implies that it is not
// null.
CommandContext CNcPanelDlg::Context() const {
  CommandContext c;
  const auto app = App() ? App() : host::Application::Instance();
  const auto d = app->ActiveDrawing();
  c.ready = d && d->ActiveView();
  unsigned short system = 0;
  const std::string units = c.ready ? common::GetCurrentDrawingUnits(&system) : std::string();
  // Both answers must fit: a known unit text and a system of 1 or 2. Without a ready drawing the
  // text is empty and the result is false.
  c.unitsOk =
      c.ready && (units == "in" || units == "\"" || units == "mm") && (system == 1 || system == 2);
  // A box with a single entry counts as having no part, and likewise no tool below.
  c.hasPart = c.ready && partsBox_ && partsBox_->count() > 1;
  c.hasTool = toolsBox_ && toolsBox_->count() > 1;
  c.hasOps = !objects_.BlockSets().empty();
  c.nodeSelected = tree_ && tree_->GetItemDwgObject(tree_->currentItem()) != nullptr;
  c.graphicCount = c.ready ? static_cast<int32_t>(d->Graphics().Count()) : 0;
  const auto store = c.ready ? CreateJobStore() : nullptr;
  c.controlKind = GetControlKind(store);
  if (c.ready)
    if (const auto layer = d->Layers().Item("CAMParts")) {
      c.partsLayerExists = true;
      c.partsLayerVisible = layer->Visible();
    }
  // isHidden tells whether the view itself was hidden, so the button keeps its state while a
  // parent window is not on screen.
  c.codeViewVisible = codeView_ && !codeView_->isHidden();
  c.propertyListVisible = propList_ && !propList_->isHidden();
  c.showAllToolpaths = showAllToolpaths_;
  c.showAllRemoved = showAllRemoved_;
  com::Variant model;
  c.create3DModel = store && GetStoreProperty(store, "CAM_Create3DModel", model) && model.ToBool();
  c.runningFlyOut = flyOutCommand_;
  c.toolRunning = RunningToolId() != 0;
  return c;
}

void CNcPanelDlg::UpdateCommandStates() {
  if (!IsPaletteVisible() || !viewBar_) return;
  const CommandContext c = Context();
  // The first ready drawing only marks itself as seen and posts a refresh; the buttons are set by
  // a later call. UndoStepTaken is called for its effect, and its answer is dropped because the
  // refresh comes anyway.
  if (c.ready && !drawingSeen_) {
    drawingSeen_ = true;
    UndoStepTaken();
    PostRefresh();
    return;
  }
  // The order matters: Refresh runs only after an undo step, and the times are shown only when
  // Refresh reports success.
  if (c.ready && UndoStepTaken() && Refresh()) ShowOperationTimes();
  // With the last drawing closed, what the status line said of its operations goes too.
  if (!c.ready && !HostHasDrawings() && progress_ && !progress_->GetText().isEmpty()) progress_->SetText(QString());
  const bool enabled = c.ready && c.unitsOk;
  for (QWidget* w :
       std::initializer_list<QWidget*>{toolsBox_, partsBox_, groupEdit_, tree_, propList_})
    if (w) w->setEnabled(enabled);
  for (common::CToolBarEx* bar : {viewBar_.data(), operationsBar_.data()}) {
    for (int i = 0; i < bar->GetButtonCount(); ++i) {
      common::CToolBarButton* b = bar->GetButton(i);
      if (!b || b->m_nCommand == 0) continue;
      const CommandState s = StateOf(b->m_nCommand, c);
      b->setEnabled(s.enabled);
      // Must precede setChecked, which Qt ignores on a button that is not checkable.
      b->setCheckable(true);
      b->setChecked(s.pressed);
    }
  }
}

}  // namespace ncpanel
