// Steps 3 to 5 of the load wizard: the tools the program needs, the work offsets and
// initial Z planes, and the program executed into operations of the job.
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

#include "Application.h"
#include "ComError.h"
#include "Controls.h"
#include "GCGenerator.h"
#include "Lingo.h"
#include "LoadPages.h"
#include "MessageSink.h"
#include "NcJobStore.h"
#include "Numbers.h"
#include "ProgramFilesText.h"
#include "Text.h"
#include "Tools.h"
#include "TryConvert.h"

namespace progfiles {

void ReportPageFailure(const std::string& what, const std::exception& cause) {
  ui::ShowStatus(what + ": " + com::CauseText(cause));
}

void SwitchGenerator(const std::shared_ptr<ncpostgen::IGCGenerator>& generator,
                     const std::string& machine) {
  try {
    generator->SetGSystem(machine);
  } catch (const std::exception& e) {
    // The program is then read through the generator as it was.
    ReportPageFailure("The machine \"" + machine + "\" could not be chosen", e);
  }
}

namespace {

QTreeWidget* MakeReportList(QWidget* parent, int id, const QStringList& columns) {
  auto* view = new QTreeWidget(parent);
  common::SetControlId(view, id);
  view->setColumnCount(static_cast<int>(columns.size()));
  view->setHeaderLabels(columns);
  view->setRootIsDecorated(false);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setSortingEnabled(false);
  view->header()->setSectionsClickable(false);
  view->header()->setStretchLastSection(false);
  return view;
}

// Column widths as shares of the list's client width, rounded to the pixel.
void SetColumnShares(QTreeWidget* view, std::initializer_list<double> shares) {
  const int width = view->viewport()->width();
  int column = 0;
  for (double share : shares)
    view->setColumnWidth(column++, static_cast<int>(std::lround(width * share)));
}

std::string PlaneText(double value) {
  return common::DDX_FormatNumericLoad("", value, common::g_SysVars.GetDblUIPrecision(), 0);
}

QLineEdit* MakePlaneEdit(QWidget* parent, QGridLayout* grid, int row, const char* label, int id) {
  grid->addWidget(new QLabel(label, parent), row, 0);
  auto* edit = new QLineEdit(parent);
  common::SetControlId(edit, id);
  grid->addWidget(edit, row, 1);
  return edit;
}

// Whether the library's messages tell of a step of the execution that failed: an
// operation the program asked for was not made, so the load is not whole.
bool AStepFailed(const std::string& messages) {
  const std::string format = gcode::LibraryString(168);
  const size_t at = format.find("%s");
  if (at == std::string::npos) return false;
  const std::string prefix = format.substr(0, at), suffix = format.substr(at + 2);
  size_t start = 0;
  while (start <= messages.size()) {
    size_t end = messages.find('\n', start);
    if (end == std::string::npos) end = messages.size();
    std::string line = messages.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= prefix.size() + suffix.size() &&
        line.compare(0, prefix.size(), prefix) == 0 &&
        line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
      return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------- step 3

CToolSetupPage::CToolSetupPage(CSetupSheet* sheet, std::shared_ptr<LoadState> state)
    : CLoadPage(sheet, std::move(state), "Tool Setup"), generator_(NewPageGenerator()) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Required tools:", this));
  view_ = MakeReportList(this, 201, {Q(Text(243)), Q(Text(244)), Q(Text(245)), Q(Text(246))});
  layout->addWidget(view_, 1);
  setup_ = new QPushButton("Tool Setup ...", this);
  common::SetControlId(setup_, 203);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(setup_);
  layout->addLayout(row);
  AddDescriptionPane("Tool Setup", {{201, 212}, {203, 213}});
  connect(setup_, &QPushButton::clicked, this, &CToolSetupPage::RunToolSetup);
  connect(view_, &QTreeWidget::itemDoubleClicked, this, &CToolSetupPage::RunToolSetup);
  setup_->setEnabled(ToolSetHostTool() != nullptr);
}

std::shared_ptr<host::Tool> CToolSetupPage::ToolSetHostTool() const {
  return state_->app ? state_->app->Tools().Find(Text(234)) : nullptr;
}

void CToolSetupPage::resizeEvent(QResizeEvent* event) {
  CLoadPage::resizeEvent(event);
  SetColumnShares(view_, {0.1, 0.3, 0.4, 0.2});
}

void CToolSetupPage::OnSetActive() {
  SetColumnShares(view_, {0.1, 0.3, 0.4, 0.2});
  EnableButtons(true, true);
  if (!generator_) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  numbers_.clear();
  works_.clear();
  SwitchGenerator(generator_, state_->machine);
  com::Variant tools;
  bool ok = generator_->GetToolListFromFile(state_->path, tools) == com::S_OK && tools.IsArray();
  std::vector<int32_t> numbers;
  std::vector<std::string> works;
  if (ok) {
    for (const auto& row : tools.ArrayRef()) {
      if (!row.IsArray() || row.ArrayRef().size() != 2) {
        ok = false;
        break;
      }
      try {
        numbers.push_back(row.ArrayRef()[0].ToI4());
        works.push_back(row.ArrayRef()[1].ToString());
      } catch (const com::ComError& e) {
        if (!com::IsConversionFailure(e)) throw;
        ok = false;
        break;
      }
    }
  }
  if (ok) {
    numbers_ = std::move(numbers);
    works_ = std::move(works);
  }
  FillView();
  QApplication::restoreOverrideCursor();
}

void CToolSetupPage::FillView() {
  view_->clear();
  jobstore::CAMToolSetPtr toolSet;
  if (state_->store) {
    try {
      toolSet = state_->store->GetToolSet();
    } catch (const std::exception& e) {
      // Every tool the program names shows as absent.
      ReportPageFailure("The job's tool set could not be read", e);
    }
  }
  for (size_t i = 0; i < numbers_.size(); ++i) {
    // One row for each kind of work: the pieces before each ";", or the whole text.
    std::vector<std::string> pieces;
    const std::string& text = works_[i];
    if (text.find(';') == std::string::npos) {
      pieces.push_back(text);
    } else {
      size_t start = 0;
      for (size_t semi; (semi = text.find(';', start)) != std::string::npos; start = semi + 1)
        pieces.push_back(text.substr(start, semi - start));
    }
    jobstore::CAMToolPtr tool;
    try {
      tool = toolSet ? toolSet->GetToolByPosition(numbers_[i]) : nullptr;
    } catch (const std::exception& e) {
      // The tool shows as absent.
      ReportPageFailure("Tool " + std::to_string(numbers_[i]) + " of the job could not be read", e);
    }
    for (const auto& work : pieces) {
      auto* item = new QTreeWidgetItem(view_);
      item->setText(0, Q(lingo::Format(Text(250), numbers_[i])));
      item->setText(1, Q(work));
      if (!tool) {
        item->setText(3, "Absent");
        continue;
      }
      try {
        item->setText(2, Q(tool->GetPropByName("Comment").ToString()));
      } catch (const std::exception& e) {
        // The comment shows empty; it is only a note.
        ReportPageFailure("The comment of tool " + std::to_string(numbers_[i]) + " could not be read", e);
      }
      item->setText(3, Q(Text(247)));
      try {
        item->setText(3, Q(Text(tool->CanDo(work) ? 248 : 249)));
      } catch (const std::exception& e) {
        // The tool keeps the state set just above.
        ReportPageFailure("Whether tool " + std::to_string(numbers_[i]) + " can do \"" + work +
                              "\" could not be read",
                          e);
      }
    }
  }
}

void CToolSetupPage::RunToolSetup() {
  auto tool = ToolSetHostTool();
  if (!tool || !state_->app) return;
  state_->app->Tools().Run(tool);
  FillView();
}

// ---------------------------------------------------------------- step 4

COffsetsPage::COffsetsPage(CSetupSheet* sheet, std::shared_ptr<LoadState> state)
    : CLoadPage(sheet, std::move(state), "Offset systems"), generator_(NewPageGenerator()) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("&Offset systems", this));
  table_ = MakeReportList(this, 217, {Q(Text(240)), "X", "Y", "Z"});
  layout->addWidget(table_, 1);
  cellEdit_ = new QLineEdit(table_->viewport());
  common::SetControlId(cellEdit_, 204);
  cellEdit_->hide();
  cellEdit_->installEventFilter(this);
  auto* grid = new QGridLayout;
  rapidEdit_ = MakePlaneEdit(this, grid, 0, "&Rapid Z plane :", 219);
  clearEdit_ = MakePlaneEdit(this, grid, 1, "&Clear Z plane :", 220);
  topEdit_ = MakePlaneEdit(this, grid, 2, "&Material Z top :", 222);
  layout->addLayout(grid);
  AddDescriptionPane("Initial Parameters", {});

