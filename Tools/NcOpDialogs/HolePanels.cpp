/*
 * Builds the panels that edit drilling, boring, tapping, tapping head and thread milling
 * operations, plus the row and dialog helpers they share. Each panel creates its fields in
 * BuildControls, fills its parameter struct m_p from stored properties in LoadFromGraphic, moves
 * values between m_p and the fields in Exchange, and queues m_p for storage in SaveToGraphic.
 * Range and limit checks work on m_p, so they see typed text only after a saving Exchange. Tapping
 * and the tapping head also tie feed to speed through the tool's threads per unit, while thread
 * milling holds its pitch to the range of the tool.
 */
#include "HolePanels.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <cmath>
#include <limits>

#include "Controls.h"
#include "OpDialogsTexts.h"
#include "PageControls.h"

namespace opdialogs {

// The order is part of the contract: the radio buttons are created in this order, and m_p.cycle is
// a position in this list. Reordering it also moves the control ids given out in BuildControls.
const std::vector<std::string> kDrillCycles = {"G73", "G83", "G81"};
const std::vector<std::string> kBoreCycles = {"G82", "G85", "G86", "G87", "G88", "G89"};
const std::vector<std::string> kTapCycles = {"G74", "G84"};
// Thread milling shows other words for these ("Left-Handled", "Right-Handled"), so only the
// position links a shown entry to its stored text. Keep both lists in the same order.
const std::vector<std::string> kThreadHands = {"Left Hand", "Right Hand"};
const std::vector<std::string> kThreadTypes = {"Internal", "External"};
// Position 0 is paired with the list entry "Normal" and position 1 with "Reverse" in
// COSMillThreadDlg::BuildControls.
const std::vector<std::string> kMillRotation = {"CW", "CCW"};

namespace {

// Starts with nothing selected, because addItem on an empty combo box would otherwise select the
// first entry and make it look like a loaded choice.
QComboBox* ListOfTexts(QWidget* parent, int id, const std::vector<std::string>& items) {
  auto* c = MakeCombo(parent, id);
  for (const auto& t : items) c->addItem(QString::fromStdString(t));
  c->setCurrentIndex(-1);
  return c;
}

}  // namespace

void ShowRuleFailure(QWidget* dialog, const rules::RuleFailure& failure, uint32_t icon) {
  rules::RegisterFamilyTexts();
  if (failure.message != 0) {
    // A failure without its own caption falls back to the general setup caption.
    const std::string caption = failure.caption ? Text(failure.caption) : Text(str::kSetupCaption);
    ui::MessageBoxStyle(rules::FailureText(failure), caption, ui::MB_OK | icon);
  }
  // The focus moves after the message box has closed. Panels and pages share no call for this, so
  // the type decides which one is used; a dialog that is neither gets no focus change.
  QWidget* field = common::FindControl(dialog, failure.focus);
  if (auto* panel = qobject_cast<COperationPanel*>(dialog))
    panel->PostFocusField(field);
  else if (auto* page = qobject_cast<COperationPage*>(dialog))
    page->PostFocusField(field);
}

// A null field counts as success, so callers may pass a field that a dialog does not have. When
// saving, value is written only after the checks have passed; on failure it keeps its old content.
bool ExchangeLong(bool save, CNumericEdit* field, int32_t& value) {
  if (!field) return true;
  if (!save) {
    double shown = 0;
    // Text that already reads as the value is left alone, so the user's own way of writing the
    // number survives a refresh.
    if (!field->ReadValue(shown) || shown != value) field->setText(QString::number(value));
    return true;
  }
  // A skipped field succeeds without touching value, which therefore keeps what it held before.
  if (field->Skipped()) return true;
  double v = 0;
  if (!field->ReadValue(v)) return false;
  // In the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
  const double r = std::nearbyint(v);
  // Checked on the rounded double before the cast, since converting a value outside the int32_t
  // range is undefined. 2147483647.4 rounds to the maximum and passes, 2147483648 is refused.
  if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max())
    return false;
  value = static_cast<int32_t>(r);
  return true;
}

CNumericEdit* AddNumberRow(QWidget* parent, QGridLayout* grid, int& row, int id,
                           const QString& label, const QString& unit) {
  auto* e = MakeNumber(parent, id);
  AddRow(grid, row, parent, label, e, unit);
  return e;
}

// The unit label is handed back because its text can change later: thread milling rewrites it for
// the measure of the current tool.
CNumericEdit* AddPitchRow(QWidget* parent, QGridLayout* grid, int& row, QLabel*& unit) {
  auto* pitch = MakeNumber(parent, 339);
  unit = MakeLabel(parent, 341, T(57448));
  grid->addWidget(new QLabel("Pitch :", parent), row, 0);
  grid->addWidget(pitch, row, 1);
  grid->addWidget(unit, row++, 2);
  return pitch;
}

