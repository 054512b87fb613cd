// The offset-copy command: picks, the outline, the copy properties, the menu and Finish.
#include "OffsetCopyCmd.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "ArrayCopyTexts.h"
#include "ComError.h"
#include "HostObjects.h"
#include "MessageSink.h"
#include "NcJobStore.h"
#include "NumberText.h"
#include "ObjectFactory.h"
#include "OffsetCopy.h"
#include "OperationRowNames.h"
#include "Tools.h"

namespace arraycopycmd {

namespace {

constexpr const char* kSetupKind = "OffsetCoping";
using cmdkit::kDefaultGroupName;
using cmdkit::kDefaultWorkOffset;
constexpr const char* kGroupName = camprops::key::OperationGroupName;
// The tags are only handed over when the properties are first added; the lookups in this code go
// by property name, so a changed name must be changed in each lookup too.
constexpr int32_t kOffsetXTag = 1, kOffsetYTag = 2, kRowsTag = 3, kColumnsTag = 4, kGroupTag = -3,
                  kWorkOffsetTag = -4, kMacroTag = -11;

// Asks the host for the job store anew on every call and keeps no pointer between events. An
// object of another type comes out as null, so each caller tests the result before using it.
std::shared_ptr<jobstore::NcJobStore> StoreOf(const std::shared_ptr<com::Object>& app) {
  return std::dynamic_pointer_cast<jobstore::NcJobStore>(host::CreateHostObject(app, jobstore::progid::kNcJobStore));
}

// A missing property and one without a value both read as empty text. For the work offset that has
// a meaning: a move leaves the operations' offsets alone when the text is empty.
std::string TextOf(const host::ToolProperties& props, std::string_view name) {
  auto p = props.Find(name);
  return p && !p->Value().IsEmpty() ? p->Value().ToString() : std::string();
}

void ShowCountMessage() { ui::MessageBox(Text(text::kCountMessage), Text(text::kCountTitle)); }

// The operation's base point in the drawing, through the graphic's late-bound member as
// every caller of the host reaches it.
host::Point3 BasePoint(const host::GraphicPtr& g) {
  std::vector<com::Variant> args{com::Variant(true)};
  auto v = g->Invoke("ReferencePoint", com::InvokeKind::Method, args).ToObjectAs<host::Vertex>();
  // Without a reference point there is no base for the outline vector, so the pick fails here
  // before the outline or the pick list has changed.
  if (!v) throw com::ComError(com::E_FAIL, "The operation has no reference point", kComponent);
  return {v->X(), v->Y(), v->Z()};
}

// The outline stands under the pointer: while a click asks which operation lies there, its
// lines and markers are out of the way, and come back as they were.
class OutlineAside {
 public:
  explicit OutlineAside(const WFDragOutline& outline) {
    // Both calls are walked as lists of shared pointers, so hiding works on the drawing's own
    // graphics. Only those visible at this moment are noted; lines already taken away by Hide
    // therefore stay hidden when the destructor runs.
    for (const auto& list : {outline.GetOutline(), outline.BaseMarkers()})
      for (const auto& g : list)
        if (g && g->Visible()) {
          g->SetVisible(false);
          hidden_.push_back(g);
        }
  }
  ~OutlineAside() {
    for (const auto& g : hidden_) g->SetVisible(true);
  }
  // A copy would show the graphics again when the first of the two objects goes, while the other
  // still counts on them being hidden.
  OutlineAside(const OutlineAside&) = delete;
  OutlineAside& operator=(const OutlineAside&) = delete;

