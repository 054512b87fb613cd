#include "OperationKinds.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <map>

#include "HelpRouting.h"
#include "HostWindow.h"
#include "MessageSink.h"
#include "OpDialogsTexts.h"
#include "OpPanelTexts.h"
#include "OperationPictures.h"
#include "PanelFrame.h"

namespace opdialogs {

namespace {

std::vector<OperationKindRow>& Rows() {
  static std::vector<OperationKindRow> rows;
  return rows;
}

std::map<std::string, QPointer<COperationPanel>>& Instances() {
  static std::map<std::string, QPointer<COperationPanel>> instances;
  return instances;
}

std::function<void(common::CNewPropSheet&)>& SheetHook() {
  static std::function<void(common::CNewPropSheet&)> hook;
  return hook;
}

std::map<QWidget*, int32_t>& OwnHandles() {
  static std::map<QWidget*, int32_t> handles;
  return handles;
}

// Passes everything on to the sink in force and counts the boxes: a page that refused to
// load and told the user why needs no second box.
class BoxCounter : public ui::MessageSink {
 public:
  BoxCounter() : inner_(ui::CurrentSink()) {}
  int ShowMessage(const ui::MessageBoxRequest& request) override {
    ++boxes_;
    return inner_->ShowMessage(request);
  }
  void Beep(ui::BeepKind kind) override { inner_->Beep(kind); }
  void ShowForm(const ui::FormRequest& request) override { inner_->ShowForm(request); }
  ui::FormAnswer AskForm(const ui::FormRequest& request, const ui::FormValidator& validate) override {
    return inner_->AskForm(request, validate);
  }
  void ShowStatus(const std::string& text, const std::string& title) override {
    inner_->ShowStatus(text, title);
  }
  int Boxes() const { return boxes_; }

 private:
  std::shared_ptr<ui::MessageSink> inner_;
  int boxes_ = 0;
};

// A page's load, and whether the page told the user something while it loaded.
bool LoadPage(COperationPage& page, const HostToolPtr& tool, COperationPage* companion, bool& told) {
  auto counter = std::make_shared<BoxCounter>();
  ui::ScopedSink scope(counter);
  const bool loaded = page.Load(tool, companion);
  told = counter->Boxes() > 0;
  return loaded;
}

// A sheet that cannot open tells why, naming the property its page could not use.
void ReportRefusedLoad(const std::string& sheet, const std::string& page,
                       const UnreadPropertyWatch& unread) {
  std::string text;
  if (unread.Name().empty())
    text = FormatResString(str::kSheetPageRefused, sheet.c_str(), page.c_str());
  else if (unread.Result() == ReadResult::Missing)
    text = FormatResString(str::kSheetPropertyMissing, sheet.c_str(), unread.Name().c_str());
  else
    text = FormatResString(str::kSheetPropertyUnusable, sheet.c_str(), unread.Name().c_str());
  ShowMessage(text, ui::MB_OK | ui::MB_ICONERROR);
}

}  // namespace

void EnsureOperationKinds() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterMillingKinds();
  RegisterFamilyKinds();
  // Families add their registration call here.
}

void RegisterOperationKind(OperationKindRow row) {
  for (auto& r : Rows())
    if (r.kind == row.kind) {
      r = std::move(row);
      return;
    }
  Rows().push_back(std::move(row));
}

const OperationKindRow* FindOperationKind(OperationKind kind) {
  EnsureOperationKinds();
  for (const auto& r : Rows())
    if (r.kind == kind) return &r;
  return nullptr;
}

const OperationKindRow* FindOperationKindByName(std::string_view name) {
  EnsureOperationKinds();
  for (const auto& r : Rows())
    if (r.name == name) return &r;
  return nullptr;
}

void SetOperationSheetHook(std::function<void(common::CNewPropSheet&)> hook) {
  SheetHook() = std::move(hook);
}