LatheThreadRows AddLatheThreadRows(QWidget* parent, QGridLayout* grid, int& row,
                                   const QString& startsUnit) {
  LatheThreadRows r{};
  r.pitch = AddPitchRow(parent, grid, row, r.pitchUnit);
  r.depth = AddNumberRow(parent, grid, row, 270, "Depth:", T(57448));
  r.firstPass = AddNumberRow(parent, grid, row, 342, "First Pass Depth :", T(57448));
  r.starts = AddNumberRow(parent, grid, row, 344, "Number of Starts :", startsUnit);
  // Only digits pass, so no sign or decimal point can be typed, but empty text is accepted as
  // well. The validator is a child of the field and is deleted with it.
  r.starts->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), r.starts));
  // The field starts disabled; a caller that wants the number of starts edited has to enable it.
  r.starts->setEnabled(false);
  return r;
}

void AddToolFeedSpeedRows(QWidget* page, QGridLayout* grid, int& row, CNumericEdit*& feed,
                          CNumericEdit*& speed) {
  feed = AddNumberRow(page, grid, row, kIdFeed, "Feed :", T(57450));
  feed->setReadOnly(true);
  speed = AddNumberRow(page, grid, row, kIdSpeed, "Speed :", "RPM");
  speed->setReadOnly(true);
  grid->addWidget(new QLabel("Path :", page), row++, 0);
}

void AddCalculatorButtons(QWidget* page, QGridLayout* grid, int& row,
                          std::function<void(bool)> calculate) {
  auto* recalc = MakeButton(page, kIdRecalculate, "&Recalculate");
  auto* calc = MakeButton(page, kIdCalculator, "&Calculator...");
  grid->addWidget(recalc, row, 0);
  grid->addWidget(calc, row++, 1);
  // Each connection holds its own copy of the callback, and the page as context object ends the
  // connections when it is destroyed. Recalculate passes false, Calculator... passes true.
  QObject::connect(recalc, &QPushButton::clicked, page, [calculate] { calculate(false); });
  QObject::connect(calc, &QPushButton::clicked, page, [calculate] { calculate(true); });
}

// The factors relate the operation to its tool: with a base speed of 1000 and an operation speed
// of 800, base ÷ operation stores 1.25. Callers must pass the base values that belong to the same
// tool as the speed and feed.
void WriteFeedSpeed(PropertyWrites& writes, double speed, double feed, double baseSpeed,
                    double baseFeed) {
  writes.Add(SpeedName(), speed);
  writes.Add(FeedName(), feed);
  writes.Add("CAM_SpeedFactor", SafeFactor(baseSpeed, speed));
  writes.Add("CAM_FeedFactor", SafeFactor(baseFeed, feed));
}

// The results point straight at the caller's own numbers, so they are valid only while that object
// lives, and a write through them changes the panel's parameters. A null zFeed says that there is
// no Z feed to check.
void FeedSpeedLimits(std::string& kind, double*& feed, double*& zFeed, double*& speed,
                     const char* family, double* familyFeed, double* familySpeed) {
  kind = family;
  feed = familyFeed;
  zFeed = nullptr;
  speed = familySpeed;
}

// The pitch stays unset when the tool lacks the property, which the rule can tell apart from a
// pitch of 0. A measure that is not a string is passed as empty text.
std::optional<double> ThreadsPerUnitOf(const ToolPtr& tool) {
  std::optional<double> pitch;
  com::Variant v;
  if (GetToolProperty(tool, "CAM_ToolPitch", v)) pitch = ToolNumber(tool, "CAM_ToolPitch");
  com::Variant measure;
  GetToolProperty(tool, "Measure", measure);
  return rules::ThreadsPerUnit(pitch, measure.IsString() ? measure.StringRef() : "",
                               taps::DrawingUnitName());
}

// Connecting the fields is left to the caller: drilling and boring use WatchNumber, while tapping
// connects its own Typed handler because an edit there also changes the other field.
void AddFeedSpeedRows(COperationPanel* panel, QGridLayout* grid, int& row, CNumericEdit*& feed,
                      CNumericEdit*& speed) {
  feed = MakeNumber(panel, kIdFeed);
  speed = MakeNumber(panel, kIdSpeed);
  AddRow(grid, row, panel, "Feed :", feed, T(57450));
  AddRow(grid, row, panel, "Speed :", speed, "RPM");
  grid->addWidget(MakeButton(panel, kIdRecalculate, T(str::kRecalculate)), row++, 1);
}

