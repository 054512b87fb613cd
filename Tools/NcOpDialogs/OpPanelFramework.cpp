/*
 * Carries operation parameters between the host tool object, the parameter members and the
 * controls of panels and pages. A load runs property, member, control; a save runs back through
 * the field checks into a PropertyWrites list, which Commit applies only when every name in it
 * exists. A panel edit is read into the members just long enough to compare and notify, then the
 * members are restored, so typed values wait in the controls for Apply. The guard flag keeps the
 * code's own control updates from counting as edits. Controls are built on first use, because
 * building calls into the derived class.
 */
#include "OpPanelFramework.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QGridLayout>
#include <QLayout>
#include <QMetaObject>
#include <QShowEvent>
#include <algorithm>
#include <cmath>

#include "Controls.h"
#include "HelpRouting.h"
#include "NcOpDialogs.h"
#include "OpDialogsTexts.h"
#include "OpPanelTexts.h"
#include "OperationPictures.h"
#include "PageControls.h"
#include "TryConvert.h"

namespace opdialogs {

namespace {

// Empty until SetPropertyWriteObserver fills it, so Commit tests it before each call.
std::function<void(const std::string&, const com::Variant&)>& WriteObserver() {
  static std::function<void(const std::string&, const com::Variant&)> observer;
  return observer;
}

FeedSpeedCalculation& Calculation() {
  static FeedSpeedCalculation calc;
  return calc;
}

// The innermost living watch, or null when nobody listens; the watches' constructors and
// destructors move it.
UnreadPropertyWatch*& CurrentWatch() {
  static UnreadPropertyWatch* watch = nullptr;
  return watch;
}

// Records a failure and hands the result back, so a reader can do both in its return statement. An
// Ok leaves an earlier note standing.
ReadResult Noted(std::string_view name, ReadResult result) {
  if (result != ReadResult::Ok) UnreadPropertyWatch::Note(name, result);
  return result;
}

// The value is assigned only after the conversion has returned, so on each failure the caller's
// member keeps what it held. The order of the tests decides the answer: a null tool or unknown
// name is Missing, a property without a value is Empty, and only a conversion that throws is
// Mismatch.
template <class T, class Convert>
ReadResult ReadAs(const HostToolPtr& tool, std::string_view name, T& value, Convert convert) {
  if (!tool) return Noted(name, ReadResult::Missing);
  auto item = tool->Properties().Find(name);
  if (!item) return Noted(name, ReadResult::Missing);
  const com::Variant& v = item->Value();
  if (v.IsEmpty()) return Noted(name, ReadResult::Empty);
  try {
    value = convert(v);
    return ReadResult::Ok;
  } catch (const std::exception&) {
    return Noted(name, ReadResult::Mismatch);
  }
}

// The empty case is settled here without going through ReadAs, so it is not noted as an unread
// property. A null tool or missing name is not "empty": it falls through to ReadProperty, which
// notes it and returns false.
template <class T>
bool ReadOrNoValueAs(const HostToolPtr& tool, std::string_view name, T& value, bool* empty,
                     T noValue) {
  auto item = tool ? tool->Properties().Find(name) : nullptr;
  const bool none = item && item->Value().IsEmpty();
  if (empty) *empty = none;
  if (!none) return ReadProperty(tool, name, value) == ReadResult::Ok;
  value = std::move(noValue);
  return true;
}

}  // namespace

// Registers on every call because texts are asked for early: COperationPage looks up its caption
// in its initialiser list, before a constructor body could register anything.
QString T(int32_t id) {
  RegisterPanelTexts();
  return QString::fromStdString(Text(id));
}

std::string SpeedName() {
  return T(str::kSpeedName).toStdString();
}
std::string FeedName() {
  return T(str::kFeedName).toStdString();
}

// ---------------------------------------------------------------- properties

ReadResult ReadProperty(const HostToolPtr& tool, std::string_view name, double& value) {
  return ReadAs(tool, name, value, [](const com::Variant& v) {
    const double d = v.ToDouble();
    // Caught in ReadAs, which turns it into Mismatch; a NaN or infinity so never reaches a member.
    if (!std::isfinite(d)) throw std::runtime_error("not finite");
    return d;
  });
}

ReadResult ReadProperty(const HostToolPtr& tool, std::string_view name, int32_t& value) {
  return ReadAs(tool, name, value, [](const com::Variant& v) { return v.ToI4(); });
}

ReadResult ReadProperty(const HostToolPtr& tool, std::string_view name, std::string& value) {
  return ReadAs(tool, name, value, [](const com::Variant& v) { return v.ToString(); });
}

bool ReadOrNoValue(const HostToolPtr& tool, std::string_view name, double& value, bool* empty) {
  return ReadOrNoValueAs(tool, name, value, empty, kNoValue);
}

bool ReadOrNoValue(const HostToolPtr& tool, std::string_view name, std::string& value,
                   bool* empty) {
  return ReadOrNoValueAs(tool, name, value, empty, std::string());
}

// Watches nest like a stack: each remembers the one it covers and the destructor puts that one
// back, so they must end in the reverse order of their creation.
UnreadPropertyWatch::UnreadPropertyWatch() : outer_(CurrentWatch()) {
  CurrentWatch() = this;
}

UnreadPropertyWatch::~UnreadPropertyWatch() {
  CurrentWatch() = outer_;
}

// Only the innermost watch hears the failure, and a later one overwrites an earlier one.
void UnreadPropertyWatch::Note(std::string_view name, ReadResult result) {
  if (UnreadPropertyWatch* watch = CurrentWatch()) {
    watch->name_ = std::string(name);
    watch->result_ = result;
  }
}

bool HasProperty(const HostToolPtr& tool, std::string_view name) {
  return tool && tool->Properties().Find(name) != nullptr;
}

void PropertyWrites::AddNoValue(std::string name) {
  writes_.emplace_back(std::move(name), com::Variant());
}

// Names match without regard to case but over their whole length, since the four-iterator
// std::equal refuses unequal lengths: "feed" drops "Feed" but not "ZFeed".
void PropertyWrites::Skip(const std::vector<std::string>& names) {
  std::erase_if(writes_, [&](const auto& w) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) {
      return std::equal(n.begin(), n.end(), w.first.begin(), w.first.end(),
                        [](char a, char b) { return std::tolower(a) == std::tolower(b); });
    });
  });
}