 private:
  std::vector<host::GraphicPtr> hidden_;
};

jobstore::CAMBlockSetPtr OperationAt(jobstore::NcJobStore& store, const WFDragOutline& outline,
                                     const cmdkit::MouseEvent& event) {
  // The object lives until the lookup in the return statement is done, so the outline is hidden
  // during the whole hit test and comes back even if the lookup throws.
  OutlineAside aside(outline);
  return store.GetBlockSetFromPoint(event.view, event.x, event.y);
}

}  // namespace

int32_t OutlinePen(int32_t rows, int32_t cols, bool offerClearPlane) {
  // The product is taken in 64 bits because two large 32-bit counts could overflow. 1 × 1 gives 1
  // and the move pen; 2 × 1 gives 2 and one of the two copy pens.
  if (static_cast<int64_t>(rows) * cols < 2) return kMovePen;
  return offerClearPlane ? kClearPlanePen : kRapidPlanePen;
}

cmdkit::CommandTable OffsetCopyTable() {
  cmdkit::CommandTable t = cmdkit::MenuTable(kComponent, {Text(text::kDescription), Text(text::kMenuPath),
                                                          Text(text::kCaption), Text(text::kGroup), kMenuOrder,
                                                          Text(text::kStartPrompt)}, kHelpId);
  t.shape = cmdkit::ToolInfoShape::PromptColumns;
  t.wantsUpdates = true;
  t.mask = com::Variant(kOffsetCopyEventMask);
  t.firstPrompt = Text(text::kSelectPrompt);
  t.menuPicture = cmdkit::kMenuPictureSmall;
  t.cursor = kSelectCursor;
  // Arrows whose tip, the hot spot, is the picture's top-left corner.
  t.cursors = {{kMoveCursor, kArrowTip, kArrowTip}, {kAddCursor, kArrowTip, kArrowTip},
               {kSelectCursor, kArrowTip, kArrowTip}, {kCopyCursor, kArrowTip, kArrowTip}};
  t.connectFailureText = Text(text::kConnectFailure);
  t.connectFailureTitle = "NcToolMoveCmd.Run";
  // The hook carries the tool's number: the help number 1008 is the Save G-code row's too.
  t.start = {.ucsToWorld = false,
             .paperUnitInch = false,
             .setupPanel = kSetupKind,
             .keyboardHook = true,
             .hookNumber = cmdkit::HookNumber::ToolNumber};
  t.status = cmdkit::StatusForm::Copy;
  // These two entries are named to the skeleton by index; OnMenuCommand has no branch for them and
  // handles the other three.
  t.finishIndex = kFinishItem;
  t.cancelIndex = kCancelItem;
  return t;
}

// ---------------------------------------------------------------- start and end

bool WFOffsetCopyTool::Run(const std::shared_ptr<host::Tool>& tool) {
  CommandBase::Run(tool);
  // The answer is whether the command is still running once the start is through, not merely that
  // the start was called.
  return Running();
}

// The operations of the contours selected before the start are picked; the start then
// empties the selection before it listens, so that change does not end the run.
bool WFOffsetCopyTool::OnStart() {
  state_ = enState::enSelect;
  // The outline and the pick list are emptied together, since line i must belong to pick i from
  // the first pick on.
  outline_.DragInit();
  picked_.clear();
  // No real pointer position equals INT_MIN, so the first move of a run counts as a change and
  // places the outline.
  lastX_ = lastY_ = INT_MIN;
  PickSelectedContours();
  return true;
}

void WFOffsetCopyTool::PickSelectedContours() {
  auto app = App();
  auto d = app ? app->ActiveDrawing() : nullptr;
  if (!d) return;
  for (const auto& g : d->Selection().Live()) {
    const com::Variant list = g->GetProperty(kContourOperationsKey);
    // Several selected contours may name the same operation; AddBlockSetList picks it once.
    // Graphics without the property add nothing.
    if (!list.IsEmpty()) AddBlockSetList(list.ToString());
  }
  if (!picked_.empty()) state_ = enState::enCopy;
}

// "12:34" picks 12 and 34; a piece that is no whole number ends the list.
void WFOffsetCopyTool::AddBlockSetList(const std::string& list) {
  size_t from = 0;
  while (from <= list.size()) {
    // For "12:34" the first pass has from 0 and to 2, giving "12"; the second has from 3 and, with
    // no further colon, to 5, giving "34". Then from is 6, past the size of 5, and the loop ends.
    // An empty list or a trailing colon yields an empty piece, on which stoi throws, so reading
    // stops there.
    const size_t to = std::min(list.find(':', from), list.size());
    const std::string piece = list.substr(from, to - from);
    int32_t id = 0;
    try {
      size_t used = 0;
      id = std::stoi(piece, &used);
      // stoi stops quietly at the first character it can't use: "12a" gives 12 with 2 of 3
      // characters used. Comparing the lengths rejects such a piece instead of picking operation
      // 12.
      if (used != piece.size()) return;
    } catch (const std::invalid_argument&) {
      return;  // not a whole number: the rest of this list is not read
    } catch (const std::out_of_range&) {
      return;  // beyond 32 bits: as above
    }
    // A repeated ID would get a second line and be copied twice.
    if (std::find(picked_.begin(), picked_.end(), id) == picked_.end()) AddBlockSetByID(id);
    from = to + 1;
  }
}

void WFOffsetCopyTool::AddBlockSetByID(int32_t id) {
  auto store = StoreOf(App());
  auto op = store ? store->GetBlockSetByID(id) : nullptr;
  // An ID the job doesn't know is passed over, and the rest of the list is still read.
  if (!op) return;
  auto g = op->GetGraphic();
  const host::Point3 p = BasePoint(g);
  // The vector and the ID are appended one after the other, which keeps both lists in the same
  // order; Drop and the copy job find the line of a pick by its index.
  outline_.DragAddVector(*g->Drawing(), p.x, p.y);
  picked_.push_back(id);
}

std::string WFOffsetCopyTool::FirstPrompt() const { return Text(text::kSelectPrompt); }

void WFOffsetCopyTool::OnCleanUp() {
  outline_.DragInit();
  picked_.clear();
}

// Made once: later runs start from zero offsets and no macro and keep the counts.
bool WFOffsetCopyTool::OnMakeProperties(host::Tool& tool) {
  host::ToolProperties& props = tool.Properties();
  // An empty property list marks the first run of this tool; adding the properties again on later
  // runs would double them.
  const bool first = props.Count() == 0;
  if (first) {
    props.Add(Text(text::kOffsetX), com::Variant("0"), com::Variant::Missing(), kOffsetXTag);
    props.Add(Text(text::kOffsetY), com::Variant("0"), com::Variant::Missing(), kOffsetYTag);
    props.Add(Text(text::kRows), com::Variant(int16_t{1}), com::Variant::Missing(), kRowsTag);
    props.Add(Text(text::kColumns), com::Variant(int16_t{1}), com::Variant::Missing(), kColumnsTag);
    props.Add(kGroupName, com::Variant(kDefaultGroupName), com::Variant::Missing(), kGroupTag);
    props.Add(kWorkOffsetKey, com::Variant(kDefaultWorkOffset), com::Variant::Missing(), kWorkOffsetTag);
    props.Add(kUseMacroKey, com::Variant(""), com::Variant::Missing(), kMacroTag);
  } else {
    props.Item(Text(text::kOffsetX))->SetValue(com::Variant("0"));
    props.Item(Text(text::kOffsetY))->SetValue(com::Variant("0"));
    props.Item(kUseMacroKey)->SetValue(com::Variant(""));
  }
  // Group and work offset are set on every run, from the operation selected in the job if there is
  // one. With no selection, or a selection that lacks the value, the defaults are written over
  // what the last run left.
  auto store = StoreOf(App());
  auto selected = store ? store->GetSelectedBlockSet() : nullptr;
  const com::Variant group = selected ? selected->GetPropertyByName(kGroupName) : com::Variant();
  const com::Variant offset = selected ? selected->GetPropertyByName(kWorkOffsetKey) : com::Variant();
  props.Item(kGroupName)->SetValue(com::Variant(group.IsEmpty() ? kDefaultGroupName : group.ToString()));
  props.Item(kWorkOffsetKey)->SetValue(com::Variant(offset.IsEmpty() ? kDefaultWorkOffset : offset.ToString()));
  return first;
}

// ---------------------------------------------------------------- pointer and clicks

// A failure ends the run, as every handler of the skeleton does, and goes on to the host.
template <class F>
void WFOffsetCopyTool::Handled(F&& f) {
  try {
    f();
  } catch (const std::exception&) {
    EndCommand();
    // Rethrows the same exception object, so the host gets the original error after the run has
    // ended.
    throw;
  }
}

void WFOffsetCopyTool::MouseDown(const host::ObjectPtr& drawing, const host::ObjectPtr& view,
                                 const host::ObjectPtr& window, int16_t Button, int32_t, int32_t x, int32_t y,
                                 bool& Cancel) {
  if (!Running() || Button != host::kButtonLeft) return;
  // A press never adds to the pick: the key flags are left out.
  CommandBase::MouseMove(drawing, view, window, 0, x, y, Cancel);
  Cancel = true;
}

void WFOffsetCopyTool::MouseUp(const host::ObjectPtr& drawing, const host::ObjectPtr& view, const host::ObjectPtr&,
                               int16_t Button, int32_t Shift, int32_t x, int32_t y, bool& Cancel) {
  if (!Running() || Button != host::kButtonLeft) return;
  // Set before the click is worked on, so the event stays claimed even if Click throws.
  Cancel = true;
  cmdkit::MouseEvent event{std::dynamic_pointer_cast<host::Drawing>(drawing),
                           std::dynamic_pointer_cast<host::View>(view), Button, Shift, x, y};
  Handled([&] { Click(event); });
}

void WFOffsetCopyTool::ShowStateCursor(const host::View* view) {
  auto app = App();
  if (!app || !view) return;
  // The select cursor covers the remaining state; while copying, the cursor tells whether a click
  // would copy or move.
  int32_t cursor = kSelectCursor;
  if (state_ == enState::enAddSelect) cursor = kAddCursor;
  if (state_ == enState::enCopy) cursor = makeCopy_ ? kCopyCursor : kMoveCursor;
  app->Windows().SetCursor(view->WindowHandle(), host::Cursor::Resource(kComponent, cursor));
}

void WFOffsetCopyTool::OnMove(const cmdkit::MouseEvent& event) {
  ShowStateCursor(event.view.get());
  // Repeated events at the same position skip the work, including the reading of the counts and
  // its possible message box.
  if (event.view && (event.x != lastX_ || event.y != lastY_)) {
    lastX_ = event.x;
    lastY_ = event.y;
    // The typed offsets are not applied here: the pointer leads during a drag, and WriteOffsets
    // then shows its offsets in the properties.
    ReadCopyProperties(false);
    outline_.DragContinue(*event.view, event.x, event.y);
    // With the key held the outline still follows, but it is hidden below and its offsets are not
    // written, so another operation can be picked.
    if (event.shift & kAddToPickFlag) {
      state_ = enState::enAddSelect;
    } else if (!picked_.empty()) {
      state_ = enState::enCopy;
      WriteOffsets();
    } else {
      state_ = enState::enSelect;
    }
  }
  if (state_ == enState::enAddSelect)
    outline_.Hide();
  else
    outline_.Show();
}

void WFOffsetCopyTool::WriteOffsets() {
  host::ToolProperties& props = HostTool()->Properties();
  const auto setup = Setup();
  for (const auto& [id, value] : {std::pair{text::kOffsetX, outline_.dx}, std::pair{text::kOffsetY, outline_.dy}}) {
    const auto shown = setup.GetStringFromDouble(value);
    // If the setup yields no text for the value, the locale's own number form is shown.
    props.Item(Text(id))->SetValue(com::Variant(shown ? *shown : cmdkit::LocaleNumberText(value)));
  }
}

void WFOffsetCopyTool::Click(const cmdkit::MouseEvent& event) {
  auto store = StoreOf(App());
  if (!store || !event.view) return;
  auto op = OperationAt(*store, outline_, event);
  if (!op) {
    // A click on empty space means "place the copies here", which makes sense only with a pick
    // waiting.
    if (state_ != enState::enCopy) return;
    auto app = App();
    // When the focus is elsewhere, such as in the property display, the click only moves the
    // outline to that point. The copies run on a later click made with the focus in the view.
    if (app && app->Windows().FocusWindow() != event.view->WindowHandle()) {
      bool cancel = false;
      CommandBase::MouseMove(event.drawing, event.view, nullptr, 0, event.x, event.y, cancel);
    } else {
      RunCopies();
    }
    return;
  }
  const int32_t id = op->ID();
  const auto at = std::find(picked_.begin(), picked_.end(), id);
  // This test comes before the key flags, so clicking a picked operation drops it with or without
  // the key.
  if (at != picked_.end()) return Drop(static_cast<size_t>(at - picked_.begin()));
  if (event.shift & kAddToPickFlag) {
    state_ = enState::enAddSelect;
  } else {
    state_ = enState::enSelect;
    // A plain click on a new operation replaces the whole pick; with the key held, the earlier
    // picks and their lines stay.
    outline_.DragInit();
    picked_.clear();
  }
  Recolour();
  const host::Point3 p = BasePoint(op->GetGraphic());
  outline_.DragAddVector(*op->GetGraphic()->Drawing(), p.x, p.y);
  picked_.push_back(id);
  state_ = enState::enCopy;
  Prompt(Text(text::kSelectPrompt));
  RefreshMenu();
}

// A picked operation clicked again leaves the pick with its outline vector.
void WFOffsetCopyTool::Drop(size_t index) {
  // Both lists lose the same index. With picks 12, 34 and 56, dropping index 1 leaves 12 and 56,
  // and the line of 56 moves from index 2 to 1 along with it.
  outline_.DragRemoveVector(static_cast<int32_t>(index));
  picked_.erase(picked_.begin() + static_cast<std::ptrdiff_t>(index));
}

// ---------------------------------------------------------------- copy properties

int32_t WFOffsetCopyTool::CountProperty(int32_t textId) const {
  // The skeleton hands the host tool out for writing only; reading it changes nothing.
  auto p = const_cast<WFOffsetCopyTool*>(this)->HostTool()->Properties().Find(Text(textId));
  // A missing or empty count reads as 0, which the callers refuse like a typed 0.
  return p && !p->Value().IsEmpty() ? p->Value().ToI4() : 0;
}

void WFOffsetCopyTool::SetCountProperty(int32_t textId, int16_t value) {
  HostTool()->Properties().Item(Text(textId))->SetValue(com::Variant(value));
}

// The counts into the outline; false (after the message) when one is not above 0.
bool WFOffsetCopyTool::ReadCounts() {
  // The values are stored even when they are refused, because ResetCounts looks at them to see
  // which one to replace.
  outline_.nRows = CountProperty(text::kRows);
  outline_.nCols = CountProperty(text::kColumns);
  if (outline_.nRows > 0 && outline_.nCols > 0) return true;
  ShowCountMessage();
  return false;
}

void WFOffsetCopyTool::ResetCounts() {
  // Only the count below 1 is replaced, so 0 × 3 becomes 1 × 3. Writing the property as well keeps
  // the next pointer move from showing the message again.
  if (outline_.nRows < 1) outline_.nRows = 1, SetCountProperty(text::kRows, 1);
  if (outline_.nCols < 1) outline_.nCols = 1, SetCountProperty(text::kColumns, 1);
}

void WFOffsetCopyTool::ReadCopyProperties(bool readOffsets) {
  if (!ReadCounts()) ResetCounts();
  // Both counts are at least 1 here, so the product differs from 1 exactly when one count is above
  // 1, the same condition MenuEntries uses for makeCopy_.
  const bool copies = static_cast<int64_t>(outline_.nRows) * outline_.nCols != 1;
  if (copies != makeCopy_) RefreshMenu();  // brings "Make Copy" up to date
  Recolour();
  if (readOffsets) ApplyTypedOffsets();
}

// The typed offsets move the outline; a text that is no number leaves it where it is,
// with one message naming the property.
void WFOffsetCopyTool::ApplyTypedOffsets() {
  const host::ToolProperties& props = HostTool()->Properties();
  double value[2] = {0, 0};
  const int32_t ids[2] = {text::kOffsetX, text::kOffsetY};
  for (int k = 0; k < 2; ++k) {
    const auto v = Setup().GetDoubleFromString(TextOf(props, Text(ids[k])));
    // Both texts are read before anything moves: a bad Y offset keeps a good X offset from being
    // applied alone. Infinity and NaN are refused as well.
    if (!v || !std::isfinite(*v)) {
      ui::MessageBox("\"" + Text(ids[k]) + "\" is not a number.", Text(text::kCountTitle));
      return;
    }
    value[k] = *v;
  }
  if (value[0] != outline_.dx || value[1] != outline_.dy) outline_.DragOffset(value[0], value[1]);
}

void WFOffsetCopyTool::Recolour() {
  // Only stores the pen; graphics already drawn are brought up to date by the outline's own calls,
  // such as DragContinueEx.
  outline_.clrDrag = OutlinePen(outline_.nRows, outline_.nCols, offerClearPlane_);
}

// Enter in the property display applies the typed values; Enter in the view finishes, once
// for the press and the release of the same key.
void WFOffsetCopyTool::UpdatePropertiesStatus(int32_t wParam, int32_t) {
  if (!Running() || wParam != kEnterKey) return;
  auto app = App();
  // ViewWindow gives 0 when there is no view. Without the test against 0, a focus window of 0
  // would match it and Enter would run the copies.
  const bool inView = app && ViewWindow() != 0 && app->Windows().FocusWindow() == ViewWindow();
  Handled([&] {
    if (!inView) {
      ReadCopyProperties(true);
      enterHandled_ = true;
    } else if (enterHandled_) {
      // In the view, the press finds the flag clear, runs the copies and sets it; the release
      // finds it set and only clears it. Without the flag, one keystroke would reach RunCopies
      // twice.
      enterHandled_ = false;
    } else if (state_ == enState::enCopy) {
      RunCopies();
      enterHandled_ = true;
    }
  });
}

host::WindowHandle WFOffsetCopyTool::ViewWindow() const {
  auto d = RunDrawing();
  auto view = d ? d->ActiveView() : nullptr;
  return view ? view->WindowHandle() : 0;
}

// ---------------------------------------------------------------- menu and Finish

std::vector<cmdkit::MenuEntry> WFOffsetCopyTool::MenuEntries() const {
  // Building the menu also brings makeCopy_ in line with the counts, and the cursor and
  // FlipMakeCopy rely on it. The order of the entries below must match the item indices that
  // OnMenuCommand and the command table use.
  makeCopy_ = CountProperty(text::kRows) > 1 || CountProperty(text::kColumns) > 1;
  return {{Text(offerClearPlane_ ? text::kClearPlane : text::kRapidPlane),
           Text(offerClearPlane_ ? text::kClearPlanePrompt : text::kRapidPlanePrompt), "", true, offerClearPlane_},
          {Text(text::kOneStepBack), "", "", true},
          {Text(text::kMakeCopy), Text(text::kMakeCopyPrompt), "", true, makeCopy_},
          {Text(text::kFinish), "", "", !picked_.empty()},
          {Text(text::kCancel), "", "", true}};
}

void WFOffsetCopyTool::OnMenuCommand(int32_t index) {
  if (index == kPlaneItem) {
    // The flag reaches CopyBlockSets as rapidIsMovingPlane. While it is false, a copy first writes
    // each source's clear plane height into its rapid plane; while it is true, the rapid planes
    // stay. A move doesn't use it.
    offerClearPlane_ = !offerClearPlane_;
    Recolour();
    RefreshMenu();
  }
  if (index == kStepBackItem) StepBack();
  if (index == kMakeCopyItem) FlipMakeCopy();
}

void WFOffsetCopyTool::StepBack() {
  if (picked_.empty()) return;
  // Takes back the latest pick, since new picks go to the end; repeated steps empty the list,
  // after which the command does nothing.
  Drop(picked_.size() - 1);
  Recolour();
  outline_.DragContinueEx();
  RefreshMenu();
}

void WFOffsetCopyTool::FlipMakeCopy() {
  makeCopy_ = !makeCopy_;
  // Switching on gives 2 × 2, which is four positions less the base, so three copies per
  // operation. Switching off gives 1 × 1, a move. Counts typed before are overwritten either way.
  const int16_t count = makeCopy_ ? 2 : 1;
  SetCountProperty(text::kRows, count);
  SetCountProperty(text::kColumns, count);
  // The outline gets the counts directly, so the markers change at once and not only with the next
  // pointer move.
  outline_.nRows = outline_.nCols = count;
  outline_.DragContinueEx();
  RefreshMenu();
}

bool WFOffsetCopyTool::OnFinish() {
  RunCopies();
  return false;  // the command waits for the next pick
}

void WFOffsetCopyTool::RunCopies() {
  if (picked_.empty()) return;
  // The counts are read again because they may have been typed since the last pointer move.
  outline_.nRows = CountProperty(text::kRows);
  outline_.nCols = CountProperty(text::kColumns);
  if (outline_.nRows <= 0 || outline_.nCols <= 0) {
    ShowCountMessage();
    if (outline_.nRows == 0) outline_.nRows = 1, SetCountProperty(text::kRows, 1);
    if (outline_.nCols == 0) outline_.nCols = 1, SetCountProperty(text::kColumns, 1);
    // Nothing is copied on this call even though a count has just been set to 1; the picks stay,
    // and the user starts again with the counts shown.
    return;
  }
  const host::ToolProperties& props = HostTool()->Properties();
  // The job holds its own lists of IDs and lines, paired by index. The copy positions are the
  // markers on these lines, so the outline must exist until the copy is done.
  OffsetJob job{picked_, outline_.GetOutline(), TextOf(props, kWorkOffsetKey)};
  if (CheckOutline(job) != OffsetRefusal::None) {
    ui::MessageBox(Text(text::kOutlineMismatch), kComponent);
    return;
  }
  auto d = RunDrawing();
  auto store = StoreOf(App());
  if (!d || !store) return;
  try {
    // 1 × 1 has no copy markers, so the operations themselves are moved. Any other layout copies:
    // 2 × 3 gives five copies of each operation, its own place being left out.
    if (static_cast<int64_t>(outline_.nRows) * outline_.nCols != 1)
      CopyBlockSets(d, *store, job, {TextOf(props, kUseMacroKey), offerClearPlane_},
                    Text(text::kCopyUndoName));
    else
      OffsetBlockSets(d, *store, job, Text(text::kMoveUndoName));
  } catch (const std::exception& e) {
    // Taken back whole: the picks stay for another try.
    ui::MessageBox(e.what(), Text(text::kCountTitle), ui::Buttons::OK, ui::Icon::Error);
    return;
  }
  // Reached only after success; the earlier returns keep the outline and the picks. The lines go
  // only now because the routines read their offsets from them.
  outline_.DragInit();
  picked_.clear();
  Prompt(Text(text::kSelectPrompt));
  RefreshMenu();
}

void RegisterNcArrayCopyCmd() {
  // The texts come first because the command table takes its captions and prompts from them
  // through Text.
  RegisterTexts();
  cmdkit::RegisterCommand<WFOffsetCopyTool>(kProgId, kClsid);
}

}  // namespace arraycopycmd
