// The Machine page, its registers window and its link to the CNC setup.
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "Application.h"
#include "AsciiText.h"
#include "CncSetupTool.h"
#include "Controls.h"
#include "NcPostApi.h"
#include "Numbers.h"
#include "ObjectFactory.h"
#include "OpDialogsTexts.h"
#include "PageControls.h"
#include "SetupPages.h"
#include "SetupSheet.h"

namespace opdialogs {

namespace {

// Rapid traverse rates a new machine starts with, per minute in the drawing's units.
constexpr double kUsualRapidXyMm = 5000, kUsualRapidZMm = 2500;
// Round figures for each unit rather than conversions: 200 inches are 5080 mm, not 5000.
// LoadMachinePage takes one pair or the other by the store's unit system.
constexpr double kUsualRapidXyInch = 200, kUsualRapidZInch = 100;

// Percent of a factor as shown: the whole part, safe against 0.29 * 100 = 28.999...
double PercentOf(double factor) {
  // The 1e-9 is far too small to lift a real fraction: 0.295 gives 29.5 and is shown as 29.
  // Because that half is lost, LoadMachinePage also keeps the factor itself.
  return std::floor(factor * 100 + 1e-9);
}

// A missing, empty, non-finite or unconvertible value gives the fallback, and only the last of
// these is reported. Errors other than a failed conversion go on to the caller.
double ReadDouble(const ToolSetPtr& set, const char* key, double fallback = 0) {
  com::Variant v;
  if (!GetToolSetProperty(set, key, v) || v.IsEmpty()) return fallback;
  try {
    const double d = v.ToDouble();
    return std::isfinite(d) ? d : fallback;
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    // The page shows the value a tool set without it has, for the user to check.
    ReportFailure(std::string("The tool set's \"") + key + "\" could not be read", e);
    return fallback;
  }
}

// Zero stands for no limit. Unlike ReadDouble this catches every std::exception, so one unreadable
// property does not stop LoadMachineLimits from reading the rest and releasing the system.
double PropertyDouble(CGCodeSystem* system, const char* name) {
  try {
    const com::Variant v = gcGetGCodeSystemProperty(system, name);
    if (v.IsEmpty() || v.IsMissing()) return 0;
    const double d = v.ToDouble();
    return std::isfinite(d) ? d : 0;
  } catch (const std::exception& e) {
    // The page shows no limit for it, as for a code system without one, for the user to set.
    ReportFailure(std::string("The code system's \"") + name + "\" could not be read", e);
    return 0;
  }
}

}  // namespace

// Accepts a plain name only, since OpenCodeSystem turns it into a file path: "Lathe1" passes,
// while "a/b", "C:x" and "a..b" are refused.
bool IsSafeCodeSystemName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find_first_of("/\\:") != std::string::npos) return false;
  if (name.find("..") != std::string::npos) return false;
  return true;
}

// Null means that the name, the file or the opening failed. A system that is returned belongs to
// the caller, who ends its use with gcGCodeSystemRelease as LoadMachineLimits does.
CGCodeSystem* OpenCodeSystem(const std::string& name) {
  if (!IsSafeCodeSystemName(name)) return nullptr;
  try {
    const std::filesystem::path path = gcCodeSystemPath(name);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
    return gcGCodeSystemCreate(path.string());
  } catch (const std::exception& e) {
    // The page shows the control without its limits, as for a missing code system.
    ReportFailure("The code system \"" + name + "\" could not be opened", e);
    return nullptr;
  }
}

// ---------------------------------------------------------------- registers window

