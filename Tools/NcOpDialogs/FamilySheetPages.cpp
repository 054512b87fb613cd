/*
 * Builds the sheet pages for drilling, tapping-head, thread-milling and lathe operations and moves
 * their values between stored properties, page members and edit fields. Load fills the members
 * from the store, Exchange carries them to or from the controls, and SaveWrites queues them from
 * the members, so a saving Exchange has to come before it. Every page keeps the companion page
 * handed to Load and asks it in OnSetActive for the Z levels or the tool number, because the user
 * may have changed them there meanwhile. Three Tool Path pages also test the typed values in
 * CheckOnLeave, and the feed and speed pages react to typing under a guard that stops their
 * handlers from re-entering.
 */
#include "FamilySheetPages.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <cmath>

#include "Controls.h"
#include "HolePanels.h"
#include "LathePanels.h"
#include "OpDialogsTexts.h"
#include "PageControls.h"

namespace opdialogs {

namespace {

// Ids run upward from firstId and columns from 1, which leaves column 0 for the caption the caller
// adds to the same row. With firstId 275 and three labels the buttons get 275, 276 and 277. The
// position in the returned list is the index ExchangeRadios stores, so the label order must match
// the order of the text table used when the choice is read and written.
std::vector<QRadioButton*> RadioRow(QWidget* page, QGridLayout* grid, int& row, int firstId,
                                    const QStringList& labels) {
  std::vector<QRadioButton*> out;
  int id = firstId;
  int col = 1;
  for (const auto& l : labels) {
    auto* r = MakeRadio(page, id++, l);
    grid->addWidget(r, row, col++);
    out.push_back(r);
  }
  ++row;
  return out;
}

// A radio group to and from an index; a group with nothing checked keeps the index.
void ExchangeRadios(bool save, const std::vector<QRadioButton*>& group, int& index) {
  if (save) {
    if (RadioIndex(group) >= 0) index = RadioIndex(group);
  } else {
    SetRadioIndex(group, index);
  }
}

// Fields are handled in list order and the first one that fails ends the run: the members before
// it already hold their new values, those after it keep the old ones. A null field is skipped,
// which is how a page leaves out a control it does not offer. `failed` may be null when the caller
// does not need to know the field.
bool ExchangeNumbers(bool save, QWidget** failed,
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

// A factor read at load: 1 when not above 0.
double LoadedFactor(const HostToolPtr& tool, const char* name, bool& ok) {
  // Only a missing property clears `ok`, and nothing here sets it back, so one flag can collect
  // the outcome of several calls. A stored 0 or -2 is no failure; it is loaded as 1.
  double v = 0;
  if (ReadProperty(tool, name, v) == ReadResult::Missing) ok = false;
  return v > 0 ? v : 1.0;
}

// Callers open a GuardScope first, because both the message and the redraw can set off the edit
// handlers again. The refused number never reached the members, so the redraw puts the last good
// values back.
void ShowNegative(COperationPage* page) {
  ResMessageBox(rules::msg::kNegative, ui::MB_OK);
  page->ShowMembers();
}

}  // namespace

// ---------------------------------------------------------------- drilling Tool Path

COSToolPathDrPage::COSToolPathDrPage() : COperationPage(3015, rules::msg::kToolPathCaption, 1019) {}

// The field ids are the same numbers CheckDrilling answers with as focus, so changing one here
// would send a failure to the wrong control. The cycle buttons take 275 to 277.
void COSToolPathDrPage::BuildControls() {
  auto* grid = new QGridLayout(this);
  int row = 0;
  grid->addWidget(new QLabel("Drilling &Cycle :", this), row, 0);
  cycle_ = RadioRow(this, grid, row, 275, {"G&73", "G&83", "G8&1"});
  dwellBottom_ = MakeNumber(this, 274);
  AddRow(grid, row, this, "Dwell at &Bottom :", dwellBottom_, "ms");
  first_ = MakeNumber(this, 272);
  AddRow(grid, row, this, "&Initial Peck :", first_, T(57448));
  second_ = MakeNumber(this, 273);
  AddRow(grid, row, this, "&Peck :", second_, T(57448));
  dwellTop_ = MakeNumber(this, 278);
  AddRow(grid, row, this, "Dwell at &Top :", dwellTop_, "ms");
  last_ = MakeNumber(this, 279);
  AddRow(grid, row, this, "&Last/Clear Peck :", last_, T(57448));
}

// Stops at the first property that cannot be read, leaving the members after it as they were.
bool COSToolPathDrPage::Load(const HostToolPtr& tool, COperationPage* companion) {
  if (!choices_.Read(tool, "CAM_DrillCicle", cycle, kDrillCycles)) return false;
  if (ReadProperty(tool, "CAM_DrillFirstPeck", values.firstPeck) != ReadResult::Ok ||
      ReadProperty(tool, "CAM_DrillSecondPeck", values.secondPeck) != ReadResult::Ok ||
      ReadProperty(tool, "CAM_DrillLastPeck", values.lastPeck) != ReadResult::Ok ||
      ReadProperty(tool, "CAM_DrillDwellAtBottom", values.dwellAtBottom) != ReadResult::Ok ||
      ReadProperty(tool, "CAM_DrillDwellAtTop", values.dwellAtTop) != ReadResult::Ok)
    return false;
  zPage_ = companion;
  // The limit is the clear plane minus the final bottom: planes at 5 and -20 allow pecks up to 25.
  // When the companion yields no levels, the previous limit stays in force.
  if (auto z = ReadClearAndBottom(zPage_)) peckLimit = rules::PeckLimit(z->first, z->second);
  return true;
}

void COSToolPathDrPage::OnSetActive() {
  // The Z levels may have changed on the other page since the last visit, so the limit is renewed
  // before anything is clamped to it.
  if (auto z = ReadClearAndBottom(zPage_)) peckLimit = rules::PeckLimit(z->first, z->second);
  // Typed text goes into the members before the clamp and the redraw; otherwise ShowMembers would
  // replace it with older values.
  if (Activated()) Exchange(true, nullptr);
  // If the limit drops from 25 to 10, an initial peck of 12 and a peck of 11 both become 10. A
  // last peck of 15 is kept, and CheckOnLeave then refuses it until the user lowers it.
  rules::ClampPecks(values, peckLimit);
  ShowMembers();
}

bool COSToolPathDrPage::CheckOnLeave() {
  // The check works on a copy, so a refused entry never gets into the members.
  rules::DrillValues typed = values;
  if (!first_->ReadValue(typed.firstPeck) || !second_->ReadValue(typed.secondPeck) ||
      !last_->ReadValue(typed.lastPeck) || !ExchangeLong(true, dwellBottom_, typed.dwellAtBottom) ||
      !ExchangeLong(true, dwellTop_, typed.dwellAtTop))
    return true;  // the exchange reports the field that is no number
  if (auto f = rules::CheckDrilling(typed, peckLimit)) {
    GuardScope guard(this);
    ShowRuleFailure(this, *f, ui::MB_ICONERROR);
    return false;
  }
  return true;
}

// The members are taken as they stand, with no further check of range or limit at this point.
void COSToolPathDrPage::SaveWrites(PropertyWrites& writes) {
  choices_.Write(writes, "CAM_DrillCicle", cycle, kDrillCycles);
  writes.Add("CAM_DrillFirstPeck", values.firstPeck);
  writes.Add("CAM_DrillSecondPeck", values.secondPeck);
  writes.Add("CAM_DrillLastPeck", values.lastPeck);
  writes.Add("CAM_DrillDwellAtBottom", values.dwellAtBottom);
  writes.Add("CAM_DrillDwellAtTop", values.dwellAtTop);
}

bool COSToolPathDrPage::Exchange(bool save, QWidget** failed) {
  // Records the failing control if the caller asked for it, and always answers false so that a
  // failure can be returned in one expression.
  auto fail = [&](QWidget* w) {
    if (failed) *failed = w;
    return false;
  };
  // The order of these calls decides which field is reported when several hold no number: dwell at
  // bottom, first peck, second peck, dwell at top, last peck. Values read before the failure stay
  // in the members.
  if (!ExchangeLong(save, dwellBottom_, values.dwellAtBottom)) return fail(dwellBottom_);
  if (!first_->Exchange(save, values.firstPeck)) return fail(first_);
  if (!second_->Exchange(save, values.secondPeck)) return fail(second_);
  ExchangeRadios(save, cycle_, cycle);
  if (!ExchangeLong(save, dwellTop_, values.dwellAtTop)) return fail(dwellTop_);
  if (!last_->Exchange(save, values.lastPeck)) return fail(last_);
  return true;
}

// ---------------------------------------------------------------- hole Feed / Speed

COSFeedSpeedDrPage::COSFeedSpeedDrPage() : COperationPage(3013, rules::msg::kFeedSpeedCaption, 0) {}

void COSFeedSpeedDrPage::BuildControls() {
  auto* grid = new QGridLayout(this);
  int row = 0;
  AddToolFeedSpeedRows(this, grid, row, toolFeed_, toolSpeed_);
  feed_ = MakeNumber(this, 243);
  AddRow(grid, row, this, "&Feed :", feed_, T(57450));
  speed_ = MakeNumber(this, 242);
  AddRow(grid, row, this, "&Speed :", speed_, "RPM");
  // The override fields exist hidden, without handlers: a factor is tool ÷ path only.
  speedFactor_ = MakeNumber(this, 294);
  // Both factor fields remain in the list that Exchange walks through, so they have to be created
  // even though the user never sees them.
  feedFactor_ = MakeNumber(this, 295);
  speedFactor_->hide();
  feedFactor_->hide();
  AddCalculatorButtons(this, grid, row, [this](bool show) { Calculate(show); });
  connect(feed_, &CNumericEdit::valueEdited, this, [this] { Typed(feed_); });
  connect(speed_, &CNumericEdit::valueEdited, this, [this] { Typed(speed_); });
}

// Runs on each edit of feed or speed. Text that is not yet a number, such as a lone minus sign, is
// left alone so the user can go on typing. A refused value brings the message and the old numbers
// back; an accepted one goes through the machine limits, and then the page is redrawn because the
// other value may have followed it.
void COSFeedSpeedDrPage::Typed(CNumericEdit* field) {
  if (Guarded()) return;
  double v = 0;
  if (!field->ReadValue(v)) return;
  const bool ok = field == feed_ ? model.FeedTyped(v) : model.SpeedTyped(v);
  if (!ok) {
    GuardScope guard(this);
    ShowNegative(this);
    return;
  }
  GuardScope guard(this);
  model.CheckLimits();
  // The field being typed in is left out of the redraw, so its text and cursor are not disturbed
  // in mid-entry.
  SkipScope skip(field);
  ShowMembers();
}

void COSFeedSpeedDrPage::Calculate(bool show) {
  double feed = 0, speed = 0;
  // A failed calculation ends the method only when `show` is true. With `show` false the code goes
  // on with feed and speed as the call left them, both starting from 0.
  if (!CalculateFeedSpeed(tool_, part_, show, feed, speed) && show) return;
  model.Recalculated(feed, speed);
  ShowMembers();
}

bool COSFeedSpeedDrPage::Load(const HostToolPtr& tool, COperationPage* companion) {
  general_ = companion;
  if (ReadProperty(tool, SpeedName(), model.speed) != ReadResult::Ok ||
      ReadProperty(tool, FeedName(), model.feed) != ReadResult::Ok)
    return false;
  // One flag gathers both factor reads. A factor that is absent makes the whole load fail, while
  // one that is 0 or negative only falls back to 1.
  bool ok = true;
  model.feedFactor = LoadedFactor(tool, "CAM_FeedFactor", ok);
  model.speedFactor = LoadedFactor(tool, "CAM_SpeedFactor", ok);
  int32_t number = 0;
  if (!ok || ReadProperty(tool, "ToolNumber", number) != ReadResult::Ok) return false;
  auto held = LookUpToolAndPart(number);
  tool_ = held.tool;
  part_ = held.part;
  // Needs the tool found just above. A tool without a positive pitch gives no coupling, and feed
  // and speed can then be typed independently of each other.
  model.threadsPerUnit = ThreadsPerUnitOf(tool_);
  if (auto g = ReadGeneral(general_)) {
    // Remembering the number lets OnSetActive tell a newly chosen tool from the stored one, so
    // that merely opening the page does not replace the stored feed and speed.
    knownTool_ = g->toolNumber;
    model.toolFeed = g->feed;
    model.toolSpeed = g->speed;
  }
  return true;
}

void COSFeedSpeedDrPage::OnSetActive() {
  if (auto g = ReadGeneral(general_)) {
    // The tool's own feed and speed are taken over only when the number differs from the last one
    // seen; otherwise a return to this page would throw away what the user typed.
    if (g->toolNumber != knownTool_) {
      knownTool_ = g->toolNumber;
      auto held = LookUpToolAndPart(g->toolNumber);
      tool_ = held.tool;
      part_ = held.part;
      // The coupling follows the tool now chosen.
      model.threadsPerUnit = ThreadsPerUnitOf(tool_);
      // The coupling has to be set before this call, since the model takes in the new tool's feed
      // and speed here and must not tie them together by the old tool's pitch.
      model.ToolChanged(ToolNumber(tool_, "Feed"), ToolNumber(tool_, "Speed"));
    }
  }
  model.UpdateFactors();
  ShowMembers();
}

void COSFeedSpeedDrPage::SaveWrites(PropertyWrites& writes) {
  writes.Add(SpeedName(), model.speed);
  writes.Add(FeedName(), model.feed);
  // The factors are worked out afresh from the values being written rather than copied from the
  // model. A tool feed of 200 with a path feed of 100 stores 2; a path feed of 0 stores 1 instead
  // of an infinite factor.
  writes.Add("CAM_FeedFactor", rules::SafeFactor(model.toolFeed, model.feed));
  writes.Add("CAM_SpeedFactor", rules::SafeFactor(model.toolSpeed, model.speed));
}

bool COSFeedSpeedDrPage::Exchange(bool save, QWidget** failed) {
  // The tool's feed and speed are for display. They are exchanged through local copies, so
  // whatever is read back from those two fields is dropped.
  double toolFeed = model.toolFeed, toolSpeed = model.toolSpeed;
  const bool ok = ExchangeNumbers(save, failed,
                                  {{toolFeed_, &toolFeed},
                                   {toolSpeed_, &toolSpeed},
                                   {feed_, &model.feed},
                                   {speed_, &model.speed},
                                   {speedFactor_, &model.speedFactor},
                                   {feedFactor_, &model.feedFactor}});
  // Saving has just read the hidden factor fields into the model, so the factors are brought back
  // in line with the feed and speed that were read along with them.
  if (save && ok) model.UpdateFactors();
  return ok;
}

// ---------------------------------------------------------------- tapping-head Feed / Speed

COSFeedSpeedTapHeadingPage::COSFeedSpeedTapHeadingPage()
    : COperationPage(218, rules::msg::kFeedSpeedCaption, 1048) {}

// Qt deletes child widgets in the base class destructor, when this class's own members are already
// gone. A handler still connected at that moment would run on a half-destroyed page.
COSFeedSpeedTapHeadingPage::~COSFeedSpeedTapHeadingPage() {
  // The insertion field loses the focus while the page is taken down: no check then.
  if (insertion_) QObject::disconnect(insertion_, &QLineEdit::editingFinished, this, nullptr);
}

void COSFeedSpeedTapHeadingPage::BuildControls() {
  auto* grid = new QGridLayout(this);
  int row = 0;
  AddToolFeedSpeedRows(this, grid, row, toolFeed_, toolSpeed_);
  insertion_ = MakeNumber(this, 244);
  AddRow(grid, row, this, "&Insertion Feed Rate :", insertion_, T(57450));
  ratio_ = MakeNumber(this, 246);
  ratio_->setReadOnly(true);
  AddRow(grid, row, this, "Retraction Ratio :", ratio_, {});
  retraction_ = MakeNumber(this, 245);
  retraction_->setReadOnly(true);
  AddRow(grid, row, this, "Re&traction Feed Rate :", retraction_, T(57450));
  speed_ = MakeNumber(this, 242);
  AddRow(grid, row, this, "&Speed :", speed_, "RPM");
  // These three are kept in no member and take no part in Exchange, so their content never reaches
  // the model.
  for (int id : {243, 294, 295}) {
    auto* hidden = MakeNumber(this, id);
    hidden->hide();
    hidden->setEnabled(false);
  }
  AddCalculatorButtons(this, grid, row, [this](bool show) { Calculate(show); });
  connect(insertion_, &CNumericEdit::valueEdited, this, [this] { Typed(insertion_); });
  connect(speed_, &CNumericEdit::valueEdited, this, [this] { Typed(speed_); });
  // The limits are checked when the entry is finished and not on each key: typing 1200 passes
  // through 1, 12 and 120, and none of these should be judged as the final feed.
  connect(insertion_, &QLineEdit::editingFinished, this, [this] { CheckInsertionFeed(); });
  insertion_->installEventFilter(this);
  retraction_->installEventFilter(this);
}

// Watches the insertion and retraction fields. Returning true swallows the key, so the line edit
// never sees Enter and sends no editingFinished for it; that is why the check is called directly.
// In the retraction field Enter simply does nothing.
bool COSFeedSpeedTapHeadingPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Enter checks the feeds instead of closing the sheet.
      if (watched == insertion_) CheckInsertionFeed();
      return true;
    }
  }
  return COperationPage::eventFilter(watched, event);
}

