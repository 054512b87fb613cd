#pragma once
// The "G-code Load Setup" wizard of the Load command: a dialog with its pages in a stack,
// the side panel of step titles at its left, and the buttons Back, Next, Finish, Cancel
// and Help. Pages tell the sheet which of Back and Next (or Finish) they allow.
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <array>
#include <memory>
#include <string>
#include <vector>

class QPushButton;
class QStackedWidget;

namespace host {
class Application;
}
namespace jobstore {
class NcJobStore;
}

namespace common {
class CDescriptionWnd;
}

namespace progfiles {

class CSetupSheet;

// What the pages share for one run of the wizard.
struct LoadState {
  std::shared_ptr<host::Application> app;  // the host's tools
  std::shared_ptr<jobstore::NcJobStore> store;
  // The file page: the folder shown and the selected program.
  std::string folder;
  std::string path;
  int selected = -1;
  int sorting = 1;  // 0 name, 1 type, 2 size, 3 date
  bool descend = false;
  // The machine page: the code system chosen.
  std::string machine;
};

// One page of the sheet.
class CLoadPage : public QWidget {
  Q_OBJECT
 public:
  CLoadPage(CSetupSheet* sheet, std::shared_ptr<LoadState> state, QString caption);
  // The caption the sheet shows beside its own ("" for none).
  const QString& Caption() const { return caption_; }
  virtual void OnSetActive() {}
  // False keeps the page.
  virtual bool OnWizardNext() { return true; }
  virtual bool OnWizardBack() { return true; }
  virtual bool OnWizardFinish() { return true; }
  virtual bool OnQueryCancel() { return true; }

 protected:
  void EnableButtons(bool back, bool nextOrFinish);
  // The description pane at the top of the page with its heading and the descriptions
  // of the page's controls (control id, string number).
  void AddDescriptionPane(const QString& heading, std::vector<std::pair<int, int>> descriptions);
  bool eventFilter(QObject* watched, QEvent* e) override;
  CSetupSheet* sheet_;
  std::shared_ptr<LoadState> state_;
  QString caption_;
  QPointer<common::CDescriptionWnd> pane_;
};

// The side panel: the step titles with a bullet each, the active one marked, and the
// active step's picture at the bottom.
class CWizardStepsPanel : public QWidget {
  Q_OBJECT
 public:
  explicit CWizardStepsPanel(QWidget* parent = nullptr);
  void SetSteps(QStringList titles) {
    titles_ = std::move(titles);
    update();
  }
  const QStringList& Titles() const { return titles_; }
  void SetActiveStep(int step) {
    active_ = step;
    update();
  }
  int ActiveStep() const { return active_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QStringList titles_;
  int active_ = 0;
};

class CSetupSheet : public QDialog {
  Q_OBJECT
 public:
  explicit CSetupSheet(const QString& caption, QWidget* parent = nullptr);
  void AddPage(CLoadPage* page, const QString& stepTitle);
  int PageCount() const { return static_cast<int>(pages_.size()); }
  CLoadPage* Page(int index) const { return pages_.at(static_cast<size_t>(index)); }
  int ActiveIndex() const { return active_; }
  CLoadPage* ActivePage() const { return active_ >= 0 ? Page(active_) : nullptr; }
  CWizardStepsPanel* Panel() const { return panel_; }
  // Shows the page and activates it.
  void SetActivePage(int index);
  // What a page allows: Back (never on the first page) and Next, or Finish on the last.
  void EnableWizardButtons(bool back, bool nextOrFinish);
  void SetCancelText(const QString& text);

  // The buttons' work, also for a driver that presses a button the user could not.
  void PressNext();
  void PressBack();
  void PressFinish();
  void PressCancel();
  void ShowHelp();

  void reject() override { PressCancel(); }

 protected:
  // Called when Finish ends the wizard, before it closes.
  virtual void OnFinished() {}
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdateTitle();
  QString caption_;
  CWizardStepsPanel* panel_;
  QStackedWidget* stack_;
  QPushButton *back_, *next_, *finish_, *cancel_, *help_;
  std::vector<CLoadPage*> pages_;
  int active_ = -1;
};

class COpenFilePage;
class CNcMachineSetupPage;
class CToolSetupPage;
class COffsetsPage;
class CFinishPage;

// The five steps over the job of the active drawing.
class CLoadSetupSheet : public CSetupSheet {
  Q_OBJECT
 public:
  explicit CLoadSetupSheet(std::shared_ptr<host::Application> app, QWidget* parent = nullptr);
  ~CLoadSetupSheet() override;
  COpenFilePage* FilePage() const { return file_; }
  CNcMachineSetupPage* MachinePage() const { return machine_; }
  CToolSetupPage* ToolsPage() const { return tools_; }
  COffsetsPage* OffsetsPage() const { return offsets_; }
  CFinishPage* FinishPage() const { return finish_; }
  const std::shared_ptr<LoadState>& State() const { return state_; }

 protected:
  void OnFinished() override;

 private:
  std::shared_ptr<LoadState> state_;
  COpenFilePage* file_;
  CNcMachineSetupPage* machine_;
  CToolSetupPage* tools_;
  COffsetsPage* offsets_;
  CFinishPage* finish_;
};

// Runs the wizard modally; true when the user finished it.
bool RunLoadWizard(const std::shared_ptr<host::Application>& app);

}  // namespace progfiles