// ---------------------------------------------------------------- drilling

COSDrillingDlg::COSDrillingDlg() : CFamilyPanelT(kDialogId, 1019) {}

void COSDrillingDlg::BuildControls() {
  auto* grid = new QGridLayout(this);
  int row = 0;
  grid->addWidget(new QLabel("Drilling Cycle :", this), row++, 0);
  // The ids follow the list order: 275 for G73, 276 for G83 and 277 for G81.
  int id = 275;
  for (const auto& code : kDrillCycles) {
    auto* r = MakeRadio(this, id++, QString::fromStdString(code));
    cycle_.push_back(r);
    // The row counter has already moved past the label, hence row - 1. The size is taken after
    // push_back, so the buttons land in columns 1 to 3, beside the label in column 0.
    grid->addWidget(r, row - 1, static_cast<int>(cycle_.size()));
    WatchButton(r);
  }
  dwellBottom_ = MakeNumber(this, 274);
  AddRow(grid, row, this, "Dwell at Bottom :", dwellBottom_, "ms");
  first_ = MakeNumber(this, 272);
  AddRow(grid, row, this, "Initial Peck :", first_, T(57448));
  second_ = MakeNumber(this, 273);
  AddRow(grid, row, this, "Peck :", second_, T(57448));
  AddFeedSpeedRows(this, grid, row, feed_, speed_);
  dwellTop_ = MakeNumber(this, 278);
  AddRow(grid, row, this, "Dwell at Top :", dwellTop_, "ms");
  last_ = MakeNumber(this, 279);
  AddRow(grid, row, this, "Last/Clear Peck :", last_, T(57448));
  WatchNumber(feed_, kMaskFeed);
  WatchNumber(speed_, kMaskSpeed);
  // Pecks and dwells pass 0 because, unlike feed and speed, they have no mask bit of their own
  // here.
  for (auto* f : {first_, second_, last_, dwellBottom_, dwellTop_}) WatchNumber(f, 0);
  for (auto* f : {first_, second_, last_, dwellBottom_, dwellTop_, speed_, feed_})
    connect(f, &QLineEdit::editingFinished, this, [this] { CheckLeft(); });
}

void COSDrillingDlg::LoadFromGraphic() {
  ReadChoice("CAM_DrillCicle", m_p.cycle, kDrillCycles);
  Read("CAM_DrillFirstPeck", m_p.firstPeck);
  Read("CAM_DrillSecondPeck", m_p.secondPeck);
  Read("CAM_DrillLastPeck", m_p.lastPeck);
  Read("CAM_DrillDwellAtBottom", m_p.dwellAtBottom);
  Read("CAM_DrillDwellAtTop", m_p.dwellAtTop);
  Read(SpeedName(), m_p.speed);
  Read(FeedName(), m_p.feed);
  // The Z levels bound the pecks; they are not this panel's to write.
  double clear = 0, bottom = 0;
  // The limit is replaced only when both Z levels can be read; otherwise peckLimit_ keeps its
  // previous value, which is 0 in a new panel.
  if (ReadProperty(HostTool(), T(57482).toStdString(), clear) == ReadResult::Ok &&
      ReadProperty(HostTool(), T(57484).toStdString(), bottom) == ReadResult::Ok)
    peckLimit_ = rules::PeckLimit(clear, bottom);
  ReadToolNumberAndRecompute();
}

void COSDrillingDlg::SaveToGraphic(PropertyWrites& writes) {
  WriteChoice(writes, "CAM_DrillCicle", m_p.cycle, kDrillCycles);
  writes.Add("CAM_DrillFirstPeck", m_p.firstPeck);
  writes.Add("CAM_DrillSecondPeck", m_p.secondPeck);
  writes.Add("CAM_DrillLastPeck", m_p.lastPeck);
  writes.Add("CAM_DrillDwellAtBottom", m_p.dwellAtBottom);
  writes.Add("CAM_DrillDwellAtTop", m_p.dwellAtTop);
  WriteFeedSpeed(writes, m_p.speed, m_p.feed, BaseSpeed(), BaseFeed());
}