CMachineRegistersDlg::CMachineRegistersDlg(CMachinePage* page)
    : QDialog(page, Qt::Tool), page_(page) {
  setObjectName("3035");
  setWindowTitle(QString::fromStdString(Text(str::kRegistersCaption)));
  list_ = new QTableWidget(this);
  common::SetControlId(list_, 351);
  list_->setColumnCount(4);
  list_->setHorizontalHeaderLabels({QString::fromStdString(Text(str::kRegister)), "X", "Y", "Z"});
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setShowGrid(true);
  list_->verticalHeader()->hide();
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(2, 2, 2, 2);
  grid->addWidget(list_, 0, 0);
  resize(300, 200);
  const int column =
      (list_->viewport()->width() - list_->verticalScrollBar()->sizeHint().width()) / 4;
  for (int c = 0; c < 4; ++c) list_->setColumnWidth(c, std::max(column, 60));
  connect(list_, &QTableWidget::itemChanged, this, &CMachineRegistersDlg::CellEdited);
}

void CMachineRegistersDlg::Fill() {
  filling_ = true;
  list_->setRowCount(0);
  int row = 0;
  // Entries without a colon are skipped, so a row's number can differ from its register's index.
  // The index therefore travels with the name item: if only the middle one of three entries has no
  // colon, rows 0 and 1 carry 0 and 2.
  for (size_t i = 0; i < page_->m_Registers.size(); ++i) {
    const std::string& text = page_->m_Registers[i];
    const auto colon = text.find(':');
    if (colon == std::string::npos) continue;
    list_->insertRow(row);
    auto* name = new QTableWidgetItem(QString::fromStdString(text.substr(0, colon)));
    name->setFlags(name->flags() & ~Qt::ItemIsEditable);
    name->setData(Qt::UserRole, static_cast<int>(i));
    list_->setItem(row, 0, name);
    const WorkCoordOffset o =
        i < page_->m_RegisterValues.size() ? page_->m_RegisterValues[i] : WorkCoordOffset();
    const double values[3] = {o.X, o.Y, o.Z};
    for (int c = 0; c < 3; ++c)
      list_->setItem(row, c + 1,
                     new QTableWidgetItem(
                         QString::fromStdString(common::VariantText(com::Variant(values[c])))));
    ++row;
  }
  if (row > 0) list_->selectRow(0);
  filling_ = false;
}

// Writes an edited coordinate straight into the page's values, which SaveMachinePage stores later.
// Fill and the restore below also raise itemChanged; filling_ keeps them out.
void CMachineRegistersDlg::CellEdited(QTableWidgetItem* item) {
  if (filling_ || !item || item->column() < 1) return;
  auto* nameItem = list_->item(item->row(), 0);
  if (!nameItem) return;
  const size_t index = static_cast<size_t>(nameItem->data(Qt::UserRole).toInt());
  if (index >= page_->m_RegisterValues.size()) return;
  WorkCoordOffset& o = page_->m_RegisterValues[index];
  double* target = item->column() == 1 ? &o.X : item->column() == 2 ? &o.Y : &o.Z;
  double value = 0;
  const std::string text = item->text().trimmed().toStdString();
  if (text.empty() || !common::ParseLocaleNumber(text, value)) {
    ShowMessage(Text(str::kEnterCorrectValue));
    filling_ = true;
    item->setText(QString::fromStdString(common::VariantText(com::Variant(*target))));
    filling_ = false;
    return;
  }
  if (value != *target) {
    *target = value;
    modified_ = true;
  }
}

void CMachineRegistersDlg::closeEvent(QCloseEvent* e) {
  QDialog::closeEvent(e);
  // A window closed while its box is ticked comes back.
  if (page_->m_bViewRegisters)
    QTimer::singleShot(0, page_, [p = page_] {
      // Asked again because the box can be unticked before the timer runs. With the page as
      // context, the call is dropped if the page is destroyed first.
      if (p->m_bViewRegisters) p->PlaceRegisters();
    });
}

// ---------------------------------------------------------------- the CNC setup link

class CMachinePage::CncSink : public ncsetup::ICncSetupSink {
 public:
  explicit CncSink(CMachinePage* page) : page_(page) {}
  void SetupFinished(const std::string& control) override {
    if (page_) page_->CncSetupFinished(control);
  }
  // Not owned. The page's destructor sets it to null, so an event that still reaches the sink
  // afterwards does nothing.
  CMachinePage* page_;
};

