/*
 * Builds the milling panels and moves their values between three places: the controls, the
 * parameter struct m_p and the properties of the graphic. LoadFromGraphic fills m_p and then
 * recomputes from the tool, Exchange copies between m_p and the controls in either direction, and
 * SaveToGraphic queues m_p as property writes. Feeds and speed are handled once in the CMillPanelT
 * template, and each panel adds its own rows around them. BuildControls has to run before
 * Exchange, which uses the control pointers without checking them.
 */
#include "MillingPanels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "Controls.h"
#include "PageControls.h"

namespace opdialogs {

// m_p holds an index into these lists, and the same list turns it into property text and back. A
// combo filled with other wording must therefore keep the same order.
const std::vector<std::string> kEntryMethods = {"Plunge", "Zig-Zag"};
const std::vector<std::string> kTrajectories = {"Spiral", "Horizontal Zig-Zag", "Vertical Zig-Zag"};
const std::vector<std::string> kCutDirections = {"Climb Milling", "Conventional"};
const std::vector<std::string> kFinishPaths = {"Return To Start", "Reverse Tool Path"};

namespace {

constexpr int kIdEntry = 313, kIdTrajectory = 314, kIdCutDirection = 315, kIdFinal = 307,
              kIdRough = 308, kIdFinish = 309, kIdStepover = 310, kIdFinishPath = 330,
              kIdFillet = 298;

// Qt selects the first item added to an empty combo, so the index is reset to -1 to show that
// nothing has been chosen yet.
QComboBox* ListOf(QWidget* parent, int id, const std::vector<std::string>& items) {
  auto* c = MakeCombo(parent, id);
  for (const auto& t : items) c->addItem(QString::fromStdString(t));
  c->setCurrentIndex(-1);
  return c;
}

// A row: label, field, unit label ("in", "IPM", "RPM" or none).
// Truncated toward zero at two decimals.
double CutTwoDecimals(double v) {
  // For example, 12.349 becomes 1234.9, then 1234, then 12.34; a negative -1.239 becomes -1.23.
  return std::trunc(v * 100) / 100;
}

// Stepover and final amount from the tool's offsets by the mask bits.
void RecomputeOffsets(const ToolPtr& tool, uint32_t mask, int roughFinish, double& stepover,
                      double& finalAmount) {
  // The current stepover is passed in and out by reference, so without its mask bit it stays as it
  // was.
  if (mask & kMaskStepover) ReadToolOffsets(tool, nullptr, nullptr, &stepover);
  if (mask & kMaskFinishOffset) ReadToolOffsets(tool, nullptr, &finalAmount, nullptr);
  // Runs after the finish offset so that it can replace it. With both bits set, roughFinish 0
  // (Rough) ends on the rough offset, while 1 (Finish) or -1 (neither) keeps the finish offset.
  if ((mask & kMaskRoughOffset) && roughFinish == 0)
    ReadToolOffsets(tool, &finalAmount, nullptr, nullptr);
}

}  // namespace

// A null pointer skips that offset. A non-null one must point to an initialised value, because the
// current number is read and passed to ToolNumber before being overwritten.
void ReadToolOffsets(const ToolPtr& tool, double* rough, double* finish, double* stepover) {
  if (rough) *rough = ToolNumber(tool, "CAM_ToolRoughOffset", *rough);
  if (finish) *finish = ToolNumber(tool, "CAM_ToolFinishOffset", *finish);
  if (stepover) *stepover = ToolNumber(tool, "CAM_ToolStepoverOffset", *stepover);
}

// The position in the group is the value stored, so callers must list the buttons in a fixed
// order: {rough_, finish_} gives 0 for Rough and 1 for Finish. An empty group, or one with nothing
// checked, gives -1.
int RadioIndex(const std::vector<QRadioButton*>& group) {
  for (size_t i = 0; i < group.size(); ++i)
    if (group[i]->isChecked()) return static_cast<int>(i);
  return -1;
}

void SetRadioIndex(const std::vector<QRadioButton*>& group, int index) {
  for (size_t i = 0; i < group.size(); ++i) {
    const bool was = group[i]->autoExclusive();
    // Qt refuses to uncheck the checked button of an auto-exclusive group, so exclusivity is
    // lifted for the change and then restored. Without this, index -1 could not clear the group.
    group[i]->setAutoExclusive(false);
    group[i]->setChecked(static_cast<int>(i) == index);
    group[i]->setAutoExclusive(was);
  }
}

// On load, an index outside the list clears the selection: with three items, 3 or -1 both show
// nothing. On save, an empty selection comes back as -1. A null list leaves the index untouched.
void ExchangeListIndex(bool save, QComboBox* list, int& index) {
  if (!list) return;
  if (save)
    index = list->currentIndex();
  else
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

// ---------------------------------------------------------------- shared milling rows

template <class Params>
void CMillPanelT<Params>::BuildFeedRows(QGridLayout* grid, int& row) {
  // Creates the three fields that ExchangeFeeds dereferences, so each panel calls this first in
  // its BuildControls. The row counter is taken by reference, which lets the panel continue below
  // the Recalculate button.
  zFeed_ = MakeNumber(this, kIdZFeed);
  feed_ = MakeNumber(this, kIdFeed);
  speed_ = MakeNumber(this, kIdSpeed);
  AddRow(grid, row, this, "Z Feed :", zFeed_, T(57450));
  AddRow(grid, row, this, "XY Feed :", feed_, T(57450));
  AddRow(grid, row, this, "Speed :", speed_, "RPM");
  auto* recalc = MakeButton(this, kIdRecalculate, T(str::kRecalculate));
  grid->addWidget(recalc, row++, 1);
  this->WatchNumber(zFeed_, kMaskZFeed);
  this->WatchNumber(feed_, kMaskFeed);
  this->WatchNumber(speed_, kMaskSpeed);
}

template <class Params>
bool CMillPanelT<Params>::ExchangeFeeds(bool save, QWidget** failed) {
  // Pairing each field with a pointer into m_p lets one loop serve both directions. It stops at
  // the first field that fails, so on save the fields before it have already been stored. The
  // caller may pass null for failed.
  auto& f = this->m_p.feeds;
  for (auto [field, value] :
       {std::pair{zFeed_, &f.zFeed}, std::pair{feed_, &f.feed}, std::pair{speed_, &f.speed}}) {
    if (!field->Exchange(save, *value)) {
      if (failed) *failed = field;
      return false;
    }
  }
  return true;
}

template <class Params>
void CMillPanelT<Params>::LoadFeeds() {
  // The names of the speed and feed properties come from the string table, and SaveFeeds must use
  // the same keys for a saved value to be found again.
  auto& f = this->m_p.feeds;
  this->Read(T(str::kSpeedName).toStdString(), f.speed);
  this->Read(T(str::kFeedName).toStdString(), f.feed);
  this->Read("CAM_ToolSecondFeed", f.zFeed);
}

template <class Params>
void CMillPanelT<Params>::SaveFeeds(PropertyWrites& writes, bool factorsBeforeZ) {
  const auto& f = this->m_p.feeds;
  writes.Add(T(str::kSpeedName).toStdString(), f.speed);
  writes.Add(T(str::kFeedName).toStdString(), f.feed);
  // Both factors are worked out at save time from the base value and the number written just
  // above, so the two are stored as a matching pair.
  writes.Add("CAM_SpeedFactor", SafeFactor(this->BaseSpeed(), f.speed));
  writes.Add("CAM_FeedFactor", SafeFactor(this->BaseFeed(), f.feed));
  writes.Add("CAM_ToolSecondFeed", f.zFeed);
}

template <class Params>
void CMillPanelT<Params>::RecomputeFamily(const ToolPtr& tool, uint32_t mask) {
  // Only the Z feed is handled here. The offset and pocket panels override this method and call it
  // before adding their offsets.
  if (mask & kMaskZFeed)
    this->m_p.feeds.zFeed = ToolNumber(tool, "CAM_ToolSecondFeed", this->m_p.feeds.zFeed);
}

// The template bodies live in this source file, so other units can link only against the
// instantiations listed here. A panel with a new parameter struct needs its own line.
template class CMillPanelT<MillingParams>;
template class CMillPanelT<OffsetParams>;
template class CMillPanelT<PocketParams>;

// ---------------------------------------------------------------- path and text milling

COSMillingDlg::COSMillingDlg() : CMillPanelT(kDialogId, 1005) {}

void COSMillingDlg::BuildControls() {
  auto* grid = new QGridLayout(this);
  int row = 0;
  BuildFeedRows(grid, row);
  entry_ = ListOf(this, kIdEntry, kEntryMethods);
  AddRow(grid, row, this, "Entry Method :", entry_, {});
  WatchList(entry_);
  // Leaving a feed field, or the entry list, marks text that is no number as pending; its
  // message comes on Apply or Finish.
  for (auto* f : {speed_, feed_, zFeed_})
    connect(f, &QLineEdit::editingFinished, this, [this] { CheckLeft(); });
  // A combo box has no editingFinished signal, so its loss of focus is caught in eventFilter
  // instead.
  entry_->installEventFilter(this);
}

// Child widgets are deleted by the Qt base destructor, when the COSMillingDlg part is already
// gone. The connections and the filter are cut here so that a late focus change cannot call
// CheckLeft on a half-destroyed panel.
COSMillingDlg::~COSMillingDlg() {
  // A field that loses the focus while the panel is taken down checks nothing.
  for (auto* e : findChildren<QLineEdit*>())
    QObject::disconnect(e, &QLineEdit::editingFinished, this, nullptr);
  if (entry_) entry_->removeEventFilter(this);
}

void COSMillingDlg::CheckLeft() {
  if (Guarded() || !Initialised()) return;
  MarkUnreadPending();
}

bool COSMillingDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == entry_ && event->type() == QEvent::FocusOut) CheckLeft();
  // The event is only observed: it goes on to the base class whether or not CheckLeft ran, so the
  // combo box still handles its focus change.
  return CMillPanelT::eventFilter(watched, event);
}

