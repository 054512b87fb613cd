/*
 * Builds the lathe and work-offset panels and moves their values between the tool's stored
 * properties, the parameter struct m_p and the controls. LoadFromGraphic fills m_p from the
 * properties and, on the lathe panels, ends with a recompute from the tool. Exchange carries
 * values between m_p and the controls in the direction its save flag gives, and SaveToGraphic puts
 * m_p into a PropertyWrites batch. Edit handlers read the controls into m_p only for a trial, then
 * restore the snapshot, so m_p keeps the applied values while an edit is pending. BuildControls
 * has to run first, since the other methods use the control pointers it sets.
 */
#include "LathePanels.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "Controls.h"
#include "OpDialogsTexts.h"
#include "PageControls.h"

namespace opdialogs {

// A position in one of these lists is the index that m_p keeps, and the combos are filled with the
// same texts in the same order. Reordering a list here without doing the same in BuildControls
// would save a different choice from the one shown.
const std::vector<std::string> kTrajectoryTypes = {"Turn", "Face"};
const std::vector<std::string> kLatheHands = {"Left Hand", "Right Hand"};
const std::vector<std::string> kLatheRotation = {"Normal", "Reverse"};

namespace {

QComboBox* TextList(QWidget* parent, int id, const QStringList& items) {
  auto* c = MakeCombo(parent, id);
  c->addItems(items);
  // Qt selects the first item when an empty combo is filled. Clearing the selection afterwards
  // keeps "nothing chosen" distinct from index 0, which the save branches test with currentIndex()
  // >= 0.
  c->setCurrentIndex(-1);
  return c;
}

// Runs the fields in list order and stops at the first that fails, reporting it through failed
// when the caller passed a pointer. Members listed before the failing field have already been
// exchanged, so a caller that needs the old values must take a snapshot first. Null fields are
// skipped, which lets one list serve cuts that build different controls.
bool ExchangeAll(bool save, QWidget** failed,
                 std::initializer_list<std::pair<CNumericEdit*, double*>> fields) {
  for (auto [field, value] : fields) {
    if (!field) continue;
    if (!field->Exchange(save, *value)) {
      if (failed) *failed = field;
      return false;
    }
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------- turning family

CLatheCutPanel::CLatheCutPanel(LatheCut cut, int dialogId, int helpId)
    : CFamilyPanelT(dialogId, helpId), cut_(cut) {}

// The cut decides which rows exist: part-off gets only feed and speed, grooving adds the finish
// fields and the trajectory, and turning adds the semi-finish fields as well. Pointers of rows
// that are not built stay null, and the other methods rely on that to skip them.
void CLatheCutPanel::BuildControls() {
  auto* grid = new QGridLayout(this);
  int row = 0;
  AddFeedSpeedRows(this, grid, row, feed_, speed_);
  if (HasSemi()) {
    semiFeed_ = MakeNumber(this, 241);
    AddRow(grid, row, this, "Semi-Finish Feed :", semiFeed_, T(57450));
    semiSpeed_ = MakeNumber(this, 100);
    AddRow(grid, row, this, "Semi-Finish Speed :", semiSpeed_, "RPM");
  }
  if (HasFinish()) {
    finishFeed_ = MakeNumber(this, 246);
    AddRow(grid, row, this, "Finish Feed :", finishFeed_, T(57450));
    finishSpeed_ = MakeNumber(this, 101);
    AddRow(grid, row, this, "Finish Speed :", finishSpeed_, "RPM");
    trajectory_ = TextList(this, 314, {"Turn", "Face"});
    AddRow(grid, row, this, "Trajectory Type :", trajectory_, {});
    // QComboBox::activated comes only from a choice by the user, so setting the index from code
    // does not start an edit.
    connect(trajectory_, &QComboBox::activated, this, [this] { Edited(0); });
  }
  if (HasSemi()) {
    semiThickness_ = MakeNumber(this, 308);
    AddRow(grid, row, this, "Semi-Finish Amount :", semiThickness_, T(57448));
  }
  if (HasFinish()) {
    finishThickness_ = MakeNumber(this, 360);
    AddRow(grid, row, this, "Finish Amount :", finishThickness_, T(57448));
  }
  // Pairs each field with the mask bits an edit of it clears. Semi-finish and finish feeds and
  // speeds carry 0 because RecomputeFamily ties them to the main feed and speed bits.
  const std::pair<CNumericEdit*, uint32_t> watched[] = {{feed_, kMaskFeed},
                                                        {speed_, kMaskSpeed},
                                                        {semiFeed_, 0},
                                                        {semiSpeed_, 0},
                                                        {finishFeed_, 0},
                                                        {finishSpeed_, 0},
                                                        {semiThickness_, kMaskRoughOffset},
                                                        {finishThickness_, kMaskFinishOffset}};
  for (auto [field, bits] : watched)
    if (field)
      connect(field, &CNumericEdit::valueEdited, this, [this, bits = bits] { Edited(bits); });
}

void CLatheCutPanel::Edited(uint32_t clearBits) {
  if (Guarded() || !Initialised()) return;
  // The bit is cleared before the value is checked, so a field the user has touched stops
  // following the tool even while its text cannot be read yet.
  SetMask(Mask() & ~clearBits);
  if (!CheckValues(false)) return;
  // Each visible pair is held to the machine's limits; what was lowered is shown.
  auto copy = Snapshot();
  // The controls are read into m_p only to give the limit check its input; the snapshot taken just
  // before undoes this below.
  Exchange(true, nullptr);
  rules::LatheFeeds f{m_p.feed,      m_p.speed,      m_p.semiFeed,
                      m_p.semiSpeed, m_p.finishFeed, m_p.finishSpeed};
  bool lowered;
  {
    GuardScope guard(this);
    // The two flags tell the check which pairs this cut lacks: part-off passes true for both,
    // grooving only for the semi-finish pair. The check changes f in place and returns false when
    // it did, so f is copied back only in that case.
    lowered = !rules::CheckLatheFeeds(f, !HasSemi(), !HasFinish());
  }
  if (lowered) {
    m_p.feed = f.feed;
    m_p.speed = f.speed;
    m_p.semiFeed = f.semiFeed;
    m_p.semiSpeed = f.semiSpeed;
    m_p.finishFeed = f.finishFeed;
    m_p.finishSpeed = f.finishSpeed;
    ShowMembers();
  }
  // This has to follow ShowMembers, which needs the lowered numbers in m_p to display them. After
  // the restore the controls hold the new values and m_p the old ones, so the edit is still a
  // pending change when OnValueChanged runs.
  Restore(copy);
  OnValueChanged();
}

void CLatheCutPanel::LoadFromGraphic() {
  if (HasFinish()) ReadChoice("CAM_TurningTrajectoryType", m_p.trajectory, kTrajectoryTypes);
  Read(SpeedName(), m_p.speed);
  Read(FeedName(), m_p.feed);
  if (HasSemi()) {
    Read("CAM_TurningSemiFinishSpeed", m_p.semiSpeed);
    Read("CAM_TurningSemiFinishFeed", m_p.semiFeed);
  }
  if (HasFinish()) {
    Read("CAM_TurningFinishSpeed", m_p.finishSpeed);
    Read("CAM_TurningFinishFeed", m_p.finishFeed);
    Read("CAM_TurningFinishThickness", m_p.finishThickness);
  }
  if (HasSemi()) Read("CAM_TurningSemiFinishThickness", m_p.semiThickness);
  // Comes last because the recompute can replace members that were just read, depending on the
  // mask; reading the properties afterwards would undo what the tool supplied.
  ReadToolNumberAndRecompute();
}

// Only values of passes this cut has are added, so a part-off writes speed and feed and leaves the
// semi-finish and finish properties alone.
void CLatheCutPanel::SaveToGraphic(PropertyWrites& writes) {
  if (HasFinish())
    WriteChoice(writes, "CAM_TurningTrajectoryType", m_p.trajectory, kTrajectoryTypes);
  if (HasSemi()) writes.Add("CAM_TurningSemiFinishThickness", m_p.semiThickness);
  if (HasFinish()) writes.Add("CAM_TurningFinishThickness", m_p.finishThickness);
  writes.Add(SpeedName(), m_p.speed);
  writes.Add(FeedName(), m_p.feed);
  if (HasSemi()) {
    writes.Add("CAM_TurningSemiFinishSpeed", m_p.semiSpeed);
    writes.Add("CAM_TurningSemiFinishFeed", m_p.semiFeed);
  }
  if (HasFinish()) {
    writes.Add("CAM_TurningFinishSpeed", m_p.finishSpeed);
    writes.Add("CAM_TurningFinishFeed", m_p.finishFeed);
  }
}

bool CLatheCutPanel::Exchange(bool save, QWidget** failed) {
  if (!ExchangeAll(save, failed,
                   {{feed_, &m_p.feed},
                    {speed_, &m_p.speed},
                    {semiFeed_, &m_p.semiFeed},
                    {semiSpeed_, &m_p.semiSpeed},
                    {finishFeed_, &m_p.finishFeed},
                    {finishSpeed_, &m_p.finishSpeed},
                    {semiThickness_, &m_p.semiThickness},
                    {finishThickness_, &m_p.finishThickness}}))
    return false;
  if (trajectory_) {
    if (save) {
      // With no item selected the index is -1, and the member keeps its value instead of losing
      // it.
      if (trajectory_->currentIndex() >= 0) m_p.trajectory = trajectory_->currentIndex();
    } else {
      ExchangeListIndex(false, trajectory_, m_p.trajectory);
    }
  }
  return true;
}

std::vector<CNumericEdit*> CLatheCutPanel::NumberFields() const {
  std::vector<CNumericEdit*> out;
  for (auto* f : {speed_, feed_, semiSpeed_, semiFeed_, finishSpeed_, finishFeed_, semiThickness_,
                  finishThickness_})
    if (f) out.push_back(f);
  return out;
}

void CLatheCutPanel::LimitValues(std::string& kind, double*& feed, double*& zFeed, double*& speed) {
  // The pairs are held to the limits by Edited; the shared check has nothing to do.
  kind.clear();
  feed = &m_p.feed;
  zFeed = nullptr;
  speed = &m_p.speed;
}

// A set mask bit means the value still follows the tool. With kMaskSpeed set and a main speed of
// 1200, the semi-finish and finish speeds both become 1200; once the user edits the main speed,
// Edited clears the bit and a later recompute leaves all three as they are. Each thickness has its
// own bit and is taken from the tool only if the cut shows that field.
void CLatheCutPanel::RecomputeFamily(const ToolPtr& tool, uint32_t mask) {
  // What the tool brings stays in the panel until Apply: nothing is written here.
  if (mask & kMaskSpeed) m_p.semiSpeed = m_p.finishSpeed = m_p.speed;
  if (mask & kMaskFeed) m_p.semiFeed = m_p.finishFeed = m_p.feed;
  if (HasFinish() && (mask & kMaskFinishOffset))
    m_p.finishThickness = ToolNumber(tool, "CAM_ToolFinishOffset", m_p.finishThickness);
  if (HasSemi() && (mask & kMaskRoughOffset))
    m_p.semiThickness = ToolNumber(tool, "CAM_ToolRoughOffset", m_p.semiThickness);
}

// ---------------------------------------------------------------- lathe threading

COSLatheThreadDlg::COSLatheThreadDlg() : CFamilyPanelT(kDialogId, 1059) {}

void COSLatheThreadDlg::BuildControls() {
  auto* grid = new QGridLayout(this);
  int row = 0;
  AddFeedSpeedRows(this, grid, row, feed_, speed_);
  const auto rows = AddLatheThreadRows(this, grid, row, {});
  pitch_ = rows.pitch;
  // This label is more than decoration: RecomputeFamily reads its text to work out the pitch
  // range, so changing the wording can change the limits.
  pitchUnit_ = rows.pitchUnit;
  depth_ = rows.depth;
  firstPass_ = rows.firstPass;
  starts_ = rows.starts;
  pullOut_ = TextList(this, 346, {"Straight", "Gradual"});
  AddRow(grid, row, this, "Pull Out :", pullOut_, {});
  // Item order matters: the stored infeed is the item index plus one, so "P3" at index 2 is stored
  // as 3.
  infeed_ = TextList(this, 347, {"P1", "P2", "P3", "P4"});
  AddRow(grid, row, this, "Infeed :", infeed_, {});
  hand_ = TextList(this, 312, {"Left Hand", "Right Hand"});
  AddRow(grid, row, this, "Thread Direction :", hand_, {});
  spindle_ = TextList(this, 340, {"Normal", "Reverse"});
  AddRow(grid, row, this, "Spindle Rotation :", spindle_, {});
  for (auto* l : {hand_, spindle_, pullOut_, infeed_}) WatchList(l);
  // Numbers are handled when the field is left or Enter is pressed, not at each keystroke, because
  // depth, first pass, pitch and starts are checked against each other and a half-typed number
  // would fail.
  for (auto* f : {feed_, speed_, pitch_, depth_, firstPass_, starts_})
    connect(f, &QLineEdit::editingFinished, this, [this, f] { Left(f); });
}

// A value that fits applies at once; one that does not fit yet (a depth typed before its
// first pass) stays in its field as a pending edit, checked aloud on Apply or Finish.
void COSLatheThreadDlg::Left(CNumericEdit*) {
  if (Guarded() || !Initialised()) return;
  if (!CheckValues(false)) return MarkUnreadPending();
  auto copy = Snapshot();
  // A trial read: the fields go into m_p, the rules are tested without a message, and the snapshot
  // is put back. The comparison with the snapshot must come before the restore, or nothing would
  // ever look changed.
  const bool fits = Exchange(true, nullptr) && RangesHold();
  const bool changed = !SameAs(copy);
  Restore(copy);
  // Tested before fits, so merely passing through a field does not mark an edit as pending, even
  // if the loaded values break a rule.
  if (!changed) return;
  if (!fits) return MarkUnreadPending(true);
  // Here the values are really applied. The site hears of it only if that succeeded, and a panel
  // without a site skips the call.
  if (UpdateParams(true) && Site()) Site()->PanelChanged(this);
}

// Uses the same rule and inputs as CheckRanges, where a result means failure; keep the two alike,
// or a value could pass on leaving the field and be refused on Apply.
bool COSLatheThreadDlg::RangesHold() const {
  const rules::LatheThreadValues v{m_p.pitch, m_p.depth, m_p.firstPass, m_p.starts};
  return !rules::CheckLatheThread(v, range_, rules::Editor::Panel);
}

void COSLatheThreadDlg::LoadFromGraphic() {
  Read("CAM_LatheThreadPitch", m_p.pitch);
  ReadChoice("CAM_LatheThreadHand", m_p.hand, kLatheHands);
  ReadChoice("CAM_LatheThreadSpindleRotation", m_p.spindle, kLatheRotation);
  Read("CAM_LatheThreadDepth", m_p.depth);
  Read("CAM_LatheDepthFirstPass", m_p.firstPass);
  Read("CAM_LatheThreadStartNumber", m_p.starts);
  Read("CAM_LatheThreadPullOut", m_p.pullOut);
  int32_t infeed = 0;
  // Cleared on each load so that an infeed kept from an earlier load cannot be written to the
  // present operation. A stored 3 becomes index 2, while a stored 7 matches no item and is kept
  // here for SaveToGraphic.
  storedInfeed_.reset();
  if (Read("CAM_LatheThreadInfeed", infeed)) {
    if (infeed >= 1 && infeed <= 4)
      m_p.infeed = infeed - 1;
    else
      storedInfeed_ = infeed;
  }
  Read(SpeedName(), m_p.speed);
  Read(FeedName(), m_p.feed);
  // The recompute sets range_ and would also clamp the pitch, so loading_ holds the clamp off and
  // the stored pitch is put back afterwards. The members then match what the operation holds, and
  // a correction appears as a pending change rather than a silent one. The range test must follow
  // the recompute, which supplies the range.
  const double stored = m_p.pitch;
  loading_ = true;
  ReadToolNumberAndRecompute();
  loading_ = false;
  m_p.pitch = stored;
  // A pitch outside the tool's range shows the minimum as a pending change.
  if (rules::ClampPitch(stored, range_) != stored)
    QueuePendingValue(pitch_, rules::ClampPitch(stored, range_));
}

void COSLatheThreadDlg::SaveToGraphic(PropertyWrites& writes) {
  writes.Add("CAM_LatheThreadPitch", m_p.pitch);
  WriteChoice(writes, "CAM_LatheThreadHand", m_p.hand, kLatheHands);
  WriteChoice(writes, "CAM_LatheThreadSpindleRotation", m_p.spindle, kLatheRotation);
  writes.Add("CAM_LatheThreadDepth", m_p.depth);
  writes.Add("CAM_LatheDepthFirstPass", m_p.firstPass);
  writes.Add("CAM_LatheThreadStartNumber", m_p.starts);
  // Anything other than "Straight", an empty text included, is written as "Gradual", matching what
  // Exchange shows in the list.
  writes.Add("CAM_LatheThreadPullOut",
             m_p.pullOut == "Straight" ? std::string("Straight") : std::string("Gradual"));
  // A chosen item wins, index 2 being written as 3. Without a choice the unmatched stored number
  // goes back unchanged, and if there is none the property is not written.
  if (m_p.infeed >= 0)
    writes.Add("CAM_LatheThreadInfeed", static_cast<int32_t>(m_p.infeed + 1));
  else if (storedInfeed_)
    writes.Add("CAM_LatheThreadInfeed", *storedInfeed_);
  writes.Add(SpeedName(), m_p.speed);
  writes.Add(FeedName(), m_p.feed);
}

bool COSLatheThreadDlg::Exchange(bool save, QWidget** failed) {
  if (!ExchangeAll(save, failed,
                   {{feed_, &m_p.feed},
                    {speed_, &m_p.speed},
                    {pitch_, &m_p.pitch},
                    {depth_, &m_p.depth},
                    {firstPass_, &m_p.firstPass}}))
    return false;
  if (!ExchangeLong(save, starts_, m_p.starts)) {
    if (failed) *failed = starts_;
    return false;
  }
  if (save) {
    // Unlike the lists below, pull-out has no "unchanged" case: an index other than 0, -1
    // included, reads as "Gradual".
    m_p.pullOut = pullOut_->currentIndex() == 0 ? "Straight" : "Gradual";
  } else {
    pullOut_->setCurrentIndex(m_p.pullOut == "Straight" ? 0 : 1);
  }
  for (auto [list, index] : {std::pair{infeed_, &m_p.infeed}, std::pair{hand_, &m_p.hand},
                             std::pair{spindle_, &m_p.spindle}}) {
    if (save) {
      if (list->currentIndex() >= 0) *index = list->currentIndex();
    } else {
      ExchangeListIndex(false, list, *index);
    }
  }
  return true;
}

std::vector<CNumericEdit*> COSLatheThreadDlg::NumberFields() const {
  return {speed_, feed_, pitch_, depth_, firstPass_, starts_};
}

bool COSLatheThreadDlg::CheckRanges() {
  const rules::LatheThreadValues v{m_p.pitch, m_p.depth, m_p.firstPass, m_p.starts};
  if (auto f = rules::CheckLatheThread(v, range_, rules::Editor::Panel)) {
    // Opening a message box takes the focus from the field, which makes Qt emit editingFinished;
    // the guard makes Left return at once instead of checking again behind the message.
    GuardScope guard(this);
    ShowRuleFailure(this, *f, ui::MB_ICONERROR);
    return false;
  }
  return true;
}

void COSLatheThreadDlg::LimitValues(std::string& kind, double*& feed, double*& zFeed,
                                    double*& speed) {
  FeedSpeedLimits(kind, feed, zFeed, speed, "Turning", &m_p.feed, &m_p.speed);
}

// Runs on load and on a tool change, and ignores the mask: the range is always renewed. Outside a
// load the pitch is clamped to the new range directly.
void COSLatheThreadDlg::RecomputeFamily(const ToolPtr& tool, uint32_t) {
  const std::string label = pitchUnit_->text().toStdString();
  range_ = rules::PitchRangeOf(tool, label);
  if (!loading_) m_p.pitch = rules::ClampPitch(m_p.pitch, range_);
}

// ---------------------------------------------------------------- lathe drilling

COSLatheDrillingDlg::COSLatheDrillingDlg() : CFamilyPanelT(kDialogId, 1058) {}

void COSLatheDrillingDlg::BuildControls() {
  auto* grid = new QGridLayout(this);
  int row = 0;
  AddFeedSpeedRows(this, grid, row, feed_, speed_);
  peck_ = MakeNumber(this, 272);
  AddRow(grid, row, this, "Peck :", peck_, T(57448));
  WatchNumber(feed_, kMaskFeed);
  WatchNumber(speed_, kMaskSpeed);
  // The peck passes 0 because it has no mask bit to clear.
  WatchNumber(peck_, 0);
  connect(peck_, &QLineEdit::editingFinished, this, [this] { CheckLeft(); });
}

void COSLatheDrillingDlg::LoadFromGraphic() {
  Read("CAM_DrillFirstPeck", m_p.peck);
  Read(SpeedName(), m_p.speed);
  Read(FeedName(), m_p.feed);
  // The drilling depth bounds the peck where the command holds it.
  double depth = 0;
  // Reset first, so that a failed read leaves no depth at all rather than the one from an earlier
  // load. CheckRanges passes the optional on as it is.
  depth_.reset();
  if (ReadProperty(HostTool(), T(57495).toStdString(), depth) == ReadResult::Ok) depth_ = depth;
  ReadToolNumberAndRecompute();
}

void COSLatheDrillingDlg::SaveToGraphic(PropertyWrites& writes) {
  writes.Add("CAM_DrillFirstPeck", m_p.peck);
  writes.Add(SpeedName(), m_p.speed);
  writes.Add(FeedName(), m_p.feed);
}

bool COSLatheDrillingDlg::Exchange(bool save, QWidget** failed) {
  return ExchangeAll(save, failed, {{peck_, &m_p.peck}, {feed_, &m_p.feed}, {speed_, &m_p.speed}});
}

std::vector<CNumericEdit*> COSLatheDrillingDlg::NumberFields() const {
  return {speed_, feed_, peck_};
}

bool COSLatheDrillingDlg::CheckRanges() {
  // 272 is the control id given to the peck field in BuildControls; the two must stay equal.
  if (auto f = rules::CheckLatheDrillPeck(m_p.peck, depth_, 272)) {
    GuardScope guard(this);
    ShowRuleFailure(this, *f, 0);
    return false;
  }
  return true;
}

void COSLatheDrillingDlg::LimitValues(std::string& kind, double*& feed, double*& zFeed,
                                      double*& speed) {
  FeedSpeedLimits(kind, feed, zFeed, speed, "Turning", &m_p.feed, &m_p.speed);
}

// ---------------------------------------------------------------- offset copy

COSOffsetCopingDlg::COSOffsetCopingDlg() : CPanelT(kDialogId, 1008) {}

void COSOffsetCopingDlg::BuildControls() {
  auto* grid = new QGridLayout(this);
  int row = 0;
  offsets_ = MakeCombo(this, 345);
  AddRow(grid, row, this, "Work Coord. Offset :", offsets_, {});
  macro_ = new QLineEdit(this);
  common::SetControlId(macro_, 354);
  auto* macroLabel = new QLabel("Macro name:", this);
  grid->addWidget(macroLabel, row, 0);
  grid->addWidget(macro_, row++, 1);
  macroLabel->hide();
  macro_->hide();
  macro_->setEnabled(false);
  WatchList(offsets_);
}

void COSOffsetCopingDlg::LoadFromGraphic() {
  stored_.clear();
  Read("CAM_OperationWorkCoordOffset", stored_);
  // The list is filled once in the panel's life.
  if (entries_.empty()) {
    // Filled on the first load, and tried again on later loads as long as the list came back
    // empty. Combo items are added in step with entries_, so the names shown match the entries
    // that SaveToGraphic searches.
    GetWorkCoordOffsetList(entries_, nullptr);
    for (const auto& e : entries_)
      offsets_->addItem(QString::fromStdString(rules::OffsetEntryName(e)));
  }
  auto choice = rules::ChooseWorkOffset(entries_, stored_);
  // Without a choice the name stays empty, which clears the selection in Exchange and makes
  // SaveToGraphic write stored_ back.
  m_p.name = choice ? choice->name : std::string();
  if (choice && choice->writeBack) {
    // An offset-copy operation always has a work offset: the default is written at once.
    if (auto item =
            HostTool() ? HostTool()->Properties().Find("CAM_OperationWorkCoordOffset") : nullptr) {
      // This goes straight to the property instead of through PropertyWrites, so it takes effect
      // without Apply. stored_ is updated only when the property was found, which keeps it equal
      // to what the operation holds.
      item->SetValue(com::Variant(choice->value));
      stored_ = choice->value;
    }
  }
}

void COSOffsetCopingDlg::SaveToGraphic(PropertyWrites& writes) {
  // A stored value that names no entry is written back as it was.
  writes.Add("CAM_OperationWorkCoordOffset",
             m_p.name.empty() ? stored_ : rules::WorkOffsetValue(entries_, m_p.name));
  if (HasProperty(HostTool(), "CAM_UseMacro"))
    writes.Add("CAM_UseMacro", macro_->text().toStdString());
}

bool COSOffsetCopingDlg::Exchange(bool save, QWidget**) {
  if (save) {
    if (offsets_->currentIndex() >= 0) m_p.name = offsets_->currentText().toStdString();
  } else {
    // findText gives -1 for a name that is not in the list, which also clears the selection; a
    // later save then leaves m_p.name untouched.
    offsets_->setCurrentIndex(
        m_p.name.empty() ? -1 : offsets_->findText(QString::fromStdString(m_p.name)));
  }
  return true;
}

void COSOffsetCopingDlg::LimitValues(std::string& kind, double*& feed, double*& zFeed,
                                     double*& speed) {
  kind.clear();
  // This panel has no feeds or speeds, so the three pointers are null and a caller must test them
  // before use.
  feed = zFeed = speed = nullptr;
}

}  // namespace opdialogs