// ---------------------------------------------------------------- the page

CMachinePage::CMachinePage(QWidget* parent) : CSetupPage(parent) {
  auto* grid = new QGridLayout(this);
  int row = 0;
  grid->addWidget(MakeLabel(this, 232, "Machine Options"), row++, 0, 1, 4);
  grid->addWidget(MakeLabel(this, 200, "&Machine :"), row, 0);
  machines_ = MakeCombo(this, 201);
  grid->addWidget(machines_, row, 1, 1, 2);
  auto* cnc = MakeButton(this, 333, "&CNC Setup ...");
  grid->addWidget(cnc, row++, 3);
  // Adds one row and moves on to the next. Kinds 0 and 1 get their unit from MakeUnitLabel, 2 a
  // percent sign and 3 RPM; another kind, such as 4 for the arc angle, gets no unit label.
  auto numberRow = [&](int labelId, const char* label, int editId, int unitId, int unitKind,
                       bool enabled) {
    grid->addWidget(MakeLabel(this, labelId, label), row, 0);
    auto* e = MakeEdit(this, editId);
    e->setEnabled(enabled);
    grid->addWidget(e, row, 1);
    if (unitKind == 0) grid->addWidget(MakeUnitLabel(this, unitId, false), row, 2);
    if (unitKind == 1) grid->addWidget(MakeUnitLabel(this, unitId, true), row, 2);
    if (unitKind == 2) grid->addWidget(MakeLabel(this, unitId, "%"), row, 2);
    if (unitKind == 3) grid->addWidget(MakeLabel(this, unitId, "RPM"), row, 2);
    ++row;
  };
  numberRow(372, "Rapid  &XY Feed :", 202, 379, 1, true);
  numberRow(370, "Rapid  &Z Feed :", 205, 375, 1, true);
  numberRow(376, "Max  XY Feed :", 207, 381, 1, false);
  numberRow(371, "Max  Z Feed :", 208, 377, 1, false);
  numberRow(343, "Max  Speed :", 344, 382, 3, false);
  numberRow(384, "&Speed Override :", 203, 383, 2, true);
  numberRow(374, "X&Y Feed Override :", 204, 385, 2, true);
  numberRow(373, "&Z Feed Override :", 206, 378, 2, true);
  auto* slider = new QSlider(Qt::Horizontal, this);
  common::SetControlId(slider, 293);
  slider->setRange(10, 200);
  slider->setTickInterval(m_nSliderStep);
  slider->setSingleStep(m_nSliderStep);
  slider->setPageStep(m_nSliderStep);
  slider->setTickPosition(QSlider::TicksBelow);
  grid->addWidget(slider, row, 0, 1, 3);
  auto* reset = MakeButton(this, 326, "&Reset (100 %)");
  grid->addWidget(reset, row++, 3);
  numberRow(386, "Home X :", 215, 387, 0, false);
  numberRow(388, "Home Y :", 216, 389, 0, false);
  numberRow(390, "Home Z :", 217, 391, 0, false);
  numberRow(411, "Max &Arc Angle :", 412, 413, 4, true);
  auto* view = MakeCheck(this, 350, "Vie&w Registers");
  grid->addWidget(view, row++, 0, 1, 2);
  grid->setRowStretch(row, 1);

  // The order matters: the first Exchange takes the new name and the typed values into the
  // members, LoadMachineLimits then reads the limits for that name, and the last Exchange shows
  // them. filling_ keeps changes made by code out.
  connect(machines_, &QComboBox::currentIndexChanged, this, [this] {
    if (filling_) return;
    Exchange(true);
    LoadMachineLimits();
    Exchange(false);
  });
  connect(slider, &QSlider::sliderReleased, this, [this, slider] { SliderMoved(slider->value()); });
  // Qt raises actionTriggered before the slider's value follows its position, so the value is read
  // one turn of the event loop later.
  connect(slider, &QSlider::actionTriggered, this, [this, slider](int) {
    QTimer::singleShot(0, this, [this, slider] { SliderMoved(slider->value()); });
  });
  connect(reset, &QPushButton::clicked, this, &CMachinePage::ResetOverrides);
  connect(cnc, &QPushButton::clicked, this, &CMachinePage::StartCncSetup);
  connect(view, &QCheckBox::toggled, this, [this](bool on) {
    // Exchange(false) ticks the box from the member and can land here too; only a real change
    // opens or closes the window.
    if ((m_bViewRegisters != 0) == on) return;
    m_bViewRegisters = on ? 1 : 0;
    ShowRegisters(on);
  });
}

