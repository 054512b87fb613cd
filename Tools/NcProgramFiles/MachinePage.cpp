// Step 2 of the load wizard: the machine (a code system), the program text and the
// hand-off to the CNC setup.
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

#include "Application.h"
#include "AsciiText.h"
#include "CncSetupTool.h"
#include "ComError.h"
#include "Controls.h"
#include "GCGenerator.h"
#include "LoadPages.h"
#include "MessageSink.h"
#include "ObjectFactory.h"
#include "ProgramFilesText.h"
#include "Tools.h"

namespace progfiles {

namespace {

// Case is ignored, so a stored name that differs from the listed one only in case still finds its
// row.
bool SameName(const std::string& a, const std::string& b) {
  return com::EqualsNoCase(a, b);
}

}  // namespace

// Lines are not wrapped, so each program line stays on one row, and long ones are reached with the
// scroll bar.
QPlainTextEdit* MakeProgramEdit(QWidget* parent, int id, bool readOnly) {
  auto* edit = new QPlainTextEdit(parent);
  common::SetControlId(edit, id);
  edit->setLineWrapMode(QPlainTextEdit::NoWrap);
  edit->setReadOnly(readOnly);
  edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  return edit;
}

// The splitter becomes the parent of both widgets, whatever parent they were made with.
QSplitter* MakeSplit(QWidget* parent, QWidget* first, QWidget* second) {
  auto* split = new QSplitter(Qt::Vertical, parent);
  common::SetControlId(split, 212);
  split->addWidget(first);
  split->addWidget(second);
  // The program edit takes 0.6 of the height.
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  return split;
}

// Receives the end of a CNC setup on the GUI thread and hands it to the page while the
// page lives.
class CNcMachineSetupPage::SetupSink : public ncsetup::ICncSetupSink {
 public:
  explicit SetupSink(CNcMachineSetupPage* page) : page_(page) {}
  // CncSetupFinished disconnects and drops the page's hold on this very sink, so nothing may use
  // the sink's members after that call.
  void SetupFinished(const std::string&) override {
    if (page_) page_->CncSetupFinished();
  }
  // Becomes null by itself when the page is deleted, and Disconnect clears it as well, so a late
  // event finds no page and is dropped.
  QPointer<CNcMachineSetupPage> page_;
};

CNcMachineSetupPage::CNcMachineSetupPage(CSetupSheet* sheet, std::shared_ptr<LoadState> state)
    : CLoadPage(sheet, std::move(state), QString()), generator_(NewPageGenerator()) {
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("&Machine :", this));
  machines_ = new QComboBox(this);
  common::SetControlId(machines_, 209);
  row->addWidget(machines_, 1);
  setup_ = new QPushButton("CNC Setup ...", this);
  common::SetControlId(setup_, 2);
  row->addWidget(setup_);
  apply_ = new QPushButton("&Apply", this);
  common::SetControlId(apply_, 3);
  apply_->setEnabled(false);
  row->addWidget(apply_);
  layout->addLayout(row);
  program_ = MakeProgramEdit(this, 204, false);
  status_ = MakeProgramEdit(this, 211, true);
  layout->addWidget(MakeSplit(this, program_, status_), 1);
  // Placed after the controls and the layout exist, since the pane looks up ids 209, 2 and 204 on
  // this page.
  AddDescriptionPane("CNC Setup", {{209, 218}, {2, 219}, {204, 220}});

  // The combo box emits activated only for a choice by the user, so setCurrentIndex in
  // FillMachines does not come back here.
  connect(machines_, &QComboBox::activated, this,
          [this](int index) { ChooseMachine(machines_->itemText(index).toStdString()); });
  connect(setup_, &QPushButton::clicked, this, &CNcMachineSetupPage::StartCncSetup);
  connect(apply_, &QPushButton::clicked, this, &CNcMachineSetupPage::Apply);
  // An enabled Apply button is the page's mark for unsaved edits, and Next stays off while it is
  // set. filling_ keeps text put in by the page itself from counting as an edit.
  connect(program_, &QPlainTextEdit::textChanged, this, [this] {
    if (filling_) return;
    apply_->setEnabled(true);
    EnableButtons(true, false);
  });
  // The hand-off needs the CNC setup's host tool and its tool object.
  setup_->setEnabled(CncHostTool() &&
                     com::ObjectFactory::Instance().IsRegistered(ncsetup::kCncSetupToolClsid));
  // Nothing is loaded here: the program is read when the page is first shown, after the file page
  // has had its turn to set the path.
  FillMachines(false);
}

