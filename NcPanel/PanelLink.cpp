// The link with the running CAM command: its setup panel in the lower pane, and the
// parts box, tools box and group name feeding the command's tool properties.
#include <QRegularExpression>

#include "HostWindow.h"
#include "Mnemonics.h"
#include "NcPanelDlg.h"
#include "PaletteFailures.h"
#include "StoreAccess.h"
#include "WindowTexts.h"

namespace ncpanel {

namespace {
constexpr float kMinSplit = 0.01f, kMaxSplit = 0.99f;
// The least height, in lines of text, at which the job tree shows beside a panel.
constexpr int kLeastTreeRows = 2;
}  // namespace

QWidget* CNcPanelDlg::WidgetOfHandle(int32_t handle) const {
  for (QWidget* w = Window(); w; w = w->parentWidget())
    if (auto* host = qobject_cast<hostwin::HostWindow*>(w)) return host->WidgetOf(handle);
  return nullptr;
}

setuppanel::ISetupPanel* CNcPanelDlg::PanelInterface() const {
  return panel_ ? dynamic_cast<setuppanel::ISetupPanel*>(panel_.data()) : nullptr;
}

void CNcPanelDlg::SendPanelCommand(int32_t command) {
  if (auto* panel = PanelInterface()) panel->PaletteCommand(command);
}

void CNcPanelDlg::PostPanelCommand(int32_t command) {
  QPointer<QWidget> panel = panel_;
  QMetaObject::invokeMethod(
      Window(),
      [panel, command] {
        if (auto* p = panel ? dynamic_cast<setuppanel::ISetupPanel*>(panel.data()) : nullptr)
          p->PaletteCommand(command);
      },
      Qt::QueuedConnection);
}

void CNcPanelDlg::PanelChange(const std::shared_ptr<com::Object>& tool, int32_t window, bool set,
                              bool show) {
  if (!HasWindow()) return;
  if (!set) {
    if (panel_) {
      ShowPanel(false);
      RestoreSplit();
      if (auto* panel = PanelInterface()) panel->SetChangeReport({});
      // The panel goes back to its owner; the palette never destroys it.
      panel_->setParent(panelParent_);
      runningTool_.reset();
    }
    panel_.clear();
    panelParent_.clear();
    panelShown_ = false;
    progress_->SetText({});
    UpdateApplyButtons(false);
    return;
  }
  if (QWidget* panel = WidgetOfHandle(window)) {
    panel_ = panel;
    const QRect pane = LowerPaneRect();
    if (pane.height() < panel->height()) {
      if (splitBeforePanel_ < 0) splitBeforePanel_ = splitV_;
      QRect tree = tree_->geometry();
      tree.setBottom(tree.bottom() - (panel->height() - pane.height()));
      const float span = static_cast<float>(pane.bottom() - tree.top());
      splitV_ = std::clamp(span > 0 ? static_cast<float>(tree.height()) / span : kMinSplit,
                           kMinSplit, kMaxSplit);
      common::ApplySplitFactor(Window(), tree_, propList_, splitters_[0], splitV_, 0);
      codeView_->setGeometry(propList_->geometry());
    }
    panelParent_ = panel->parentWidget();
    panel->setParent(Window());
    if (auto* p = PanelInterface())
      p->SetChangeReport(
          [this](int32_t state) { UpdateApplyButtons(state == setuppanel::kChangesPending); });
    ShowPanel(show);
  }
  runningTool_ = std::dynamic_pointer_cast<host::Tool>(tool);
  std::string text;
  if (runningTool_) {
    OnPartChosen(partsBox_->currentIndex());
    if (toolsBox_->currentIndex() + 1 < toolsBox_->count())
      SetRunningToolProperty("ToolNumber", com::Variant(toolsBox_->currentData().toInt()));
    SetRunningToolProperty("OperationGroupName", com::Variant(groupEdit_->text().toStdString()));
    // The running command as its menu entry reads: "Pocket Milling", not its menu path
    // with the mnemonic markers.
    const QString path = QString::fromStdString(runningTool_->MenuText(0));
    text = hostwin::WithoutMnemonic(path.section(QRegularExpression("[|\n]"), -1).trimmed()).toStdString();
    if (const uint32_t command = CommandFromHostTool(runningTool_))
      if (!operationsBar_->ActivateFlyOutButton(command)) viewBar_->ActivateFlyOutButton(command);
  }
  progress_->SetText(QString::fromStdString(text));
  UpdateApplyButtons(false);
}

void CNcPanelDlg::ShowPanel(bool show) {
  panelShown_ = show;
  if (!panel_) return;
  if (show) {
    ShowCodeView(false);
    propList_->hide();
    // Shown first: a panel that remembers its size as a window takes it on showing, and
    // its least size is known once its controls are polished.
    panel_->show();
    // A panel is never squeezed below its least size: the palette widens to hold it, and
    // keeps that width once the command ends, so that the next command's panel and the
    // drawing beside the palette stay where they were.
    const int least = panel_->minimumSizeHint().expandedTo(panel_->minimumSize()).width();
    // The pane follows the palette's width after a placing; a few rounds settle it.
    for (int round = 0; round < 3; ++round) {
      OnSize(0, 0);
      const int shortBy = least - LowerPaneRect().width();
      if (shortBy <= 0) break;
      widenedTo_ = Window()->width() + shortBy;
      Window()->setMinimumWidth(widenedTo_);
      Window()->resize(widenedTo_, Window()->height());
    }
    panel_->setGeometry(LowerPaneRect());
    panel_->raise();
    // A tree squeezed to a sliver above a tall panel shows no row: it steps aside.
    tree_->setVisible(tree_->height() >= kLeastTreeRows * tree_->fontMetrics().height());
    return;
  }
  panel_->hide();
  tree_->show();
  if (profile_.m_bGCodeView) {
    ShowCodeView(true);
  } else {
    ShowPropertyList(true);
    ShowSelection();
  }
}

void CNcPanelDlg::RestoreSplit() {
  if (splitBeforePanel_ < 0) return;
  splitV_ = splitBeforePanel_;
  splitBeforePanel_ = -1;
  OnSize(0, 0);
}

void CNcPanelDlg::EndRunningCommand() {
  if (runningTool_) {
    const int32_t id = runningTool_->ID();
    runningTool_.reset();
    if (id != 0 && App()) {
      try {
        App()->Tools().RunToolByID(id);
      } catch (const com::ComError& e) {
        // The palette lets the panel go.
        NoteFailure("The command could not be ended", e);
      }
    }
  }
  if (panel_) panel_->hide();
  if (tree_) tree_->show();
  RestoreSplit();
  panel_.clear();
  panelParent_.clear();
  panelShown_ = false;
}

bool CNcPanelDlg::SetRunningToolProperty(const std::string& name, const com::Variant& value) {
  if (!runningTool_) return false;
  const auto entry = runningTool_->Properties().Find(name);
  if (!entry) return false;
  entry->SetValue(value);
  return true;
}

bool CNcPanelDlg::GetRunningToolProperty(const std::string& name, com::Variant& value) const {
  if (!runningTool_) return false;
  const auto entry = runningTool_->Properties().Find(name);
  if (!entry) return false;
  value = entry->Value();
  return true;
}

void CNcPanelDlg::OnPartChosen(int index) {
  if (partSetupRunning_ || !partsBox_ || index < 0) return;
  if (index == partsBox_->count() - 1) {
    partSetupRunning_ = true;
    QMetaObject::invokeMethod(
        Window(),
        [this] {
          OnCommand(cmd::kPartSetup);
          partSetupRunning_ = false;
        },
        Qt::QueuedConnection);
    return;
  }
  const size_t part = static_cast<size_t>(partsBox_->itemData(index).toInt());
  if (part >= objects_.Parts().size()) return;
  if (const auto store = CreateJobStore()) {
    try {
      store->SelectPartByID(static_cast<int32_t>(objects_.Parts()[part]->m_nID), true);
    } catch (const com::ComError& e) {
      // The box is refilled at the next refresh.
      NoteFailure("The part could not be selected", e);
    }
  }
  SetRunningToolProperty("CAM_PartName", com::Variant(partsBox_->itemText(index).toStdString()));
}

void CNcPanelDlg::OnToolChosen(int index) {
  if (toolSetupRunning_ || !toolsBox_ || index < 0) return;
  if (index == toolsBox_->count() - 1) {
    toolSetupRunning_ = true;
    OnCommand(cmd::kToolSetup);
    toolSetupRunning_ = false;
    return;
  }
  const int32_t number = toolsBox_->itemData(index).toInt();
  if (const auto store = CreateJobStore()) {
    try {
      if (const auto toolSet = store->GetToolSet()) toolSet->SelectToolByPosition(number);
    } catch (const com::ComError& e) {
      // The tool set keeps its choice; the command still hears the number.
      NoteFailure("The tool could not be selected", e);
    }
  }
  if (SetRunningToolProperty("ToolNumber", com::Variant(number)) && panel_) {
    SendPanelCommand(setuppanel::kToolChanged);
    UpdateApplyButtons(true);
  }
}

void CNcPanelDlg::OnGroupNameEdited() {
  groupName_ = groupEdit_->text().toStdString();
  SetRunningToolProperty("OperationGroupName", com::Variant(groupName_));
}

void CNcPanelDlg::ShowGroupName() {
  if (!groupEdit_) return;
  if (!runningTool_) {
    groupName_ = WindowText(wtext::kGroupNameDefault);
    return;
  }
  com::Variant value(groupName_);
  GetRunningToolProperty("OperationGroupName", value);
  groupName_ = value.IsEmpty() ? std::string() : value.ToString();
  groupEdit_->setText(QString::fromStdString(groupName_));
}

}  // namespace ncpanel