// Stops at the first field that cannot be exchanged and reports it through failed, which may be
// null. Fields handled before it have already been written to m_p, so after a false result m_p can
// hold a mix of new and old values.
bool COSDrillingDlg::Exchange(bool save, QWidget** failed) {
  auto fail = [&](QWidget* w) {
    if (failed) *failed = w;
    return false;
  };
  // With no button checked the index is -1, and the loaded cycle is kept instead of being
  // overwritten.
  if (save)
    m_p.cycle = RadioIndex(cycle_) >= 0 ? RadioIndex(cycle_) : m_p.cycle;
  else
    SetRadioIndex(cycle_, m_p.cycle);
  if (!ExchangeLong(save, dwellBottom_, m_p.dwellAtBottom)) return fail(dwellBottom_);
  if (!first_->Exchange(save, m_p.firstPeck)) return fail(first_);
  if (!second_->Exchange(save, m_p.secondPeck)) return fail(second_);
  if (!feed_->Exchange(save, m_p.feed)) return fail(feed_);
  if (!speed_->Exchange(save, m_p.speed)) return fail(speed_);
  if (!ExchangeLong(save, dwellTop_, m_p.dwellAtTop)) return fail(dwellTop_);
  if (!last_->Exchange(save, m_p.lastPeck)) return fail(last_);
  return true;
}

std::vector<CNumericEdit*> COSDrillingDlg::NumberFields() const {
  return {first_, second_, last_, dwellBottom_, dwellTop_, speed_, feed_};
}

// Tests m_p against the peck limit found at load time, so the fields must have been exchanged
// before this call.
bool COSDrillingDlg::CheckRanges() {
  const rules::DrillValues v{m_p.firstPeck, m_p.secondPeck, m_p.lastPeck, m_p.dwellAtBottom,
                             m_p.dwellAtTop};
  if (auto f = rules::CheckDrilling(v, peckLimit_)) {
    // Opening the message box takes the focus from the current field, which makes Qt emit
    // editingFinished. The guard makes CheckLeft return at once while the message is up.
    GuardScope guard(this);
    ShowRuleFailure(this, *f, ui::MB_ICONERROR);
    return false;
  }
  return true;
}

void COSDrillingDlg::LimitValues(std::string& kind, double*& feed, double*& zFeed, double*& speed) {
  FeedSpeedLimits(kind, feed, zFeed, speed, "Drilling", &m_p.feed, &m_p.speed);
}

// ---------------------------------------------------------------- boring

COSBoringDlg::COSBoringDlg() : CFamilyPanelT(kDialogId, 1020) {}

void COSBoringDlg::BuildControls() {
  auto* grid = new QGridLayout(this);
  int row = 0;
  AddFeedSpeedRows(this, grid, row, feed_, speed_);
  dwell_ = MakeNumber(this, 274);
  AddRow(grid, row, this, "Dwell at Bottom :", dwell_, "ms");
  cycle_ = ListOfTexts(this, 312, kBoreCycles);
  AddRow(grid, row, this, "Boring Cycle :", cycle_, {});
  WatchNumber(feed_, kMaskFeed);
  WatchNumber(speed_, kMaskSpeed);
  WatchNumber(dwell_, 0);
  WatchList(cycle_);
  for (auto* f : {speed_, feed_, dwell_})
    connect(f, &QLineEdit::editingFinished, this, [this] { CheckLeft(); });
}

void COSBoringDlg::LoadFromGraphic() {
  ReadChoice("CAM_BoreCicle", m_p.cycle, kBoreCycles);
  Read("CAM_BoreDwellAtBottom", m_p.dwell);
  Read(SpeedName(), m_p.speed);
  Read(FeedName(), m_p.feed);
  ReadToolNumberAndRecompute();
}

void COSBoringDlg::SaveToGraphic(PropertyWrites& writes) {
  WriteChoice(writes, "CAM_BoreCicle", m_p.cycle, kBoreCycles);
  writes.Add("CAM_BoreDwellAtBottom", m_p.dwell);
  WriteFeedSpeed(writes, m_p.speed, m_p.feed, BaseSpeed(), BaseFeed());
}

bool COSBoringDlg::Exchange(bool save, QWidget** failed) {
  auto fail = [&](QWidget* w) {
    if (failed) *failed = w;
    return false;
  };
  if (!feed_->Exchange(save, m_p.feed)) return fail(feed_);
  if (!speed_->Exchange(save, m_p.speed)) return fail(speed_);
  if (!ExchangeLong(save, dwell_, m_p.dwell)) return fail(dwell_);
  if (save) {
    // An empty selection keeps the stored cycle, so saving does not replace it with -1.
    if (cycle_->currentIndex() >= 0) m_p.cycle = cycle_->currentIndex();
  } else {
    ExchangeListIndex(false, cycle_, m_p.cycle);
  }
  return true;
}

std::vector<CNumericEdit*> COSBoringDlg::NumberFields() const {
  return {speed_, feed_, dwell_};
}

bool COSBoringDlg::CheckRanges() {
  if (auto f = rules::CheckBoring(m_p.dwell, rules::Editor::Panel)) {
    GuardScope guard(this);
    ShowRuleFailure(this, *f, 0);
    return false;
  }
  return true;
}

