/*
 * Runs the command as a two-state cycle: while `picked_` is empty a click selects a contour, and
 * once it is set the next click gives the side to offset to. The first click keeps the contour's
 * ID and pen colour, highlights it and draws a marker; the second undoes both and appends the IDs
 * of the new graphics to `offsets_`. Offsets are held by ID and looked up again through
 * PendingOffset, because they can be deleted or renamed between clicks. OnFinish empties
 * `offsets_` before the run reset, so that OnCleanUp finds nothing to delete.
 */
#include "InitOffset.h"

#include "ContourCommandParts.h"
#include "MessageSink.h"
#include "OffsetTexts.h"
#include "Picking.h"
#include "Tools.h"
#include "UndoScope.h"
#include "UnitName.h"

namespace offsetcmd {

namespace {

inline constexpr int32_t kHelpId = 1038;
inline constexpr const char* kOperationsLayer = "CAMOperations";
// The offset a run starts with, until its form is confirmed.
inline constexpr double kStartOffset = 0.5;

// A graphic the command offsets: a line, circle, plain arc or group of "DATA" children, a
// polyline or a spline curve.
bool IsContourGraphic(const host::PickEntry& entry) {
  const host::Graphic& g = *entry.graphic;
  using P = cmdkit::Picking;
  if (P::IsOfType(g, {"WFW50Polyline", "WFW30CURVE"})) return true;
  if (!P::IsOfType(g, {"GRAPHIC", "CIRCLE", "ARC"})) return false;
  // A childless graphic passes unless Picking excludes it. One with children must hold only data
  // children and must not be an "ARC", so a "GRAPHIC" group can pass where an "ARC" with children
  // is refused.
  if (g.Graphics().Count() == 0) return P::IsNotExcluded(g);
  return !P::IsOfType(g, {"ARC"}) && P::HasOnlyDataChildren(g);
}

}  // namespace

cmdkit::CommandTable InitOffsetTable() {
  cmdkit::CommandTable t = cmdkit::MenuTable(
      kComponent, {.description = Text(text::kDescription), .path = Text(text::kMenuPath),
                   .caption = Text(text::kCaption), .tip = Text(text::kTip)}, kHelpId);
  t.firstPrompt = Text(text::kSelectContour);
  t.modelSpaceText = Text(text::kModelSpace);
  t.modelSpaceTitle = Text(text::kModelSpaceTitle);
  t.undoName = Text(text::kUndoName);
  t.start.layers = {kOffsetLayer, kOperationsLayer};
  t.finishIndex = kFinishItem;
  t.cancelIndex = kCancelItem;
  return t;
}

int32_t InitOffset::GetToolInfo(com::Variant& CommandNames, com::Variant& MenuCaptions, com::Variant& StatusPrompts,
                                com::Variant& ToolTips, com::Variant& Enabled, com::Variant& WantsUpdates) {
  // The base fills the arrays first; the help context then replaces what it left in StatusPrompts
  // at (1, 0).
  const int32_t count = CommandBase::GetToolInfo(CommandNames, MenuCaptions, StatusPrompts, ToolTips, Enabled, WantsUpdates);
  StatusPrompts.At(1, 0) = com::Variant(std::to_string(Table().helpId));
  return count;
}

// ---------------------------------------------------------------- the run

bool InitOffset::OnStart() {
  // These values build nothing by themselves: `askParams_` makes the first pick wait for a
  // confirmed form, which replaces them. `formCorner_` is deliberately not reset here.
  params_ = OffsetParameters{kStartOffset, CornerMode::Rounded};
  askParams_ = true;
  picked_.reset();
  marker_.reset();
  offsets_.clear();
  auto d = App() ? App()->ActiveDrawing() : nullptr;
  unitName_ = d ? cmdkit::DrawingUnitName(*d) : std::string();
  return true;
}

// The order must match MenuItem, since OnMenuCommand and the table's finish and cancel indexes go
// by position: 0 is One Step Back, 3 is Cancel.
std::vector<cmdkit::MenuEntry> InitOffset::MenuEntries() const {
  const bool offsets = !offsets_.empty();
  return {{Text(text::kOneStepBack), "", "", picked_.has_value() || offsets},
          {Text(text::kShowParameters), "", "", true},
          {Text(text::kFinish), "", "", offsets},
          {Text(text::kCancel), "", "", true}};
}

// Has to follow a change of `picked_` or `offsets_`, as both the enabled entries and the prompt
// are derived from them.
void InitOffset::ShowState() {
  RefreshMenu();
  if (picked_)
    Prompt(Text(text::kDirectionalPoint));
  else
    Prompt(Text(offsets_.empty() ? text::kSelectContour : text::kSelectNext));
}

void InitOffset::OnClick(const cmdkit::MouseEvent& event) {
  auto d = RunDrawing();
  if (!d || !event.view || event.drawing != d) return;
  com::Variant aperture;
  // The side click is picked as well, so a directional point on a constrained graphic is refused
  // with a beep and the pick stays pending.
  const auto picks = event.view->Pick(event.x, event.y, aperture);
  const cmdkit::Picking picking(*d);
  // No click is taken over a graphic that other graphics are bound to.
  for (const auto& entry : picks->entries)
    if (entry.graphic && picking.IsConstrained(*entry.graphic)) {
      ui::Beep();
      return;
    }
  const host::Point3 at = cmdkit::EventWorldPoint(event);
  if (picked_)
    TakeSide(*d, at);
  else
    PickContour(*d, picks->entries, event.view->ViewSize(), at);
}

// A cancelled form changes nothing, so `askParams_` stays set and the next pick asks again.
// Confirming the form from the menu also clears it, and the first pick then goes ahead without
// asking.
bool InitOffset::AskParameters() {
  auto answer = AskOffsetParameters(unitName_, formCorner_);
  if (!answer) return false;
  params_ = *answer;
  formCorner_ = answer->corner;
  askParams_ = false;
  return true;
}

void InitOffset::PickContour(host::Drawing& d, const std::vector<host::PickEntry>& entries, double viewSize,
                             const host::Point3& at) {
  const auto chosen = cmdkit::Picking::LastQualifying(entries, IsContourGraphic);
  if (!chosen) {
    ui::Beep();
    return;
  }
  const host::GraphicPtr g = entries[*chosen].graphic;
  // The colour is read before the highlight overwrites it; it is what every later restore gives
  // back.
  const Pick pick{g->ID(), g->PenColor()};
  cmdkit::ShowInPen(*g, kPickedPenColor);
  if (askParams_ && !AskParameters()) {
    cmdkit::ShowInPen(*g, pick.color);
    ui::Beep();
    return;
  }
  // The marker scales with the view: an extent of 300 gives a radius of 2. The circle is made from
  // its centre and a point that far to the right.
  const double radius = viewSize / kMarkerDivisor;
  marker_ = d.Graphics().AddCircle(at.x, at.y, 0, at.x + radius, at.y, 0);
  marker_->Draw();
  picked_ = pick;
  ShowState();
}

void InitOffset::TakeSide(host::Drawing& d, const host::Point3& at) {
  const host::GraphicPtr g = d.GraphicByID(picked_->id);
  DeleteMarker();
  if (!g) {
    // The contour went while the side was awaited: nothing to offset or give back.
    picked_.reset();
    ui::Beep();
    ShowState();
    return;
  }
  // The contour is read in its own coordinates; the click follows it there.
  const host::Point3 local = g->HasIdentityMatrix() ? at : g->Matrix().Inverse().Apply(at);
  // The side travels on in `base_`, so the returned text is not needed here.
  ChooseOffsetSide(*g, local.x, local.y, base_);
  cmdkit::ShowInPen(*g, picked_->color);
  // The pick ends before the build, so a failed build also leaves the command waiting for another
  // contour.
  picked_.reset();
  const OffsetBuild build{params_.value, params_.corner, kOffsetPenWidth};
  std::string cause;
  if (!BuildOffsetGraphics(base_, build, *g, d.Graphics(), offsets_, &cause))
    ui::MessageBox(cause.empty() ? Text(text::kCannotOffset) : Text(text::kCannotOffset) + "\n" + cause,
                   Text(text::kOffsetTitle));
  ShowState();
}

// ---------------------------------------------------------------- the local menu

void InitOffset::OnMenuCommand(int32_t index) {
  // New parameters take effect at the next side click, which reads `params_` then; offsets already
  // drawn keep theirs.
  if (index == kShowParameters) {
    AskParameters();
    return;
  }
  if (index != kOneStepBack) return;
  DeleteMarker();
  RestorePickedColor();
  // The last offset that is still the run's; those the user removed or renamed are passed.
  for (auto it = offsets_.rbegin(); it != offsets_.rend(); ++it) {
    if (auto g = PendingOffset(*it)) {
      DeleteGraphic(g);
      // `std::next(it).base()` points at the element `it` stands for. With IDs {7, 8, 9} and 9
      // already gone, the loop deletes graphic 8 and erases 8 and 9, leaving {7}. The erase
      // invalidates `it`, hence the break.
      offsets_.erase(std::next(it).base(), offsets_.end());
      break;
    }
  }
  ShowState();
}

bool InitOffset::OnFinish() {
  DeleteMarker();
  RestorePickedColor();
  std::vector<host::GraphicPtr> kept;
  for (int32_t id : offsets_)
    if (auto g = PendingOffset(id)) kept.push_back(g);
  offsets_.clear();  // the run reset leaves them in the drawing
  auto d = RunDrawing();
  if (!d || kept.empty()) return true;
  // The scope is opened only when something is kept, so a finish without offsets adds no undo
  // step.
  cmdkit::UndoScope scope(d, Table().undoName);
  for (const auto& g : kept) scope.Enter(g, host::UndoAction::Added);
  scope.Close();
  return true;
}

// ---------------------------------------------------------------- the run reset

void InitOffset::OnCleanUp() {
  RestorePickedColor();
  DeletePendingOffsets();
  DeleteMarker();
}

void InitOffset::RestorePickedColor() {
  if (!picked_) return;
  cmdkit::RestorePen(RunDrawing(), picked_->id, picked_->color);
  picked_.reset();
}

void InitOffset::DeletePendingOffsets() {
  for (auto it = offsets_.rbegin(); it != offsets_.rend(); ++it)
    if (auto g = PendingOffset(*it)) DeleteGraphic(g);
  offsets_.clear();
}

void InitOffset::DeleteMarker() {
  // The member is emptied before the deletion, so a repeated call finds no marker to delete.
  host::GraphicPtr marker = std::move(marker_);
  marker_.reset();
  if (marker && !marker->Deleted() && marker->InDrawing()) DeleteGraphic(marker);
}

// The name decides ownership: an offset that was renamed is neither deleted with the run nor
// entered in its undo step.
host::GraphicPtr InitOffset::PendingOffset(int32_t id) const {
  auto d = RunDrawing();
  auto g = d ? d->GraphicByID(id) : nullptr;
  return g && g->Name() == kOffsetName ? g : nullptr;
}

void InitOffset::DeleteGraphic(const host::GraphicPtr& g) {
  // Hidden and redrawn while it still exists; after Delete there would be nothing left to redraw.
  g->SetVisible(false);
  g->Draw();
  g->Delete();
}

void RegisterNcContourOffsetCmd() {
  cmdkit::RegisterCommand<InitOffset>(kProgId, kClsid);
}

}  // namespace offsetcmd