// Feed and speed take different paths. A speed is tested for a negative value here and renews its
// factor at once, while an insertion feed goes straight to the model and waits for editingFinished
// before the limits are applied.
void COSFeedSpeedTapHeadingPage::Typed(CNumericEdit* field) {
  if (Guarded()) return;
  double v = 0;
  if (!field->ReadValue(v)) return;
  if (field == speed_) {
    if (v < 0) {
      GuardScope guard(this);
      ShowNegative(this);
      return;
    }
    model.SpeedTyped(v);
    speedFactor = rules::SafeFactor(toolSpeed, model.speed);
  } else {
    model.FeedTyped(v);
  }
  {
    // The inner block ends the guard before the call below. CheckInsertionFeed returns at once
    // while the page is guarded, so with a wider scope a typed speed would never be held to the
    // limits.
    GuardScope guard(this);
    SkipScope skip(field);
    ShowMembers();
  }
  // A new speed can move the insertion feed with it, so the limits are applied right away here
  // instead of waiting for the feed field to lose the focus.
  if (field == speed_) CheckInsertionFeed();
}

void COSFeedSpeedTapHeadingPage::CheckInsertionFeed() {
  double v = 0;
  if (!insertion_->ReadValue(v) || Guarded()) return;
  // The model must hold what the fields show before the limits are applied to it. If a field is no
  // number the method gives up quietly.
  if (!Exchange(true, nullptr)) return;
  // A message box takes the focus from the insertion field, which makes Qt send editingFinished
  // and so call this method again; the guard ends that second call at its first line.
  GuardScope guard(this);
  model.CheckLimits();
  ShowMembers();
}