// The first pass only looks, so a missing name is found before anything has been written. With a
// null tool the first listed name is reported missing, while an empty list succeeds even then. A
// name added twice is written twice, and the later value stays.
bool PropertyWrites::Commit(const HostToolPtr& tool, std::string* missing) const {
  for (const auto& [name, value] : writes_) {
    if (!HasProperty(tool, name)) {
      if (missing) *missing = name;
      return false;
    }
  }
  for (const auto& [name, value] : writes_) {
    tool->Properties().Find(name)->SetValue(value);
    if (WriteObserver()) WriteObserver()(name, value);
  }
  return true;
}

void ReportMissingProperty(const std::string& name) {
  ShowMessage(FormatResString(str::kMissingProperty, name.c_str()),
              ui::MB_OK | ui::MB_ICONEXCLAMATION);
}

void SetPropertyWriteObserver(std::function<void(const std::string&, const com::Variant&)> f) {
  WriteObserver() = std::move(f);
}

// For example 6 and 4 give 1.5, 6 and 0 give 1.0, and 1e300 over 1e-300 overflows to infinity and
// also gives 1.0.
double SafeFactor(double numerator, double divisor) {
  if (divisor == 0) return 1.0;
  const double f = numerator / divisor;
  return std::isfinite(f) ? f : 1.0;
}

int TextToIndex(const std::string& text, const std::vector<std::string>& choices) {
  auto it = std::find(choices.begin(), choices.end(), text);
  return it == choices.end() ? -1 : static_cast<int>(it - choices.begin());
}