// Boring is checked under the same kind as drilling, "Drilling"; tapping uses "Threading" instead.
void COSBoringDlg::LimitValues(std::string& kind, double*& feed, double*& zFeed, double*& speed) {
  FeedSpeedLimits(kind, feed, zFeed, speed, "Drilling", &m_p.feed, &m_p.speed);
}

// ---------------------------------------------------------------- tapping

COSTappingDlg::COSTappingDlg() : CFamilyPanelT(kDialogId, 3030) {}

void COSTappingDlg::BuildControls() {
  auto* grid = new QGridLayout(this);
  int row = 0;
  AddFeedSpeedRows(this, grid, row, feed_, speed_);
  cycle_ = ListOfTexts(this, 312, kTapCycles);
  AddRow(grid, row, this, "Tapping Cycle :", cycle_, {});
  // Feed and speed go to Typed because each edit has to carry the other field along; the cycle
  // list needs no such coupling and is simply watched.
  connect(feed_, &CNumericEdit::valueEdited, this, [this] { Typed(feed_); });
  connect(speed_, &CNumericEdit::valueEdited, this, [this] { Typed(speed_); });
  WatchList(cycle_);
}

// Runs the new number through a temporary model that starts from m_p, the mask and the tool's
// threads per unit. Only the mask and the other field are updated here; m_p itself is not
// assigned. The guard lasts until the end of the inner block, so it is released before
// OnValueChanged runs.
void COSTappingDlg::Typed(CNumericEdit* field) {
  if (Guarded() || !Initialised()) return;
  double v = 0;
  if (field->ReadValue(v)) {
    taps::TapPanelModel m;
    m.feed = m_p.feed;
    m.speed = m_p.speed;
    m.mask = Mask();
    m.threadsPerUnit = threadsPerUnit_;
    if (field == feed_)
      m.FeedTyped(v);
    else
      m.SpeedTyped(v);
    SetMask(m.mask);
    // The other field follows while this one keeps its text.
    GuardScope guard(this);
    (field == feed_ ? speed_ : feed_)->ShowValue(field == feed_ ? m.speed : m.feed);
  } else {
    // Text that is not a number clears only this field's mask bit and leaves the other field as it
    // is.
    SetMask(Mask() & ~(field == feed_ ? kMaskFeed : kMaskSpeed));
  }
  OnValueChanged();
}

void COSTappingDlg::LoadFromGraphic() {
  ReadChoice("CAM_TapCicle", m_p.cycle, kTapCycles);
  Read(SpeedName(), m_p.speed);
  Read(FeedName(), m_p.feed);
  // Comes after the reads so that the recompute starts from the stored values and not from the
  // defaults.
  ReadToolNumberAndRecompute();
}

void COSTappingDlg::SaveToGraphic(PropertyWrites& writes) {
  WriteChoice(writes, "CAM_TapCicle", m_p.cycle, kTapCycles);
  WriteFeedSpeed(writes, m_p.speed, m_p.feed, BaseSpeed(), BaseFeed());
}

// The cycle is taken over before the numbers, so it is already in m_p when feed or speed fails.
bool COSTappingDlg::Exchange(bool save, QWidget** failed) {
  if (save) {
    if (cycle_->currentIndex() >= 0) m_p.cycle = cycle_->currentIndex();
  } else {
    ExchangeListIndex(false, cycle_, m_p.cycle);
  }
  for (auto [field, value] : {std::pair{feed_, &m_p.feed}, std::pair{speed_, &m_p.speed}})
    if (!field->Exchange(save, *value)) {
      if (failed) *failed = field;
      return false;
    }
  return true;
}

std::vector<CNumericEdit*> COSTappingDlg::NumberFields() const {
  return {speed_, feed_};
}

void COSTappingDlg::LimitValues(std::string& kind, double*& feed, double*& zFeed, double*& speed) {
  FeedSpeedLimits(kind, feed, zFeed, speed, "Threading", &m_p.feed, &m_p.speed);
}

// Speed follows from feed: a feed of 100 with 0.8 threads per unit (a pitch of 1.25) gives 80
// revolutions. When the mask has neither bit, the stored pair stays as it was, even if it does not
// match the pitch.
void COSTappingDlg::RecomputeFamily(const ToolPtr& tool, uint32_t mask) {
  // Threads per unit always come from the current tool: a tool without pitch leaves feed
  // and speed independent instead of keeping the previous tool's pitch.
  threadsPerUnit_ = ThreadsPerUnitOf(tool);
  // A change of tool (not a load) couples what the tool brought.
  if ((mask & (kMaskFeed | kMaskSpeed)) && threadsPerUnit_) m_p.speed = m_p.feed * *threadsPerUnit_;
}