void COSMillingDlg::LoadFromGraphic() {
  ReadChoice("CAM_MillEntryMethod", m_p.entry, kEntryMethods);
  LoadFeeds();
  // Comes last so that the recompute starts from the values just loaded.
  ReadToolNumberAndRecompute();
}

void COSMillingDlg::SaveToGraphic(PropertyWrites& writes) {
  WriteChoice(writes, "CAM_MillEntryMethod", m_p.entry, kEntryMethods);
  SaveFeeds(writes);
}

bool COSMillingDlg::Exchange(bool save, QWidget** failed) {
  // A feed that cannot be exchanged ends the call before the entry method is touched.
  if (!ExchangeFeeds(save, failed)) return false;
  ExchangeListIndex(save, entry_, m_p.entry);
  return true;
}

// ---------------------------------------------------------------- chain-offset milling

COSOffsetMillingDlg::COSOffsetMillingDlg() : CMillPanelT(kDialogId, 1032) {}

void COSOffsetMillingDlg::BuildControls() {
  auto* grid = new QGridLayout(this);
  int row = 0;
  BuildFeedRows(grid, row);
  entry_ = ListOf(this, kIdEntry, kEntryMethods);
  AddRow(grid, row, this, "Entry Method :", entry_, {});
  final_ = MakeNumber(this, kIdFinal);
  AddRow(grid, row, this, "Final Amount :", final_, T(57448));
  rough_ = MakeRadio(this, kIdRough, "Rough");
  finish_ = MakeRadio(this, kIdFinish, "Finish");
  grid->addWidget(rough_, row, 0);
  grid->addWidget(finish_, row++, 1);
  // The combo shows kFinishPaths, but unlike the entry method the choice is kept in m_p as text,
  // not as an index.
  finishPath_ = ListOf(this, kIdFinishPath, kFinishPaths);
  AddRow(grid, row, this, "Finish Path :", finishPath_, {});
  fillet_ = MakeCheck(this, kIdFillet, "Line-Line Fillet");
  grid->addWidget(fillet_, row++, 1);
  stepover_ = MakeNumber(this, kIdStepover);
  AddRow(grid, row, this, "Stepover Amount :", stepover_, T(57448));
  WatchList(entry_);
  WatchList(finishPath_);
  WatchButton(rough_);
  WatchButton(finish_);
  WatchButton(fillet_);
  // Carries both bits because the final amount can come from either the finish or the rough offset
  // of the tool, depending on the radio buttons; RecomputeOffsets picks between them.
  WatchNumber(final_, kMaskFinishOffset | kMaskRoughOffset);
  WatchNumber(stepover_, kMaskStepover);
}