CMachinePage::~CMachinePage() {
  // The sink is cut off before the disconnect, so no event can reach a half-destroyed page.
  // Without a tool the cast gives null and nothing is disconnected.
  if (cncSink_) cncSink_->page_ = nullptr;
  if (auto tool = std::dynamic_pointer_cast<ncsetup::ICncSetupTool>(cncTool_))
    tool->Finished().Disconnect(cncCookie_);
}

std::string CMachinePage::Caption() const {
  return Text(str::kCaptionMachine);
}

void CMachinePage::OnInitDialog() {
  SetUnitLabels(this, MetricDrawing());
  auto* slider = qobject_cast<QSlider*>(common::FindControl(this, 293));
  // The slider has one position for three overrides and shows their average: 100, 80 and 60 give
  // 80. Setting it here does not change them, as neither of the connected slider signals comes
  // from setValue.
  slider->setValue(static_cast<int>((m_dSpeedOverride + m_dXYFeedOverride + m_dZFeedOverride) / 3));
  FillMachineList();
  Exchange(false);
  if (m_bViewRegisters) ShowRegisters(true);
}

// Lists the code systems of the current kind and picks the page's machine among them, or the first
// in sorted order if it is not there. m_strMachine then takes the list's spelling. Ends by loading
// that machine's limits, which also sets the kind anew.
void CMachinePage::FillMachineList() {
  filling_ = true;
  machines_->clear();
  std::vector<std::string> list;
  GetCodeSystemList(list, m_nControlKind);
  std::sort(list.begin(), list.end());
  for (const auto& n : list) machines_->addItem(QString::fromStdString(n));
  if (machines_->count() > 0) {
    // Names compare as the file system of the code systems does: without regard to case.
    int at = machines_->findText(QString::fromStdString(m_strMachine), Qt::MatchFixedString);
    if (at < 0) at = 0;
    machines_->setCurrentIndex(at);
    m_strMachine = machines_->itemText(at).toStdString();
  } else if (m_strMachine.empty()) {
    // Nothing to choose from: the machine stays the one the job had.
    m_strMachine = m_strStoredMachine;
  }
  filling_ = false;
  LoadMachineLimits();
}

void CMachinePage::LoadMachineLimits() {
  // Cleared first, so a machine that cannot be opened does not keep the limits of the one before
  // it.
  m_dMaxXYFeed = m_dMaxZFeed = m_dMaxSpeed = 0;
  m_dHomeX = m_dHomeY = m_dHomeZ = 0;
  CGCodeSystem* system = OpenCodeSystem(m_strMachine);
  int32_t kind = 0;
  if (system) {
    m_dMaxXYFeed = PropertyDouble(system, "@FeedXYMax");
    m_dMaxZFeed = PropertyDouble(system, "@FeedZMax");
    m_dMaxSpeed = PropertyDouble(system, "@SpeedMax");
    m_dHomeX = PropertyDouble(system, "@HomePositionX");
    m_dHomeY = PropertyDouble(system, "@HomePositionY");
    m_dHomeZ = PropertyDouble(system, "@HomePositionZ");
    // Lengths and feeds are divided by 25.4 for a store in inches: 2540 becomes 100. The spindle
    // speed is no length and stays out.
    if (GetStoreUnitsSystem() == 1) {
      for (double* v : {&m_dMaxXYFeed, &m_dMaxZFeed, &m_dHomeX, &m_dHomeY, &m_dHomeZ}) *v /= 25.4;
    }
    // The reading has a try of its own so that the release below is reached even if the kind
    // cannot be converted.
    try {
      const com::Variant k = gcGetGCodeSystemProperty(system, "@MachineKind");
      if (!k.IsEmpty() && !k.IsMissing()) kind = k.ToI4();
    } catch (const std::exception& e) {
      kind = 0;  // shown as milling, for the user to check
      ReportFailure("The code system's \"@MachineKind\" could not be read", e);
    }
    gcGCodeSystemRelease(system);
  }
  m_nControlKind = kind;
}