CNcMachineSetupPage::~CNcMachineSetupPage() {
  Disconnect();
}

// Lists the generator's code systems, selects the job's one and brings the generator into line
// with it. If the listing fails, the old list and the chosen machine stay as they were.
void CNcMachineSetupPage::FillMachines(bool reload) {
  if (!generator_) return;
  com::Variant names;
  try {
    generator_->GetGSystems(0, names);
  } catch (const com::ComError& e) {
    ReportPageFailure("The machines could not be listed", e);
    return;
  }
  {
    const QSignalBlocker block(machines_);
    machines_->clear();
    if (names.IsArray())
      for (const auto& n : names.ArrayRef()) machines_->addItem(Q(n.ToString()));
  }
  if (machines_->count() == 0) return;
  if (state_->machine.empty()) state_->machine = machines_->itemText(0).toStdString();
  // Row 0 stands in when the job's machine is not listed, and that name then replaces it in the
  // shared state.
  int index = 0;
  for (int i = 0; i < machines_->count(); ++i)
    if (SameName(machines_->itemText(i).toStdString(), state_->machine)) index = i;
  machines_->setCurrentIndex(index);
  const std::string chosen = machines_->itemText(index).toStdString();
  std::string current;
  try {
    current = generator_->GetGSystem();
  } catch (const std::exception& e) {
    // The one chosen is set below, where a refusal is told again.
    ReportPageFailure("The generator's code system could not be read", e);
  }
  // Two comparisons are needed. With the state on B and the generator still on A, the chosen row B
  // equals the state, yet the generator must be switched. A failed read leaves current empty,
  // which also leads to a switch. When nothing differs the function ends, and even reload = true
  // loads nothing.
  const bool changed = !SameName(chosen, state_->machine) || !SameName(chosen, current);
  state_->machine = chosen;
  if (!changed) return;
  SwitchGenerator(generator_, chosen);
  if (reload) LoadProgram();
}

// Shows the file in the edit and has the generator load it from the same path. loaded_ is false
// from the start and set only at the end, so an early return leaves Next blocked.
void CNcMachineSetupPage::LoadProgram() {
  loaded_ = false;
  std::string refusal;
  text_ = ReadProgramFile(state_->path, refusal);
  {
    filling_ = true;
    const QString decoded = text_ ? DecodeProgram(*text_) : QString();
    program_->setPlainText(decoded);
    // The edit hands the text back as it got it unless it holds a line break the edit
    // turns into its own; only then is the text read back from the edit.
    const bool kept = std::none_of(decoded.cbegin(), decoded.cend(), [](QChar c) {
      return c == QLatin1Char('\r') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    });
    // shown_ is the text WriteEdits later compares the edit with, so it must match what the edit
    // returns for untouched text. A program with CR LF line ends contains '\r' and is therefore
    // read back from the edit.
    shown_ = kept ? decoded : EditText(program_);
    filling_ = false;
  }
  apply_->setEnabled(false);
  if (!text_ || text_->bytes.empty()) {
    status_->setPlainText(Q(refusal));
    return;
  }
  if (!generator_) return;
  std::string messages;
  // Starts as 1, the value that counts as failure below, so a call that leaves it alone is not
  // taken for a success. Any other result counts as loaded, even if there are messages to show.
  int32_t result = 1;
  generator_->LoadProgramFromFile(state_->path, messages, result);
  if (result == 1 && messages.empty()) messages = generator_->ErrorDescription();
  status_->setPlainText(Q(messages));
  loaded_ = result != 1;
}

// An empty edit means the page is shown for the first time or again after Back. Coming back from a
// later step the text is still there and is not read again; Next then depends on unsaved edits,
// and OnWizardNext checks loaded_ as well.
void CNcMachineSetupPage::OnSetActive() {
  if (program_->document()->isEmpty()) {
    LoadProgram();
    EnableButtons(true, loaded_);
  } else {
    EnableButtons(true, !apply_->isEnabled());
  }
}

bool CNcMachineSetupPage::OnWizardNext() {
  return loaded_ && !apply_->isEnabled();
}

// Without a readable original, the edit's text is set against an empty program. text_ and shown_
// are not renewed here, so a caller that keeps the page open must load the program again, as Apply
// does.
bool CNcMachineSetupPage::WriteEdits() {
  if (!text_) text_ = ProgramText{};
  const std::string bytes = SpliceEdit(*text_, shown_, EditText(program_));
  if (auto reason = WriteProgramFile(state_->path, bytes)) {
    ui::MessageBox(FormatText(230, state_->path) + "\n" + *reason, kAppName, ui::Buttons::OK,
                   ui::Icon::Error);
    return false;
  }
  return true;
}