// A text that matches no choice still counts as read: it returns true, leaves the index alone and
// keeps the text for Write. The old entry is dropped first, so a second load cannot leave a stale
// text behind. After a failed read nothing is kept; the panel then lists the name as unread and
// its save skips it.
bool StoredChoices::Read(const HostToolPtr& tool, std::string_view name, int& index,
                         const std::vector<std::string>& choices) {
  std::erase_if(unknown_, [&](const auto& u) { return u.first == name; });
  std::string text;
  if (ReadProperty(tool, name, text) != ReadResult::Ok) return false;
  const int found = TextToIndex(text, choices);
  if (found >= 0)
    index = found;
  else
    unknown_.emplace_back(std::string(name), text);
  return true;
}

void StoredChoices::Write(PropertyWrites& writes, const std::string& name, int index,
                          const std::vector<std::string>& choices) const {
  // A valid index wins over a remembered text, so picking an item replaces an unknown stored text;
  // -1 falls through to that text.
  if (index >= 0 && index < static_cast<int>(choices.size())) {
    writes.Add(name, choices[index]);
    return;
  }
  for (const auto& [n, text] : unknown_)
    if (n == name) {
      writes.Add(name, text);
      return;
    }
  // Nothing picked and nothing remembered: the property is written as an empty text, not left out.
  writes.Add(name, std::string());
}

// ---------------------------------------------------------------- feed and speed

void SetFeedSpeedCalculation(FeedSpeedCalculation calc) {
  Calculation() = std::move(calc);
}

// A function that was set replaces the calculator completely, its result included. The power the
// calculator also yields is dropped.
bool CalculateFeedSpeed(const ToolPtr& tool, const PartPtr& part, bool show, double& feed,
                        double& speed) {
  if (Calculation()) return Calculation()(tool, part, show, feed, speed);
  double power = 0;
  return CalcFeedSpeedForPart(tool, part, show, feed, speed, power);
}

// Without a job store both members stay null, so callers must test the tool before using it.
ToolAndPart LookUpToolAndPart(int32_t position) {
  ToolAndPart out;
  auto store = CreateJobStore();
  if (!store) return out;
  out.tool = ToolSetGetToolByPosition(JobStoreGetToolSet(store), position);
  out.part = JobStoreGetSelectedPart(store);
  return out;
}

// Only a failed conversion, or a number that is not finite, becomes the fallback. Other COM errors
// travel on to the caller.
double ToolNumber(const ToolPtr& tool, std::string_view name, double fallback) {
  com::Variant v;
  if (!tool || !GetToolProperty(tool, name, v)) return fallback;
  try {
    const double d = v.ToDouble();
    return std::isfinite(d) ? d : fallback;
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return fallback;
  }
}

// Works on the current job store's tool set, looked up anew on each call; a value that is present
// but empty counts as missing.
double ToolSetNumber(std::string_view name, double fallback) {
  auto store = CreateJobStore();
  com::Variant v;
  if (!store || !GetToolSetProperty(JobStoreGetToolSet(store), name, v) || v.IsEmpty())
    return fallback;
  try {
    const double d = v.ToDouble();
    return std::isfinite(d) ? d : fallback;
  } catch (const com::ComError& e) {
    if (!com::IsConversionFailure(e)) throw;
    return fallback;
  }
}

// ---------------------------------------------------------------- controls

CNumericEdit* MakeNumber(QWidget* parent, int id) {
  auto* e = new CNumericEdit(parent);
  common::SetControlId(e, id);
  return e;
}

QComboBox* MakeList(QWidget* parent, int id, const std::vector<int32_t>& itemTexts) {
  auto* c = MakeCombo(parent, id);
  for (int32_t t : itemTexts) c->addItem(T(t));
  // Qt selects the first item when one is added to an empty list. Clearing that keeps an unmatched
  // stored text from looking like a choice of item 0.
  c->setCurrentIndex(-1);
  return c;
}