// Moves the numbers from the edits to the members when save is true, the other way when it is
// false. A failed number answers false before the machine name is taken, and OnKillActive and
// OnWizardFinish pass that on.
bool CMachinePage::Exchange(bool save) {
  common::CDataExchange dx(this, save);
  ExchangeNumber(dx, 202, m_dRapidFeed);
  ExchangeNumber(dx, 203, m_dSpeedOverride);
  ExchangeNumber(dx, 204, m_dXYFeedOverride);
  ExchangeNumber(dx, 215, m_dHomeX);
  ExchangeNumber(dx, 216, m_dHomeY);
  ExchangeNumber(dx, 217, m_dHomeZ);
  ExchangeNumber(dx, 206, m_dZFeedOverride);
  ExchangeNumber(dx, 207, m_dMaxXYFeed);
  ExchangeNumber(dx, 208, m_dMaxZFeed);
  ExchangeNumber(dx, 205, m_dRapidZFeed);
  ExchangeNumber(dx, 344, m_dMaxSpeed);
  ExchangeNumber(dx, 412, m_dMaxArcAngle);
  if (dx.Failed()) return false;
  if (save) {
    if (machines_->currentIndex() >= 0) m_strMachine = machines_->currentText().toStdString();
  } else {
    // Without filling_ the index change would start the combo box handler, which calls Exchange
    // again.
    filling_ = true;
    const int at = machines_->findText(QString::fromStdString(m_strMachine), Qt::MatchFixedString);
    if (at >= 0) machines_->setCurrentIndex(at);
    filling_ = false;
    qobject_cast<QCheckBox*>(common::FindControl(this, 350))->setChecked(m_bViewRegisters != 0);
    ApplyKindLabels();
  }
  return true;
}

void CMachinePage::ApplyKindLabels() {
  const bool lathe = m_nControlKind == 1;
  common::SetControlText(common::FindControl(this, 372),
                         QString::fromStdString(Text(lathe ? 57477 : 57474)));
  common::SetControlText(common::FindControl(this, 376),
                         QString::fromStdString(Text(lathe ? 57478 : 57475)));
  common::SetControlText(common::FindControl(this, 374),
                         QString::fromStdString(Text(lathe ? 57479 : 57476)));
  // Label, edit and unit of the three Z rows: a lathe has its XY rows renamed and these hidden.
  // Their values are still exchanged and saved.
  for (int id : {370, 205, 375, 371, 208, 377, 373, 206, 378})
    if (auto* w = common::FindControl(this, id)) w->setVisible(!lathe);
}

bool CMachinePage::OnSetActive() {
  // The job kind can change on the General page while this one is inactive. Typed values are saved
  // first, and the kind is set before FillMachineList, which picks the list by it.
  if (m_pGeneralPage && m_pGeneralPage->m_nJobKind != m_nControlKind) {
    Exchange(true);
    m_nControlKind = m_pGeneralPage->m_nJobKind;
    FillMachineList();
    Exchange(false);
  }
  return true;
}

