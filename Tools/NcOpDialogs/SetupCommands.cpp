// The setup commands of the object: each opens the CAM setup sheet on its pages and writes
// what the user finished into the job, as one undo step.
#include <QApplication>
#include <optional>

#include "NcOpDialogs.h"
#include "OpDialogsTexts.h"
#include "SetupPages.h"
#include "SetupSheet.h"
#include "StoreAccess.h"
#include "ToolSetPage.h"

namespace opdialogs {

namespace {

std::shared_ptr<host::Application> HostApp() {
  auto app = ModuleApplication();
  return app ? app : host::Application::Instance();
}

// The store of the active drawing, or null after the one message that says why not.
StorePtr StoreOrMessage() {
  auto app = HostApp();
  if (!app || !app->ActiveDrawing()) {
    ShowMessage(Text(str::kNoActiveDrawing));
    return nullptr;
  }
  auto store = CreateJobStore();
  if (!store) ShowMessage(Text(str::kNoActiveDrawing));
  return store;
}

QWidget* MainWindow() {
  return QApplication::activeWindow();
}

void RedrawDrawingViews() {
  if (auto d = HostApp()->ActiveDrawing()) d->RequestRepaint();
}

void RunUnitsCommand() {
  HostApp()->HostCommand(39254);
}

int32_t StoreKind(const StorePtr& store) {
  com::Variant v;
  GetStoreProperty(store, "CAM_CNCControlKind", v);
  try {
    return v.IsEmpty() ? 0 : v.ToI4();
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    ReportFailure("The job's \"CAM_CNCControlKind\" could not be read", e);
    return 0;  // taken as milling, the user told why
  }
}

// The job's tool set, or a probe with the defaults of a new one: its graphic is dropped at
// once, and the real one is made when the sheet is finished, inside the undo record.
ToolSetPtr ToolSetOrDefaults(const StorePtr& store, bool& isNew) {
  isNew = false;
  if (auto set = JobStoreGetToolSet(store)) return set;
  isNew = true;
  auto probe = CreateToolSetObject();
  if (probe) DropScratchGraphic(probe->GetGraphic());
  return probe;
}

// Saves the machine into the job's tool set; a job without one gets a new set, added.
// Answers whether a new set was added.
bool SaveMachineIntoJob(const StorePtr& store, CMachinePage* page, bool isNew, ToolSetPtr& set) {
  if (!isNew) {
    SaveMachinePage(set, page);
    return false;
  }
  // The new set joins the job before its keys are written, so that the open record holds
  // it as added: undo then takes it away instead of leaving it behind as a loose graphic.
  set = CreateToolSetObject();
  const bool added = JobStoreAddToolSet(store, set) != 0;
  if (!added) WriteFailures::Add("Job", "tool set");
  SaveMachinePage(set, page);
  return added;
}

}  // namespace

bool CCNcOpDialogs::RunSetupWizard() {
  auto store = StoreOrMessage();
  if (!store) return true;
  // What the sheet makes only to read it leaves the drawing's changed mark as it was; what
  // Finish writes marks it.
  std::optional<host::KeepModifiedMark> untilFinished(std::in_place, HostApp()->ActiveDrawing());
  auto site = CreatePanelEventSite();
  const int32_t parts = JobStoreGetPartsCount(store);
  if (!m_pGeneralPage) m_pGeneralPage = std::make_unique<CGeneralPage>();
  if (!m_pMachinePage) m_pMachinePage = std::make_unique<CMachinePage>();
  if (!m_pPartPage) m_pPartPage = std::make_unique<CPartPage>();
  if (!m_pGCodePage) m_pGCodePage = std::make_unique<CGCodePage>();
  if (!m_p3DModelPage) m_p3DModelPage = std::make_unique<C3DModelPage>();
  if (!m_pToolSetPage) m_pToolSetPage = std::make_unique<CToolSetPage>();
  auto* toolsPage = static_cast<CToolSetPage*>(m_pToolSetPage.get());
  m_pGeneralPage->m_nJobKind = StoreKind(store);

  CSetupSheet sheet(str::kWizardCaption, MainWindow(), 0);
  std::vector<std::string> titles;
  std::vector<int> pictures;
  CGeneralPage* general = nullptr;
  if (parts == 0) {
    general = m_pGeneralPage.get();
    sheet.AddPage(general);
    titles.push_back(Text(57496));
    pictures.push_back(214);
  }
  sheet.AddPage(m_pMachinePage.get());
  sheet.AddPage(m_pPartPage.get());
  sheet.AddPage(toolsPage);
  sheet.AddPage(m_pGCodePage.get());
  sheet.AddPage(m_p3DModelPage.get());
  for (int id : {57497, 57498, 57499, 57500, 57501}) titles.push_back(Text(id));
  for (int id : {215, 216, 213, 217, 212}) pictures.push_back(id);
  sheet.SetPageTitles(titles);
  sheet.SetPagePictures(pictures);

  m_pPartPage->ReleaseParts();
  if (!m_pPartPage->LoadFromPart(JobStoreGetSelectedPart(store), general)) {
    ShowMessage(Text(str::kNoActiveDrawing));
    return true;
  }
  bool isNew = false;
  ToolSetPtr toolSet = ToolSetOrDefaults(store, isNew);
  if (!toolSet) {
    m_pPartPage->ReleaseParts();
    ShowMessage(Text(str::kNoActiveDrawing));
    return true;
  }
  LoadMachinePage(toolSet, m_pMachinePage.get(), general);
  LoadToolSetPage(toolSet, toolsPage, m_pMachinePage.get());
  toolsPage->m_pMaterial = &m_pPartPage->m_strMaterial;
  toolsPage->m_pHardness = &m_pPartPage->m_dHardness;
  toolsPage->m_pBlankWidth = &m_pPartPage->m_dBlankWidth;
  LoadGCodePage(store, m_pGCodePage.get(), m_pMachinePage.get());
  Load3DModelPage(store, m_p3DModelPage.get());

  m_nSheetResult = sheet.DoModal();
  while (m_nSheetResult != kSheetFinish && m_nSheetResult != kSheetCancel) {
    if (m_nSheetResult == kSheetUnits) {
      m_nStartPage = 0;
      // The units change is the user's: it marks the drawing whatever the sheet ends with.
      untilFinished.reset();
      RunUnitsCommand();
    }
    m_pGCodePage->m_nUnits = GetStoreUnitsSystem() == 1 ? 0 : 1;
    m_nSheetResult = sheet.DoModal();
  }
  if (m_nSheetResult != kSheetFinish) {
    m_pPartPage->ReleaseParts();
    return true;
  }
  untilFinished.reset();
  WriteFailures failures;
  bool toolsSaved = true;
  {
    CUndoScope scope(store, Text(str::kUndoWizard));
    SaveMachineIntoJob(store, m_pMachinePage.get(), isNew, toolSet);
    toolsSaved = SaveToolSetPage(toolSet, toolsPage);
    m_pPartPage->SaveParts(store);
    SaveGCodePage(store, m_pGCodePage.get());
    Save3DModelPage(store, m_p3DModelPage.get());
  }
  NotifyToolsChanged(site);
  RedrawDrawingViews();
  if (!toolsSaved) WriteFailures::Add("Tool set", "tools");
  failures.Report();
  return true;
}

bool CCNcOpDialogs::RunMachineSetup() {
  auto store = StoreOrMessage();
  if (!store) return true;
  // What the sheet makes only to read it leaves the drawing's changed mark as it was; what
  // Finish writes marks it.
  std::optional<host::KeepModifiedMark> untilFinished(std::in_place, HostApp()->ActiveDrawing());
  if (!m_pMachinePage) m_pMachinePage = std::make_unique<CMachinePage>();
  bool isNew = false;
  ToolSetPtr toolSet = ToolSetOrDefaults(store, isNew);
  if (!toolSet) {
    ShowMessage(Text(str::kNoActiveDrawing));
    return true;
  }
  LoadMachinePage(toolSet, m_pMachinePage.get(), nullptr);
  CSetupSheet sheet(str::kSetupCaption, MainWindow(), 0);
  sheet.AddPage(m_pMachinePage.get());
  m_nSheetResult = sheet.DoModal();
  if (m_nSheetResult != kSheetFinish) return true;
  untilFinished.reset();
  WriteFailures failures;
  bool added = false;
  {
    CUndoScope scope(store, Text(str::kUndoMachining));
    added = SaveMachineIntoJob(store, m_pMachinePage.get(), isNew, toolSet);
  }
  if (added) NotifyToolsChanged();
  failures.Report();
  return true;
}

bool CCNcOpDialogs::RunGCodeSetup() {
  auto store = StoreOrMessage();
  if (!store) return true;
  // What the sheet makes only to read it leaves the drawing's changed mark as it was; what
  // Finish writes marks it.
  std::optional<host::KeepModifiedMark> untilFinished(std::in_place, HostApp()->ActiveDrawing());
  if (!JobStoreGetGCodeUnit(store)) {
    // Nothing could keep what the user enters.
    ShowMessage(Text(str::kNoMachineYet));
    return true;
  }
  if (!m_pGCodePage) m_pGCodePage = std::make_unique<CGCodePage>();
  LoadGCodePage(store, m_pGCodePage.get(), nullptr);
  CSetupSheet sheet(str::kSetupCaption, MainWindow(), 0);
  sheet.AddPage(m_pGCodePage.get());
  m_nSheetResult = sheet.DoModal();
  if (m_nSheetResult != kSheetFinish) return true;
  untilFinished.reset();
  WriteFailures failures;
  {
    CUndoScope scope(store, Text(str::kUndoGCode));
    SaveGCodePage(store, m_pGCodePage.get());
  }
  failures.Report();
  return true;
}

bool CCNcOpDialogs::RunToolSetSetup() {
  auto store = StoreOrMessage();
  if (!store) return true;
  // What the sheet makes only to read it leaves the drawing's changed mark as it was; what
  // Finish writes marks it.
  std::optional<host::KeepModifiedMark> untilFinished(std::in_place, HostApp()->ActiveDrawing());
  if (!m_pToolSetPage) m_pToolSetPage = std::make_unique<CToolSetPage>();
  auto* page = static_cast<CToolSetPage*>(m_pToolSetPage.get());
  bool isNew = false;
  ToolSetPtr toolSet = ToolSetOrDefaults(store, isNew);
  if (!toolSet) {
    ShowMessage(Text(str::kNoActiveDrawing));
    return true;
  }
  LoadToolSetPage(toolSet, page, nullptr);
  page->m_pMaterial = nullptr;
  page->m_pHardness = page->m_pBlankWidth = nullptr;
  CSetupSheet sheet(str::kSetupCaption, MainWindow(), 0);
  sheet.AddPage(page);
  m_nSheetResult = sheet.DoModal();
  if (m_nSheetResult != kSheetFinish) return true;
  untilFinished.reset();
  WriteFailures failures;
  {
    CUndoScope scope(store, Text(str::kUndoTool));
    if (isNew) {
      // The new set joins the job inside the record, so undo takes it away again.
      toolSet = CreateToolSetObject();
      if (JobStoreAddToolSet(store, toolSet) == 0) WriteFailures::Add("Job", "tool set");
    }
    if (!SaveToolSetPage(toolSet, page)) WriteFailures::Add("Tool set", "tools");
  }
  NotifyToolsChanged();
  failures.Report();
  return true;
}

bool CCNcOpDialogs::RunPartSetup() {
  auto store = StoreOrMessage();
  if (!store) return true;
  // What the sheet makes only to read it leaves the drawing's changed mark as it was; what
  // Finish writes marks it.
  std::optional<host::KeepModifiedMark> untilFinished(std::in_place, HostApp()->ActiveDrawing());
  if (!m_pPartPage) m_pPartPage = std::make_unique<CPartPage>();
  m_pPartPage->ReleaseParts();
  if (!m_pPartPage->LoadFromPart(JobStoreGetSelectedPart(store), nullptr)) {
    ShowMessage(Text(str::kNoActiveDrawing));
    return true;
  }
  CSetupSheet sheet(str::kSetupCaption, MainWindow(), 0);
  sheet.AddPage(m_pPartPage.get());
  m_nSheetResult = sheet.DoModal();
  if (m_nSheetResult != kSheetFinish) {
    m_pPartPage->ReleaseParts();
    return true;
  }
  untilFinished.reset();
  WriteFailures failures;
  {
    CUndoScope scope(store, Text(str::kUndoPart));
    m_pPartPage->SaveParts(store);
  }
  RedrawDrawingViews();
  failures.Report();
  return true;
}

bool CCNcOpDialogs::Run3DModelingSetup() {
  auto store = StoreOrMessage();
  if (!store) return true;
  // What the sheet makes only to read it leaves the drawing's changed mark as it was; what
  // Finish writes marks it.
  std::optional<host::KeepModifiedMark> untilFinished(std::in_place, HostApp()->ActiveDrawing());
  if (!m_p3DModelPage) m_p3DModelPage = std::make_unique<C3DModelPage>();
  Load3DModelPage(store, m_p3DModelPage.get());
  CSetupSheet sheet(str::kSetupCaption, MainWindow(), 0);
  sheet.AddPage(m_p3DModelPage.get());
  m_nSheetResult = sheet.DoModal();
  if (m_nSheetResult != kSheetFinish) return true;
  untilFinished.reset();
  WriteFailures failures;
  {
    CUndoScope scope(store, Text(str::kUndo3DModel));
    Save3DModelPage(store, m_p3DModelPage.get());
  }
  RedrawDrawingViews();
  failures.Report();
  return true;
}

bool CCNcOpDialogs::RunGeneralSetup() {
  auto store = StoreOrMessage();
  if (!store) return true;
  if (!m_pGeneralPage) m_pGeneralPage = std::make_unique<CGeneralPage>();
  CSetupSheet sheet(str::kSetupCaption, MainWindow(), 0);
  sheet.AddPage(m_pGeneralPage.get());
  m_nSheetResult = sheet.DoModal();
  while (m_nSheetResult == kSheetUnits) {
    m_nStartPage = 0;
    RunUnitsCommand();
    m_nSheetResult = sheet.DoModal();
  }
  return true;
}

}  // namespace opdialogs