// With a known pitch the calculated speed is ignored and derived from the feed, so that the two
// stay coupled. The limits are checked only after both values are in place.
void COSTappingDlg::TakeCalculated(double feed, double speed) {
  m_p.feed = feed;
  m_p.speed = threadsPerUnit_ ? feed * *threadsPerUnit_ : speed;
  CheckLimits();
}

// ---------------------------------------------------------------- tapping head

COSTapHeadingDlg::COSTapHeadingDlg() : CFamilyPanelT(kDialogId, 1048) {}

void COSTapHeadingDlg::BuildControls() {
  auto* grid = new QGridLayout(this);
  int row = 0;
  direction_ = MakeList(this, 312, {});
  direction_->addItems({"Left-Handled", "Right-Handled"});
  direction_->setCurrentIndex(-1);
  // Although hidden and disabled, the list still takes part in Exchange and carries the stored
  // direction through to SaveToGraphic.
  direction_->hide();
  direction_->setEnabled(false);
  speed_ = MakeNumber(this, kIdSpeed);
  AddRow(grid, row, this, "Speed :", speed_, "RPM");
  insertion_ = MakeNumber(this, 240);
  AddRow(grid, row, this, "Insertion Feed Rate :", insertion_, T(57450));
  retraction_ = MakeNumber(this, 241);
  retraction_->setReadOnly(true);
  AddRow(grid, row, this, "Retraction Feed Rate :", retraction_, T(57450));
  // This control carries the common feed id, but no member keeps it and Exchange does not read it.
  // The feed of this panel is insertion_.
  auto* hiddenFeed = MakeNumber(this, kIdFeed);
  hiddenFeed->hide();
  hiddenFeed->setEnabled(false);
  grid->addWidget(MakeButton(this, kIdRecalculate, T(str::kRecalculate)), row++, 1);
  connect(insertion_, &CNumericEdit::valueEdited, this, [this] { Typed(insertion_); });
  connect(speed_, &CNumericEdit::valueEdited, this, [this] { Typed(speed_); });
  connect(insertion_, &QLineEdit::editingFinished, this, [this] { CheckLeft(); });
}

// Works like the tapping handler, with a third value: the model also yields the retraction feed,
// which is shown after either edit because that field is read-only.
void COSTapHeadingDlg::Typed(CNumericEdit* field) {
  if (Guarded() || !Initialised()) return;
  double v = 0;
  if (field->ReadValue(v)) {
    taps::TapHeadModel m;
    m.ratio = ratio_;
    m.feed = m_p.insertion;
    m.speed = m_p.speed;
    m.mask = Mask();
    m.threadsPerUnit = threadsPerUnit_;
    if (field == insertion_)
      m.FeedTyped(v);
    else
      m.SpeedTyped(v);
    SetMask(m.mask);
    GuardScope guard(this);
    if (field == insertion_)
      speed_->ShowValue(m.speed);
    else
      insertion_->ShowValue(m.feed);
    retraction_->ShowValue(m.retraction);
  }
  OnValueChanged();
}

void COSTapHeadingDlg::LoadFromGraphic() {
  // Read into a local first, so a failed read leaves the direction in m_p unchanged.
  int32_t direction = -1;
  if (Read("CAM_TapHeadDirection", direction)) m_p.direction = direction;
  Read(SpeedName(), m_p.speed);
  // The general feed is only the fallback: the head's own insertion feed, read next, replaces it
  // when it is present.
  Read(FeedName(), m_p.insertion);
  double stored = 0;
  if (ReadProperty(HostTool(), "CAM_TapHeadInsertionFeed", stored) == ReadResult::Ok)
    m_p.insertion = stored;
  Read("CAM_TapHeadRetractionFeed", m_p.retraction);
  // Has to come before the product below, because RecomputeFamily sets ratio_ from the tool. An
  // insertion feed of 100 at a ratio of 1.1 then shows 110.
  ReadToolNumberAndRecompute();
  // The head retracts at its ratio: the load shows that product, Apply writes it.
  m_p.retraction = m_p.insertion * ratio_;
}

void COSTapHeadingDlg::SaveToGraphic(PropertyWrites& writes) {
  writes.Add("CAM_TapHeadDirection", static_cast<int32_t>(m_p.direction));
  writes.Add(SpeedName(), m_p.speed);
  // The insertion feed is stored twice, as the general feed and under the head's own name, so both
  // sources that LoadFromGraphic reads agree.
  writes.Add(FeedName(), m_p.insertion);
  writes.Add("CAM_SpeedFactor", SafeFactor(BaseSpeed(), m_p.speed));
  writes.Add("CAM_FeedFactor", SafeFactor(BaseFeed(), m_p.insertion));
  writes.Add("CAM_TapHeadInsertionFeed", m_p.insertion);
  writes.Add("CAM_TapHeadRetractionFeed", m_p.retraction);
}