  connect(table_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
    EditCell(table_->indexOfTopLevelItem(item), column);
  });
  connect(cellEdit_, &QLineEdit::editingFinished, this, &COffsetsPage::EndCellEdit);
  connect(rapidEdit_, &QLineEdit::editingFinished, this, [this] { CheckPlane(1); });
  connect(clearEdit_, &QLineEdit::editingFinished, this, [this] { CheckPlane(2); });
  connect(topEdit_, &QLineEdit::editingFinished, this, [this] { CheckPlane(3); });

  // What the job holds now: the six work offsets of the tool set and the part's planes.
  const bool inch =
      state_->store && state_->store->GetPropertyByName("CAM_UnitsSystem").ToI4() == 1;
  rapid_ = inch ? 1.0 : 20.0;
  clear_ = inch ? 0.1 : 2.5;
  top_ = 0.0;
  if (state_->store) {
    for (int i = 0; i < 6; ++i) {
      auto& o = offsets_[static_cast<size_t>(i)];
      o = {0, 0, 0};
      state_->store->GetWorkCoordOffset("#CoordinateOffset" + std::to_string(i + 1), o[0], o[1],
                                        o[2]);
    }
    jobstore::CAMPartPtr part;
    if (state_->store->GetPartsCount() > 0) part = state_->store->GetPartByInd(0);
    hasPart_ = part != nullptr;
    if (part) {
      auto read = [&](const char* name, double& value) {
        com::Variant v = part->GetPropertyByName(name);
        if (v.Type() == com::VarType::R8) value = v.ToDouble();
      };
      read("RapidZPlane", rapid_);
      read("ClearPlaneHeight", clear_);
      read("MaterialZTop", top_);
    }
  }
  rapidEdit_->setText(Q(PlaneText(rapid_)));
  clearEdit_->setText(Q(PlaneText(clear_)));
  topEdit_->setText(Q(PlaneText(top_)));
  // Without a part there is nowhere to keep the planes.
  for (QLineEdit* e : {rapidEdit_, clearEdit_, topEdit_}) e->setEnabled(hasPart_);
}