bool CMachinePage::OnKillActive() {
  // While the CNC setup runs the page cannot be left, and the fields are not even read.
  return !cncRunning_ && Exchange(true);
}
bool CMachinePage::OnQueryCancel() {
  return !cncRunning_;
}
bool CMachinePage::OnWizardFinish() {
  return !cncRunning_ && Exchange(true);
}

void CMachinePage::SliderMoved(int position) {
  auto* slider = qobject_cast<QSlider*>(common::FindControl(this, 293));
  const int step = m_nSliderStep;
  // Rounds to the nearest step: with a step of 10, 44 gives (44 + 5) / 10 * 10 = 40 and 47 gives
  // 50.
  const int snapped = ((position + step / 2) / step) * step;
  slider->blockSignals(true);
  slider->setValue(snapped);
  slider->blockSignals(false);
  const float average =
      static_cast<float>((m_dSpeedOverride + m_dXYFeedOverride + m_dZFeedOverride) / 3);
  // A slider still at the average leaves three different overrides alone: 100, 80 and 60 survive a
  // release at 80. Another position sets all three to one value.
  if (static_cast<float>(snapped) == average) return;
  // Takes over what was typed in the other fields, which the Exchange(false) below would otherwise
  // overwrite.
  Exchange(true);
  m_dSpeedOverride = m_dXYFeedOverride = m_dZFeedOverride = snapped;
  Exchange(false);
}

void CMachinePage::ResetOverrides() {
  m_dSpeedOverride = m_dXYFeedOverride = m_dZFeedOverride = 100;
  auto* slider = qobject_cast<QSlider*>(common::FindControl(this, 293));
  slider->blockSignals(true);
  slider->setValue(100);
  slider->blockSignals(false);
  Exchange(false);
}

// Creates the tool, connects the sink, then calls Initialize and RunEx. The end is announced by an
// event to CncSetupFinished, not by this method's return; a failure on the way undoes the steps
// and shows one message with its cause, if known.
void CMachinePage::StartCncSetup() {
  if (cncRunning_) return;
  std::shared_ptr<ncsetup::ICncSetupTool> tool;
  // Why the setup did not start, told after the message that it did not.
  std::string cause;
  auto notStarted = [&] {
    ShowMessage(cause.empty() ? Text(str::kCncSetupNotStarted)
                              : Text(str::kCncSetupNotStarted) + "\n" + cause);
  };
  try {
    tool = com::ObjectFactory::Instance().CreateAs<ncsetup::ICncSetupTool>(
        ncsetup::kCncSetupToolClsid);
  } catch (const std::exception& e) {
    tool = nullptr;
    cause = com::CauseText(e);
  }
  if (!tool) {
    notStarted();
    return;
  }
  Exchange(true);
  std::shared_ptr<com::Object> hostTool;
  if (auto app = ModuleApplication()) hostTool = app->Tools().Find(Text(str::kCncSetupPath));
  cncTool_ = tool;
  if (!cncSink_) cncSink_ = std::make_shared<CncSink>(this);
  // Connected before RunEx, so an end event raised during that call is not missed.
  cncCookie_ = tool->Finished().Connect(cncSink_);
  bool started = false;
  try {
    std::vector<com::Variant> args{com::Variant(hostTool)};
    const bool initialized = tool->Invoke("Initialize", com::InvokeKind::Method, args).ToBool();
    if (initialized) {
      // The sheet stays locked while the CNC setup runs; its end event unlocks it.
      cncRunning_ = true;
      if (Sheet()) Sheet()->SetLocked(true);
      args = {com::Variant(hostTool), com::Variant(m_strMachine)};
      started = tool->Invoke("RunEx", com::InvokeKind::Method, args).ToBool();
    }
  } catch (const std::exception& e) {
    started = false;
    cause = com::CauseText(e);
  }
  if (!started) {
    tool->Finished().Disconnect(cncCookie_);
    cncTool_.reset();
    cncRunning_ = false;
    if (Sheet()) Sheet()->SetLocked(false);
    notStarted();
  }
}