void COSFeedSpeedTapHeadingPage::Calculate(bool show) {
  double feed = 0, speed = 0;
  if (!CalculateFeedSpeed(tool_, part_, show, feed, speed) && show) return;
  model.Recalculated(feed, speed);
  // The factors are members of the page and not of the model here, so every change of feed or
  // speed has to renew them by hand.
  speedFactor = rules::SafeFactor(toolSpeed, model.speed);
  feedFactor = rules::SafeFactor(toolFeed, model.feed);
  ShowMembers();
}

bool COSFeedSpeedTapHeadingPage::Load(const HostToolPtr& tool, COperationPage* companion) {
  general_ = companion;
  // This value only proves that the feed property can be read. The feed the page works with comes
  // from the insertion property below.
  double feed = 0;
  if (ReadProperty(tool, SpeedName(), model.speed) != ReadResult::Ok ||
      ReadProperty(tool, FeedName(), feed) != ReadResult::Ok)
    return false;
  bool ok = true;
  feedFactor = LoadedFactor(tool, "CAM_FeedFactor", ok);
  speedFactor = LoadedFactor(tool, "CAM_SpeedFactor", ok);
  const double insertion = LoadedFactor(tool, "CAM_TapHeadInsertionFeed", ok);
  // The result is dropped on purpose of the check alone: a missing retraction property clears `ok`
  // and fails the load, but its number is not used.
  LoadedFactor(tool, "CAM_TapHeadRetractionFeed", ok);
  int32_t number = 0;
  if (!ok || ReadProperty(tool, "ToolNumber", number) != ReadResult::Ok) return false;
  auto held = LookUpToolAndPart(number);
  tool_ = held.tool;
  part_ = held.part;
  // The tool goes in first because the model needs the head's ratio before it can derive a
  // retraction feed from the insertion feed.
  model.LoadTool(taps::TapToolOf(tool_), {}, taps::DrawingUnitName());
  // The stored values as they are; the retraction follows the head's ratio.
  model.Load(model.speed, insertion, 0);
  if (auto g = ReadGeneral(general_)) {
    knownTool_ = g->toolNumber;
    toolFeed = g->feed;
    toolSpeed = g->speed;
  }
  return true;
}