bool COSTapHeadingDlg::Exchange(bool save, QWidget** failed) {
  ExchangeListIndex(save, direction_, m_p.direction);
  for (auto [field, value] : {std::pair{speed_, &m_p.speed}, std::pair{insertion_, &m_p.insertion},
                              std::pair{retraction_, &m_p.retraction}})
    if (!field->Exchange(save, *value)) {
      if (failed) *failed = field;
      return false;
    }
  // The text of the retraction field is not trusted as the final value: the product replaces it,
  // so retraction equals insertion times ratio after each successful save.
  if (save) m_p.retraction = m_p.insertion * ratio_;
  return true;
}

// retraction_ is left out, since it cannot be typed and follows from the insertion feed.
std::vector<CNumericEdit*> COSTapHeadingDlg::NumberFields() const {
  return {speed_, insertion_};
}

bool COSTapHeadingDlg::CheckRanges() {
  return true;
}

void COSTapHeadingDlg::LimitValues(std::string& kind, double*& feed, double*& zFeed,
                                   double*& speed) {
  // Checked by the head's own rule (CheckLimits below keeps the ratio).
  kind = "Threading";
  // The insertion feed travels in the Z feed slot while the plain feed slot is null, the reverse
  // of what FeedSpeedLimits sets up for the other panels.
  feed = nullptr;
  zFeed = &m_p.insertion;
  speed = &m_p.speed;
}

// The order matters, since each step uses the one before: tool feed, then speed, then retraction.
// A feed of 100 with 0.8 threads per unit and a ratio of 1.1 gives a speed of 80 and a retraction
// of 110. Without mask bits feed and speed stay as stored, but the retraction is still renewed.
void COSTapHeadingDlg::RecomputeFamily(const ToolPtr& tool, uint32_t mask) {
  const double ratio = ToolNumber(tool, "CAM_ToolTHRetractionRatio", 0);
  // A missing, zero or negative ratio becomes 1, so the head retracts at its insertion feed.
  ratio_ = ratio > 0 ? ratio : 1.0;
  threadsPerUnit_ = ThreadsPerUnitOf(tool);
  if (mask & kMaskFeed) m_p.insertion = ToolNumber(tool, "Feed", m_p.insertion);
  if ((mask & (kMaskFeed | kMaskSpeed)) && threadsPerUnit_)
    m_p.speed = m_p.insertion * *threadsPerUnit_;
  m_p.retraction = m_p.insertion * ratio_;
}

// Keeps both couplings: speed follows the pitch when there is one, and retraction follows the new
// feed.
void COSTapHeadingDlg::TakeCalculated(double feed, double speed) {
  m_p.insertion = feed;
  m_p.speed = threadsPerUnit_ ? feed * *threadsPerUnit_ : speed;
  m_p.retraction = feed * ratio_;
}

// ---------------------------------------------------------------- thread milling

COSMillThreadDlg::COSMillThreadDlg() : CFamilyPanelT(kDialogId, 1009) {}

void COSMillThreadDlg::BuildControls() {
  auto* grid = new QGridLayout(this);
  int row = 0;
  AddFeedSpeedRows(this, grid, row, feed_, speed_);
  hand_ = MakeList(this, 312, {});
  hand_->addItems({"Left-Handled", "Right-Handled"});
  hand_->setCurrentIndex(-1);
  AddRow(grid, row, this, "Thread Direction :", hand_, {});
  diameter_ = MakeNumber(this, 337);
  AddRow(grid, row, this, "Thread Diameter :", diameter_, T(57448));
  pitch_ = AddPitchRow(this, grid, row, pitchUnit_);
  spindle_ = MakeList(this, 340, {});
  spindle_->addItems({"Normal", "Reverse"});
  spindle_->setCurrentIndex(-1);
  // The user never sees this list, but Exchange and SaveToGraphic still use it, so the stored
  // spindle rotation survives an edit of the other values.
  spindle_->hide();
  type_ = MakeList(this, 338, {});
  type_->addItems({"Internal", "External"});
  type_->setCurrentIndex(-1);
  AddRow(grid, row, this, "Type :", type_, {});
  WatchNumber(feed_, kMaskFeed);
  WatchNumber(speed_, kMaskSpeed);
  WatchNumber(diameter_, 0);
  WatchNumber(pitch_, 0);
  for (auto* l : {hand_, type_, spindle_}) WatchList(l);
}