std::vector<CNumericEdit*> COSOffsetMillingDlg::NumberFields() const {
  return {speed_, feed_, zFeed_, stepover_, final_};
}

void COSOffsetMillingDlg::LoadFromGraphic() {
  ReadChoice("CAM_MillEntryMethod", m_p.entry, kEntryMethods);
  LoadFeeds();
  Read("CAM_MillOffsetAmount", m_p.stepover);
  Read("CAM_MillFinishThickness", m_p.finalAmount);
  int32_t rf = m_p.roughFinish;
  // Goes through a local so that m_p changes only when the read succeeds. The fillet flag below
  // works the same way, and any non-zero number there counts as checked: 2 loads as true and is
  // saved back as 1.
  if (Read("CAM_MillFinishFinishPassCut", rf)) m_p.roughFinish = rf;
  Read("CAM_MillFinishPass", m_p.finishPath);
  int32_t fillet = 0;
  if (Read("CAM_MillLineLineFillet", fillet)) m_p.fillet = fillet != 0;
  // Has to follow the reads, since RecomputeFamily chooses between rough and finish offset by
  // m_p.roughFinish.
  ReadToolNumberAndRecompute();
}

void COSOffsetMillingDlg::SaveToGraphic(PropertyWrites& writes) {
  WriteChoice(writes, "CAM_MillEntryMethod", m_p.entry, kEntryMethods);
  writes.Add("CAM_MillOffsetAmount", m_p.stepover);
  writes.Add("CAM_MillFinishThickness", m_p.finalAmount);
  writes.Add("CAM_MillFinishFinishPassCut", int32_t{m_p.roughFinish});
  writes.Add("CAM_MillFinishPass", m_p.finishPath);
  writes.Add("CAM_MillLineLineFillet", int32_t{m_p.fillet ? 1 : 0});
  SaveFeeds(writes);
}