void COSFeedSpeedTapHeadingPage::OnSetActive() {
  if (auto g = ReadGeneral(general_)) {
    if (g->toolNumber != knownTool_) {
      knownTool_ = g->toolNumber;
      auto held = LookUpToolAndPart(g->toolNumber);
      tool_ = held.tool;
      part_ = held.part;
      model.ToolChanged(taps::TapToolOf(tool_), {}, taps::DrawingUnitName());
    }
    // The tool's feed and speed are renewed on every visit, even with the same tool, and the
    // factors below depend on them, so they are computed last.
    toolFeed = g->feed;
    toolSpeed = g->speed;
  }
  feedFactor = rules::SafeFactor(toolFeed, model.feed);
  speedFactor = rules::SafeFactor(toolSpeed, model.speed);
  ShowMembers();
}

void COSFeedSpeedTapHeadingPage::SaveWrites(PropertyWrites& writes) {
  writes.Add(SpeedName(), model.speed);
  // The insertion feed is written under two names, as the operation's feed and as the head's
  // insertion feed, and both must come from the same member to stay equal.
  writes.Add(FeedName(), model.feed);
  writes.Add("CAM_FeedFactor", rules::SafeFactor(toolFeed, model.feed));
  writes.Add("CAM_SpeedFactor", rules::SafeFactor(toolSpeed, model.speed));
  writes.Add("CAM_TapHeadInsertionFeed", model.feed);
  writes.Add("CAM_TapHeadRetractionFeed", model.retraction);
}

bool COSFeedSpeedTapHeadingPage::Exchange(bool save, QWidget** failed) {
  // All four are copies for the read-only fields. On saving, only the insertion feed and the speed
  // reach the model directly.
  double shownFeed = toolFeed, shownSpeed = toolSpeed, ratio = model.ratio,
         retraction = model.retraction;
  const bool ok = ExchangeNumbers(save, failed,
                                  {{toolFeed_, &shownFeed},
                                   {toolSpeed_, &shownSpeed},
                                   {retraction_, &retraction},
                                   {ratio_, &ratio},
                                   {insertion_, &model.feed},
                                   {speed_, &model.speed}});
  // The retraction feed is the head's: insertion × ratio whatever the field shows.
  if (save && ok) model.retraction = model.feed * model.ratio;
  return ok;
}