void CMachinePage::CncSetupFinished(const std::string& control) {
  // An empty name keeps the present machine. The list is read again either way, so a code system
  // added during the setup can appear.
  if (!control.empty()) m_strMachine = control;
  FillMachineList();
  Exchange(false);
  cncRunning_ = false;
  if (Sheet()) Sheet()->SetLocked(false);
  auto tool = std::dynamic_pointer_cast<ncsetup::ICncSetupTool>(cncTool_);
  // Released after the event has returned to its source.
  QTimer::singleShot(0, this, [this, tool, cookie = cncCookie_] {
    // Tool and cookie are copies, because a new setup may have started before the timer runs. The
    // comparison then leaves the new tool in place.
    if (tool) tool->Finished().Disconnect(cookie);
    if (cncTool_ == tool) cncTool_.reset();
  });
}

void CMachinePage::ShowRegisters(bool show) {
  if (!show) {
    delete registers_;
    registers_ = nullptr;
    return;
  }
  if (!registers_) {
    registers_ = new CMachineRegistersDlg(this);
    if (Sheet()) connect(Sheet(), &CSetupSheet::Placed, registers_, [this] { PlaceRegisters(); });
  }
  registers_->Fill();
  PlaceRegisters();
}

void CMachinePage::PlaceRegisters() {
  if (!registers_ || !m_bViewRegisters) return;
  if (QWidget* sheet = Sheet()) {
    const QRect frame = sheet->frameGeometry();
    // QRect::right() is left + width - 1, hence the 1: a frame at 100 that is 400 wide puts the
    // window at 500.
    registers_->move(frame.right() + 1, frame.top());
    registers_->resize(registers_->width(), sheet->height());
  }
  registers_->setAttribute(Qt::WA_ShowWithoutActivating);
  if (!registers_->isVisible() && isVisible()) registers_->show();
}

void CMachinePage::showEvent(QShowEvent* e) {
  CSetupPage::showEvent(e);
  if (m_bViewRegisters) ShowRegisters(true);
}

void CMachinePage::hideEvent(QHideEvent* e) {
  CSetupPage::hideEvent(e);
  if (registers_) registers_->hide();
}

// ---------------------------------------------------------------- load and save

bool LoadMachinePage(const ToolSetPtr& toolSet, CMachinePage* page, CGeneralPage* general) {
  page->m_pGeneralPage = general;
  com::Variant v;
  std::string machine;
  if (GetToolSetProperty(toolSet, "CAM_CNCControl", v)) {
    try {
      machine = v.IsEmpty() ? std::string() : v.ToString();
    } catch (const com::ComError& e) {
      if (!IsConversionFailure(e)) throw;
      // The page shows no control, as for a tool set without one, for the user to choose.
      ReportFailure("The tool set's \"CAM_CNCControl\" could not be read", e);
    }
  }
  // The stored name is kept apart because FillMachineList may replace m_strMachine by another
  // entry. It serves as the fallback there and in SaveMachinePage when no name is left.
  page->m_strMachine = page->m_strStoredMachine = machine;
  int32_t kind = 0;
  if (GetToolSetProperty(toolSet, "CAM_CNCControlKind", v)) {
    try {
      kind = v.IsEmpty() ? 0 : v.ToI4();
    } catch (const com::ComError& e) {
      if (!IsConversionFailure(e)) throw;
      // The page shows milling, as for a tool set without a kind, for the user to check.
      ReportFailure("The tool set's \"CAM_CNCControlKind\" could not be read", e);
    }
  }
  page->m_nControlKind = kind;
  // A machine without rapid rates gives no run time for its rapid moves: a new one starts
  // with the rates an ordinary small machining centre or lathe traverses at.
  const bool inch = GetStoreUnitsSystem() == 1;
  page->m_dRapidFeed = ReadDouble(toolSet, "CAM_RapidFeed");
  if (!(page->m_dRapidFeed > 0)) page->m_dRapidFeed = inch ? kUsualRapidXyInch : kUsualRapidXyMm;
  page->m_dRapidZFeed = ReadDouble(toolSet, "CAM_ZRapidFeed");
  if (!(page->m_dRapidZFeed > 0)) page->m_dRapidZFeed = inch ? kUsualRapidZInch : kUsualRapidZMm;
  const char* factors[3] = {"CAM_SpeedFactor", "CAM_FeedFactor", "CAM_ZFeedFactor"};
  double* shown[3] = {&page->m_dSpeedOverride, &page->m_dXYFeedOverride, &page->m_dZFeedOverride};
  for (int i = 0; i < 3; ++i) {
    double f = ReadDouble(toolSet, factors[i], 1);
    // A factor of 0 or less counts as unset and becomes 1, that is 100 percent.
    if (f <= 0) f = 1;
    page->m_dLoadedFactor[i] = f;
    *shown[i] = page->m_dLoadedPercent[i] = PercentOf(f);
  }
  page->m_dMaxArcAngle = ReadDouble(toolSet, "CAM_MaxArcAngle");
  GetWorkCoordOffsetList(page->m_Registers, &page->m_RegisterValues);
  return true;
}