void COSMillThreadDlg::LoadFromGraphic() {
  Read("CAM_MillThreadDiameter", m_p.diameter);
  Read("CAM_MillThreadPitch", m_p.pitch);
  // The property names do not match the labels: CAM_MillThreadDirection holds Internal or External
  // and belongs to the "Type :" list, while CAM_MillThreadHand belongs to the list labelled
  // "Thread Direction :". SaveToGraphic has to keep the same pairing.
  ReadChoice("CAM_MillThreadDirection", m_p.type, kThreadTypes);
  ReadChoice("CAM_MillThreadHand", m_p.hand, kThreadHands);
  ReadChoice("CAM_MillThreadSpindleRotation", m_p.spindle, kMillRotation);
  Read(SpeedName(), m_p.speed);
  Read(FeedName(), m_p.feed);
  // Kept aside because RecomputeFamily clamps m_p.pitch while the tool is being read.
  const double stored = m_p.pitch;
  ReadToolNumberAndRecompute();
  // A stored pitch outside the tool's range is shown as the range's minimum, as a change
  // the user can apply or reset; the host tool object keeps the stored pitch until Apply.
  m_p.pitch = stored;
  // With a range of 1 to 2 and a stored pitch of 0.5, m_p keeps 0.5 and the field later changes to
  // 1. The change is queued on the event loop; shown at once, it would be overwritten when the
  // load fills the fields from m_p.
  if (rules::ClampPitch(stored, range_) != stored)
    QueuePendingValue(pitch_, rules::ClampPitch(stored, range_));
}

void COSMillThreadDlg::SaveToGraphic(PropertyWrites& writes) {
  writes.Add("CAM_MillThreadDiameter", m_p.diameter);
  writes.Add("CAM_MillThreadPitch", m_p.pitch);
  WriteChoice(writes, "CAM_MillThreadHand", m_p.hand, kThreadHands);
  WriteChoice(writes, "CAM_MillThreadDirection", m_p.type, kThreadTypes);
  WriteChoice(writes, "CAM_MillThreadSpindleRotation", m_p.spindle, kMillRotation);
  WriteFeedSpeed(writes, m_p.speed, m_p.feed, BaseSpeed(), BaseFeed());
}

// Only the number fields can make this fail; the three lists are exchanged without looking at a
// result.
bool COSMillThreadDlg::Exchange(bool save, QWidget** failed) {
  auto fail = [&](QWidget* w) {
    if (failed) *failed = w;
    return false;
  };
  if (!feed_->Exchange(save, m_p.feed)) return fail(feed_);
  if (!speed_->Exchange(save, m_p.speed)) return fail(speed_);
  ExchangeListIndex(save, hand_, m_p.hand);
  if (!diameter_->Exchange(save, m_p.diameter)) return fail(diameter_);
  if (!pitch_->Exchange(save, m_p.pitch)) return fail(pitch_);
  ExchangeListIndex(save, spindle_, m_p.spindle);
  ExchangeListIndex(save, type_, m_p.type);
  return true;
}

std::vector<CNumericEdit*> COSMillThreadDlg::NumberFields() const {
  return {speed_, feed_, pitch_, diameter_};
}

// range_ comes from the latest RecomputeFamily, so a tool has to be read before this check means
// anything.
bool COSMillThreadDlg::CheckRanges() {
  if (auto f = rules::CheckThreadMillPitch(m_p.pitch, range_)) {
    GuardScope guard(this);
    ShowRuleFailure(this, *f, ui::MB_ICONERROR);
    return false;
  }
  return true;
}

void COSMillThreadDlg::LimitValues(std::string& kind, double*& feed, double*& zFeed,
                                   double*& speed) {
  FeedSpeedLimits(kind, feed, zFeed, speed, "End milling", &m_p.feed, &m_p.speed);
}

// Runs for loads as well as tool changes and clamps the pitch each time, whatever the mask says.
// The range must be renewed first, because both the unit label and the clamp depend on it.
void COSMillThreadDlg::RecomputeFamily(const ToolPtr& tool, uint32_t) {
  range_ = rules::PitchRangeOf(tool);
  // The label is null until BuildControls has created it.
  if (pitchUnit_)
    pitchUnit_->setText(QString::fromStdString(rules::ThreadMillPitchLabel(range_.measure)));
  // A change of tool shows the new tool's minimum for a pitch outside its range; the
  // framework keeps it pending until Apply.
  m_p.pitch = rules::ClampPitch(m_p.pitch, range_);
}

}  // namespace opdialogs