// ---------------------------------------------------------------- thread-milling Tool Path

COSToolPathThreadPage::COSToolPathThreadPage()
    : COperationPage(3034, rules::msg::kToolPathCaption, 1009) {}

void COSToolPathThreadPage::BuildControls() {
  auto* grid = new QGridLayout(this);
  int row = 0;
  grid->addWidget(new QLabel("Thread Cycle :", this), row, 0);
  hand_ = RadioRow(this, grid, row, 257, {"&Left-Handled", "&Right-Handled"});
  grid->addWidget(new QLabel("Type :", this), row, 0);
  type_ = RadioRow(this, grid, row, 259, {"&Internal", "E&xternal"});
  spindle_ = RadioRow(this, grid, row, 262, {"&Normal", "&Reverse"});
  // The rotation buttons are hidden but still exchanged and saved, so the loaded choice is carried
  // through to the store without the user seeing it.
  for (auto* r : spindle_) r->hide();
  diameter_ = MakeNumber(this, 337);
  AddRow(grid, row, this, "Thread Diameter :", diameter_, T(57448));
  pitch_ = AddPitchRow(this, grid, row, pitchUnit_);
}

bool COSToolPathThreadPage::Load(const HostToolPtr& tool, COperationPage* companion) {
  if (ReadProperty(tool, "CAM_MillThreadDiameter", diameter) != ReadResult::Ok ||
      ReadProperty(tool, "CAM_MillThreadPitch", pitch) != ReadResult::Ok)
    return false;
  // Mind the names: the "Direction" property holds internal or external, which is `type` here,
  // while left or right is kept under "Hand". SaveWrites uses the same pairing, so the two must be
  // changed together.
  if (!choices_.Read(tool, "CAM_MillThreadDirection", type, kThreadTypes) ||
      !choices_.Read(tool, "CAM_MillThreadHand", hand, kThreadHands) ||
      !choices_.Read(tool, "CAM_MillThreadSpindleRotation", spindle, kMillRotation))
    return false;
  general_ = companion;
  return true;
}

// Answers false when the tool is not found and then leaves range, label and pitch as they were.
// The bounds stay in the tool's own unit, and the label is changed to say which unit that is.
bool COSToolPathThreadPage::ReadToolPitchRange(int32_t toolNumber) {
  auto r = rules::ReadToolPitchRange(toolNumber);
  if (!r) return false;
  range = *r;
  if (pitchUnit_)
    pitchUnit_->setText(QString::fromStdString(rules::ThreadMillPitchLabel(range.measure)));
  // A pitch outside the range always goes to the minimum, even from above: with a range of 2 to 4,
  // both 1.5 and 5 become 2.
  pitch = rules::ClampPitch(pitch, range);
  return true;
}

void COSToolPathThreadPage::OnSetActive() {
  if (Activated()) Exchange(true, nullptr);
  if (auto g = ReadGeneral(general_); g && g->toolNumber != 0 && g->toolNumber != lastTool_) {
    // The number is noted before the lookup, so a tool that cannot be found is not looked up again
    // on every visit. Number 0 counts as no tool and keeps the current range.
    lastTool_ = g->toolNumber;
    ReadToolPitchRange(g->toolNumber);
  }
  ShowMembers();
}

bool COSToolPathThreadPage::CheckOnLeave() {
  double typed = 0;
  if (!pitch_->ReadValue(typed)) return true;
  // With a tool range the pitch must lie within it, bounds included; without one it only has to be
  // above 0. The diameter is not tested here.
  if (auto f = rules::CheckThreadMillPitch(typed, range)) {
    GuardScope guard(this);
    ShowRuleFailure(this, *f, ui::MB_ICONERROR);
    return false;
  }
  return true;
}

void COSToolPathThreadPage::SaveWrites(PropertyWrites& writes) {
  writes.Add("CAM_MillThreadDiameter", diameter);
  writes.Add("CAM_MillThreadPitch", pitch);
  choices_.Write(writes, "CAM_MillThreadHand", hand, kThreadHands);
  choices_.Write(writes, "CAM_MillThreadDirection", type, kThreadTypes);
  choices_.Write(writes, "CAM_MillThreadSpindleRotation", spindle, kMillRotation);
}

bool COSToolPathThreadPage::Exchange(bool save, QWidget** failed) {
  // The radio groups go first because they cannot fail; a pitch that is no number therefore does
  // not lose a changed choice.
  ExchangeRadios(save, hand_, hand);
  ExchangeRadios(save, type_, type);
  ExchangeRadios(save, spindle_, spindle);
  return ExchangeNumbers(save, failed, {{diameter_, &diameter}, {pitch_, &pitch}});
}

// ---------------------------------------------------------------- lathe Feed / Speed

COSFeedSpeedTurningPage::COSFeedSpeedTurningPage(bool semiHidden, bool finishHidden)
    : COperationPage(3039, rules::msg::kFeedSpeedCaption, 0),
      semiHidden_(semiHidden),
      finishHidden_(finishHidden) {}