// Labels stay as they were built unless the drawing is metric. It changes children that already
// exist, so it must run after BuildControls.
void ApplyUnitLabels(QWidget* window) {
  if (!MetricDrawing()) return;
  common::ReplaceChildsText(window, T(57448), T(57449), 0, 1);
  common::ReplaceChildsText(window, T(57450), T(57451), 0, 1);
}

// ---------------------------------------------------------------- the panel

COperationPanel::COperationPanel(int dialogId, int helpId, QWidget* parent)
    : common::CResizingDialog(dialogId, parent), dialogId_(dialogId), helpId_(helpId) {
  RegisterPanelTexts();
  // The palette sizes the panel; no remembered size is restored or saved.
  m_bRememberSize = 0;
  m_bGripper = 0;
  // Makes the panel an ordinary child widget that can be embedded, not a window of its own.
  setWindowFlags(Qt::Widget);
}

COperationPanel::~COperationPanel() = default;

// Cannot run from the constructor, because BuildControls is pure virtual there. Signals sent while
// building are ignored twice over: the guard is up, and initialised_ turns true only at the end.
void COperationPanel::EnsureInitialised() {
  if (initialised_) return;
  GuardScope guard(this);
  BuildControls();
  // The button is optional: a family that creates no control with this id simply gets no
  // Recalculate.
  if (auto* b = qobject_cast<QAbstractButton*>(common::FindControl(this, kIdRecalculate))) {
    b->setToolTip(T(str::kRecalculate));
    b->setIcon(RecalculateIcon());
    b->setText({});
    connect(b, &QAbstractButton::clicked, this, &COperationPanel::OnRecalculate);
  }
  ApplyUnitLabels(this);
  initialised_ = true;
}

// A load returns true even when properties could not be read; their names are collected in
// unread_. A save passes its steps in a fixed order: number fields, exchange, ranges, host
// properties, hook. Each refusal restores the members and posts the failure.
bool COperationPanel::UpdateParams(bool save) {
  EnsureInitialised();
  if (!save) {
    // A load starts from the construction values, changes no mask bit and tells nobody.
    GuardScope guard(this);
    ResetMembers();
    // Must be emptied before LoadFromGraphic, whose calls to Read and ReadChoice append to it.
    // Names left from an earlier load would be skipped by the next save.
    unread_.clear();
    choices_.Clear();
    LoadFromGraphic();
    Exchange(false);
    return true;
  }
  // Taken before Exchange(true), so it holds the members as they were before the typed values came
  // in. Restoring it does not touch the controls.
  auto copy = Snapshot();
  // A refused save keeps what the user typed in the fields, to be mended there.
  auto fail = [&] {
    Restore(copy);
    PostSaveFailed();
    return false;
  };
  if (!CheckValues(true)) return fail();
  if (!Exchange(true)) return fail();
  if (!CheckRanges()) return fail();
  PropertyWrites writes;
  SaveToGraphic(writes);
  // A property the load could not read has only a construction value in its member. Dropping its
  // write keeps that value from replacing what is stored, and keeps a missing property from
  // refusing the whole save.
  writes.Skip(unread_);
  std::string missing;
  if (!writes.Commit(hostTool_, &missing)) {
    ReportMissingProperty(missing);
    Restore(copy);
    PostSaveFailed();
    return false;
  }
  // The hook runs after Commit, so it finds the new values in the host tool object.
  if (afterSave_ && !afterSave_()) {
    Restore(copy);
    PostSaveFailed();
    return false;
  }
  return true;
}

// Decides whether anything is pending by reading the controls into the members and comparing with
// the snapshot. With a member at 10 and its field at 12 the two differ and a full save runs; when
// they are equal nothing is written.
bool COperationPanel::ApplyPending() {
  EnsureInitialised();
  if (!CheckValues(false)) return UpdateParams(true);  // refused aloud, naming the field
  auto copy = Snapshot();
  const bool read = Exchange(true);
  const bool same = read && SameAs(copy);
  // The members must be back before UpdateParams runs, because it takes its own snapshot and would
  // otherwise fall back to the typed values on a refusal.
  Restore(copy);
  return same || UpdateParams(true);
}