void COffsetsPage::resizeEvent(QResizeEvent* event) {
  CLoadPage::resizeEvent(event);
  SetColumnShares(table_, {0.25, 0.25, 0.25, 0.25});
}

bool COffsetsPage::eventFilter(QObject* watched, QEvent* event) {
  // Enter ends the cell's edit and Escape drops it; neither reaches the wizard's buttons.
  if (watched == cellEdit_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      EndCellEdit();
      return true;
    }
    if (key == Qt::Key_Escape) {
      cellEdit_->clear();
      cellEdit_->hide();
      return true;
    }
  }
  return CLoadPage::eventFilter(watched, event);
}

void COffsetsPage::OnSetActive() {
  SetColumnShares(table_, {0.25, 0.25, 0.25, 0.25});
  EnableButtons(true, true);
  if (!generator_) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  used_.clear();
  SwitchGenerator(generator_, state_->machine);
  com::Variant offsets;
  if (generator_->GetOffsetsFromFile(state_->path, offsets) == com::S_OK && offsets.IsArray()) {
    for (const auto& n : offsets.ArrayRef()) {
      try {
        const int32_t number = n.ToI4();
        if (number >= 1 && number <= 6) used_.push_back(number);
      } catch (const com::ComError& e) {
        if (e.Hr() != com::DISP_E_TYPEMISMATCH && e.Hr() != com::DISP_E_OVERFLOW) throw;
        // An entry that is no number names no work offset, as one outside 1 to 6.
      }
    }
  }
  FillTable();
  QApplication::restoreOverrideCursor();
}