// Reads the members only, so the controls must have been taken over by Exchange(true) before.
bool SaveMachinePage(const ToolSetPtr& toolSet, CMachinePage* page) {
  std::string machine = page->m_strMachine;
  if (machine.empty()) machine = page->m_strStoredMachine;
  SetToolSetProperty(toolSet, "CAM_CNCControl", com::Variant(machine), true);
  SetToolSetProperty(toolSet, "CAM_CNCControlKind", com::Variant(page->m_nControlKind), true);
  SetToolSetProperty(toolSet, "CAM_RapidFeed", com::Variant(page->m_dRapidFeed), false);
  SetToolSetProperty(toolSet, "CAM_ZRapidFeed", com::Variant(page->m_dRapidZFeed), false);
  const char* factors[3] = {"CAM_SpeedFactor", "CAM_FeedFactor", "CAM_ZFeedFactor"};
  const double shown[3] = {page->m_dSpeedOverride, page->m_dXYFeedOverride, page->m_dZFeedOverride};
  for (int i = 0; i < 3; ++i) {
    // A loaded 0.295 is shown as 29; if 29 is still there, 0.295 is written back, not 0.29. Typing
    // 35 writes 0.35.
    const double factor =
        shown[i] == page->m_dLoadedPercent[i] ? page->m_dLoadedFactor[i] : shown[i] / 100;
    SetToolSetProperty(toolSet, factors[i], com::Variant(factor), false);
  }
  // The home position and the limits come from LoadMachineLimits; their edits are disabled, so the
  // user does not change them on the page.
  SetToolSetProperty(toolSet, "CAM_HomePos_X", com::Variant(page->m_dHomeX), false);
  SetToolSetProperty(toolSet, "CAM_HomePos_Y", com::Variant(page->m_dHomeY), false);
  SetToolSetProperty(toolSet, "CAM_HomePos_Z", com::Variant(page->m_dHomeZ), false);
  SetToolSetProperty(toolSet, "CAM_MaxFeed_XY", com::Variant(page->m_dMaxXYFeed), false);
  SetToolSetProperty(toolSet, "CAM_MaxFeed_Z", com::Variant(page->m_dMaxZFeed), false);
  SetToolSetProperty(toolSet, "CAM_MaxSpeed", com::Variant(page->m_dMaxSpeed), false);
  SetToolSetProperty(toolSet, "CAM_MaxArcAngle", com::Variant(page->m_dMaxArcAngle), false);
  SetWorkCoordOffsetList(page->m_Registers, page->m_RegisterValues);
  return true;
}

}  // namespace opdialogs