void COperationPanel::PaletteCommand(int32_t command) {
  switch (command) {
    case setuppanel::kApply:
      Apply();
      break;
    case setuppanel::kDrop:
      Reset();
      break;
    case setuppanel::kToolChanged:
      ToolChanged();
      break;
    default:
      break;
  }
}

void COperationPanel::Apply() {
  UpdateParams(true);
}

// The members still hold the values from before the edits, since OnValueChanged puts them back
// each time; showing them again discards what was typed.
void COperationPanel::Reset() {
  ShowMembers();
}

void COperationPanel::ShowMembers() {
  GuardScope guard(this);
  Exchange(false);
}

void FocusAndSelect(QWidget* field) {
  if (!field) return;
  field->setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
}

// The field may be destroyed before the queued call runs; the QPointer is then null and
// FocusAndSelect does nothing. If the owner is gone, Qt drops the call.
void PostFocusAndSelect(QObject* owner, QWidget* field) {
  QPointer<QWidget> target = field;
  QMetaObject::invokeMethod(
      owner, [target] { FocusAndSelect(target.data()); }, Qt::QueuedConnection);
}

void COperationPanel::FocusField(QWidget* field) {
  FocusAndSelect(field);
}

void COperationPanel::PostFocusField(QWidget* field) {
  PostFocusAndSelect(this, field);
}

// A site takes precedence over the report function. The call is direct, so the listener can read
// the new values from the members before OnValueChanged restores them.
void COperationPanel::NotifyChanged() {
  if (site_)
    site_->PanelChanged(this);
  else if (report_)
    report_(setuppanel::kChangesPending);
}

// Queued so that the listener hears of it after the failed save has returned. The site is looked
// up when the call runs, not when it is posted.
void COperationPanel::PostSaveFailed() {
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (site_)
          site_->PanelSaveFailed(this);
        else if (report_)
          report_(setuppanel::kNoChanges);
      },
      Qt::QueuedConnection);
}

namespace {

// The caption of a field as its row shows it ("XY Feed :" reads "XY Feed"), or nothing.
QString FieldCaption(const QWidget* panel, const QWidget* field) {
  // Finds the grid that holds the field, then walks left along the field's row to the nearest
  // label. A field in column 2 tries column 1, then 0.
  for (const QGridLayout* grid : panel->findChildren<QGridLayout*>()) {
    const int index = grid->indexOf(field);
    if (index < 0) continue;
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    for (int c = column - 1; c >= 0; --c) {
      const QLayoutItem* item = grid->itemAtPosition(row, c);
      if (const auto* label = item ? qobject_cast<const QLabel*>(item->widget()) : nullptr) {
        // "&Feed :" loses the mnemonic mark, then the colon; the last trim removes the blank that
        // stood before the colon.
        QString caption = label->text().remove('&').trimmed();
        if (caption.endsWith(':')) caption.chop(1);
        return caption.trimmed();
      }
    }
  }
  return {};
}

}  // namespace

// Stops at the first field that does not read, so the order of NumberFields decides which one is
// named. Null entries are skipped, which lets a family list a control it did not build.
bool COperationPanel::CheckValues(bool messages) {
  for (CNumericEdit* field : NumberFields()) {
    double v = 0;
    if (field && !field->ReadValue(v)) {
      if (!messages) return false;  // the quiet check moves nothing
      {
        GuardScope guard(this);
        const QString caption = FieldCaption(this, field);
        const std::string text = Text(str::kNotANumber);
        ShowMessage(caption.isEmpty() ? text : caption.toStdString() + ": " + text, ui::MB_OK | ui::MB_ICONERROR);
      }
      // Queued, so the focus moves only after the event being handled now has finished.
      PostFocusField(field);
      return false;
    }
  }
  return true;
}