void COffsetsPage::FillTable() {
  table_->clear();
  for (int32_t n : used_) {
    auto* item = new QTreeWidgetItem(table_);
    item->setText(0, Q(lingo::Format("#%d", n)));
    for (int c = 0; c < 3; ++c)
      item->setText(
          c + 1,
          Q(lingo::Format("%6.4lf", offsets_[static_cast<size_t>(n - 1)][static_cast<size_t>(c)])));
  }
  table_->setEnabled(!used_.empty());
}

void COffsetsPage::EditCell(int row, int column) {
  if (row < 0 || row >= table_->topLevelItemCount() || column < 1 || column > 3) return;
  double ignored = 0;
  if (!cellEdit_->text().isEmpty() &&
      !common::ParseLocaleNumber(cellEdit_->text().toStdString(), ignored))
    return;
  QTreeWidgetItem* item = table_->topLevelItem(row);
  editRow_ = row;
  editColumn_ = column;
  const QRect cell = table_->visualItemRect(item);
  const int left = table_->header()->sectionViewportPosition(column) + 6;
  cellEdit_->setGeometry(left, cell.top(), table_->columnWidth(column) - 6, cell.height());
  cellEdit_->setText(item->text(column));
  cellEdit_->selectAll();
  cellEdit_->show();
  cellEdit_->setFocus();
}

void COffsetsPage::EndCellEdit() {
  if (!cellEdit_->isVisible() || editRow_ < 0) return;
  cellEdit_->hide();
  QTreeWidgetItem* item = table_->topLevelItem(editRow_);
  const QString text = cellEdit_->text();
  if (!item || text.isEmpty() || text == item->text(editColumn_)) return;
  double value = 0;
  if (!common::ParseLocaleNumber(text.toStdString(), value)) {
    ui::Beep();
    cellEdit_->clear();
    return;
  }
  item->setText(editColumn_, text);
  const int32_t n = used_[static_cast<size_t>(editRow_)];
  offsets_[static_cast<size_t>(n - 1)][static_cast<size_t>(editColumn_ - 1)] = value;
}

QLineEdit* COffsetsPage::PlaneEdit(int field) const {
  return field == 1 ? rapidEdit_ : field == 2 ? clearEdit_ : topEdit_;
}

void COffsetsPage::CheckPlane(int field) {
  if (checking_ != 0 || !hasPart_) return;
  double rapid = 0, clear = 0, top = 0;
  auto read = [](QLineEdit* e, double& v) {
    return common::ParseLocaleNumber(e->text().toStdString(), v);
  };
  if (!read(rapidEdit_, rapid) || !read(clearEdit_, clear) || !read(topEdit_, top)) return;
  int message = 0;
  double corrected = 0;
  if (field == 1 && rapid < clear) {
    message = 225;
    corrected = clear;
  } else if (field == 3 && top > clear) {
    message = 228;
    corrected = clear;
  } else if (field == 2 && clear > rapid) {
    message = 227;
    corrected = rapid;
  } else if (field == 2 && clear < top) {
    message = 226;
    corrected = top;
  }
  if (!message) return;
  checking_ = field;
  ui::MessageBox(Text(message), Text(229), ui::Buttons::OK, ui::Icon::Warning);
  QLineEdit* edit = PlaneEdit(field);
  edit->setText(Q(PlaneText(corrected)));
  edit->setFocus();
  checking_ = 0;
}

bool COffsetsPage::ReadPlanes() {
  if (!hasPart_) return true;
  double values[3] = {rapid_, clear_, top_};
  QLineEdit* edits[3] = {rapidEdit_, clearEdit_, topEdit_};
  for (int i = 0; i < 3; ++i) {
    if (!common::ParseLocaleNumber(edits[i]->text().toStdString(), values[i])) {
      ui::Beep();
      edits[i]->setFocus();
      edits[i]->selectAll();
      return false;
    }
  }
  rapid_ = values[0];
  clear_ = values[1];
  top_ = values[2];
  return true;
}

