// Palette commands that reach beyond the tree: the simulator on the selected operation, the
// tool database dialogs, the tool-magazine file and the drawing's default lights.
#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "FocusRedirector.h"
#include "HostHelpers.h"
#include "HostWindow.h"
#include "MessageSink.h"
#include "NcPanelDlg.h"
#include "NcToolDb.h"
#include "NcToolDbUi.h"
#include "ObjectFactory.h"
#include "PaletteFailures.h"
#include "PanelTexts.h"
#include "StoreAccess.h"
#include "ToolSetFiles.h"
#include "ToolSetRecords.h"
#include "ViewWidget.h"

namespace ncpanel {

namespace {
// The simulator's menu path.
constexpr const char* kSimulatorPath = "&CAM\nSi&mulations\nSimul&ator";
// Said when the program carries no simulator command.
constexpr const char* kNoSimulatorText = "The simulator is not available in this version of Kelvor CAM.";
}  // namespace

void CNcPanelDlg::CreateToolDatabase() {
  // Without a tool database the palette works on; only the dialogs that need one lose it.
  try {
    toolDb_ =
        com::ObjectFactory::Instance().CreateAs<nctooldb::INcToolDbObj>(nctooldb::kToolDbProgId);
  } catch (const com::ComError& e) {
    toolDb_.reset();
    // Not installed: nothing to say. A database that fails to start is noted.
    if (e.Hr() != com::REGDB_E_CLASSNOTREG) NoteFailure("The tool database could not be opened", e);
  }
}

void CNcPanelDlg::OnRunSimulator() {
  common::HTREEITEM item = tree_ ? tree_->currentItem() : nullptr;
  auto* node = item ? dynamic_cast<CCAMBlockSet*>(tree_->GetItemDwgObject(item)) : nullptr;
  if (node && App()) {
    SelectOnlyBlockSetByID(CreateJobStore(), static_cast<int32_t>(node->m_nID), true);
    const int32_t id = App()->Tools().FindToolID(kSimulatorPath);
    if (id == 0)
      ui::MessageBox(kNoSimulatorText, PanelText(text::kCamCaption), ui::Buttons::OK, ui::Icon::Information);
    if (id != 0) {
      // The simulator reads the program from the pane: it is made as if the code view were
      // shown and no setup panel held the lower pane.
      const int32_t codeView = profile_.m_bGCodeView;
      const bool panelShown = panelShown_;
      profile_.m_bGCodeView = 1;
      panelShown_ = false;
      CreateOperationGCode(node);
      profile_.m_bGCodeView = codeView;
      panelShown_ = panelShown;
      try {
        App()->Tools().RunToolByID(id);
      } catch (const com::ComError& e) {
        ui::MessageBox(e.Description(), PanelText(text::kCamCaption), ui::Buttons::OK, ui::Icon::Error);
      }
    }
  }
  PlaceTreeMarker();
}

void CNcPanelDlg::OnEditViewTools() {
  std::shared_ptr<nctooldbui::INcToolDbUiObj> dialogs;
  try {
    dialogs = com::ObjectFactory::Instance().CreateAs<nctooldbui::INcToolDbUiObj>(
        nctooldbui::kToolDbUiProgId);
  } catch (const com::ComError& e) {
    // No tool dialogs in this installation: the command does nothing. Dialogs that fail as
    // they are made are the command's failure, which the user reads.
    if (e.Hr() != com::REGDB_E_CLASSNOTREG)
      ui::MessageBox(e.Description(), PanelText(text::kCamCaption), ui::Buttons::OK, ui::Icon::Error);
    return;
  }
  if (!dialogs) return;
  if (toolDb_) {
    try {
      // The user's tool database (made from the shipped one the first time); an open one
      // stays open.
      toolDb_->OpenDefaultDataBase();
    } catch (const com::ComError& e) {
      NoteFailure("The tool database could not be opened", e);
    }
    try {
      dialogs->SetNcToolDb(toolDb_);
    } catch (const com::ComError& e) {
      // The dialogs object keeps the database it was given first.
      NoteFailure("The tool database could not be given to the tool dialogs", e);
    }
  }
  jobstore::CAMToolSetPtr toolSet;
  if (const auto store = CreateJobStore()) {
    try {
      toolSet = store->GetToolSet();
    } catch (const com::ComError& e) {
      // The dialogs show the database alone, as for a job without a tool set.
      NoteFailure("The job's tool set could not be read", e);
    }
  }
  jobstore::CAMToolPtr tool;
  const std::string material;
  nctooldbui::WindowHandle parent = 0;
  for (QWidget* w = Window(); w; w = w->parentWidget())
    if (auto* host = qobject_cast<hostwin::HostWindow*>(w)) {
      parent = host->HandleOf(Window());
      break;
    }
  try {
    dialogs->RunToolSelection(toolSet, tool, 0, parent, &material, -1, 1, 1, 1, -1, -1, -1, nullptr,
                              -1);
  } catch (const com::ComError& e) {
    WarnOfFailure("The tool dialogs could not be run", e);
  }
}

void CNcPanelDlg::WriteToolMagazine() {
  const std::filesystem::path folder = ToolSetsFolder();
  const auto store = CreateJobStore();
  jobstore::CAMToolSetPtr toolSet;
  try {
    if (store) toolSet = store->GetToolSet();
  } catch (const com::ComError& e) {
    NoteFailure("The tool magazine could not be written", e);
  }
  if (!folder.empty() && toolSet) {
    nctooldbui::CCAMToolSetInfo info(nctooldbui::ToolSetVariant::Palette);
    try {
      // A set read in part is no magazine: the file keeps what it held.
      const std::string file = (folder / "#CurrentToolMagazine.cts").string();
      if (opdialogs::ToolSetInfoFromStore(&info, toolSet) &&
          !info.WriteToolSet(file, nullptr, true, true))
        throw com::ComError(com::E_FAIL,
                            "\"" + file + "\" could not be written in whole: " + info.failure);
    } catch (const std::exception& e) {
      NoteFailure("The tool magazine could not be written", e);
    }
  }
  toolSetShown_ = false;
}

void CNcPanelDlg::OnFocusTimer() {
  if (!IsPaletteVisible()) return;
  if (!PointerOverView(QCursor::pos())) return;
  QWidget* focus = QApplication::focusWidget();
  if (!focus || !Window() || !Window()->isAncestorOf(focus)) return;
  // A text being typed keeps the keyboard: line edits (also the in-place editors), the
  // G-code pane, and buttons.
  if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractButton*>(focus) ||
      qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QTextEdit*>(focus))
    return;
  common::RestoreDrawingFocus(0);
}

void CNcPanelDlg::ApplyDefaultLights() {
  if (!DrawingReady()) return;
  const auto app = App() ? App() : host::Application::Instance();
  const KeepDrawingMark showing;
  common::DBKITDrawingSetDefaultLights(app->ActiveDrawing(), 1, 7);
}

}  // namespace ncpanel