// Leaves the members as they were unless the site or report function is being told. Text that does
// not read as a number ends here silently, without a notification.
void COperationPanel::OnValueChanged() {
  if (guard_ || !initialised_) return;
  if (!CheckValues(false)) return;
  auto copy = Snapshot();
  Exchange(true);
  // A value above the machine's limit is lowered, with the message, and shown lowered.
  if (!CheckLimits()) ShowMembers();
  // No restore is needed on this path, since the members equal the snapshot.
  if (SameAs(copy)) return;
  // Must come before Restore: during this call the members hold the edited values, afterwards the
  // earlier ones again.
  NotifyChanged();
  Restore(copy);
}

// LimitValues hands out pointers into the members, so the checker lowers them in place. A pointer
// the family leaves null is aimed at a local variable, which lets the checker dereference all
// three. The guard is up because the check can show a message.
bool COperationPanel::CheckLimits() {
  std::string kind;
  double *feed = nullptr, *zFeed = nullptr, *speed = nullptr;
  LimitValues(kind, feed, zFeed, speed);
  double placeholder = 1e-6;
  if (!zFeed) zFeed = &placeholder;
  double unusedFeed = 0, unusedSpeed = 0;
  if (!feed) feed = &unusedFeed;
  if (!speed) speed = &unusedSpeed;
  GuardScope guard(this);
  return FeedSpeedChecker().CheckCNCFeedSpeed(kind, *feed, *zFeed, *speed, 0,
                                              str::kFeedSpeedOverMachine) != 0;
}

void COperationPanel::WatchNumber(CNumericEdit* field, uint32_t clearBits) {
  connect(field, &CNumericEdit::valueEdited, this, [this, clearBits] {
    if (guard_ || !initialised_) return;
    // A cleared bit protects the typed value when the tool changes, since ToolChanged recomputes
    // with this mask. Clearing 0x20 (kMaskFeed) turns 0xFFFF into 0xFFDF, and the feed is then no
    // longer taken from the new tool.
    mask_ &= ~clearBits;
    OnValueChanged();
  });
}

void COperationPanel::WatchList(QComboBox* list) {
  // Qt sends activated only for a user's pick, not for setCurrentIndex, so filling the list does
  // not arrive here.
  connect(list, &QComboBox::activated, this, [this] { OnValueChanged(); });
}

void COperationPanel::WatchButton(QAbstractButton* button) {
  connect(button, &QAbstractButton::clicked, this, [this] { OnValueChanged(); });
}

// Changes members only; the caller shows them. When the position holds no tool, tool_ becomes null
// and the base values and parameters stay as they were.
void COperationPanel::RecomputeFromTool(int32_t toolNumber, uint32_t mask) {
  auto found = LookUpToolAndPart(toolNumber);
  tool_ = found.tool;
  part_ = found.part;
  if (!tool_) return;
  baseSpeed_ = ToolNumber(tool_, "Speed");
  baseFeed_ = ToolNumber(tool_, "Feed");
  // A missing factor reads as 0 and counts as 1.0, as does a negative one. A tool speed of 2000
  // with a factor of 0.8 gives a base speed of 1600.
  if (mask & kMaskSpeedFactor) {
    const double f = ToolSetNumber("CAM_SpeedFactor");
    baseSpeed_ *= f > 0 ? f : 1.0;
  }
  if (mask & kMaskFeedFactor) {
    const double f = ToolSetNumber("CAM_FeedFactor");
    baseFeed_ *= f > 0 ? f : 1.0;
  }
  std::string kind;
  double *feed = nullptr, *zFeed = nullptr, *speed = nullptr;
  LimitValues(kind, feed, zFeed, speed);
  // A tool without cutting data of its own leaves the operation's speed and feed as they
  // are: a 0 in their place would be refused at Finish, or hide the value the operation
  // is written with.
  if ((mask & kMaskSpeed) && speed) *speed = ToolNumber(tool_, "Speed", *speed);
  if ((mask & kMaskFeed) && feed) *feed = ToolNumber(tool_, "Feed", *feed);
  // Runs last, so the family can build on the base values and on the speed and feed just set.
  RecomputeFamily(tool_, mask);
}