bool COffsetsPage::OnWizardNext() {
  EndCellEdit();
  if (!ReadPlanes()) return false;
  WriteInitialParameters();
  return true;
}

void COffsetsPage::WriteInitialParameters() {
  if (!state_->store) return;
  for (int i = 0; i < 6; ++i) {
    const auto& o = offsets_[static_cast<size_t>(i)];
    state_->store->SetWorkCoordOffset("#CoordinateOffset" + std::to_string(i + 1), o[0], o[1],
                                      o[2]);
  }
  if (!hasPart_) return;
  jobstore::CAMPartPtr part =
      state_->store->GetPartsCount() > 0 ? state_->store->GetPartByInd(0) : nullptr;
  if (!part) return;
  part->SetPropertyByName("RapidZPlane", com::Variant(rapid_));
  part->SetPropertyByName("ClearPlaneHeight", com::Variant(clear_));
  part->SetPropertyByName("MaterialZTop", com::Variant(top_));
}

// ---------------------------------------------------------------- step 5

CFinishPage::CFinishPage(CSetupSheet* sheet, std::shared_ptr<LoadState> state)
    : CLoadPage(sheet, std::move(state), QString()), generator_(NewPageGenerator()) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Finish Loading", this));
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("Machine:", this));
  machine_ = new QLineEdit(this);
  common::SetControlId(machine_, 213);
  machine_->setReadOnly(true);
  row->addWidget(machine_, 1);
  auto* run = new QPushButton("Run ...", this);
  common::SetControlId(run, 216);
  run->hide();
  row->addWidget(run);
  layout->addLayout(row);
  program_ = MakeProgramEdit(this, 204, true);
  status_ = MakeProgramEdit(this, 211, true);
  layout->addWidget(MakeSplit(this, program_, status_), 1);
  AddDescriptionPane("Finish Loading", {{213, 222}, {204, 220}, {211, 223}});
  connect(run, &QPushButton::clicked, this, &CFinishPage::Run);
}

void CFinishPage::OnSetActive() {
  if (!read_) {
    read_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::string refusal;
    auto text = ReadProgramFile(state_->path, refusal);
    hasText_ = text && !text->bytes.empty();
    program_->setPlainText(text ? DecodeProgram(*text) : QString());
    if (!refusal.empty()) status_->setPlainText(Q(refusal));
    QApplication::restoreOverrideCursor();
  }
  sheet_->SetCancelText("Close");
  EnableButtons(false, true);
  machine_->setText(Q(state_->machine));
  // The program runs once the page shows, so the user reads the messages before Finish.
  if (hasText_ && runs_ == 0)
    QTimer::singleShot(0, this, [this] {
      if (runs_ == 0) Run();
    });
}

void CFinishPage::Run() {
  if (!generator_ || !state_->store) return;
  ++runs_;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  SwitchGenerator(generator_, state_->machine);
  auto drawing = host::Application::Instance()->ActiveDrawing();
  // The whole load is one undo record: one Undo takes it back, and a failure part-way
  // leaves the job with exactly the operations it had.
  auto record = state_->store->AddUndoRecord("Load G-code");
  com::Variant blockSets;
  std::string messages;
  int32_t count = 0;
  com::HRESULT hr = com::E_FAIL;
  std::string failure;
  try {
    hr = generator_->GetBlockSetFromFile(drawing, state_->path, blockSets, messages, count);
    if (hr < 0) failure = generator_->ErrorDescription();
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (hr < 0 || AStepFailed(messages)) {
    state_->store->RevertUndoRecord(record);
    if (failure.empty()) failure = hr < 0 ? com::HresultText(hr) : Text(254);
    messages += (messages.empty() || messages.back() == '\n' ? "" : "\n") + failure;
  } else {
    state_->store->CloseUndoRecord(record);
  }
  status_->setPlainText(Q(messages));
  QApplication::restoreOverrideCursor();
}

}  // namespace progfiles