void COSFeedSpeedTurningPage::BuildControls() {
  auto* grid = new QGridLayout(this);
  int row = 0;
  AddToolFeedSpeedRows(this, grid, row, toolFeed_, toolSpeed_);
  struct Row {
    // A reference to the page's own pointer, so that creating the control through this table also
    // fills the matching member, such as feed_ or semiFeed_.
    CNumericEdit*& field;
    double* member;
    int id, labelId;
    const char* label;
    bool hidden;
  };
  Row rows[] = {{feed_, &feeds.feed, 243, 0, "Feed:", false},
                {speed_, &feeds.speed, 242, 0, "Speed:", false},
                {semiFeed_, &feeds.semiFeed, 241, 383, "Semi-Finish Feed:", semiHidden_},
                {semiSpeed_, &feeds.semiSpeed, 100, 384, "Semi-Finish Speed:", semiHidden_},
                {finishFeed_, &feeds.finishFeed, 246, 385, "Finish Feed:", finishHidden_},
                {finishSpeed_, &feeds.finishSpeed, 101, 386, "Finish Speed:", finishHidden_}};
  for (auto& r : rows) {
    // Hidden rows get their controls too, because Exchange goes through all of them.
    r.field = MakeNumber(this, r.id);
    QLabel* label = r.labelId ? MakeLabel(this, r.labelId, r.label) : new QLabel(r.label, this);
    grid->addWidget(label, row, 0);
    grid->addWidget(r.field, row++, 1);
    if (r.hidden) {
      label->hide();
      r.field->hide();
    }
    // The handler outlives this function, while the table and `r` do not. The two pointers are
    // copied into locals so that the lambda captures them by value and not a reference to a dead
    // row.
    CNumericEdit* field = r.field;
    double* member = r.member;
    connect(field, &CNumericEdit::valueEdited, this,
            [this, field, member] { Typed(field, member); });
  }
  AddCalculatorButtons(this, grid, row, [this](bool show) { Calculate(show); });
}

void COSFeedSpeedTurningPage::Typed(CNumericEdit* field, double* member) {
  // Once the user has edited the path feed or speed, these flags keep OnSetActive from replacing
  // the feeds and speeds with those of a newly chosen tool.
  if (field == feed_) typedFeed_ = true;
  if (field == speed_) typedSpeed_ = true;
  if (Guarded()) return;
  double v = 0;
  if (!field->ReadValue(v)) return;
  GuardScope guard(this);
  if (v < 0) {
    ShowNegative(this);
    return;
  }
  *member = v;
  // The same machine limits as the lathe panels, on the pairs this sheet shows.
  rules::CheckLatheFeeds(feeds, semiHidden_, finishHidden_);
  // If 5000 is typed and the limit lowers the member to 3000, the two differ and the field is
  // redrawn with 3000. If the value was accepted as typed, the field is skipped and the cursor
  // stays put.
  SkipScope skip(*member == v ? field : nullptr);
  ShowMembers();
}

void COSFeedSpeedTurningPage::Calculate(bool show) {
  double feed = 0, speed = 0;
  if (!CalculateFeedSpeed(tool_, part_, show, feed, speed) && show) return;
  // Only the path pair takes the calculated values; the semi-finish and finish pairs stay as they
  // are.
  feeds.feed = feed;
  feeds.speed = speed;
  ShowMembers();
}

bool COSFeedSpeedTurningPage::Load(const HostToolPtr& tool, COperationPage* companion) {
  general_ = companion;
  if (auto g = ReadGeneral(general_)) {
    knownTool_ = g->toolNumber;
    toolFeed = g->feed;
    toolSpeed = g->speed;
  }
  // A tool without cutting data leaves the feeds and speeds empty: they show empty, and
  // stay so unless the user types a value (the engine then keeps its own).
  if (!ReadOrNoValue(tool, SpeedName(), feeds.speed) ||
      !ReadOrNoValue(tool, FeedName(), feeds.feed))
    return false;
  // A hidden pair is not read, and SaveWrites leaves it out as well, so an operation that lacks
  // these properties can still be loaded and none are added to it.
  if (!semiHidden_ && (!ReadOrNoValue(tool, "CAM_TurningSemiFinishSpeed", feeds.semiSpeed) ||
                       !ReadOrNoValue(tool, "CAM_TurningSemiFinishFeed", feeds.semiFeed)))
    return false;
  if (!finishHidden_ && (!ReadOrNoValue(tool, "CAM_TurningFinishSpeed", feeds.finishSpeed) ||
                         !ReadOrNoValue(tool, "CAM_TurningFinishFeed", feeds.finishFeed)))
    return false;
  int32_t number = 0;
  if (ReadProperty(tool, "ToolNumber", number) != ReadResult::Ok) return false;
  auto held = LookUpToolAndPart(number);
  tool_ = held.tool;
  part_ = held.part;
  return true;
}

void COSFeedSpeedTurningPage::OnSetActive() {
  // Reads the fields first, so a value that was typed but not yet exchanged survives the redraw at
  // the end.
  if (Activated()) Exchange(true, nullptr);
  if (auto g = ReadGeneral(general_)) {
    if (g->toolNumber != knownTool_) {
      knownTool_ = g->toolNumber;
      auto held = LookUpToolAndPart(g->toolNumber);
      // If the new number leads to no tool, the former tool, part and values all stay.
      if (held.tool) {
        tool_ = held.tool;
        part_ = held.part;
        toolFeed = ToolNumber(tool_, "Feed");
        toolSpeed = ToolNumber(tool_, "Speed");
        // The new tool's values go into all three pairs, but only while neither the path feed nor
        // the path speed has been edited. One edit is enough to keep all six values.
        if (!typedFeed_ && !typedSpeed_) {
          feeds.feed = feeds.semiFeed = feeds.finishFeed = toolFeed;
          feeds.speed = feeds.semiSpeed = feeds.finishSpeed = toolSpeed;
        }
      }
    }
  }
  ShowMembers();
}

void COSFeedSpeedTurningPage::SaveWrites(PropertyWrites& writes) {
  writes.Add(SpeedName(), feeds.speed);
  writes.Add(FeedName(), feeds.feed);
  if (!semiHidden_) {
    writes.Add("CAM_TurningSemiFinishSpeed", feeds.semiSpeed);
    writes.Add("CAM_TurningSemiFinishFeed", feeds.semiFeed);
  }
  if (!finishHidden_) {
    writes.Add("CAM_TurningFinishSpeed", feeds.finishSpeed);
    writes.Add("CAM_TurningFinishFeed", feeds.finishFeed);
  }
}