bool RunOperationSheet(OperationKind kind, const HostToolPtr& tool) {
  const OperationKindRow* row = FindOperationKind(kind);
  if (!row || row->pages.empty() || !tool) return false;
  RegisterPanelTexts();
  common::CNewPropSheet sheet(T(row->captionText), nullptr, 0);
  std::vector<COperationPage*> pages;
  for (const auto& p : row->pages) {
    COperationPage* page = p.make();
    if (!p.ownHelpId) page->SetHelpId(row->helpId);
    pages.push_back(page);
    sheet.AddPage(page);
  }
  // Every page shows the operation picture; Help opens the active page's topic.
  const std::vector<QImage> pictures(pages.size(), OperationSplashPicture());
  sheet.SetSplashList(&pictures);
  QObject::connect(sheet.HelpButton(), &QPushButton::clicked, &sheet, [&sheet] {
    if (auto* page = dynamic_cast<COperationPage*>(sheet.GetActivePage()))
      if (page->HelpId() != 0) ShowHelpTopic(page->HelpId());
  });
  auto companion = [&](Companion c) -> COperationPage* {
    if (c == Companion::General && !pages.empty()) return pages[0];
    if (c == Companion::ZParameters && pages.size() > 1) return pages[1];
    return nullptr;
  };
  try {
    for (size_t i = 0; i < pages.size(); ++i) {
      UnreadPropertyWatch unread;
      bool told = false;
      if (!LoadPage(*pages[i], tool, companion(row->pages[i].companion), told)) {
        if (!told)
          ReportRefusedLoad(T(row->captionText).toStdString(), pages[i]->Caption().toStdString(),
                            unread);
        return false;
      }
    }
    if (row->afterLoad) row->afterLoad(pages);
    // Every page built and filled before the sheet shows: the sheet is sized to its largest
    // page, and the window settles every page's texts as it shows.
    for (COperationPage* page : pages) page->ShowMembers();
    int result = 0;
    if (SheetHook()) {
      sheet.show();
      SheetHook()(sheet);
      if (sheet.isVisible()) sheet.reject();
      result = sheet.result();
    } else {
      result = sheet.exec();
    }
    if (result == QDialog::Accepted) {
      for (COperationPage* page : pages) page->Save(tool);
      if (!row->panelInstance.empty())
        if (auto it = Instances().find(row->panelInstance); it != Instances().end() && it->second)
          it->second->UpdateParams(false);
    }
  } catch (const std::exception& e) {
    // An error while the sheet is up or saving ends the sheet, and what it held is not
    // taken: the caller commits nothing of a sheet that did not run to its end.
    ShowMessage(FormatResString(str::kSheetFailed, T(row->captionText).toStdString().c_str(),
                                com::CauseText(e).c_str()),
                ui::MB_OK | ui::MB_ICONERROR);
    return false;
  }
  return true;
}

int32_t PanelWindowHandle(QWidget* panel) {
  if (!panel) return 0;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* host = qobject_cast<hostwin::HostWindow*>(top))
      return static_cast<int32_t>(host->HandleOf(panel));
  auto& own = OwnHandles();
  if (auto it = own.find(panel); it != own.end()) return it->second;
  auto app = host::Application::Instance();
  const int32_t h = static_cast<int32_t>(app->Windows().Open(host::WindowKind::Other));
  own[panel] = h;
  QObject::connect(panel, &QObject::destroyed, [panel, h] {
    OwnHandles().erase(panel);
    if (auto a = host::Application::Instance()) a->Windows().Close(h);
  });
  return h;
}

COperationPanel* OperationPanel(OperationKind kind) {
  const OperationKindRow* row = FindOperationKind(kind);
  if (row && row->modelessForward) row = FindOperationKind(*row->modelessForward);
  if (!row || row->panelInstance.empty()) return nullptr;
  auto it = Instances().find(row->panelInstance);
  return it == Instances().end() ? nullptr : it->second.data();
}

void ShowOperationPanel(OperationKind kind, const HostToolPtr& tool, bool set) {
  const OperationKindRow* row = FindOperationKind(kind);
  if (!row) return;
  if (row->modelessForward) return ShowOperationPanel(*row->modelessForward, tool, set);
  if (row->panelInstance.empty() || !row->makePanel) return;
  try {
    auto site = CreatePanelEventSite();
    auto& slot = Instances()[row->panelInstance];
    if (set) {
      QPointer<QWidget> focus = QApplication::focusWidget();
      if (tool) {
        if (!slot) {
          COperationPanel* panel = row->makePanel();
          panel->SetHostTool(tool);
          panel->EnsureInitialised();
          slot = panel;
          if (PanelFrame* frame = PanelFrame::Default()) frame->SetPanel(panel);
          NotifyCustomPanel(site, tool, PanelWindowHandle(panel), true, true);
        }
        slot->UpdateParams(false);
      }
      if (focus) focus->setFocus();
      return;
    }
    if (slot) {
      NotifyCustomPanel(site, tool, 0, false, false);
      if (PanelFrame* frame = PanelFrame::Default(); frame && frame->Panel() == slot)
        frame->SetPanel(nullptr);
      delete slot.data();
    }
    Instances().erase(row->panelInstance);
  } catch (const std::exception& e) {
    // A panel that cannot be taken down stays with the frame that holds it, which deletes
    // it with itself; nothing of the job is in it.
    ReportFailure("The panel of " + T(row->captionText).toStdString() +
                      (set ? " could not be shown" : " could not be taken down"),
                  e);
  }
}

void DestroyOperationPanels() {
  for (auto& [name, panel] : Instances()) delete panel.data();
  Instances().clear();
}

}  // namespace opdialogs