bool COSOffsetMillingDlg::Exchange(bool save, QWidget** failed) {
  if (!ExchangeFeeds(save, failed)) return false;
  ExchangeListIndex(save, entry_, m_p.entry);
  if (!final_->Exchange(save, m_p.finalAmount)) {
    if (failed) *failed = final_;
    return false;
  }
  if (save) {
    // The button order must match the SetRadioIndex call below and the test for 0 in
    // RecomputeOffsets.
    m_p.roughFinish = RadioIndex({rough_, finish_});
    // The finish path goes by its text: a stored text picks the first item it begins
    // (any case); with nothing picked the stored text stays.
    if (finishPath_->currentIndex() >= 0) m_p.finishPath = finishPath_->currentText().toStdString();
    m_p.fillet = fillet_->isChecked();
  } else {
    SetRadioIndex({rough_, finish_}, m_p.roughFinish);
    int pick = -1;
    const QString stored = QString::fromStdString(m_p.finishPath);
    // An empty stored text skips the loop, because every item starts with an empty string and the
    // first would be picked by mistake. As an example, "reverse" picks index 1, while "Re" fits
    // both items and picks index 0.
    for (int i = 0; i < finishPath_->count() && !stored.isEmpty(); ++i)
      if (finishPath_->itemText(i).startsWith(stored, Qt::CaseInsensitive)) {
        pick = i;
        break;
      }
    finishPath_->setCurrentIndex(pick);
    fillet_->setChecked(m_p.fillet);
  }
  // When this field fails on save, the values handled above are already in m_p; nothing is rolled
  // back.
  if (!stepover_->Exchange(save, m_p.stepover)) {
    if (failed) *failed = stepover_;
    return false;
  }
  return true;
}

void COSOffsetMillingDlg::RecomputeFamily(const ToolPtr& tool, uint32_t mask) {
  // The base call covers the Z feed; without it that bit would have no effect on this panel.
  CMillPanelT::RecomputeFamily(tool, mask);
  RecomputeOffsets(tool, mask, m_p.roughFinish, m_p.stepover, m_p.finalAmount);
}

void COSOffsetMillingDlg::TakeCalculated(double feed, double speed) {
  m_p.feeds.speed = std::trunc(speed);
  m_p.feeds.feed = CutTwoDecimals(feed);
  m_p.feeds.zFeed = CutTwoDecimals(feed / 2);
}

// ---------------------------------------------------------------- pocket and side milling

COSPocketMillingDlg::COSPocketMillingDlg() : CMillPanelT(kDialogId, 1006) {}