// kMaskBase (0x0F) holds the two factor bits but neither kMaskSpeed (0x10) nor kMaskFeed (0x20),
// so only the base values follow the tool here and the operation's loaded speed and feed are kept.
void COperationPanel::ReadToolNumberAndRecompute() {
  int32_t number = 0;
  if (!Read("ToolNumber", number)) return;
  RecomputeFromTool(number, kMaskBase);
}

void COperationPanel::ToolChanged() {
  EnsureInitialised();
  int32_t number = 0;
  // Uses ReadProperty and not Read, so a failure here does not add the name to unread_ and make
  // later saves skip it.
  if (ReadProperty(hostTool_, "ToolNumber", number) != ReadResult::Ok) return;
  auto copy = Snapshot();
  {
    GuardScope guard(this);
    // Takes in edits not applied yet; without it the Exchange(false) below would overwrite them
    // with the older members.
    Exchange(true);
    RecomputeFromTool(number, mask_);
    Exchange(false);
  }
  // What the new tool brought stays in the controls as a pending change until Apply.
  const bool changed = !SameAs(copy);
  Restore(copy);
  if (changed) NotifyChanged();
}

// A family without one of the values leaves its pointer null and that result is dropped. A feed of
// 10 gives a Z feed of 5.
void COperationPanel::TakeCalculated(double feed, double speed) {
  std::string kind;
  double *f = nullptr, *z = nullptr, *s = nullptr;
  LimitValues(kind, f, z, s);
  if (f) *f = feed;
  if (s) *s = speed;
  if (z) *z = feed / 2;
}

void COperationPanel::OnRecalculate() {
  EnsureInitialised();
  double feed = 0, speed = 0;
  CalculateFeedSpeed(tool_, part_, false, feed, speed);
  TakeCalculated(feed, speed);
  ShowMembers();
  NotifyChanged();
  // The values no longer come from the user's typing, so every bit is set again and the next tool
  // change may replace them all.
  mask_ = kMaskAll;
}

// ---------------------------------------------------------------- the page

COperationPage::COperationPage(int dialogId, int32_t captionText, int helpId, QWidget* parent)
    : common::CNewPropPage(T(captionText), parent),
      dialogId_(dialogId),
      helpId_(helpId),
      captionText_(captionText) {}

namespace {
constexpr int kDescriptionHeight = 34;
}

// The flag is set before building, so a ShowMembers reached from BuildControls does not start a
// second build.
void COperationPage::EnsureBuilt() {
  if (built_) return;
  built_ = true;
  GuardScope guard(this);
  BuildControls();
  ApplyUnitLabels(this);
  // The header text above the controls: the page's caption until a control with a tip is
  // pointed at or focused.
  description_ = new common::CDescriptionWnd(this);
  common::SetControlId(description_, kIdDescription);
  // An empty text is reported as not found.
  description_->m_hResModule = [](int id, std::string& out) {
    out = T(id).toStdString();
    return !out.empty();
  };
  description_->m_strDefault = T(captionText_).toStdString();
  description_->AddToMap(kIdDescription, captionText_);
  description_->SetPromptFor(kIdDescription);
  if (QLayout* l = layout()) {
    QMargins m = l->contentsMargins();
    // Moves the controls down by 38 pixels: the header strip's height of 34 and the 4 it is set
    // off from the top edge.
    m.setTop(m.top() + kDescriptionHeight + 4);
    l->setContentsMargins(m);
  }
  description_->setGeometry(4, 4, std::max(width() - 8, 0), kDescriptionHeight);
  // Covers only the widgets that exist now; a control created later would not reach the header
  // text. Without mouse tracking Qt sends move events only while a button is held down.
  for (QWidget* w : findChildren<QWidget*>()) {
    w->installEventFilter(this);
    w->setMouseTracking(true);
  }
  setMouseTracking(true);
}