// With no unsaved edits the question is skipped and the program only loaded again, which is what a
// change of machine needs. Edits go to the file first, because the generator reads the file and
// not the edit.
void CNcMachineSetupPage::Apply() {
  if (apply_->isEnabled()) {
    if (ui::MessageBox(Text(224), Text(101), ui::Buttons::YesNo, ui::Icon::Question) != ui::IDYES)
      return;
    if (!WriteEdits()) return;  // the edit keeps the text and Apply stays enabled
  }
  LoadProgram();
  EnableButtons(true, loaded_);
}

// Unlike in Apply, the answer No drops the edits and lets the user go on. Only a failed write
// returns false and keeps the page with its text.
bool CNcMachineSetupPage::SettlePendingEdits() {
  if (!apply_->isEnabled()) return true;
  const int answer = ui::MessageBox(Text(224), Text(101), ui::Buttons::YesNo, ui::Icon::Question);
  if (answer == ui::IDYES && !WriteEdits()) return false;
  apply_->setEnabled(false);
  return true;
}

bool CNcMachineSetupPage::OnWizardBack() {
  if (!SettlePendingEdits()) return false;
  // Both edits are emptied, so the program is read again when the page comes back.
  filling_ = true;
  // Cleared under filling_, or textChanged would enable the Apply button that SettlePendingEdits
  // has just disabled.
  program_->clear();
  filling_ = false;
  status_->clear();
  text_.reset();
  loaded_ = false;
  return true;
}

bool CNcMachineSetupPage::OnQueryCancel() {
  return SettlePendingEdits();
}

// The generator is switched before Apply, so that the program is loaded again under the new code
// system.
void CNcMachineSetupPage::ChooseMachine(const std::string& name) {
  if (SameName(name, state_->machine) || !generator_) return;
  state_->machine = name;
  SwitchGenerator(generator_, name);
  Apply();
}

// String 231 is the key of the lookup and not just a label: with a different text another tool, or
// none, is found.
std::shared_ptr<com::Object> CNcMachineSetupPage::CncHostTool() const {
  if (!state_->app) return nullptr;
  return state_->app->Tools().Find(Text(231));
}

void CNcMachineSetupPage::StartCncSetup() {
  auto hostTool = CncHostTool();
  if (!hostTool) return;
  if (!setupTool_) {
    try {
      setupTool_ = com::ObjectFactory::Instance().CreateAs<ncsetup::ICncSetupTool>(
          ncsetup::kCncSetupToolClsid);
    } catch (const std::exception& e) {
      ReportPageFailure("The machine setup could not be started", e);
      return;
    }
    if (!setupTool_) return;
  }
  // One connection however often the button is pressed.
  if (!setupSink_) {
    setupSink_ = std::make_shared<SetupSink>(this);
    setupCookie_ = setupTool_->Finished().Connect(setupSink_);
  }
  state_->machine = machines_->currentText().toStdString();
  try {
    // The sink is connected by now, so an end reported while RunEx is still running is heard too.
    setupTool_->Call("Initialize", {com::Variant(hostTool)});
    std::vector<com::Variant> args{com::Variant(hostTool), com::Variant(state_->machine)};
    setupTool_->Invoke("RunEx", com::InvokeKind::Method, args);
  } catch (const std::exception& e) {
    // The page stays as it was.
    ui::MessageBox("The machine setup could not be started: " + com::CauseText(e), kAppName,
                   ui::Buttons::OK, ui::Icon::Error);
  }
}

// Takes over the control the setup left on its host tool; without that property the machine stays.
// FillMachines then reads the list afresh and loads the program again if the generator was on
// another code system. The next press of the button connects a new sink.
void CNcMachineSetupPage::CncSetupFinished() {
  if (auto tool = std::dynamic_pointer_cast<host::Tool>(CncHostTool()))
    if (auto entry = tool->Properties().Find("CAM_CNCControl"))
      state_->machine = entry->Value().ToString();
  Disconnect();
  FillMachines(true);
  EnableButtons(true, loaded_);
}

// May be called repeatedly, as a cookie of 0 means there is no connection. The sink's page pointer
// is cleared before the release, in case something else still holds the sink. setupTool_ is kept
// for the next run.
void CNcMachineSetupPage::Disconnect() {
  if (setupTool_ && setupCookie_) setupTool_->Finished().Disconnect(setupCookie_);
  if (setupSink_) setupSink_->page_ = nullptr;
  setupSink_.reset();
  setupCookie_ = 0;
}

}  // namespace progfiles