void COSPocketMillingDlg::BuildControls() {
  auto* grid = new QGridLayout(this);
  int row = 0;
  BuildFeedRows(grid, row);
  entry_ = ListOf(this, kIdEntry, kEntryMethods);
  AddRow(grid, row, this, "Entry Method :", entry_, {});
  cutDirection_ = ListOf(this, kIdCutDirection, kCutDirections);
  AddRow(grid, row, this, "Cut Direction :", cutDirection_, {});
  // The labels are shorter than the words in kTrajectories, which are what gets loaded and saved.
  // The two lists are joined only by index, so they need the same length and order: index 1 shows
  // "Horz Zig-Zag" and is stored as "Horizontal Zig-Zag".
  trajectory_ = ListOf(this, kIdTrajectory, {"Spiral", "Horz Zig-Zag", "Vert Zig-Zag"});
  AddRow(grid, row, this, "Trajectory Type :", trajectory_, {});
  stepover_ = MakeNumber(this, kIdStepover);
  AddRow(grid, row, this, "Stepover Amount :", stepover_, T(57448));
  final_ = MakeNumber(this, kIdFinal);
  AddRow(grid, row, this, "Final Amount :", final_, T(57448));
  rough_ = MakeRadio(this, kIdRough, "Rough");
  finish_ = MakeRadio(this, kIdFinish, "Finish");
  grid->addWidget(rough_, row, 0);
  grid->addWidget(finish_, row++, 1);
  for (QComboBox* list : {entry_, cutDirection_, trajectory_}) WatchList(list);
  WatchButton(rough_);
  WatchButton(finish_);
  WatchNumber(stepover_, kMaskStepover);
  // Both bits are needed, as the radio buttons decide which tool offset supplies the final amount.
  WatchNumber(final_, kMaskFinishOffset | kMaskRoughOffset);
}

std::vector<CNumericEdit*> COSPocketMillingDlg::NumberFields() const {
  return {speed_, feed_, zFeed_, stepover_, final_};
}

void COSPocketMillingDlg::LoadFromGraphic() {
  ReadChoice("CAM_MillEntryMethod", m_p.entry, kEntryMethods);
  ReadChoice("CAM_MillTrajectoryType", m_p.trajectory, kTrajectories);
  ReadChoice("CAM_MillCutDirection", m_p.cutDirection, kCutDirections);
  // Starts from the current value and is copied back only after a successful read, so a failed one
  // keeps the earlier choice.
  int32_t rf = m_p.roughFinish;
  if (Read("CAM_MillFinishFinishPassCut", rf)) m_p.roughFinish = rf;
  LoadFeeds();
  Read("CAM_MillOffsetAmount", m_p.stepover);
  Read("CAM_MillFinishThickness", m_p.finalAmount);
  // The recomputed values stay in the panel until Apply: nothing is written here.
  ReadToolNumberAndRecompute();
}

void COSPocketMillingDlg::SaveToGraphic(PropertyWrites& writes) {
  WriteChoice(writes, "CAM_MillEntryMethod", m_p.entry, kEntryMethods);
  // Writes the full wording from kTrajectories, not the short label shown in the combo.
  WriteChoice(writes, "CAM_MillTrajectoryType", m_p.trajectory, kTrajectories);
  WriteChoice(writes, "CAM_MillCutDirection", m_p.cutDirection, kCutDirections);
  writes.Add("CAM_MillOffsetAmount", m_p.stepover);
  writes.Add("CAM_MillFinishThickness", m_p.finalAmount);
  writes.Add("CAM_MillFinishFinishPassCut", int32_t{m_p.roughFinish});
  SaveFeeds(writes);
}

bool COSPocketMillingDlg::Exchange(bool save, QWidget** failed) {
  if (!ExchangeFeeds(save, failed)) return false;
  ExchangeListIndex(save, entry_, m_p.entry);
  ExchangeListIndex(save, cutDirection_, m_p.cutDirection);
  ExchangeListIndex(save, trajectory_, m_p.trajectory);
  // Stepover and final amount are tried before the radio buttons, so if either fails, roughFinish
  // keeps its old value while the lists and feeds have already been exchanged.
  for (auto [field, value] :
       {std::pair{stepover_, &m_p.stepover}, std::pair{final_, &m_p.finalAmount}}) {
    if (!field->Exchange(save, *value)) {
      if (failed) *failed = field;
      return false;
    }
  }
  if (save)
    m_p.roughFinish = RadioIndex({rough_, finish_});
  else
    SetRadioIndex({rough_, finish_}, m_p.roughFinish);
  return true;
}

void COSPocketMillingDlg::RecomputeFamily(const ToolPtr& tool, uint32_t mask) {
  CMillPanelT::RecomputeFamily(tool, mask);
  // Reads the choice held in m_p, not the buttons, so a radio click counts here only once
  // Exchange(true) has stored it.
  RecomputeOffsets(tool, mask, m_p.roughFinish, m_p.stepover, m_p.finalAmount);
}

}  // namespace opdialogs