void COperationPage::resizeEvent(QResizeEvent* event) {
  // A resize can arrive before the page is built, when there is no header window yet.
  if (description_) description_->setGeometry(4, 4, std::max(width() - 8, 0), kDescriptionHeight);
  common::CNewPropPage::resizeEvent(event);
}

// Only looks on: the header window sees the event, and the base class still decides whether it is
// consumed. After a Tab the key release goes to the newly focused control.
bool COperationPage::eventFilter(QObject* watched, QEvent* event) {
  if (description_ && (event->type() == QEvent::MouseMove || event->type() == QEvent::KeyRelease))
    description_->ProcessMessage(watched, event);
  return common::CNewPropPage::eventFilter(watched, event);
}

namespace {
// F1 opens the help of the page or panel, when it has one.
bool OpenHelpOnF1(QKeyEvent* event, int helpId) {
  if (event->key() != Qt::Key_F1 || helpId == 0) return false;
  ShowHelpTopic(helpId);
  event->accept();
  return true;
}

// A panel shows while its command runs in the palette: F1 there opens the running
// command's help, as F1 anywhere in a CAM window does. A panel's own number can be shared
// with another topic (the offset-copy panel's is also the Save G-code row's).
bool OpenPanelHelpOnF1(QKeyEvent* event, int helpId) {
  if (event->key() != Qt::Key_F1) return false;
  std::string topic;
  const int32_t context = RunningCommandHelp(CurrentCamCommandId(), topic);
  // With no topic for a running command, the panel's own number is used, and 0 there leaves the
  // key to the base class.
  if (topic.empty()) return OpenHelpOnF1(event, helpId);
  ShowHelpTopic(context, topic);
  event->accept();
  return true;
}
}  // namespace

void COperationPage::keyPressEvent(QKeyEvent* event) {
  if (!OpenHelpOnF1(event, helpId_)) common::CNewPropPage::keyPressEvent(event);
}

void COperationPanel::keyPressEvent(QKeyEvent* event) {
  if (!OpenPanelHelpOnF1(event, helpId_)) common::CResizingDialog::keyPressEvent(event);
}

// Nothing is skipped here, unlike in a panel's save: one missing property refuses all of the
// page's writes.
bool COperationPage::Save(const HostToolPtr& tool) {
  PropertyWrites writes;
  SaveWrites(writes);
  std::string missing;
  if (!writes.Commit(tool, &missing)) {
    ReportMissingProperty(missing);
    return false;
  }
  return true;
}

void COperationPage::showEvent(QShowEvent* event) {
  EnsureBuilt();
  // The first activation shows the members here, later ones through OnSetActive, so an override
  // that leaves out the base call still gets a filled page the first time. The counter rises only
  // afterwards, so Activated() is still false during the first OnSetActive.
  if (activations_ == 0) ShowMembers();
  OnSetActive();
  ++activations_;
  common::CNewPropPage::showEvent(event);
}

void COperationPage::OnSetActive() {
  if (activations_ > 0) ShowMembers();
}

common::BOOL COperationPage::OnKillActive() {
  EnsureBuilt();
  QWidget* failed = nullptr;
  if (!CheckOnLeave()) return 0;
  if (!Exchange(true, &failed)) {
    // Without a failed control the page refuses silently here; an Exchange that returns false for
    // another reason has to tell the user itself.
    if (failed) {
      {
        GuardScope guard(this);
        ResMessageBox(str::kNotANumber, ui::MB_OK | ui::MB_ICONERROR);
      }
      FocusField(failed);
    }
    return 0;
  }
  return 1;
}

// Builds the page if needed, so it may be called before the page was ever visible.
void COperationPage::ShowMembers() {
  EnsureBuilt();
  GuardScope guard(this);
  Exchange(false);
}

void COperationPage::FocusField(QWidget* field) {
  FocusAndSelect(field);
}

void COperationPage::PostFocusField(QWidget* field) {
  PostFocusAndSelect(this, field);
}

}  // namespace opdialogs