bool COSFeedSpeedTurningPage::Exchange(bool save, QWidget** failed) {
  double shownFeed = toolFeed, shownSpeed = toolSpeed;
  return ExchangeNumbers(save, failed,
                         {{toolFeed_, &shownFeed},
                          {toolSpeed_, &shownSpeed},
                          {feed_, &feeds.feed},
                          {speed_, &feeds.speed},
                          {semiFeed_, &feeds.semiFeed},
                          {semiSpeed_, &feeds.semiSpeed},
                          {finishFeed_, &feeds.finishFeed},
                          {finishSpeed_, &feeds.finishSpeed}});
}

// ---------------------------------------------------------------- turning Tool Path

COSToolPathTurningPage::COSToolPathTurningPage(bool grooving)
    : COperationPage(3036, rules::msg::kToolPathCaption, 1006), grooving_(grooving) {}

void COSToolPathTurningPage::BuildControls() {
  auto* grid = new QGridLayout(this);
  int row = 0;
  grid->addWidget(new QLabel("Offset :", this), row++, 0);
  semi_ = MakeNumber(this, 363);
  auto* semiLabel = MakeLabel(this, 381, "&Semi-Finish:");
  auto* semiUnit = MakeLabel(this, 382, T(57448));
  grid->addWidget(semiLabel, row, 0);
  grid->addWidget(semi_, row, 1);
  grid->addWidget(semiUnit, row++, 2);
  // The semi-finish controls exist in a grooving sheet too, but they are hidden, and Load,
  // SaveWrites and Exchange each leave the value out.
  if (grooving_) {
    semiLabel->hide();
    semi_->hide();
    semiUnit->hide();
  }
  finish_ = MakeNumber(this, 364);
  AddRow(grid, row, this, "&Finish:", finish_, T(57448));
  grid->addWidget(new QLabel("Trajectory Type :", this), row, 0);
  trajectory_ = RadioRow(this, grid, row, 259, {"&Turn", "F&ace"});
}

bool COSToolPathTurningPage::Load(const HostToolPtr& tool, COperationPage* companion) {
  if (!grooving_ &&
      ReadProperty(tool, "CAM_TurningSemiFinishThickness", semiThickness) != ReadResult::Ok)
    return false;
  if (ReadProperty(tool, "CAM_TurningFinishThickness", finishThickness) != ReadResult::Ok)
    return false;
  std::string text;
  if (ReadProperty(tool, "CAM_TurningTrajectoryType", text) != ReadResult::Ok) return false;
  // A text that is not in the table is no error; the trajectory keeps the value it had.
  if (const int i = TextToIndex(text, kTrajectoryTypes); i >= 0) trajectory = i;
  general_ = companion;
  return true;
}

void COSToolPathTurningPage::OnSetActive() {
  if (Activated()) Exchange(true, nullptr);
  auto g = ReadGeneral(general_);
  const int32_t n = g ? g->toolNumber : 0;
  // The first visit shows the stored thicknesses; a tool chosen after it brings its own.
  if (!seen_) {
    seen_ = true;
    lastTool_ = n;
  } else if (n != 0 && n != lastTool_) {
    lastTool_ = n;
    auto tool = LookUpToolAndPart(n).tool;
    if (tool) {
      // The current thickness is handed over as the fallback for a tool that has no offset of its
      // own.
      semiThickness = ToolNumber(tool, "CAM_ToolRoughOffset", semiThickness);
      finishThickness = ToolNumber(tool, "CAM_ToolFinishOffset", finishThickness);
    }
  }
  ShowMembers();
}

void COSToolPathTurningPage::SaveWrites(PropertyWrites& writes) {
  if (!grooving_) writes.Add("CAM_TurningSemiFinishThickness", semiThickness);
  writes.Add("CAM_TurningFinishThickness", finishThickness);
  // The range test keeps the table access in bounds; an index other than 0 or 1 is written as the
  // first entry.
  writes.Add("CAM_TurningTrajectoryType",
             kTrajectoryTypes[trajectory >= 0 && trajectory < 2 ? trajectory : 0]);
}

bool COSToolPathTurningPage::Exchange(bool save, QWidget** failed) {
  ExchangeRadios(save, trajectory_, trajectory);
  // In a grooving sheet a null stands in for the semi-finish field, and ExchangeNumbers passes
  // over it.
  return ExchangeNumbers(
      save, failed, {{grooving_ ? nullptr : semi_, &semiThickness}, {finish_, &finishThickness}});
}

// ---------------------------------------------------------------- lathe threading Tool Path

COSToolPathLatheThreadingPage::COSToolPathLatheThreadingPage()
    : COperationPage(3047, rules::msg::kToolPathCaption, 1059) {}

void COSToolPathLatheThreadingPage::BuildControls() {
  auto* grid = new QGridLayout(this);
  int row = 0;
  grid->addWidget(new QLabel("Threading &Cycle :", this), row, 0);
  g76_ = MakeRadio(this, 390, "G&76");
  // There is only one cycle, so the button just shows whether the stored cycle is G76 and cannot
  // be clicked.
  g76_->setEnabled(false);
  grid->addWidget(g76_, row++, 1);
  const auto rows = AddLatheThreadRows(this, grid, row, "(in)");
  pitch_ = rows.pitch;
  pitchUnit_ = rows.pitchUnit;
  depth_ = rows.depth;
  firstPass_ = rows.firstPass;
  starts_ = rows.starts;
  auto list = [&](int id, const char* label, const QStringList& items) {
    auto* c = MakeCombo(this, id);
    c->addItems(items);
    // Qt selects the first item as soon as items are added to an empty list. Setting -1 undoes
    // that, so an unknown stored value shows as no choice instead of as the first item.
    c->setCurrentIndex(-1);
    AddRow(grid, row, this, label, c, {});
    return c;
  };
  pullOut_ = list(346, "Pull Out :", {"Straight", "Gradual"});
  infeed_ = list(347, "Infeed :", {"P1", "P2", "P3", "P4"});
  hand_ = list(312, "Thread Direction :", {"Left Hand", "Right Hand"});
  spindle_ = list(340, "Spindle Rotation :", {"Normal", "Reverse"});
}

