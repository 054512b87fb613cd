#include "CncSetup.h"

#include <QPointer>
#include <QWidget>

#include "Application.h"
#include "CncSetupPages.h"
#include "Drawing.h"
#include "Graphic.h"
#include "MessageSink.h"
#include "NcPostApi.h"
#include "Tools.h"

namespace ncsetup {

namespace {

QPointer<CncSetupSheet> g_active;

struct Caller {
  std::string name = "Fanuc";
  std::string unit = "in";
  std::shared_ptr<host::ToolProperty> item;  // CAM_CNCControl, when the tool has one
};

// A value the dialog starts without, told on the status line with its cause.
void ReportUnread(const std::string& what, const std::exception& cause) {
  ui::ShowStatus(what + " could not be read: " + com::CauseText(cause));
}

// What the host tool says; every failed step leaves the preset, and the user is told.
Caller ReadCaller(const std::shared_ptr<com::Object>& object) {
  Caller caller;
  auto tool = std::dynamic_pointer_cast<host::Tool>(object);
  if (!tool) return caller;
  try {
    caller.item = tool->Properties().Find("CAM_CNCControl");
    if (caller.item) caller.name = caller.item->Value().ToString();
  } catch (const std::exception& e) {
    // The dialog starts with the preset control.
    ReportUnread("The command's \"CAM_CNCControl\"", e);
  }
  try {
    if (auto app = tool->Application())
      if (auto drawing = app->ActiveDrawing())
        if (drawing->Properties().Has("LinearUnitName"))
          caller.unit = drawing->Properties().Value("LinearUnitName").ToString();
  } catch (const std::exception& e) {
    // The dialog keeps its own unit.
    ReportUnread("The drawing's \"LinearUnitName\"", e);
  }
  return caller;
}

}  // namespace

CncSetupSheet* ActiveSetup() {
  return g_active.data();
}

CncSetupSheet* cncCreate(QWidget* owner, std::shared_ptr<com::Object> tool,
                         std::function<void(const std::string&)> finished) {
  if (g_active) {
    g_active->raise();
    g_active->activateWindow();
    return nullptr;
  }
  RegisterTexts();
  Caller caller = ReadCaller(tool);
  auto ws = std::make_shared<CodeSystemWorkspace>();

  // The kind of the tool's own system limits the list. A name from a drawing is outside
  // input: one that could leave the folder counts as unknown (all kinds, "FANUC"), as do
  // the presets of a caller that gives no name.
  std::string name = caller.name;
  bool known = caller.item && !name.empty() && IsUsableSystemName(name);
  if (!name.empty() && !IsUsableSystemName(name)) name = "FANUC";
  ws->SetKindFilter(KindFilter::All);
  ws->ScanCamFolders();
  if (int index = ws->Find(name); known && index >= 0) {
    if (CGCodeSystem* cs = gcGCodeSystemCreate(ws->Paths()[index].string())) {
      ws->SetKindFilter(gcSystemIsLathe(cs) ? KindFilter::Lathe : KindFilter::Mill);
      gcGCodeSystemRelease(cs);
    }
  }
  ws->SetInch(EqualNoCase(caller.unit, "in"));
  ws->ScanCamFolders();
  ws->MakeBackups();
  if (ws->Find(name) < 0) name = "FANUC";
  ws->Open(name);

  auto* sheet = new CncSetupSheet(*ws, owner);
  sheet->AddPage(new CCNCSystemPage(*ws));
  sheet->AddPage(new CCNCCodesPage(*ws));
  sheet->AddPage(new CDialogConfig(2, *ws));
  sheet->AddPage(new CDialogConfig(3, *ws));
  sheet->AddPage(new CCNCProgramPage(*ws));
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
  QObject::connect(sheet, &QDialog::finished, sheet, [sheet, ws, caller, finished](int result) {
    std::string value = caller.item ? caller.item->Value().ToString() : std::string();
    if (result == QDialog::Accepted && caller.item && !sheet->ChosenName().empty()) {
      caller.item->SetValue(com::Variant(sheet->ChosenName()));
      value = sheet->ChosenName();
    }
    if (finished) finished(value);
  });
  g_active = sheet;
  sheet->show();
  return sheet;
}

}  // namespace ncsetup
