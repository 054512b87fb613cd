#pragma once
// The five pages of the "G-code Load Setup" wizard. Controls carry their dialog control
// ids as object names.
#include <QPointer>
#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LoadWizard.h"
#include "ProgramText.h"

class QAction;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class QResizeEvent;

namespace com {
class Object;
}
namespace host {
class Tool;
}

namespace ncpostgen {
class IGCGenerator;
}
namespace ncsetup {
class ICncSetupTool;
}

namespace progfiles {

// The pages' texts for their widgets.
inline QString Q(const std::string& s) { return QString::fromStdString(s); }

// Makes the generator read and write for `machine`. A generator that refuses is left as
// it is, and the status line says why.
void SwitchGenerator(const std::shared_ptr<ncpostgen::IGCGenerator>& generator,
                     const std::string& machine);

// Tells on the status line what a page shows or does without, and why: "<what>: <cause>".
void ReportPageFailure(const std::string& what, const std::exception& cause);

}  // namespace progfiles

namespace progfiles {

// A generator of the page's own, or null when none can be created (the page then does
// no G-code work).
std::shared_ptr<ncpostgen::IGCGenerator> NewPageGenerator();
// A program edit (no word wrap, both scroll bars) and the split bar 212 over two edits.
QPlainTextEdit* MakeProgramEdit(QWidget* parent, int id, bool readOnly);
QSplitter* MakeSplit(QWidget* parent, QWidget* first, QWidget* second);

// Step 1: the program file.
class COpenFilePage : public CLoadPage {
  Q_OBJECT
 public:
  COpenFilePage(CSetupSheet* sheet, std::shared_ptr<LoadState> state);
  void OnSetActive() override;
  bool OnWizardNext() override;
  // The file names in the order shown.
  std::vector<std::string> Names() const;
  // Sorts in that order and direction and keeps both in the settings.
  void Arrange(int sorting, bool descend);
  // The "Arrange ..." menu, shown at the button; what the user chose takes effect.
  void ShowArrangeMenu();
  void Browse();
  void Fill();

 private:
  struct Entry {
    std::string name, title, ext;
    uint32_t size = 0;
    int64_t written = 0;
    int fill = 0;
  };
  void Sort();
  void OnSelect();
  QListWidget* list_;
  QLineEdit* pathEdit_;
  std::vector<Entry> entries_;
};

// Step 2: the machine and the program text.
class CNcMachineSetupPage : public CLoadPage {
  Q_OBJECT
 public:
  CNcMachineSetupPage(CSetupSheet* sheet, std::shared_ptr<LoadState> state);
  ~CNcMachineSetupPage() override;
  void OnSetActive() override;
  bool OnWizardNext() override;
  bool OnWizardBack() override;
  bool OnQueryCancel() override;
  const std::shared_ptr<ncpostgen::IGCGenerator>& Generator() const { return generator_; }
  bool Loaded() const { return loaded_; }
  // Apply: asks before writing an edited text, then reads the program again.
  void Apply();
  void ChooseMachine(const std::string& name);
  void StartCncSetup();
  // The CNC setup has ended: its choice is the machine now.
  void CncSetupFinished();

 private:
  class SetupSink;
  void FillMachines(bool reload);
  void LoadProgram();
  // Asks whether to keep unapplied edits (Yes writes them); false when writing failed.
  bool SettlePendingEdits();
  bool WriteEdits();
  std::shared_ptr<com::Object> CncHostTool() const;
  void Disconnect();

  std::shared_ptr<ncpostgen::IGCGenerator> generator_;
  QComboBox* machines_;
  QPushButton* setup_;
  QPlainTextEdit* program_;
  QPushButton* apply_;
  QPlainTextEdit* status_;
  std::optional<ProgramText> text_;
  QString shown_;  // the edit's text as loaded
  bool loaded_ = false;
  bool filling_ = false;
  std::shared_ptr<ncsetup::ICncSetupTool> setupTool_;
  std::shared_ptr<SetupSink> setupSink_;
  uint32_t setupCookie_ = 0;
};

// Step 3: the tools the program needs.
class CToolSetupPage : public CLoadPage {
  Q_OBJECT
 public:
  CToolSetupPage(CSetupSheet* sheet, std::shared_ptr<LoadState> state);
  void OnSetActive() override;
  void RunToolSetup();
  void FillView();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::shared_ptr<host::Tool> ToolSetHostTool() const;
  std::shared_ptr<ncpostgen::IGCGenerator> generator_;
  QTreeWidget* view_;
  QPushButton* setup_;
  std::vector<int32_t> numbers_;
  std::vector<std::string> works_;
};

// Step 4: the work offsets the program uses and the initial Z planes.
class COffsetsPage : public CLoadPage {
  Q_OBJECT
 public:
  COffsetsPage(CSetupSheet* sheet, std::shared_ptr<LoadState> state);
  void OnSetActive() override;
  bool OnWizardNext() override;
  // The six work offsets into the tool set and the Z planes into the part.
  void WriteInitialParameters();
  // Cell editing: the hidden edit over the cell, and its end.
  void EditCell(int row, int column);
  void EndCellEdit();
  // The Z-plane check of a field that lost the focus (1 Rapid, 2 Clear, 3 Top).
  void CheckPlane(int field);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillTable();
  QLineEdit* PlaneEdit(int field) const;
  bool ReadPlanes();
  std::shared_ptr<ncpostgen::IGCGenerator> generator_;
  QTreeWidget* table_;
  QLineEdit* cellEdit_;
  QLineEdit *rapidEdit_, *clearEdit_, *topEdit_;
  std::vector<int32_t> used_;
  std::array<std::array<double, 3>, 6> offsets_{};
  double rapid_ = 20, clear_ = 2.5, top_ = 0;
  bool hasPart_ = false;
  int editRow_ = -1, editColumn_ = -1;
  int checking_ = 0;
};

// Step 5: the program executed into operations of the job.
class CFinishPage : public CLoadPage {
  Q_OBJECT
 public:
  CFinishPage(CSetupSheet* sheet, std::shared_ptr<LoadState> state);
  void OnSetActive() override;
  // Executes the program into new operations, inside one undo record that a failure
  // takes back.
  void Run();
  int Runs() const { return runs_; }

 private:
  std::shared_ptr<ncpostgen::IGCGenerator> generator_;
  QLineEdit* machine_;
  QPlainTextEdit* program_;
  QPlainTextEdit* status_;
  bool read_ = false;
  bool hasText_ = false;
  int runs_ = 0;
};

}  // namespace progfiles