bool COSToolPathLatheThreadingPage::Load(const HostToolPtr& tool, COperationPage* companion) {
  static const std::vector<std::string> kG76 = {"G76"};
  if (!choices_.Read(tool, "CAM_LatheThreadCycle", cycle, kG76)) return false;
  int32_t stored = 0;
  if (ReadProperty(tool, "CAM_LatheThreadPitch", values.pitch) != ReadResult::Ok ||
      ReadProperty(tool, "CAM_LatheThreadDepth", values.depth) != ReadResult::Ok ||
      ReadProperty(tool, "CAM_LatheDepthFirstPass", values.firstPass) != ReadResult::Ok ||
      ReadProperty(tool, "CAM_LatheThreadPullOut", pullOut) != ReadResult::Ok ||
      ReadProperty(tool, "CAM_LatheThreadInfeed", stored) != ReadResult::Ok)
    return false;
  // The store counts infeeds from 1 and the list from 0: a stored 3 selects index 2, "P3". A
  // number outside 1 to 4 has no list entry, so it is set aside and SaveWrites can return it
  // unchanged.
  if (stored >= 1 && stored <= 4)
    infeed = stored - 1;
  else
    storedInfeed_ = stored;
  if (!choices_.Read(tool, "CAM_LatheThreadHand", hand, kLatheHands) ||
      !choices_.Read(tool, "CAM_LatheThreadSpindleRotation", spindle, kLatheRotation) ||
      ReadProperty(tool, "CAM_LatheThreadStartNumber", values.starts) != ReadResult::Ok)
    return false;
  general_ = companion;
  return true;
}

void COSToolPathLatheThreadingPage::OnSetActive() {
  if (Activated()) Exchange(true, nullptr);
  if (auto g = ReadGeneral(general_); g && g->toolNumber != 0 && g->toolNumber != lastTool_) {
    lastTool_ = g->toolNumber;
    // The bounds are converted to the unit the label shows, because the typed pitch is in that
    // unit. For a millimetre tool with a range of 1 to 3 and an inch label they become about 0.039
    // and 0.118. Without a label, inches are assumed.
    const std::string label = pitchUnit_ ? pitchUnit_->text().toStdString() : std::string("in");
    if (auto r = rules::ReadToolPitchRange(g->toolNumber, label)) {
      range = *r;
      values.pitch = rules::ClampPitch(values.pitch, range);
    }
  }
  ShowMembers();
}

bool COSToolPathLatheThreadingPage::CheckOnLeave() {
  rules::LatheThreadValues typed = values;
  if (!pitch_->ReadValue(typed.pitch) || !depth_->ReadValue(typed.depth) ||
      !firstPass_->ReadValue(typed.firstPass) || !ExchangeLong(true, starts_, typed.starts))
    return true;  // the exchange reports it
  // The page's order of rules applies: starts, pitch above 0, range, depth, first pass. The first
  // two only move the focus, so leaving can be refused without any message.
  if (auto f = rules::CheckLatheThread(typed, range, rules::Editor::Page)) {
    GuardScope guard(this);
    ShowRuleFailure(this, *f, ui::MB_ICONERROR);
    return false;
  }
  return true;
}

void COSToolPathLatheThreadingPage::SaveWrites(PropertyWrites& writes) {
  static const std::vector<std::string> kG76 = {"G76"};
  choices_.Write(writes, "CAM_LatheThreadCycle", cycle, kG76);
  writes.Add("CAM_LatheThreadPitch", values.pitch);
  writes.Add("CAM_LatheThreadDepth", values.depth);
  writes.Add("CAM_LatheDepthFirstPass", values.firstPass);
  choices_.Write(writes, "CAM_LatheThreadHand", hand, kLatheHands);
  choices_.Write(writes, "CAM_LatheThreadSpindleRotation", spindle, kLatheRotation);
  // Only the exact text "Straight" is kept; any other content is written as "Gradual".
  writes.Add("CAM_LatheThreadPullOut",
             pullOut == "Straight" ? std::string("Straight") : std::string("Gradual"));
  // A choice in the list wins and is turned back to counting from 1. With no choice made, the
  // number set aside at load is written, and if there is none the property is left out.
  if (infeed >= 0)
    writes.Add("CAM_LatheThreadInfeed", static_cast<int32_t>(infeed + 1));
  else if (storedInfeed_)
    writes.Add("CAM_LatheThreadInfeed", *storedInfeed_);
  writes.Add("CAM_LatheThreadStartNumber", values.starts);
}

bool COSToolPathLatheThreadingPage::Exchange(bool save, QWidget** failed) {
  if (save) {
    if (g76_->isChecked()) cycle = 0;
    // No selection has the index -1 and therefore counts as "Gradual".
    pullOut = pullOut_->currentIndex() == 0 ? "Straight" : "Gradual";
  } else {
    g76_->setChecked(cycle == 0);
    pullOut_->setCurrentIndex(pullOut == "Straight" ? 0 : 1);
  }
  // The three lists share one rule: on saving, a list with nothing selected leaves its index
  // alone, so an unknown stored choice is not turned into a real one merely by visiting the page.
  for (auto [list, index] :
       {std::pair{infeed_, &infeed}, std::pair{hand_, &hand}, std::pair{spindle_, &spindle}}) {
    if (save) {
      if (list->currentIndex() >= 0) *index = list->currentIndex();
    } else {
      ExchangeListIndex(false, list, *index);
    }
  }
  if (!ExchangeNumbers(
          save, failed,
          {{pitch_, &values.pitch}, {depth_, &values.depth}, {firstPass_, &values.firstPass}}))
    return false;
  // The starts are a whole number and go through their own exchange, which does not fill in
  // `failed`; it is set here so the caller can find the field.
  if (!ExchangeLong(save, starts_, values.starts)) {
    if (failed) *failed = starts_;
    return false;
  }
  return true;
}

}  // namespace opdialogs
